// The world map's nature: the landscape materials and their shader, the northern ridge on a fixed world (its
// height, mesh, collision, navigation blocks and a cancelled build), the species of the population's slots, and
// the sky life's flyers by quality profile, window, height over the ground, drift and wings.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <gtest/gtest.h>

#include "engine/core/clock.h"
#include "engine/core/scene_tree.h"
#include "engine/core/task.h"
#include "engine/physics/physics_space.h"
#include "engine/physics/static_body_3d.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "game/districts/ancient_standin.h"
#include "game/geometry/materials.h"
#include "game/geometry/v151_performance.h"
#include "game/player/player.h"
#include "game/world/terrain.h"
#include "game/world/v17_nature.h"
#include "game/world/v47_rifts.h"
#include "game/world/world.h"
#include "tests/support/game_tree.h"

using Nature = QNV17Nature;

namespace {

// ---------------------------------------------------------------------------------------------------------
// Landscape materials

TEST(Landscape, TheShaderFileLoadsWithItsFourParameters) {
    std::string error;
    const auto shader = engine::Shader::load(Nature::LANDSCAPE_SHADER, &error);
    ASSERT_NE(shader, nullptr) << error;
    const struct {
        const char* name;
        const char* type;
    } expected[] = {{"atlas", "sampler2D"}, {"era", "int"}, {"rock_only", "bool"}, {"detail_quality", "int"}};
    for (const auto& u : expected) {
        const engine::Shader::Uniform* uniform = shader->uniform(u.name);
        ASSERT_NE(uniform, nullptr) << u.name;
        // The type is compared as text, the way the shader source spells it.
        EXPECT_EQ(uniform->type, u.type) << u.name;
    }
    // The loop finds missing parameters only; the count also catches one added to the shader that
    // the list doesn't know.
    EXPECT_EQ(shader->uniforms().size(), 4u);
}

TEST(Landscape, OneCachedMaterialPerEraAndKindOverTheAtlas) {
    for (int era = 0; era <= 3; ++era) {
        for (const bool rock : {false, true}) {
            const auto material = Nature::landscape(era, rock);
            ASSERT_NE(material, nullptr);
            // Compares the pointers: a second request must return the same object, since a
            // parameter set on the cached material has to reach whatever already wears it.
            EXPECT_EQ(Nature::landscape(era, rock), material) << "cached";
            EXPECT_NE(Nature::landscape(era, !rock), material);
            ASSERT_NE(material->shader, nullptr);
            EXPECT_NE(material->shader->name().find("v17_landscape.glsl"), std::string::npos);
            // std::get throws when the parameter holds another type, so these lines check the
            // stored type along with the value.
            EXPECT_EQ(std::get<int>(material->get_shader_parameter("era")), era);
            EXPECT_EQ(std::get<bool>(material->get_shader_parameter("rock_only")), rock);
            const auto& atlas = std::get<engine::TextureParam>(material->get_shader_parameter("atlas"));
            EXPECT_EQ(atlas.texture, QNMaterials::atlas());
            EXPECT_FALSE(atlas.sampler.repeat) << "the tiles must not wrap into each other";
            // The cache key is the era followed by the word for the rock flag: era 2 as rock is
            // "2true", as ground "2false".
            const std::string key = std::to_string(era) + (rock ? "true" : "false");
            ASSERT_EQ(Nature::landscape_materials().count(key), 1u) << key;
            EXPECT_EQ(Nature::landscape_materials().at(key), material);
        }
    }
    EXPECT_EQ(Nature::landscape(2), Nature::landscape(2, false)) << "ground by default";
    // The terrain and its boulders take them.
    EXPECT_EQ(QNTerrain::ground_material(1), Nature::landscape(1, false));
}

TEST(Landscape, EveryProfileAppliedTellsTheCachedMaterialsItsLevel) {
    testing_env::UserDir user_dir;
    engine::SceneTree tree;
    singletons::add_all(tree);
    QNWorld* world = testing_env::add_idle_world(tree);
    // Made before the first profile is applied, so the loop over the cache has at least one
    // material to check.
    const auto before = Nature::landscape(0, true);
    auto* quality = world->zone->add_new<QNV151Performance>();
    world->v151_perf = quality;
    quality->setup(*world);
    // Profile 2 comes last, which is the level the older material is expected to show after the
    // loop.
    for (const int profile : {1, 3, 0, 2}) {
        quality->set_profile(profile);
        for (const auto& [key, material] : Nature::landscape_materials()) {
            EXPECT_EQ(std::get<int>(material->get_shader_parameter("detail_quality")), profile) << key;
        }
    }
    EXPECT_EQ(std::get<int>(before->get_shader_parameter("detail_quality")), 2);
    // A material made after the last application keeps the shader's default until the next.
    const auto later = Nature::landscape(17, false);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(later->get_shader_parameter("detail_quality")));
    quality->set_profile(1);
    EXPECT_EQ(std::get<int>(later->get_shader_parameter("detail_quality")), 1);
}

// ---------------------------------------------------------------------------------------------------------
// The northern ridge

// Every read of the time moves it on by more than a loading slice, so that each slice yields a frame.
class HurriedClock final : public engine::Clock {
public:
    // Counts 9 ms further on each read, so two reads can never be closer than that, however fast
    // the machine. The counter is mutable because reading the clock is a const operation.
    int64_t ticks_usec() const override { return ticks_ += 9000; }
    int64_t unix_time_ms() const override { return 1'767'225'600'000; }
    // Sleeping only moves the counter, so waiting costs the test no real time.
    void sleep_usec(int64_t usec) override { ticks_ += usec; }

private:
    mutable int64_t ticks_ = 0;
};

// Carries the outcome of the coroutine out to the test. The result stays empty until the build has
// returned, which tells "still running" from "cancelled". It is held by reference and has to
// outlive the coroutine.
engine::Task<void> run_ridge(QNWorld& w, int era, int64_t ticket, std::optional<bool>& result) {
    result = co_await Nature::build_ridge(w, era, ticket);
}

class Ridge : public ::testing::Test {
protected:
    engine::SceneTree tree{
        engine::SceneTreeOptions{.user_args = {}, .headless = true, .clock = std::make_shared<HurriedClock>()}};
    // Added ahead of the world, in the order of declaration, so the service is in the tree by the
    // time the world enters it. The tree owns both; these are plain pointers to them.
    V47Rifts* rifts = tree.add_autoload(std::make_unique<V47Rifts>());
    QNWorld* world = tree.root()->add_new<QNWorld>();

    void SetUp() override {
        world->zone.reset(world->add_new<engine::Node3D>("Zone"));
        // Starts from a fresh navigation grid, so the solid cells found later come from the
        // ridge's blocks.
        world->reset_nav(true);
        tree.service<QNTerrainState>().water_era = 0;
    }

    // Starts the build and steps the tree until it reports back. The hook runs before the step of
    // its frame, so what it changes is seen by that very step and its calls count the frames used.
    // An empty return means that 400 frames were not enough.
    std::optional<bool> build(int64_t ticket = 0, const std::function<void()>& each_frame = {}) {
        std::optional<bool> result;
        engine::spawn(tree, world, run_ridge(*world, 0, ticket, result));
        // Tests whether a result has arrived, not whether it is true: a cancelled build delivers
        // false and ends the loop as well.
        for (int frame = 0; frame < 400 && !result; ++frame) {
            if (each_frame) {
                each_frame();
            }
            tree.step(1.0 / 60.0);
        }
        return result;
    }
    // Looked up afresh at each call, and null both when there is no such node and when it is not a
    // mesh.
    engine::MeshInstance3D* ridge() const {
        return dynamic_cast<engine::MeshInstance3D*>(world->zone->find_child(Nature::RIDGE_NODE, false));
    }
    double terrain(double x, double z) { return QNTerrain::height_at(tree.service<QNTerrainState>(), x, z); }
    double height(double x, double z) { return Nature::ridge_height(tree.service<QNTerrainState>(), x, z); }
};

TEST_F(Ridge, RisesFromBelowTheTerrainToItsCrestAtMinus315AndBack) {
    for (const double x : {-330.0, -101.5, 0.0, 47.0, 212.25, 330.0}) {
        // Its feet and beyond them lie 0.7 m under the terrain.
        for (const double z : {-280.0, -292.0, -338.0, -350.0}) {
            EXPECT_NEAR(height(x, z), terrain(x, z) - 0.7, 1e-9) << x << ", " << z;
        }
        // The shoulder is highest half way across: the peak stands over the terrain there.
        const double peak = 22.0 + 8.0 * std::sin(0.041 * x + 0.8) + 4.0 * std::sin(0.117 * x);
        // The same product of sines as for the flanks with z = -315 put in, hence the changed
        // signs. Its factor, the shoulder, is 1 at the middle.
        const double crags = std::sin(0.31 * x - 0.15 * 315) * std::sin(0.12 * x + 0.19 * 315) * 1.1;
        EXPECT_NEAR(height(x, -315.0), terrain(x, -315.0) - 0.7 + peak + crags, 1e-9) << x;
        // On its flanks the shoulder raises the peak by its power 1.3.
        for (const double z : {-300.0, -331.0}) {
            // Runs from 0 at z = -292 over 1 at -315 back to 0 at -338. At z = -300 it is sin(8π /
            // 46), about 0.52, and its power 1.3 leaves some 43 percent of the peak.
            const double shoulder = std::sin(glm::pi<double>() * (-z - 292.0) / 46.0);
            // The crags are scaled by the plain shoulder, not by its power, and so fade to nothing
            // at the feet, where the ridge has to meet its sunken edge without a step.
            const double flank = std::sin(0.31 * x + 0.15 * z) * std::sin(0.12 * x - 0.19 * z) * shoulder * 1.1;
            EXPECT_NEAR(height(x, z), terrain(x, z) - 0.7 + std::pow(shoulder, 1.3) * peak + flank, 1e-9)
                << x << ", " << z;
        }
        // The terrain is taken off on both sides, so a slope in the ground itself can't decide
        // which point counts as higher.
        EXPECT_GT(height(x, -315.0) - terrain(x, -315.0), height(x, -305.0) - terrain(x, -305.0)) << x;
        EXPECT_GT(height(x, -315.0) - terrain(x, -315.0), height(x, -325.0) - terrain(x, -325.0)) << x;
    }
}

TEST_F(Ridge, OneMeshOf1760TrianglesInTheRockMaterialWithItsCollision) {
    ASSERT_EQ(build(), true);
    engine::MeshInstance3D* node = ridge();
    ASSERT_NE(node, nullptr);
    ASSERT_NE(node->mesh, nullptr);
    // 110 columns by 8 rows of cells with two triangles apiece: 110 × 8 × 2 = 1760. The cells are
    // 660 / 110 = 6 m by 46 / 8 = 5.75 m, the sizes used for the rays below.
    EXPECT_EQ(node->mesh->triangle_count(), 1760u);
    EXPECT_EQ(node->material_override, Nature::landscape(0, true));
    const auto& arrays = node->mesh->surface(0).arrays;
    // The corners merged: one vertex for each of the 111 × 9 lattice points, smooth and facing up.
    EXPECT_EQ(arrays.positions.size(), 111u * 9u);
    ASSERT_EQ(arrays.normals.size(), arrays.positions.size());
    EXPECT_TRUE(std::all_of(arrays.normals.begin(), arrays.normals.end(), [](const glm::vec3& n) { return n.y > 0; }));
    for (size_t i = 0; i < arrays.positions.size(); ++i) {
        const glm::vec3 p = arrays.positions[i];
        ASSERT_NEAR(p.y, height(p.x, p.z), 1e-3) << p.x << ", " << p.z;
        // The texture follows the ground plan, one unit for 5 m, and not the steepness of the
        // face: the eastern edge at x = 330 has u = 66.
        ASSERT_EQ(arrays.uvs[i], glm::vec2(p.x, p.z) * 0.2f);
    }
    EXPECT_EQ(std::minmax_element(arrays.positions.begin(), arrays.positions.end(),
                                  [](const glm::vec3& a, const glm::vec3& b) { return a.x < b.x; })
                  .second->x,
              330.0f);
    // A ray from the sky meets the ridge between its cell's corners.
    auto& space = tree.service<engine::PhysicsSpace>();
    for (const glm::vec2 p : {glm::vec2(-327.0f, -300.0f), glm::vec2(1.5f, -315.2f), glm::vec2(200.4f, -330.0f)}) {
        const engine::RayHit hit = space.intersect_ray({p.x, 300.0f, p.y}, {p.x, -300.0f, p.y}, WORLD_LAYER);
        ASSERT_TRUE(hit) << p.x << ", " << p.y;
        // Finds the corner of the cell under the ray. For (1.5, -315.2), 331.5 / 6 falls in column
        // 55 and 23.2 / 5.75 in row 4, so the corner is (0, -315).
        const double x0 = -330.0 + 6.0 * std::floor((p.x + 330.0) / 6.0);
        const double z0 = -292.0 - 5.75 * std::floor((-292.0 - p.y) / 5.75);
        const double corners[] = {height(x0, z0), height(x0 + 6, z0), height(x0, z0 - 5.75), height(x0 + 6, z0 - 5.75)};
        // A point on a flat triangle lies between the heights of its corners, so the bounds hold
        // whichever diagonal splits the cell.
        EXPECT_GE(hit.position.y, *std::min_element(std::begin(corners), std::end(corners)) - 1e-3);
        EXPECT_LE(hit.position.y, *std::max_element(std::begin(corners), std::end(corners)) + 1e-3);
        // Keeps a hit at ground level from passing for the ridge.
        EXPECT_GT(hit.position.y, terrain(p.x, p.y) + 5.0);
    }
}

TEST_F(Ridge, ThirtySevenBlocksCloseItOnTheGridAndAmongTheObstacles) {
    ASSERT_EQ(build(), true);
    ASSERT_EQ(world->obstacles.size(), 37u);
    for (size_t i = 0; i < world->obstacles.size(); ++i) {
        // 37 centres 18 m apart run from -324 to 324. The blocks are 19 m wide, so neighbours
        // overlap by 1 m and the row reaches from -333.5 to 333.5, past both ends of the ridge.
        const float x = -324.0f + 18.0f * static_cast<float>(i);
        EXPECT_EQ(world->obstacles[i].pos, glm::vec3(x, 20.0f, -308.0f)) << i;
        EXPECT_EQ(world->obstacles[i].size, glm::vec3(19.0f, 60.0f, 27.0f)) << i;
    }
    // The blocks join into one wall from the western to the eastern limit; the land south of it stays open.
    for (int x = -330; x <= 330; x += 3) {
        // The 3 m stride also lands on the middle of the overlaps, such as x = -315, where a gap
        // between two blocks would show first.
        EXPECT_TRUE(world->nav.is_point_solid(x, -308)) << x;
        EXPECT_TRUE(world->nav.is_point_solid(x, -296)) << x;
        // The blocks reach from z = -321.5 to -294.5, so -296 is still inside them and -290 lies
        // 4.5 m clear.
        EXPECT_FALSE(world->nav.is_point_solid(x, -290)) << x;
    }
}

TEST_F(Ridge, ACancelledTicketStopsBeforeTheNextColumnWithoutTheRidge) {
    rifts->transition_in_progress = true;
    // A ticket is live while a transition is in progress and the generation equals it. Here the
    // generation stays 7 and only the flag falls, so the build must look at the flag too.
    rifts->generation = 7;
    int frames = 0;
    const auto result = build(7, [&] {
        // The hook runs ahead of step 40, so the build sees the fallen flag when it resumes in
        // that same step, and no 41st frame is counted.
        if (++frames == 40) {
            rifts->transition_in_progress = false;
        }
    });
    EXPECT_EQ(result, false);
    EXPECT_EQ(frames, 40) << "stopped at the slice after the cancellation";
    // The columns worked out before the stop must leave no trace: no node, no obstacle and no
    // solid cell.
    EXPECT_EQ(ridge(), nullptr);
    EXPECT_TRUE(world->obstacles.empty());
    EXPECT_FALSE(world->nav.is_point_solid(0, -308));
    EXPECT_EQ(rifts->phase, QNWorld::ENVIRONMENT_STEP);

    // A live ticket finishes after its 110 columns.
    rifts->transition_in_progress = true;
    rifts->generation = 8;
    frames = 0;
    EXPECT_EQ(build(8, [&] { ++frames; }), true);
    // The clock overruns the slice at every reading, so the build gives up the frame once for each
    // column. With a slower clock several columns would share a frame.
    EXPECT_EQ(frames, 110);
    EXPECT_NE(ridge(), nullptr);
}

// ---------------------------------------------------------------------------------------------------------
// Species

TEST(Species, ByEraRollAndPlace) {
    const glm::vec3 city{100.0f, 0.0f, 100.0f};
    const glm::vec3 country{200.0f, 0.0f, 0.0f};
    const glm::vec3 any{-40.0f, 3.0f, 60.0f};
    // The roll is the seed brought into 0 to 11. In C++ -1 % 12 is -1, so the negative seeds make
    // sure that the remainder is lifted to 11 and doesn't select outside the list.
    const struct {
        int era;
        // The city's edge is tested from both sides: 179.9 by -169.9 still has a dog, while x =
        // 180 or z = -170 already counts as country and has a fox.
        glm::vec3 p;
        int64_t seed;
        bool peaceful;
        std::string kind;
    } cases[] = {
        {0, any, 4, true, "triceratops"},
        {0, any, 4, false, "triceratops"},
        {0, any, 7, true, "raptor"},
        {0, any, -1, false, "raptor"}, // roll 11
        {0, any, -2, true, "triceratops"},
        {1, any, 0, true, "deer"},
        {1, any, 13, true, "fox"}, // roll 1
        {1, any, 6, true, "boar"},
        {1, any, -1, true, "bison"}, // roll 11, 11 mod 4 = 3
        {1, any, 0, false, "bear"},
        {1, any, 4, false, "wolf"},
        {1, any, -1, false, "wolf"}, // roll 11, 11 mod 3 = 2
        {1, any, -3, false, "bear"}, // roll 9
        {2, any, 3, true, "deer"},
        {2, any, 3, false, "drone"},
        {4, city, 5, true, "cat"},
        {4, city, 5, false, "dog"},
        {4, {179.9f, 0, -169.9f}, 0, false, "dog"},
        {4, {180.0f, 0, 0}, 0, false, "fox"},
        {4, {0, 0, -170.0f}, 0, true, "fox"},
        {4, country, 0, true, "fox"},
        {4, country, 1, false, "deer"},
        {4, country, -1, true, "boar"}, // roll 11, 11 mod 3 = 2
        {5, city, 3, true, "deer"},
        {5, country, -7, false, "deer"},
        {9, any, 1, false, "deer"},
        {-1, any, 1, true, "deer"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Nature::species(c.era, c.p, c.seed, c.peaceful), c.kind)
            << "era " << c.era << " seed " << c.seed << (c.peaceful ? " peaceful" : " hostile");
    }
    // The ancient era asks its districts with the place and the seed itself, whatever the temper.
    for (const int64_t seed : {-13, 0, 5, 29}) {
        // Checked against the districts' own answer and not a fixed name, so a change of their
        // wildlife doesn't break this test. The negative seed shows whether it is passed on as it
        // is.
        EXPECT_EQ(Nature::species(3, country, seed, true), QNAncient::wildlife_at(country, seed)) << seed;
        EXPECT_EQ(Nature::species(3, country, seed, false), QNAncient::wildlife_at(country, seed)) << seed;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Sky life

class SkyLife : public testing_env::GameTreeTest {
protected:
    QNWorld* world = nullptr;
    Nature* sky = nullptr;
    // Inland on the prehistoric map.
    const glm::vec3 open{-20.0f, 0.0f, 40.0f};

    void SetUp() override {
        // A fatal failure inside the base's SetUp returns from that function only; the wrapper
        // stops this one as well, before it uses a game that wasn't set up.
        ASSERT_NO_FATAL_FAILURE(GameTreeTest::SetUp());
        game->started = true;
        tree.service<QNTerrainState>().water_era = 0;
        world = testing_env::add_idle_world(tree);
        // Keeps the player where stand() puts him, since the flock's anchor is measured against
        // his position.
        world->player->set_physics_process(false);
        stand(open);
        QNV151Performance::set_current(tree, 3);
    }
    // The era has to be in the game state before setup, which reads it to choose the rare flyer
    // and the starting clock. A sky made earlier is not removed here; the callers that loop over
    // eras free it themselves.
    void make(int era = 0) {
        game->state["era"] = era;
        tree.service<QNTerrainState>().water_era = era;
        sky = world->zone->add_new<Nature>();
        sky->setup(*world);
    }
    void stand(const glm::vec3& p) { world->player->set_global_position(p); }
    // One animation update at the clock, its period already over.
    void frame_at(double clock) {
        sky->clock = clock;
        // One second exceeds the period of all profiles, and advancing by zero leaves the clock
        // exactly as set. The anchor still drifts for that second, by about 7 percent of its
        // distance to the player, so position checks first place it on him.
        sky->animation_tick = 1.0;
        sky->advance(0.0);
    }
    std::vector<int> shown() const {
        std::vector<int> out;
        for (int i = 0; i < Nature::FLYERS; ++i) {
            if (sky->flyers.at(static_cast<size_t>(i)).node->is_visible()) {
                out.push_back(i);
            }
        }
        return out;
    }
    double ground(const glm::vec3& p) { return QNTerrain::surface_height(tree.service<QNTerrainState>(), p.x, p.z); }
};

// Inside the rare flyer's window (clock mod 115 above 77) and outside it.
constexpr double WINDOW = 115.0 * 3 + 90.0;
// Both times lie three full rounds in: 435 mod 115 = 90 and 385 mod 115 = 40. That shows the
// window returning with each round instead of opening once.
constexpr double OUTSIDE = 115.0 * 3 + 40.0;

TEST_F(SkyLife, SetupBuildsSevenBirdsAndTheErasRareFlyerHidden) {
    const struct {
        int era;
        const char* rare;
        size_t wings;
    } cases[] = {{0, "pterodactyl", 2}, {1, "dragon", 2}, {2, "drone", 4},
                 {3, "vulture", 2},     {4, "plane", 2},  {5, "vulture", 2}};
    for (const auto& c : cases) {
        make(c.era);
        EXPECT_EQ(sky->name, "V17SkyLife");
        EXPECT_EQ(sky->rare_kind, c.rare);
        // Even the latest start, 12 + 6.1 × 5 = 42.5, lies before 77, so no era begins with its
        // rare flyer already in its window.
        EXPECT_DOUBLE_EQ(sky->clock, 12.0 + 6.1 * c.era);
        EXPECT_EQ(sky->anchor_point, open);
        for (int i = 0; i < Nature::FLYERS; ++i) {
            const Nature::Flyer& flyer = sky->flyers.at(static_cast<size_t>(i));
            const std::string kind = i == Nature::RARE ? c.rare : "bird";
            EXPECT_EQ(flyer.kind, kind);
            // The phase spreads the flyers round their circle. The last has 1.71 × 7 = 11.97, a
            // turn and nearly all of another.
            EXPECT_DOUBLE_EQ(flyer.phase, 1.71 * i);
            ASSERT_NE(flyer.node.get(), nullptr);
            EXPECT_EQ(flyer.node->name, "Sky_" + kind);
            EXPECT_EQ(flyer.node->get_parent(), sky);
            EXPECT_FALSE(flyer.node->is_visible());
            EXPECT_EQ(flyer.wings.size(), i == Nature::RARE ? c.wings : 2u);
            // The body, the first part, casts no shadow; nothing collides with a flyer.
            auto* body = dynamic_cast<engine::MeshInstance3D*>(flyer.node->get_child(0));
            ASSERT_NE(body, nullptr);
            EXPECT_EQ(body->cast_shadow, engine::ShadowCasting::Off);
            EXPECT_EQ(flyer.node->find_child_of_type<engine::CollisionObject3D>(), nullptr);
        }
        // The node goes with the next step and not at once. Stepping here keeps the old sky from
        // standing beside the next one under the zone.
        sky->queue_free();
        tree.step(1.0 / 60.0);
    }
    // A save state with a strange era counts as the first.
    game->state["era"] = "north";
    sky = world->zone->add_new<Nature>();
    sky->setup(*world);
    EXPECT_EQ(sky->rare_kind, "pterodactyl");
}

TEST_F(SkyLife, TheProfileBudgetsTheBirdsAndTheRareFlyersWindow) {
    make();
    // The profiles allow 1, 3, 5 and 7 birds; index 7 is the rare flyer, which profile 0 doesn't
    // show even inside its window. At exactly 77 it is still hidden, so the limit itself is
    // outside.
    const struct {
        int profile;
        double clock;
        std::vector<int> shown;
    } cases[] = {
        {0, WINDOW, {0}},
        {0, OUTSIDE, {0}},
        {1, WINDOW, {0, 1, 2, 7}},
        {1, OUTSIDE, {0, 1, 2}},
        {2, WINDOW, {0, 1, 2, 3, 4, 7}},
        {3, WINDOW, {0, 1, 2, 3, 4, 5, 6, 7}},
        {3, OUTSIDE, {0, 1, 2, 3, 4, 5, 6}},
        {3, 115.0 * 3 + 77.0, {0, 1, 2, 3, 4, 5, 6}},
        {3, 115.0 * 3 + 77.5, {0, 1, 2, 3, 4, 5, 6, 7}},
        {7, WINDOW, {0, 1, 2, 3, 4, 5, 6, 7}}, // clamped to 3
    };
    // One sky serves all the cases in turn, so an update also has to hide flyers that the case
    // before had shown.
    for (const auto& c : cases) {
        QNV151Performance::set_current(tree, c.profile);
        frame_at(c.clock);
        EXPECT_EQ(shown(), c.shown) << "profile " << c.profile << " at " << c.clock;
    }
}

TEST_F(SkyLife, FlyersCircleTheAnchorAndStayAboveTheGroundUnderThem) {
    make(4);
    // The anchor far underground: every flyer is lifted to its clearance over the ground.
    stand(open + glm::vec3(0.0f, -200.0f, 0.0f));
    // Put on the player by hand, because the drift of a single update would leave the anchor far
    // from him and shift the circle.
    sky->anchor_point = world->player->global_position();
    frame_at(WINDOW);
    ASSERT_EQ(shown().size(), 8u);
    for (int i = 0; i < Nature::FLYERS; ++i) {
        const glm::vec3 p = sky->flyers.at(static_cast<size_t>(i)).node->global_position();
        // The rare flyer keeps 20 m over the ground and the birds 9 m, measured at the point under
        // the flyer and not under the anchor.
        const double clearance = i == Nature::RARE ? 20.0 : 9.0;
        EXPECT_NEAR(p.y, ground(p) + clearance, 1e-3) << i;
    }
    // At the ground the circle holds: the plane 86 m out and 52 m up, the birds 25 + 2.8 i out.
    stand(open);
    sky->anchor_point = open;
    frame_at(WINDOW);
    for (int i = 0; i < Nature::FLYERS; ++i) {
        const Nature::Flyer& flyer = sky->flyers.at(static_cast<size_t>(i));
        const glm::vec3 p = flyer.node->global_position();
        const glm::vec3 want = Nature::circle_position(open, i, flyer.kind, WINDOW, flyer.phase);
        // Matching the bare circle also shows that the ground clearance adds nothing when the
        // flyer is already high enough.
        EXPECT_NEAR(glm::distance(p, want), 0.0f, 1e-3f) << i;
        const double a = WINDOW * (i == Nature::RARE ? 0.085 : 0.19) + flyer.phase;
        const double radius = i == Nature::RARE ? 86.0 : 25.0 + 2.8 * i;
        const double height = i == Nature::RARE ? 52.0 : 17.0 + 1.1 * i;
        EXPECT_NEAR(want.x - open.x, std::cos(a) * radius, 1e-3) << i;
        // The circle is flattened along z: the innermost bird reaches 25 m out in x but only 16.25
        // m in z.
        EXPECT_NEAR(want.z - open.z, 0.65 * std::sin(a) * radius, 1e-3) << i;
        EXPECT_NEAR(want.y - open.y, height + 2.1 * std::sin(1.7 * a), 1e-3) << i;
        EXPECT_GE(p.y, ground(p) + 9.0) << i;
        // Heading along its path: the turn about y follows the circle's tangent.
        const glm::vec3 turn = flyer.node->rotation();
        // The path's direction is (-sin a, 0.65 cos a) in x and z, and a flyer looks along its own
        // -z, hence both signs are reversed. At a = 0 it moves towards +z, and atan2(0, -0.65)
        // gives half a turn.
        EXPECT_NEAR(turn.y, std::atan2(std::sin(a), -0.65 * std::cos(a)), 1e-4) << i;
        // The pitch uses the cosine where the height uses the sine of 1.7 a, so the nose is up
        // while the flyer climbs and level at the top of the wave.
        EXPECT_NEAR(turn.x, 0.06 * std::cos(1.7 * a), 1e-4) << i;
        EXPECT_NEAR(turn.z, -0.13 * std::sin(a), 1e-4) << i;
    }
    // Another era's rare flyer circles closer and lower.
    EXPECT_NEAR(Nature::circle_position(glm::vec3(0.0f), Nature::RARE, "dragon", 0.0, 0.0).x, 47.0f, 1e-4f);
    EXPECT_NEAR(Nature::circle_position(glm::vec3(0.0f), Nature::RARE, "dragon", 0.0, 0.0).y, 31.0f, 1e-4f);
}

TEST_F(SkyLife, UpdatesRunTwentyOrThirtyTimesASecondAndTheFlockDriftsAfterThePlayer) {
    make();
    const struct {
        int profile;
        double short_step;
        double completing_step;
    } cases[] = {{0, 0.04, 0.01}, {1, 1.0 / 60.0 * 2, 1.0 / 60.0}, {2, 0.03, 1.0 / 30.0 - 0.03}, {3, 0.02, 0.014}};
    for (const auto& c : cases) {
        QNV151Performance::set_current(tree, c.profile);
        sky->animation_tick = 0.0;
        sky->anchor_point = open;
        stand(open + glm::vec3(100.0f, 0.0f, 0.0f));
        sky->advance(c.short_step);
        EXPECT_EQ(sky->anchor_point, open) << c.profile << ": waits for its period";
        EXPECT_DOUBLE_EQ(sky->animation_tick, c.short_step) << c.profile;
        const double clock = sky->clock;
        sky->advance(c.completing_step);
        // The remainder is dropped, not carried over: for profile 3 the steps add up to 0.034 s
        // against a period of 0.0333 s, and the tick still returns to exactly 0.
        EXPECT_EQ(sky->animation_tick, 0.0) << c.profile;
        // The clock moves by the step of each call and doesn't wait for the period; only the
        // anchor and the poses do.
        EXPECT_NEAR(sky->clock, clock + c.completing_step, 1e-12);
        const double elapsed = c.short_step + c.completing_step;
        // The drift covers the whole time since the last update. For profile 0 that is 0.05 s, or
        // 100 × (1 - e^-0.0035), about 0.35 m; counting the last step alone would give 0.07 m.
        EXPECT_NEAR(sky->anchor_point.x - open.x, 100.0 * (1.0 - std::exp(-0.07 * elapsed)), 1e-4) << c.profile;
    }
    // Nothing moves outside play.
    for (const auto& stop :
         std::vector<std::function<void()>>{[this] { game->paused = true; }, [this] { game->started = false; }}) {
        // Play is restored before each stop, so pausing and not having started are tested one at a
        // time.
        game->paused = false;
        game->started = true;
        stop();
        const double clock = sky->clock;
        sky->advance(1.0);
        EXPECT_EQ(sky->clock, clock);
    }
}

TEST_F(SkyLife, WingsFlapInOppositionRotorsSpinAndThePlaneGlides) {
    QNV151Performance::set_current(tree, 3);
    // These eras bring the three kinds of motion among the rare flyers: slow flapping, spinning
    // rotors and fixed wings.
    for (const int era : {0, 2, 4}) {
        make(era);
        frame_at(WINDOW);
        const Nature::Flyer& bird = sky->flyers.at(3);
        const double glide = QNTerrain::S(-0.25, 0.45, std::sin(0.29 * WINDOW + bird.phase));
        // The wings beat about a raised rest of 0.10 rad. Where the glide factor is 0 they hold
        // that angle, and where it is 1 they swing 0.46 rad to either side of it.
        const double flap = 0.10 + 0.46 * std::sin(WINDOW * 8.5 + bird.phase) * glide;
        EXPECT_NEAR(bird.wings[0]->rotation().z, flap, 1e-4) << "left";
        EXPECT_NEAR(bird.wings[1]->rotation().z, -flap, 1e-4) << "right";
        EXPECT_LT(bird.wings[0]->position().x, 0.0f) << "the left wing comes first";
        const Nature::Flyer& rare = sky->flyers.at(Nature::RARE);
        if (rare.kind == "drone") {
            // The rotor has turned 34 × 435 = 14790 rad by now. Angles read back from a rotation
            // would come wrapped into one turn, so the rotations are compared as quaternions.
            const glm::quat want = engine::quat_from_euler({0.0f, static_cast<float>(34.0 * WINDOW), 0.0f});
            for (const auto& rotor : rare.wings) {
                // The sign is dropped because a quaternion and its negative stand for the same
                // rotation.
                EXPECT_NEAR(std::abs(glm::dot(rotor->quaternion(), want)), 1.0f, 1e-4f);
            }
        } else if (rare.kind == "plane") {
            for (const auto& wing : rare.wings) {
                // Compared exactly: the plane's wings are to be left unturned, not brought back
                // near zero.
                EXPECT_EQ(wing->rotation(), glm::vec3(0.0f));
            }
        } else {
            const double slow_glide = QNTerrain::S(-0.25, 0.45, std::sin(0.29 * WINDOW + rare.phase));
            // The rare flyer beats with the same swing as the birds but at 3.5 rad/s instead of
            // 8.5, and with its own phase.
            const double slow = 0.10 + 0.46 * std::sin(WINDOW * 3.5 + rare.phase) * slow_glide;
            EXPECT_NEAR(rare.wings[0]->rotation().z, slow, 1e-4);
            EXPECT_NEAR(rare.wings[1]->rotation().z, -slow, 1e-4);
        }
        sky->queue_free();
        tree.step(1.0 / 60.0);
    }
}

} // namespace
