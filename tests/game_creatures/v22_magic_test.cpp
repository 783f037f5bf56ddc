// The supreme spells in solo play: when each job strikes and how often, whom a pulse reaches (the chain's three,
// walls, the frost's hold and slow), jobs that outlive a change of era or map, and the cast itself with its
// refusals, price, cooldown and shield.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "addons/network/v7_network.h"
#include "game/arena/v10_arena_standin.h"
#include "game/colosseum/v83_siege_map_standin.h"
#include "game/colosseum/v83_siege_standin.h"
#include "game/core/handoffs_standin.h"
#include "game/creatures/magic.h"
#include "game/creatures/v22_spells.h"
#include "game/online/v9_world.h"
#include "game/raids/v18_boss_standin.h"
#include "game/raids/v52_flood_standin.h"
#include "game/raids/v55_escape_standin.h"
#include "tests/game_creatures/supreme_site.h"
#include "tests/support/game_process.h"
#include "tests/support/ports.h"

namespace {

using engine::Variant;
using testing_env::SupremeSite;

// Fixture for spells queued straight into the job list, with no cast involved. A test places
// creatures, calls add_job, steps frames and then reads the lost health, the freeze or the list
// itself. Price, cooldown and unlocking play no part here, so a failure points at the jobs and not
// at the cast.
class SupremeJobsTest : public SupremeSite {
protected:
    // The times, from the job's start, at which the creature lost health.
    std::vector<double> strike_times(const QNCreature& c, double seconds) {
        // Steps the game itself, so the caller queues the job first and does not run frames in
        // between. Two hits landing in one frame count as one strike, and each time is that of the
        // frame's end, one FRAME later than its start.
        std::vector<double> times;
        double before = taken(c);
        double t = 0.0;
        for (; t < seconds; t += FRAME) {
            frame();
            // The small margin keeps rounding in the health sum from being taken for a strike.
            if (taken(c) > before + 1e-9) {
                times.push_back(t + FRAME);
                before = taken(c);
            }
        }
        return times;
    }
    // Seconds of hold still left, not the moment it ends: the frost test reads 2.0 just after a
    // pulse and 0.5 a second and a half later. A creature that was never held has no such entry
    // and counts as 0.
    double frozen(const QNCreature& c) const {
        return c.has_meta("v22_frozen") ? engine::to_float(c.get_meta("v22_frozen")) : 0.0;
    }
};

// Watches one creature standing on the job's point for 4.5 s. That is well past the latest
// expected strike at 2.25 s, so a surplus pulse shows up as a wrong count.
TEST_F(SupremeJobsTest, EachBehaviourStrikesOnItsOwnTimetable) {
    struct Case {
        std::string id;
        std::vector<double> times; // about when the strikes land
    };
    for (const Case& c : std::vector<Case>{
             {"v22_tornado", {0.0, 0.75, 1.5, 2.25}},
             {"v62_void", {0.0, 0.75, 1.5, 2.25}},
             {"v22_meteor", {0.95}},
             {"v62_sunfire", {0.95}},
             {"v22_wave", {0.0}},
             {"v22_lightning", {0.0}},
             {"v62_tempest", {0.0}},
         }) {
        SCOPED_TRACE(c.id);
        QNCreature* target = creature("raptor", {0.0f, 0.0f, -10.0f});
        frame();
        magic->add_job(0, c.id, {0.0f, 0.0f, -10.0f});
        const std::vector<double> times = strike_times(*target, 4.5);
        // A fatal check, because the loop below indexes both lists by the same i.
        ASSERT_EQ(times.size(), c.times.size());
        for (size_t i = 0; i < times.size(); ++i) {
            // The added FRAME matches strike_times, which notes the end of the frame. The
            // tolerance of 2.5 frames allows for timers that only advance in whole frames.
            EXPECT_NEAR(times[i], c.times[i] + FRAME, 2.5 * FRAME) << "strike " << i;
        }
        // The total follows from the spell table: a tornado pulse of 18 landing four times must
        // take 72. A strike with the right timing but the wrong strength fails here.
        const double each = engine::float_field(QNV22Spells::SPELLS[c.id], "damage");
        EXPECT_NEAR(taken(*target), each * static_cast<double>(c.times.size()), 1e-6);
        EXPECT_TRUE(magic->jobs.empty());
        // The old target has to be gone before the next case puts its own on the same spot, or the
        // two would share the pulses. The extra frame gives the queued removal time to happen.
        target->queue_free();
        frame();
    }
}

TEST_F(SupremeJobsTest, AFrostJobPulsesFourTimesHoldsOrdinaryCreaturesAndOnlySlowsTheHeavy) {
    QNCreature* raptor = creature("raptor", {2.0f, 0.0f, -10.0f});
    // The boss has the same kind as the ordinary raptor, so only its type can make it count as
    // heavy.
    QNCreature* boss = creature_of<QNV18Boss>("raptor", {-2.0f, 0.0f, -10.0f});
    std::vector<QNCreature*> heavy{boss};
    for (const char* kind : {"trex", "dragon", "robot", "spider_queen"}) {
        // The size is read before the push, so the four stand at z -11, -10, -9 and -8, all within
        // 2 m of the point.
        heavy.push_back(creature(kind, {0.0f, 0.0f, -12.0f + static_cast<float>(heavy.size())}));
    }
    frame();
    magic->add_job(0, "v22_frost", {0.0f, 0.0f, -10.0f});
    frame();
    EXPECT_NEAR(frozen(*raptor), 2.0, FRAME);
    // The heavy never get the hold entry. Their slowing is kept in frozen_time instead, which the
    // first pulse brings to about 2 s.
    for (QNCreature* c : heavy) {
        SCOPED_TRACE(c->kind);
        EXPECT_EQ(frozen(*c), 0.0);
        EXPECT_GE(c->frozen_time, 2.0 - 2.0 * FRAME);
    }
    // Each pulse renews the hold to 2 s rather than adding to it. With the last at 3 s, the hold
    // has 2.0 - 1.5 = 0.5 s left at 4.5 s, and the further 0.8 s below outlasts it.
    run(4.5);
    EXPECT_NEAR(frozen(*raptor), 0.5, 3 * FRAME) << "the pulse at 3 s was the last";
    EXPECT_TRUE(magic->jobs.empty());
    EXPECT_GT(frozen(*raptor), 0.0) << "held about two seconds past the last pulse";
    run(0.8);
    EXPECT_EQ(frozen(*raptor), 0.0);
    for (QNCreature* c : std::vector<QNCreature*>{raptor, boss}) {
        EXPECT_EQ(taken(*c), 0.0) << "the sanctuary never hurts";
    }
}

// Five raptors stand 0 to 4 m from the point in steps of 1 m, so the order of distance is the
// order of the row and the first three must be hit.
TEST_F(SupremeJobsTest, TheChainStrikesTheThreeNearestItCanSee) {
    std::vector<QNCreature*> row;
    for (int i = 0; i < 5; ++i) {
        row.push_back(creature("raptor", {1.0f * static_cast<float>(i), 0.0f, -10.0f}));
    }
    frame();
    magic->add_job(0, "v22_lightning", {0.0f, 0.0f, -10.0f});
    frame();
    const double each = engine::float_field(QNV22Spells::SPELLS["v22_lightning"], "damage");
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(taken(*row[static_cast<size_t>(i)]), i < 3 ? each : 0.0) << i;
    }

    // A wall between the point and the nearest: the next three take its place.
    for (QNCreature* c : row) {
        // Full health again, so that the second half measures the tempest alone and not the
        // lightning before it.
        c->hp = c->max_hp();
    }
    // The wall fills x from -0.7 to -0.5, between the point at x 0 and row[0], which moves to x
    // -1.2. At 1.2 m row[0] would still be second after row[1] at 1 m, so without the wall it
    // would be struck and row[3] spared.
    add_box({0.2f, 4.0f, 2.0f}, {-0.6f, 1.0f, -10.0f});
    row[0]->set_global_position({-1.2f, 0.0f, -10.0f});
    frame();
    magic->add_job(0, "v62_tempest", {0.0f, 0.0f, -10.0f});
    frame();
    const double tempest = engine::float_field(QNV22Spells::SPELLS["v62_tempest"], "damage");
    EXPECT_EQ(taken(*row[0]), 0.0);
    for (int i = 1; i < 5; ++i) {
        EXPECT_EQ(taken(*row[static_cast<size_t>(i)]), i < 4 ? tempest : 0.0) << i;
    }
}

TEST_F(SupremeJobsTest, OtherPulsesStrikeEveryoneInReachAndTheWaveThrowsThemBack) {
    // The ring stands round a point away from the player, so a hit's own push (away from the player) and the
    // wave's (away from the point) differ.
    const glm::vec3 centre{0.0f, 0.0f, -12.0f};
    // Six creatures, twice what the chain may strike, so a limit of three would leave some unhurt.
    // They stand one radian apart, 4.5 m from the centre.
    std::vector<QNCreature*> ring;
    for (int i = 0; i < 6; ++i) {
        const float angle = static_cast<float>(i);
        ring.push_back(creature("raptor", centre + glm::vec3(std::cos(angle) * 4.5f, 0.0f, std::sin(angle) * 4.5f)));
    }
    QNCreature* far = creature("raptor", centre + glm::vec3(0.0f, 0.0f, 10.0f));
    frame();
    magic->add_job(0, "v22_tornado", centre);
    frame();
    // Only the tornado's first pulse is wanted. Left in the list, the job would strike again and
    // spoil the sum of 18 + 60 below.
    magic->jobs.clear();
    std::vector<glm::vec3> plain;
    for (QNCreature* c : ring) {
        // The tornado gives the push of a plain hit. It is noted for each creature and then
        // zeroed, so that the wave's reading minus this one leaves just the outward throw.
        plain.push_back(c->hit_push);
        c->hit_push = glm::vec3(0.0f);
    }
    magic->add_job(0, "v22_wave", centre);
    frame();
    for (size_t i = 0; i < ring.size(); ++i) {
        SCOPED_TRACE(i);
        const QNCreature& c = *ring[i];
        EXPECT_EQ(taken(c), 18.0 + 60.0);
        EXPECT_GE(c.stagger, 1.0 - 2.0 * FRAME);
        // The direction is flattened because the throw is measured along the ground. The dot
        // product gives the part of the extra push that points away from the centre.
        glm::vec3 out = c.global_position() - centre;
        out.y = 0.0f;
        EXPECT_NEAR(glm::dot(c.hit_push - plain[i], glm::normalize(out)), 3.0f, 0.2f) << "3 m/s away from the point";
    }
    // It stands 10 m from the centre, beyond the wave's radius of 8.
    EXPECT_EQ(taken(*far), 0.0);
}

// The skill multiplies damage by 1.08, so a wave of 60 becomes 64.8. On the co-op maps the same
// raised figure must reach the map's handler while the world's creature stays unhurt.
TEST_F(SupremeJobsTest, TheRuneKeeperAddsAnEighthAndTheCoopMapsTakeTheirOwnPulses) {
    QNCreature* target = creature("raptor", {0.0f, 0.0f, -3.0f});
    frame();
    game->state["skills"] = Variant::array({"rune_keeper"});
    magic->add_job(0, "v22_wave", {0.0f, 0.0f, 0.0f});
    frame();
    EXPECT_NEAR(taken(*target), 60.0 * 1.08, 1e-9);

    struct Case {
        std::string record;
        std::function<StandinHandoffs&()> handler;
    };
    for (const Case& c : std::vector<Case>{
             {"v52_flood", [this]() -> StandinHandoffs& { return tree.service<V52Flood>().spells; }},
             {"v55_escape", [this]() -> StandinHandoffs& { return tree.service<V55Escape>().spells; }},
         }) {
        SCOPED_TRACE(c.record);
        game->state[c.record] = Variant{{"instance", "run1"}};
        // The target still carries the first wave's damage, so the check compares with this
        // reading and not with zero.
        const double before = taken(*target);
        magic->add_job(0, "v22_wave", {0.0f, 0.0f, 0.0f});
        frame();
        ASSERT_EQ(c.handler().calls.size(), 1u);
        EXPECT_EQ(c.handler().calls[0],
                  (Variant{{"peer", 0}, {"id", "v22_wave"}, {"damage", 60.0 * 1.08}, {"radius", 8.0}}));
        EXPECT_EQ(taken(*target), before) << "the map's handler strikes, not the world's creatures";
        // With the record gone, the next case has only its own map's record in the state.
        game->state.erase(c.record);
    }
}

// The first pulse lands before the move and takes 18. The 3 s afterwards cover the pulses due at
// 0.75, 1.5 and 2.25 s, and none of them may hurt the creature although it has not moved.
TEST_F(SupremeJobsTest, AChangeOfEraOrMapLeavesTheRemainingPulsesIdle) {
    struct Case {
        std::string name;
        std::function<void(Game&)> move;
    };
    for (const Case& c : std::vector<Case>{
             {"era", [](Game& g) { g.state["era"] = 1; }},
             {"map", [](Game& g) { g.state["v32_map"] = "nexus"; }},
         }) {
        SCOPED_TRACE(c.name);
        QNCreature* target = creature("raptor", {0.0f, 0.0f, -10.0f});
        frame();
        magic->add_job(0, "v22_tornado", {0.0f, 0.0f, -10.0f});
        frame();
        ASSERT_EQ(taken(*target), 18.0);
        c.move(*game);
        run(3.0);
        EXPECT_EQ(taken(*target), 18.0);
        // Both keys are put back whichever one the case changed, so the next case starts in the
        // first era on the world map.
        game->state["era"] = 0;
        game->state["v32_map"] = "world";
        target->queue_free();
        frame();
    }
}

// Forty jobs are offered and the list stops at MAX_JOBS. Five seconds would finish a frost job,
// whose last pulse comes at 3 s, so a full list with no hits shows that the pause stops the clocks
// too.
TEST_F(SupremeJobsTest, TheJobListHoldsThirtyTwoAndStopsWhilePaused) {
    for (int i = 0; i < 40; ++i) {
        magic->add_job(0, "v22_frost", {0.0f, 0.0f, 0.0f});
    }
    EXPECT_EQ(magic->jobs.size(), V22Magic::MAX_JOBS);
    game->paused = true;
    run(5.0);
    EXPECT_EQ(magic->jobs.size(), V22Magic::MAX_JOBS);
    EXPECT_EQ(magic->jobs.front().hits, 0) << "no pulse while paused";
    game->paused = false;
    run(5.0);
    EXPECT_TRUE(magic->jobs.empty());
}

// ------------------------------------------------------------------------------------------------ the cast

class SoloCastTest : public SupremeSite {
protected:
    // The wave is left out on purpose: the locked case below needs a known spell that the player
    // does not own.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SupremeSite::SetUp());
        game->state["v22_spells"] = Variant::array({"v22_meteor", "v22_frost", "v22_tornado"});
    }
    double mana() const { return engine::float_field(game->state, "mana"); }
};

TEST_F(SoloCastTest, ALockedSpellOrShortManaIsToldAndCostsNothing) {
    struct Case {
        std::string id;
        double mana;
        bool weaver;
        std::string notice; // "" when the cast is made
    };
    // The meteor costs 45, or 45 * 0.92 = 41.4 with the weaver's skill. The mana values sit just
    // either side of each price, and exactly 45.0 must be enough.
    for (const Case& c : std::vector<Case>{
             {"v22_wave", 100.0, false, V22Magic::LOCKED_TEXT},
             {"v22_meteor", 44.9, false, V22Magic::MANA_TEXT},
             {"v22_meteor", 45.0, false, ""},
             {"v22_meteor", 41.39, true, V22Magic::MANA_TEXT},
             {"v22_meteor", 41.41, true, ""},
         }) {
        SCOPED_TRACE(c.id + " " + std::to_string(c.mana));
        // A cast that succeeds starts the meteor's 20 s cooldown, which would refuse the next case
        // for the wrong reason.
        magic->clocks.clear();
        notices.clear();
        game->state["mana"] = c.mana;
        game->state["skills"] = c.weaver ? Variant::array({"spell_weaver"}) : Variant::array();
        const int before = changes;
        EXPECT_EQ(magic->cast_local(c.id), c.notice.empty());
        if (c.notice.empty()) {
            EXPECT_NEAR(mana(), c.mana - (c.weaver ? 45.0 * 0.92 : 45.0), 1e-9);
            EXPECT_EQ(changes, before + 1);
            EXPECT_TRUE(notices.empty());
        } else {
            EXPECT_EQ(mana(), c.mana);
            EXPECT_EQ(notices, std::vector<std::string>{c.notice});
            EXPECT_EQ(changes, before);
        }
    }
}

TEST_F(SoloCastTest, BusyPlayersAreRefusedSilently) {
    auto* arena = tree.find<V10Arena>();
    struct Case {
        std::string name;
        std::function<void(bool)> set;
    };
    // Each state is switched on for one cast and off again, so a refusal has a single cause.
    // Unlike a locked spell or short mana, these leave no notice.
    for (const Case& c : std::vector<Case>{
             {"paused", [this](bool on) { game->paused = on; }},
             {"dead", [this](bool on) { player->dead = on; }},
             {"building", [this](bool on) { world->building = on; }},
             {"arena", [arena](bool on) { arena->local_active = on; }},
             {"form", [this](bool on) { game->state["v22_form"] = on ? "bear" : ""; }},
         }) {
        SCOPED_TRACE(c.name);
        c.set(true);
        EXPECT_FALSE(magic->cast_local("v22_meteor"));
        c.set(false);
        EXPECT_EQ(mana(), 100.0);
        EXPECT_TRUE(notices.empty());
        EXPECT_TRUE(magic->jobs.empty());
    }
    EXPECT_FALSE(magic->cast_local("no_such_spell"));
}

// A cast spends mana, shows its effect, queues one job at the aimed point and starts a cooldown of
// its own. Asking again while the spell cools is refused without a notice.
TEST_F(SoloCastTest, ACastShowsQueuesAndCoolsDownForItsOwnTime) {
    ASSERT_TRUE(magic->cast_local("v22_meteor"));
    EXPECT_EQ(live(QNV22Spells::EFFECT_NAME), 1);
    ASSERT_EQ(magic->jobs.size(), 1u);
    EXPECT_NEAR(glm::distance(magic->jobs[0].at, player->aim_point(38.0f)), 0.0f, 1e-3f);
    EXPECT_NEAR(magic->hud_cooldown("v22_meteor"), 20.0, 1e-3);
    EXPECT_FLOAT_EQ(player->attack_timer, V22Magic::CAST_SECONDS);

    EXPECT_FALSE(magic->cast_local("v22_meteor"));
    EXPECT_TRUE(magic->cast_local("v22_tornado")) << "each spell cools on its own";
    EXPECT_EQ(mana(), 100.0 - 45.0 - 32.0);
    // The two casts left 23 mana, too little for a meteor. Refilled, the refusal at 19.9 s can
    // only come from the cooldown, and 0.2 s later the 20 s are over.
    game->state["mana"] = 100.0;
    run(19.9);
    EXPECT_FALSE(magic->cast_local("v22_meteor"));
    run(0.2);
    EXPECT_TRUE(magic->cast_local("v22_meteor"));
    EXPECT_EQ(mana(), 55.0);
    EXPECT_TRUE(notices.empty());
}

TEST_F(SoloCastTest, TheSanctuaryShieldsThePlayerForFourSeconds) {
    // Standing away from the origin tells a job centred on the caster from one left at zero.
    player->set_global_position({3.0f, 0.05f, 4.0f});
    ASSERT_TRUE(magic->cast_local("v22_frost"));
    // The shield is kept twice: as an end time on the clock in the saved state, and as a length of
    // 4 s on the player's magic.
    EXPECT_EQ(engine::float_field(game->state, "v62_shield_until"), clock->unix_time() + 4.0);
    EXPECT_EQ(player->magic->shield_time, 4.0);
    ASSERT_EQ(magic->jobs.size(), 1u);
    EXPECT_EQ(magic->jobs[0].at, player->global_position()) << "centred on the caster";
}

// Online on the Castle Siege map an aimed spell takes the siege's assisted point; a spell round the caster does not.
TEST_F(SoloCastTest, OnTheSiegeMapTheAimedPointIsTheSiegesAssist) {
    auto* network = tree.find<V7Network>();
    ASSERT_TRUE(testing_env::host_on_free_port(*network, false));
    auto* ledger = tree.find<V9World>();
    const std::string id(64, 'a');
    // The siege record in the account places this player in the siege. The account is filled
    // before it is copied to the profile, and it is bound to peer 1, the host's own number.
    ledger->accounts[id] = Variant{{"v83_siege", Variant{{"instance", "s1"}}}, {"player_id", "siege"}};
    ledger->peer_accounts[1] = id;
    ledger->profile = ledger->accounts[id];
    ledger->profile_ready = true;
    auto* map = zone->add_new<QNV83SiegeMap>();
    map->name = "CastleSiege";
    map->assisted = glm::vec3(5.0f, 1.0f, -9.0f);
    auto& siege = tree.service<V83Siege>();

    ASSERT_TRUE(magic->cast_local("v22_meteor"));
    ASSERT_TRUE(magic->cast_local("v22_frost"));
    // Both casts reach the siege, but the assist is asked for once, by the meteor. The frost keeps
    // the caster's position.
    ASSERT_EQ(siege.casts.size(), 2u);
    EXPECT_EQ(siege.casts[0].at, glm::vec3(5.0f, 1.0f, -9.0f));
    EXPECT_EQ(siege.casts[1].at, player->global_position());
    EXPECT_EQ(map->assists, 1);
    EXPECT_EQ(mana(), 100.0) << "online the server takes the mana";
}

} // namespace
