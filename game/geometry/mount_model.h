// MountModel — the record of a built horse or camel that the gait animation reads. It sits with the visual kit
// so that a remote rider's row can hold one by value; the references read null once the model is freed.
#pragma once

#include <array>

#include "engine/core/node.h"
#include "engine/scene3d/node3d.h"

// One leg: the hip or shoulder pivot, the knee pivot under it, and which corner of the body it is.
struct MountLeg {
    engine::NodeRef<engine::Node3D> leg;
    engine::NodeRef<engine::Node3D> knee;
    bool front = false;
    int side = -1; // -1 left, +1 right
    double offset = 0.0;
};

struct MountModel {
    static constexpr int LEFT_FRONT = 0;
    static constexpr int LEFT_REAR = 1;
    static constexpr int RIGHT_FRONT = 2;
    static constexpr int RIGHT_REAR = 3;

    engine::NodeRef<engine::Node3D> root;
    // The node that bobs and rolls with the gait: the root, or the rideable body's model root.
    engine::NodeRef<engine::Node3D> rig;
    // Left front, left rear, right front, right rear.
    std::array<MountLeg, 4> legs;
    engine::NodeRef<engine::Node3D> tail;
    // The gait clock, advanced by the animation.
    double phase = 0.0;
};

// The camel's body mesh, a packaged asset made by tools/make-camel.py.
inline constexpr const char* CAMEL_BODY_ASSET = "assets/models/camel_body_v37.glb";
