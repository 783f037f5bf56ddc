// Stand-in: QNTNT — the charge's look under any 3D node; here its three red sticks only, and a thrown charge is only
// kept.
#pragma once

#include <vector>

#include <glm/vec3.hpp>

#include "game/geometry/visual.h"

class QNWorld;

namespace QNTNT {
inline void make_model(engine::Node* parent) {
    for (const float x : {-0.09f, 0.0f, 0.09f}) {
        if (engine::MeshInstance3D* stick =
                QNVisual::mesh(parent, "cylinder", {x, 0, 0}, {0.085f, 0.30f, 0.085f}, engine::Color::hex("c63d3c"))) {
            stick->set_rotation({1.5707964f, 0, 0});
        }
    }
}

struct Throw {
    glm::vec3 at;
    glm::vec3 speed;
    bool can_damage;
    const engine::Node* owner;
};
inline std::vector<Throw> thrown;
inline void spawn(QNWorld& /*world*/, const glm::vec3& at, const glm::vec3& speed, bool can_damage = true,
                  const engine::Node* owner = nullptr) {
    thrown.push_back({at, speed, can_damage, owner});
}
} // namespace QNTNT
