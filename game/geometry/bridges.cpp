// QNBridges — slab chains over water: the deck rises to its height over the first fifth of the span, so the
// ends meet the path and the middle clears the stream.
#include "game/geometry/bridges.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include "engine/core/scene_tree.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "game/geometry/materials.h"
#include "game/geometry/v11_buildings.h"
#include "game/geometry/visual.h"
#include "game/world/furnishing.h"
#include "game/world/terrain.h"
#include "game/world/terrain_state.h"
#include "game/world/world.h"

namespace QNBridges {

namespace {

using engine::Color;

// One slab per 2 m of span, never fewer than 8; the cap keeps a wild span (no crossing of the map is longer
// than a kilometre) from building without end.
constexpr float SEGMENT = 2.0f;
constexpr int MIN_SEGMENTS = 8;
constexpr int MAX_SEGMENTS = 500;
// The deck stands this far above the higher end at least, and each slab reaches this far past its points so
// that neighbours overlap and the walking surface has no seam.
constexpr float DECK_RISE = 0.18f;
constexpr float OVERLAP = 0.06f;
// The share of the span over which an arched deck climbs to its height (and comes down again).
constexpr float ARCH_RUN = 0.22f;
// Rails run this far in from the edges and this high above the deck.
constexpr float EDGE_INSET = 0.12f;
constexpr float RAIL_HEIGHT = 1.0f;
constexpr float RAIL_THICKNESS = 0.07f;
constexpr int DECK_TILE = 4;
constexpr float DECK_UV = 0.65f;
constexpr int POST_TILE = 4;
constexpr int PIER_TILE = 3;
constexpr glm::vec3 POST_SIZE{0.15f, 1.15f, 0.15f};
constexpr float POST_LIFT = 0.52f;
constexpr float PIER_SIDE = 0.32f;
constexpr float PIER_LEAST = 0.12f;
// The village bridge over the stream south of the village.
constexpr float VILLAGE_X = 1.0f;
constexpr float VILLAGE_Z_A = -28.0f;
constexpr float VILLAGE_Z_B = -8.0f;
constexpr float VILLAGE_LIFT = 0.06f;
constexpr float VILLAGE_WIDTH = 4.6f;
constexpr float VILLAGE_CLEARANCE = 0.62f;

// The terrain's surface under (x, z); a node outside a tree has flat ground at 0.
float ground(const engine::Node* node, float x, float z) {
    engine::SceneTree* tree = node != nullptr ? node->get_tree() : nullptr;
    if (tree == nullptr) {
        return 0.0f;
    }
    return static_cast<float>(QNTerrain::surface_height(tree->service<QNTerrainState>(), x, z));
}

// The walking points P_0 .. P_n of the deck.
std::vector<glm::vec3> points(const glm::vec3& a, const glm::vec3& b, float clearance, bool arched, int n) {
    const float deck = std::max(clearance, std::max(a.y, b.y) + DECK_RISE);
    std::vector<glm::vec3> out;
    out.reserve(static_cast<size_t>(n) + 1);
    for (int i = 0; i <= n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n);
        glm::vec3 p = glm::mix(a, b, t);
        if (arched) {
            const float e = std::min(glm::smoothstep(0.0f, ARCH_RUN, t), glm::smoothstep(0.0f, ARCH_RUN, 1.0f - t));
            p.y = glm::mix(p.y, deck, e);
        }
        out.push_back(p);
    }
    return out;
}

void deck(engine::Node* parent, const glm::vec3& from, const glm::vec3& to, float width) {
    engine::Node3D* slab = QNV11Buildings::ramp(parent, from, to, width, Color::hex("b8a080"), true);
    if (slab == nullptr) {
        return;
    }
    for (const auto& child : slab->get_children()) {
        if (auto* mesh = dynamic_cast<engine::MeshInstance3D*>(child.get())) {
            QNMaterials::apply(mesh, DECK_TILE, Color::hex("d4bd99"), DECK_UV, true);
        }
    }
}

// The terrain's height under the point q of the parent's space, in that space: a gangway under a ship node
// reaches the ground under where it really stands. Parents are taken as upright.
float ground_under(const engine::Node* parent, const glm::vec3& q) {
    const auto* frame = dynamic_cast<const engine::Node3D*>(parent);
    const glm::vec3 at = frame != nullptr ? frame->global_transform().xform(q) : q;
    return q.y - (at.y - ground(parent, at.x, at.z));
}

// A solid post at the edge point and a visual pier under it down to the ground.
void post(engine::Node* parent, const glm::vec3& q) {
    QNFurnishing::box(parent, q + glm::vec3(0.0f, POST_LIFT, 0.0f), POST_SIZE, POST_TILE, Color::white(), true);
    const float g = ground_under(parent, q);
    QNFurnishing::box(parent, {q.x, (q.y + g) / 2.0f, q.z}, {PIER_SIDE, std::max(PIER_LEAST, q.y - g), PIER_SIDE},
                      PIER_TILE, Color::white(), false);
}

} // namespace

void build(engine::Node* parent, const glm::vec3& a, const glm::vec3& b, float width, float clearance, bool arched) {
    const glm::vec3 flat(b.x - a.x, 0.0f, b.z - a.z);
    const float span = glm::distance(a, b);
    // Ends one above the other have no way across; a span that is no number builds nothing either.
    if (parent == nullptr || !std::isfinite(span) || glm::length(flat) < 1e-4f) {
        return;
    }
    const glm::vec3 axis = glm::normalize(flat);
    const glm::vec3 side(-axis.z, 0.0f, axis.x);
    const int n = std::clamp(static_cast<int>(std::ceil(span / SEGMENT)), MIN_SEGMENTS, MAX_SEGMENTS);
    const std::vector<glm::vec3> p = points(a, b, clearance, arched, n);
    const glm::vec3 reach = axis * OVERLAP;
    const glm::vec3 rail_up(0.0f, RAIL_HEIGHT, 0.0f);
    const Color rail = Color::hex("9a794e");
    for (int i = 0; i < n; ++i) {
        const glm::vec3 from = p[static_cast<size_t>(i)] - reach;
        const glm::vec3 to = p[static_cast<size_t>(i) + 1] + reach;
        deck(parent, from, to, width);
        for (const float sigma : {-1.0f, 1.0f}) {
            const glm::vec3 edge = sigma * (width / 2.0f - EDGE_INSET) * side;
            QNVisual::segment(parent, from + edge + rail_up, to + edge + rail_up, RAIL_THICKNESS, rail);
            // Every other point has a post on each edge; the far end has none.
            if (i % 2 == 0) {
                post(parent, p[static_cast<size_t>(i)] + edge);
            }
        }
    }
}

void village(QNWorld& world) {
    engine::Node3D* zone = world.zone.get();
    if (zone == nullptr) {
        return;
    }
    auto* bridge = zone->add_new<engine::Node3D>("V13VillageBridge");
    const glm::vec3 a(VILLAGE_X, ground(zone, VILLAGE_X, VILLAGE_Z_A) + VILLAGE_LIFT, VILLAGE_Z_A);
    const glm::vec3 b(VILLAGE_X, ground(zone, VILLAGE_X, VILLAGE_Z_B) + VILLAGE_LIFT, VILLAGE_Z_B);
    build(bridge, a, b, VILLAGE_WIDTH, VILLAGE_CLEARANCE, true);
}

} // namespace QNBridges
