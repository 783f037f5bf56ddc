// The production server's lifecycle: configuration bounds and exports, time-outs and probes, maintenance,
// departures, the shutdown request and the orderly stop, and the run marker of clients.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>

#include "engine/core/files.h"
#include "engine/core/json.h"
#include "game/core/game.h"
#include "game/raids/v18_raid_standin.h"
#include "game/scenery/v39_nexus.h"
#include "tests/game_server_ops/production_host.h"
#include "tests/support/event_journal.h"

using engine::Variant;
using testing_env::ProductionHost;
using testing_env::ScopedEnv;

namespace {

// Used as an account key. Accounts are stored under such keys, while the logs name the player by
// player_id.
const std::string ANA(64, 'a');

// Keeps the names in file order and drops the data, for tests that care only about which events
// were written.
std::vector<std::string> events_in(const std::filesystem::path& file) {
    std::vector<std::string> names;
    for (const auto& line : testing_env::logged_events(file)) {
        names.push_back(line.event);
    }
    return names;
}

size_t count(const std::vector<std::string>& names, const std::string& name) {
    return static_cast<size_t>(std::count(names.begin(), names.end(), name));
}

// SetUp only calls start(). Tests that need a running server call host() themselves, which leaves
// them room to change the configuration first.
class ProductionLifecycle : public ProductionHost {
protected:
    void SetUp() override { start(); }
    std::filesystem::path log(const char* name) const { return data_dir.path() / name; }
};

} // namespace

// Capacity is held between 1 and 100, and the account limit between 500 and 100000: a configured
// 100 becomes 500. Without a usable number the account limit is 10000 in production and 500
// otherwise. Numbers written as text are ignored, not converted, so "40" leaves the capacity at
// 100.
TEST(ProductionBounds, CapacityAndAccountLimitsAreClamped) {
    struct Case {
        Variant config;
        bool production;
        int64_t capacity;
        int64_t max_profiles;
    };
    const std::vector<Case> cases = {
        {Variant::object(), true, 100, 10000},
        {Variant::object(), false, 100, 500},
        {Variant{{"capacity", 0}, {"max_profiles", 100}}, true, 1, 500},
        {Variant{{"capacity", 250}, {"max_profiles", 1000000}}, true, 100, 100000},
        {Variant{{"capacity", 40}, {"max_profiles", 2000}}, true, 40, 2000},
        {Variant{{"capacity", "40"}, {"max_profiles", "2000"}}, true, 100, 10000},
        {Variant{{"capacity", nullptr}, {"max_profiles", Variant::array()}}, false, 100, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(engine::to_json(c.config));
        V45Production production;
        production.production = c.production;
        production.config = c.config;
        EXPECT_EQ(production.capacity(), c.capacity);
        EXPECT_EQ(production.max_profiles(), c.max_profiles);
    }
}

// Two different clocks apply. A signed-in peer is judged by its last sign of life, with 60000 ms
// still allowed and 60001 ms too long. A peer that has not signed in is judged by its connection
// time, so answering probes does not extend its stay: silent for 0 ms but connected for 46 s, it
// goes. An idle limit of 5 s does not take effect, and one given as text leaves the 60 s default.
TEST_F(ProductionLifecycle, PeersPastTheirLimitGoAndTheOthersAreProbed) {
    struct Case {
        const char* name;
        Variant config;
        bool signed_in;
        int64_t silent_ms;    // since the last sign of life
        int64_t connected_ms; // since the connection
        bool gone;
    };
    const std::vector<Case> cases = {
        {"signed in, 60 s silent", Variant::object(), true, 60000, 90000, false},
        {"signed in, just over 60 s", Variant::object(), true, 60001, 90000, true},
        {"signed in, answering", Variant::object(), true, 1000, 900000, false},
        {"idle limit 90 s, 89 s silent", Variant{{"idle_timeout_seconds", 90}}, true, 89000, 100000, false},
        {"idle limit 90 s, 91 s silent", Variant{{"idle_timeout_seconds", 90}}, true, 91000, 100000, true},
        {"idle limit below the floor", Variant{{"idle_timeout_seconds", 5}}, true, 59000, 100000, false},
        {"idle limit as text", Variant{{"idle_timeout_seconds", "900"}}, true, 61000, 100000, true},
        {"not signed in, 44 s", Variant::object(), false, 0, 44000, false},
        {"not signed in, answering probes for 46 s", Variant::object(), false, 0, 46000, true},
        {"authentication limit 120 s", Variant{{"authentication_timeout_seconds", 120}}, false, 0, 100000, false},
    };
    const int peer = 7;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        production->config = c.config;
        const int64_t now = 1000000;
        // Moves the clock by the difference so that it reads exactly 1000000 ms, whatever start-up
        // used. The ages in the table are then exact to the millisecond, which the 60000 and 60001
        // rows need.
        clock->advance_usec(now * 1000 - clock->ticks_usec());
        production->connected[peer] = now - c.connected_ms;
        production->activity[peer] = now - c.silent_ms;
        // The row alone decides whether the peer is signed in; a binding left from the round
        // before would switch it to the other limit.
        world->peer_accounts.erase(peer);
        if (c.signed_in) {
            world->peer_accounts[peer] = ANA;
        }
        EXPECT_EQ(production->past_limit(peer), c.gone);
    }
}

// The reply carries the stamp of the probe it answers, and the ping is now minus that stamp,
// capped at 10000: 12 s is stored as 10 s. A stamp newer than the last probe sent is refused,
// since the server cannot have issued it. An older one still counts: with the last probe 1 s ago,
// a stamp 3 s old gives a ping of 3000.
TEST_F(ProductionLifecycle, AProbeReplyCountsOnlyForTheLastProbeAndNotTooLate) {
    struct Case {
        const char* name;
        int64_t stamp_age; // now minus the reply's stamp
        int64_t probe_age; // now minus the last probe sent
        bool sent = true;
        bool counts = true;
        int64_t ping = 0;
    };
    const std::vector<Case> cases = {
        {"a fresh round trip", 120, 120, true, true, 120}, {"a round trip of 12 s", 12000, 12000, true, true, 10000},
        {"more than 15 s old", 15001, 15001, true, false}, {"later than the last probe", 100, 200, true, false},
        {"an older probe", 3000, 1000, true, true, 3000},  {"no probe sent", 100, 100, false, false},
    };
    const int peer = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int64_t now = 1000000;
        clock->advance_usec(now * 1000 - clock->ticks_usec());
        production->pings.erase(peer);
        production->probes.erase(peer);
        // A marker value. A refused reply must leave it alone, so a peer cannot stay connected by
        // sending made-up stamps.
        production->activity[peer] = 5;
        if (c.sent) {
            production->probes[peer] = now - c.probe_age;
        }
        production->on_probe_reply(peer, Variant(now - c.stamp_age));
        EXPECT_EQ(production->pings.contains(peer), c.counts);
        EXPECT_EQ(production->activity[peer], c.counts ? now : 5);
        if (c.counts) {
            EXPECT_EQ(production->pings[peer], c.ping);
        }
    }
    // With the last probe set to the present, the number 999999 would be a valid stamp of age 1.
    // The text of the same digits is refused for its type alone.
    production->probes[peer] = 1000000;
    for (const Variant& bad : {Variant("999999"), Variant(nullptr), Variant::array({1})}) {
        production->pings.erase(peer);
        production->on_probe_reply(peer, bad);
        EXPECT_FALSE(production->pings.contains(peer)) << bad;
    }
}

// Only a real boolean moves the switch. The first two answers change nothing, the third confirms
// "off", the fourth turns maintenance on and saves, the fifth repeats it without a second save,
// and the sixth leaves it on. A service that stops answering therefore neither starts nor ends
// maintenance.
TEST_F(ProductionLifecycle, MaintenanceFollowsTheServiceAndSavesOnceWhenItTurnsOn) {
    ASSERT_NO_FATAL_FAILURE(host());
    // Taken after hosting, because only the saves made from here on are to be counted.
    const int writes = world->persists;
    const std::vector<Variant> answers = {
        Variant::object(),             // an unreachable service
        Variant{{"maintenance", "1"}}, // not a switch
        Variant{{"maintenance", false}},
        Variant{{"maintenance", true}},
        Variant{{"maintenance", true}},
        Variant::object(),
    };
    for (const Variant& answer : answers) {
        production->apply_maintenance(answer);
    }
    EXPECT_TRUE(production->maintenance);
    EXPECT_EQ(world->persists, writes + 1);
    production->apply_maintenance(Variant{{"maintenance", false}});
    EXPECT_FALSE(production->maintenance);
    EXPECT_EQ(world->persists, writes + 1);
    // One event for turning on and one for turning off; repeated or unusable answers are not
    // logged.
    EXPECT_EQ(count(events_in(log("server.log")), "maintenance_changed"), 2u);
}

TEST_F(ProductionLifecycle, TheControlStepPollsMaintenance) {
    // Has to come before host(), because the server_start event records the capacity in force at
    // that moment.
    production->config = Variant{{"capacity", 40}};
    ASSERT_NO_FATAL_FAILURE(host());
    const auto started = testing_env::logged_events(log("server.log"));
    ASSERT_FALSE(started.empty());
    EXPECT_EQ(started.front().event, "server_start");
    EXPECT_EQ(engine::int_field(started.front().data, "capacity"), 40);
    EXPECT_EQ(engine::int_field(started.front().data, "min_client_build"), 8200);
    storage->set_maintenance(true);
    step_ms(1000);
    // One second is too early for the poll; the request goes out during the second step.
    EXPECT_TRUE(storage->calls("/maintenance").empty());
    step_ms(1000);
    // The request finishes in real time and not on the test clock, so the loop really sleeps. A
    // step of 0.0 lets the tree handle the answer without moving game time towards another poll,
    // and the bound of 200 rounds keeps a lost answer from hanging the test.
    for (int i = 0; i < 200 && production->async_busy("/maintenance"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        tree->step(0.0);
    }
    EXPECT_EQ(storage->calls("/maintenance").size(), 1u);
    EXPECT_TRUE(production->maintenance);
}

// Peer 12 is given the same records as peer 7 in the maps filled here, so the test also catches a
// departure that clears too much.
TEST_F(ProductionLifecycle, ADepartureForgetsThePeerAndItsPoseRoutes) {
    ASSERT_NO_FATAL_FAILURE(host());
    world->accounts[ANA] = Variant{{"player_id", "P-7"}};
    world->peer_accounts[7] = ANA;
    // Signing in first fills the authenticated map, so its absence at the end is the work of
    // on_disconnect.
    production->auth(7);
    for (auto* times : {&production->connected, &production->activity, &production->pings, &production->probes}) {
        (*times)[7] = 1;
        (*times)[12] = 1;
    }
    production->room_sent[7] = Variant::object();
    // Each route joins two peer numbers with a colon, and a route goes when either side is 7.
    // "17:4", "77:3" and "3:70" contain the digit 7 but not the peer, so a plain text search would
    // drop too many.
    network->_pose_sent = {"3:7", "7:12", "17:4", "77:3", "3:70"};
    auto* raid = tree->add_autoload(std::make_unique<V18Raid>());
    for (const int peer : {7, 12}) {
        raid->combat[peer] = Variant{{"hp", 80}};
        QNV39Nexus::corrections[peer] = Variant::array({1, 0, 2});
    }

    production->on_disconnect(7);

    EXPECT_FALSE(raid->combat.contains(7));
    EXPECT_TRUE(raid->combat.contains(12));
    EXPECT_FALSE(QNV39Nexus::corrections.contains(7));
    EXPECT_TRUE(QNV39Nexus::corrections.contains(12));
    // The corrections are static and outlive the tree; without this, peer 12's entry would reach
    // later tests.
    QNV39Nexus::corrections.clear();

    EXPECT_EQ(network->_pose_sent, (std::set<std::string>{"17:4", "77:3", "3:70"}));
    for (auto* times : {&production->connected, &production->activity, &production->pings, &production->probes}) {
        EXPECT_FALSE(times->contains(7));
        EXPECT_TRUE(times->contains(12));
    }
    EXPECT_FALSE(production->authenticated.contains(7));
    EXPECT_FALSE(production->room_sent.contains(7));
    // Kept under the account and not the peer number, since a returning player arrives under a new
    // number. auth() uses it to recognise a reconnect.
    EXPECT_TRUE(production->disconnected.contains(ANA));
    const auto auth_log = testing_env::logged_events(log("auth.log"));
    ASSERT_FALSE(auth_log.empty());
    EXPECT_EQ(auth_log.back().event, "player_disconnect");
    EXPECT_EQ(auth_log.back().data, (Variant{{"peer", 7}, {"player_id", "P-7"}}));
}

// Peer 2 creates the account and leaves, which marks the account as departed. Peer 3 returns with
// it and makes the count 1. Peer 4 then signs in to the same account while peer 3 holds it, which
// adds nothing, and its leaving does not mark a departure either.
TEST_F(ProductionLifecycle, AReturningPlayerCountsAsAReconnect) {
    world->accounts[ANA] = Variant{{"player_id", "P-1"}};
    struct Step {
        int peer;
        bool is_new;
        bool leave_after;
        int64_t reconnects;
    };
    const std::vector<Step> steps = {
        {2, true, true, 0},   // new account
        {3, false, false, 1}, // back after leaving
        {4, false, true, 1},  // a second connection while the first is bound: not a departure
    };
    for (const Step& s : steps) {
        world->peer_accounts[s.peer] = ANA;
        production->auth(s.peer, s.is_new);
        EXPECT_EQ(production->reconnects, s.reconnects);
        EXPECT_EQ(production->authenticated[s.peer], ANA);
        if (s.leave_after) {
            production->on_disconnect(s.peer);
            // The test drops the binding itself, after the call, so that a later step does not
            // find the departed peer still holding the account.
            world->peer_accounts.erase(s.peer);
        }
    }
    EXPECT_FALSE(production->disconnected.contains(ANA)) << "peer 3 still holds the account";
    world->accounts[ANA]["v44_room_code"] = "R1";
    world->peer_accounts[9] = std::string(64, 'e');
    world->accounts[std::string(64, 'e')] = Variant{{"v44_room_code", "R1"}};
    // This account was never marked as departed. It counts because it is not new and still carries
    // a room code, R1, which it shares here with ANA.
    production->auth(9, false);
    EXPECT_EQ(production->reconnects, 2) << "an old account still in a room";
}

// The operator's shutdown request and a window close request end the server the same way.
enum class StopTrigger { ShutdownRequest, WindowClose };

class OrderlyStop : public ProductionLifecycle, public ::testing::WithParamInterface<StopTrigger> {
protected:
    // For the operator's request the presence of the file is enough, as it is written empty. The
    // window close travels through the tree's input queue, so both take effect in the next step.
    void trigger() {
        if (GetParam() == StopTrigger::ShutdownRequest) {
            std::ofstream(data_dir.path() / "shutdown.request") << "";
        } else {
            engine::InputEvent close;
            close.kind = engine::InputKind::Quit;
            tree->push_input(close);
        }
    }
};

INSTANTIATE_TEST_SUITE_P(Triggers, OrderlyStop,
                         ::testing::Values(StopTrigger::ShutdownRequest, StopTrigger::WindowClose),
                         [](const auto& info) {
                             // Names the test instances after their trigger, so a failure shows
                             // which of the two ways broke.
                             return info.param == StopTrigger::ShutdownRequest ? "ShutdownRequest" : "WindowClose";
                         });

TEST_P(OrderlyStop, SavesReportsOfflineAndEndsWithZero) {
    ASSERT_NO_FATAL_FAILURE(host());
    // If the tree accepted the request itself, it could quit before the ledger is saved and the
    // service is told that the server is offline.
    EXPECT_FALSE(tree->auto_accept_quit()) << "the close request waits for the stop";
    // An unsaved change, so that finding the coins in storage proves that the stop wrote the
    // ledger.
    world->accounts[ANA] = Variant{{"coins", 3}};
    trigger();
    step_ms(16);
    EXPECT_TRUE(tree->quit_requested());
    EXPECT_EQ(tree->exit_code(), 0);
    EXPECT_TRUE(production->stopping);
    EXPECT_EQ(storage->ledger()["accounts"][ANA]["coins"], 3) << "the ledger was saved";
    const auto status = storage->calls("/status");
    ASSERT_EQ(status.size(), 1u);
    EXPECT_EQ(engine::text_field(status[0].body, "server"), "SERVER OFFLINE");
    EXPECT_EQ(count(events_in(log("server.log")), "server_stop"), 1u);

    // Counted after the first stop, so the comparison below does not depend on how many saves
    // start-up and the stop needed.
    const size_t saves = storage->calls("/save").size();
    production->stop();
    EXPECT_EQ(storage->calls("/status").size(), 1u) << "a second stop does nothing";
    EXPECT_EQ(storage->calls("/save").size(), saves);
    // Refusing here keeps a late background save from following the final one.
    EXPECT_FALSE(production->persist_background(world->ledger(), 0)) << "no background save after the stop";
}

// The server still quits when the last save is refused, but the ordinary exit code of 0 must not
// replace the one that tells whoever started the process that the data was not stored.
TEST_F(ProductionLifecycle, AFailedFinalSaveKeepsCodeTwo) {
    ASSERT_NO_FATAL_FAILURE(host());
    world->accounts[ANA] = Variant{{"coins", 3}};
    // Queues a refusal for the next save, which is the final one made by the stop.
    storage->queue("/save", Variant{{"ok", false}});
    std::ofstream(data_dir.path() / "shutdown.request") << "";
    step_ms(16);
    EXPECT_TRUE(tree->quit_requested());
    EXPECT_EQ(tree->exit_code(), V45Production::EXIT_STORAGE_NOT_READY);
}

// Start-up passes its settings on through the environment. A wrong type or an out-of-range value
// takes the default for that key alone, so port 70000 gives "7777". An empty or non-text
// public_host is not exported at all, and maintenance needs a real true: "yes" and 1 leave it off.
TEST(ProductionConfig, WrongTypedKeysTakeTheirDefaults) {
    struct Case {
        const char* config;
        std::string port, server_id;
        std::optional<std::string> public_host;
        bool maintenance;
    };
    const std::vector<Case> cases = {
        {R"({})", "7777", "EU-01", std::nullopt, false},
        {R"({"port": 9000, "server_id": "RO-02", "public_host": "h.example", "maintenance": true})", "9000", "RO-02",
         "h.example", true},
        {R"({"port": "9000", "server_id": 5, "public_host": "", "maintenance": "yes"})", "7777", "EU-01", std::nullopt,
         false},
        {R"({"port": 70000, "server_id": "", "public_host": ["h"], "maintenance": 1})", "7777", "EU-01", std::nullopt,
         false},
    };
    testing_env::UserDir user_dir;
    testing_env::TempDir dir;
    const auto storage = std::make_shared<testing_env::FakeStorage>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        // Clears the variables for one round and restores them at its end. Without that, the
        // exports of one row would still be set when the next row starts. Being declared first in
        // the round, the holder is destroyed last, after the tree.
        std::vector<std::unique_ptr<ScopedEnv>> kept;
        for (const char* name :
             {"VMN_SERVER_PORT", "VMN_SERVER_ID", "VMN_PUBLIC_HOST", "VMN_DIRECTORY_URL", "VMN_UPDATE_URL"}) {
            kept.push_back(std::make_unique<ScopedEnv>(name, std::nullopt));
        }
        std::ofstream(dir.path() / "production.json") << c.config;
        ScopedEnv config("VMN_CONFIG", (dir.path() / "production.json").string());
        // The health check goes to a closed port: start-up stops with 2 after the configuration was taken.
        engine::SceneTree tree(engine::SceneTreeOptions{{"--server", "--production"}, true, {}});
        // Adding the node runs its start-up, so the exports can be checked on the next lines
        // without a step.
        auto* production = tree.add_autoload(std::make_unique<V45Production>());
        EXPECT_EQ(std::getenv("VMN_SERVER_PORT"), c.port);
        EXPECT_EQ(std::getenv("VMN_SERVER_ID"), c.server_id);
        // A null result tells an unset variable from one set to an empty text, which a plain
        // string comparison could not.
        const char* host = std::getenv("VMN_PUBLIC_HOST");
        EXPECT_EQ(host != nullptr ? std::optional<std::string>(host) : std::nullopt, c.public_host);
        EXPECT_EQ(production->maintenance, c.maintenance);
    }
}

// The marker exists while a client runs and is removed when its tree ends. Finding one at start-up
// therefore means that the previous run did not end properly.
TEST(RunMarker, AClientLeftBehindLogsAnUncleanExitOnce) {
    testing_env::UserDir user_dir;
    const auto marker = engine::user_path(V45Production::RUN_MARKER);
    const auto uncleans = [] { return count(events_in(engine::user_path("v45_events.jsonl")), "unclean_exit"); };
    {
        // The inner scope destroys the tree, which is the clean end tested here.
        engine::SceneTree tree(engine::SceneTreeOptions{{}, true, {}});
        tree.add_autoload(std::make_unique<V45Production>());
        EXPECT_TRUE(engine::file_exists(marker));
    }
    EXPECT_FALSE(engine::file_exists(marker)) << "a clean end removes it";
    EXPECT_EQ(uncleans(), 0u);
    // A process the system killed leaves it behind.
    engine::write_atomic(marker, R"({"version":1})");
    // The first run finds the planted marker and logs the unclean exit, then removes its own
    // marker at its end. The second run finds nothing, so the total stays at one.
    for (int run = 0; run < 2; ++run) {
        engine::SceneTree tree(engine::SceneTreeOptions{{}, true, {}});
        tree.add_autoload(std::make_unique<V45Production>());
        std::string text;
        ASSERT_TRUE(engine::read_file(marker, text));
        // The planted marker has no "at", so finding the key shows that start-up replaced the old
        // file.
        EXPECT_TRUE(engine::parse_json_or(text, Variant()).contains("at")) << "written anew";
    }
    EXPECT_EQ(uncleans(), 1u);
}

TEST(ApplicationPause, ASoloGameIsSavedWhenTheClientGoesToTheBackground) {
    testing_env::UserDir user_dir;
    engine::SceneTree tree(engine::SceneTreeOptions{{}, true, {}});
    singletons::add_all(tree);
    auto* production = tree.find<V45Production>();
    auto* game = tree.find<Game>();
    ASSERT_TRUE(game->new_game());
    // The new game has not been saved yet, so a save found after the pause was made by the pause.
    ASSERT_FALSE(game->has_save());
    production->on_application_resumed();
    EXPECT_TRUE(events_in(engine::user_path("v45_events.jsonl")).empty()) << "no resume without a pause";

    production->on_application_paused();
    EXPECT_TRUE(production->background);
    EXPECT_TRUE(game->has_save());
    production->on_application_resumed();
    EXPECT_FALSE(production->background);
    EXPECT_EQ(events_in(engine::user_path("v45_events.jsonl")),
              (std::vector<std::string>{"application_paused", "application_resumed"}));

    // The platform's notifications reach it through the game, once each.
    engine::InputEvent notice;
    notice.kind = engine::InputKind::AppBackground;
    tree.push_input(notice);
    // The queued notice is handled in this frame; pushing it alone changes nothing yet.
    tree.step(1.0 / 60);
    EXPECT_TRUE(production->background);
    notice.kind = engine::InputKind::AppForeground;
    tree.push_input(notice);
    tree.step(1.0 / 60);
    EXPECT_FALSE(production->background);
    // Two events come from the direct calls above and two from the notices. A notice delivered
    // twice would make the number larger.
    EXPECT_EQ(events_in(engine::user_path("v45_events.jsonl")).size(), 4u);

    // A client's window close request stops in order and then quits.
    notice.kind = engine::InputKind::Quit;
    tree.push_input(notice);
    tree.step(1.0 / 60);
    EXPECT_TRUE(production->stopping);
    EXPECT_TRUE(tree.quit_requested());
    // The marker goes during the stop itself, while the tree still exists, so the next start does
    // not report an unclean exit.
    EXPECT_FALSE(engine::file_exists(engine::user_path(V45Production::RUN_MARKER)));

    production->production = true;
    production->on_application_paused();
    EXPECT_FALSE(production->background) << "never on a production server";
}
