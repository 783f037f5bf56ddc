// Stand-in: QNV37Camel — the camel model, as far as a remote rider asks for it: an empty named root under the
// parent; its gait is the horse's.
#pragma once

#include "game/vehicles/v28_horse_standin.h"

namespace QNV37Camel {
inline MountModel model(engine::Node* parent) {
    MountModel m;
    if (parent != nullptr) {
        engine::Node3D* root = parent->add_new<engine::Node3D>("Camel");
        m.root = root;
        m.rig = root;
    }
    return m;
}
} // namespace QNV37Camel
