// Stand-in: QNV33Present — the present era's vehicles, as far as a driving player's step is the vehicle's.
#pragma once

#include "engine/core/node.h"

class QNPlayer;

class QNV33Present : public engine::Node {
    BEHAVIOUR_CLASS(QNV33Present, engine::Node)

    bool riding = false;
    int ride_ticks = 0;

    void ride_tick(QNPlayer& /*player*/, double /*dt*/) { ++ride_ticks; }
};
