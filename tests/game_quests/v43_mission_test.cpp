// Private runs on a hosted ledger with an injected clock: the run record's strengths, reward and receipts,
// placement at login and on leaving, the server's attack, spell and recovery checks, the enemies' turn, and the
// request kinds' answers.
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "addons/network/v7_network.h"
#include "engine/core/finite.h"
#include "game/core/game.h"
#include "game/core/records.h"
#include "game/core/v32_profile.h"
#include "game/online/v44_rooms_standin.h"
#include "game/quests/v43_mission.h"
#include "game/quests/v43_missions.h"
#include "game/raids/v18_raid_standin.h"
#include "game/scenery/v39_nexus.h"
#include "tests/game_online/ledger_host.h"

using engine::Variant;

namespace {

constexpr int ANA = 7;
constexpr float INF = std::numeric_limits<float>::infinity();

// Unreadable or non-finite input becomes a vector of infinities, so a missing position can't pass
// for the origin: comparing it with a finite point fails the expectation.
glm::dvec3 at(const Variant& v) {
    return engine::finite_vec3(v).value_or(glm::dvec3(INF));
}

// A player has two positions here. `stand` writes the network row, which the combat and enemy-turn
// tests use; the placement, recovery and exit tests write `account()["position"]` instead. Setting
// the wrong one leaves a test checking a place the server did not read.
class MissionTest : public testing_env::HostedLedgerTest {
protected:
    V7Network* network = nullptr;
    V43Missions* missions = nullptr;
    V18Raid* raid = nullptr;
    // Counts calls of the persistence hook, which runs per step of a verified write and not per
    // save. Tests should therefore compare it with an earlier reading, never with a fixed number
    // of saves.
    int writes = 0;

    // The order matters: the base fixture provides the tree, world and clock, the account must
    // exist before a profile or run can be laid on it, and the run must exist before a test
    // touches its enemies.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(HostedLedgerTest::SetUp());
        network = tree->find<V7Network>();
        missions = &tree->service<V43Missions>();
        raid = &tree->service<V18Raid>();
        const std::string id(64, 'm');
        world->peer_accounts[ANA] = id;
        world->accounts[id] = Variant{{"v32_map", "nexus"},
                                      {"hp", 100.0},
                                      {"coins", 0},
                                      {"weapons", Variant::array({"sword", "bow"})},
                                      {"inventory", Variant{{"arrow", 5}}},
                                      {"discovered_rifts", Variant::array({0, 1, 2, 3, 4, 5})}};
        QNV32Profile::ensure(world->accounts[id]);
        // The last argument is the place to return to when the run ends, not where the run begins:
        // entering sets the account's own position to the spawn.
        QNV43Mission::enter(account(), 0, glm::dvec3(QNV39Nexus::division(0)->center));
        carry("sword");
        stand(glm::dvec3(QNV43Mission::SPAWN));
        // Installed last, so nothing laid above is counted. Returning true lets the write go on; a
        // hook that returns false makes it fail, which the rollback test relies on.
        world->persist_faults.at_step = [this](engine::WriteVerifiedStep) {
            ++writes;
            return true;
        };
    }
    Variant& account() { return *world->account(ANA); }
    // A live reference into the account, so tests lay state by assigning through it. Call it again
    // after `enter`, which sets up a new run.
    Variant& run() { return account()["v43_mission"]; }
    Variant& enemy(size_t i) { return run()["enemies"][i]; }
    // The network row holds the weapon as an index into `WEAPONS`, not as a name. A name not in
    // the list gives -1, which matches no weapon.
    void carry(const std::string& weapon) {
        const auto& ids = network->WEAPONS;
        const auto found = std::find(ids.begin(), ids.end(), weapon);
        network->players[ANA]["weapon"] = found != ids.end() ? static_cast<int64_t>(found - ids.begin()) : -1;
    }
    void stand(const glm::dvec3& p) { network->players[ANA]["position"] = Variant::array({p.x, p.y, p.z}); }
    // Puts the player beside an enemy and ready to strike again.
    void beside(size_t i) {
        // Clears three obstacles to a swing at once: 1 m is within the sword's reach, 2 s is past
        // the wait between attacks, and full stamina pays for the swing. The clock moves on each
        // call, so take any timestamp to be compared afterwards.
        const glm::dvec3 p = at(engine::field(enemy(i), "pos"));
        stand(p + glm::dvec3(1.0, 0.0, 0.0));
        clock->advance_usec(2'000'000);
        raid->combat[ANA]["stamina"] = 100.0;
    }
    // Aim point 1 m above the enemy's stored position, which is the point a bow shot is measured
    // against.
    glm::vec3 chest(size_t i) { return glm::vec3(at(engine::field(enemy(i), "pos"))) + glm::vec3(0, 1, 0); }
    // Brings each guard to 1 hp so that a single swing fells it, going through the real attack so
    // that the kills are counted and the boss opens. It costs 8 s of clock time and leaves the
    // player beside the last guard, so tests that need another place must call `stand` afterwards.
    void kill_guards() {
        for (size_t i = 0; i < 4; ++i) {
            enemy(i)["hp"] = 1.0;
            beside(i);
            missions->attack(ANA, "sword", chest(i));
        }
    }
};

TEST_F(MissionTest, StrengthsGrowWithTheEra) {
    struct Case {
        int64_t era;
        double guard;
        double boss;
    };
    // The rows follow 85 + 5 per era for a guard and 400 + 25 per era for the boss: era 3 gives 85
    // + 15 = 100 and 400 + 75 = 475.
    for (const Case& c : {Case{0, 85, 400}, Case{1, 90, 425}, Case{3, 100, 475}, Case{5, 110, 525}}) {
        SCOPED_TRACE(c.era);
        QNV43Mission::enter(account(), c.era, glm::dvec3(0.0));
        // Fatal on purpose, since the lines below index the list: entries 0 to 3 are guards and
        // entry 4 is the boss.
        ASSERT_EQ(run()["enemies"].size(), 5u);
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(engine::float_field(enemy(i), "hp"), c.guard);
            EXPECT_FALSE(engine::bool_field(enemy(i), "boss"));
        }
        EXPECT_EQ(engine::float_field(enemy(4), "max_hp"), c.boss);
        EXPECT_EQ(engine::text_field(run(), "id"), "rift_" + std::to_string(c.era));
        EXPECT_EQ(at(account()["position"]), glm::dvec3(QNV43Mission::SPAWN));
    }
    const std::string instance = engine::text_field(run(), "instance");
    EXPECT_EQ(instance.size(), 7u + 32u);
    EXPECT_EQ(instance.rfind("online_", 0), 0u);
    // Entering the same era again must give a new instance name, because rewards are receipted by
    // instance; a repeated name would leave the second run unpaid.
    QNV43Mission::enter(account(), 5, glm::dvec3(0.0));
    EXPECT_NE(engine::text_field(run(), "instance"), instance);
}

TEST_F(MissionTest, TheBossIsUntouchableUntilFourGuardsAreDownAndKillsStopAtFour) {
    // Places the boss exactly where the spell below lands, so a miss can't explain its unchanged
    // health.
    enemy(4)["pos"] = Variant::array({1.0, 0.17, 17.0});
    stand(glm::dvec3(QNV43Mission::SPAWN));
    missions->attack(ANA, "sword", chest(4));
    EXPECT_EQ(engine::float_field(enemy(4), "hp"), 400.0);
    SpellJob job;
    job.id = "v22_wave";
    job.at = glm::vec3(1.0f, 0.17f, 17.0f);
    // The job carries the current run's instance, so the refusal that follows comes from the
    // guards still standing and not from a mismatched run.
    job.instance = engine::text_field(run(), "instance");
    EXPECT_FALSE(missions->spell(ANA, job, 50.0, 3.0));
    EXPECT_EQ(engine::float_field(enemy(4), "hp"), 400.0);

    kill_guards();
    EXPECT_EQ(engine::int_field(run(), "kills"), 4);
    EXPECT_EQ(engine::text_field(run(), "phase"), "boss");
    // A guard struck again after the fourth kill counts nothing more.
    Variant& guard = enemy(0);
    // Calls `strike` directly, past the attack checks, to show that the limit on kills is kept by
    // the strike itself.
    QNV43Mission::strike(account(), guard, 1000.0);
    EXPECT_EQ(engine::int_field(run(), "kills"), 4);

    // Needed because `kill_guards` left the player beside the last guard. The same job is cast
    // again and now takes 50 from the boss's 400.
    stand(glm::dvec3(0.0, 0.17, 17.0));
    EXPECT_TRUE(missions->spell(ANA, job, 50.0, 3.0));
    EXPECT_EQ(engine::float_field(enemy(4), "hp"), 350.0);
}

TEST_F(MissionTest, ARangedShotMustLandNearTheChestAndAMeleeSwingNeedsReach) {
    struct Case {
        const char* name;
        const char* weapon;
        glm::dvec3 stand;
        glm::vec3 aim_offset;
        bool hits;
    };
    const glm::dvec3 guard = at(engine::field(enemy(0), "pos"));
    // Each pair brackets a limit: a bow's aim may be off the chest by something between 2.2 and
    // 2.4 m, and a sword reaches between 2.7 and 2.9 m. The sword row aimed 30 m too high still
    // hits, as a swing is judged by where the player stands and not by the aim.
    const Case cases[] = {
        {"a bow aimed 2.2 m off", "bow", guard + glm::dvec3(0, 0, 10), {2.2f, 0, 0}, true},
        {"a bow aimed 2.4 m off", "bow", guard + glm::dvec3(0, 0, 10), {2.4f, 0, 0}, false},
        {"a sword swung anywhere within reach", "sword", guard + glm::dvec3(2.7, 0, 0), {0, 30, 0}, true},
        {"a sword beyond its reach", "sword", guard + glm::dvec3(2.9, 0, 0), {0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Restored for each row, so that a hit in one row can't count as a hit in the next.
        enemy(0)["hp"] = 85.0;
        carry(c.weapon);
        stand(c.stand);
        // The time and stamina part of `beside` is repeated by hand, because calling it would also
        // move the player and spoil the distance under test.
        clock->advance_usec(2'000'000);
        raid->combat[ANA]["stamina"] = 100.0;
        missions->attack(ANA, c.weapon, chest(0) + c.aim_offset);
        EXPECT_EQ(engine::float_field(enemy(0), "hp") < 85.0, c.hits);
    }
    // Two bow shots were fired from a stock of 5 and one arrow is gone, so the hit and the miss
    // together cost a single arrow.
    EXPECT_EQ(records::held(account(), "arrow"), 4);
}

TEST_F(MissionTest, AnAttackThatFailsACheckChangesAndWritesNothing) {
    const glm::vec3 aim = chest(0);
    struct Case {
        const char* name;
        std::function<void()> lay;
        std::string weapon;
        glm::vec3 aim;
    };
    const Case cases[] = {
        {"a non-finite aim", [] {}, "sword", glm::vec3(INF)},
        {"a weapon not owned", [this] { carry("axe"); }, "axe", aim},
        {"a weapon the game does not know", [] {}, "laser_whip", aim},
        {"a weapon other than the one carried", [this] { carry("bow"); }, "sword", aim},
        {"a fallen player", [this] { account()["hp"] = 0.0; }, "sword", aim},
        {"too soon after the last", [this] { raid->combat[ANA]["last_attack"] = clock->unix_time_ms(); }, "sword", aim},
        {"too tired", [this] { raid->combat[ANA]["stamina"] = 2.0; }, "sword", aim},
        {"a bow without arrows",
         [this] {
             carry("bow");
             account()["inventory"]["arrow"] = 0;
         },
         "bow", aim},
        {"no run", [this] { account()["v43_mission"] = Variant::object(); }, "sword", aim},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row starts from a state in which the swing would land: new run, full health,
        // arrows, the sword in hand and a guard in reach. `lay` then spoils one thing, so the
        // refusal can be put down to that. It has to run after `beside`, which would otherwise
        // refill the stamina and outwait the last attack.
        QNV43Mission::enter(account(), 0, glm::dvec3(0.0));
        account()["hp"] = 100.0;
        account()["inventory"]["arrow"] = 5;
        carry("sword");
        beside(0);
        c.lay();
        // Copied after `lay`, so the row's own change is part of the expected state.
        const Variant before = account();
        const int written = writes;
        const int64_t profiles = world->profile_serial;
        missions->attack(ANA, c.weapon, c.aim);
        // The whole account is compared rather than just the enemy's health, so an arrow spent or
        // a field added by a refused attack fails too. The two counters catch a write or a profile
        // update that leaves the contents equal.
        EXPECT_EQ(account(), before);
        EXPECT_EQ(writes, written);
        EXPECT_EQ(world->profile_serial, profiles);
    }
}

TEST_F(MissionTest, AFailedWriteRestoresTheAccountAndTheCombatRow) {
    beside(0);
    // Shows first that this very swing does damage when writes succeed; without it, the unchanged
    // account below might only mean a miss.
    missions->attack(ANA, "sword", chest(0));
    ASSERT_LT(engine::float_field(enemy(0), "hp"), 85.0);
    QNV43Mission::enter(account(), 0, glm::dvec3(0.0));
    beside(0);
    // Both copies are taken after `beside`, which itself changes the stamina in the combat row.
    const Variant kept = account();
    const Variant combat = raid->combat[ANA];
    // Replaces the counting hook and refuses the first step of the write, so `writes` no longer
    // moves in this test.
    world->persist_faults.at_step = [](engine::WriteVerifiedStep) { return false; };
    missions->attack(ANA, "sword", chest(0));
    EXPECT_EQ(account(), kept);
    EXPECT_EQ(raid->combat[ANA], combat);
}

TEST_F(MissionTest, TheBossPaysOncePerInstance) {
    kill_guards();
    // Read after the guards have fallen, so the 150 below is the boss's share alone, whatever the
    // guards gave.
    const int64_t xp = engine::int_field(account(), "xp");
    enemy(4)["hp"] = 1.0;
    beside(4);
    missions->attack(ANA, "sword", chest(4));
    EXPECT_TRUE(engine::bool_field(run(), "boss"));
    EXPECT_TRUE(engine::bool_field(run(), "rewarded"));
    EXPECT_EQ(engine::text_field(run(), "phase"), "complete");
    EXPECT_EQ(engine::int_field(account(), "coins"), 100);
    EXPECT_EQ(engine::int_field(account(), "xp"), xp + 150);
    EXPECT_EQ(records::held(account(), "crystal"), 3);
    EXPECT_EQ(engine::int_field(account()["v47_stats"], "bosses"), 1);
    EXPECT_EQ(engine::int_field(account()["v43_completed"], "rift_0"), 1);
    // The attack has already claimed the reward while felling the boss, so a direct claim finds
    // nothing left to pay.
    EXPECT_FALSE(QNV43Mission::claim(account()));

    // The same instance again, as a room would hand a member a fresh copy: complete, nothing paid.
    run()["rewarded"] = false;
    run()["phase"] = "boss";
    EXPECT_FALSE(QNV43Mission::claim(account()));
    // The claim returns false yet still sets the flag: the account's receipt for the instance
    // decides the payment, and the run's own flag is only brought into line with it.
    EXPECT_TRUE(engine::bool_field(run(), "rewarded"));
    EXPECT_EQ(engine::int_field(account(), "coins"), 100);
    EXPECT_EQ(records::held(account(), "crystal"), 3);
}

TEST_F(MissionTest, TheReceiptPastFiveHundredTwelveDropsTheOldest) {
    Variant receipts = Variant::object();
    // Fills the receipts exactly to the limit with rising times, which makes `old_0` the oldest.
    // The claim adds a 513th, so one must go and 512 remain.
    for (int i = 0; i < 512; ++i) {
        receipts["old_" + std::to_string(i)] = Variant{{"mission", "rift_0"}, {"era", 0}, {"time", i}};
    }
    account()["v43_rewards"] = receipts;
    // Marks the boss as down without a fight, which is enough for `claim` to pay.
    run()["boss"] = true;
    ASSERT_TRUE(QNV43Mission::claim(account()));
    const Variant& kept = account()["v43_rewards"];
    EXPECT_EQ(kept.size(), 512u);
    EXPECT_FALSE(engine::field(kept, "old_0").is_object());
    EXPECT_TRUE(engine::field(kept, "old_1").is_object());
    EXPECT_TRUE(engine::field(kept, engine::text_field(run(), "instance")).is_object());
}

TEST_F(MissionTest, ALoginPutsALostPlayerAtTheSpawn) {
    struct Case {
        Variant position;
        glm::dvec3 expected;
    };
    const glm::dvec3 spawn(QNV43Mission::SPAWN);
    // The first four rows leave the arena on x, on z, below the floor and above the top, and the
    // fifth is no position at all. The last is inside: its x and z are kept, but its height of 6.0
    // is brought down to the floor at 0.17.
    const Case cases[] = {
        {Variant::array({40.0, 0.17, 0.0}), spawn},
        {Variant::array({0.0, 0.17, -29.5}), spawn},
        {Variant::array({3.0, -0.5, 3.0}), spawn},
        {Variant::array({3.0, 12.5, 3.0}), spawn},
        {Variant("nowhere"), spawn},
        {Variant::array({-28.0, 6.0, 10.0}), {-28.0, 0.17, 10.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(engine::canonical_json(c.position));
        account()["position"] = c.position;
        // A wrong era on purpose: the login must set it back to that of the stored run, which is
        // 0.
        account()["era"] = 4;
        missions->reconnect(account());
        EXPECT_EQ(at(account()["position"]), c.expected);
        EXPECT_EQ(engine::int_field(account(), "era"), 0);
    }
}

TEST_F(MissionTest, LeavingLandsInTheDivisionWithAtLeastThirtyHp) {
    // The return place lies far outside the division, so leaving must pick another one, at the
    // rift.
    QNV43Mission::enter(account(), 3, glm::dvec3(500.0, 0.17, 500.0));
    account()["hp"] = 4.0;
    QNV43Mission::leave(account());
    const glm::dvec3 rift(QNV43Mission::portal(3));
    const glm::dvec3 p = at(account()["position"]);
    // Read together, the two checks fix the landing spot. A point 3 m from the rift and also 3 m
    // nearer the origin can only lie on the straight line between them, so the player lands on the
    // inner side of the portal.
    EXPECT_NEAR(glm::length(glm::dvec2(p.x, p.z)), glm::length(glm::dvec2(rift.x, rift.z)) - 3.0, 1e-4);
    EXPECT_NEAR(glm::distance(p, rift), 3.0, 1e-4);
    EXPECT_FALSE(QNV43Mission::active(account()));
    EXPECT_EQ(engine::text_field(account(), "v32_map"), "nexus");
    EXPECT_EQ(engine::int_field(account(), "v39_checkpoint"), 3);
    EXPECT_EQ(engine::float_field(account(), "hp"), 30.0);

    // A return place 5 m from the division's centre is valid and is used as it stands. Health of
    // 80 also stays, which shows that 30 is a minimum and not a fixed value.
    const glm::dvec3 inside = glm::dvec3(QNV39Nexus::division(3)->center) + glm::dvec3(5.0, 0.0, 0.0);
    QNV43Mission::enter(account(), 3, inside);
    account()["hp"] = 80.0;
    QNV43Mission::leave(account());
    EXPECT_EQ(at(account()["position"]), inside);
    EXPECT_EQ(engine::float_field(account(), "hp"), 80.0);
}

TEST_F(MissionTest, ASecondRecoveryWithinFiveSecondsIsHandledAndChangesNothing) {
    account()["position"] = Variant::array({5.0, 0.17, 5.0});
    EXPECT_TRUE(missions->recover(ANA));
    EXPECT_EQ(at(account()["position"]), glm::dvec3(QNV43Mission::SPAWN));
    EXPECT_EQ(network->broadcasts.back().method, "_warp_player");
    const size_t warps = network->broadcasts.size();
    // Three seconds is still inside the five-second wait. The call answers true all the same,
    // because true means the request was handled and not that the player moved; only an account
    // without a run gets false.
    clock->advance_usec(3'000'000);
    account()["position"] = Variant::array({5.0, 0.17, 5.0});
    const int written = writes;
    EXPECT_TRUE(missions->recover(ANA));
    EXPECT_EQ(at(account()["position"]), glm::dvec3(5.0, 0.17, 5.0));
    EXPECT_EQ(writes, written);
    EXPECT_EQ(network->broadcasts.size(), warps);
    account()["v43_mission"] = Variant::object();
    EXPECT_FALSE(missions->recover(ANA));
}

TEST_F(MissionTest, EnemiesCloseInAndStrikeOnTheirOwnClock) {
    struct Case {
        const char* name;
        double distance;
        bool boss;
        bool slowed;
        double moved;
    };
    // The expected movement is speed times the 0.2 s tick: a guard at 2.8 m/s covers 0.56 m, the
    // boss at 2.0 covers 0.4 m and a slowed guard at 0.5 covers 0.1 m. The last two rows stand
    // still for opposite reasons, one being close enough already and the other too far off to give
    // chase.
    const Case cases[] = {
        {"a guard at 10 m", 10.0, false, false, 2.8 * 0.2}, {"the boss at 10 m", 10.0, true, false, 2.0 * 0.2},
        {"a slowed guard", 10.0, false, true, 0.5 * 0.2},   {"a guard at 1.7 m stays", 1.7, false, false, 0.0},
        {"a guard at 18 m stays", 18.0, false, false, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QNV43Mission::enter(account(), 0, glm::dvec3(0.0));
        // The boss row needs the four guards down. A guard row needs them alive, so it enters a
        // new run straight afterwards.
        kill_guards();
        const size_t i = c.boss ? 4 : 0;
        if (!c.boss) {
            QNV43Mission::enter(account(), 0, glm::dvec3(0.0));
        }
        stand(glm::dvec3(0.0, 0.17, 0.0));
        // Parks all five 25 m from the player, beyond the 18 m at which a guard stays put, so that
        // only the enemy placed next takes part.
        for (size_t k = 0; k < 5; ++k) {
            enemy(k)["pos"] = Variant::array({0.0, 0.17, -25.0});
        }
        enemy(i)["pos"] = Variant::array({c.distance, 0.17, 0.0});
        if (c.slowed) {
            // `slow_until` is in seconds, unlike the combat row's times, which are in
            // milliseconds.
            enemy(i)["slow_until"] = clock->unix_time() + 1.0;
        }
        const int64_t profiles = world->profile_serial;
        missions->tick(0.2);
        EXPECT_NEAR(c.distance - at(enemy(i)["pos"]).x, c.moved, 1e-6);
        EXPECT_EQ(at(enemy(i)["pos"]).y, 0.17);
        // One profile update goes out per tick, even in the rows where the enemy doesn't move.
        EXPECT_EQ(world->profile_serial, profiles + 1);
    }
}

TEST_F(MissionTest, AStrikeInsideADodgeWindowCostsNothingButResetsTheStrikeTime) {
    stand(glm::dvec3(0.0, 0.17, 0.0));
    enemy(0)["pos"] = Variant::array({2.0, 0.17, 0.0});
    raid->accept_action(ANA, 0);
    // The dodge covers the next 300 ms, so the strike in the coming tick falls inside it.
    raid->combat[ANA]["dodge_until"] = clock->unix_time_ms() + 300;
    const int written = writes;
    missions->tick(0.2);
    EXPECT_EQ(engine::float_field(account(), "hp"), 100.0);
    // The dodged strike is still used up: the guard must wait 2.6 s before the next, as if it had
    // hit.
    EXPECT_NEAR(engine::float_field(enemy(0), "next_attack"), clock->unix_time() + 2.6, 1e-3);
    EXPECT_EQ(writes, written);
    // 2.7 s outlasts both the 0.3 s dodge and the guard's 2.6 s wait, so this tick's strike lands
    // and takes 6 from 100.
    clock->advance_usec(2'700'000);
    missions->tick(0.2);
    EXPECT_EQ(engine::float_field(account(), "hp"), 94.0);
    EXPECT_GT(writes, written);
}

TEST_F(MissionTest, APlayerFellByTheBossIsPutAtTheSpawnWithFullHealth) {
    kill_guards();
    account()["hp"] = 5.0;
    stand(glm::dvec3(0.0, 0.17, 0.0));
    for (size_t k = 0; k < 4; ++k) {
        enemy(k)["pos"] = Variant::array({0.0, 0.17, -25.0});
    }
    // About 1.4 m from the player, near enough to strike in this tick, and 5 hp is less than the
    // blow takes.
    enemy(4)["pos"] = Variant::array({1.0, 0.17, 1.0});
    missions->tick(0.2);
    EXPECT_EQ(engine::float_field(account(), "hp"), 100.0);
    EXPECT_EQ(at(account()["position"]), glm::dvec3(QNV43Mission::SPAWN));
    // Fatal because `back()` on an empty list is undefined behaviour.
    ASSERT_FALSE(network->broadcasts.empty());
    EXPECT_EQ(network->broadcasts.back().method, "_warp_player");
    EXPECT_LT(glm::distance(at(network->broadcasts.back().args[1]), QNV43Mission::SPAWN), 1e-5);
}

TEST_F(MissionTest, TheRequestKindsAnswerInTheirOrder) {
    struct Case {
        const char* name;
        std::function<void()> lay;
        std::string kind;
        std::string answer;
    };
    // An empty answer means the request was accepted. The successful exit has to stay last,
    // because the checks after the loop read the account as that row leaves it.
    const Case cases[] = {
        {"entering", [] {}, "v43_enter", V43Missions::ENTER_REFUSED},
        {"an unknown kind", [] {}, "v43_dance", V43Missions::UNKNOWN},
        {"leaving 5.5 m from the rift",
         [this] {
             account()["position"] = Variant::array({0.0, 0.17, 16.5});
         },
         "v43_exit", V43Missions::TOO_FAR},
        {"leaving without a run", [this] { account()["v43_mission"] = Variant::object(); }, "v43_exit",
         V43Missions::NO_RUN},
        {"leaving beside the rift",
         [this] {
             account()["position"] = Variant::array({0.0, 0.17, 21.0});
         },
         "v43_exit", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a new run, since an earlier row may have removed or left the previous one.
        QNV43Mission::enter(account(), 2, glm::dvec3(0.0));
        c.lay();
        EXPECT_EQ(missions->mutate(ANA, account(), c.kind, Variant::object()), c.answer);
    }
    EXPECT_FALSE(QNV43Mission::active(account()));
    EXPECT_EQ(engine::text_field(account(), "v32_map"), "nexus");
}

TEST_F(MissionTest, ARoomsRunLeavesThroughTheRoomService) {
    auto& rooms = tree->service<V44Rooms>();
    run()["mode"] = "mission";
    account()["v44_room_code"] = "ROOM1";
    EXPECT_EQ(missions->mutate(ANA, account(), "v43_exit", Variant::object()), "");
    ASSERT_FALSE(rooms.handoffs.calls.empty());
    EXPECT_EQ(engine::text_field(rooms.handoffs.calls.back(), "kind"), "v44_return");
    // The exit is only handed to the room service here, so the run stays active until that service
    // acts on it.
    EXPECT_TRUE(QNV43Mission::active(account()));
}

TEST_F(MissionTest, ASpellOfAnotherInstanceIsIgnored) {
    stand(glm::dvec3(0.0));
    SpellJob job;
    job.id = "v22_frost";
    job.at = glm::vec3(at(engine::field(enemy(0), "pos")));
    // Everything but the instance is right, so the refusal can only come from that. The same job
    // with the name corrected takes 30 from 85 and slows the guard for the 2 s passed in.
    job.instance = "online_other";
    const Variant before = account();
    EXPECT_FALSE(missions->spell(ANA, job, 30.0, 2.0));
    EXPECT_EQ(account(), before);
    job.instance = engine::text_field(run(), "instance");
    EXPECT_TRUE(missions->spell(ANA, job, 30.0, 2.0));
    EXPECT_EQ(engine::float_field(enemy(0), "hp"), 55.0);
    EXPECT_NEAR(engine::float_field(enemy(0), "slow_until"), clock->unix_time() + 2.0, 1e-3);
}

TEST_F(MissionTest, TheContextTellsWhereTheAccountStands) {
    Variant c = QNV43Mission::context(account());
    EXPECT_EQ(engine::text_field(c, "space"), "online");
    EXPECT_EQ(engine::int_field(c, "nexus"), 0);
    EXPECT_EQ(engine::text_field(c, "instance"), engine::text_field(run(), "instance"));
    EXPECT_FALSE(engine::bool_field(c, "rift_available"));
    QNV43Mission::leave(account());
    // The context has to be asked for again: the first one was built before leaving and doesn't
    // follow the account.
    c = QNV43Mission::context(account());
    EXPECT_EQ(engine::text_field(c, "space"), "nexus");
    EXPECT_EQ(engine::int_field(c, "nexus"), 0);
    EXPECT_TRUE(engine::bool_field(c, "rift_available"));
    EXPECT_EQ(engine::text_field(c, "instance"), "");
}

} // namespace
