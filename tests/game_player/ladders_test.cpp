// Ladders: a made ladder's entry and label, a climb up to the landing and one down that steps off in front of the
// bottom, the time a 5 m climb takes, the climbing step, and the refusals.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/scene3d/label_3d.h"
#include "game/arena/v10_arena_standin.h"
#include "game/player/v16_ladders.h"
#include "tests/game_player/player_fixture.h"

namespace {

using testing_env::PlayerTest;

class Ladders : public PlayerTest {
protected:
    // A 5 m ladder at the origin whose landing is a metre behind its top.
    engine::Variant ladder() { return QNV16Ladders::make(*world, {0, 0, 0}, {0, 5, 0}, {0, 5, -1}); }

    bool climbing() const { return player->climbing(); }
    // Steps until the climb ends (at most 10 s); how long it took.
    double climb() {
        int n = 0;
        while (climbing() && n < 600) {
            steps(1);
            ++n;
        }
        return n * STEP;
    }
};

TEST_F(Ladders, AMadeLadderIsAnInteractableWithItsLabelAboveTheTop) {
    const engine::Variant entry = ladder();
    EXPECT_EQ(engine::text_field(entry, "type"), "v16_ladder");
    EXPECT_EQ(engine::text_field(entry, "text"), "URCĂ / COBOARĂ SCARA");
    ASSERT_EQ(world->ladders.size(), 1u);
    ASSERT_EQ(world->interactables.size(), 1u);
    engine::Node3D* node = world->ladders[0].node.get();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->name, "HarborVerticalLadder");
    const auto* label = node->find_child_of_type<engine::Label3D>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "SCARĂ • ACȚIUNE");
    EXPECT_EQ(label->font_size, 18);
    EXPECT_NEAR(label->position().y, 6.3f, 1e-4f);
}

TEST_F(Ladders, AFiveMetreClimbUpEndsOnTheLandingAfterThreeSeconds) {
    const engine::Variant entry = ladder();
    stand({0.0f, 0.0f, 1.5f});
    ASSERT_TRUE(QNV16Ladders::start(*player, entry));
    EXPECT_FALSE(QNV16Ladders::start(*player, entry)) << "already climbing";
    steps(60);
    EXPECT_EQ(player->velocity, glm::vec3(0.0f));
    EXPECT_NEAR(player->position().z, 0.72f, 1e-3f) << "on the climbing line";
    EXPECT_NEAR(player->position().y, 1.5f, 0.05f) << "2 m a second after 0.25 s onto the line";
    // The body stands a few centimetres below the floor's top, so its line is a little longer than 5 m.
    const double duration = engine::float_field(player->get_meta("v16_ladder"), "duration");
    EXPECT_NEAR(duration, 2.5, 0.02);
    EXPECT_NEAR(60 * STEP + climb(), 0.25 + duration + 0.4, 1.5 * STEP);
    EXPECT_LT(glm::distance(player->position(), glm::vec3(0, 5, -1)), 0.05f) << "on the landing";
}

TEST_F(Ladders, FromTheTopItClimbsDownAndStepsOffInFrontOfTheBottom) {
    const engine::Variant entry = ladder();
    add_box({2.0f, 1.0f, 2.0f}, {0.0f, 4.5f, -1.5f});
    stand({0.0f, 5.0f, -1.0f});
    ASSERT_TRUE(QNV16Ladders::start(*player, entry));
    climb();
    EXPECT_LT(glm::distance(player->position(), glm::vec3(0.0f, 0.1f, 1.44f)), 0.05f);
}

TEST_F(Ladders, RefusedFromAfarOrInALocalArenaMatch) {
    const engine::Variant entry = ladder();
    auto* arena = tree.find<V10Arena>();
    ASSERT_NE(arena, nullptr);
    struct Case {
        const char* name;
        glm::vec3 at;
        bool match;
        bool starts;
    };
    for (const Case c : {Case{"3.1 m away", {0, 0, 3.1f}, false, true}, Case{"3.3 m away", {0, 0, 3.3f}, false, false},
                         Case{"in a match", {0, 0, 1.0f}, true, false}}) {
        stand(c.at);
        arena->local_active = c.match;
        EXPECT_EQ(QNV16Ladders::start(*player, entry), c.starts) << c.name;
        player->remove_meta("v16_climbing");
        arena->local_active = false;
    }
}

TEST_F(Ladders, TheNearestSearchMeasuresALadderToItsLine) {
    const engine::Variant entry = ladder();
    EXPECT_NEAR(QNV16Ladders::distance({0, 3, 2}, entry), 2.0, 1e-6);
    EXPECT_NEAR(QNV16Ladders::distance({0, 8, 0}, entry), 3.0, 1e-6) << "clamped to the top";
}

} // namespace
