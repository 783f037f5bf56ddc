// The red staff's spells on a small site (a floor and raptors that stand still, the player holding the red staff):
// when each delayed impact lands, where the meteor and the storm strike, the area's reach, the beam's ticks and
// its end, what death and the refusals do, the shield, the online request and the cycle.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "addons/network/v7_network.h"
#include "game/arena/v10_arena_standin.h"
#include "game/creatures/creature.h"
#include "game/creatures/v11_magic.h"
#include "game/geometry/v151_performance.h"
#include "tests/game_player/player_fixture.h"

namespace {

using engine::Variant;

constexpr double TOUGH = 10000.0;

class RedMagicTest : public testing_env::PlayerTest {
protected:
    int creatures = 0;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PlayerTest::SetUp());
        Variant& raptor_row = game->data["creatures"]["raptor"];
        raptor_row["speed"] = 0.0;
        raptor_row["damage"] = 0.0;
        raptor_row["disposition"] = "defensive";
        raptor_row["hp"] = TOUGH;
        // Tall enough that the over-the-shoulder aim line crosses their bodies.
        raptor_row["scale"] = 2.0;
        QNV151Performance::set_current(tree, 3);
        ready();
    }

    void ready() {
        game->state["mana"] = 100.0;
        game->state["hp"] = 100.0;
        game->state["weapon"] = "red_staff";
        game->state["v11_spell"] = "red_bolt";
        stand({0.0f, 0.0f, 0.0f});
        player->yaw = 0.0f;
        player->pitch = 0.0f;
        steps(2);
    }

    QNV11Magic& red() const { return *player->red_magic.get(); }
    double mana() const { return engine::float_field(game->state, "mana"); }

    QNCreature* raptor(glm::vec3 at) {
        auto* c = dynamic_cast<QNCreature*>(
            world->spawn_creature("raptor", "red_raptor_" + std::to_string(creatures++), at, -1, true));
        EXPECT_NE(c, nullptr);
        steps(1);
        return c;
    }
    static double taken(const QNCreature& c) { return c.max_hp() - c.hp; }

    // Steps until the creature is hurt; the seconds that took (or the limit).
    double seconds_until_hit(const QNCreature& c, double limit) {
        const double before = c.hp;
        int n = 0;
        while (c.hp == before && n * STEP < limit) {
            steps(1);
            ++n;
        }
        return n * STEP;
    }
};

// The bolt flies at 40 m/s, the blast at 24 m/s, the meteor always takes 1.2 s.
TEST_F(RedMagicTest, DelayedImpactsLandAfterTheirFlightTime) {
    struct Case {
        const char* id;
        float distance;
        double seconds;
        double damage;
    };
    const Case cases[] = {
        {"red_bolt", 20.0f, 0.5, 27.0},
        {"fire_blast", 20.0f, 20.0 / 24.0, 48.0},
        {"meteor_strike", 10.0f, 1.2, 130.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ready();
        const glm::vec3 origin = player->global_position() + glm::vec3(0.0f, 1.35f, 0.0f);
        const glm::vec3 target = origin + glm::vec3(0.0f, 0.0f, -c.distance);
        QNCreature* victim = raptor({target.x, 0.0f, target.z});
        red().approved(c.id, origin, target, true);
        EXPECT_NEAR(seconds_until_hit(*victim, 3.0), c.seconds, 1.5 * STEP);
        EXPECT_DOUBLE_EQ(taken(*victim), c.damage);
        victim->queue_free();
        steps(1);
    }
}

// Aimed beyond 35 m the meteor falls 19 m ahead of the caster, dropped onto whatever ground lies there.
TEST_F(RedMagicTest, AFarMeteorFallsNineteenMetresAheadOntoTheGround) {
    // Low enough that the aim passes over it.
    add_box({4.0f, 0.5f, 4.0f}, {0.0f, 0.25f, -19.0f});
    steps(1);
    EXPECT_TRUE(red().cast("meteor_strike"));
    ASSERT_EQ(red().jobs.size(), 1u);
    const glm::vec3 at = player->global_position();
    EXPECT_NEAR(red().jobs[0].target.x, at.x, 1e-3);
    EXPECT_NEAR(red().jobs[0].target.z, at.z - 19.0f, 1e-3);
    EXPECT_NEAR(red().jobs[0].target.y, 0.5f, 1e-3) << "on top of the block";
    EXPECT_EQ(red().cooldowns["meteor_strike"], 18.0);
    EXPECT_NEAR(mana(), 100.0 - 28.0, 0.2);
}

// The storm's six strikes land around the caster where it stands at each strike.
TEST_F(RedMagicTest, TheStormFollowsTheCaster) {
    QNCreature* left_behind = raptor({3.0f, 0.0f, 0.0f});
    QNCreature* ahead = raptor({-40.0f, 0.0f, 0.0f}); // west, clear of the rift chamber's mound
    red().approved("temporal_storm", player->global_position(), player->global_position(), true);
    EXPECT_EQ(red().jobs.size(), 6u);
    player->set_global_position({-40.0f, 0.05f, 3.0f});
    player->force_update_transform();
    steps(2 * engine::SceneTree::PHYSICS_TICKS_PER_SECOND);
    EXPECT_EQ(taken(*left_behind), 0.0);
    EXPECT_DOUBLE_EQ(taken(*ahead), 6 * 17.0);
    EXPECT_TRUE(red().jobs.empty());
}

// A creature is reached when its point 0.7 m above its feet lies within radius + 1 of the point, and a wall
// between the point and its body shelters it.
TEST_F(RedMagicTest, TheAreaReachesTheBodyPointWithinRadiusAndOneMetre) {
    struct Case {
        const char* name;
        float distance;
        bool wall;
        bool hit;
    };
    const Case cases[] = {
        {"6.9 m", 6.9f, false, true},
        {"7.1 m", 7.1f, false, false},
        {"behind a wall", 3.0f, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const glm::vec3 feet{-30.0f, 0.0f, -30.0f};
        QNCreature* victim = raptor(feet);
        engine::StaticBody3D* wall = nullptr;
        if (c.wall) {
            wall = add_box({0.3f, 6.0f, 6.0f}, feet + glm::vec3(1.5f, 3.0f, 0.0f));
            steps(1);
        }
        const glm::vec3 point = victim->global_position() + glm::vec3(c.distance, 0.7f, 0.0f);
        const glm::vec3 before = victim->hit_push;
        red().area_hit(point, 6.0, 25.0, 5.0);
        EXPECT_EQ(taken(*victim), c.hit ? 25.0 : 0.0);
        if (c.hit) {
            EXPECT_NEAR(victim->hit_push.x, -5.0f, 1e-3) << "pushed away from the point";
        } else {
            EXPECT_EQ(victim->hit_push, before);
        }
        victim->queue_free();
        if (wall != nullptr) {
            wall->queue_free();
        }
        steps(1);
    }
}

// Solo the beam pays 6 mana a tick and ends when it cannot; switching weapons ends it at the next step.
TEST_F(RedMagicTest, TheBeamTicksWhileManaLastsAndEndsWithTheWeapon) {
    game->state["mana"] = 10.0;
    red().approved("red_beam", player->global_position(), {0.0f, 1.0f, -10.0f}, false);
    EXPECT_DOUBLE_EQ(red().beam_time, 1.4);
    steps(1);
    EXPECT_NEAR(mana(), 4.0, 0.1);
    steps(15);
    EXPECT_EQ(red().beam_time, 0.0) << "below 6 mana the next tick ends the beam";
    EXPECT_NEAR(mana(), 4.0 + 16 * STEP * 3.5, 0.01) << "the regeneration alone";

    game->state["mana"] = 100.0;
    red().approved("red_beam", player->global_position(), {0.0f, 1.0f, -10.0f}, false);
    steps(1);
    game->state["weapon"] = "sword";
    steps(1);
    EXPECT_EQ(red().beam_time, 0.0);
}

// A full channel ticks seven times, each a ray that strikes what it meets.
TEST_F(RedMagicTest, AFullBeamStrikesSevenTimes) {
    QNCreature* victim = raptor({0.0f, 0.0f, -8.0f});
    const glm::vec3 aim = red().target_point();
    ASSERT_LT(glm::distance(aim, victim->global_position()), 3.0f) << "the aim meets the raptor";
    red().approved("red_beam", player->global_position(), aim, true);
    steps(2 * engine::SceneTree::PHYSICS_TICKS_PER_SECOND);
    EXPECT_DOUBLE_EQ(taken(*victim), 7 * 11.0);
    EXPECT_NEAR(mana(), 100.0 - 7.0 - 7 * 6.0 + 120 * STEP * 3.5, 0.01)
        << "the cast, seven ticks, two seconds of regeneration";
}

TEST_F(RedMagicTest, DyingCancelsTheImpactsInFlight) {
    QNCreature* victim = raptor({0.0f, 0.0f, -10.0f});
    red().approved("meteor_strike", player->global_position(), victim->global_position(), true);
    player->dead = true;
    steps(90);
    EXPECT_TRUE(red().jobs.empty());
    EXPECT_EQ(taken(*victim), 0.0);
}

TEST_F(RedMagicTest, TheShieldLastsFiveSecondsAndIsSavedForTheCombatMaps) {
    const double now = tree.clock().unix_time();
    EXPECT_TRUE(red().cast("red_shield"));
    EXPECT_DOUBLE_EQ(red().shield_time, 5.0);
    EXPECT_NEAR(engine::float_field(game->state, "v62_shield_until"), now + 5.0, 0.1);
    steps(1);
    EXPECT_TRUE(red().shield_mesh->is_visible());
    steps(5 * engine::SceneTree::PHYSICS_TICKS_PER_SECOND);
    EXPECT_EQ(red().shield_time, 0.0);
    EXPECT_FALSE(red().shield_mesh->is_visible());
}

// Refusals change nothing; only missing mana speaks.
TEST_F(RedMagicTest, RefusedCastsChangeNothingAndOnlyMissingManaSpeaks) {
    struct Case {
        const char* name;
        std::function<void()> setup;
        const char* notice;
    };
    const Case cases[] = {
        {"unknown id", [] {}, nullptr},
        {"another weapon", [this] { game->state["weapon"] = "sword"; }, nullptr},
        {"cooling", [this] { red().cooldowns["red_bolt"] = 0.3; }, nullptr},
        {"casting", [this] { player->attack_timer = 0.2f; }, nullptr},
        {"paused", [this] { game->paused = true; }, nullptr},
        {"short of mana", [this] { game->state["mana"] = 5.0; }, "Mana insuficientă pentru Red Bolt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ready();
        red().clear_effects();
        notices.clear();
        c.setup();
        const double before = mana();
        EXPECT_FALSE(red().cast(std::string(c.name) == "unknown id" ? "fire" : ""));
        EXPECT_EQ(mana(), before);
        EXPECT_TRUE(red().jobs.empty());
        EXPECT_EQ(notices.empty() ? std::string() : notices.back(), c.notice != nullptr ? c.notice : "");
        game->paused = false;
    }
}

// Any weapon that looks like the red staff casts.
TEST_F(RedMagicTest, AWeaponLookingLikeTheRedStaffCasts) {
    game->data["weapons"]["v55_chronos_staff"] = Variant{{"name", "Chrono Staff"}, {"visual_alias", "red_staff"}};
    game->state["weapon"] = "v55_chronos_staff";
    EXPECT_TRUE(red().cast("red_bolt"));
    EXPECT_EQ(red().jobs.size(), 1u);
}

// Online the cast is a request: nothing spent, and 0.6 s during which no other cast is asked.
TEST_F(RedMagicTest, OnlineTheCastIsARequestThatBlocksAnotherForAWhile) {
    ASSERT_NO_FATAL_FAILURE(go_online());
    auto* arena = tree.find<V10Arena>();
    arena->red_requests.clear();
    EXPECT_TRUE(red().cast("fire_blast"));
    EXPECT_DOUBLE_EQ(red().pending, 0.6);
    EXPECT_FALSE(red().cast("red_bolt"));
    ASSERT_EQ(arena->red_requests.size(), 1u);
    EXPECT_EQ(arena->red_requests[0].id, "fire_blast");
    EXPECT_EQ(mana(), 100.0);
    EXPECT_TRUE(red().jobs.empty());
    steps(37);
    EXPECT_EQ(red().pending, 0.0);
    EXPECT_TRUE(red().cast("red_bolt"));
    EXPECT_EQ(arena->red_requests.size(), 2u);
    tree.find<V7Network>()->close();
}

TEST_F(RedMagicTest, CycleWalksTheOrderAndWraps) {
    std::vector<std::string> seen;
    for (size_t i = 0; i < QNV11Magic::ORDER.size(); ++i) {
        red().cycle();
        seen.push_back(red().selected());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"fire_blast", "shockwave", "red_beam", "meteor_strike", "red_shield",
                                              "temporal_storm", "red_bolt"}));
    game->state["v11_spell"] = "nonsense";
    EXPECT_EQ(red().selected(), "red_bolt");
}

} // namespace
