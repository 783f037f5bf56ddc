// Stand-in: QNArchitecture — the large home shells, as far as the furniture catalogue asks: a 13 m square of
// plain walls, floors every 3.2 m and a roof, the open 3.8 m door "HomeDoor" in the middle of the +z front, and
// the floor count tagged `v48_home_floors` (3 for the castle, 2 otherwise); no rooms, stair flights or landing.
#pragma once

#include <string>

#include <glm/vec3.hpp>

#include "engine/scene3d/node3d.h"
#include "game/world/furnishing.h"

namespace QNArchitecture {

inline void make(engine::Node3D* node, const std::string& id, bool collision) {
    if (node == nullptr) {
        return;
    }
    const int floors = id == "castle" ? 3 : 2;
    const int wall = id == "castle" ? 8 : id == "bunkerhome" ? 12 : 9;
    const float h = 3.2f * static_cast<float>(floors);
    using QNFurnishing::box;
    const engine::Color white = engine::Color::white();
    for (int k = 0; k < floors; ++k) {
        box(node, {0.0f, 0.08f + 3.2f * static_cast<float>(k), 0.0f}, {13.0f, 0.16f, 13.0f}, 4, white, collision);
    }
    box(node, {0.0f, h, 0.0f}, {13.0f, 0.2f, 13.0f}, wall, white, collision);
    for (const float s : {-1.0f, 1.0f}) {
        box(node, {s * 6.35f, h / 2.0f, 0.0f}, {0.3f, h, 13.0f}, wall, white, collision);
        box(node, {s * 4.15f, h / 2.0f, 6.35f}, {4.7f, h, 0.3f}, wall, white, collision);
    }
    box(node, {0.0f, h / 2.0f, -6.35f}, {13.0f, h, 0.3f}, wall, white, collision);
    box(node, {0.0f, (h + 2.8f) / 2.0f, 6.35f}, {3.6f, h - 2.8f, 0.3f}, wall, white, collision);
    auto* entrance = node->add_new<engine::Node3D>("HomeDoor");
    entrance->set_position({0.0f, 0.0f, 6.35f});
    QNFurnishing::door(entrance, collision, true);
    if (auto* leaf = dynamic_cast<engine::Node3D*>(entrance->find_child("DoorLeaf", false))) {
        leaf->set_rotation({0.0f, QNFurnishing::OPEN_TURN, 0.0f});
    }
    entrance->set_meta("door_open", true);
    node->set_meta("v48_home_floors", floors);
}

} // namespace QNArchitecture
