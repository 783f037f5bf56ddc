// The legendary abilities: the refusals of a cast and what they cost, the shield and regeneration, the meteor and
// the chain lightning on creatures, and the air jump that needs a landing or a swim before the next.
#include <gtest/gtest.h>

#include <memory>

#include <glm/geometric.hpp>

#include "game/creatures/creature.h"
#include "game/creatures/v8_combat.h"
#include "game/player/v29_jump.h"
#include "tests/game_player/player_fixture.h"

namespace {

using testing_env::PlayerTest;

// Prepares each cast by writing the saved state directly and placing creatures of known health,
// then calls cast(), tick() or the jump request and reads the outcome from mana, health, cooldowns
// and the ability object's own timers. Those timers live in the object behind legendary(), apart
// from the saved state, so resetting one does not reset the other.
class Legendary : public PlayerTest {
protected:
    QNV8Combat* legendary() { return player->legendary.get(); }

    // Replaces the whole v8 entry, earlier cooldowns included, so a cooldown that a test needs has
    // to be written after this call.
    void own(std::initializer_list<const char*> ids, const char* selected = "") {
        engine::Variant owned = engine::Variant::array();
        for (const char* id : ids) {
            owned.push_back(id);
        }
        game->state["v8"] =
            engine::Variant{{"owned", owned}, {"selected", selected}, {"cooldowns", engine::Variant::object()}};
    }

    // The default of 500 outlasts the hardest hit used here, 135, so damage can be read as a plain
    // difference.
    QNCreature* creature(glm::vec3 at, double hp = 500.0) {
        auto* c = zone->add_new<QNCreature>();
        c->set_global_position(at);
        c->hp = hp;
        // The creature is made directly in the zone and not by the world's own spawning, so it is
        // entered in the enemy list by hand.
        world->enemies.emplace_back(c);
        return c;
    }
};

TEST_F(Legendary, ACastIsRefusedWithoutCostWhenCoolingDownPassiveShortOfManaOrOnline) {
    stand();
    struct Case {
        const char* name;
        const char* selected;
        double cooldown;
        double mana;
        bool online;
        bool casts;
        const char* notice;
    };
    // Each refused row breaks one condition and leaves the others met: the meteor appears once
    // with 3 s to wait and full mana, and once ready but with only 40 mana.
    for (const Case c :
         {Case{"fury", "fury", 0.0, 100.0, false, true, ""},
          Case{"cooling down", "meteor", 3.0, 100.0, false, false, ""},
          Case{"a passive", "regeneration", 0.0, 100.0, false, false, ""},
          Case{"short of mana", "meteor", 0.0, 40.0, false, false, "Mana insuficientă; caută izvorul mov."},
          Case{"not owned", "ice_storm", 0.0, 100.0, false, false, ""}}) {
        own({"fury", "meteor", "regeneration"}, c.selected);
        game->state["v8"]["cooldowns"][c.selected] = c.cooldown;
        game->state["mana"] = c.mana;
        notices.clear();
        EXPECT_EQ(legendary()->cast(), c.casts) << c.name;
        // The price comes from mana_cost, so a change of price needs no change here; a refused
        // cast must leave the mana exactly as it was.
        EXPECT_EQ(engine::float_field(game->state, "mana"),
                  c.casts ? c.mana - QNV8Combat::mana_cost(c.selected) : c.mana)
            << c.name;
        EXPECT_EQ(notices.empty() ? "" : notices.back(), std::string(c.notice)) << c.name;
        EXPECT_EQ(legendary()->fury > 0.0, c.casts && std::string(c.selected) == "fury") << c.name << ": fury runs";
        // own() does not touch this timer. Left running from the first row, it would fail the fury
        // check of the next.
        legendary()->fury = 0.0;
    }
    // The spell that the first row could cast, again without a cooldown and with the last row's
    // 100 mana, so being online is what refuses it.
    own({"fury"}, "fury");
    ASSERT_NO_FATAL_FAILURE(go_online());
    notices.clear();
    EXPECT_FALSE(legendary()->cast());
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.back(), "Economia și progresia V8 sunt disponibile în aventura solo.");
}

TEST_F(Legendary, TheShieldKeepsDamageAndTheTimeSinceAHitSoRegenerationGoesOn) {
    stand();
    own({"regeneration", "absolute_shield"}, "absolute_shield");
    ASSERT_TRUE(legendary()->cast());
    EXPECT_DOUBLE_EQ(legendary()->shield, 4.0);
    game->state["hp"] = 50.0;
    // Beyond the 5 s that regeneration waits for. A hit that got through the shield would show
    // both here and in the health.
    legendary()->since_hit = 6.0;
    player->take_damage(30.0);
    EXPECT_DOUBLE_EQ(engine::float_field(game->state, "hp"), 50.0);
    EXPECT_DOUBLE_EQ(legendary()->since_hit, 6.0);
    legendary()->tick(1.0);
    EXPECT_NEAR(engine::float_field(game->state, "hp"), 52.0, 1e-9) << "+2 a second after 5 s without damage";
    // Even with the half second of the next tick this comes to 4.5, still short of 5, whether the
    // timer moves before or after the check.
    legendary()->since_hit = 4.0;
    legendary()->tick(0.5);
    EXPECT_NEAR(engine::float_field(game->state, "hp"), 52.0, 1e-9) << "not within 5 s of a hit";
    // The two ticks make 1.5 s, so the cooldown began at 32.
    EXPECT_NEAR(engine::float_field(game->state["v8"]["cooldowns"], "absolute_shield"), 30.5, 1e-9);
}

TEST_F(Legendary, TheMeteorStrikesAroundTheAimPointWithoutSlowing) {
    stand();
    own({"meteor"}, "meteor");
    game->state["mana"] = 100.0;
    const glm::vec3 aim = player->aim_point(32.0f);
    // The two distances bracket the blast: at 3 m the creature loses 135, at 6 m nothing.
    QNCreature* near = creature(aim + glm::vec3(3.0f, 0.0f, 0.0f));
    QNCreature* far = creature(aim + glm::vec3(0.0f, 0.0f, 6.0f));
    ASSERT_TRUE(legendary()->cast());
    EXPECT_DOUBLE_EQ(near->hp, 500.0 - 135.0);
    EXPECT_DOUBLE_EQ(far->hp, 500.0);
    EXPECT_EQ(near->frozen_time, 0.0);
}

TEST_F(Legendary, TheChainStartsNearestTheAimHopsAtMostNineMetresSkipsWallsAndStopsAtFour) {
    stand();
    own({"chain_lightning"}, "chain_lightning");
    game->state["mana"] = 100.0;
    // Set before the aim point is taken, since every position below is laid out from it.
    player->yaw = 0.0f;
    const glm::vec3 aim = player->aim_point(32.0f);
    const glm::vec3 from = player->global_position();
    glm::vec3 ahead = aim - from;
    // Flattened before normalising, so that along and across are level metres and each creature
    // stands at the aim point's height.
    ahead.y = 0.0f;
    ahead = glm::normalize(ahead);
    const glm::vec3 side = glm::cross(ahead, glm::vec3(0.0f, 1.0f, 0.0f));
    const auto at = [&](float along, float across) { return aim + ahead * along + side * across; };
    // A row 5 m apart from beside the aim point on away from the player, nearest the aim first.
    std::vector<QNCreature*> row;
    // These stand about 2.0, 5.4, 10.2, 15.1 and 20.1 m from the aim. The fifth is only 5 m from
    // the fourth, so nothing but the limit of four can spare it.
    for (int i = 0; i < 5; ++i) {
        row.push_back(creature(at(5.0f * static_cast<float>(i), 2.0f)));
    }
    // Between the third and the fourth by nearness to the aim, but more than 9 m from the third; and the nearest
    // of all, behind a wall.
    QNCreature* far_hop = creature(at(2.0f, 11.5f));
    // 1.5 m from the aim against 2 m for the first of the row, so the chain would start here if
    // the wall did not count.
    QNCreature* walled = creature(at(0.0f, -1.5f));
    add_box({1.0f, 4.0f, 0.3f}, at(-1.5f, -1.5f) + glm::vec3(0.0f, 1.0f, 0.0f));
    // A creature or the wall in the line of sight would move the aim point, and the distances
    // worked out from the old one would no longer hold.
    ASSERT_LT(glm::distance(player->aim_point(32.0f), aim), 0.01f) << "nothing stands in the aim";
    ASSERT_TRUE(legendary()->cast());
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(row[static_cast<size_t>(i)]->hp, 500.0 - 65.0) << i;
    }
    EXPECT_DOUBLE_EQ(row[4]->hp, 500.0) << "never more than four";
    EXPECT_DOUBLE_EQ(walled->hp, 500.0) << "behind a wall";
    EXPECT_DOUBLE_EQ(far_hop->hp, 500.0) << "a hop over 9 m";
}

TEST_F(Legendary, AnAirJumpNeedsALandingOrASwimBeforeTheNext) {
    own({"double_jump"});
    stand();
    QNV29Jump::request(*player);
    steps(20);
    ASSERT_FALSE(player->is_on_floor());
    player->set_meta("v31_press", -10.0);
    QNV29Jump::request(*player);
    steps(1);
    EXPECT_GT(player->velocity.y, 7.0f) << "the air jump";
    EXPECT_TRUE(legendary()->air_used);
    // Gives the air jump's speed time to fall; if it were still above 7, it would look like a
    // second jump.
    steps(10);
    player->set_meta("v31_press", -10.0);
    QNV29Jump::request(*player);
    steps(1);
    EXPECT_LT(player->velocity.y, 7.0f) << "no second one in the same flight";
    // Bounded, so a player who never lands ends in a failed check below and not in an endless
    // loop.
    for (int i = 0; i < 180 && !player->is_on_floor(); ++i) {
        steps(1);
    }
    // One step more, as the flag need not be cleared in the same step that touches down.
    steps(1);
    EXPECT_FALSE(legendary()->air_used) << "landing gives it back";
}

} // namespace
