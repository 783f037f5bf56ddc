// Stand-in: QNV11Buildings — the walkable building modules, as far as the grid, the piece builder and the
// placement rules ask: their ids and footprints, a plain ground slab for a module, a plain rail, and every
// module placement allowed; a module marks no ground walls yet.
#pragma once

#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include "engine/image/color.h"
#include "engine/scene3d/node3d.h"
#include "game/geometry/visual.h"

class QNWorld;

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

// Builds the module into the node: its ground slab over the footprint, solid when asked.
inline void make(engine::Node3D* node, std::string_view id, bool collision) {
    const glm::vec3 size = bounds(id);
    const glm::vec3 slab{size.x, 0.3f, size.z};
    QNVisual::box(node, {0.0f, 0.15f, 0.0f}, slab, engine::Color::hex("8f8a80"));
    if (collision) {
        QNVisual::collider(node, {0.0f, 0.15f, 0.0f}, slab);
    }
}

// The module's own placement rule; every place is allowed here.
inline bool placement(QNWorld& /*world*/, std::string_view /*id*/, const glm::vec3& /*position*/,
                      int64_t /*rotation*/) {
    return true;
}

// A rail from a to b, 1 m high, solid when asked.
inline void railing(engine::Node3D* node, const glm::vec3& a, const glm::vec3& b, const engine::Color& color,
                    bool collision) {
    const glm::vec3 centre = (a + b) * 0.5f + glm::vec3(0.0f, 0.5f, 0.0f);
    const glm::vec3 d = b - a;
    const glm::vec3 size{std::max(0.06f, std::abs(d.x)), 1.0f, std::max(0.06f, std::abs(d.z))};
    QNVisual::box(node, centre, size, color);
    if (collision) {
        QNVisual::collider(node, centre, size);
    }
}
} // namespace QNV11Buildings
