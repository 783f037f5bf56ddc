// The local NPCs' wander around their homes (shown, frozen and waiting by distance, blocked by solid cells,
// water and steep steps, turned and animated) and the heal of campfires and gardens near the player.
#include <cmath>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "game/geometry/visual.h"
#include "game/player/player.h"
#include "game/world/terrain.h"
#include "game/world/terrain_state.h"
#include "game/world/waters.h"
#include "tests/support/game_tree.h"

using engine::Variant;

namespace {

// Shared fixture for a playing world in which only the test moves the player. Tests call
// update_locals themselves with a chosen elapsed time, so each expected distance, turn or heal
// follows from that number.
class LocalsTest : public testing_env::PlayingWorldTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PlayingWorldTest::SetUp());
        // With physics processing off, the player stays where stand_at puts it, and the distance
        // to a figure cannot drift between updates.
        world->player->set_physics_process(false);
        world->reset_nav(true);
        // Most tests use a home at x -10, z 20. From here that is 30 m along x and 20 m along z,
        // about 36 m on the level: near enough to move, too far to wait beside the player.
        stand_at({-40.0f, 0.0f, 0.0f});
    }

    void stand_at(const glm::vec3& p) { world->player->set_global_position(p); }
    float ground(float x, float z) {
        // Adds the same lift above the terrain that a walking figure is expected to have, so a
        // home built from this height starts without a vertical step.
        return static_cast<float>(QNTerrain::surface_height(tree.service<QNTerrainState>(), x, z) +
                                  QNTerrain::GROUND_LIFT);
    }
    glm::vec3 on_ground(float x, float z) { return {x, ground(x, z), z}; }

    // A figure standing at its home; the world clock and phase put its wander target 3 m east of home
    // (sin(pi / 2) along x, cos(pi / 2) = 0 along z).
    LocalNpcRecord& add_local(const glm::vec3& home, bool figure = false) {
        auto* node = world->zone->add_new<engine::Node3D>("Local");
        node->set_global_position(home);
        LocalNpcRecord local;
        local.node = engine::NodeRef<engine::Node3D>(node);
        local.home = home;
        local.phase = std::acos(0.0);
        if (figure) {
            local.model = QNVisual::explorer(node, true);
        }
        // The wander target depends on clock and phase together, so the clock is rewound for each
        // figure; otherwise the target would no longer lie due east.
        world->clock = 0.0;
        world->locals.push_back(local);
        // The reference points into the vector, so a further add_local may invalidate it. Tests
        // that add a second figure go through node_of instead.
        return world->locals.back();
    }
    // Looks the node up afresh on each call and gives null once the node has been freed.
    engine::Node3D* node_of(size_t i) { return world->locals.at(i).node.get(); }
};

TEST_F(LocalsTest, AFigureIsShownWithinSixtyFiveMetresAndMovesOnlyWithinFortyFive) {
    struct Case {
        const char* name;
        float distance;
        bool seated;
        bool shown;
        bool moves;
    };
    const std::vector<Case> cases = {
        {.name = "near", .distance = 10.0f, .seated = false, .shown = true, .moves = true},
        {.name = "at 45 m", .distance = 45.0f, .seated = false, .shown = true, .moves = true},
        {.name = "beyond 45 m", .distance = 50.0f, .seated = false, .shown = true, .moves = false},
        {.name = "beyond 65 m", .distance = 66.0f, .seated = false, .shown = false, .moves = false},
        {.name = "seated near", .distance = 10.0f, .seated = true, .shown = true, .moves = false},
        {.name = "seated far", .distance = 66.0f, .seated = true, .shown = false, .moves = false},
        {.name = "beside the player", .distance = 2.5f, .seated = false, .shown = true, .moves = false},
    };
    for (const Case& c : cases) {
        world->locals.clear();
        const glm::vec3 home = on_ground(-10.0f, 20.0f);
        // The player is shifted along x only, keeping height and z equal, so the distance is
        // exactly the value in the table. It stands to the west, while the target lies east.
        stand_at(home + glm::vec3(-c.distance, 0.0f, 0.0f));
        LocalNpcRecord& local = add_local(home);
        local.seated = c.seated;
        // Visibility starts as the opposite of the expected result, so a case passes only if the
        // update really sets it.
        local.node->set_visible(!c.shown);
        world->update_locals(0.5);
        EXPECT_EQ(local.node->is_visible(), c.shown) << c.name;
        EXPECT_EQ(local.node->global_position() != home, c.moves) << c.name;
    }
}

TEST_F(LocalsTest, AStepCoversSevenTenthsOfAMetreASecondTowardsTheWanderTarget) {
    // A slower tick rate gathers more time per tick and takes the longer step.
    for (const double elapsed : {0.05, 0.125}) {
        world->locals.clear();
        const glm::vec3 home = on_ground(-10.0f, 20.0f);
        LocalNpcRecord& local = add_local(home);
        world->update_locals(elapsed);
        const glm::vec3 at = local.node->global_position();
        // 0.05 s gives a step of 0.035 m and 0.125 s one of 0.0875 m, both far short of the target
        // 3 m away, so arrival never shortens the step.
        EXPECT_NEAR(at.x - home.x, 0.7 * elapsed, 1e-4) << elapsed << " s towards the target east of home";
        EXPECT_NEAR(at.z, home.z, 1e-4) << elapsed;
        EXPECT_NEAR(at.y, ground(at.x, at.z), 1e-4) << "stands on the terrain";
    }
}

TEST_F(LocalsTest, ABlockedStepIsNotTaken) {
    struct Case {
        const char* name;
        bool solid;
        bool lifted;
        bool river;
    };
    const std::vector<Case> cases = {
        {.name = "solid cell", .solid = true, .lifted = false, .river = false},
        {.name = "steep step", .solid = false, .lifted = true, .river = false},
        {.name = "water", .solid = false, .lifted = false, .river = true},
    };
    for (const Case& c : cases) {
        world->locals.clear();
        // Clears the cells marked solid by an earlier case, so that each case has a single reason
        // to be blocked.
        world->reset_nav(true);
        glm::vec3 home = c.river ? on_ground(111.0f, 0.0f) : on_ground(-10.0f, 20.0f);
        if (c.river) {
            ASSERT_TRUE(QNWaters::is_wet(tree, glm::dvec3(home))) << "the riverbed lies under water";
            // The usual spot at x -40 is about 151 m from this home, where the figure would be
            // hidden and still because of distance. At 20 m only the water can stop it.
            stand_at(home + glm::vec3(0.0f, 0.0f, 20.0f));
        } else {
            stand_at({-40.0f, 0.0f, 0.0f});
        }
        if (c.solid) {
            // The marked area is centred 1.5 m east of home, on the straight line to the wander
            // target.
            world->mark_nav(home + glm::vec3(1.5f, 0.0f, 0.0f), {4.0f, 1.0f, 2.0f});
        }
        if (c.lifted) {
            // Standing 0.4 m above the ground: the next step would drop it by more than 0.35 m.
            home.y += 0.4f;
        }
        LocalNpcRecord& local = add_local(home);
        world->update_locals(0.125);
        // Exact equality is intended: a refused step leaves the height alone too, so the lifted
        // figure is not dropped to the ground.
        EXPECT_EQ(local.node->global_position(), home) << c.name;
    }
    world->locals.clear();
    world->reset_nav(true);
    stand_at({-40.0f, 0.0f, 0.0f});
    glm::vec3 home = on_ground(-10.0f, 20.0f);
    // Counterpart to the steep case: the same place with a lift of 0.3 m instead of 0.4 m, which
    // shows that the height limit was what stopped the figure there.
    home.y += 0.3f;
    LocalNpcRecord& local = add_local(home);
    world->update_locals(0.125);
    EXPECT_NE(local.node->global_position(), home) << "a step of less than 0.35 m is taken";
}

TEST_F(LocalsTest, AFreedOrLazilyBuiltFigureWithoutAModelIsLeftAlone) {
    const glm::vec3 home = on_ground(-10.0f, 20.0f);
    LocalNpcRecord& lazy = add_local(home);
    lazy.v56_lazy = true;
    lazy.node->set_visible(false);
    add_local(home).node->queue_free();
    // queue_free only schedules the removal; this step carries it out, so the update meets a
    // record whose node is gone.
    tree.step(0.0);
    world->update_locals(0.125);
    EXPECT_EQ(node_of(0)->global_position(), home);
    EXPECT_FALSE(node_of(0)->is_visible()) << "not even shown";
    EXPECT_EQ(node_of(1), nullptr);
    // v56_lazy stays set here. Gaining a model is enough for the figure to be shown and to walk.
    world->locals.at(0).model = QNVisual::explorer(node_of(0), true);
    world->update_locals(0.125);
    EXPECT_TRUE(node_of(0)->is_visible()) << "once the population gives it a figure it walks";
    EXPECT_NE(node_of(0)->global_position(), home);
}

TEST_F(LocalsTest, AWalkingFigureTurnsTowardsItsMotionAndSwingsItsLegs) {
    const glm::vec3 home = on_ground(-10.0f, 20.0f);
    LocalNpcRecord& local = add_local(home, true);
    world->update_locals(0.125);
    engine::Node3D* rig = local.model.rig.get();
    ASSERT_NE(rig, nullptr);
    // Heading east is -pi/2; half of the turn is taken at 0.125 s.
    EXPECT_NEAR(rig->rotation().y, -std::acos(0.0) * 0.5, 1e-3);
    const float swing = local.model.legs.at(0)->rotation().x;
    // With the starting phase of pi / 2 the sine is 1, so the expected swing is 0.56 * 0.25 = 0.14
    // rad.
    EXPECT_NEAR(swing, 0.56 * 0.25 * std::sin(local.phase), 1e-4) << "the gait clock and motion";
    // Puts the player 1 m from where the figure now stands, not from its home, since the figure
    // has already taken a step.
    stand_at(local.node->global_position() + glm::vec3(1.0f, 0.0f, 0.0f));
    world->update_locals(0.125);
    EXPECT_NEAR(local.model.legs.at(0)->rotation().x, 0.0f, 1e-6) << "waiting beside the player it stands";
    EXPECT_NEAR(rig->rotation().y, -std::acos(0.0) * 0.5, 1e-3) << "and keeps its heading";
}

class CampfireHeal : public LocalsTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(LocalsTest::SetUp());
        // The player stands at the same height as the structures in the table, so their x and z
        // offsets alone give the distances.
        stand_at({0.0f, 1.0f, 0.0f});
    }
    void add_structure(const std::string& id, const glm::vec3& pos) {
        auto* node = world->zone->add_new<engine::Node3D>(id);
        node->set_global_position(pos);
        // The id in the record, not the node, tells a campfire or garden from a chest.
        world->structures.push_back({engine::NodeRef<engine::Node3D>(node), Variant{{"id", id}}});
    }
};

TEST_F(CampfireHeal, FiresWithinThreeMetresHealThreeEachPastTwoSeconds) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, glm::vec3>> structures;
        double hp_below_max;
        double healed;
        int changes;
    };
    // Each fire heals and reports on its own. In the capped case, 4 below the maximum, the first
    // gives 3 and the second only the remaining 1: 4 healed in 2 changes. At full health no change
    // is reported.
    const std::vector<Case> cases = {
        {"two campfires", {{"campfire", {1, 1, 0}}, {"campfire", {0, 1, 2.5}}}, 20.0, 6.0, 2},
        {"a garden", {{"garden", {2, 1, 0}}}, 20.0, 3.0, 1},
        {"too far", {{"campfire", {3.2f, 1, 0}}}, 20.0, 0.0, 0},
        {"not a fire", {{"chest", {1, 1, 0}}}, 20.0, 0.0, 0},
        {"up to the maximum", {{"campfire", {1, 1, 0}}, {"garden", {-1, 1, 0}}}, 4.0, 4.0, 2},
        {"at full health", {{"campfire", {1, 1, 0}}}, 0.0, 0.0, 0},
    };
    for (const Case& c : cases) {
        world->structures.clear();
        for (const auto& [id, pos] : c.structures) {
            add_structure(id, pos);
        }
        const double top = game->max_hp();
        game->state["hp"] = top - c.hp_below_max;
        // Reset after hp is written, so that only changes made by the updates below are counted.
        changes = 0;
        world->heal_clock = 0.0;
        // Four ticks of 0.5 s add up to exactly 2.0 in floating point, so the check below tests
        // the boundary itself.
        for (int tick = 0; tick < 4; ++tick) {
            world->update_locals(0.5); // reaches 2 s: not yet past it
        }
        EXPECT_EQ(engine::float_field(game->state, "hp"), top - c.hp_below_max) << c.name;
        // The fifth tick brings the clock to 2.5 s, past the limit, and the heal happens once.
        world->update_locals(0.5);
        EXPECT_EQ(engine::float_field(game->state, "hp"), top - c.hp_below_max + c.healed) << c.name;
        EXPECT_EQ(changes, c.changes) << c.name;
        // The clock restarts from zero and does not carry over the extra 0.5 s, even when nothing
        // was healed.
        EXPECT_EQ(world->heal_clock, 0.0) << c.name;
    }
}

} // namespace
