// QNTerrain — the era build: the terrain mesh, its collision strips, the boundary walls and the boulders.
#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/static_body_3d.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "game/districts/ancient_standin.h"
#include "game/geometry/visual.h"
#include "game/vehicles/v37_vehicles.h"
#include "game/world/terrain.h"
#include "game/world/v17_nature.h"
#include "game/world/waters.h"
#include "game/world/world.h"

namespace QNTerrain {

namespace {

constexpr int COLUMNS_PER_STEP = 4;

const std::string BUILDING = "Building terrain…";
const std::string& VISUAL = QNWorld::VISUAL_STEP;
const std::string PHYSICS = "Preparing physics…";
const std::string& ENVIRONMENT = QNWorld::ENVIRONMENT_STEP;

constexpr float WALL_HEIGHT = 100.0f;
constexpr float WALL_CENTRE_Y = 14.0f;
constexpr float WALL_THICKNESS = 2.0f;

constexpr std::array<glm::vec2, 6> BOULDERS = {{{-76, -72}, {75, -73}, {-74, 73}, {76, 70}, {72, 0}, {-73, -2}}};
constexpr glm::vec3 BOULDER_SIZE = {16.0f, 12.0f, 18.0f};
constexpr float BOULDER_CENTRE_Y = 5.0f;
constexpr glm::vec3 BOULDER_FOOTPRINT = {15.0f, 12.0f, 17.0f};

// A boulder too near a bridge over the river stands 20 m from the bridge line, on its own side.
glm::vec2 boulder_position(glm::vec2 p) {
    for (const double zb : BRIDGE_LINES) {
        if (std::abs(p.y - zb) < 17.0 && std::abs(p.x - river_x(zb)) < 46.0) {
            p.y = static_cast<float>(zb + (p.y < zb ? -20.0 : 20.0));
        }
    }
    return p;
}

// Walls 2 m outside the playable limits: the sides 638 m long, the ends 670 m.
void add_walls(engine::Node& zone, int era) {
    for (const float x : {-332.0f, 332.0f}) {
        QNVisual::collider(&zone, {x, WALL_CENTRE_Y, 0.0f}, {WALL_THICKNESS, WALL_HEIGHT, 638.0f});
    }
    QNVisual::collider(&zone, {0.0f, WALL_CENTRE_Y, -316.0f}, {670.0f, WALL_HEIGHT, WALL_THICKNESS});
    if (era != PRESENT) {
        QNVisual::collider(&zone, {0.0f, WALL_CENTRE_Y, 316.0f}, {670.0f, WALL_HEIGHT, WALL_THICKNESS});
        return;
    }
    // The present era's southern wall leaves the opening to its sea between x = 135 and x = 316.
    QNVisual::collider(&zone, {-97.5f, WALL_CENTRE_Y, 316.0f}, {465.0f, WALL_HEIGHT, WALL_THICKNESS});
    QNVisual::collider(&zone, {324.0f, WALL_CENTRE_Y, 316.0f}, {16.0f, WALL_HEIGHT, WALL_THICKNESS});
}

engine::StaticBody3D* trimesh_body(engine::Node& parent, std::string name, std::vector<glm::vec3> faces) {
    auto* body = parent.add_new<engine::StaticBody3D>(std::move(name));
    body->add_new<engine::CollisionShape3D>("Shape", std::make_shared<engine::ConcavePolygonShape3D>(std::move(faces)));
    return body;
}

void add_boulders(QNWorld& w, engine::Node& zone, int era) {
    const auto material = QNV17Nature::landscape(era, true);
    for (const glm::vec2 site : BOULDERS) {
        const glm::vec2 p = boulder_position(site);
        const glm::vec3 ground = {p.x, 0.0f, p.y};
        if (era == ANCIENT && QNAncient::reserved(ground)) {
            continue;
        }
        auto* rock = QNVisual::mesh(&zone, "rock", {p.x, BOULDER_CENTRE_Y, p.y}, BOULDER_SIZE, engine::Color::white());
        rock->material_override = material;
        rock->set_rotation({0.0f, glm::pi<float>() * std::sin(0.3f * p.x + p.y), 0.0f});
        if (rock->mesh != nullptr && rock->mesh->surface_count() > 0) {
            trimesh_body(*rock, "BoulderCollision", rock->mesh->surface(0).arrays.corners());
        }
        w.obstacles.push_back({.pos = ground, .size = BOULDER_FOOTPRINT, .body = {}});
        w.mark_nav(ground, BOULDER_FOOTPRINT);
    }
}

// Smooth normals gathered column by column, so that no single loading step carries the whole mesh: a
// column's corners are added to the mesh once the next column, which shares their eastern edge, has added
// its faces. Corners at one position share the sum of their faces' area-weighted normals, as the mesh
// builder's own smoothing gives them.
class SmoothColumns {
public:
    // The corners of a finished column, three per face.
    void push_column(std::vector<glm::vec3> corners) {
        for (size_t i = 0; i + 2 < corners.size(); i += 3) {
            const glm::vec3 n = glm::cross(corners[i + 1] - corners[i], corners[i + 2] - corners[i]);
            for (size_t k = i; k < i + 3; ++k) {
                sums_[key(corners[k])] += n;
            }
        }
        waiting_.push_back(std::move(corners));
    }
    // Adds the columns whose every neighbouring face is known: all but the last, or all at the end.
    void add_ready(engine::SurfaceBuilder& st, bool finished) {
        while (waiting_.size() > (finished ? 0u : 1u)) {
            for (const glm::vec3& v : waiting_.front()) {
                const glm::vec3 n = sums_[key(v)];
                const float length = glm::length(n);
                st.set_normal(length > 0.0f ? n / length : glm::vec3(0.0f, 1.0f, 0.0f));
                add_vertex(st, v);
            }
            waiting_.erase(waiting_.begin());
        }
    }

private:
    struct Key {
        float x, y, z;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            const auto bits = [](float f) { return std::bit_cast<uint32_t>(f); };
            return (size_t{bits(k.x)} * 73856093u) ^ (size_t{bits(k.y)} * 19349663u) ^ (size_t{bits(k.z)} * 83492791u);
        }
    };
    static Key key(const glm::vec3& v) { return {v.x, v.y, v.z}; }

    std::unordered_map<Key, glm::vec3, KeyHash> sums_;
    std::vector<std::vector<glm::vec3>> waiting_;
};

} // namespace

engine::Task<bool> build(QNWorld& w, int era, int64_t ticket) {
    engine::SceneTree* tree = w.get_tree();
    if (tree == nullptr || !w.zone) {
        co_return false;
    }
    QNTerrainState& state = tree->service<QNTerrainState>();
    state.lattice_cache.clear();

    engine::SurfaceBuilder st;
    SmoothColumns smooth;
    for (int x = -MESH_X; x < MESH_X; x += CELL) {
        if ((x + MESH_X) % (COLUMNS_PER_STEP * CELL) == 0) {
            const bool alive = co_await w._load_step(ticket, BUILDING);
            if (!alive) {
                co_return false;
            }
        }
        std::vector<glm::vec3> column;
        for (int z = -MESH_Z; z < MESH_Z; z += CELL) {
            cell_faces(state, x, z, cell_cut(era, x, z), column);
        }
        smooth.push_column(std::move(column));
        smooth.add_ready(st, false);
    }

    if (!co_await w._load_step(ticket, VISUAL)) {
        co_return false;
    }
    smooth.add_ready(st, true);
    const bool visual_alive = co_await w._load_step(ticket, VISUAL);
    if (!visual_alive || !w.zone) {
        co_return false;
    }
    const std::shared_ptr<engine::Mesh> mesh = st.commit();
    engine::NodeRef<engine::MeshInstance3D> terrain = w.zone->add_new<engine::MeshInstance3D>("TraversableTerrain");
    terrain->mesh = mesh;
    terrain->material_override = ground_material(era);

    if (!co_await w._load_step(ticket, PHYSICS)) {
        co_return false;
    }
    const std::vector<glm::vec3>& positions = mesh->surface(0).arrays.positions;
    for (size_t first = 0; first < positions.size(); first += STRIP_VERTICES) {
        const bool alive = co_await w._load_step(ticket, PHYSICS);
        if (!alive || !terrain) {
            co_return false;
        }
        const size_t last = std::min(first + STRIP_VERTICES, positions.size());
        trimesh_body(*terrain.get(), "TerrainCollisionStrip", {positions.begin() + first, positions.begin() + last});
    }
    if (!w.zone) {
        co_return false;
    }
    add_walls(*w.zone.get(), era);
    if (era == PRESENT) {
        QNV37Vehicles::sea_build(w);
    }
    if (era == PRESENT || era == INDUSTRIAL) {
        co_return co_await QNWaters::build(w, ticket, ENVIRONMENT);
    }
    add_boulders(w, *w.zone.get(), era);
    if (!co_await w._load_step(ticket, ENVIRONMENT)) {
        co_return false;
    }
    const bool watered = co_await QNWaters::build(w, ticket, ENVIRONMENT);
    if (!watered) {
        co_return false;
    }
    if (!co_await w._load_step(ticket, ENVIRONMENT)) {
        co_return false;
    }
    co_return co_await QNV17Nature::build_ridge(w, era, ticket);
}

} // namespace QNTerrain
