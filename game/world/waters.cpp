// QNWaters — the liquid materials and surfaces, the world map's water and lava, and the water queries.
#include "game/world/waters.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "engine/core/scene_tree.h"
#include "engine/image/color.h"
#include "engine/scene3d/mesh.h"
#include "game/geometry/surface_shaders.h"
#include "game/geometry/visual.h"
#include "game/scenery/release_world.h"
#include "game/world/terrain.h"
#include "game/world/terrain_state.h"
#include "game/world/v47_rifts.h"
#include "game/world/world.h"

namespace QNWaters {

namespace {

namespace V42 = QNV42Surface;

constexpr float DEFAULT_WIND = 0.4f;
constexpr int PLANE_SUBDIVISIONS = 12;
constexpr float SURFACE_CULL_MARGIN = 120.0f;
constexpr float OCEAN_CULL_MARGIN = 150.0f;
// Water this deep or deeper shows no shore: no foam, full waves.
constexpr double SHORE_DEPTH = 0.8;
constexpr double UV_SCALE = 0.1;
constexpr std::array<double, 3> FALL_XS = {-118, -114, -110};

// The liquid shader and the shared materials live for the whole process: the shader is never changed after it
// is made, and only the client's atmosphere writes the shared water's wind. The dedicated server builds no
// surfaces, so a server tree and a client tree in one process never both write it; several client trees in one
// process (tests) would share one wind, which changes nothing but the look.
struct Shared {
    std::shared_ptr<engine::Shader> shader;
    std::shared_ptr<engine::ShaderMaterial> water;
    std::shared_ptr<engine::ShaderMaterial> lava;
};
Shared& shared() {
    static Shared s;
    return s;
}

// Blended, yet writing depth as an opaque surface does, and seen from both sides.
std::shared_ptr<engine::Shader> liquid_shader() {
    auto& s = shared();
    if (!s.shader) {
        s.shader = SurfaceShaders::liquid();
        s.shader->cull_mode = engine::CullMode::Disabled;
        s.shader->transparent = true;
        s.shader->depth_write = true;
    }
    return s.shader;
}

void set_surface(engine::MeshInstance3D& node, std::shared_ptr<engine::Material> material) {
    node.material_override = std::move(material);
    node.cast_shadow = engine::ShadowCasting::Off;
    node.layers = LAYER;
}

using Polygon = std::vector<glm::dvec3>;

// The part of a convex polygon where side(v) >= 0 (> 0 when strict), with a vertex where an edge crosses
// side(v) = 0 at the linear interpolation of its ends.
template <typename Side> Polygon clip(const Polygon& poly, Side side, bool strict = false) {
    const auto in = [strict](double d) { return strict ? d > 0.0 : d >= 0.0; };
    Polygon kept;
    const auto keep = [&](const glm::dvec3& v) {
        if (kept.empty() || kept.back() != v) {
            kept.push_back(v);
        }
    };
    for (size_t i = 0; i < poly.size(); ++i) {
        const glm::dvec3& a = poly[i];
        const glm::dvec3& b = poly[(i + 1) % poly.size()];
        const double da = side(a);
        const double db = side(b);
        if (in(da)) {
            keep(a);
        }
        if (in(da) != in(db)) {
            keep(a + (b - a) * (da / (da - db)));
        }
    }
    if (kept.size() > 1 && kept.front() == kept.back()) {
        kept.pop_back();
    }
    return kept;
}

// The wet part of a terrain triangle inside rect; fewer than 3 vertices when there is none.
Polygon wet_part(const Polygon& triangle, const V42::Rect& rect, double level) {
    const double wet_line = level - V42::WET_MARGIN;
    // Ground on the line itself is dry, as for the volumes.
    Polygon poly = clip(
        triangle, [&](const glm::dvec3& v) { return wet_line - v.y; }, true);
    if (poly.size() < 3) {
        return {};
    }
    poly = clip(poly, [&](const glm::dvec3& v) { return v.x - rect.x; });
    poly = clip(poly, [&](const glm::dvec3& v) { return rect.x_max() - v.x; });
    poly = clip(poly, [&](const glm::dvec3& v) { return v.z - rect.z; });
    poly = clip(poly, [&](const glm::dvec3& v) { return rect.z_max() - v.z; });
    return poly.size() < 3 ? Polygon{} : poly;
}

// The vertex of a clipped surface over ground of height v.y: flattened to the level, facing up, the shore
// factor in red (1 at the waterline, 0 from SHORE_DEPTH down), green 1 and blue 0 so the shader reads it.
void add_vertex(engine::MeshArrays& m, const glm::dvec3& v, double level) {
    const auto shore = static_cast<float>(std::clamp(1.0 - (level - v.y) / SHORE_DEPTH, 0.0, 1.0));
    m.positions.emplace_back(v.x, level, v.z);
    m.normals.emplace_back(0.0f, 1.0f, 0.0f);
    m.uvs.emplace_back(v.x * UV_SCALE, v.z * UV_SCALE);
    m.colors.emplace_back(shore, 1.0f, 0.0f, 1.0f);
}

// Steps from 3 floor(lo / 3) while below ceil(hi), as the terrain's cells lie.
std::vector<int> cell_starts(double lo, double hi) {
    std::vector<int> starts;
    const double end = std::ceil(hi);
    for (auto c = static_cast<int>(QNTerrain::CELL * std::floor(lo / QNTerrain::CELL)); c < end; c += QNTerrain::CELL) {
        starts.push_back(c);
    }
    return starts;
}

void waterfall(engine::Node& zone) {
    for (const double x : FALL_XS) {
        auto* sheet = zone.add(std::make_unique<engine::MeshInstance3D>("WaterfallSheet"));
        sheet->mesh = engine::Mesh::quad({4.2f, 12.8f});
        set_surface(*sheet, material(false, true));
        sheet->set_position(glm::vec3(x, 6.8, 12.3));
        for (int i = 0; i < 4; ++i) {
            const glm::vec3 at(x + 0.5 * std::sin(i), 0.65, 12.7 + 0.48 * i);
            QNVisual::mesh(&zone, "sphere", at, {1.2f, 0.25f, 1.0f}, engine::Color::hex("#ace3e7"), 0.1f, 0.38f);
        }
    }
}

void crater(const QNTerrainState& state, engine::Node& zone) {
    clipped_surface(state, &zone, V42::CRATER_RECT, V42::CRATER_LEVEL, "CraterLava", -1, true);
    QNVisual::label(&zone, "CRATERUL DE CHIHLIMBAR", {145.0f, 24.0f, 94.0f}, engine::Color::hex("#ffc886"), 22);
    for (int i = 0; i < 9; ++i) {
        const glm::vec3 at(145 + 2 * std::sin(i), 24 + 1.8 * i, 94 + 2 * std::cos(i));
        auto* puff =
            QNVisual::mesh(&zone, "sphere", at, glm::vec3(2.0f + 0.6f * i), engine::Color::hex("#5e6974"), 0.0f, 0.22f);
        puff->cast_shadow = engine::ShadowCasting::Off;
    }
}

} // namespace

std::shared_ptr<engine::ShaderMaterial> material(bool lava, bool fall) {
    auto m = std::make_shared<engine::ShaderMaterial>(liquid_shader());
    m->set_shader_parameter("wind", DEFAULT_WIND);
    m->set_shader_parameter("lava", lava);
    m->set_shader_parameter("fall", fall);
    return m;
}

std::shared_ptr<engine::ShaderMaterial> shared_material(bool lava) {
    auto& kept = lava ? shared().lava : shared().water;
    if (!kept) {
        kept = material(lava);
    }
    return kept;
}

engine::MeshInstance3D* plane(engine::Node* parent, const glm::vec3& pos, const glm::vec2& size, bool lava) {
    if (parent == nullptr) {
        return nullptr;
    }
    auto* node = parent->add(std::make_unique<engine::MeshInstance3D>(lava ? "LavaPlane" : "WaterPlane"));
    node->mesh = engine::Mesh::plane(size, PLANE_SUBDIVISIONS, PLANE_SUBDIVISIONS);
    set_surface(*node, shared_material(lava));
    node->set_position(pos);
    node->set_meta("water_surface", !lava);
    return node;
}

engine::MeshInstance3D* clipped_surface(const QNTerrainState& state, engine::Node* parent, const V42::Rect& rect,
                                        double level, const std::string& title, int /*lake_index*/, bool lava) {
    if (parent == nullptr) {
        return nullptr;
    }
    const auto corner = [&](int x, int z) { return glm::dvec3(x, QNTerrain::height_at(state, x, z), z); };
    engine::MeshArrays arrays;
    const std::vector<int> zs = cell_starts(rect.z, rect.z_max());
    for (const int x : cell_starts(rect.x, rect.x_max())) {
        for (const int z : zs) {
            const int c = QNTerrain::CELL;
            const glm::dvec3 p0 = corner(x, z);
            const glm::dvec3 p1 = corner(x + c, z);
            const glm::dvec3 p2 = corner(x, z + c);
            const glm::dvec3 p3 = corner(x + c, z + c);
            // The terrain mesh's two triangles of the cell, counter-clockwise from above.
            for (const Polygon& triangle : {Polygon{p0, p2, p1}, Polygon{p1, p2, p3}}) {
                const Polygon wet = wet_part(triangle, rect, level);
                for (size_t i = 1; i + 1 < wet.size(); ++i) {
                    add_vertex(arrays, wet[0], level);
                    add_vertex(arrays, wet[i], level);
                    add_vertex(arrays, wet[i + 1], level);
                }
            }
        }
    }
    if (arrays.positions.empty()) {
        return nullptr;
    }
    auto* node = parent->add(std::make_unique<engine::MeshInstance3D>(title));
    node->mesh = engine::Mesh::from_arrays(std::move(arrays));
    set_surface(*node, shared_material(lava));
    node->extra_cull_margin = SURFACE_CULL_MARGIN;
    node->set_meta("water_level", level);
    return node;
}

engine::Task<bool> build(QNWorld& w, int64_t ticket, std::string label) {
    engine::Node3D* zone = w.zone.get();
    engine::SceneTree* tree = w.get_tree();
    if (zone == nullptr || tree == nullptr) {
        co_return true;
    }
    const QNTerrainState& state = tree->service<QNTerrainState>();
    const int era = state.water_era;
    auto* ocean = plane(zone, {0.0f, static_cast<float>(V42::OCEAN_LEVEL), 0.0f}, {1800.0f, 1800.0f});
    ocean->name = "VisibleOcean";
    ocean->extra_cull_margin = OCEAN_CULL_MARGIN;
    if (era == 4 || era == 5) {
        co_return true;
    }
    // Each piece is one unit of work; between them the load may give the frame back, and the zone is looked
    // up again, as a dead ticket ends the build there.
    std::vector<std::function<void(engine::Node3D&)>> pieces;
    pieces.emplace_back(
        [&](engine::Node3D& z) { clipped_surface(state, &z, V42::RIVER_RECT, V42::RIVER_LEVEL, "EasternRiver"); });
    if (era <= 1) {
        pieces.emplace_back([&](engine::Node3D& z) {
            clipped_surface(state, &z, V42::STREAM_RECT, V42::STREAM_LEVEL, "VillageStream");
        });
    }
    pieces.emplace_back([&](engine::Node3D& z) {
        clipped_surface(state, &z, V42::UPPER_POOL_RECT, V42::UPPER_POOL_LEVEL, "WaterfallUpperPool");
        clipped_surface(state, &z, V42::LOWER_POOL_RECT, V42::LOWER_POOL_LEVEL, "WaterfallLowerPool");
    });
    for (size_t i = 0; i < QNTerrain::LAKES.size(); ++i) {
        pieces.emplace_back([&, i](engine::Node3D& z) {
            clipped_surface(state, &z, V42::lake_rect(i), QNTerrain::LAKE_LEVELS[i], "Lake_" + std::to_string(i),
                            static_cast<int>(i));
        });
    }
    pieces.emplace_back([](engine::Node3D& z) { waterfall(z); });
    pieces.emplace_back([&](engine::Node3D& z) { crater(state, z); });
    pieces.emplace_back([&](engine::Node3D&) {
        for (const double line : QNTerrain::BRIDGE_LINES) {
            QNReleaseWorld::bridge(w, line);
        }
    });
    for (const auto& piece : pieces) {
        const bool alive = co_await V47Rifts::slice(tree, ticket, label);
        if (!alive || w.zone.get() == nullptr) {
            co_return false;
        }
        piece(*w.zone.get());
    }
    co_return true;
}

double water_level(engine::SceneTree& tree, const glm::dvec3& p) {
    QNTerrainState& state = tree.service<QNTerrainState>();
    return V42::water_level(state, V42::current_map(tree), state.water_era, {p.x, 0.0, p.z});
}

bool is_wet(engine::SceneTree& tree, const glm::dvec3& p, double margin) {
    const double level = water_level(tree, p);
    return level != V42::DRY && p.y < level + margin;
}

} // namespace QNWaters
