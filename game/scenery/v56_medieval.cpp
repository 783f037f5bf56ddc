// QNV56Medieval — the masonry tower: base, floors and stairs of the walkable kit re-dressed in old stone, then
// the stone walls of each level, the ground-level gates and the battlements.
#include "game/scenery/v56_medieval.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/variant.h"
#include "engine/scene3d/node3d.h"
#include "game/geometry/v11_buildings.h"
#include "game/geometry/v14_architecture.h"
#include "game/geometry/v14_materials.h"

namespace QNV56Medieval {

namespace {

using engine::Color;

// No caller builds a taller tower; the bound keeps a wild count cheap.
constexpr int64_t MAX_LEVELS = 64;
// The x of the stair well is this far in from the +x side.
constexpr float WELL_INSET = 3.1f;
// Railings keep this colour whatever stone colour the tower is given.
const Color WOOD = Color::hex("6e4a2c");

// Parapet and merlons around the walkable roof at height y.
void battlements(engine::Node* root, float y, float half, const Color& colour) {
    constexpr float PARAPET = 0.48f;
    constexpr float PARAPET_THICK = 0.45f;
    for (const float s : {-1.0f, 1.0f}) {
        stone(root, {s * half, y + PARAPET / 2.0f, 0.0f}, {PARAPET_THICK, PARAPET, 2.0f * half}, colour);
        stone(root, {0.0f, y + PARAPET / 2.0f, s * half}, {2.0f * half, PARAPET, PARAPET_THICK}, colour);
    }
    // Merlons stand at every second metre: a half width of 6 gives -5, -3, -1, 1, 3 and 5. Each is
    // 0.85 m wide, leaving gaps of 1.15 m, and starts at y + 0.465, just under the parapet's top
    // at y + 0.48, so no slit shows.
    const int m = static_cast<int>(std::floor(half));
    for (int j = -m + 1; j < m; j += 2) {
        const auto at = static_cast<float>(j);
        for (const float s : {-1.0f, 1.0f}) {
            stone(root, {s * half, y + 0.79f, at}, {0.56f, 0.65f, 0.85f}, colour);
            stone(root, {at, y + 0.79f, s * half}, {0.85f, 0.65f, 0.56f}, colour);
        }
    }
}

// The names have to match those the walkable kit gives its nodes, or the railings would turn to
// stone.
bool railing_part(const engine::Node& node) {
    return node.name == "SafetyRailing" || node.name == "Handrail";
}

} // namespace

// A stone is solid only if both the argument and the root's "v56_collision" flag allow it; a root
// without the flag counts as solid. Walls and battlements can thus leave the argument out and
// still follow what levels was told. A null root gives null.
engine::MeshInstance3D* stone(engine::Node* root, const glm::vec3& position, const glm::vec3& size, const Color& colour,
                              bool collision) {
    if (root == nullptr) {
        return nullptr;
    }
    const bool solid = collision && engine::to_bool(root->get_meta("v56_collision"), true);
    return QNV14Architecture::block(root, position, size, "medieval_stone", colour, solid);
}

// across_x picks a wall that runs along x and stands at z = side * half; otherwise it runs along
// z, and open_gate has no effect.
void wall(engine::Node* root, float half, float height, float side, bool across_x, const Color& colour,
          bool open_gate) {
    const float y = height + FLOOR / 2.0f;
    const float at = side * half;
    if (!across_x) {
        stone(root, {at, y, 0.0f}, {WALL_THICK, FLOOR, 2.0f * half}, colour);
        return;
    }
    if (!open_gate) {
        stone(root, {0.0f, y, at}, {2.0f * half, FLOOR, WALL_THICK}, colour);
        return;
    }
    // Each side piece fills the span from the gate's edge to the corner. With half 6 and a gate 3
    // m wide, jamb is 1.5, so the piece is 4.5 m long, centred at 3.75. The half width has to
    // exceed the jamb, or the length is no longer positive.
    const float jamb = GATE_WIDTH / 2.0f;
    for (const float s : {-1.0f, 1.0f}) {
        stone(root, {s * (half + jamb) / 2.0f, y, at}, {half - jamb, FLOOR, WALL_THICK}, colour);
    }
    stone(root, {0.0f, height + GATE_HEIGHT + 0.2f, at}, {GATE_WIDTH, 0.4f, WALL_THICK}, colour);
    // The two slanting stones round the doorway's head off; nothing to walk into.
    for (const float s : {-1.0f, 1.0f}) {
        if (auto* arch = stone(root, {s * 0.84f, height + 2.69f, at}, {1.85f, 0.3f, 0.58f}, colour, false)) {
            // The tilt is mirrored by s, so both outer ends drop and the stones rise towards the
            // middle.
            arch->set_rotation({0.0f, 0.0f, -s * 0.23f});
        }
    }
}

// Replaces the material of all meshes below root. Once a railing node is met, wood is passed down,
// so its unnamed parts become wooden as well.
void old_stone(engine::Node* root, const Color& colour, bool wood) {
    if (root == nullptr) {
        return;
    }
    for (const auto& child : root->get_children()) {
        const bool in_wood = wood || railing_part(*child);
        if (auto* mesh = dynamic_cast<engine::MeshInstance3D*>(child.get())) {
            mesh->material_override =
                in_wood ? QNV14Materials::get_mat("wood", WOOD) : QNV14Materials::get_mat("medieval_stone", colour);
        }
        old_stone(child.get(), colour, in_wood);
    }
}

void levels(engine::Node* root, int64_t count, float half, const Color& colour, bool collision, bool roof) {
    if (root == nullptr) {
        return;
    }
    // A negative count becomes 0, which still lays the base and, if asked for, the battlements at
    // ground height.
    count = std::clamp<int64_t>(count, 0, MAX_LEVELS);
    const float well_x = half - WELL_INSET;
    root->set_meta("v56_medieval", true);
    // Has to be set before the first wall, since stone reads it from the root.
    root->set_meta("v56_collision", collision);
    QNV11Buildings::block(root, {0.0f, 0.02f, 0.0f}, {2.0f * half, 0.22f, 2.0f * half}, colour, collision);
    for (int64_t k = 0; k < count; ++k) {
        const float y = FLOOR * static_cast<float>(k);
        QNV11Buildings::floor_open(root, y + FLOOR, half, well_x, colour, collision);
        QNV11Buildings::staircase(root, y + 0.12f, well_x, colour, collision, 2.2f);
    }
    // Runs once the kit's parts exist and before the walls, which stone already makes in the right
    // material, so they need no second pass.
    old_stone(root, colour);
    for (int64_t k = 0; k < count; ++k) {
        const float y = FLOOR * static_cast<float>(k);
        for (const float s : {-1.0f, 1.0f}) {
            wall(root, half, y, s, false, colour);
            // Only the ground level has gates, one in each of the two walls that run along x.
            wall(root, half, y, s, true, colour, k == 0);
        }
    }
    if (roof) {
        battlements(root, FLOOR * static_cast<float>(count), half, colour);
    }
    // Stores the clamped count, so readers get the number of levels really built.
    root->set_meta("v11_floors", count);
    root->set_meta("v11_stair_x", static_cast<double>(well_x));
}

} // namespace QNV56Medieval
