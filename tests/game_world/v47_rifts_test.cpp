// Rift transfers: travel and its refusals, supersession, rollback on a time-out or a failed save, the watchdog,
// a world root replaced mid-transfer, and the frame slices, driven by a scripted world on an injected clock.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "addons/network/v7_network.h"
#include "engine/core/json.h"
#include "engine/core/scene_tree.h"
#include "engine/core/task.h"
#include "game/core/game.h"
#include "game/core/records.h"
#include "game/courses/v23_obby_standin.h"
#include "game/online/v64_sessions.h"
#include "game/online/v9_world.h"
#include "game/player/player.h"
#include "game/root/singletons.h"
#include "game/server_ops/v45_production.h"
#include "game/world/v18_catalog.h"
#include "game/world/v47_rifts.h"
#include "game/world/world.h"
#include "tests/support/event_journal.h"
#include "tests/support/ports.h"
#include "tests/support/test_env.h"
#include "tests/support/text_file.h"

using engine::Variant;

namespace {

// How one scripted load goes: it takes `steps` loading steps (each a frame, each checking the ticket as the
// real loader does), then answers; a hanging load never looks at its ticket again until released.
struct LoadPlan {
    // Player and NoFiniteSpawn both build a zone and answer true; they differ only in where the
    // player stands. Fail runs its steps and then answers false without touching the old zone.
    // Hang ignores `steps` altogether.
    enum class End { Player, Fail, Hang, NoFiniteSpawn };
    int steps = 2;
    End end = End::Player;
    // Becomes the root's `map_key` once the zone is built, so a failed or hanging load leaves the
    // old key in place.
    std::string map = "world";
};

// A world root whose loads follow a script (the plans in order, the last one repeated), counting every call.
class ScriptedWorld : public QNWorld {
public:
    struct Load {
        int era;
        int64_t ticket;
    };
    // With no plans, each load runs the default LoadPlan. With two plans, loads one and two take
    // them in turn and a third load uses the second again.
    std::vector<LoadPlan> plans;
    // Filled before the plan is even looked at, so failed, hanging and superseded loads count too.
    // Tests tell a rollback or a restart by the size of this list.
    std::vector<Load> loads;
    std::vector<int64_t> warm_ups;
    std::vector<Variant> recoveries;
    // Lets a hanging load wake up. It answers true then, whatever has become of its ticket, so the
    // transfer itself has to notice that the ticket is dead.
    bool release = false;

    engine::Task<bool> load_era(int era, int64_t ticket) override {
        // Recording first makes `loads.size()` the 1-based number of this load, which the next
        // line turns into a plan index: the first load reads plan 0.
        loads.push_back({era, ticket});
        // Taken by value, because the coroutine outlives many frames and a test may assign new
        // plans meanwhile. The empty check comes first, since 0 - 1 would wrap around in the
        // unsigned index.
        const LoadPlan plan = plans.empty() ? LoadPlan{} : plans[std::min(loads.size(), plans.size()) - 1];
        // The root can be freed while this coroutine is suspended. After every wait the reference
        // is tested before a member is touched.
        const engine::NodeRef<ScriptedWorld> self(this);
        engine::SceneTree& tree = *get_tree();
        V47Rifts& rifts = *tree.find<V47Rifts>();
        if (plan.end == LoadPlan::End::Hang) {
            while (self && !self->release) {
                co_await engine::next_frame(tree);
            }
            co_return self.get() != nullptr;
        }
        for (int i = 0; i < plan.steps; ++i) {
            // The wait comes first and `self` is tested after it, because the root may vanish
            // during that very frame. A dead ticket or a vanished root both end the load before
            // any zone is built.
            if (!co_await rifts.step(ticket, "Scripted step\u2026") || !self) {
                co_return false;
            }
        }
        if (plan.end == LoadPlan::End::Fail) {
            co_return false;
        }
        const float nan = std::numeric_limits<float>::quiet_NaN();
        // The spawn depends on the era so that a test can tell which load placed the player: era 0
        // gives x = 3, era 3 gives x = 6. The other branch puts a NaN in x, which the transfer has
        // to catch after a load that answered true.
        new_zone("Zone", plan.end == LoadPlan::End::Player ? glm::vec3(3.0f + static_cast<float>(era), 1.5f, -4.0f)
                                                           : glm::vec3(nan, 1.0f, 0.0f));
        map_key = plan.map;
        co_return true;
    }

    // Finishes without waiting for a frame and passes on whether the ticket is still alive, so a
    // transfer that died before the warm-up is not reported as ready.
    engine::Task<bool> warm_graphics(int64_t ticket) override {
        warm_ups.push_back(ticket);
        co_return get_tree()->find<V47Rifts>()->alive(ticket);
    }

    // Keeps the whole state it was handed, so tests can check which era was recovered, and builds
    // a zone under its own name to tell it from a loaded one.
    void emergency_safe_spawn(const Variant& s) override {
        recoveries.push_back(s);
        new_zone("RecoverySafeSpawn", QNV18Catalog::vector(engine::field(s, "position")));
    }

private:
    void new_zone(const std::string& name, const glm::vec3& at) {
        // The first load has no zone to remove. Later ones only queue the old zone, so it still
        // exists until the tree deletes it, while `zone` and `player` already point at the new
        // nodes.
        if (engine::Node3D* old = zone.get()) {
            old->queue_free();
        }
        zone = add_new<engine::Node3D>(name);
        player = zone->add_new<QNPlayer>();
        // These zones have no ground: the player stays where the transfer puts it instead of falling.
        player->set_physics_process(false);
        player->set_position(at);
        // Motion and a pending jump are planted on purpose: a transfer that failed to clear them
        // would show up in the travel test.
        player->velocity = glm::vec3(1.0f, 2.0f, 3.0f);
        player->jump_requested = true;
    }
};

// One emission of the `completed` signal. The number of entries matters as much as their content,
// because a superseded load may or may not end its transfer.
struct Completion {
    bool accepted;
    std::string reason;
};

class RiftsTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so this folder outlives the tree that saves into it.
    std::unique_ptr<testing_env::UserDir> user_dir;
    // Shared with the tree and moved only by hand, so limits of two minutes pass in a few calls
    // and slices can be measured to the microsecond.
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
    // Declared after the folder, so that the tree goes first.
    std::unique_ptr<engine::SceneTree> tree;
    // These three point at nodes owned by the tree. Each `start()` replaces the tree and sets them
    // anew, so a pointer copied out before that call must not be used after it.
    Game* game = nullptr;
    V47Rifts* rifts = nullptr;
    ScriptedWorld* world = nullptr;
    std::vector<std::string> notices;
    std::vector<Completion> completions;

    void SetUp() override { ASSERT_NO_FATAL_FAILURE(start()); }

    // A fresh tree and per-user folder: a started game in era 0 whose first transfer has finished, with every
    // era open.
    void start() {
        // Tests that loop over cases call this again for each case, so everything the last case
        // left behind has to go first.
        notices.clear();
        completions.clear();
        tree.reset();
        user_dir.reset(); // before the next one, which restores the folder it found when it goes
        user_dir = std::make_unique<testing_env::UserDir>();
        tree = std::make_unique<engine::SceneTree>(engine::SceneTreeOptions{{}, true, clock});
        singletons::add_all(*tree);
        game = tree->find<Game>();
        rifts = tree->find<V47Rifts>();
        // Both signals are connected before the new game starts, otherwise the first transfer's
        // completion would be missed and the check for exactly one would fail.
        game->notice.connect([this](const std::string& text, const std::string&) { notices.push_back(text); });
        rifts->completed.connect([this](bool ok, const std::string& why) { completions.push_back({ok, why}); });
        // Has to be in the tree before `new_game()`, whose first transfer loads through it; the
        // assertion below confirms that the game picked up this root.
        world = tree->root()->add_new<ScriptedWorld>();
        ASSERT_EQ(game->world.get(), world);
        ASSERT_TRUE(game->new_game());
        game->state["discovered_rifts"] = Variant::array({0, 1, 2, 3, 4, 5});
        settle();
        ASSERT_EQ(completions.size(), 1u);
        ASSERT_TRUE(completions[0].accepted) << completions[0].reason;
        ASSERT_TRUE(game->has_save());
        // The opening transfer leaves its own notices, loads, warm-ups and log rows. Dropping them
        // lets a test count from zero: `loads[0]` is its own first load.
        notices.clear();
        completions.clear();
        world->loads.clear();
        world->warm_ups.clear();
        testing_env::clear_logged_events();
    }

    // The clock moves before the tree steps, so code running in this frame already sees the new
    // time. With 0 ms a frame passes but no time does.
    void frame(int64_t ms = 16) {
        clock->advance_usec(ms * 1000);
        tree->step(static_cast<double>(ms) / 1000.0);
    }
    // Frames until no transfer runs and nothing follows it, at most `limit`.
    void settle(int limit = 200) {
        // Reaching the limit is not an error here: the method just returns, and the caller's
        // checks on completions or loads have to notice a transfer that never ended.
        for (int i = 0; i < limit && rifts->transition_in_progress; ++i) {
            frame();
        }
        for (int i = 0; i < 3; ++i) {
            frame(); // a pending state starts its transfer at the end of the frame
        }
        // Picks up a second transfer started by the three frames above. Without this loop, a state
        // left pending by a superseded transfer would be judged half loaded.
        for (int i = 0; i < limit && rifts->transition_in_progress; ++i) {
            frame();
        }
    }
    std::vector<testing_env::LoggedEvent> logs() const { return testing_env::logged_events(); }
    std::vector<std::string> events() {
        std::vector<std::string> names;
        for (const auto& row : logs()) {
            names.push_back(row.event);
        }
        return names;
    }
    // The fallback is -1 because 0 is a real era; a missing field must not look like the starting
    // era.
    int64_t era() const { return engine::int_field(game->state, "era", -1); }
    int64_t xp() const { return engine::int_field(game->state, "xp"); }
    // Reads the file back from disk instead of asking the game, so a test can tell what was really
    // written from what is only in memory. A file that does not parse gives an empty Variant.
    Variant saved_state() const {
        const Variant file = engine::parse_json_or(testing_env::read_text(user_dir->file(Game::SAVE)), Variant());
        return engine::field(file, "state");
    }
};

// ---------------------------------------------------------------------------------------------------------
// Travel

TEST_F(RiftsTest, TravelSavesLoadsTheEraAtItsArrivalAndSavesTheDestination) {
    // A marker value: finding 77 in the file right after the call proves that `travel` itself
    // wrote it, before any frame ran.
    game->state["coins"] = 77;
    ASSERT_TRUE(game->travel(3));
    EXPECT_TRUE(rifts->transition_in_progress);
    EXPECT_TRUE(game->paused);
    EXPECT_EQ(rifts->phase, "save");
    EXPECT_EQ(engine::int_field(saved_state(), "coins"), 77) << "the departure is saved first";
    // The coins are new but the era is still the old one, so the save happens before the state is
    // switched to the destination. A crash during loading would thus leave a file that starts in
    // era 0.
    EXPECT_EQ(engine::int_field(saved_state(), "era"), 0);
    // This is the arrival place chosen for era 3. It is only where the load aims: the scripted
    // zone puts the player elsewhere, and that later position is the one saved below.
    EXPECT_EQ(engine::to_vec3(rifts->target["position"]), glm::vec3(-24.0f, 3.0f, 8.0f));
    EXPECT_EQ(engine::int_field(rifts->target, "v47_previous_era", -1), 0);
    EXPECT_EQ(engine::int_field(rifts->previous, "era", -1), 0);
    EXPECT_TRUE(world->loads.empty()) << "the run starts at the end of the frame, not inside the call";

    settle();
    ASSERT_EQ(world->loads.size(), 1u);
    EXPECT_EQ(world->loads[0].era, 3);
    // The warm-up runs once and under the load's own ticket, so one check of liveness covers both
    // stages.
    EXPECT_EQ(world->warm_ups, std::vector<int64_t>{world->loads[0].ticket});
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_TRUE(completions[0].accepted);
    EXPECT_EQ(completions[0].reason, "");
    EXPECT_FALSE(game->paused);
    EXPECT_EQ(rifts->phase, "idle");
    EXPECT_EQ(engine::int_field(saved_state(), "era"), 3) << "the destination is committed";
    // The scripted spawn for era 3 is 3 + 3 = 6 on x. Finding it in the file shows that the final
    // save uses the player's real position and not the arrival target.
    EXPECT_EQ(engine::to_vec3(saved_state()["position"]), glm::vec3(6.0f, 1.5f, -4.0f)) << "where the player stands";
    EXPECT_EQ(engine::int_field(rifts->last_scene, "era", -1), 3);
    EXPECT_EQ(world->player->velocity, glm::vec3(0.0f));
    EXPECT_FALSE(world->player->jump_requested);
    EXPECT_EQ(events(), std::vector<std::string>{"rift_transition_complete"});
    EXPECT_EQ(engine::int_field(logs()[0].data, "era", -1), 3);
    ASSERT_NE(tree->find<V64Sessions>(), nullptr) << "the route bookkeeping is there to hear the end";
    EXPECT_EQ(tree->service<V64Sessions>().loaded_route, "") << "offline nothing counts as an online scene";
}

TEST_F(RiftsTest, RefusedTravelChangesNothing) {
    struct Case {
        const char* name;
        int era;
        bool in_transfer = false;
        bool locked = false;
        bool save_fails = false;
        const char* notice = "";
    };
    const Case cases[] = {
        {.name = "during a transfer", .era = 3, .in_transfer = true},
        {.name = "an era the save has not opened", .era = 2, .locked = true, .notice = "EPOCĂ BLOCATĂ"},
        {.name = "no such era", .era = 6, .notice = "EPOCĂ BLOCATĂ"},
        {.name = "below the first era", .era = -1, .notice = "EPOCĂ BLOCATĂ"},
        {.name = "the departure save fails",
         .era = 3,
         .save_fails = true,
         .notice = "Progress could not be saved. Rift transfer cancelled."},
    };
    for (const Case& c : cases) {
        // Each case needs its own game: a running transfer, locked eras or a failing save would
        // otherwise leak into the next one.
        ASSERT_NO_FATAL_FAILURE(start());
        if (c.locked) {
            game->state["discovered_rifts"] = Variant::array({0});
        }
        if (c.in_transfer) {
            ASSERT_TRUE(game->travel(1)) << c.name;
            notices.clear();
        }
        if (c.save_fails) {
            // The hook is asked at the steps of a verified write, and answering false makes that
            // write fail.
            game->save_faults.at_step = [](engine::WriteVerifiedStep) { return false; };
        }
        // Both are taken after the case is set up, so the comparison sees only what `request`
        // changed. An unchanged generation also means that the ticket of a transfer already
        // running stays valid.
        const Variant state = game->state;
        const int64_t generation = rifts->generation;
        EXPECT_FALSE(rifts->request(c.era)) << c.name;
        EXPECT_EQ(game->state, state) << c.name;
        EXPECT_EQ(rifts->generation, generation) << c.name;
        EXPECT_EQ(rifts->transition_in_progress, c.in_transfer) << c.name;
        // An empty `notice` means that the refusal must be silent, as during a transfer. Otherwise
        // `rfind(x, 0) == 0` is a prefix test, so the rest of the message may vary.
        if (*c.notice == '\0') {
            EXPECT_TRUE(notices.empty()) << c.name;
        } else {
            ASSERT_EQ(notices.size(), 1u) << c.name;
            EXPECT_EQ(notices[0].rfind(c.notice, 0), 0u) << c.name << ": " << notices[0];
        }
        game->save_faults.at_step = nullptr;
    }
}

TEST_F(RiftsTest, OnlineTravelAsksTheServerAndLoadsNothing) {
    testing_env::ScopedEnv port("VMN_SERVER_PORT", std::to_string(testing_env::free_udp_port()));
    auto* network = tree->find<V7Network>();
    // Hosting can fail for reasons of the machine, such as no usable UDP socket, so the test is
    // skipped then and not failed.
    if (network->host_game(false) != V7Network::OK) {
        GTEST_SKIP() << "no UDP host";
    }
    auto* ledger = tree->find<V9World>();
    ledger->profile_ready = true;
    // True here means only that the request was sent. Offline the same answer comes with a
    // transfer in progress, so callers cannot take it as proof that a load has begun.
    EXPECT_TRUE(rifts->request(4));
    ASSERT_EQ(ledger->sent.size(), 1u);
    EXPECT_EQ(ledger->sent[0].kind, "travel");
    EXPECT_EQ(engine::int_field(ledger->sent[0].data, "era", -1), 4);
    EXPECT_FALSE(rifts->transition_in_progress) << "the new profile arrives later through from_state";
    network->close();
}

TEST_F(RiftsTest, TheFirstVisitOfAnEraRewardsOnce) {
    // The trip is 0, 4, 0, 4. The total is compared at the end, so it covers the return to era 0
    // as well: neither that nor the second visit may add to the 60.
    const int64_t before = xp();
    ASSERT_TRUE(game->travel(4));
    settle();
    EXPECT_EQ(xp(), before + 60);
    EXPECT_TRUE(records::holds_number(game->state["visited"], 4));
    ASSERT_TRUE(game->travel(0));
    settle();
    ASSERT_TRUE(game->travel(4));
    settle();
    EXPECT_EQ(xp(), before + 60) << "a second visit awards nothing";
    EXPECT_EQ(engine::int_field(saved_state(), "xp"), before + 60);
}

TEST_F(RiftsTest, CrossingIntoMedievalOrFutureRaisesTheStory) {
    struct Case {
        int era;
        int64_t stage;
        int64_t expected;
    };
    // The stage is raised to a floor and never lowered: era 1 lifts 0 and 3 to 4 but leaves 6, era
    // 2 lifts 5 to 8 but leaves 9. Era 3 has no floor, so 2 stays 2.
    const Case cases[] = {
        {.era = 1, .stage = 0, .expected = 4}, {.era = 1, .stage = 3, .expected = 4},
        {.era = 1, .stage = 6, .expected = 6}, {.era = 2, .stage = 5, .expected = 8},
        {.era = 2, .stage = 9, .expected = 9}, {.era = 3, .stage = 2, .expected = 2},
    };
    for (const Case& c : cases) {
        // Set anew for each case because the cases share one game: the second starts in era 1,
        // where the first one ended, and travels to era 1 again.
        game->state["stage"] = c.stage;
        ASSERT_TRUE(game->travel(c.era)) << c.era;
        // Checked before any frame runs, since the call itself raises the stage; the check after
        // settling shows that the raised value also reaches the file.
        EXPECT_EQ(engine::int_field(game->state, "stage"), c.expected) << c.era << " from " << c.stage;
        EXPECT_TRUE(records::holds_number(game->state["discovered_rifts"], c.era));
        settle();
        EXPECT_EQ(engine::int_field(saved_state(), "stage"), c.expected) << c.era << " from " << c.stage;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Scenes from the save state

TEST_F(RiftsTest, ANewerStateForAnotherSceneSupersedesAndKeepsTheFirstRollbackPoint) {
    struct Case {
        const char* name;
        int era;
        const char* map;
        bool supersedes;
    };
    const Case cases[] = {
        {.name = "another era", .era = 4, .map = "world", .supersedes = true},
        {.name = "another route in the same era", .era = 3, .map = "nexus", .supersedes = true},
        {.name = "the same era and route", .era = 3, .map = "world", .supersedes = false},
    };
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(start());
        // Thirty steps outlast the ten frames below, so the new state arrives in the middle of the
        // load. The plan is repeated, so the replacing load takes thirty steps too.
        world->plans = {{.steps = 30}};
        game->state["coins"] = 5;
        const Variant before = game->state;
        const int64_t travelled_at = clock->ticks_msec();
        ASSERT_TRUE(game->travel(3));
        // Ten frames of a second each put 10 s on the clock. If superseding kept the old start
        // time, `started_ms` would still be near `travelled_at` and the check for a fresh limit
        // would fail.
        for (int i = 0; i < 10; ++i) {
            frame(1000);
        }
        ASSERT_EQ(world->loads.size(), 1u) << c.name;
        const int64_t first = world->loads[0].ticket;
        // The state is changed first and the signal sent after it, because the receiver compares
        // the state's era and route with the scene being loaded.
        game->state["v32_map"] = c.map;
        game->travel_requested.emit(c.era);
        EXPECT_EQ(rifts->reason, c.supersedes ? "Scene transfer superseded." : "") << c.name;
        EXPECT_EQ(!rifts->pending.empty(), c.supersedes) << c.name;
        settle();
        ASSERT_EQ(world->loads.size(), c.supersedes ? 2u : 1u) << c.name;
        // Once a load has begun, the newer scene is taken over by the same run: two loads but a
        // single completion, and that one accepted.
        ASSERT_EQ(completions.size(), 1u) << c.name << ": one transfer";
        EXPECT_TRUE(completions[0].accepted) << c.name << ": " << completions[0].reason;
        EXPECT_EQ(world->loads.back().era, c.era) << c.name;
        if (c.supersedes) {
            EXPECT_GT(world->loads[1].ticket, first) << c.name;
            EXPECT_GE(rifts->started_ms, travelled_at + 10'000) << c.name << ": a fresh time limit";
            EXPECT_EQ(engine::text_field(rifts->last_scene, "v32_map"), c.map) << c.name;
        }
        // The way back must not become the half-loaded era 3. Era 0, the 5 coins and the old
        // position all come from before the first trip.
        Variant kept = rifts->previous;
        EXPECT_EQ(engine::int_field(kept, "era", -1), 0) << c.name << ": the rollback point is from before";
        EXPECT_EQ(engine::int_field(kept, "coins", -1), 5) << c.name;
        EXPECT_EQ(engine::to_vec3(kept["position"]), engine::to_vec3(before["position"])) << c.name;
    }
}

TEST_F(RiftsTest, AStateArrivingDuringTheFirstStepIsLoadedByAFreshTransferAfterwards) {
    ASSERT_TRUE(game->travel(3));
    // One frame is the point of this test: the transfer is waiting in its first step and no load
    // has been called. Unlike a state arriving mid-load, this one ends the transfer with a refusal
    // and starts a second.
    frame(); // the run starts and takes its first step
    game->state["v32_map"] = "nexus";
    game->travel_requested.emit(5);
    settle();
    ASSERT_EQ(completions.size(), 2u);
    EXPECT_FALSE(completions[0].accepted);
    EXPECT_EQ(completions[0].reason, "Scene transfer superseded.");
    EXPECT_TRUE(completions[1].accepted) << completions[1].reason;
    ASSERT_EQ(world->loads.size(), 1u) << "the first transfer never began its load";
    EXPECT_EQ(world->loads[0].era, 5);
    EXPECT_EQ(era(), 5);
    EXPECT_EQ(engine::text_field(game->state, "v32_map"), "nexus");
}

TEST_F(RiftsTest, ALaterSceneRollsBackToTheSceneActuallyLoadedWithTheCallersProgress) {
    world->player->set_position({7.0f, 2.0f, 9.0f});
    game->state["era"] = 4; // a caller's state that names another era; the loaded scene is era 0
    game->state["coins"] = 40;
    // The first plan makes the load of era 2 fail; the empty one is a default load that succeeds,
    // so the rollback can finish normally.
    world->plans = {{.end = LoadPlan::End::Fail}, {}};
    game->travel_requested.emit(2);
    // The rollback point is a mix: era and position come from the scene that stands, while coins
    // come from the caller's state. Taking the era from the state would send the player back to
    // era 4, which was never loaded.
    EXPECT_EQ(engine::int_field(rifts->previous, "era", -1), 0);
    EXPECT_EQ(engine::to_vec3(rifts->previous["position"]), glm::vec3(7.0f, 2.0f, 9.0f));
    EXPECT_EQ(engine::int_field(rifts->previous, "coins"), 40);
    EXPECT_EQ(engine::int_field(saved_state(), "coins"), 40) << "offline the rollback point is saved first";
    EXPECT_EQ(engine::int_field(saved_state(), "era"), 0);
    settle();
    ASSERT_EQ(world->loads.size(), 2u);
    EXPECT_EQ(world->loads[0].era, 2);
    EXPECT_EQ(world->loads[1].era, 0) << "the rollback reloads the scene that was loaded";
}

// ---------------------------------------------------------------------------------------------------------
// Failures

TEST_F(RiftsTest, ALoadPastTheTimeLimitRollsBackAndLogsTheError) {
    // A thousand steps at one per frame cannot finish within the loop below, so only the time
    // limit can end this load. The second plan lets the rollback load succeed.
    world->plans = {{.steps = 1000}, {}};
    ASSERT_TRUE(game->travel(5));
    for (int i = 0; i < 140 && completions.empty(); ++i) {
        frame(1000);
    }
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_FALSE(completions[0].accepted);
    EXPECT_EQ(completions[0].reason, "Rift loading timeout.");
    ASSERT_EQ(world->loads.size(), 2u);
    EXPECT_EQ(world->loads[1].era, 0);
    // The rollback gets a newer ticket than the timed-out load, so the old loader finds its own
    // ticket dead at its next step and cannot touch the restored scene.
    EXPECT_GT(world->loads[1].ticket, world->loads[0].ticket);
    EXPECT_TRUE(world->recoveries.empty()) << "the rollback load worked";
    EXPECT_EQ(notices, std::vector<std::string>{"Rift transfer failed. Returned to the last SafeSpawn."});
    ASSERT_EQ(events(), (std::vector<std::string>{"rift_transition_error", "rift_transition_complete"}));
    const auto logged = logs();
    const Variant& row = logged[0].data;
    EXPECT_EQ(engine::text_field(row, "error"), "Rift loading timeout.");
    // The row names the last step announced before the failure, which tells a maintainer where
    // loading had got to.
    EXPECT_EQ(engine::text_field(row, "scene"), "Scripted step\u2026");
    EXPECT_EQ(engine::int_field(row, "from", -1), 0);
    EXPECT_EQ(engine::int_field(row, "to", -1), 5);
    EXPECT_EQ(era(), 0);
    EXPECT_EQ(engine::int_field(saved_state(), "era"), 0);
    EXPECT_FALSE(rifts->transition_in_progress);
    EXPECT_FALSE(game->paused);
    // Back at the era's remembered place, never under its ground.
    const glm::vec3 safe = engine::to_vec3(game->state["position"]);
    // The remembered place is where the opening load put the player: x = 3 + 0, y = 1.5, z = -4.
    // The height is the larger of 1.5 and the ground plus 0.15: ground at 1.0 gives 1.5, ground at
    // 2.0 gives 2.15.
    const float ground = QNV18Catalog::ground(tree.get(), 0, 3.0, -4.0).y;
    EXPECT_EQ(safe, glm::vec3(3.0f, std::max(1.5f, ground + 0.15f), -4.0f));
}

TEST_F(RiftsTest, ATimeOutBeforeTheLoadBeganOnlyPutsTheStateBack) {
    const int64_t before = xp();
    ASSERT_TRUE(game->travel(5));
    // The visit reward is given inside the call, long before the scene exists. It therefore has to
    // be taken back when the transfer fails, which the later check against `before` proves.
    EXPECT_EQ(xp(), before + 60);
    frame(); // the run starts and takes its first step
    // A single frame of 121 s jumps past the limit while the run still waits in its first step, so
    // the loader is never called and there is no scene to restore.
    frame(121'000);
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_FALSE(completions[0].accepted);
    EXPECT_EQ(completions[0].reason, "Rift loading timeout.");
    EXPECT_TRUE(world->loads.empty()) << "the old scene still stands";
    EXPECT_EQ(era(), 0);
    EXPECT_EQ(xp(), before);
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(events(), std::vector<std::string>{"rift_transition_complete"}) << "no rollback, so no error row";
}

TEST_F(RiftsTest, FailuresOnceTheLoadBeganRollBackToTheSafePosition) {
    struct Case {
        const char* name;
        LoadPlan load;
        const char* reason;
        bool save_fails = false;
    };
    const Case cases[] = {
        {.name = "the loader answers false",
         .load = {.end = LoadPlan::End::Fail},
         .reason = "Scene validation failed."},
        {.name = "no finite spawn", .load = {.end = LoadPlan::End::NoFiniteSpawn}, .reason = "Invalid SafeSpawn."},
        {.name = "the destination save fails", .load = {}, .reason = "Destination save failed.", .save_fails = true},
    };
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(start());
        // The second plan is a default load, so what is tested is the failure and the way back,
        // not a failing rollback.
        world->plans = {c.load, {}};
        // A place that fails the pose test and no remembered one: the way back is the start beside the village.
        world->player->set_position({500.0f, 1.0f, 0.0f});
        game->state.erase("v44_solo_places");
        game->state.erase("v44_last_solo");
        // Copied before travelling because the visit to era 4 adds xp; the rollback has to return
        // to this amount.
        const Variant departure = game->state;
        ASSERT_TRUE(game->travel(4)) << c.name;
        // Set only after `travel` has returned. Any earlier, the departure save would fail and the
        // trip would be refused before a load began.
        if (c.save_fails) {
            // From now on every write fails: the destination save, and any save after it.
            game->save_faults.at_step = [](engine::WriteVerifiedStep) { return false; };
        }
        // Read after the departure save and before any frame, so it is the file that a failed
        // transfer must leave as it was.
        const Variant on_disk = saved_state();
        settle();
        ASSERT_EQ(completions.size(), 1u) << c.name;
        EXPECT_FALSE(completions[0].accepted) << c.name;
        EXPECT_EQ(completions[0].reason, c.reason) << c.name;
        ASSERT_EQ(world->loads.size(), 2u) << c.name;
        EXPECT_EQ(world->loads[1].era, 0) << c.name;
        ASSERT_FALSE(logs().empty()) << c.name;
        EXPECT_EQ(logs()[0].event, "rift_transition_error") << c.name;
        EXPECT_EQ(engine::text_field(logs()[0].data, "error"), c.reason) << c.name;
        EXPECT_EQ(era(), 0) << c.name;
        EXPECT_EQ(engine::int_field(game->state, "xp"), engine::int_field(departure, "xp")) << c.name;
        EXPECT_EQ(saved_state(), on_disk) << c.name << ": the file keeps the departure";
        const glm::vec3 safe = engine::to_vec3(game->state["position"]);
        // With no usable place to return to, the fallback is the ground at x = -21, z = 15, raised
        // by 0.2 so that the player does not start inside it.
        const glm::vec3 start = QNV18Catalog::ground(tree.get(), 0, -21.0, 15.0);
        EXPECT_EQ(safe, start + glm::vec3(0.0f, 0.2f, 0.0f)) << c.name;
        EXPECT_EQ(notices.back(), "Rift transfer failed. Returned to the last SafeSpawn.") << c.name;
        game->save_faults.at_step = nullptr;
    }
}

TEST_F(RiftsTest, ARollbackThatCannotLoadEndsOnTheRecoveryPlatform) {
    // A single plan is repeated, so the rollback load fails like the first one and only the
    // emergency spawn is left.
    world->plans = {{.end = LoadPlan::End::Fail}};
    ASSERT_TRUE(game->travel(2));
    settle();
    ASSERT_EQ(world->loads.size(), 2u);
    ASSERT_EQ(world->recoveries.size(), 1u);
    EXPECT_EQ(engine::int_field(world->recoveries[0], "era", -1), 0);
    EXPECT_EQ(world->zone->name, "RecoverySafeSpawn");
    ASSERT_EQ(completions.size(), 1u);
    // The reported reason belongs to the original trip, and there is one completion even though
    // two loads failed.
    EXPECT_EQ(completions[0].reason, "Scene validation failed.");
}

TEST_F(RiftsTest, ALostRunIsEndedByTheWatchdogAndStaysSilentWhenItWakes) {
    world->plans = {{.end = LoadPlan::End::Hang}};
    ASSERT_TRUE(game->travel(3));
    // Enough frames to get the run into its hanging load; the assertion makes sure the watchdog is
    // tested against a real stuck loader.
    for (int i = 0; i < 3; ++i) {
        frame();
    }
    ASSERT_EQ(world->loads.size(), 1u);
    tree->paused = true; // the watchdog runs even while the tree is paused
    // The clock now stands 122.048 s after the departure: past the limit, but still within the 3 s
    // that the run is given to end itself. Two more seconds make 124.048 s and use that time up.
    for (int i = 0; i < 122; ++i) {
        frame(1000);
    }
    EXPECT_EQ(rifts->reason, "Rift loading timeout.") << "the time-out is declared without the loader";
    EXPECT_TRUE(completions.empty());
    EXPECT_TRUE(world->recoveries.empty());
    for (int i = 0; i < 2; ++i) {
        frame(1000);
    }
    ASSERT_EQ(completions.size(), 1u) << "ended 3 s after the time limit";
    EXPECT_FALSE(completions[0].accepted);
    EXPECT_EQ(completions[0].reason, "Rift watchdog recovery.");
    ASSERT_EQ(world->recoveries.size(), 1u);
    EXPECT_EQ(engine::int_field(world->recoveries[0], "era", -1), 0);
    EXPECT_EQ(world->zone->name, "RecoverySafeSpawn");
    EXPECT_EQ(notices, std::vector<std::string>{"Rift transfer failed. Returned to the last SafeSpawn."});
    EXPECT_FALSE(rifts->transition_in_progress);
    EXPECT_EQ(era(), 0);

    tree->paused = false;
    // Taken after the recovery and before the release, so any write by the waking run would show
    // as a difference.
    const Variant position = game->state["position"];
    const Variant last_scene = rifts->last_scene;
    // The old load now answers true with a dead ticket. The run must drop that answer: going on
    // would save and complete a transfer that has already ended.
    world->release = true;
    settle();
    EXPECT_EQ(completions.size(), 1u) << "the old run wakes up and stops";
    EXPECT_EQ(world->loads.size(), 1u);
    EXPECT_EQ(world->zone->name, "RecoverySafeSpawn");
    EXPECT_EQ(era(), 0);
    EXPECT_EQ(game->state["position"], position);
    EXPECT_EQ(rifts->last_scene, last_scene);
}

TEST_F(RiftsTest, AWorldRootReplacedDuringATransferEndsItSilently) {
    // Five steps keep the load unfinished after the two frames below, so the root is replaced in
    // the middle of it.
    world->plans = {{.steps = 5}};
    ASSERT_TRUE(game->travel(3));
    frame();
    frame();
    ASSERT_EQ(world->loads.size(), 1u);
    const int64_t generation = rifts->generation;
    // The old root is only queued for deletion when its replacement joins the tree, so for a
    // moment both exist. The assertion below shows that the game already uses the new one.
    world->queue_free();
    auto* replacement = tree->root()->add_new<ScriptedWorld>();
    ASSERT_EQ(game->world.get(), replacement);
    settle();
    EXPECT_FALSE(rifts->transition_in_progress);
    EXPECT_EQ(rifts->phase, "idle");
    // A higher generation kills the old ticket, so a loader still suspended in a step cannot go
    // on.
    EXPECT_GT(rifts->generation, generation);
    EXPECT_TRUE(completions.empty());
    EXPECT_TRUE(replacement->loads.empty()) << "nothing is called on either world root";
    EXPECT_TRUE(replacement->recoveries.empty());
    EXPECT_TRUE(notices.empty());
    EXPECT_FALSE(game->paused);
}

// ---------------------------------------------------------------------------------------------------------
// Finish

TEST_F(RiftsTest, ACourseRunWaitingAtItsStartFacesTheCourse) {
    auto* obby = tree->add_autoload(std::make_unique<V23Obby>());
    obby->run = Variant{{"status", "waiting"}};
    // The plan is repeated for both trips, so the map is "lava" each time and the run's status is
    // what decides the turn.
    world->plans = {{.map = "lava"}};
    ASSERT_TRUE(game->travel(1));
    settle();
    // A quarter turn, -pi/2 about the vertical axis, faces the player along the course. Once the
    // run is under way the facing is left alone, hence 0 in the second half.
    EXPECT_NEAR(world->player->rotation().y, -1.5707963f, 1e-4f);

    obby->run = Variant{{"status", "running"}};
    ASSERT_TRUE(game->travel(2));
    settle();
    EXPECT_NEAR(world->player->rotation().y, 0.0f, 1e-4f);
}

TEST_F(RiftsTest, AFinishedArenaMatchIsForgottenInTheSnapshots) {
    // Called without a transfer, so the three snapshots can be set directly, each to a different
    // case: a loaded arena is rewritten from the current state, a rollback point elsewhere is
    // kept, and a pending arena is dropped.
    rifts->last_scene["v32_map"] = "battle";
    rifts->last_scene["v49_battle"] = Variant{{"instance", "b1"}};
    rifts->previous = Variant{{"era", 2}, {"v32_map", "world"}};
    rifts->pending = Variant{{"v32_map", "battle"}};
    game->state["era"] = 4;
    game->state["position"] = Variant::array({1.0, 2.0, 3.0});
    game->state["v49_battle"] = Variant::object();
    rifts->invalidate_finished_arena();
    EXPECT_EQ(engine::text_field(rifts->last_scene, "v32_map"), "world");
    EXPECT_EQ(engine::int_field(rifts->last_scene, "era"), 4);
    EXPECT_EQ(rifts->last_scene["v49_battle"], Variant::object());
    EXPECT_EQ(engine::to_vec3(rifts->last_scene["position"]), glm::vec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(engine::int_field(rifts->previous, "era"), 2) << "a snapshot away from the arena stays";
    EXPECT_TRUE(rifts->pending.empty());
}

// ---------------------------------------------------------------------------------------------------------
// Slices

// Runs a slice as a task and tells whether it finished without waiting for a frame.
bool slice_done_at_once(engine::SceneTree& tree, V47Rifts& rifts, int64_t ticket, bool* answer) {
    // Shared with the task, because a slice that yields finishes after this function has returned.
    // `answer` is a plain pointer, so the caller's variable has to live until the task is done.
    auto done = std::make_shared<bool>(false);
    // Everything is passed as a parameter and nothing is captured: a coroutine keeps its
    // parameters, but captures live in the lambda object, which is gone when the function returns.
    auto run = [](V47Rifts& r, int64_t t, std::shared_ptr<bool> flag, bool* out) -> engine::Task<void> {
        *out = co_await r.slice(t, "Slice\u2026");
        *flag = true;
    };
    engine::spawn(tree, nullptr, run(rifts, ticket, done, answer));
    // True only if the task ran to its end inside `spawn`. On false, `*answer` still holds its old
    // value until a later frame resumes the slice.
    return *done;
}

TEST_F(RiftsTest, ASliceYieldsOnlyWithALiveTicketAfterEightMillisecondsOfWork) {
    // A hundred steps keep the transfer running for the whole test, so its generation stays a live
    // ticket.
    world->plans = {{.steps = 100}};
    ASSERT_TRUE(game->travel(3));
    frame();
    frame();
    const int64_t live = rifts->generation;
    bool answer = false;

    // A minute of work is far beyond 8 ms, so a live ticket would have to yield here; ticket 0
    // goes on regardless and still answers true.
    clock->advance_usec(60'000'000);
    EXPECT_TRUE(slice_done_at_once(*tree, *rifts, 0, &answer)) << "ticket 0 never yields";
    EXPECT_TRUE(answer);

    frame(); // a new frame's slice starts with the loader's step
    clock->advance_usec(7'999);
    EXPECT_TRUE(slice_done_at_once(*tree, *rifts, live, &answer)) << "within the frame's 8 ms";
    EXPECT_TRUE(answer);
    // 7,999 + 1 microseconds is exactly 8 ms, so the limit itself already counts as used up.
    clock->advance_usec(1);
    EXPECT_FALSE(slice_done_at_once(*tree, *rifts, live, &answer)) << "the 8 ms are used";
    // No time passes in this frame, which shows that the slice waits for a frame and not for the
    // clock.
    frame(0);
    EXPECT_TRUE(answer);

    // One below the live generation belongs to an earlier transfer. The slice gives false without
    // waiting, which is how a superseded loader learns that it must stop.
    EXPECT_TRUE(slice_done_at_once(*tree, *rifts, live - 1, &answer)) << "a dead ticket answers at once";
    EXPECT_FALSE(answer);
}

} // namespace
