// Stand-in: QNV28Horse — the horse model and its gait, as far as a remote rider asks for them: an empty named
// root under the parent, and a gait that only keeps the last speed it was given.
#pragma once

#include <string>

#include "engine/core/node.h"
#include "engine/scene3d/node3d.h"
#include "game/geometry/mount_model_standin.h"

namespace QNV28Horse {
inline MountModel model(engine::Node* parent, const std::string& /*coat*/ = "default") {
    MountModel m;
    if (parent != nullptr) {
        engine::Node3D* root = parent->add_new<engine::Node3D>("Horse");
        m.root = root;
        m.rig = root;
    }
    return m;
}
inline void animate(MountModel& m, double /*dt*/, double speed) {
    ++m.gaits;
    m.last_speed = speed;
}
} // namespace QNV28Horse
