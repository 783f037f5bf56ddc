// Fighting from the saddle: poison and stamina run as on foot, a buffered attack fires once the last one ends,
// the upper body turns toward the camera, and a strike lands at its weapon's impact phase.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/constants.hpp>

#include "game/vehicles/v26_horse.h"
#include "game/vehicles/v28_riding.h"
#include "tests/game_player/player_fixture.h"

namespace {

using testing_env::PlayerTest;

// Calls the mounted combat step directly with a chosen time step and reads what it did to the
// player's fields. A test first writes the timers and flags it depends on, then runs a counted
// number of steps, so results follow from step counts and not from real time. The horse stands
// alone without a stable, and its own physics is off.
class RidingTest : public PlayerTest {
protected:
    QNV26Horse* horse = nullptr;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PlayerTest::SetUp());
        stand();
        // The rider's own step stays out of the way: the cases run the mounted step by hand.
        player->set_physics_process(false);
        horse = zone->add_new<QNV26Horse>();
        horse->build("medieval_bay");
        horse->set_physics_process(false);
        game->state["hp"] = 100.0;
    }
    void ride_for(double seconds, double dt = STEP) {
        // Rounded, because a quotient such as 83.9999 would lose a step if it were cut off.
        const int count = static_cast<int>(std::lround(seconds / dt));
        for (int i = 0; i < count; ++i) {
            QNV28Riding::combat(*player, *horse, dt);
        }
    }
    double hp() const { return engine::float_field(game->state, "hp"); }
};

TEST_F(RidingTest, PoisonBitesThreeEveryOneAndAHalfSeconds) {
    // One bite as the player's own damage rules take it (armour and skills may soften it).
    player->take_damage(QNV28Riding::POISON_DAMAGE);
    const double bite = 100.0 - hp();
    // With a bite of zero the cases below would also pass if poison did nothing.
    ASSERT_GT(bite, 0.0);
    struct Case {
        double seconds;
        int bites;
    };
    // The tick starts at zero, so the first bite falls on the first step and the next ones follow
    // 1.5 s apart. That gives one bite within 1.4 s, a second before 1.6 s and a third, at about
    // 3.0 s, before 3.1 s.
    for (const Case c : {Case{0.1, 1}, Case{1.4, 1}, Case{1.6, 2}, Case{3.1, 3}}) {
        SCOPED_TRACE(c.seconds);
        game->state["hp"] = 100.0;
        // Ten seconds outlast the longest ride here, so the poison does not run out during a case.
        player->poison_timer = 10.0f;
        player->poison_tick = 0.0f;
        // Cleared so that protection left over from an earlier hit cannot swallow the first bite.
        player->invulnerable = 0.0f;
        ride_for(c.seconds);
        EXPECT_NEAR(100.0 - hp(), c.bites * bite, 1e-9);
    }
    game->state["hp"] = 100.0;
    player->poison_timer = 0.0f;
    player->poison_tick = 0.0f;
    ride_for(2.0);
    EXPECT_DOUBLE_EQ(hp(), 100.0) << "no poison, no bite";
}

TEST_F(RidingTest, StaminaReturnsSlowerWhileBlocking) {
    const double most = game->max_stamina();
    struct Case {
        const char* name;
        bool blocking;
        double from;
        double after_a_second;
    };
    // In one second stamina gains 7 while blocking and 22 otherwise, so 50 becomes 57 or 72. The
    // last case would overshoot by 17, which shows that the maximum caps it.
    for (const Case& c : {Case{"blocking", true, 50.0, 57.0}, Case{"free", false, 50.0, 72.0},
                          Case{"near the top", false, most - 5.0, most}}) {
        SCOPED_TRACE(c.name);
        player->blocking = c.blocking;
        player->stamina = c.from;
        ride_for(1.0);
        EXPECT_NEAR(player->stamina, c.after_a_second, 1e-6);
    }
}

TEST_F(RidingTest, ABufferedAttackFiresOnTheStepTheTimerRunsOut) {
    // Two steps leave half a step on the timer and the third takes it past zero. The extra half
    // keeps float rounding from deciding which step fires.
    player->attack_timer = static_cast<float>(2.5 * STEP);
    player->attack_buffer = true;
    player->stamina = 100.0;
    QNV28Riding::combat(*player, *horse, STEP);
    QNV28Riding::combat(*player, *horse, STEP);
    EXPECT_TRUE(player->attack_buffer) << "the last attack still runs";
    QNV28Riding::combat(*player, *horse, STEP);
    EXPECT_FALSE(player->attack_buffer);
    // The old timer has just run out, so a positive value can only come from the new attack.
    EXPECT_GT(player->attack_timer, 0.0f) << "a new attack started";
    EXPECT_FALSE(player->heavy_attack);
}

// The mount faces -z (heading 0) and the camera looks a quarter turn to its side.
TEST_F(RidingTest, TheUpperBodyTurnsTowardTheCamera) {
    struct Case {
        const char* name;
        bool attacking;
        bool aiming;
        float torso;
    };
    // The camera is about 1.571 rad off the mount's heading, yet the torso turns by 1.1 when
    // attacking or aiming and by 0.21 otherwise. The head turns by the same 0.325 in each case.
    for (const Case& c : {Case{"attacking", true, false, 1.1f}, Case{"aiming", false, true, 1.1f},
                          Case{"riding along", false, false, 0.21f}}) {
        SCOPED_TRACE(c.name);
        horse->set_heading(0.0f);
        player->yaw = glm::half_pi<float>();
        player->pitch = 0.0f;
        // With 0.4 of 0.5 s left, the attack is still running during the single step.
        player->attack_timer = c.attacking ? 0.4f : 0.0f;
        player->attack_duration = 0.5f;
        player->aiming = c.aiming;
        QNV28Riding::combat(*player, *horse, STEP);
        ASSERT_NE(player->model.torso.get(), nullptr);
        EXPECT_NEAR(player->model.torso->rotation().y, c.torso, 1e-4f);
        EXPECT_NEAR(player->model.head->rotation().y, 0.325f, 1e-4f);
    }
}

TEST_F(RidingTest, AStrikeLandsAtItsWeaponsImpactPhase) {
    struct Case {
        const char* weapon;
        bool heavy;
        float phase;
    };
    // The phase is the share of the attack's duration at which the hit lands: a heavy sword blow
    // lands later than a light one, and the bow later than both.
    for (const Case& c : {Case{"bow", false, 0.64f}, Case{"sword", false, 0.50f}, Case{"sword", true, 0.56f}}) {
        SCOPED_TRACE(c.weapon);
        game->state["weapon"] = c.weapon;
        player->heavy_attack = c.heavy;
        // A duration of one second makes elapsed time and phase the same number.
        player->attack_duration = 1.0f;
        player->attack_timer = 0.0f;
        player->hit_pending = true;
        // Starts 0.02 early, so the first step stops short of the impact and the second passes it.
        // For the light sword the elapsed time goes 0.48, 0.49, 0.51.
        player->attack_elapsed = c.phase - 0.02f;
        QNV28Riding::combat(*player, *horse, 0.01);
        EXPECT_TRUE(player->hit_pending) << "just before the impact";
        QNV28Riding::combat(*player, *horse, 0.02);
        EXPECT_FALSE(player->hit_pending) << "at the impact";
    }
}

} // namespace
