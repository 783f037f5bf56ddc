// Stand-in: QNDetail — the era's detail models, as far as the resources, the piece builder, the atmosphere and
// the era scenery ask: a plain trunk and crown for a tree, one small leaf shape per transform for foliage, a
// scenery piece as one plain box of its size with one box collider where the piece is solid, no shared tree-leaf
// material, and a flat diamond for the shared leaf card; an animal body is the visual kit's creature of the kind;
// the village forest only takes its slices, one per candidate tree, and plants nothing.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/random.h"
#include "engine/core/task.h"
#include "engine/image/color.h"
#include "engine/scene3d/material.h"
#include "engine/scene3d/mesh.h"
#include "engine/scene3d/node3d.h"
#include "engine/scene3d/surface_builder.h"
#include "game/creatures/v16_wildlife.h"
#include "game/geometry/visual.h"
#include "game/world/v47_rifts.h"
#include "game/world/world.h"

namespace QNDetail {

struct LeafTransform {
    glm::vec3 pos{0.0f};
    glm::vec3 rotation{0.0f};
    glm::vec3 scale{1.0f};
};

inline void tree(engine::Node3D* parent, uint32_t /*seed*/) {
    QNVisual::mesh(parent, "cylinder", {0.0f, 1.2f, 0.0f}, {0.35f, 2.4f, 0.35f}, engine::Color::hex("6b4a2f"));
    QNVisual::mesh(parent, "cone", {0.0f, 3.1f, 0.0f}, {2.0f, 2.6f, 2.0f}, engine::Color::hex("3f6d3a"));
}

inline void foliage(engine::Node3D* parent, const std::vector<LeafTransform>& leaves, const engine::Color& color) {
    for (const LeafTransform& leaf : leaves) {
        if (auto* mesh =
                QNVisual::mesh(parent, "sphere", leaf.pos, glm::vec3(0.16f, 0.03f, 0.09f) * leaf.scale, color)) {
            mesh->set_rotation(leaf.rotation);
        }
    }
}

// The shared leaf card: a flat diamond 0.36 m wide lying along +z from its stem at the origin, facing up.
inline std::shared_ptr<engine::Mesh> leaf() {
    static const std::shared_ptr<engine::Mesh> card = [] {
        engine::SurfaceBuilder sb;
        const glm::vec3 stem(0.0f), left(-0.18f, 0.0f, 0.36f), tip(0.0f, 0.0f, 0.72f), right(0.18f, 0.0f, 0.36f);
        for (const glm::vec3& p : {stem, left, right, right, left, tip}) {
            sb.set_uv({p.x / 0.4f + 0.5f, p.z / 0.72f});
            sb.add_vertex(p);
        }
        sb.generate_normals();
        sb.index();
        return sb.commit();
    }();
    return card;
}

// The material the trees' leaves share, when the trees have been built with one; none here unless a caller
// puts one in `leaves`.
inline std::shared_ptr<engine::ShaderMaterial> leaves;
inline std::shared_ptr<engine::ShaderMaterial> leaves_material() {
    return leaves;
}

// A scenery piece: its one box, and its collider when it has one and collision is asked.
struct ScenePiece {
    std::string_view id;
    glm::vec3 centre;
    glm::vec3 size;
    const char* colour;
    bool solid;
    glm::vec3 collider_size; // zero: the box's own size
};
inline const std::array<ScenePiece, 9> SCENE_PIECES = {{
    {"stonewall", {0.0f, 1.25f, 0.0f}, {3.0f, 2.5f, 0.48f}, "8d8a82", true, {}},
    {"window", {0.0f, 1.25f, 0.0f}, {3.0f, 2.5f, 0.48f}, "8d8a82", true, {}},
    {"tower", {0.0f, 3.6f, 0.0f}, {3.0f, 0.2f, 3.0f}, "8a6a45", true, {}},
    {"campfire", {0.0f, 0.15f, 0.0f}, {1.2f, 0.3f, 1.2f}, "7a7770", false, {}},
    {"chest", {0.0f, 0.425f, 0.0f}, {1.4f, 0.85f, 0.85f}, "8a6238", true, {}},
    {"bed", {0.0f, 0.25f, 0.0f}, {1.6f, 0.5f, 1.9f}, "9c7a55", false, {}},
    {"bench", {0.0f, 0.25f, 0.0f}, {1.6f, 0.5f, 0.65f}, "9c7a55", false, {}},
    {"garden", {0.0f, 0.15f, 0.0f}, {2.0f, 0.3f, 2.0f}, "5d7d3a", false, {}},
    {"lamp", {0.0f, 1.25f, 0.0f}, {0.15f, 2.5f, 0.15f}, "4a4a4a", true, {0.25f, 2.5f, 0.25f}},
}};

// Builds the scenery piece of the id into the node; any other id builds nothing.
inline void build_piece(engine::Node3D* node, std::string_view id, bool collision) {
    for (const ScenePiece& piece : SCENE_PIECES) {
        if (piece.id != id) {
            continue;
        }
        QNVisual::box(node, piece.centre, piece.size, engine::Color::hex(piece.colour));
        if (collision && piece.solid) {
            const bool own = piece.collider_size == glm::vec3(0.0f);
            QNVisual::collider(node, piece.centre, own ? piece.size : piece.collider_size);
        }
        return;
    }
}

// A creature body of a kind that neither the wildlife kit nor the humanoid figures build.
inline AnimalModel animal(engine::Node* parent, const std::string& kind) {
    const CreatureRig body = QNVisual::creature(parent, kind);
    AnimalModel model;
    model.rig = body.rig;
    model.legs = body.legs;
    model.wings = body.wings;
    model.jaw = body.jaw;
    model.kind = kind;
    return model;
}

// The village forest of eras 0 and 1: a loading slice per candidate tree, false once the ticket dies; no tree
// is planted and nothing is drawn from the generator here.
inline constexpr int FOREST_CANDIDATES = 63;
inline engine::Task<bool> forest(QNWorld& w, engine::Rng& /*rng*/, int /*era*/, int64_t ticket = 0) {
    for (int candidate = 0; candidate < FOREST_CANDIDATES; ++candidate) {
        if (!co_await V47Rifts::slice(w.get_tree(), ticket, "Building era scenery…")) {
            co_return false;
        }
    }
    co_return true;
}

} // namespace QNDetail
