// QNV57World — the Future road's rules: the Medieval road's, in era 2.
#include "game/scenery/v57_world.h"

#include <algorithm>
#include <array>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/scene_tree.h"
#include "engine/image/color.h"
#include "engine/scene3d/label_3d.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/node3d.h"
#include "engine/scene3d/surface_builder.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/v26_maps.h"
#include "game/districts/v50_world_standin.h"
#include "game/geometry/v14_architecture.h"
#include "game/geometry/v14_materials.h"
#include "game/geometry/visual.h"
#include "game/scenery/v56_world.h"
#include "game/world/terrain.h"
#include "game/world/terrain_state.h"
#include "game/world/v17_access.h"
#include "game/world/world.h"

namespace QNV57World {

namespace {

// One edge of the rectangle: its fixed coordinate, its span, and whether it runs along x.
struct Edge {
    // The coordinate that stays the same along the edge: z when along_x is true, otherwise x.
    double fixed;
    double lo;
    double hi;
    bool along_x;
};

// Returns (x, z), so the result's y component holds a world z. For fixed = 10 and s = 4, an edge
// along x gives (4, 10) and the other kind gives (10, 4).
glm::dvec2 on_edge(const Edge& e, double s) {
    return e.along_x ? glm::dvec2{s, e.fixed} : glm::dvec2{e.fixed, s};
}

void support_piece(engine::Node3D* city, QNTerrainState& terrain, const Edge& e, double s0, double s1) {
    const glm::dvec2 q = on_edge(e, (s0 + s1) / 2.0);
    // The ground is sampled at the middle of the piece and 1 m away on both sides along one
    // diagonal. The lowest of the three decides how deep the block reaches, so a slope across the
    // piece does not leave it hanging at those points.
    double lowest = QNTerrain::surface_height(terrain, q.x, q.y);
    lowest = std::min(lowest, QNTerrain::surface_height(terrain, q.x - 1.0, q.y - 1.0));
    lowest = std::min(lowest, QNTerrain::surface_height(terrain, q.x + 1.0, q.y + 1.0));
    const double bottom = lowest - SUPPORT_SINK;
    // With the lowest ground at 7.0 the bottom is 6.84 and the block is 1.10 m high. With ground
    // at 8.0 only 0.10 m would remain, so no block is made.
    if (SUPPORT_TOP - bottom < SUPPORT_LEAST) {
        return;
    }
    // The extra 0.08 m makes each piece reach 0.04 m past both its ends, so neighbouring blocks
    // overlap instead of leaving a slit.
    const float length = static_cast<float>(s1 - s0) + 0.08f;
    const float height = static_cast<float>(SUPPORT_TOP - bottom);
    const glm::vec3 size =
        e.along_x ? glm::vec3{length, height, SUPPORT_THICKNESS} : glm::vec3{SUPPORT_THICKNESS, height, length};
    const glm::vec3 centre{static_cast<float>(q.x), static_cast<float>((SUPPORT_TOP + bottom) / 2.0),
                           static_cast<float>(q.y)};
    QNV14Architecture::block(city, centre, size, "paint", engine::Color::hex("2f3a48"), false);
}

// The junction patch: 16 x 16 cells over 5.2 m, 0.085 m over the surface.
constexpr int JUNCTION_CELLS = 16;
constexpr float JUNCTION_HALF = 2.6f;
constexpr float JUNCTION_LIFT = 0.085f;
constexpr float JUNCTION_UV = 0.24f;

// The normal points straight up whatever the slope, and the UV comes from the position rather than
// the cell, so the pattern runs on from one patch to another. Both are set before the vertex they
// belong to is added.
void junction_vertex(engine::SurfaceBuilder& sb, const glm::vec3& p) {
    sb.set_normal({0.0f, 1.0f, 0.0f});
    sb.set_uv({p.x * JUNCTION_UV, p.z * JUNCTION_UV});
    sb.add_vertex(p);
}

bool on_world_map(QNWorld& w) {
    const Game* game = game_context::game_of(w);
    return game != nullptr && QNV26Maps::local_key(*game) == "world";
}

// The city and the harbour must match by whole name, while towers match by prefix and may differ
// in the rest of their names.
bool district_root(const std::string& name) {
    return name == QNV50World::CITY_ROOT || name == QNV50World::HARBOR_ROOT ||
           name.starts_with(QNV50World::TOWER_PREFIX);
}

void road(QNWorld& w) {
    auto* node = w.zone->add_new<engine::Node3D>(ROAD_NODE);
    const auto& route = QNV56World::ROUTE;
    // Written as i + 1 < size because each pass reads a point and its successor.
    for (size_t i = 0; i + 1 < route.size(); ++i) {
        const glm::vec3 a(route[i]);
        const glm::vec3 b(route[i + 1]);
        QNV56World::grounded_paving(node, a, b);
        // Only the last segment gets a stair on top of its paving: with five points that is i = 3,
        // from point 3 to point 4. The stair starts 0.05 m below the first point and ends 0.16 m
        // above the second.
        if (i + 2 == route.size()) {
            QNV17Access::stairs(node, a + glm::vec3{0.0f, -0.05f, 0.0f}, b + glm::vec3{0.0f, 0.16f, 0.0f}, 3.2f, true,
                                4.0f);
        }
    }
    // Every route point gets a patch, the two ends included, not just the turns.
    for (const glm::dvec3& p : route) {
        grounded_junction(node, glm::vec3(p));
    }
    engine::Label3D* sign = QNVisual::label(node, ROAD_SIGN, glm::vec3(route[0]) + glm::vec3{0.0f, 2.6f, 0.0f},
                                            engine::Color::hex("bfe8ff"), 20);
    if (sign != nullptr) {
        sign->visibility_range_end = 30.0f;
    }
}

void hand_district_to_detail(QNWorld& w) {
    // Only roots already in the zone are found, so the district has to be built before this runs.
    // The supports go under the city root and not under the zone, which leaves the list being
    // walked unchanged.
    for (const auto& child : w.zone->get_children()) {
        auto* root = dynamic_cast<engine::Node3D*>(child.get());
        if (root == nullptr || !district_root(root->name)) {
            continue;
        }
        root->set_meta("v32_permanent_shell", false);
        root->set_meta("v31_complete_candidate", true);
        if (root->name == QNV50World::CITY_ROOT) {
            support_city_edge(root, w.get_tree()->service<QNTerrainState>());
        }
    }
}

} // namespace

// Each grid corner takes its own terrain height, and cells that share a corner compute it from the
// same indices, so they meet without cracks. The vertices carry the point's full coordinates and
// the new node is not moved, so the parent's frame must agree with the terrain's.
engine::MeshInstance3D* grounded_junction(engine::Node3D* parent, const glm::vec3& point) {
    engine::SceneTree* tree = parent != nullptr ? parent->get_tree() : nullptr;
    if (tree == nullptr) {
        return nullptr;
    }
    QNTerrainState& terrain = tree->service<QNTerrainState>();
    // 5.2 m over 16 cells makes a step of 0.325 m.
    constexpr float STEP = 2.0f * JUNCTION_HALF / static_cast<float>(JUNCTION_CELLS);
    const auto corner = [&](int i, int j) {
        const float x = point.x - JUNCTION_HALF + STEP * static_cast<float>(i);
        const float z = point.z - JUNCTION_HALF + STEP * static_cast<float>(j);
        return glm::vec3{x, static_cast<float>(QNTerrain::surface_height(terrain, x, z)) + JUNCTION_LIFT, z};
    };
    engine::SurfaceBuilder sb;
    sb.set_smooth_group(-1);
    for (int i = 0; i < JUNCTION_CELLS; ++i) {
        for (int j = 0; j < JUNCTION_CELLS; ++j) {
            // Wound so the faces look up: (x, z) -> (x, z + 1) -> (x + 1, z).
            const glm::vec3 a = corner(i, j), b = corner(i, j + 1), c = corner(i + 1, j), d = corner(i + 1, j + 1);
            // Two triangles, a-b-c and c-b-d, share the diagonal from b to c and keep the same
            // winding.
            for (const glm::vec3& p : {a, b, c, c, b, d}) {
                junction_vertex(sb, p);
            }
        }
    }
    auto* mesh = parent->add_new<engine::MeshInstance3D>("V57JoinedPathLanding");
    mesh->mesh = sb.commit();
    mesh->material_override = QNV14Materials::get_mat("paving", engine::Color::hex("c8c8c4"));
    mesh->cast_shadow = engine::ShadowCasting::Off;
    return mesh;
}

void build(QNWorld& w, int era) {
    // These checks protect the later steps: road and the meta use the zone, and the district step
    // takes the terrain service from the tree without testing either again.
    if (era != 2 || w.zone == nullptr || w.get_tree() == nullptr || !on_world_map(w)) {
        return;
    }
    road(w);
    w.zone->set_meta(ROUTE_META, QNV56World::route_points());
    hand_district_to_detail(w);
}

// Call this once for a city root, since each call adds its blocks anew.
void support_city_edge(engine::Node3D* city, QNTerrainState& terrain) {
    if (city == nullptr) {
        return;
    }
    const QNV50World::Rect r = QNV50World::CITY;
    const Edge edges[] = {{r.min_z, r.min_x, r.max_x, true},
                          {r.max_z, r.min_x, r.max_x, true},
                          {r.min_x, r.min_z, r.max_z, false},
                          {r.max_x, r.min_z, r.max_z, false}};
    for (const Edge& e : edges) {
        // An edge of 10 m gives pieces of 3, 3, 3 and 1 m. The 1e-9 keeps rounding from adding a
        // sliver at the end when the length is a multiple of EDGE_PIECE.
        for (double s0 = e.lo; s0 < e.hi - 1e-9; s0 += EDGE_PIECE) {
            support_piece(city, terrain, e, s0, std::min(e.hi, s0 + EDGE_PIECE));
        }
    }
    city->set_meta(GROUNDED_EDGES, true);
}

double ground(int era, double x, double z, double h) {
    return era == 2 ? QNV56World::route_ground(x, z, h) : h;
}

bool reserved(int era, double x, double z) {
    // The limit itself is free: a trail distance of 7.9 is reserved, 8.0 is not. The era is tested
    // first, so other eras never query the trail.
    return era == 2 && QNV56World::trail({x, z}).distance < CORRIDOR;
}

} // namespace QNV57World
