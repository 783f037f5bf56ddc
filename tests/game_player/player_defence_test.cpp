// The player's defence and harm on a flat floor: the dodge and slide, the guard with its parry window and
// stamina cost, the damage order, death with the timed respawn and the rebirth, and the recovery from the void.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/scene3d/label_3d.h"
#include "game/arena/v10_arena_standin.h"
#include "game/courses/v23_obby_standin.h"
#include "game/creatures/magic.h"
#include "game/creatures/v11_magic.h"
#include "game/creatures/v8_combat.h"
#include "game/raids/v52_flood_content_standin.h"
#include "game/raids/v52_flood_standin.h"
#include "game/raids/v55_escape_content_standin.h"
#include "game/raids/v55_escape_standin.h"
#include "tests/game_player/player_fixture.h"

using engine::Variant;

namespace {

// Steps that make up one simulated second at 60 physics ticks, so steps(2 * SECOND + 2) runs just
// past two seconds.
constexpr int SECOND = 60;

// The case tables hold lambdas that take a DefenceTest&, and they run inside the classes gtest
// derives from this one. Protected members may not be reached there through a base reference, so
// the using-declarations make these three public. Health, skills, armour and statistics live in
// game->state and outlive a player, while stamina and timers belong to the player that stand()
// replaces. A case therefore resets the state by hand and gets fresh timers by calling stand().
class DefenceTest : public testing_env::PlayerTest {
public:
    // The cases' setups reach these through the fixture.
    using PlayerTest::game;
    using PlayerTest::player;
    using PlayerTest::world;

protected:
    // The base set-up builds the world but no player, so stand() has to run before anything
    // touches player. The assertion returns early if the base failed, which keeps null pointers
    // from being used below.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PlayerTest::SetUp());
        stand();
        // Bare and carrying the classic shield: only the rule under test scales a hit.
        game->state["armor"] = "none";
        game->state["shield"] = true;
        game->state["hp"] = 100.0;
        game->state["weapon"] = "sword";
        player->stamina = 100.0;
    }

    double hp() const { return engine::float_field(game->state, "hp"); }
    // A counter that was never written reads as 0, which the cases rely on after emptying
    // v16_stats.
    int64_t stat(const char* key) const { return engine::int_field(engine::field(game->state, "v16_stats"), key); }

    // A point 3 m in front of the figure (it faces −z at yaw 0) or behind it.
    glm::vec3 front() const { return player->position() + rig_forward() * 3.0f; }
    glm::vec3 behind() const { return player->position() - rig_forward() * 3.0f; }
    // Takes the rig's own −z axis in world space, so front() and behind() follow the way the
    // figure is turned at the moment of the call. Normalizing keeps the 3 m true if the basis
    // carries a scale.
    glm::vec3 rig_forward() const {
        return glm::normalize(player->model.rig->global_transform().basis * glm::vec3(0.0f, 0.0f, -1.0f));
    }

    // The texts risen over the player so far.
    std::vector<std::string> floated() const {
        // Collects the labels that are direct children of the zone, in child order, so back() is
        // the one added last. The zone outlives each player, so labels from an earlier case can
        // still be in the list.
        std::vector<std::string> texts;
        for (const auto& child : zone->get_children()) {
            if (const auto* label = dynamic_cast<const engine::Label3D*>(child.get())) {
                texts.push_back(label->text);
            }
        }
        return texts;
    }

    // Lowers the guard first so that the raise is a new one even if it was already up, which
    // restarts the parry window. Raising needs stamina, so callers fill it beforehand.
    void raise_guard() {
        player->set_block(false);
        player->set_block(true);
        ASSERT_TRUE(player->blocking);
    }
};

// Measures each burst from the dodge() call to the first step on which its timer has run out. The
// immunity is 0.42 s for all three: a 0.32 s dodge ends with about 0.1 s of it left, while the
// 0.48 s and 0.65 s slides have used it up.
TEST_F(DefenceTest, ADodgeAndASlideCoverTheirDistancesAndTheImmunityOutlastsOnlyTheDodge) {
    struct Case {
        const char* name;
        bool sprint;
        bool slider;
        float distance;
        float duration;
        double cost;
    };
    const Case cases[] = {
        {"dodge", false, false, 2.9f, 0.32f, 20.0},
        {"slide", true, false, 5.8f, 0.48f, 20.0},
        {"slide with slider", true, true, 7.8f, 0.65f, 15.0},
    };
    for (const Case& c : cases) {
        stand();
        // Set before dodge(), because the skill changes the distance, the duration and the cost of
        // the slide.
        game->state["skills"] = c.slider ? Variant::array({"slider"}) : Variant::array();
        // Running (or sprinting) ahead first, as a dodge is used.
        player->sprinting = c.sprint;
        player->touch_move = {0.0f, -1.0f};
        steps(40);
        // Refilled after the run-up so that the cost is measured from exactly 100: 80 is left
        // after a plain dodge, 85 after a slide with the skill.
        player->stamina = 100.0;
        const glm::vec3 from = player->position();
        player->dodge();
        EXPECT_FLOAT_EQ(player->dodge_timer, c.duration) << c.name;
        EXPECT_EQ(player->sliding, c.sprint) << c.name;
        EXPECT_DOUBLE_EQ(player->stamina, 100.0 - c.cost) << c.name;
        EXPECT_FLOAT_EQ(player->invulnerable, 0.42f) << c.name;
        // The burst alone carries the body.
        player->touch_move = glm::vec2(0.0f);
        player->sprinting = false;
        // Steps singly so that the immunity and the position are read on the very step the burst
        // ends. The 0.3 m tolerance leaves room for whole steps: at about 12 m/s a slide covers
        // 0.2 m in each.
        while (player->dodge_timer > 0.0f) {
            steps(1);
        }
        const bool immune_after = player->invulnerable > 0.0f;
        const glm::vec3 moved = player->position() - from;
        // Height is left out, so only ground distance counts.
        EXPECT_NEAR(glm::length(glm::vec2(moved.x, moved.z)), c.distance, 0.3f) << c.name;
        EXPECT_GT(glm::dot(glm::normalize(glm::vec3(moved.x, 0.0f, moved.z)), QNPlayer::heading_forward(player->yaw)),
                  0.99f)
            << c.name << ": straight ahead";
        EXPECT_EQ(immune_after, !c.sprint) << c.name << ": the immunity outlasts a dodge, not a slide";
    }
}

// No step runs between dodge() and the checks, so the upward speed is the one dodge() itself set,
// before gravity can change it.
TEST_F(DefenceTest, ASidewaysDodgeHopsAndOnlyAForwardSprintSlides) {
    struct Case {
        const char* name;
        bool sprint;
        glm::vec2 stick;
        bool slide;
        float hop;
    };
    // The second stick has length 0.97 and normalizes to about (0.82, −0.57): that much forward is
    // not enough for a slide even when sprinting, and the sideways part still hops. Straight
    // ahead, the sprint alone decides between a dodge and a slide.
    const Case cases[] = {
        {"sprinting sideways", true, {1.0f, 0.0f}, false, 3.0f},
        {"sprinting half forward", true, {0.8f, -0.55f}, false, 3.0f},
        {"walking forward", false, {0.0f, -1.0f}, false, 0.0f},
        {"sprinting forward", true, {0.0f, -1.0f}, true, 0.0f},
    };
    for (const Case& c : cases) {
        stand();
        player->stamina = 100.0;
        player->sprinting = c.sprint;
        player->touch_move = c.stick;
        player->dodge();
        EXPECT_EQ(player->sliding, c.slide) << c.name;
        EXPECT_FLOAT_EQ(player->velocity.y, c.hop) << c.name;
        EXPECT_FLOAT_EQ(player->dodge_side, glm::normalize(c.stick).x) << c.name;
    }
}

// A refused dodge must leave no trace: no timer, no stamina spent, no statistic. The second half
// checks the opposite, that an accepted one clears the guard and every part of a swing in
// progress.
TEST_F(DefenceTest, ADodgeIsRefusedWhileItCannotRunAndCancelsTheSwingAndTheGuard) {
    struct Case {
        const char* name;
        std::function<void(DefenceTest&)> setup;
    };
    // The last case sits one point under the dodge's cost of 20.
    const Case refusals[] = {
        {"cooling down", [](DefenceTest& t) { t.player->dodge_cooldown = 0.3f; }},
        {"paused", [](DefenceTest& t) { t.game->paused = true; }},
        {"dead", [](DefenceTest& t) { t.player->dead = true; }},
        {"mantling", [](DefenceTest& t) { t.player->mantle_time = 0.2f; }},
        {"short of stamina", [](DefenceTest& t) { t.player->stamina = 19.0; }},
    };
    for (const Case& c : refusals) {
        stand();
        player->stamina = 100.0;
        c.setup(*this);
        // Read after the setup, because one case lowers it: unchanged means 19 there and 100 in
        // the others.
        const double stamina = player->stamina;
        player->dodge();
        EXPECT_EQ(player->dodge_timer, 0.0f) << c.name;
        EXPECT_EQ(player->stamina, stamina) << c.name;
        // The counter is never reset in this test, so 0 here covers the earlier refusals too, and
        // the 1 at the end can only come from the accepted dodge.
        EXPECT_EQ(stat("dodges"), 0) << c.name;
        // The pause belongs to the game and would outlast the player that stand() replaces, making
        // later cases refuse for the wrong reason.
        game->paused = false;
        player->dead = false;
        player->mantle_time = 0.0f;
    }
    stand();
    player->stamina = 100.0;
    raise_guard();
    // Set after the guard is up, since set_block() refuses to raise it while an attack timer runs.
    // The three fields together stand for a swing under way, its hit still to land and another
    // press waiting.
    player->attack_timer = 0.3f;
    player->hit_pending = true;
    player->attack_buffer = true;
    player->dodge();
    EXPECT_FALSE(player->blocking);
    EXPECT_EQ(player->attack_timer, 0.0f);
    EXPECT_FALSE(player->hit_pending) << "a cancelled swing never lands";
    EXPECT_FALSE(player->attack_buffer);
    EXPECT_EQ(stat("dodges"), 1);
}

// Both outcomes face the same 50-point frontal hit. A parry takes nothing off and opens the 0.9 s
// counter, while a late guard with the classic shield lets a tenth through, leaving 95.
TEST_F(DefenceTest, AGuardParriesOnlyInItsFirstWindowAndOpensACounter) {
    struct Case {
        const char* name;
        bool skill;
        int held_steps;
        bool parry;
    };
    // The step counts straddle each window: 14 steps are 0.233 s and 16 are 0.267 s around 0.25 s,
    // and 23 are 0.383 s and 25 are 0.417 s around 0.40 s.
    const Case cases[] = {
        {"at once", false, 0, true},
        {"just inside 0.25 s", false, 14, true},
        {"past 0.25 s", false, 16, false},
        {"inside 0.40 s with parry", true, 23, true},
        {"past 0.40 s with parry", true, 25, false},
    };
    for (const Case& c : cases) {
        stand();
        game->state["skills"] = c.skill ? Variant::array({"parry"}) : Variant::array();
        game->state["hp"] = 100.0;
        // Emptied for each case so that the parry and block counts below belong to this hit alone.
        game->state["v16_stats"] = Variant::object();
        player->stamina = 100.0;
        player->counter_timer = 0.0f;
        raise_guard();
        steps(c.held_steps);
        player->take_damage(50.0, front());
        EXPECT_DOUBLE_EQ(hp(), c.parry ? 100.0 : 95.0) << c.name;
        EXPECT_FLOAT_EQ(player->counter_timer, c.parry ? 0.9f : 0.0f) << c.name;
        EXPECT_EQ(stat("parries"), c.parry ? 1 : 0) << c.name;
        EXPECT_EQ(stat("blocks"), c.parry ? 0 : 1) << c.name;
        EXPECT_FLOAT_EQ(player->invulnerable, 0.42f) << c.name << ": a parried hit still starts the immunity";
        EXPECT_EQ(floated().back(), c.parry ? "PARADĂ!" : "BLOCAT") << c.name;
    }
    // Lowering and raising it again opens a new window.
    stand();
    // Thirty steps are 0.5 s, well past the window, so the first guard would only block and leave
    // 95. Full health after the hit shows that the second raise started the window again.
    game->state["hp"] = 100.0;
    raise_guard();
    steps(30);
    raise_guard();
    player->take_damage(50.0, front());
    EXPECT_DOUBLE_EQ(hp(), 100.0);
}

// Blocking costs 0.6 stamina per point of damage, so a hit of 50 needs 30. With 100 in hand 70
// remain, and 29 is one short: the guard drops, the stamina is not taken and the whole hit lands.
TEST_F(DefenceTest, TheGuardTurnsOnlyFrontalHitsItCanPayFor) {
    struct Case {
        const char* name;
        bool shield;
        double stamina;
        int where; // 1 front, −1 behind, 0 no source
        double hp;
        double stamina_after;
        bool still_blocking;
    };
    // The shield decides how much passes a block: 5 of 50 with it, 21 without. A hit from behind
    // or without a source lands whole and costs nothing. The last row shows that a guard too poor
    // to pay breaks even when the hit comes from a side it does not cover.
    const Case cases[] = {
        {"block with the classic shield", true, 100.0, 1, 95.0, 70.0, true},
        {"block without it", false, 100.0, 1, 79.0, 70.0, true},
        {"from behind passes unchanged", true, 100.0, -1, 50.0, 100.0, true},
        {"no source ignores the guard", true, 100.0, 0, 50.0, 100.0, true},
        {"a guard that cannot pay breaks", true, 29.0, 1, 50.0, 29.0, false},
        {"from behind it breaks as well", true, 29.0, -1, 50.0, 29.0, false},
    };
    for (const Case& c : cases) {
        stand();
        game->state["shield"] = c.shield;
        game->state["hp"] = 100.0;
        player->stamina = 100.0;
        raise_guard();
        steps(20); // past the parry window
        // Set only now, because the guard has to be raised with enough stamina and the 20 steps
        // before must not shift the exact amount under test.
        player->stamina = c.stamina;
        // Left empty for a hit without a source, which is a different case from one that comes
        // from behind.
        std::optional<glm::vec3> source;
        if (c.where != 0) {
            source = c.where > 0 ? front() : behind();
        }
        player->take_damage(50.0, source);
        EXPECT_DOUBLE_EQ(hp(), c.hp) << c.name;
        EXPECT_NEAR(player->stamina, c.stamina_after, 1e-9) << c.name;
        EXPECT_EQ(player->blocking, c.still_blocking) << c.name;
    }
}

// Calls set_block() once per case without stepping, so timers and stamina still hold the values
// the setup gave them.
TEST_F(DefenceTest, TheGuardRisesOnlyWhenItMayAndOtherWeaponsAim) {
    struct Case {
        const char* name;
        std::function<void(DefenceTest&)> setup;
        bool blocking;
        bool aiming;
    };
    const Case cases[] = {
        {"sword with stamina", [](DefenceTest&) {}, true, false},
        {"9 stamina", [](DefenceTest& t) { t.player->stamina = 9.0; }, false, false},
        {"dodging", [](DefenceTest& t) { t.player->dodge_timer = 0.1f; }, false, false},
        {"attacking", [](DefenceTest& t) { t.player->attack_timer = 0.1f; }, false, false},
        {"dead", [](DefenceTest& t) { t.player->dead = true; }, false, false},
        {"bow aims", [](DefenceTest& t) { t.game->state["weapon"] = "bow"; }, false, true},
        {"animal form", [](DefenceTest& t) { t.game->state["v22_form"] = "bear"; }, false, false},
    };
    for (const Case& c : cases) {
        // This test keeps one player for all its cases instead of calling stand(), so every field
        // a setup may change is put back by hand here.
        player->blocking = player->aiming = false;
        player->stamina = 100.0;
        player->dodge_timer = player->attack_timer = 0.0f;
        player->dead = false;
        game->state["weapon"] = "sword";
        game->state["v22_form"] = "";
        c.setup(*this);
        player->set_block(true);
        EXPECT_EQ(player->blocking, c.blocking) << c.name;
        EXPECT_EQ(player->aiming, c.aiming) << c.name;
    }
}

// Each case takes 40 unguarded damage from 100 health, and active protections multiply instead of
// adding up. All three shields leave 0.60 × 0.30 × 0.25 = 0.045 of the hit, which is 1.8 points,
// so health ends at 98.2.
TEST_F(DefenceTest, TheMultipliersApplyInTheirOrder) {
    struct Case {
        const char* name;
        std::function<void(DefenceTest&)> setup;
        double share;
    };
    const Case cases[] = {
        {"nothing", [](DefenceTest&) {}, 1.0},
        {"aegis", [](DefenceTest& t) { t.player->magic->aegis_time = 1.0; }, 0.60},
        {"red shield", [](DefenceTest& t) { t.player->red_magic->shield_time = 1.0; }, 0.30},
        {"staff shield", [](DefenceTest& t) { t.player->magic->shield_time = 1.0; }, 0.25},
        {"all three",
         [](DefenceTest& t) {
             t.player->magic->aegis_time = t.player->magic->shield_time = t.player->red_magic->shield_time = 1.0;
         },
         0.60 * 0.30 * 0.25},
        {"dragon scale and shadow cloth",
         [](DefenceTest& t) {
             t.game->state["v7_solz_lava"] = true;
             t.game->state["v7_tesatura_umbrei"] = true;
         },
         0.81},
        {"party guard", [](DefenceTest& t) { t.game->state["skills"] = Variant::array({"party_guard"}); }, 0.95},
        {"leather armour", [](DefenceTest& t) { t.game->state["armor"] = "leather"; }, 0.92},
        {"staff shield and armour",
         [](DefenceTest& t) {
             t.player->magic->shield_time = 1.0;
             t.game->state["armor"] = "leather";
         },
         0.25 * 0.92},
    };
    for (const Case& c : cases) {
        // The new player also drops the immunity the previous case's hit started, without which
        // this one would be ignored.
        stand();
        game->state["hp"] = 100.0;
        game->state["armor"] = "none";
        game->state["skills"] = Variant::array();
        // These flags stay in the state from one case to the next, and the code tests them by
        // presence or value, so they are erased instead of left over.
        game->state.erase("v7_solz_lava");
        game->state.erase("v7_tesatura_umbrei");
        player->magic->clear_effects();
        player->red_magic->clear_effects();
        c.setup(*this);
        player->take_damage(40.0);
        EXPECT_NEAR(hp(), 100.0 - 40.0 * c.share, 1e-9) << c.name;
    }
}

// The guard pays for what the staff shield leaves. A plain 40 costs 40 × 0.6 = 24 stamina, and
// with the shield only 10 points reach the guard, which costs 6.
TEST_F(DefenceTest, ABlockedHitUnderTheStaffShieldCostsAQuarterOfTheGuardStamina) {
    const auto guard_cost = [this](bool shielded) {
        stand();
        // One second of shield is enough to outlast the 20 steps (0.33 s) that carry the guard
        // past its parry window.
        player->magic->shield_time = shielded ? 1.0 : 0.0;
        player->stamina = 100.0;
        raise_guard();
        steps(20);
        player->stamina = 100.0;
        player->take_damage(40.0, front());
        return 100.0 - player->stamina;
    };
    const double plain = guard_cost(false);
    EXPECT_NEAR(plain, 24.0, 1e-9);
    EXPECT_NEAR(guard_cost(true), plain / 4.0, 1e-9);
}

// Besides health, the cases watch since_hit: a hit that lands zeroes it and an ignored one must
// not touch it. No step runs between setting 7.0 and reading it, so an exact comparison holds.
TEST_F(DefenceTest, AHitIsIgnoredWhereAndWhileTheRulesSaySo) {
    struct Case {
        const char* name;
        std::function<void(DefenceTest&)> setup;
        bool lands;
    };
    const Case cases[] = {
        {"solo", [](DefenceTest&) {}, true},
        {"the nexus", [](DefenceTest& t) { t.world->map_key = "nexus"; }, false},
        {"invulnerable", [](DefenceTest& t) { t.player->invulnerable = 0.1f; }, false},
        {"paused", [](DefenceTest& t) { t.game->paused = true; }, false},
        {"dead", [](DefenceTest& t) { t.player->dead = true; }, false},
        {"absolute shield", [](DefenceTest& t) { t.player->legendary->shield = 1.0; }, false},
    };
    for (const Case& c : cases) {
        stand();
        game->state["hp"] = 100.0;
        // The map and the pause belong to the world and the game, so a new player does not clear
        // what the last case set.
        world->map_key = "world";
        game->paused = false;
        player->legendary->shield = 0.0;
        player->legendary->since_hit = 7.0;
        c.setup(*this);
        player->take_damage(30.0);
        EXPECT_DOUBLE_EQ(hp(), c.lands ? 70.0 : 100.0) << c.name;
        EXPECT_EQ(player->legendary->since_hit, c.lands ? 0.0 : 7.0) << c.name;
        player->dead = false;
        game->paused = false;
    }
    world->map_key = "world";
    stand();
    game->state["hp"] = 100.0;
    player->take_damage(10.0);
    steps(24); // 0.40 s: still immune
    // This ignored hit must not restart the immunity. If it did, the third hit two steps later, at
    // 26 steps or 0.433 s after the first, would be ignored as well.
    player->take_damage(10.0);
    EXPECT_DOUBLE_EQ(hp(), 90.0) << "a second hit within 0.42 s is ignored";
    steps(2);
    player->take_damage(10.0);
    EXPECT_DOUBLE_EQ(hp(), 80.0);
}

// The ignored first hit must also start no immunity, since the second follows without a step
// between them and has to land.
TEST_F(DefenceTest, OnlineOnlyALocalArenaMatchHurts) {
    ASSERT_NO_FATAL_FAILURE(go_online());
    // Read after going online, so the comparison holds whatever health that leaves.
    const double start = hp();
    player->take_damage(30.0);
    EXPECT_DOUBLE_EQ(hp(), start) << "the server owns health in the open world";
    tree.find<V10Arena>()->local_active = true;
    player->take_damage(30.0);
    EXPECT_DOUBLE_EQ(hp(), start - 30.0);
}

// A lethal hit with the flag set leaves the player alive at half of maximum health and clears the
// flag.
TEST_F(DefenceTest, TheRebirthFlagIsSpentOnTheFirstLethalHit) {
    game->state["v7_rebirth"] = true;
    notices.clear();
    player->take_damage(500.0);
    EXPECT_FALSE(player->dead);
    EXPECT_DOUBLE_EQ(hp(), game->max_hp() / 2.0);
    EXPECT_FLOAT_EQ(player->invulnerable, 3.0f);
    EXPECT_FALSE(engine::bool_field(game->state, "v7_rebirth"));
    EXPECT_EQ(notices, std::vector<std::string>{"Fenix • ai renăscut!"});
    // The 3 s granted by the rebirth would swallow the second hit, so they are ended by hand.
    player->invulnerable = 0.0f;
    player->take_damage(500.0);
    EXPECT_TRUE(player->dead) << "spent";
}

// Covers both the wait and what the respawn restores. The point is looked up in the checkpoints
// under the era's number as text, and the era's default is used when that entry is absent or is
// not three numbers.
TEST_F(DefenceTest, DeathWaitsTwoSecondsThenRespawnsAtTheEraPoint) {
    struct Case {
        const char* name;
        int era;
        Variant checkpoints;
        glm::vec3 at;
    };
    const Case cases[] = {
        {"era 0 default", 0, Variant::object(), {-21.0f, 1.0f, 15.0f}},
        {"era 4 default", 4, Variant::object(), {-13.0f, 2.3f, 12.0f}},
        {"era 3 default", 3, Variant::object(), {-24.0f, 3.0f, 8.0f}},
        {"era 0 checkpoint", 0, Variant{{"0", {5.0, 1.0, 6.0}}}, {5.0f, 1.0f, 6.0f}},
        {"a checkpoint of another era", 0, Variant{{"2", {5.0, 1.0, 6.0}}}, {-21.0f, 1.0f, 15.0f}},
        {"a malformed checkpoint", 0, Variant{{"0", {5.0, "up"}}}, {-21.0f, 1.0f, 15.0f}},
    };
    for (const Case& c : cases) {
        stand();
        game->state["era"] = c.era;
        game->state["checkpoints"] = c.checkpoints;
        game->state["hp"] = 20.0;
        game->state["mana"] = 10.0;
        player->stamina = 3.0;
        // Set directly, since 3 stamina would not let set_block() raise it. The hit has no source,
        // so the guard does not soften it and 50 against 20 health kills.
        player->blocking = true;
        notices.clear();
        player->take_damage(50.0);
        ASSERT_TRUE(player->dead) << c.name;
        EXPECT_FALSE(player->blocking) << c.name;
        EXPECT_EQ(notices, std::vector<std::string>{"Ai fost doborât. Falia te readuce în siguranță..."}) << c.name;
        // 114 steps are 1.9 s, still inside the two-second wait.
        steps(2 * SECOND - 6);
        EXPECT_TRUE(player->dead) << c.name << ": not before 2 s";
        int waited = 0;
        // Stops on the step that respawns, so the position and the full 4 s of immunity are read
        // before they change. The limit of 20 steps makes a respawn that never comes fail instead
        // of looping for ever.
        while (player->dead && waited < 20) {
            steps(1);
            ++waited;
        }
        ASSERT_FALSE(player->dead) << c.name;
        EXPECT_FLOAT_EQ(player->position().x, c.at.x) << c.name;
        EXPECT_FLOAT_EQ(player->position().z, c.at.z) << c.name;
        EXPECT_NEAR(player->position().y, c.at.y, 1e-4) << c.name;
        EXPECT_DOUBLE_EQ(hp(), game->max_hp()) << c.name;
        EXPECT_DOUBLE_EQ(player->stamina, game->max_stamina()) << c.name;
        // 35, and at most the one step of passive regeneration since the respawn.
        EXPECT_NEAR(engine::float_field(game->state, "mana"), 35.0 + 3.5 * STEP / 2.0, 3.5 * STEP / 2.0 + 1e-9)
            << c.name;
        EXPECT_FLOAT_EQ(player->invulnerable, 4.0f) << c.name;
        EXPECT_FLOAT_EQ(player->model.rig->rotation().z, 0.0f) << c.name << ": standing again";
    }
    // Mana above the floor stays.
    stand();
    game->state["era"] = 0;
    game->state["mana"] = 80.0;
    player->take_damage(500.0);
    steps(2 * SECOND + 2);
    ASSERT_FALSE(player->dead);
    // Kept, with only the passive regeneration of the few steps since the respawn.
    EXPECT_NEAR(engine::float_field(game->state, "mana"), 80.0, 3.5 * 3 * STEP);
    // Together with the tolerance above, this shows that 80 is not cut down to the 35 a poorer
    // player is raised to.
    EXPECT_GE(engine::float_field(game->state, "mana"), 80.0);
}

// Who brings a dead player back: the Colosseum and the Castle Siege online, the course that runs, or the
// respawn itself.
TEST_F(DefenceTest, ARespawnLeavesThePlayerToTheModeThatReturnsIt) {
    // One course serves all cases and is switched through its active flag. The tree owns it, and
    // the pointer is only borrowed.
    auto* obby = tree.add_autoload(std::make_unique<V23Obby>());
    struct Case {
        const char* name;
        bool online;
        const char* map;
        bool course;
        bool stands;
    };
    // The order matters: going online is not undone inside the loop, so the solo cases have to
    // come first.
    const Case cases[] = {
        {"solo world", false, "world", false, true},
        {"a course runs", false, "world", true, false},
        {"online colosseum", true, "colosseum", false, false},
        {"online castle siege", true, "castle_siege", false, false},
        {"online world", true, "world", false, true},
    };
    for (const Case& c : cases) {
        if (c.online) {
            ASSERT_NO_FATAL_FAILURE(go_online());
        }
        stand();
        world->map_key = c.map;
        obby->active = c.course;
        const glm::vec3 at = player->position();
        // Death is set by hand and respawn() called directly, which leaves out the two-second
        // wait.
        player->dead = true;
        player->respawn();
        EXPECT_EQ(player->dead, !c.stands) << c.name;
        // An exact comparison works because nothing steps in between: a player left to its mode
        // has not moved at all, and one that respawns has left the origin where stand() put it.
        EXPECT_EQ(player->position() == at, !c.stands) << c.name;
    }
}

// Dying alone on these maps must send one respawn message to the map's own module and then put the
// player on its feet at the saved checkpoint with full health.
TEST_F(DefenceTest, ASoloDeathOnTheCoopMapsIsTheMapsRespawnAndThePlayerStandsAgain) {
    struct Case {
        const char* map;
        const char* kind;
        glm::vec3 checkpoint;
    };
    auto* flood = tree.add_autoload(std::make_unique<V52Flood>());
    auto* escape = tree.add_autoload(std::make_unique<V55Escape>());
    const Case cases[] = {
        {"flood", "v52_respawn", QNV52FloodContent::checkpoint(2)},
        {"prison", "v55_respawn", QNV55EscapeContent::checkpoint(2)},
    };
    for (const Case& c : cases) {
        stand();
        world->map_key = c.map;
        // Both maps' progress is set in each case, so the place the player returns to depends on
        // the current map and not on which record exists.
        game->state["v52_flood"] = Variant{{"checkpoint", 2}};
        game->state["v55_escape"] = Variant{{"checkpoint", 2}};
        flood->sent.clear();
        escape->sent.clear();
        player->take_damage(500.0);
        ASSERT_TRUE(player->dead);
        steps(2 * SECOND + 2);
        // The two lists are joined so that one comparison checks that the right module got a
        // single message and the other got none.
        std::vector<std::string> sent = flood->sent;
        sent.insert(sent.end(), escape->sent.begin(), escape->sent.end());
        EXPECT_EQ(sent, std::vector<std::string>{c.kind}) << c.map;
        EXPECT_FALSE(player->dead) << c.map << ": not left frozen";
        EXPECT_NEAR(glm::distance(player->position(), c.checkpoint), 0.0f, 0.2f) << c.map;
        EXPECT_DOUBLE_EQ(hp(), game->max_hp()) << c.map;
    }
}

// The run records a safe point, which is kept on the player and also in the state under the era's
// key. The jump then puts the player beyond the floor, which reaches 100 m from the centre, and
// one step is enough to bring it back.
TEST_F(DefenceTest, AFallOutOfTheWorldReturnsToTheLastSafePointWithHealthUnchanged) {
    game->state["hp"] = 63.0;
    player->touch_move = {0.0f, -1.0f};
    steps(SECOND + 5);
    player->touch_move = glm::vec2(0.0f);
    ASSERT_TRUE(player->safe_position.has_value());
    const glm::vec3 safe = *player->safe_position;
    // The bound allows for the distance run in one second, with half a metre to spare.
    EXPECT_LT(glm::distance(safe, player->position()), 4.8f + 0.5f) << "at most a second old";
    EXPECT_EQ(engine::to_vec3(engine::field(engine::field(game->state, "safe_positions"), "0")), safe);
    notices.clear();
    const int before = player->void_recoveries;
    player->set_position({300.0f, -10.5f, 300.0f});
    // Pushes the new position through before the step, so that the step works from the place below
    // the world.
    player->force_update_transform();
    steps(1);
    EXPECT_EQ(player->void_recoveries, before + 1);
    EXPECT_NEAR(glm::distance(player->position(), safe + glm::vec3(0.0f, 0.05f, 0.0f)), 0.0f, 0.1f);
    EXPECT_DOUBLE_EQ(hp(), 63.0);
    EXPECT_GE(player->invulnerable, 1.9f);
    EXPECT_EQ(notices, std::vector<std::string>{"Ai fost readus la ultimul punct sigur."});
}

// Calls the recovery directly with a saved point and a checkpoint 40 m apart on each axis, so the
// place the player lands on shows which was chosen. A saved point inside a solid box gives way to
// the checkpoint.
TEST_F(DefenceTest, ASafePointNowInsideABuildingIsSkipped) {
    const glm::vec3 saved{20.0f, 0.0f, 20.0f};
    const glm::vec3 checkpoint{-20.0f, 0.0f, -20.0f};
    struct Case {
        const char* name;
        bool built_over;
        glm::vec3 expected;
    };
    for (const Case& c : {Case{"free", false, saved}, Case{"built over", true, checkpoint}}) {
        stand();
        // The box is 3 m high and centred 1.5 m above the saved point, so it stands on the floor
        // and encloses that point.
        engine::StaticBody3D* house =
            c.built_over ? add_box({4.0f, 3.0f, 4.0f}, saved + glm::vec3(0, 1.5f, 0)) : nullptr;
        tree.step(STEP);
        // Dropped so that the recovery has to use the point saved in the state, not one recorded
        // while this player was standing at the origin.
        player->safe_position.reset();
        game->state["safe_positions"] = Variant{{"0", engine::from_vec3(saved)}};
        game->state["checkpoints"] = Variant{{"0", engine::from_vec3(checkpoint)}};
        player->recover_from_void();
        EXPECT_NEAR(glm::distance(player->position(), c.expected + glm::vec3(0.0f, 0.05f, 0.0f)), 0.0f, 1e-4f)
            << c.name;
        if (house != nullptr) {
            // The removal is deferred, so the step after it is what takes the box out of the zone.
            house->queue_free();
            tree.step(STEP);
        }
    }
}

} // namespace
