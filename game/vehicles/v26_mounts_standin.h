// Stand-in: QNV26Mounts — the mount manager, as far as a mounted player's step is the mount's.
#pragma once

#include "engine/core/node.h"

class QNPlayer;

class QNV26Mounts : public engine::Node {
    BEHAVIOUR_CLASS(QNV26Mounts, engine::Node)

    bool riding = false;
    int ride_ticks = 0;

    void ride_tick(QNPlayer& /*player*/, double /*dt*/) { ++ride_ticks; }
};
