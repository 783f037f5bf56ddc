// Stand-in: QNTNT — the charge's look under any 3D node; here its three red sticks only.
#pragma once

#include "game/geometry/visual.h"

namespace QNTNT {
inline void make_model(engine::Node* parent) {
    for (const float x : {-0.09f, 0.0f, 0.09f}) {
        if (engine::MeshInstance3D* stick =
                QNVisual::mesh(parent, "cylinder", {x, 0, 0}, {0.085f, 0.30f, 0.085f}, engine::Color::hex("c63d3c"))) {
            stick->set_rotation({1.5707964f, 0, 0});
        }
    }
}
} // namespace QNTNT
