// Creature infighting: which creatures may fight and on whose side, the opponent the scan chooses against the
// player's pull, how long a choice holds, the rotating scan, the chasing slots around the player, the delayed
// blow, and the cooldown of a creature felled by another, which every spawner respects. A started solo game on
// a flat floor, driven by fixed steps on an injected clock.
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <gtest/gtest.h>

#include "engine/core/clock.h"
#include "engine/core/scene_tree.h"
#include "game/core/game.h"
#include "game/creatures/creature.h"
#include "game/creatures/v59_creature_brain.h"
#include "game/player/player.h"
#include "game/root/singletons.h"
#include "game/world/world.h"
#include "tests/support/game_tree.h"
#include "tests/support/test_env.h"

namespace {

using engine::Variant;

constexpr double STEP = 1.0 / 60.0;
// The wolf's blow of 8 and reach of 1.7 in the first era; a brain's blow is 0.65 of it.
constexpr double WOLF_BLOW = 8.0 * 0.65;

// Each test gets a fresh tree, world and clock. Tests either call the brain's static functions
// directly on creatures that stand still, or let chosen creatures think and drive the tree with
// run(). The player's own physics is off, so it stays wherever stand_at() puts it.
class BrainTest : public ::testing::Test {
protected:
    testing_env::UserDir user_dir;
    // Must be declared before tree, whose options take this clock, and before start_ms, which
    // reads it: members are initialised in the order they are declared.
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
    engine::SceneTree tree{engine::SceneTreeOptions{.user_args = {}, .headless = true, .clock = clock}};
    Game* game = nullptr;
    QNWorld* world = nullptr;
    // The sum of all steps so far. run() derives the wall time from this total and start_ms, so
    // rounding to whole milliseconds does not pile up. Adding a rounded 17 ms per step would make
    // 60 steps last 1.02 s.
    double elapsed = 0.0;
    const int64_t start_ms = clock->unix_time_ms();

    void SetUp() override {
        singletons::add_all(tree);
        game = tree.find<Game>();
        ASSERT_NE(game, nullptr);
        game->started = true;
        game->state["stage"] = 20;
        game->state["hp"] = 100.0;
        world = testing_env::add_idle_world(tree);
        world->player->set_physics_process(false);
        // The box is 1 m thick and centred at y = -0.5, so its top face lies at y = 0, the height
        // at which creatures and walls are placed.
        world->solid({0.0f, -0.5f, 0.0f}, {240.0f, 1.0f, 240.0f}, engine::Color::hex("707070"), false);
        // Fifty metres from the origin, where most cases put their creatures, so the player is far
        // off unless a test moves it closer.
        stand_at({0.0f, 0.0f, -50.0f});
    }
    // The table of felled creatures is reached through a static function and so outlives this
    // fixture's tree. Without the clearing, rows of one test would count in the next, for instance
    // in the one that fills the table to exactly 256.
    void TearDown() override { QNV59CreatureBrain::runtime_defeated().clear(); }

    QNPlayer& player() { return *world->player.get(); }
    void stand_at(const glm::vec3& p) { world->player->set_global_position(p); }
    // Wall time in seconds, as set by run(). This is the time handed to target() and the scale on
    // which the tests write the v59_* time marks.
    double now() const { return clock->unix_time(); }
    // A creature as the chunk streamer places it (marked streamed), still until a test lets it think.
    QNCreature* spawn(const std::string& key, const std::string& id, const glm::vec3& at, bool thinking = false) {
        // The cast yields null both when the world refuses the spawn and when it returns some
        // other kind of node. EXPECT_NE reports that but carries on, hence the check before the
        // pointer is used.
        auto* c = dynamic_cast<QNCreature*>(world->spawn_creature(key, id, at, -1, true));
        EXPECT_NE(c, nullptr) << key << " " << id;
        if (c != nullptr) {
            // Position and home are both set to the requested point after the spawn, so the
            // distances named in the cases are measured from exactly there.
            c->set_global_position(at);
            c->home = at;
            c->set_meta("streamed", true);
            // With physics processing off the creature does not act in the tree's steps, so a test
            // can ask the brain at moments of its own choosing. Pass true for a creature that has
            // to chase and strike by itself.
            c->set_physics_process(thinking);
        }
        return c;
    }
    // A wall of world geometry standing on the floor; its collider, which a case frees after it.
    engine::CollisionObject3D* wall(const glm::vec3& centre, const glm::vec3& size) {
        // The given centre is that of the wall's base. Half the height is added because solid()
        // takes the middle of the box, as the floor shows: a wall 3 m high at y = 0 gets its
        // middle at y = 1.5.
        return world->solid(centre + glm::vec3(0.0f, size.y * 0.5f, 0.0f), size, engine::Color::hex("505050"), false);
    }
    // Fixed steps of that many seconds, the clock going along.
    void run(double seconds) {
        // The added half rounds to the nearest whole step: 0.7 s gives 42 steps and run(STEP)
        // gives one. A bare cast would lose a step whenever the quotient came out just under a
        // whole number.
        const int steps = static_cast<int>(seconds / STEP + 0.5);
        for (int i = 0; i < steps; ++i) {
            // Both clocks move before tree.step(), so code run in the step already sees the new
            // time. The cast cuts 16666.67 to 16666 microseconds, which leaves this clock 40
            // microseconds short after 60 steps, while the wall time below stays on the total.
            clock->advance_usec(static_cast<int64_t>(STEP * 1e6));
            elapsed += STEP;
            clock->set_unix_time_ms(start_ms + static_cast<int64_t>(std::llround(elapsed * 1000.0)));
            tree.step(STEP);
        }
    }
};

// The refused cases differ from the accepted wolf in one respect each, either the kind or id it is
// spawned with or a change made afterwards. Note that an event id of 0 already counts as belonging
// to an event.
TEST_F(BrainTest, OnlyStreamedHostileMovingCreaturesOutsideEventsAndBossKindsTakePart) {
    struct Case {
        const char* name;
        const char* key;
        std::string id;
        std::function<void(QNCreature&)> change;
        bool eligible;
    };
    const auto none = [](QNCreature&) {};
    const std::vector<Case> cases = {
        {"a streamed wolf", "wolf", "e_wolf", none, true},
        {"a streamed raider", "raider", "e_raider", none, true},
        {"placed by a quest", "wolf", "e_quest", [](QNCreature& c) { c.remove_meta("streamed"); }, false},
        {"streamed mark false", "wolf", "e_false", [](QNCreature& c) { c.set_meta("streamed", false); }, false},
        {"dead", "wolf", "e_dead", [](QNCreature& c) { c.dead = true; }, false},
        {"an event creature", "wolf", "e_event", [](QNCreature& c) { c.event_id = 0; }, false},
        {"a story event id", "wolf", "v33_event_wolf", none, false},
        {"a dragon", "dragon", "e_dragon", none, false},
        {"a trex", "trex", "e_trex", none, false},
        {"the spider queen", "spider_queen", "e_queen", none, false},
        {"a guardian", "guardian", "e_guardian", none, false},
        {"a defensive boar", "boar", "e_boar", none, false},
        {"no disposition", "wolf", "e_plain", [](QNCreature& c) { c.defn.erase("disposition"); }, false},
        {"a disposition not exactly hostile", "wolf", "e_loud",
         [](QNCreature& c) { c.defn["disposition"] = "Hostile"; }, false},
        {"a stationary plant", "carnivore", "e_plant", none, false},
    };
    for (const Case& c : cases) {
        QNCreature* creature = spawn(c.key, c.id, {0.0f, 0.0f, 0.0f});
        ASSERT_NE(creature, nullptr) << c.name;
        // Applied after the spawn, so it overrides what spawn() has set, such as the streamed
        // mark.
        c.change(*creature);
        EXPECT_EQ(QNV59CreatureBrain::eligible(creature), c.eligible) << c.name;
        creature->queue_free();
        // The step lets the queued release take effect before the next creature is placed on the
        // same spot.
        run(STEP);
    }
    QNCreature* freed = spawn("wolf", "e_freed", {0.0f, 0.0f, 0.0f});
    // No step follows, so the creature is still in memory and the pointer can be passed. The brain
    // has to turn it down because its release is already queued.
    freed->queue_free();
    EXPECT_FALSE(QNV59CreatureBrain::eligible(freed)) << "being freed";
    EXPECT_FALSE(QNV59CreatureBrain::eligible(nullptr));
}

// Shape decides before kind. The robot stands in the list twice: with human shape it belongs to
// the machines, without it to a side named after its own key, wild_robot.
TEST_F(BrainTest, HumanoidMachinesRaidersAndEachAnimalSpeciesAreSides) {
    struct Case {
        const char* key;
        bool humanoid;
        const char* faction;
    };
    const std::vector<Case> cases = {
        {"raider", true, "raiders"},    {"soldier", true, "raiders"}, {"archer", true, "raiders"},
        {"elite", true, "machines"},    {"robot", true, "machines"},  {"drone", true, "machines"},
        {"medicbot", true, "machines"}, {"wolf", false, "wild_wolf"}, {"raptor", false, "wild_raptor"},
        {"robot", false, "wild_robot"},
    };
    int n = 0;
    for (const Case& c : cases) {
        QNCreature* creature = spawn(c.key, "side_" + std::to_string(n++), {0.0f, 0.0f, 0.0f});
        ASSERT_NE(creature, nullptr) << c.key;
        // Overwrites what the creature was spawned with, so that the case alone decides the shape.
        creature->humanoid = c.humanoid;
        EXPECT_EQ(QNV59CreatureBrain::faction(*creature), c.faction) << c.key << (c.humanoid ? " of human shape" : "");
        creature->queue_free();
    }
}

// One actor wolf at the origin and one candidate; the player, the sight and the last attack as each case says.
TEST_F(BrainTest, TheScanWeighsANeighbourAgainstThePlayersPull) {
    // The player stands at (0, 0, player_z) and the candidate at (0, 0, distance), on opposite
    // sides of the actor. attacked_ago is in seconds, and chosen says whether the scan must return
    // the candidate.
    struct Case {
        const char* name;
        const char* key;
        float distance;
        float player_z;
        bool clear_sight;
        double attacked_ago;
        bool walled;
        bool chosen;
    };
    // Marks a case without an earlier attack. The loop then writes neither the attacker nor the
    // time of its blow.
    constexpr double NEVER = 1e9;
    // Rows are meant to be read in pairs that differ in one value. The plain neighbour at 3 m
    // loses to a seen player at 10 m but wins once sight is lost, or once it struck 1 s ago. The
    // distances of 16.5 m and 15.5 m lie on either side of the scan's range.
    const std::vector<Case> cases = {
        {"player far, lost from sight", "raider", 5.0f, -50.0f, false, NEVER, false, true},
        {"one of its own species", "wolf", 5.0f, -50.0f, false, NEVER, false, false},
        {"player near and seen outweighs a plain neighbour", "raider", 3.0f, -10.0f, true, NEVER, false, false},
        {"even a far seen player outweighs a plain neighbour", "raider", 3.0f, -50.0f, true, NEVER, false, false},
        {"a lost player tips it", "raider", 3.0f, -10.0f, false, NEVER, false, true},
        {"a fresh attacker tips it", "raider", 3.0f, -10.0f, true, 1.0, false, true},
        {"an attack 3.5 s ago is no longer fresh", "raider", 3.0f, -10.0f, true, 3.5, false, false},
        {"beyond 16 m", "raider", 16.5f, -50.0f, false, NEVER, false, false},
        {"within 16 m", "raider", 15.5f, -50.0f, false, NEVER, false, true},
        {"behind a wall", "raider", 6.0f, -50.0f, false, NEVER, true, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A number of its own in the ids keeps the creatures of one case apart from those of the
        // case before.
        const std::string tag = std::to_string(n++);
        stand_at({0.0f, 0.0f, c.player_z});
        QNCreature* actor = spawn("wolf", "scan_actor_" + tag, {0.0f, 0.0f, 0.0f});
        QNCreature* other = spawn(c.key, "scan_other_" + tag, {0.0f, 0.0f, c.distance});
        // Halfway between the two and 6 m wide, so it crosses the straight line from actor to
        // candidate. At 6 m apart that case is well inside the scan's range, which leaves the wall
        // as the reason for the refusal.
        engine::CollisionObject3D* between =
            c.walled ? wall({0.0f, 0.0f, c.distance * 0.5f}, {6.0f, 3.0f, 0.4f}) : nullptr;
        run(STEP);
        // Written after the step and right before the question, so the scan works with the case's
        // value and not with one left by the step.
        actor->clear_sight = c.clear_sight;
        if (c.attacked_ago < NEVER) {
            actor->last_hostile.reset(other);
            // The time mark goes with last_hostile: the brain weighs an attacker by how long ago
            // it struck, so the case sets both by hand instead of dealing a blow.
            actor->set_meta("v59_last_hostile_at", now() - c.attacked_ago);
        }
        QNCreature* foe = QNV59CreatureBrain::target(*actor, player(), now());
        EXPECT_EQ(foe, c.chosen ? other : nullptr) << c.name;
        if (c.chosen) {
            // The choice is also stored on the actor, which is what lets later calls hold it
            // without a new scan.
            EXPECT_EQ(actor->hostile_target.get(), other) << c.name;
        }
        // The others of this case leave the scan of the next.
        world->enemies.clear();
        actor->queue_free();
        other->queue_free();
        if (between != nullptr) {
            between->queue_free();
        }
        run(STEP);
    }
}

TEST_F(BrainTest, AChoiceHoldsBrieflyThePausesFollowAndAPlayersHitOrNearnessTakesItAway) {
    QNCreature* wolf = spawn("wolf", "hold_wolf", {0.0f, 0.0f, 0.0f});
    QNCreature* raider = spawn("raider", "hold_raider", {0.0f, 0.0f, 4.0f});
    run(STEP);
    ASSERT_EQ(QNV59CreatureBrain::target(*wolf, player(), now()), raider);
    struct Case {
        const char* name;
        double after;
        QNCreature* expected;
    };
    // Asked again after each wait, in order, from the choice on.
    const std::vector<Case> timeline = {
        {"held at 1 s", 1.0, raider},
        {"held at 1.45 s", 0.45, raider},
        {"dropped after 1.5 s, no search before 6.5 s", 0.15, nullptr},
        {"still no search at 6.4 s", 4.8, nullptr},
        {"searched again after 6.5 s", 0.2, raider},
    };
    // The waits add up: the questions come 1.0, 1.45, 1.6, 6.4 and 6.6 s after the first choice,
    // just before and after the ends at 1.5 and 6.5 s. The last one makes a new choice, and the
    // checks down to the hit all happen at that same instant.
    for (const Case& c : timeline) {
        run(c.after);
        EXPECT_EQ(QNV59CreatureBrain::target(*wolf, player(), now()), c.expected) << c.name;
    }
    // The player close by and in sight takes the held opponent's place.
    stand_at({1.0f, 0.0f, -3.0f});
    EXPECT_EQ(QNV59CreatureBrain::target(*wolf, player(), now()), nullptr) << "player within 5 m in sight";
    stand_at({0.0f, 0.0f, -50.0f});
    // No time has passed since the refusal, so the near player sets the opponent aside without
    // ending the hold.
    EXPECT_EQ(QNV59CreatureBrain::target(*wolf, player(), now()), raider) << "the player gone, held again";
    // An opponent more than 20 m away is no longer held.
    raider->set_global_position({0.0f, 0.0f, 20.5f});
    EXPECT_EQ(QNV59CreatureBrain::target(*wolf, player(), now()), nullptr) << "beyond 20 m";
    raider->set_global_position({0.0f, 0.0f, 19.5f});
    // 19.5 m is beyond the 16 m within which a scan accepts a neighbour, so the raider can be
    // returned here because it is still held, not because it was found anew.
    EXPECT_EQ(QNV59CreatureBrain::target(*wolf, player(), now()), raider) << "within 20 m";
    raider->set_global_position({0.0f, 0.0f, 4.0f});

    // A player's hit drops the opponent at once and keeps others off for 2 s, even once another creature's blow
    // has cleared the pause.
    wolf->hit(1.0);
    EXPECT_EQ(QNV59CreatureBrain::target(*wolf, player(), now()), nullptr) << "just hit by the player";
    run(1.0);
    // The blow comes 1 s after the player's hit and lifts the pause between searches, which would
    // otherwise run on for several seconds. What still holds the wolf back at 1.9 s is the
    // player's hit alone, and at 2.1 s that is over too.
    wolf->hostile_damage(1.0, raider);
    run(0.9);
    EXPECT_EQ(QNV59CreatureBrain::target(*wolf, player(), now()), nullptr) << "within 2 s of the hit";
    run(0.2);
    EXPECT_EQ(QNV59CreatureBrain::target(*wolf, player(), now()), raider) << "2 s after the hit";
}

// The raider at 4 m wins the first scan over the elite at 6 m. When the elite strikes, its fresh
// blow has to outweigh the shorter distance as well as end the pause.
TEST_F(BrainTest, AnotherCreaturesBlowClearsThePauseSoTheVictimAnswersItsAttacker) {
    QNCreature* wolf = spawn("wolf", "answer_wolf", {0.0f, 0.0f, 0.0f});
    QNCreature* raider = spawn("raider", "answer_raider", {0.0f, 0.0f, 4.0f});
    QNCreature* elite = spawn("elite", "answer_elite", {0.0f, 0.0f, 6.0f});
    run(STEP);
    ASSERT_EQ(QNV59CreatureBrain::target(*wolf, player(), now()), raider) << "the nearer neighbour";
    run(2.0);
    EXPECT_EQ(QNV59CreatureBrain::target(*wolf, player(), now()), nullptr) << "no search for 6.5 s";
    wolf->hostile_damage(2.0, elite);
    // Longer than the 0.65 s between two scans, yet short enough for the blow to count as fresh.
    run(0.7);
    EXPECT_EQ(QNV59CreatureBrain::target(*wolf, player(), now()), elite) << "its fresh attacker at once";
}

// A scan covers part of the enemies list, so its cost does not grow with the list. The cursor is
// kept on the creature as metadata, and starts at a place derived from its id, so different
// creatures can start at different places.
TEST_F(BrainTest, EachScanLooksAtSixEntriesFromItsCursorAndMovesItOnBySix) {
    QNCreature* wolf = spawn("wolf", "cursor_wolf", {0.0f, 0.0f, 0.0f});
    QNCreature* raider = spawn("raider", "cursor_raider", {0.0f, 0.0f, 4.0f});
    constexpr size_t SIZE = 14;
    const size_t first = QNCreature::spread("cursor_wolf", SIZE);
    // The raider waits just past the first window; the other entries are freed places.
    run(STEP);
    world->enemies.assign(SIZE, engine::NodeRef<engine::Node>());
    // Entries first to first + 5 make up the first window, so this is the first one outside it.
    // With first = 10 the raider lands at 16 % 14 = 2, which also shows the wrap past the end of
    // the list.
    world->enemies[(first + 6) % SIZE].reset(raider);
    // The time is passed to target() by hand, so the scans can be spaced without stepping the
    // tree.
    double t = now();
    EXPECT_EQ(QNV59CreatureBrain::target(*wolf, player(), t), nullptr) << "outside the first six";
    // The cursor moves on although nothing was found. If it stayed, the raider would remain out of
    // view however often the wolf looked.
    EXPECT_EQ(engine::to_int(wolf->get_meta("v59_scan_cursor")), static_cast<int64_t>((first + 6) % SIZE));
    EXPECT_EQ(QNV59CreatureBrain::target(*wolf, player(), t + 0.6), nullptr) << "next scan not before 0.65 s";
    EXPECT_EQ(QNV59CreatureBrain::target(*wolf, player(), t + 0.7), raider) << "the second window";
    // The raider was the first entry of this window, yet the cursor still moves by the full six.
    // With first = 10 it now stands at 22 % 14 = 8.
    EXPECT_EQ(engine::to_int(wolf->get_meta("v59_scan_cursor")), static_cast<int64_t>((first + 12) % SIZE));
}

// approach() returns the point to walk to, not a direction. With the player at the origin that
// point is simply the slot's direction times the spacing.
TEST_F(BrainTest, ChasersSpreadToSlotsAroundThePlayerByTheirIds) {
    stand_at({0.0f, 0.0f, 0.0f});
    player().yaw = 0.0f;
    // Facing -z; slots turn it by pi/2, -pi/2, pi and 0.75 pi.
    const float r = std::sqrt(0.5f);
    // Indexed by slot. Slot 0 is the zero vector, so its chasers head straight for the player
    // whatever the spacing. The last slot turns by 135 degrees, hence the two components of
    // sqrt(0.5).
    const std::vector<glm::vec3> slot_direction = {
        {0.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {-r, 0.0f, r}};
    struct Case {
        float distance;
        float spacing;
    };
    // Spacing min(4.5, max(1.6, distance x 0.45)); within max(2, the wolf's reach 1.7) the player's own place.
    const std::vector<Case> cases = {{1.9f, 0.0f}, {3.0f, 1.6f}, {6.0f, 2.7f}, {20.0f, 4.5f}};
    // Records which slots the 40 ids fall on, so that the check at the end can prove that no
    // direction went untested.
    std::vector<bool> slot_seen(QNV59CreatureBrain::SLOTS, false);
    for (int n = 0; n < 40; ++n) {
        const std::string id = "slot_" + std::to_string(n);
        const uint32_t slot = QNCreature::spread(id, QNV59CreatureBrain::SLOTS);
        slot_seen[slot] = true;
        // 3 m gives 1.35, raised to 1.6; 6 m gives 2.7 as it is; 20 m gives 9, cut to 4.5. At 1.9
        // m the spacing of 0 stands for the player's own place in any slot.
        for (const Case& c : cases) {
            QNCreature* wolf = spawn("wolf", id, {c.distance, 0.0f, 0.0f});
            const glm::vec3 to = QNV59CreatureBrain::approach(*wolf, player());
            const glm::vec3 expected = slot_direction[slot] * c.spacing;
            EXPECT_NEAR(glm::distance(to, expected), 0.0f, 1e-4f) << id << " slot " << slot << " at " << c.distance;
            world->enemies.clear();
            wolf->queue_free();
            run(STEP);
        }
    }
    for (size_t slot = 0; slot < slot_seen.size(); ++slot) {
        EXPECT_TRUE(slot_seen[slot]) << "no id of slot " << slot;
    }
}

// A chaser that simply stopped at its slot would stay 2.3 m from the player, farther than its
// reach of 1.7 m, and would not strike. The test asks for the loss of health that results when it
// goes on closing in.
TEST_F(BrainTest, AChaserThatReachedItsSlotClosesInAndStrikes) {
    stand_at({0.0f, 0.0f, 0.0f});
    player().yaw = 0.0f;
    // Slot 3 lies behind the player (+z); 2.3 m out the slot is 1.6 m out, within the steering's stop distance.
    std::string id;
    // Tries numbered ids until one falls on slot 3. The id stays empty after a miss, which is also
    // what keeps the loop going.
    for (int n = 0; id.empty(); ++n) {
        const std::string candidate = "closer_" + std::to_string(n);
        id = QNCreature::spread(candidate, QNV59CreatureBrain::SLOTS) == 3 ? candidate : "";
    }
    // 2.3 m is just over the 2 m within which the slot is dropped, so the slot is in force at the
    // start: 2.3 x 0.45 is raised to 1.6, which leaves it 0.7 m from the wolf.
    QNCreature* wolf = spawn("wolf", id, {0.0f, 0.0f, 2.3f}, true);
    wolf->cooldown = 0.0;
    run(3.0);
    EXPECT_LT(engine::float_field(game->state, "hp"), 100.0) << "struck the player";
}

// resolve_hit() is called directly, as if the blow's delay had just run out. The conditions
// therefore have to hold at the moment of landing, whatever was true when the blow began.
TEST_F(BrainTest, TheDelayedBlowLandsOnlyInReachInSightUnpausedAndWhileBothStillFight) {
    struct Case {
        const char* name;
        float apart;
        std::function<void(QNCreature& attacker, QNCreature& victim)> change;
        bool lands;
    };
    // Declared ahead of the cases because the wall case's lambda stores its collider here by
    // reference. The loop frees it and sets it back to null, so the next case does not free it
    // again.
    engine::CollisionObject3D* between = nullptr;
    const auto none = [](QNCreature&, QNCreature&) {};
    const std::vector<Case> cases = {
        {"in reach", 2.0f, none, true},
        {"beyond the reach", 2.4f, none, false},
        {"behind a wall", 2.0f,
         [&](QNCreature&, QNCreature&) {
             between = wall({0.0f, 0.0f, 1.0f}, {4.0f, 3.0f, 0.3f});
         },
         false},
        {"paused", 2.0f, [this](QNCreature&, QNCreature&) { game->paused = true; }, false},
        {"the attacker just hit by the player", 2.0f,
         [this](QNCreature& a, QNCreature&) { a.set_meta("v59_player_hit", now() - 1.0); }, false},
        {"the player's hit long ago", 2.0f,
         [this](QNCreature& a, QNCreature&) { a.set_meta("v59_player_hit", now() - 2.5); }, true},
        {"the victim no longer eligible", 2.0f, [](QNCreature&, QNCreature& v) { v.remove_meta("streamed"); }, false},
        {"the attacker dead", 2.0f, [](QNCreature& a, QNCreature&) { a.dead = true; }, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string tag = std::to_string(n++);
        QNCreature* attacker = spawn("wolf", "blow_wolf_" + tag, {0.0f, 0.0f, 0.0f});
        QNCreature* victim = spawn("raider", "blow_raider_" + tag, {0.0f, 0.0f, c.apart});
        // The change comes before the step and the blow after it, so the times written by the two
        // player-hit cases are one step older when they are checked: about 1.02 s and 2.52 s, on
        // either side of the 2 s limit.
        c.change(*attacker, *victim);
        run(STEP);
        const double before = victim->hp;
        // The reach passed in is 2.25 m, which puts the cases at 2.0 m inside it and the one at
        // 2.4 m outside.
        QNV59CreatureBrain::resolve_hit(engine::NodeRef<QNCreature>(attacker), engine::NodeRef<engine::Node>(victim),
                                        WOLF_BLOW, 1.7 + 0.55);
        EXPECT_NEAR(before - victim->hp, c.lands ? WOLF_BLOW : 0.0, 1e-9) << c.name;
        // A blow that fails must not name an attacker either, since a recent attacker gains weight
        // in the victim's next scan.
        EXPECT_EQ(victim->last_hostile.get() == attacker, c.lands) << c.name;
        // Undone here because the game is shared by all cases; left paused, it would make the
        // later blows fail for the wrong reason.
        game->paused = false;
        world->enemies.clear();
        attacker->queue_free();
        victim->queue_free();
        if (between != nullptr) {
            between->queue_free();
            between = nullptr;
        }
        run(STEP);
    }
    // Gone creatures are handed over as empty references.
    QNV59CreatureBrain::resolve_hit({}, {}, WOLF_BLOW, 2.0);
}

// A row is stored under character, era and creature id, joined by colons, together with the world
// time of the fall. Marked at 100, the creature cools down until 280, and 280 itself is already
// free.
TEST_F(BrainTest, AFelledCreatureCoolsDownPerCharacterAndEraForThreeMinutesOfWorldTime) {
    game->state.erase("player_id");
    game->state["world_time"] = 100.0;
    EXPECT_EQ(QNV59CreatureBrain::defeat_key(*game, "j_wolf1"), "solo:0:j_wolf1");
    QNV59CreatureBrain::mark_defeated(*game, "j_wolf1");
    struct Case {
        const char* name;
        Variant player_id;
        int era;
        double world_time;
        bool cooling;
    };
    // The order matters. Asking under another character or era leaves the row alone, as the later
    // solo case shows. The question at 280 removes it, and the last case proves this by going back
    // to 150, where a surviving row would still count.
    const std::vector<Case> cases = {
        {"at once", Variant(), 0, 100.0, true},
        {"just before three minutes", Variant(), 0, 279.9, true},
        {"another character", Variant("p2"), 0, 150.0, false},
        {"another era", Variant(), 1, 150.0, false},
        {"an empty player id is solo", Variant(""), 0, 150.0, true},
        {"after three minutes", Variant(), 0, 280.0, false},
        {"and the row is gone", Variant(), 0, 150.0, false},
    };
    for (const Case& c : cases) {
        // A null Variant stands for a state without any player_id, which is not the same as the
        // empty text tested further down, though both lead to solo.
        if (c.player_id.is_null()) {
            game->state.erase("player_id");
        } else {
            game->state["player_id"] = c.player_id;
        }
        game->state["era"] = c.era;
        game->state["world_time"] = c.world_time;
        EXPECT_EQ(QNV59CreatureBrain::cooling_down(*game, "j_wolf1"), c.cooling) << c.name;
    }
    game->state.erase("player_id");
    game->state["era"] = 0;

    // A row from a later world time than now (another save) counts for nothing and goes.
    game->state["world_time"] = 500.0;
    QNV59CreatureBrain::mark_defeated(*game, "later");
    game->state["world_time"] = 10.0;
    EXPECT_FALSE(QNV59CreatureBrain::cooling_down(*game, "later"));
    // The lookup itself removes the row. Kept, it would begin to block the creature again once
    // this world's time reached 500.
    EXPECT_FALSE(QNV59CreatureBrain::runtime_defeated().holds("solo:0:later"));

    game->state["player_id"] = "p7";
    game->state["era"] = 3;
    EXPECT_EQ(QNV59CreatureBrain::defeat_key(*game, "v_raider2"), "p7:3:v_raider2");
}

TEST_F(BrainTest, TheTableKeepsTheLatest256FallsTheOldestInsertedMakingRoom) {
    game->state.erase("player_id");
    // The live table itself, not a copy, so marks made through the brain show up here at once.
    V59DefeatTable& table = QNV59CreatureBrain::runtime_defeated();
    // Fills the table exactly to its limit, with fallen_0 as the oldest row and fallen_255 as the
    // newest.
    for (int i = 0; i < 256; ++i) {
        QNV59CreatureBrain::mark_defeated(*game, "fallen_" + std::to_string(i));
    }
    EXPECT_EQ(table.size(), 256u);
    QNV59CreatureBrain::mark_defeated(*game, "fallen_256");
    EXPECT_EQ(table.size(), 256u);
    EXPECT_FALSE(table.holds("solo:0:fallen_0")) << "the oldest made room";
    EXPECT_TRUE(table.holds("solo:0:fallen_1"));
    EXPECT_TRUE(QNV59CreatureBrain::cooling_down(*game, "fallen_256"));
    // Marked again, the oldest row is itself the one that makes room: it is stored afresh as the newest.
    QNV59CreatureBrain::mark_defeated(*game, "fallen_1");
    // Marking fallen_1 again first takes its old row out, so the size stays at 256 and fallen_2 is
    // not pushed out for it. fallen_2 is then the oldest, which the next mark confirms.
    EXPECT_EQ(table.size(), 256u);
    EXPECT_TRUE(table.holds("solo:0:fallen_2"));
    QNV59CreatureBrain::mark_defeated(*game, "fallen_257");
    EXPECT_FALSE(table.holds("solo:0:fallen_2")) << "the next oldest made room";
    EXPECT_TRUE(table.holds("solo:0:fallen_1"));
}

// The full course of a fight, with the brain run by the creature's own steps: choice, chase, blow,
// pause, second blow, fall, cooldown and return. The raider does not think, so the wolf is the one
// that acts.
TEST_F(BrainTest, TwoSpeciesFightInTheirStepsAndTheFelledOneWaitsThreeMinutesToComeBackWhole) {
    // World time stands still, so that the cooldown's end falls where the test puts it.
    game->set_process(false);
    game->state["world_time"] = 50.0;
    QNCreature* wolf = spawn("wolf", "fight_wolf", {0.0f, 0.0f, 0.0f}, true);
    QNCreature* raider = spawn("raider", "fight_raider", {0.0f, 0.0f, 5.0f});
    wolf->cooldown = 0.0;
    run(0.2);
    EXPECT_EQ(wolf->hostile_target.get(), raider);
    EXPECT_EQ(wolf->mode, "Chase");
    // The raider stands at +5 and the player at -50 on the z axis, so the sign tells whom the wolf
    // is following.
    EXPECT_GT(wolf->global_position().z, 0.0f) << "toward the raider, away from the player";
    const double full = raider->hp;
    // 7.8 points against a blow of 5.2: the first leaves 2.6 and the second fells the raider. The
    // full health is noted beforehand for the comparison at the end.
    raider->hp = WOLF_BLOW * 1.5;
    int rings = 0;
    // Looks after each single step for 2 s, because a ring that came and went between two looks
    // would otherwise be missed.
    for (int i = 0; i < 120; ++i) {
        run(STEP);
        for (const auto& child : world->zone->get_children()) {
            rings += child->name == "WarningRing" ? 1 : 0;
        }
    }
    EXPECT_NEAR(raider->hp, WOLF_BLOW * 0.5, 1e-9) << "one blow";
    EXPECT_EQ(rings, 0) << "no warning ring for a fight between creatures";
    EXPECT_EQ(raider->last_hostile.get(), wolf);
    EXPECT_EQ(engine::float_field(game->state, "hp"), 100.0) << "the player out of it";
    // The choice held 1.5 s; the wolf searches again after 6.5 s and fells the raider.
    for (int i = 0; i < 12 && !raider->dead; ++i) {
        // Up to 6 s more, which with the 2.2 s already run goes past the next search at 6.5 s. The
        // loop ends early once the raider has fallen.
        run(0.5);
    }
    ASSERT_TRUE(raider->dead);
    EXPECT_TRUE(QNV59CreatureBrain::cooling_down(*game, "fight_raider"));
    // World time does not move during this wait, so the cooldown still counts from 50.
    run(4.0);

    const auto comes_back = [this] {
        return world->spawn_creature("raider", "fight_raider", {0.0f, 0.0f, 5.0f}, -1, true);
    };
    // The fall was marked at 50: at 229 only 179 s have gone by, and at 230 the full 180.
    game->state["world_time"] = 229.0;
    EXPECT_EQ(comes_back(), nullptr) << "refused for 180 world seconds";
    game->state["world_time"] = 230.0;
    auto* back = dynamic_cast<QNCreature*>(comes_back());
    ASSERT_NE(back, nullptr);
    run(STEP);
    // The returning raider must not carry over the lowered health with which it was felled.
    EXPECT_DOUBLE_EQ(back->hp, full) << "with full health";
}

// The first and third cases have the player at the same far place and differ in the other
// creature's kind, so species alone explains the peace there. The second and third differ in where
// the player stands.
TEST_F(BrainTest, TwoOfOneSpeciesNeverFightAndAPlayerInSightNearbyKeepsThemOff) {
    struct Case {
        const char* name;
        const char* other;
        glm::vec3 player;
        bool fight;
    };
    const std::vector<Case> cases = {
        {"two wolves", "wolf", {0.0f, 0.0f, -50.0f}, false},
        {"a wolf and a raider, the player near in sight", "raider", {2.0f, 0.0f, -6.0f}, false},
        {"a wolf and a raider, the player far", "raider", {0.0f, 0.0f, -50.0f}, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string tag = std::to_string(n++);
        stand_at(c.player);
        QNCreature* wolf = spawn("wolf", "pair_wolf_" + tag, {0.0f, 0.0f, 0.0f}, true);
        QNCreature* other = spawn(c.other, "pair_other_" + tag, {0.0f, 0.0f, 3.0f});
        const double full = other->hp;
        wolf->cooldown = 0.0;
        // Past a second search, 6.5 s after the first choice.
        run(8.0);
        // The other creature does not think, so a drop in its health shows that the wolf struck
        // it.
        EXPECT_EQ(other->hp < full, c.fight) << c.name;
        world->enemies.clear();
        wolf->queue_free();
        other->queue_free();
        // The wolf may have turned on the player in the case just ended, so the health is restored
        // before the next one.
        game->state["hp"] = 100.0;
        run(STEP);
    }
}

} // namespace
