// QNV15Architecture — foundations, the floor finish, office desks and statues.
#include "game/geometry/v15_architecture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "engine/core/variant.h"
#include "game/creatures/wildlife.h"
#include "game/geometry/v14_architecture.h"
#include "game/geometry/v14_materials.h"
#include "game/geometry/visual.h"
#include "game/world/terrain.h"
#include "game/world/terrain_state.h"

using engine::Color;
using engine::Variant;

namespace QNV15Architecture {

namespace {

// A plinth reaches this far below the lowest ground under it, and is never shallower than MIN_PLINTH.
constexpr float BURY = 0.25f;
constexpr float MIN_PLINTH = 0.35f;

// Passes false for collision, so these parts are only seen; bodies that must block use block
// directly or a separate collider.
engine::MeshInstance3D* visual(engine::Node* parent, const glm::vec3& centre, const glm::vec3& size,
                               const std::string& kind, const Color& colour) {
    return QNV14Architecture::block(parent, centre, size, kind, colour, false);
}

// A figure part turned about z (arms swing outward from the shoulder).
engine::MeshInstance3D* limb(engine::Node* parent, const glm::vec3& centre, const glm::vec3& size,
                             const std::shared_ptr<engine::Material>& material, float roll) {
    auto* part = QNWildlife::part(parent, centre, size, material);
    if (part != nullptr) {
        // The turn is about the part's centre and not its upper end, so the caller has to shift
        // the centre sideways to keep the shoulder in place.
        part->set_rotation({0.0f, 0.0f, roll});
    }
    return part;
}

// The standing figure on the plinth, facing +z, about 3.5 m to the top of its head.
void figure(engine::Node3D* statue, int64_t kind) {
    static const char* const TINTS[] = {"f2e7d4", "e2ded3", "d6c4a0"};
    // The double remainder keeps the index within 0 to 2 for negative kinds too: -1 gives 2. Only
    // the tint wraps round. The pose below tests the kind itself, so kind 4 takes the tint of kind
    // 1 but the tablet of the last branch.
    const int64_t tone = ((kind % 3) + 3) % 3;
    const auto stone = QNV14Materials::get_mat("marble", Color::hex(TINTS[tone]));
    // The top of the limestone block that statue places, 0.73 + 0.3. Change both together or the
    // figure will float or sink.
    const float base = 1.03f;
    for (const float s : {-1.0f, 1.0f}) {
        QNWildlife::part(statue, {s * 0.17f, base + 0.55f, 0.0f}, {0.26f, 1.1f, 0.28f}, stone);
        QNWildlife::part(statue, {s * 0.17f, base + 0.05f, 0.08f}, {0.22f, 0.12f, 0.36f}, stone);
    }
    QNWildlife::part(statue, {0.0f, base + 1.5f, 0.0f}, {0.62f, 1.0f, 0.38f}, stone);
    QNWildlife::part(statue, {0.0f, base + 2.22f, 0.0f}, {0.34f, 0.42f, 0.36f}, stone);
    QNWildlife::part(statue, {0.0f, base + 2.2f, 0.19f}, {0.06f, 0.1f, 0.08f}, stone);
    const float spread = kind == 1 ? 0.9f : 0.22f;
    for (const float s : {-1.0f, 1.0f}) {
        // The centre moves out by 0.3 times the sine of the spread to make up for the turn about
        // the middle. At a spread of 0.22 that is about 0.07, at 0.9 about 0.23.
        limb(statue, {s * (0.36f + 0.3f * std::sin(spread)), base + 1.62f, 0.0f}, {0.16f, 0.8f, 0.18f}, stone,
             s * spread);
    }
    // An approximate hand position, 0.6 along the arm, worked out for the positive side. For a
    // spread of 0.22 it is about x = 0.49 and y = 2.39; the shield negates x to use the other arm.
    const float hand_x = 0.36f + 0.6f * std::sin(spread);
    const float hand_y = base + 1.95f - 0.6f * std::cos(spread);
    if (kind == 0) {
        auto* shield = QNV14Architecture::primitive(statue, "cylinder", {-hand_x - 0.08f, hand_y + 0.1f, 0.1f},
                                                    {0.7f, 0.06f, 0.7f}, stone);
        if (shield != nullptr) {
            shield->set_rotation({0.0f, 0.0f, 1.5707964f});
        }
    } else if (kind == 1) {
        const float raised = base + 1.62f + 0.8f * std::cos(spread) / 2.0f + 0.45f;
        visual(statue, {hand_x + 0.2f, raised, 0.0f}, {0.16f, 0.16f, 0.16f}, "paint", Color::hex("ad8851"));
    } else {
        visual(statue, {hand_x, hand_y, 0.14f}, {0.34f, 0.46f, 0.06f}, "marble", Color::hex(TINTS[tone]));
    }
    // The drape falls in folds over the torso.
    for (int i = 0; i < 7; ++i) {
        // Seven folds from -0.27 to 0.27, symmetric about the middle. Each is 0.08 wide at a step
        // of 0.09, which leaves a narrow groove between them.
        const float x = -0.27f + 0.09f * static_cast<float>(i);
        QNV14Architecture::primitive(statue, "cylinder", {x, base + 1.2f, 0.14f}, {0.08f, 0.9f, 0.08f}, stone);
    }
}

} // namespace

engine::MeshInstance3D* b(engine::Node* parent, const glm::vec3& centre, const glm::vec3& size, const std::string& kind,
                          const engine::Color& colour, bool collision) {
    return QNV14Architecture::block(parent, centre, size, kind, colour, collision);
}

// Fills the space between the building's origin and the ground with a plinth whose top is level
// with the origin. The root must already stand at its final place, because the ground is sampled
// around its global position.
void foundation(engine::Node3D* building_root, float width, float depth) {
    if (building_root == nullptr) {
        return;
    }
    const glm::vec3 p = building_root->global_position();
    // Starting from the building's own height means that ground rising above it can't lift the
    // bottom. Without a tree no ground is read and the plinth gets the minimum depth.
    float bottom = p.y;
    if (engine::SceneTree* tree = building_root->get_tree()) {
        QNTerrainState& terrain = tree->service<QNTerrainState>();
        // Nine samples: the corners, the middles of the sides and the centre of the footprint. The
        // lowest one decides.
        for (const float fx : {-0.5f, 0.0f, 0.5f}) {
            for (const float fz : {-0.5f, 0.0f, 0.5f}) {
                const double ground = QNTerrain::surface_height(terrain, p.x + fx * width, p.z + fz * depth);
                bottom = std::min(bottom, static_cast<float>(ground) - BURY);
            }
        }
    }
    // With the origin at 10 and the lowest ground at 9.2, the bottom is 8.95 and the plinth 1.05
    // deep. On level ground the depth would be 0.25, so the minimum of 0.35 applies.
    const float deep = std::max(MIN_PLINTH, p.y - bottom);
    QNV14Architecture::block(building_root, {0.0f, -deep / 2.0f, 0.0f}, {width + 0.3f, deep, depth + 0.3f},
                             "limestone");
}

// Looks at direct children only and has to run after the slabs have been added.
void modern_floors(engine::Node* node) {
    if (node == nullptr) {
        return;
    }
    const auto box = QNVisual::shape("box");
    const auto finish = QNV14Materials::get_mat("paint", Color::hex("b3bfc1"));
    for (const auto& c : node->get_children()) {
        auto* mesh = dynamic_cast<engine::MeshInstance3D*>(c.get());
        // Compares the mesh pointer with the kit's box, not the shape's contents. Other meshes are
        // passed over, since their scale says nothing about a slab's size.
        if (mesh == nullptr || mesh->mesh != box) {
            continue;
        }
        const glm::vec3 s = mesh->scale();
        // Only the wide, thin floor and roof slabs: landings and the strips beside the well stay stone.
        if (s.y < 0.3f && s.x > 4.0f && s.z > 3.0f) {
            mesh->material_override = finish;
        }
    }
}

engine::Node3D* office(engine::Node* node, const glm::vec3& position, int64_t /*desk*/) {
    if (node == nullptr) {
        return nullptr;
    }
    auto* desk = node->add_new<engine::Node3D>("OfficeDesk");
    desk->set_position(position);
    desk->set_meta(std::string(QNV14Architecture::DETAIL_RANGE_TAG),
                   Variant(static_cast<double>(QNV14Architecture::DESK_DETAIL_RANGE)));
    QNV14Architecture::block(desk, {0.0f, 0.8f, 0.0f}, {2.3f, 0.12f, 1.15f}, "wood", Color::hex("c8aa80"));
    for (const float s : {-1.0f, 1.0f}) {
        // The legs end at 0.78 and the board starts at 0.74, so they reach into it and no gap
        // shows.
        QNV14Architecture::block(desk, {s * 0.95f, 0.39f, 0.0f}, {0.10f, 0.78f, 0.85f}, "paint", Color::hex("54616a"));
    }
    const Color dark = Color::hex("1f262b");
    visual(desk, {0.0f, 0.9f, -0.3f}, {0.3f, 0.08f, 0.22f}, "paint", dark);
    visual(desk, {0.0f, 1.02f, -0.32f}, {0.07f, 0.2f, 0.05f}, "paint", dark);
    visual(desk, {0.0f, 1.28f, -0.32f}, {0.78f, 0.46f, 0.04f}, "paint", dark);
    // The screen is built in thin layers towards the chair: the casing ends at z = -0.30, the
    // glass at -0.289, and the lines of text begin there. Moving one layer means moving those in
    // front of it, or they sink in or flicker.
    visual(desk, {0.0f, 1.28f, -0.295f}, {0.72f, 0.40f, 0.012f}, "glass", Color::hex("6fb7cf"));
    for (int i = 0; i < 3; ++i) {
        // Each line is 0.08 shorter than the one above and its centre lies 0.04 further along x,
        // so all three end at x = 0.14.
        visual(desk, {-0.08f + 0.04f * static_cast<float>(i), 1.38f - 0.08f * static_cast<float>(i), -0.287f},
               {0.44f - 0.08f * static_cast<float>(i), 0.025f, 0.004f}, "paint", Color::hex("e4efeb"));
    }
    visual(desk, {0.0f, 0.87f, 0.12f}, {0.62f, 0.025f, 0.2f}, "paint", Color::hex("2b3338"));
    visual(desk, {0.45f, 0.87f, 0.14f}, {0.07f, 0.03f, 0.11f}, "paint", Color::hex("2b3338"));
    visual(desk, {-0.65f, 0.865f, 0.05f}, {0.3f, 0.006f, 0.4f}, "paint", Color::hex("f1efe8"));
    QNV14Architecture::furniture(desk, {0.0f, 0.0f, 1.05f}, "chair");
    return desk;
}

engine::Node3D* statue(engine::Node* node, const glm::vec3& position, int64_t kind) {
    if (node == nullptr) {
        return nullptr;
    }
    auto* statue = node->add_new<engine::Node3D>("MarbleStatue_" + std::to_string(kind));
    statue->set_position(position);
    QNV14Architecture::block(statue, {0.0f, 0.22f, 0.0f}, {1.9f, 0.44f, 1.9f}, "marble");
    // Its underside at 0.43 dips 0.01 into the marble step, which ends at 0.44, so no slit appears
    // between them.
    QNV14Architecture::block(statue, {0.0f, 0.73f, 0.0f}, {1.3f, 0.6f, 1.3f}, "limestone");
    figure(statue, kind);
    // One box from the ground up to 3.0 stands in for the whole figure; the top of the head, at
    // about 3.46, and widely spread arms reach beyond it.
    QNVisual::collider(statue, {0.0f, 1.5f, 0.0f}, {1.4f, 3.0f, 1.4f});
    return statue;
}

} // namespace QNV15Architecture
