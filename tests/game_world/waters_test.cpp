// The liquid surfaces: clipped surfaces cover exactly the wet ground inside their rectangle with the shore in
// their colours, the world map's surfaces per era, the shared materials and planes, the water queries of the
// current map, and the liquid shader drawing water and lava.
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "engine/core/scene_tree.h"
#include "engine/core/task.h"
#include "engine/scene3d/label_3d.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/world_environment.h"
#include "game/world/terrain.h"
#include "game/world/terrain_state.h"
#include "game/world/v42_surface.h"
#include "game/world/waters.h"
#include "game/world/world.h"
#include "tests/support/game_tree.h"
#include "tests/support/render_harness.h"

namespace W = QNWaters;
namespace S = QNV42Surface;

namespace {

constexpr double RIVER = S::RIVER_LEVEL;

// A world root with an empty zone in a tree whose terrain answers for the era.
class WatersTest : public ::testing::Test {
protected:
    // Declared before world, zone and state because their initialisers run in declaration order
    // and each of them starts from this tree.
    engine::SceneTree tree;
    QNWorld* world = tree.root()->add_new<QNWorld>();
    engine::Node3D* zone = world->add_new<engine::Node3D>("Zone");
    QNTerrainState& state = tree.service<QNTerrainState>();

    // The build gets only the world, so the zone has to be attached here first; the tests then
    // judge a build by the children it leaves under zone.
    void SetUp() override { world->zone.reset(zone); }

    // Runs the build to its end; outside a transfer (ticket 0) it never waits for a frame.
    std::optional<bool> build(int64_t ticket = 0) {
        // Stays empty until run gets past its co_await, so comparing with true or false also fails
        // for a build that is still suspended. run writes through a reference to this local, which
        // is why the helper suits only builds that finish inside spawn.
        std::optional<bool> result;
        engine::spawn(tree, world, run(ticket, result));
        return result;
    }
    // A coroutine of its own, because a test body returns void and cannot co_await the build.
    engine::Task<void> run(int64_t ticket, std::optional<bool>& result) {
        result = co_await W::build(*world, ticket, "Preparing environment…");
    }

    // Keeps child order and repeated names, so a test can count nodes that share a name or compare
    // the whole list.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& child : zone->get_children()) {
            out.push_back(child->name);
        }
        return out;
    }
    const engine::MeshArrays& arrays(const engine::MeshInstance3D* node) const { return node->mesh->surface(0).arrays; }
    // Reads the positions as a plain triangle list, three per triangle, and adds half the length
    // of each cross product: edges of 3 and 4 at a right angle give 6. Areas add up without sign,
    // so an overlap makes the sum too large and a gap too small. It does not fit the meshes of
    // W::plane, whose vertices form a grid.
    double area(const engine::MeshInstance3D* node) const {
        const auto& p = arrays(node).positions;
        double sum = 0;
        // Written as i + 2 < size so that an empty mesh gives 0; size() - 2 would wrap around in
        // unsigned arithmetic.
        for (size_t i = 0; i + 2 < p.size(); i += 3) {
            sum += 0.5 * glm::length(glm::cross(glm::dvec3(p[i + 1] - p[i]), glm::dvec3(p[i + 2] - p[i])));
        }
        return sum;
    }
    // The wet share of rect by sampling the ground on a fine grid, times the rect's area.
    double sampled_wet_area(const S::Rect& rect, double level) {
        // 160,000 samples, each at the middle of its step. On the 12 by 6 bank a step is 0.03 by
        // 0.015, and the first sample lies at x 99.015.
        constexpr int STEPS = 400;
        int wet = 0;
        for (int i = 0; i < STEPS; ++i) {
            for (int j = 0; j < STEPS; ++j) {
                const double x = rect.x + (i + 0.5) * rect.width / STEPS;
                const double z = rect.z + (j + 0.5) * rect.depth / STEPS;
                // Strictly below: ground exactly at the threshold counts as dry, the same rule the
                // dry rectangle test expects of clipped_surface.
                wet += QNTerrain::surface_height(state, x, z) < level - S::WET_MARGIN ? 1 : 0;
            }
        }
        // The floating-point product comes first; wet / (STEPS * STEPS) on its own would be an
        // integer division and give 0 for every partly wet rectangle.
        return rect.width * rect.depth * wet / (STEPS * STEPS);
    }
};

TEST_F(WatersTest, ADryRectangleMakesNoNode) {
    // Around the origin the ground lies flat at 0.
    EXPECT_EQ(W::clipped_surface(state, zone, {-6, -6, 12, 12}, 0.04, "Dry"), nullptr);
    // Returning null is not enough; no empty node may stay behind in the zone either.
    EXPECT_TRUE(zone->get_children().empty());
    // The two levels bracket the margin of 0.04. Level 0.04 puts the threshold at 0, and ground at
    // 0 is not below it; level 0.041 puts it at 0.001, and the same ground is wet.
    EXPECT_NE(W::clipped_surface(state, zone, {-6, -6, 12, 12}, 0.041, "JustWet"), nullptr);
}

// Across the river's western bank at z 0 to 6 the ground falls from the bank into the 1.1 m deep bed.
TEST_F(WatersTest, APartlyWetCellEndsOnTheLineWhereTheGroundCrossesTheWetThreshold) {
    // Origin first, then size: x runs from 99 to 111 and z from 0 to 6, which takes in both dry
    // bank and deep bed.
    const S::Rect bank{99, 0, 12, 6};
    auto* node = W::clipped_surface(state, zone, bank, RIVER, "Bank");
    ASSERT_NE(node, nullptr);
    const auto& a = arrays(node);
    const double line = RIVER - S::WET_MARGIN;
    size_t on_line = 0;
    size_t deep = 0;
    for (size_t i = 0; i < a.positions.size(); ++i) {
        const glm::vec3& v = a.positions[i];
        const double ground = QNTerrain::surface_height(state, v.x, v.z);
        ASSERT_LE(ground, line + 1e-4) << "every vertex lies over wet ground";
        EXPECT_FLOAT_EQ(v.y, static_cast<float>(RIVER));
        EXPECT_EQ(a.normals[i], glm::vec3(0, 1, 0));
        // The texture coordinates come from the world position and not from the rectangle's
        // corner: a vertex at x 105 has u 10.5 whatever rectangle it was clipped to.
        EXPECT_NEAR(a.uvs[i].x, v.x * 0.1f, 1e-5f);
        EXPECT_NEAR(a.uvs[i].y, v.z * 0.1f, 1e-5f);
        // The shore factor from the ground under the vertex: 0.95 on the wet line, 0 from 0.8 m deep.
        EXPECT_NEAR(a.colors[i].r, std::clamp(1.0 - (RIVER - ground) / 0.8, 0.0, 1.0), 1e-4);
        // Only red varies with depth, for example 1 - 0.4 / 0.8 = 0.5 over ground 0.4 m below the
        // level; the other channels are fixed.
        EXPECT_EQ(glm::vec3(a.colors[i].g, a.colors[i].b, a.colors[i].a), glm::vec3(1, 0, 1));
        if (std::abs(ground - line) < 1e-4) {
            ++on_line;
            EXPECT_NEAR(a.colors[i].r, 0.95f, 1e-4f);
        }
        // In the 1.1 m deep bed the unclamped factor is 1 - 1.1 / 0.8 = -0.375. Clamping makes it
        // exactly 0, so the check needs no tolerance.
        if (ground <= RIVER - 0.8) {
            ++deep;
            EXPECT_EQ(a.colors[i].r, 0.0f);
        }
    }
    // At least three vertices of each kind are required, otherwise the checks in the loop could
    // pass on a mesh that has no shore edge or no deep part.
    EXPECT_GT(on_line, 2u) << "the edge runs along the crossing line";
    EXPECT_GT(deep, 2u);
    // No gap and no overlap: the triangles cover the wet part of the rectangle.
    EXPECT_NEAR(area(node), sampled_wet_area(bank, RIVER), 0.01 * bank.width * bank.depth);
}

// The river bed lies 1.1 m deep from x 108 to 115 at z 1 to 5, so the whole rectangle is wet.
TEST_F(WatersTest, ACellAcrossTheRectangleEdgeGivesOnlyItsInside) {
    // Spans x 109.5 to 113.5 and z 1.3 to 4.9, inside the flat bed on all four sides, so only the
    // rectangle can limit the surface and not the shore.
    const S::Rect inside{109.5, 1.3, 4, 3.6};
    auto* node = W::clipped_surface(state, zone, inside, RIVER, "Inside");
    ASSERT_NE(node, nullptr);
    float min_x = 1e9f, max_x = -1e9f, min_z = 1e9f, max_z = -1e9f;
    for (const glm::vec3& v : arrays(node).positions) {
        min_x = std::min(min_x, v.x);
        max_x = std::max(max_x, v.x);
        min_z = std::min(min_z, v.z);
        max_z = std::max(max_z, v.z);
    }
    EXPECT_FLOAT_EQ(min_x, 109.5f);
    EXPECT_FLOAT_EQ(max_x, 113.5f);
    EXPECT_FLOAT_EQ(min_z, 1.3f);
    EXPECT_FLOAT_EQ(max_z, 4.9f);
    // With no shore line to approximate, the area must be the full 14.4, hence a far tighter
    // tolerance than on the bank.
    EXPECT_NEAR(area(node), 4 * 3.6, 1e-3);
}

TEST_F(WatersTest, AClippedSurfaceIsALiquidNodeOfItsLevel) {
    auto* river = W::clipped_surface(state, zone, S::RIVER_RECT, RIVER, "EasternRiver");
    ASSERT_NE(river, nullptr);
    EXPECT_EQ(river->name, "EasternRiver");
    EXPECT_EQ(river->get_parent(), zone);
    EXPECT_DOUBLE_EQ(engine::to_float(river->get_meta("water_level")), RIVER);
    EXPECT_EQ(river->layers, 2u);
    EXPECT_EQ(river->cast_shadow, engine::ShadowCasting::Off);
    EXPECT_EQ(river->extra_cull_margin, 120.0f);
    EXPECT_EQ(river->material_override, W::shared_material());
    auto* lava = W::clipped_surface(state, zone, S::CRATER_RECT, S::CRATER_LEVEL, "CraterLava", -1, true);
    ASSERT_NE(lava, nullptr);
    EXPECT_EQ(lava->material_override, W::shared_material(true));
}

TEST_F(WatersTest, MaterialsAndPlanes) {
    EXPECT_EQ(W::shared_material(), W::shared_material());
    EXPECT_NE(W::shared_material(), W::shared_material(true));
    EXPECT_NE(W::material(false, true), W::material(false, true)) << "each sheet has its own";
    const auto sheet = W::material(false, true);
    // std::get throws when the stored type differs, so these lines also require the flags to be
    // kept as bool and wind as float, not double.
    EXPECT_EQ(std::get<bool>(sheet->get_shader_parameter("fall")), true);
    EXPECT_EQ(std::get<bool>(sheet->get_shader_parameter("lava")), false);
    EXPECT_EQ(std::get<float>(sheet->get_shader_parameter("wind")), 0.4f);
    EXPECT_EQ(std::get<bool>(W::shared_material(true)->get_shader_parameter("lava")), true);
    const auto& shader = *sheet->shader;
    EXPECT_TRUE(shader.has_vertex()) << "shaders/liquid.glsl moves its vertices";
    EXPECT_TRUE(shader.transparent);
    EXPECT_TRUE(shader.depth_write);
    EXPECT_EQ(shader.cull_mode, engine::CullMode::Disabled);
    for (const char* uniform : {"wind", "lava", "fall"}) {
        EXPECT_NE(shader.uniform(uniform), nullptr) << uniform;
    }

    auto* water = W::plane(zone, {3, 7.55f, 4}, {20, 11});
    auto* lava = W::plane(zone, {0, 1, 0}, {5, 5}, true);
    EXPECT_EQ(water->position(), glm::vec3(3, 7.55f, 4));
    EXPECT_EQ(water->mesh->aabb().size, glm::vec3(20, 0, 11));
    // 12 inner lines plus the two borders make 14 points a side, 196 in all, with neighbouring
    // quads sharing their vertices.
    EXPECT_EQ(arrays(water).positions.size(), 14u * 14u) << "12 subdivisions, 13 rows of quads a side";
    EXPECT_EQ(water->material_override, W::shared_material());
    EXPECT_EQ(lava->material_override, W::shared_material(true));
    EXPECT_EQ(engine::to_bool(water->get_meta("water_surface")), true);
    EXPECT_EQ(engine::to_bool(lava->get_meta("water_surface"), true), false);
    EXPECT_EQ(water->layers, 2u);
    EXPECT_EQ(water->cast_shadow, engine::ShadowCasting::Off);
    EXPECT_EQ(water->visibility_range_end, 0.0f);
    EXPECT_EQ(W::plane(nullptr, {}, {1, 1}), nullptr);
}

// present and absent hold only what differs between the eras; the inland names are checked for
// every case. The empty defaults let a case leave out either set.
struct EraCase {
    const char* name;
    int era;
    std::set<std::string> present = {};
    std::set<std::string> absent = {};
};

// Lets GoogleTest print a case by its name. It has to stay in the namespace of EraCase to be found
// by argument-dependent lookup.
std::ostream& operator<<(std::ostream& out, const EraCase& c) {
    return out << c.name;
}

class WatersBuild : public WatersTest, public ::testing::WithParamInterface<EraCase> {};

// As a set it holds WaterfallSheet once, although three nodes carry that name; their number is
// checked separately on the list of built names.
const std::set<std::string> INLAND = {
    "EasternRiver", "WaterfallUpperPool", "WaterfallLowerPool", "Lake_0", "Lake_1", "Lake_2", "Lake_3", "Lake_4",
    "Lake_5",       "CraterLava",         "WaterfallSheet"};

const EraCase ERAS[] = {
    {.name = "prehistoric", .era = 0, .present = {"VisibleOcean", "VillageStream"}},
    {.name = "medieval", .era = 1, .present = {"VisibleOcean", "VillageStream"}},
    {.name = "future", .era = 2, .present = {"VisibleOcean"}, .absent = {"VillageStream"}},
    {.name = "ancient", .era = 3, .present = {"VisibleOcean"}, .absent = {"VillageStream"}},
};

TEST_P(WatersBuild, TheWorldMapsSurfacesOfTheEra) {
    const EraCase& c = GetParam();
    // Must be set before build, which chooses the surfaces by it.
    state.water_era = c.era;
    ASSERT_EQ(build(), std::optional<bool>(true));
    const std::vector<std::string> built = names();
    const std::set<std::string> have(built.begin(), built.end());
    for (const std::string& name : INLAND) {
        EXPECT_TRUE(have.contains(name)) << name;
    }
    for (const std::string& name : c.present) {
        EXPECT_TRUE(have.contains(name)) << name;
    }
    for (const std::string& name : c.absent) {
        EXPECT_FALSE(have.contains(name)) << name;
    }
    EXPECT_EQ(std::count(built.begin(), built.end(), "WaterfallSheet"), 3);
    auto* ocean = dynamic_cast<engine::MeshInstance3D*>(zone->find_child("VisibleOcean", false));
    ASSERT_NE(ocean, nullptr);
    EXPECT_EQ(ocean->position(), glm::vec3(0, -2, 0));
    EXPECT_EQ(ocean->mesh->aabb().size, glm::vec3(1800, 0, 1800));
    EXPECT_EQ(ocean->extra_cull_margin, 150.0f);
    EXPECT_NE(zone->find_child_of_type<engine::Label3D>(), nullptr) << "the crater's label";
}

// Each era runs as a separate test with a new fixture, so no surfaces carry over from one era to
// the next.
INSTANTIATE_TEST_SUITE_P(Eras, WatersBuild, ::testing::ValuesIn(ERAS));

TEST_F(WatersTest, ThePresentAndIndustrialErasHaveOnlyTheOcean) {
    for (const int era : {4, 5}) {
        state.water_era = era;
        EXPECT_EQ(build(), std::optional<bool>(true));
        EXPECT_EQ(names(), std::vector<std::string>{"VisibleOcean"}) << era;
        // Both eras build into the same zone; without this the second round would find two oceans
        // and the exact comparison would fail.
        zone->remove_child(zone->get_child(0));
    }
}

TEST_F(WatersTest, ADeadTicketEndsTheBuildBeforeTheInlandWaters) {
    state.water_era = 0;
    // No transfer runs in this tree, so any ticket but 0 is dead at its first slice.
    EXPECT_EQ(build(7), std::optional<bool>(false));
    // The ocean is placed before the ticket is first checked, and a build that ends early leaves
    // it in the zone.
    EXPECT_EQ(names(), std::vector<std::string>{"VisibleOcean"});
}

// The queries read the world root's map through Game and the terrain's era of the same tree.
class WaterQueries : public testing_env::GameTreeTest {};

TEST_F(WaterQueries, TheCurrentMapDecidesWhetherThereIsWater) {
    const glm::dvec3 river(111, RIVER, 0);
    EXPECT_DOUBLE_EQ(W::water_level(tree, river), RIVER) << "without a world root the map is the world";
    auto* root = tree.root()->add_new<QNWorld>();
    // Nothing here assigns game->world, so this makes sure that adding the root registered it; the
    // map checks further down depend on that.
    ASSERT_EQ(game->world.get(), root);
    EXPECT_DOUBLE_EQ(W::water_level(tree, {111, 50, 0}), RIVER) << "x and z only";
    // With no third argument the reach above the surface is about 0.15: 0.149 is still wet, 0.151
    // is not. Passing 0.3 widens it, so 0.29 counts as wet.
    EXPECT_TRUE(W::is_wet(tree, river + glm::dvec3(0, 0.149, 0)));
    EXPECT_FALSE(W::is_wet(tree, river + glm::dvec3(0, 0.151, 0)));
    EXPECT_TRUE(W::is_wet(tree, river + glm::dvec3(0, 0.29, 0), 0.3));
    EXPECT_FALSE(W::is_wet(tree, {0, -1, 0})) << "dry ground";
    tree.service<QNTerrainState>().water_era = 4;
    EXPECT_EQ(W::water_level(tree, river), S::DRY) << "the terrain's era";
    // Back to an era with a river, so that the dry results below can come only from the map key.
    tree.service<QNTerrainState>().water_era = 0;
    for (const char* map : {"nexus", "colosseum"}) {
        root->map_key = map;
        EXPECT_EQ(W::water_level(tree, river), S::DRY) << map;
        EXPECT_EQ(W::water_level(tree, {0, -5, 0}), S::DRY) << map << ": not even the ocean";
        EXPECT_FALSE(W::is_wet(tree, {111, -0.5, 0})) << map;
    }
}

// Water and lava planes seen from above in daylight: the liquid shader builds, glows for lava and stays blue
// and see-through for water.
class LiquidRender : public render_test::OffscreenRender {};

TEST_F(LiquidRender, WaterAndLavaPlanesDrawWithTheLiquidShader) {
    auto* we = tree->root()->add_new<engine::WorldEnvironment>();
    we->environment = std::make_shared<engine::Environment>();
    // Plain white has equal channels, so a plane that is missing from the frame fails both colour
    // comparisons.
    we->environment->background_color = engine::Color::white();
    we->environment->ambient_light_color = engine::Color(0.3f, 0.3f, 0.3f);
    // The 0.01 in z keeps the view from being exactly vertical, where a vertical up axis would
    // leave the camera's roll undefined.
    camera->look_at_from_position({0, 12, 0.01f}, {0, 0, 0});
    // The planes span x -5.5 to -0.5 and 0.5 to 5.5, so each sampled centre is 2.5 away from its
    // plane's nearest edge.
    W::plane(tree->root(), {-3, 0, 0}, {5, 5});
    W::plane(tree->root(), {3, 0, 0}, {5, 5}, true);
    const engine::Image frame = render("liquid_planes");
    const glm::ivec2 w = pixel_of({-3, 0, 0});
    const glm::ivec2 l = pixel_of({3, 0, 0});
    const engine::Color water = frame.pixel(w.x, w.y);
    const engine::Color lava = frame.pixel(l.x, l.y);
    // Channels are compared with each other by a margin and not with a fixed colour, which leaves
    // room for the shader's shading and the background showing through.
    EXPECT_GT(water.b, water.r + 0.1f) << "blue water";
    EXPECT_LT(water.b, 0.99f) << "not the white of a shader that failed to build";
    EXPECT_GT(lava.r, lava.g + 0.1f) << "red-orange lava";
    EXPECT_GT(lava.g, lava.b);
}

} // namespace
