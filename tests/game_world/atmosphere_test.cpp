// The atmosphere under the null renderer: the wind, the leaves and dust by profile, the clouds, the fog, the cover
// test and the water reflection probe's placement. Frames are driven by hand through `advance`.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/scene3d/multimesh.h"
#include "game/geometry/v151_performance.h"
#include "game/geometry/visual.h"
#include "game/player/player.h"
#include "game/scenery/detail.h"
#include "game/world/terrain.h"
#include "game/world/terrain_state.h"
#include "game/world/v16_atmosphere.h"
#include "game/world/waters.h"
#include "tests/support/game_tree.h"

using engine::Variant;
using Atmosphere = QNV16Atmosphere;

namespace {

// World times with known winds: a breeze of about 0.74 outside the dust's stretch, about 0.82 inside it, and
// still air.
constexpr double BREEZE = 20.0;
// The dust rule looks at the time modulo 47. 35 lies past 31 and so inside the dust's stretch,
// while 20 for the breeze and 250 - 5 * 47 = 15 for the calm lie outside it.
constexpr double GALE = 35.0;
constexpr double CALM = 250.0;

// The step of 0.25 is exact in binary, so the samples hit the same times on each run and 720
// itself is included. The range is asserted at each sample, so a single bad time stops the test
// and prints that time.
TEST(Wind, StartsAtAThirdAndStaysWithinZeroToOne) {
    EXPECT_DOUBLE_EQ(Atmosphere::wind_at(0.0), 0.35);
    double low = 1.0;
    double high = 0.0;
    for (double t = 0.0; t <= 720.0; t += 0.25) {
        const double w = Atmosphere::wind_at(t);
        ASSERT_GE(w, 0.0) << t;
        ASSERT_LE(w, 1.0) << t;
        low = std::min(low, w);
        high = std::max(high, w);
    }
    // Over a day it runs from still air to a strong wind.
    EXPECT_EQ(low, 0.0);
    // The low end above is compared exactly, so some sample must be 0.0 itself and not just close
    // to it. The high end only has to pass 0.9.
    EXPECT_GT(high, 0.9);
    EXPECT_GT(Atmosphere::wind_at(BREEZE), 0.35);
    EXPECT_GT(Atmosphere::wind_at(GALE), 0.64);
    EXPECT_LT(Atmosphere::wind_at(CALM), 0.35);
}

// `wind()` takes no argument and finds the time through the running game, so the singletons must
// be added before the state is written. `user_dir` is declared before the tree and is therefore
// destroyed after it.
TEST(Wind, ReadsTheSaveStatesWorldTime) {
    testing_env::UserDir user_dir;
    engine::SceneTree tree;
    singletons::add_all(tree);
    Game* game = tree.find<Game>();
    for (const double t : {0.0, BREEZE, GALE, 1234.5}) {
        game->state["world_time"] = t;
        EXPECT_DOUBLE_EQ(Atmosphere::wind(), Atmosphere::wind_at(t)) << t;
    }
}

TEST(AtmosphereRules, TheFogBreathesMoreInTheEarlyEras) {
    const struct {
        int era;
        double t;
        double density;
    } cases[] = {
        {0, 0.0, 0.0018 + 0.0016},
        {1, 0.0, 0.0018 + 0.0016},
        {2, 0.0, 0.0018 + 0.00055},
        {5, 0.0, 0.0018 + 0.00055},
        {0, std::acos(0.0) / 0.007, 0.0018 + 0.0032},
        {0, 3.0 * std::acos(0.0) / 0.007, 0.0018},
        {4, std::acos(0.0) / 0.007, 0.0018 + 0.0011},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(Atmosphere::fog_density(c.era, c.t), c.density, 1e-12) << c.era << " at " << c.t;
    }
}

// The transforms are pure functions of position, index, time and wind or yaw, so they are tested
// here without a tree or a node. The node tests below then only compare the pools with these
// functions.
TEST(AtmosphereRules, LeavesDriftAroundThePlayerAndDustSpiralsUp) {
    const glm::vec3 p{10.0f, 2.0f, -4.0f};
    // Leaf 0 at world time 0 has phase 0: 13 m west of the player, 1.2 m up, unturned.
    const engine::Transform3D leaf = Atmosphere::leaf_transform(p, 0, 0.0, 0.35);
    EXPECT_NEAR(glm::distance(leaf.origin, p + glm::vec3(-13.0f, 1.2f, 0.0f)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(leaf.basis[0], glm::vec3(1, 0, 0)), 0.0f, 1e-5f);
    // Leaf 1: phase 2.31, x (1.7 * 2.31 + 1) mod 26 - 13, y 1.2 + 0.74, z 10 sin(0.19 * 2.31 + 1).
    const engine::Transform3D second = Atmosphere::leaf_transform(p, 1, 0.0, 0.35);
    // The wrap at 26 is left out of the expected x because 1.7 * 2.31 + 1 = 4.927 is still below
    // it. The leaf ends up about 8.07 m west of the player, 1.94 m up and 9.91 m along z.
    const glm::vec3 want = p + glm::vec3(static_cast<float>(1.7 * 2.31 + 1.0 - 13.0), 1.94f,
                                         static_cast<float>(10.0 * std::sin(0.19 * 2.31 + 1.0)));
    EXPECT_NEAR(glm::distance(second.origin, want), 0.0f, 1e-4f);
    // Leaves stay within their box around the player however long the day runs.
    for (double t = 0.0; t < 2000.0; t += 37.3) {
        for (int i = 0; i < Atmosphere::LEAF_POOL; ++i) {
            const glm::vec3 d = Atmosphere::leaf_transform(p, i, t, 0.8).origin - p;
            // x comes from a remainder, so -13 can occur and 13 cannot, hence GE on one side and
            // LT on the other. The small margin covers the float rounding from adding the player's
            // position and taking it away again.
            EXPECT_GE(d.x, -13.0f - 1e-4f);
            EXPECT_LT(d.x, 13.0f + 1e-4f);
            EXPECT_GE(d.y, 1.2f - 1e-4f);
            EXPECT_LT(d.y, 5.5f + 1e-4f);
            EXPECT_LE(std::abs(d.z), 10.0f + 1e-4f);
        }
    }
    // Puff 0 at time 0: on the ground's rise 0, 0.35 m east of the centre and 0.3 m up, at scale 0.55.
    const glm::vec3 centre{3.0f, 1.0f, 5.0f};
    // The last two arguments are the time and the player's yaw. A yaw of zero leaves the puff
    // unturned, so its offset and its scale can be read directly.
    const engine::Transform3D puff = Atmosphere::dust_transform(centre, 0, 0.0, 0.0f);
    EXPECT_NEAR(glm::distance(puff.origin, centre + glm::vec3(0.35f, 0.3f, 0.0f)), 0.0f, 1e-5f);
    EXPECT_NEAR(puff.scale().x, 0.55f, 1e-5f);
    // Every puff rises 0.3 to 3.5 m and grows with its rise; facing the player turns it by minus the yaw.
    for (int i = 0; i < Atmosphere::DUST_POOL; ++i) {
        const engine::Transform3D t = Atmosphere::dust_transform(centre, i, 12.7, 1.1f);
        // The 0.3 m is the height a puff starts at, so `rise` counts from zero. It stays below
        // 3.2, which keeps the scale 0.55 + 0.4 * rise between 0.55 and 1.83; a rise of 2 gives
        // 1.35.
        const float rise = t.origin.y - centre.y - 0.3f;
        EXPECT_GE(rise, -1e-4f) << i;
        EXPECT_LT(rise, 3.2f) << i;
        EXPECT_NEAR(t.scale().y, 0.55f + 0.4f * rise, 1e-4f) << i;
    }
    const engine::Transform3D turned = Atmosphere::dust_transform(centre, 0, 0.0, 1.1f);
    // The basis column carries the puff's scale, so it is divided out to leave a unit direction. A
    // turn by -1.1 about the vertical takes the z axis to (-0.891, 0, 0.454). The sign of x is
    // what tells minus the yaw from plus the yaw, because z is the same for both.
    const glm::vec3 facing = turned.basis[2] / turned.scale().z;
    EXPECT_NEAR(facing.x, std::sin(-1.1f), 1e-5f);
    EXPECT_NEAR(facing.z, std::cos(-1.1f), 1e-5f);
}

// The rule is t modulo 47 > 31, with 31 itself left out. 78.5 wraps to 31.5 and has dust, and 47
// wraps to 0 and has none. -10 must wrap up to 37, so the remainder has to be non-negative; a
// plain `fmod` would keep -10 and answer false.
TEST(AtmosphereRules, TheDustComesInTheLastSixteenSecondsOfEveryFortySeven) {
    const struct {
        double t;
        bool dust;
    } cases[] = {{0, false}, {31, false}, {31.01, true}, {46.9, true}, {47, false}, {78.5, true}, {-10, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(Atmosphere::dust_time(c.t), c.dust) << c.t;
    }
}

// ---------------------------------------------------------------------------------------------------------
// The node in a running world

class AtmosphereTest : public testing_env::GameTreeTest {
protected:
    // `SetUp` fills this in and leaves `air` null. A test has to call `make()` before it uses
    // `frame()` or reads the pools, the clouds or the probe.
    QNWorld* world = nullptr;
    Atmosphere* air = nullptr;
    // Inland, far from any water.
    const glm::vec3 open{-20.0f, 0.0f, 40.0f};

    // The base fixture provides `game` and `tree`, so a failure there has to stop this function
    // before they are used. The player's physics is switched off so that the player stays exactly
    // where `stand()` puts it. Tests start in era 0, on open ground, at profile 3 and in a breeze,
    // and change only what they are about.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GameTreeTest::SetUp());
        game->started = true;
        tree.service<QNTerrainState>().water_era = 0;
        world = testing_env::add_idle_world(tree);
        world->player->set_physics_process(false);
        stand(open);
        QNV151Performance::set_current(tree, 3);
        set_time(BREEZE);
    }

    // Makes the node once the zone holds what setup gathers.
    void make() {
        // Creation is kept out of `SetUp` because trees and wood resources have to be in the world
        // before `setup()` runs. A test that changes them later needs a new node.
        air = world->zone->add_new<Atmosphere>();
        air->setup(*world);
    }
    // The speed is only a velocity for the node to read. With physics off it does not move the
    // player, so a test can have someone running at a fixed spot.
    void stand(const glm::vec3& p, float speed = 0.0f) {
        world->player->set_global_position(p);
        world->player->velocity = {speed, 0.0f, 0.0f};
    }
    // Frames do not advance this time. After `frame()` the pools still match the rule at exactly
    // the time set here, which lets the tests compare transforms for equality.
    void set_time(double t) { game->state["world_time"] = t; }
    // Each call replaces the previous list, and an empty list still sets the meta, as an empty
    // array. A row holds x, y and z in that order.
    void trees_at(const std::vector<glm::vec3>& at) {
        Variant rows = Variant::array();
        for (const glm::vec3& p : at) {
            rows.push_back({p.x, p.y, p.z});
        }
        world->zone->set_meta("v16_trees", rows);
    }
    // The slab is placed 6 m above where the player stands at the moment of the call, so `stand()`
    // has to come first.
    void roof() {
        QNVisual::collider(world->zone.get(), world->player->global_position() + glm::vec3(0.0f, 6.0f, 0.0f),
                           {20.0f, 0.5f, 20.0f});
    }
    // One frame that runs the slow update.
    void frame(double dt = 0.05) {
        // `advance()` counts `tick` down by dt and runs the slow update once it reaches zero.
        // Starting from zero makes the update due whatever dt is, so `frame(0.0)` also runs it
        // without letting other clocks move on.
        air->tick = 0.0;
        air->advance(dt);
    }
    // The pools keep a fixed number of instances, and only the drawn count goes up and down. This
    // is the number on screen, not the pool's size.
    int shown(const engine::NodeRef<engine::MultiMeshInstance3D>& pool) { return pool->multimesh->drawn_count(); }
    // Dry places give `Atmosphere::NO_WATER`, so callers compare with that constant and not with
    // zero.
    double level(const glm::vec3& p) { return QNWaters::water_level(tree, glm::dvec3(p)); }
};

// Unshaded, blended, both faces, no depth written, from its own file.
void expect_overlay(const engine::ShaderMaterial* material, const std::string& file) {
    // The caller must already have checked `material` for null, since it is dereferenced here. A
    // failed assertion in this helper leaves only the helper, and the calling test goes on.
    ASSERT_NE(material->shader, nullptr);
    const engine::Shader& shader = *material->shader;
    EXPECT_NE(shader.name().find(file), std::string::npos) << shader.name();
    EXPECT_TRUE(shader.unshaded) << file;
    EXPECT_TRUE(shader.transparent) << file;
    EXPECT_FALSE(shader.depth_write) << file;
    EXPECT_EQ(shader.cull_mode, engine::CullMode::Disabled) << file;
}

TEST_F(AtmosphereTest, SetupBuildsTheCloudsPoolsAndAHiddenProbe) {
    make();
    EXPECT_EQ(air->name, "V16Atmosphere");
    for (size_t layer = 0; layer < 2; ++layer) {
        engine::MeshInstance3D* plane = air->clouds.at(layer).get();
        ASSERT_NE(plane, nullptr);
        EXPECT_EQ(plane->cast_shadow, engine::ShadowCasting::Off);
        const engine::AABB box = plane->local_aabb();
        EXPECT_NEAR(box.size.x, 1700.0f, 1e-3f);
        EXPECT_NEAR(box.size.z, 1700.0f, 1e-3f);
        auto* material = dynamic_cast<engine::ShaderMaterial*>(plane->material_override.get());
        ASSERT_NE(material, nullptr);
        EXPECT_EQ(std::get<float>(material->get_shader_parameter("layer")), layer == 0 ? 0.0f : 7.0f);
        expect_overlay(material, "clouds.glsl");
    }
    // Both pools have their full size from the start but draw nothing until a slow update picks a
    // count. They share one shader file, and its `dust` flag tells them apart; below, a count of
    // 24 stands for the dust pool.
    for (const auto& [pool, count] : {std::pair{air->leaves, 32}, std::pair{air->dust, 24}}) {
        ASSERT_NE(pool.get(), nullptr);
        EXPECT_EQ(pool->multimesh->instance_count(), count);
        EXPECT_EQ(pool->multimesh->drawn_count(), 0);
        EXPECT_EQ(pool->cast_shadow, engine::ShadowCasting::Off);
        auto* material = dynamic_cast<engine::ShaderMaterial*>(pool->material_override.get());
        ASSERT_NE(material, nullptr);
        EXPECT_EQ(std::get<bool>(material->get_shader_parameter("dust")), count == 24);
        expect_overlay(material, "spots.glsl");
    }
    engine::ReflectionProbe* probe = air->probe.get();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->name, "WaterReflection");
    // The probe stays hidden until a slow update finds water beside the player, so `make()` alone
    // never shows it.
    EXPECT_FALSE(probe->is_visible());
    EXPECT_EQ(probe->size, glm::vec3(62.0f, 32.0f, 62.0f));
    EXPECT_EQ(probe->origin_offset, glm::vec3(0.0f, 1.0f, 0.0f));
    EXPECT_TRUE(probe->box_projection);
    EXPECT_EQ(probe->max_distance, 90.0f);
    // Only the first layer is captured. The water's own layer is left out, so the water's surface
    // does not appear in the picture it reflects.
    EXPECT_EQ(probe->cull_mask, 1u) << "not the water's layer";
    EXPECT_EQ(probe->cull_mask & QNWaters::LAYER, 0u);
    EXPECT_FLOAT_EQ(probe->intensity, 0.78f);
    EXPECT_EQ(probe->update_mode, engine::ProbeUpdate::Once);
}

// The tree stands 21 m away, just inside the 22 m limit, and the breeze is strong enough, so only
// the profile changes the count. The profile is the index into the table.
TEST_F(AtmosphereTest, InAForestTheLeavesNumberByProfile) {
    trees_at({open + glm::vec3(21.0f, 0.0f, 0.0f)});
    make();
    const int by_profile[] = {0, 10, 20, 32};
    for (int profile = 0; profile < 4; ++profile) {
        QNV151Performance::set_current(tree, profile);
        frame();
        EXPECT_EQ(shown(air->leaves), by_profile[profile]) << profile;
        // The wind is about 0.74 here, so it is the time that holds the dust back: 20 is not past
        // 31 in the cycle of 47.
        EXPECT_EQ(shown(air->dust), 0) << "a breeze raises no dust";
    }
    // The shown leaves drift around the player as the rule places them.
    const glm::vec3 p = world->player->global_position();
    // The loop above ended on profile 3, so the whole pool of 32 is drawn. Equality is exact
    // because the node must call the same rule with the same position, time and wind.
    for (int i = 0; i < 32; ++i) {
        const engine::Transform3D want = Atmosphere::leaf_transform(p, i, BREEZE, Atmosphere::wind_at(BREEZE));
        EXPECT_EQ(air->leaves->multimesh->instance_transform(i), want) << i;
    }
}

// The first three cases bracket the distance: 22 m still counts and 23 m does not. The wood
// resource shows that an interactable can stand in for a listed tree, and the last case has a tree
// 3 m away but too little wind.
TEST_F(AtmosphereTest, LeavesNeedATreeNearbyAndWindAboveAThird) {
    const struct {
        const char* what;
        std::vector<glm::vec3> trees;
        bool wood; // a wood resource 5 m away
        double time;
        int leaves;
    } cases[] = {
        {"no tree", {}, false, BREEZE, 0},
        {"a tree 23 m away", {open + glm::vec3(0.0f, 0.0f, 23.0f)}, false, BREEZE, 0},
        {"a tree 22 m away", {open + glm::vec3(0.0f, 0.0f, 22.0f)}, false, BREEZE, 32},
        {"a wood resource", {}, true, BREEZE, 32},
        {"a calm", {open + glm::vec3(3.0f, 0.0f, 0.0f)}, false, CALM, 0},
    };
    // `setup()` gathers the trees, so each case clears both sources and builds a new node. `air`
    // is null only on the first pass; after the removal it is not used again until `make()`
    // assigns it.
    for (const auto& c : cases) {
        world->interactables.clear();
        world->zone->remove_meta("v16_trees");
        if (air != nullptr) {
            world->zone->remove_child(air);
        }
        trees_at(c.trees);
        if (c.wood) {
            auto* node = world->zone->add_new<engine::Node3D>("Tree");
            node->set_global_position(open + glm::vec3(5.0f, 0.0f, 0.0f));
            world->interactables.push_back(
                {engine::NodeRef<engine::Node3D>(node), Variant{{"type", "resource"}, {"item", "wood"}}});
        }
        make();
        set_time(c.time);
        frame();
        EXPECT_EQ(shown(air->leaves), c.leaves) << c.what;
    }
}

// The devil needs strong wind and the dust's stretch together. The first part holds both and
// varies the profile, and the end moves the time out of the stretch.
TEST_F(AtmosphereTest, StrongWindRaisesADustDevilByProfile) {
    make();
    // Up on a ledge: the devil still stands on the ground.
    stand(open + glm::vec3(0.0f, 6.0f, 0.0f));
    set_time(GALE);
    const int by_profile[] = {0, 8, 16, 24};
    for (int profile = 0; profile < 4; ++profile) {
        QNV151Performance::set_current(tree, profile);
        frame();
        EXPECT_EQ(shown(air->dust), by_profile[profile]) << profile;
    }
    // The devil stands on the ground 10 m east and 8 m north of the player.
    const glm::vec3 p = world->player->global_position();
    glm::vec3 centre = p + glm::vec3(10.0f, 0.0f, -8.0f);
    // North is -z. The height comes from the terrain under the devil's own x and z, not from the
    // player, who stands 6 m up.
    centre.y = static_cast<float>(QNTerrain::surface_height(tree.service<QNTerrainState>(), centre.x, centre.z));
    // If the player were close to the ground, a devil placed at the player's height would pass
    // too. This makes sure the two heights really differ.
    ASSERT_GT(p.y - centre.y, 3.0f);
    for (int i = 0; i < 24; ++i) {
        EXPECT_EQ(air->dust->multimesh->instance_transform(i),
                  Atmosphere::dust_transform(centre, i, GALE, world->player->yaw))
            << i;
    }
    // Outside the dust's stretch the devil is gone.
    set_time(GALE + 20.0);
    // 35 + 20 = 55 wraps to 8, which is well before 31. The check keeps the case valid if `GALE`
    // is ever changed.
    ASSERT_FALSE(Atmosphere::dust_time(GALE + 20.0));
    frame();
    EXPECT_EQ(shown(air->dust), 0);
}

TEST_F(AtmosphereTest, ProfileZeroHasNoLeavesDustOrUpperClouds) {
    // A tree at the player's feet meets the distance rule, and both times have enough wind for
    // leaves. Whatever is missing at profile 0 is therefore missing because of the profile.
    trees_at({open});
    make();
    const struct {
        int profile;
        double time;
        bool upper;
    } cases[] = {{0, BREEZE, false}, {0, GALE, false}, {1, GALE, false}, {2, GALE, true}, {3, BREEZE, true}};
    for (const auto& c : cases) {
        QNV151Performance::set_current(tree, c.profile);
        set_time(c.time);
        frame();
        EXPECT_TRUE(air->clouds[0]->is_visible()) << c.profile;
        EXPECT_EQ(air->clouds[1]->is_visible(), c.upper) << c.profile;
        if (c.profile == 0) {
            EXPECT_EQ(shown(air->leaves), 0);
            EXPECT_EQ(shown(air->dust), 0);
        }
    }
}

TEST_F(AtmosphereTest, TheCloudsFollowThePlayerInTheColourOfTheHour) {
    make();
    // The player moves after `make()`, so the clouds only reach x = -20 + 30 = 10 and z = 40 - 70
    // = -30 if the update carries them along.
    stand(open + glm::vec3(30.0f, 4.0f, -70.0f));
    const struct {
        double time;
        glm::vec4 tint;
    } cases[] = {{0.0, {0.88f, 0.92f, 0.92f, 0.65f}}, {360.0, {0.21f, 0.28f, 0.39f, 0.45f}}};
    for (const auto& c : cases) {
        set_time(c.time);
        frame();
        for (size_t layer = 0; layer < 2; ++layer) {
            const glm::vec3 at = air->clouds[layer]->global_position();
            EXPECT_NEAR(at.x, open.x + 30.0f, 1e-4f);
            EXPECT_NEAR(at.y, layer == 0 ? 94.0f : 118.0f, 1e-4f);
            EXPECT_NEAR(at.z, open.z - 70.0f, 1e-4f);
            auto* material = dynamic_cast<engine::ShaderMaterial*>(air->clouds[layer]->material_override.get());
            const auto tint = std::get<engine::Color>(material->get_shader_parameter("tint"));
            EXPECT_NEAR(tint.r, c.tint.r, 1e-5f) << c.time;
            EXPECT_NEAR(tint.g, c.tint.g, 1e-5f) << c.time;
            EXPECT_NEAR(tint.b, c.tint.b, 1e-5f) << c.time;
            EXPECT_NEAR(tint.a, c.tint.a, 1e-5f) << c.time;
        }
    }
}

TEST_F(AtmosphereTest, TheWindReachesTheWaterAndTheTreeLeaves) {
    // The foliage comes first because the shared leaf material does not exist before the first
    // batch.
    QNDetail::foliage(world->zone.get(), {QNDetail::card(open, glm::vec3(0.0f), glm::vec3(1.0f))});
    const std::shared_ptr<engine::ShaderMaterial> leaves_material = QNDetail::leaves_material();
    ASSERT_NE(leaves_material, nullptr) << "the first foliage batch makes the shared leaf material";
    make();
    for (const double t : {BREEZE, CALM}) {
        set_time(t);
        // `advance()` is called directly, without setting `tick` to zero, so the wind has to reach
        // both materials without a forced slow update. The two times give different winds, so a
        // value left over from the first would fail.
        air->advance(0.05);
        const auto want = static_cast<float>(Atmosphere::wind_at(t));
        EXPECT_EQ(std::get<float>(QNWaters::shared_material()->get_shader_parameter("wind")), want) << t;
        EXPECT_EQ(std::get<float>(leaves_material->get_shader_parameter("wind")), want) << t;
    }
}

TEST_F(AtmosphereTest, TheSlowUpdateSetsTheErasBreathingFog) {
    make();
    // One era from each side of the fog rule. At time 20 the sine is about 0.14, which gives a
    // density near 0.0036 in era 0 and 0.0024 in era 3.
    for (const int era : {0, 3}) {
        tree.service<QNTerrainState>().water_era = era;
        frame();
        const engine::Environment& env = *world->environment->environment;
        EXPECT_NEAR(env.fog_density, Atmosphere::fog_density(era, BREEZE), 1e-7) << era;
        EXPECT_TRUE(env.fog_height_enabled);
        EXPECT_FLOAT_EQ(env.fog_height_max, 1.3f);
        EXPECT_FLOAT_EQ(env.fog_height_density, 0.045f);
    }
    // Between slow updates the fog stays as it is.
    world->environment->environment->fog_density = 0.5f;
    // 0.3 - 0.1 leaves 0.2, so no update runs and the marker of 0.5 survives. Another 0.25 takes
    // the count below zero and the update overwrites it. The rule never goes above 0.005, so it
    // cannot produce 0.5 by itself.
    air->tick = 0.3;
    air->advance(0.1);
    EXPECT_EQ(world->environment->environment->fog_density, 0.5f);
    air->advance(0.25);
    EXPECT_NE(world->environment->environment->fog_density, 0.5f);
}

// ---------------------------------------------------------------------------------------------------------
// Cover and the water reflection probe

class ProbeTest : public AtmosphereTest {
protected:
    // On the river bank of era 0: dry where the player stands, the river 8 m to the west.
    glm::vec3 bank{0.0f};
    // The water level 8 m west of the bank, taken once in `SetUp`; the probe's expected height is
    // measured from it.
    double river = 0.0;

    // The assertions check the ground the tests rely on: the bank is dry with the river 8 m west,
    // and the open ground is dry 8 m out along both axes. If the terrain changes, they fail here
    // and not in a probe test.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(AtmosphereTest::SetUp());
        bank = bank_at(0.0f);
        river = level(bank - glm::vec3(8.0f, 0.0f, 0.0f));
        ASSERT_GT(river, Atmosphere::NO_WATER);
        ASSERT_EQ(level(bank), Atmosphere::NO_WATER);
        for (const glm::vec3 d : {glm::vec3(8, 0, 0), glm::vec3(-8, 0, 0), glm::vec3(0, 0, 8), glm::vec3(0, 0, -8)}) {
            ASSERT_EQ(level(open + d), Atmosphere::NO_WATER) << "the open ground has no water within 8 m";
        }
    }
    engine::ReflectionProbe& probe() { return *air->probe.get(); }
    // East from the river's middle at z to the first dry metre, then 7 m on: the point 8 m west is wet.
    glm::vec3 bank_at(float z) {
        // If x = 12 is the first dry metre, the result is 19, and 8 m west of that is 11, the last
        // wet one. The limit of 200 ends the search if no dry ground turns up.
        float x = static_cast<float>(QNTerrain::river_x(z));
        while (level({x, 0.0f, z}) > Atmosphere::NO_WATER && x < 200.0f) {
            x += 1.0f;
        }
        return {x + 7.0f, 1.0f, z};
    }
};

// The probe is first shown at the bank. Without that step the test would pass just because the
// probe starts out hidden.
TEST_F(ProbeTest, WithNoWaterWithinEightMetresTheProbeHides) {
    make();
    stand(bank);
    frame();
    ASSERT_TRUE(probe().is_visible());
    stand(open);
    frame();
    EXPECT_FALSE(probe().is_visible());
}

TEST_F(ProbeTest, EightMetresFromTheRiverItStandsOverTheRiversLevel) {
    make();
    stand(bank);
    frame();
    ASSERT_TRUE(probe().is_visible());
    EXPECT_EQ(static_cast<int>(air->probe->placed_count()), 1);
    const glm::vec3 at = probe().global_position();
    EXPECT_NEAR(at.x, bank.x, 1e-4f);
    EXPECT_NEAR(at.y, river + 3.0, 1e-4);
    EXPECT_NEAR(at.z, bank.z, 1e-4f);
    // Placing the probe sets its clock back to zero. The ten frames of 2 s below then add up to 20
    // s, longer than the rest it needs, so only the lack of distance keeps it in place.
    EXPECT_EQ(air->probe_clock, 0.0);
    // Standing on, it stays where it is and is not rendered again.
    for (int i = 0; i < 10; ++i) {
        frame(2.0);
    }
    EXPECT_EQ(static_cast<int>(air->probe->placed_count()), 1);
}

// Three conditions must hold before the probe moves: enough rest, a player more than 22 m away and
// a low speed. Each case that stays put breaks exactly one of them. The case that moves has to be
// last, because the others compare with the first position.
TEST_F(ProbeTest, ItFollowsThePlayerOnlyWhenRestedFarAndNearlyStill) {
    make();
    stand(bank);
    frame();
    ASSERT_EQ(static_cast<int>(air->probe->placed_count()), 1);
    const glm::vec3 first = probe().global_position();
    // Along the bank, 30 m south: still beside the river.
    const glm::vec3 along = bank_at(30.0f);
    ASSERT_GT(level(along - glm::vec3(8, 0, 0)), Atmosphere::NO_WATER);
    const glm::vec3 near = bank_at(6.0f);
    // These two checks keep the table honest: `near` must lie within the 22 m limit and `along`
    // beyond it, whatever course the river takes.
    ASSERT_LE(glm::distance(near, first), 22.0f);
    ASSERT_GT(glm::distance(along, first), 22.0f);
    const struct {
        const char* what;
        double rested;
        glm::vec3 at;
        float speed;
        bool moves;
    } cases[] = {
        {"too soon", 11.0, along, 0.0f, false},   {"too near", 13.0, near, 0.0f, false},
        {"running", 13.0, along, 3.0f, false},    {"just over 1.8 m/s", 13.0, along, 1.85f, false},
        {"slowed down", 13.0, along, 1.0f, true},
    };
    for (const auto& c : cases) {
        air->probe_clock = c.rested;
        stand(c.at, c.speed);
        // A frame of zero length runs the slow update without adding to `probe_clock`, so the rest
        // time tested is exactly the one in the table.
        frame(0.0);
        const glm::vec3 now = probe().global_position();
        if (c.moves) {
            EXPECT_NEAR(now.z, c.at.z, 1e-4f) << c.what;
            EXPECT_EQ(static_cast<int>(air->probe->placed_count()), 2) << c.what;
        } else {
            EXPECT_EQ(now, first) << c.what;
            EXPECT_EQ(static_cast<int>(air->probe->placed_count()), 1) << c.what;
        }
    }
}

// The leaves, the dust and the probe are all asserted to be there before the roof goes up. Nothing
// else changes between the two frames, so the cover alone must take them away.
TEST_F(ProbeTest, UnderARoofThereAreNoLeavesNoDustAndNoProbe) {
    trees_at({bank});
    make();
    stand(bank);
    set_time(GALE);
    frame();
    ASSERT_TRUE(probe().is_visible());
    ASSERT_GT(shown(air->leaves), 0);
    ASSERT_GT(shown(air->dust), 0);
    roof();
    frame();
    EXPECT_TRUE(air->indoors);
    EXPECT_FALSE(probe().is_visible());
    EXPECT_EQ(shown(air->leaves), 0);
    EXPECT_EQ(shown(air->dust), 0);
}

TEST_F(ProbeTest, TheLowerProfilesShowNoProbe) {
    make();
    stand(bank);
    // The order switches the probe at each step: shown at 3, hidden at 1, shown at 2 and hidden at
    // 0. This tests coming back as well as going away.
    for (const int profile : {3, 1, 2, 0}) {
        QNV151Performance::set_current(tree, profile);
        frame();
        EXPECT_EQ(probe().is_visible(), profile >= 2) << profile;
    }
}

} // namespace
