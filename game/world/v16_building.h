// QNV16Building — the modular building system: the wall and floor families, the heights at which floor pieces
// carry the next storey, the glass pieces, and the snapping of modular pieces to the floors near the aim point.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <glm/vec3.hpp>

#include "game/core/records.h"

class QNWorld;
namespace engine {
class Node;
class Node3D;
class MeshInstance3D;
class StandardMaterial;
} // namespace engine

namespace QNV16Building {

inline constexpr std::array<std::string_view, 13> WALLS = {
    "wall",       "stonewall",       "window",       "defense",     "bunker",     "door",     "glass_wall",
    "glass_door", "v25_wood_window", "v31_halfwall", "v31_archway", "v31_pillar", "v31_brace"};
inline constexpr std::array<std::string_view, 6> FLOORS = {"foundation", "floor_upper", "glass_floor",
                                                           "roof",       "glass_roof",  "v25_balcony"};
inline constexpr std::array<std::string_view, 4> GLASS = {"glass_wall", "glass_door", "glass_floor", "glass_roof"};

inline bool is_wall(std::string_view id) {
    return records::listed(WALLS, id);
}
inline bool is_floor(std::string_view id) {
    return records::listed(FLOORS, id);
}
inline bool is_glass(std::string_view id) {
    return records::listed(GLASS, id);
}
// Modular pieces snap to floors.
inline bool modular(std::string_view id) {
    return is_wall(id) || is_floor(id);
}
// The height of the piece's walking surface above its row's position.
inline double top(std::string_view id) {
    if (id == "floor_upper") {
        return 2.65;
    }
    if (id == "glass_floor") {
        return 0.21;
    }
    return 0.24;
}
// The height of the piece's slab centre above its row's position.
inline double offset(std::string_view id) {
    if (id == "floor_upper") {
        return 2.575;
    }
    if (id == "roof" || id == "glass_roof") {
        return 2.65;
    }
    return 0.12;
}

// The glass pieces (v16_building.cpp).
// The one material of every pane, made on first use.
std::shared_ptr<engine::StandardMaterial> glass();
// A white box with the glass material and, when asked, a box collider of the same size.
engine::MeshInstance3D* pane(engine::Node* node, const glm::vec3& centre, const glm::vec3& size, bool collision = true);
// A painted block of the architecture kit (colour 697e85), solid when asked.
engine::Node* frame(engine::Node* node, const glm::vec3& centre, const glm::vec3& size, bool collision);
// Builds a glass piece into the node.
void make(engine::Node3D* node, const std::string& id, bool collision);

// Snapping of modular pieces (v16_snapping.cpp).
// The best slot the placed floors offer near the aim point; the 3 m terrain grid when none scores.
glm::vec3 snap(QNWorld& world, const std::string& id, const glm::vec3& aim, int64_t rotation);
// The placement rule of modular pieces.
bool valid(QNWorld& world, const std::string& id, const glm::vec3& position, int64_t rotation);

} // namespace QNV16Building
