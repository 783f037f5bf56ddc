// Stand-in: QNV33Lift — one lift, as far as the interact action asks: the trips asked for are only recorded.
#pragma once

#include <vector>

#include "engine/scene3d/node3d.h"
#include "game/core/handoffs_standin.h"

class QNV33Lift : public engine::Node3D {
    BEHAVIOUR_CLASS(QNV33Lift, engine::Node3D)

    // The direction of each trip asked for, true for up.
    std::vector<bool> trips;
    void start(bool up) { standin_record(trips, up); }
};
