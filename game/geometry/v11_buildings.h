// QNV11Buildings — the kit of buildings the player walks through: boxes, ramps and safety railings that most
// builders lay their floors and guards with, the storey stack (3.2 m storeys joined by a switchback stair in an
// open well), the stepped pyramid, and the three placeable modules with their placement rule and their walls
// on the navigation grid. Static operations without state; the server reads only IDS and bounds, which build
// no geometry and are defined in this header.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/image/color.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/node3d.h"

class QNWorld;

namespace QNV11Buildings {

// The storey height of a stack: storey k has its floor at FLOOR · k.
inline constexpr float FLOOR = 3.2f;

// The ids of the placeable modules (recipe ids; a structure with one of these is built by make).
inline constexpr std::array<std::string_view, 3> IDS = {"castle5", "pyramid_rooms", "tower_high"};

// The unturned footprint of a module; every id but the first two has the tower's.
inline glm::vec3 bounds(std::string_view id) {
    if (id == "castle5") {
        return {22.0f, 17.6f, 22.0f};
    }
    if (id == "pyramid_rooms") {
        return {28.0f, 13.4f, 28.0f};
    }
    return {14.0f, 14.0f, 14.0f};
}

// A box with the world-space stone tile tinted with the colour, and with collision a box collider of its size.
engine::MeshInstance3D* block(engine::Node* parent, const glm::vec3& centre, const glm::vec3& size,
                              const engine::Color& colour, bool collision = true);
// A 0.14 m slab along start → end (its top 0.07 above the line); x points right seen from start. Start and end
// must differ horizontally.
engine::Node3D* ramp(engine::Node* parent, const glm::vec3& start, const glm::vec3& end, float width,
                     const engine::Color& colour, bool collision = true);
// Posts, a handrail and a middle bar along the walking line start → end, and with collision one thin guard
// wall that follows the slope. Returns the posts' node "SafetyRailing".
engine::Node3D* railing(engine::Node* parent, const glm::vec3& start, const glm::vec3& end, const engine::Color& colour,
                        bool collision = true);
// A square slab 0.18 thick at height y over [-half, half]², open over the stair well at x = well_x.
void floor_open(engine::Node* parent, float y, float half, float well_x, const engine::Color& colour,
                bool collision = true);
// One storey of switchback stairs from base y to y + 3.2 around the well at x = well_x.
void staircase(engine::Node* parent, float y, float well_x, const engine::Color& colour, bool collision = true,
               float width = 2.2f);
// A stack of storeys under the building root, tagged `v11_floors`; the Medieval era of the world map builds
// its own variant instead.
void levels(engine::Node* root, int64_t count, float half, const engine::Color& colour, bool collision = true,
            bool roof = true);
// The stepped pyramid with rooms inside (classic) or the open temple pyramid with its stair ramp (aztec).
void pyramid(engine::Node* parent, bool collision, bool aztec = false);
// The module of the id under its root.
void make(engine::Node3D* root, std::string_view id, bool collision);
// Whether the module may stand at the position with the rotation in quarter turns.
bool placement(QNWorld& world, std::string_view id, const glm::vec3& position, int64_t rotation);
// Marks the module's ground-storey walls and every railing guard on the world's navigation grid.
void mark_ground_walls(QNWorld& world, engine::Node* module_root);

} // namespace QNV11Buildings
