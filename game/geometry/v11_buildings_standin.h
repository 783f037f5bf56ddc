// Stand-in: QNV11Buildings — the walkable building modules, as far as the grid and the placement rules ask:
// their ids and footprints; a module marks no ground walls yet.
#pragma once

#include <array>
#include <string_view>

#include <glm/vec3.hpp>

class QNWorld;

namespace engine {
class Node;
}

namespace QNV11Buildings {
// The ids of the placeable modules.
inline constexpr std::array<std::string_view, 3> IDS = {"castle5", "pyramid_rooms", "tower_high"};

// The unturned footprint of a module id; zero for any other id.
inline glm::vec3 bounds(std::string_view id) {
    if (id == "castle5") {
        return {22.0f, 17.6f, 22.0f};
    }
    if (id == "pyramid_rooms") {
        return {28.0f, 13.4f, 28.0f};
    }
    if (id == "tower_high") {
        return {14.0f, 14.0f, 14.0f};
    }
    return glm::vec3(0.0f);
}

// Marks the module's ground-storey walls on the world's grid; nothing yet.
inline void mark_ground_walls(QNWorld& /*world*/, engine::Node* /*module_root*/) {}
} // namespace QNV11Buildings
