// The damage a creature takes from the player's side and from other creatures: the modifiers, the stagger,
// knock-back and alarm, the rising number, and the defeat with its credit, bag, respawn time and death.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <glm/gtc/constants.hpp>

#include <gtest/gtest.h>

#include "game/creatures/v59_creature_brain.h"
#include "game/quests/v34_progress.h"
#include "tests/game_creatures/creature_fixture.h"

using creature_test::CreatureWorld;
using engine::Variant;

namespace {

// Two styles of test share this fixture. Those that read what a blow sets at once switch the
// creature's physics off, so no step can decay or overwrite the values; those about countdowns and
// removal leave it on and advance the tree with run.
class CreatureDefeatTest : public CreatureWorld {
protected:
    // The record is reached through the class rather than through a game object, so an id left in
    // it would carry over into the next test of the same process.
    void TearDown() override { QNV59CreatureBrain::runtime_defeated().clear(); }

    // Counts entries rather than searching for one, so a doubled entry shows as 2. An entry
    // matches either as a plain string or as an object whose id field equals the id; a list
    // without a match gives 0.
    int times_listed(const char* list, const std::string& id) {
        int n = 0;
        for (const Variant& entry : engine::field(game->state, list)) {
            n += (entry.is_string() && entry.get<std::string>() == id) ||
                         (entry.is_object() && engine::text_field(entry, "id") == id)
                     ? 1
                     : 0;
        }
        return n;
    }
};

TEST_F(CreatureDefeatTest, AHitOfNothingStillStaggersPushesAlarmsAndShowsMinusZero) {
    QNCreature* raptor = spawn("raptor", "tapped", {0.0f, 0.0f, 3.0f});
    raptor->set_physics_process(false);
    raptor->hit(0.0);
    EXPECT_EQ(raptor->hp, 60.0);
    EXPECT_EQ(raptor->stagger, 0.30);
    EXPECT_EQ(raptor->memory, 7.0);
    EXPECT_TRUE(raptor->aggro);
    // The player stands at the origin and the raptor at z = 3, so the push away from the player
    // lies wholly along +z.
    EXPECT_NEAR(raptor->hit_push.z, 3.6f, 1e-5);
    EXPECT_NEAR(raptor->hit_push.x, 0.0f, 1e-5);
    const std::vector<std::string> texts = floating_texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "-0"), texts.end());
}

TEST_F(CreatureDefeatTest, TheDamageTakenFollowsTheGuardAndTheSunMark) {
    struct Case {
        const char* name;
        const char* key;
        bool attacking;
        float yaw; // 0 faces the player, pi turns its back
        double sun;
        double taken; // of a hit of 10
    };
    // The guard lets 60 % through and the mark adds a fifth: 10 * 0.6 = 6, 10 * 1.2 = 12, and both
    // together 10 * 0.6 * 1.2 = 7.2. The half turn of 1.2 radians, about 69 degrees, is already
    // outside the guard.
    const std::vector<Case> cases = {
        {"guardian facing", "guardian", false, 0.0f, 0.0, 6.0},
        {"guardian facing while attacking", "guardian", true, 0.0f, 0.0, 10.0},
        {"guardian from behind", "guardian", false, glm::pi<float>(), 0.0, 10.0},
        {"guardian half turned", "guardian", false, 1.2f, 0.0, 10.0},
        {"marked raptor", "raptor", false, 0.0f, 2.0, 12.0},
        {"marked guardian facing", "guardian", false, 0.0f, 2.0, 7.2},
    };
    float x = 0.0f;
    for (const Case& c : cases) {
        // Player and creature move on together by 20 m a row, which keeps the 3 m between them and
        // leaves the creatures of earlier rows beyond the eight-metre alarm.
        x += 20.0f;
        stand_at({x, 0.0f, 0.0f});
        QNCreature* creature = spawn(c.key, std::string("guard_") + c.name, {x, 0.0f, 3.0f});
        creature->set_physics_process(false);
        creature->mode = c.attacking ? "Attack" : "Patrol";
        // Facing is read from the rig, so the turn goes there and not on the creature node.
        creature->model.rig->set_rotation({0.0f, c.yaw, 0.0f});
        if (c.sun > 0.0) {
            creature->set_meta("ra_time", c.sun);
        }
        // Rows use creatures with different health, so the loss is measured from each one's own
        // starting value.
        const double before = creature->hp;
        creature->hit(10.0);
        EXPECT_NEAR(before - creature->hp, c.taken, 1e-9) << c.name;
    }
}

TEST_F(CreatureDefeatTest, AHitAlarmsTheHostileCreaturesWithinEightMetres) {
    // Off the origin, so the last_seen check below cannot pass on a zero vector.
    stand_at({0.0f, 0.0f, -2.0f});
    // From the struck raptor the near wolf is 5 m away, the far wolf 9 m and the deer 4 m. The
    // deer is the closest of the three, so only its disposition can keep it calm.
    QNCreature* struck = spawn("raptor", "struck", {0.0f, 0.0f, 3.0f});
    QNCreature* near_wolf = spawn("wolf", "near_wolf", {5.0f, 0.0f, 3.0f});
    QNCreature* far_wolf = spawn("wolf", "far_wolf", {9.0f, 0.0f, 3.0f});
    QNCreature* deer = spawn("deer", "near_deer", {-4.0f, 0.0f, 3.0f});
    for (QNCreature* c : {struck, near_wolf, far_wolf, deer}) {
        c->set_physics_process(false);
    }
    struck->hit(5.0);
    EXPECT_TRUE(near_wolf->aggro);
    EXPECT_EQ(near_wolf->memory, 7.0);
    EXPECT_EQ(near_wolf->last_seen, glm::vec3(0.0f, 0.0f, -2.0f));
    EXPECT_FALSE(far_wolf->aggro);
    EXPECT_FALSE(deer->aggro) << "only the hostile answer";
}

TEST_F(CreatureDefeatTest, KnockBackIsWeakerForEliteRows) {
    struct Case {
        const char* key;
        float push;
    };
    const std::vector<Case> cases = {{"raptor", 3.6f}, {"elite", 2.4f}, {"guardian", 3.6f}};
    float x = 0.0f;
    for (const Case& c : cases) {
        x += 20.0f;
        stand_at({x, 0.0f, 0.0f});
        // An offset of 3 and 4 gives a distance of 5 and the direction (0.6, 0.8). A push of 3.6
        // therefore splits into 2.16 and 2.88, the elite's 2.4 into 1.44 and 1.92.
        QNCreature* creature = spawn(c.key, std::string("pushed_") + c.key, {x + 3.0f, 0.0f, 4.0f});
        creature->set_physics_process(false);
        // Were the new push added to this one, z would end at -9 + 2.88 = -6.12 instead of 2.88.
        creature->hit_push = {0.0f, 0.0f, -9.0f};
        creature->hit(1.0);
        EXPECT_NEAR(creature->hit_push.x, c.push * 0.6f, 1e-5) << c.key;
        EXPECT_NEAR(creature->hit_push.z, c.push * 0.8f, 1e-5) << c.key << ": replaces the push in progress";
    }
}

TEST_F(CreatureDefeatTest, ADefeatCreditsThePlayerOnceLeavesABagAndFreesTheCreatureLater) {
    game->state["world_time"] = 100.0;
    const int64_t coins = engine::int_field(game->state, "coins");
    QNCreature* raptor = spawn("raptor", "felled_raptor", {0.0f, 0.0f, 4.0f});
    // The raw pointer dangles once the creature is freed; this reference turns null instead, so
    // the later checks on its lifetime go through it.
    const engine::NodeRef<QNCreature> watch(raptor);
    // Far more than the raptor's 60 health, yet health stops at 0 and does not go negative.
    raptor->hit(1000.0);
    EXPECT_TRUE(raptor->dead);
    EXPECT_EQ(raptor->hp, 0.0);
    EXPECT_EQ(raptor->get_collision_layer(), 0u);
    EXPECT_EQ(raptor->get_collision_mask(), 0u);
    // The respawn time is an absolute world time: 100 at the defeat plus 360.
    EXPECT_EQ(engine::float_field(engine::field(game->state, "regen"), "felled_raptor"), 460.0);
    EXPECT_EQ(times_listed("loot", "felled_raptor"), 1);
    EXPECT_EQ(times_listed("dead", "felled_raptor"), 1);
    EXPECT_EQ(engine::int_field(game->state, "coins"), coins + 12);
    // Taken after the fatal blow, whose own label is included; the second hit must not add
    // another.
    const size_t texts = floating_texts().size();

    raptor->hit(10.0);
    EXPECT_EQ(times_listed("dead", "felled_raptor"), 1) << "a defeat counts once";
    EXPECT_EQ(engine::int_field(game->state, "coins"), coins + 12);
    EXPECT_EQ(floating_texts().size(), texts);

    // run rounds to whole steps: 28 here, then 168 and 9. That puts the checks at about 0.47 s,
    // 3.27 s and 3.42 s after the defeat, the last two on either side of the removal.
    run(0.47);
    ASSERT_NE(watch.get(), nullptr);
    EXPECT_NEAR(raptor->model.rig->rotation().z, 0.48f * glm::pi<float>(), 1e-3);
    run(2.8);
    ASSERT_NE(watch.get(), nullptr) << "lies still, then shrinks";
    EXPECT_LT(raptor->model.rig->scale().x, 1.0f);
    run(0.15);
    EXPECT_EQ(watch.get(), nullptr) << "freed 3.35 s after its defeat";
    ASSERT_EQ(world->enemies.size(), 1u);
    EXPECT_EQ(world->enemies.front().get(), nullptr) << "the list keeps an entry that users skip";
}

TEST_F(CreatureDefeatTest, OnlyALivingCreatureInTheTreeCanStillBeReachedByAHit) {
    QNCreature* standing = spawn("raptor", "standing_raptor", {0.0f, 0.0f, 4.0f});
    QNCreature* felled = spawn("raptor", "felled_raptor", {2.0f, 0.0f, 4.0f});
    QNCreature* going = spawn("raptor", "going_raptor", {4.0f, 0.0f, 4.0f});
    QNCreature* taken = spawn("raptor", "taken_raptor", {6.0f, 0.0f, 4.0f});
    felled->hit(1000.0);
    // Only queued: with no step run before the checks, the node still exists and still sits in the
    // tree.
    going->queue_free();
    // remove_child hands over ownership. Holding the result keeps the node alive through the loop;
    // discarding it would destroy the creature and leave taken dangling.
    const std::unique_ptr<engine::Node> out = taken->get_parent()->remove_child(taken);
    engine::Node* plain = world->zone->add_new<engine::Node3D>();
    struct Case {
        const char* name;
        engine::Node* node;
        bool reached;
    };
    for (const Case& c : {Case{"standing", standing, true}, Case{"defeated", felled, false},
                          Case{"queued to be freed", going, false}, Case{"out of the tree", taken, false},
                          Case{"not a creature", plain, false}, Case{"nothing", nullptr, false}}) {
        EXPECT_EQ(QNCreature::live(c.node), c.reached ? c.node : nullptr) << c.name;
    }
}

TEST_F(CreatureDefeatTest, AnEventCreaturesDefeatGivesTheEventsCoins) {
    const int64_t coins = engine::int_field(game->state, "coins");
    // The last argument ties the creature to event 0, where the default of -1 means none. The same
    // kind of raptor then pays 18 coins instead of 12.
    QNCreature* raptor = spawn("raptor", "event_raptor_0", {0.0f, 0.0f, 4.0f}, 0);
    raptor->hit(1000.0);
    EXPECT_EQ(engine::int_field(game->state, "coins"), coins + 18);
}

TEST_F(CreatureDefeatTest, APortRaiderFelledBeyondTheHarbourLineAdvancesThePortContract) {
    struct Case {
        const char* id;
        float x;
        bool advances;
    };
    // The second row fails on position alone and the third on its id alone, so both conditions are
    // needed. The line lies somewhere between x = 210 and x = 230.
    const std::vector<Case> cases = {
        {"v33_raider_1", 230.0f, true}, {"v33_raider_2", 210.0f, false}, {"raider_3", 230.0f, false}};
    for (const Case& c : cases) {
        // Written anew for every row, so progress from an earlier raider cannot count towards the
        // next.
        game->state["v34_contracts"] = Variant{{"port", {{"active", true}, {"progress", 0}}}};
        stand_at({c.x, 0.0f, -3.0f});
        QNCreature* raider = spawn("raider", c.id, {c.x, 0.0f, 0.0f});
        raider->hit(1000.0);
        EXPECT_EQ(engine::int_field(game->state["v34_contracts"]["port"], "progress"), c.advances ? 1 : 0) << c.id;
    }
}

TEST_F(CreatureDefeatTest, AFallToAnotherCreatureCreditsNobody) {
    game->state["world_time"] = 100.0;
    const int64_t coins = engine::int_field(game->state, "coins");
    QNCreature* victim = spawn("raptor", "infight_victim", {0.0f, 0.0f, 4.0f});
    QNCreature* attacker = spawn("wolf", "infight_attacker", {1.0f, 0.0f, 4.0f});
    victim->set_meta("streamed", true);
    const engine::NodeRef<QNCreature> watch(victim);
    // A negative amount leaves health alone but still counts as a blow: it staggers and records
    // the attacker.
    victim->hostile_damage(-5.0, attacker);
    EXPECT_EQ(victim->hp, 60.0) << "no healing by a negative amount";
    EXPECT_EQ(victim->stagger, 0.2);
    EXPECT_EQ(victim->last_hostile.get(), attacker);
    victim->hostile_damage(100.0, attacker);
    EXPECT_TRUE(victim->dead);
    EXPECT_EQ(victim->get_collision_layer(), 0u);
    EXPECT_EQ(times_listed("loot", "infight_victim"), 0);
    EXPECT_EQ(times_listed("dead", "infight_victim"), 0);
    EXPECT_FALSE(engine::has_field(engine::field(game->state, "regen"), "infight_victim"));
    EXPECT_EQ(engine::int_field(game->state, "coins"), coins);
    // No respawn time goes into the saved state for such a fall; the creature is held back by the
    // brain's cooldown instead.
    EXPECT_TRUE(QNV59CreatureBrain::cooling_down(*game, "infight_victim")) << "felled by another creature";
    const std::vector<std::string> texts = floating_texts();
    // The label shows the whole blow of 100, not the 60 health that was left.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "-100"), texts.end());
    run(3.45);
    EXPECT_EQ(watch.get(), nullptr);
}

TEST_F(CreatureDefeatTest, TheSunMarkStrikesWhenItRunsOut) {
    QNCreature* raptor = spawn("raptor", "sunlit", {0.0f, 0.0f, 12.0f});
    raptor->defn["disposition"] = "domestic";
    raptor->set_meta("ra_time", 0.1);
    raptor->set_meta("ra_power", 20.0);
    // Three steps, or 0.05 s, use up half of the mark's 0.1 s, so nothing has struck yet. The six
    // steps that follow carry it past zero.
    run(0.05);
    EXPECT_EQ(raptor->hp, 60.0);
    run(0.1);
    // The full power of 20 comes off: 60 - 20 = 40. With the marked creature's extra fifth it
    // would have been 24, leaving 36.
    EXPECT_EQ(raptor->hp, 40.0) << "lands at 100 % once the mark has run out";
}

} // namespace
