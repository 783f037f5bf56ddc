// Stand-in: MountModel — the record of a built mount model the gait animation reads (legs and tail are not
// modelled here). It sits with the visual kit so that a remote rider's row can hold one by value.
#pragma once

#include "engine/core/node.h"
#include "engine/scene3d/node3d.h"

struct MountModel {
    engine::NodeRef<engine::Node3D> root;
    engine::NodeRef<engine::Node3D> rig;
    double phase = 0.0;
    int gaits = 0;
    double last_speed = 0.0;
};
