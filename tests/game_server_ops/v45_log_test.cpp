// V45Production's event log in a client and in a dedicated server, the error sink drained each frame, and the
// peers' connection and activity times taken from the network add-on.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "addons/network/v7_network.h"
#include "engine/core/clock.h"
#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "game/core/v73_platform.h"
#include "game/server_ops/v45_production.h"
#include "tests/support/event_journal.h"
#include "tests/support/test_env.h"

using engine::Variant;

namespace {

// Tests here call start() before anything else, since tree and production stay null until then.
// The tree runs on a manual clock, so times in the log are exact, and the files are read back from
// the per-user folder through in() and text_of().
class EventLog : public ::testing::Test {
protected:
    testing_env::UserDir user_dir;
    // Shared with the tree through options.clock, so advancing it here moves the times the service
    // records.
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
    std::unique_ptr<engine::SceneTree> tree;
    V45Production* production = nullptr;

    // The platform add-on goes in first and has its os fixed before the service is added, so the
    // "linux" in an expected line holds on whatever machine runs the test.
    void start(std::vector<std::string> args = {}) {
        engine::SceneTreeOptions options;
        options.user_args = std::move(args);
        options.clock = clock;
        tree = std::make_unique<engine::SceneTree>(std::move(options));
        auto* platform = tree->add_autoload(std::make_unique<V73Platform>());
        platform->facts.os = "linux";
        // The tree owns the service; this raw pointer dangles once the tree is reset.
        production = tree->add_autoload(std::make_unique<V45Production>());
    }
    // Destroys the services while user_dir still exists. A test that has already reset the tree
    // makes this a no-op.
    void TearDown() override { tree.reset(); }
    std::vector<testing_env::LoggedEvent> in(const std::string& name) const {
        return testing_env::logged_events(user_dir.file(name));
    }
    // Returns the raw text where in() returns parsed events, so key order, spacing and the closing
    // newline can be compared exactly.
    std::string text_of(const std::string& name) const {
        std::string text;
        engine::read_file(user_dir.file(name), text);
        return text;
    }
};

} // namespace

TEST_F(EventLog, AClientWritesOneCompactSortedLineToItsJournal) {
    start();
    production->client_scene = "era_2";
    // The keys are given out of order on purpose: the line must hold peer before stage. The token
    // key must not reach the file at all.
    production->log_event("auth_stage", Variant{{"stage", "https_request"}, {"token", "t"}, {"peer", 1}});
    EXPECT_EQ(text_of("v45_events.jsonl"),
              R"({"at":"2026-01-01T00:00:00","context":{"peer":1,"stage":"https_request"},"event":"auth_stage",)"
              R"("platform":"linux","scene":"era_2","side":"client","version":83})"
              "\n");
    // 65 seconds carries over a minute: 00:00:00 becomes 00:01:05.
    clock->advance_seconds(65);
    production->log_event("application_paused");
    const auto lines = in("v45_events.jsonl");
    ASSERT_EQ(lines.size(), 2u) << "the journal is appended to";
    EXPECT_EQ(engine::text_field(lines[1].line, "at"), "2026-01-01T00:01:05");
    // An event logged without a context still has an empty object there, not null.
    EXPECT_EQ(lines[1].data, Variant::object());
    EXPECT_FALSE(engine::file_exists(user_dir.file("server.log")));
}

TEST_F(EventLog, ADedicatedServerSortsItsLinesIntoFourFiles) {
    start({"--server"});
    // The failure flag outranks the event name: player_connect goes to auth.log normally but to
    // error.log when it failed.
    struct Case {
        std::string event;
        bool failure;
        std::string file;
    };
    const std::vector<Case> cases = {
        {"battle_match_start", false, "arena.log"}, {"player_connect", false, "auth.log"},
        {"auth_stage", false, "server.log"},        {"player_connect", true, "error.log"},
        {"battle_match_start", true, "error.log"},
    };
    // Expected value of production->errors after each row: 0, 0, 0, 1, 2.
    int64_t failures = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event + (c.failure ? " (failure)" : ""));
        // Two rows write to error.log, so the check is for growth by one line and not for a fixed
        // count.
        const size_t before = in(c.file).size();
        production->log_event(c.event, Variant{{"peer", 4}}, c.failure);
        failures += c.failure ? 1 : 0;
        const auto lines = in(c.file);
        // Must be an ASSERT: back() on an empty vector below would be undefined.
        ASSERT_EQ(lines.size(), before + 1);
        EXPECT_EQ(lines.back().event, c.event);
        EXPECT_EQ(engine::text_field(lines.back().line, "side"), "server");
        EXPECT_EQ(production->errors, failures);
    }
    EXPECT_FALSE(engine::file_exists(user_dir.file("v45_events.jsonl")));
    EXPECT_TRUE(production->public_activity.empty()) << "only a production server keeps public entries";
}

TEST_F(EventLog, AClientKeepsNoPublicEntries) {
    start();
    production->log_event("player_authenticated", Variant{{"peer", 2}});
    EXPECT_TRUE(production->public_activity.empty());
}

TEST_F(EventLog, EngineErrorsFromAnyThreadAreLoggedEachFrame) {
    start({"--server"});
    // Joined before the frame, so all three reports are already made when step() runs and the
    // checks do not depend on thread timing.
    std::thread([] {
        engine::log_error("worker failed: password=hunter2");
        engine::log_warning("worker slow");
        engine::log_info("worker idle");
    }).join();
    EXPECT_TRUE(in("error.log").empty()) << "nothing is written before the frame";
    tree->step(1.0 / 60.0);
    const auto errors = in("error.log");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].event, "engine_error");
    // Key and value are both replaced, while the words before them stay.
    EXPECT_EQ(engine::text_field(errors[0].data, "error"), "worker failed: [redacted]");
    // The bare file name of the place that called log_error, without its folders.
    EXPECT_EQ(engine::text_field(errors[0].data, "file"), "v45_log_test.cpp");
    // The default of -1 matches neither 0 for an error nor 1 for a warning, so a missing field
    // fails the check.
    EXPECT_EQ(engine::int_field(errors[0].data, "type", -1), 0);
    const auto warnings = in("server.log");
    // One line also means that the info report was not logged here.
    ASSERT_EQ(warnings.size(), 1u) << "a warning is not a failure";
    EXPECT_EQ(warnings[0].event, "engine_error");
    EXPECT_EQ(engine::int_field(warnings[0].data, "type", -1), 1);
    EXPECT_EQ(production->errors, 1) << "a warning does not raise errors";
}

TEST_F(EventLog, TheHundredAndFirstReportBeforeAFrameIsLost) {
    start({"--server"});
    // Reports 0 to 99 fill the queue and report 100 is dropped. The newest is lost, not the
    // oldest, so the last line reads "storm 99".
    for (int i = 0; i < 101; ++i) {
        engine::log_error("storm " + std::to_string(i));
    }
    tree->step(1.0 / 60.0);
    const auto errors = in("error.log");
    ASSERT_EQ(errors.size(), 100u);
    EXPECT_EQ(engine::text_field(errors.back().data, "error"), "storm 99");
    EXPECT_EQ(production->errors, 100);
    // The frame emptied the queue, so there is room again: 100 lines plus this one make 101, and
    // the dropped report does not turn up late.
    engine::log_error("next frame");
    tree->step(1.0 / 60.0);
    EXPECT_EQ(in("error.log").size(), 101u);
}

TEST_F(EventLog, TheSinkLeavesWithTheService) {
    start();
    tree.reset();
    std::vector<std::string> seen;
    engine::log_error("after the service"); // standard error again; nothing holds a dead sink
    engine::set_log_sink([&](engine::LogLevel, std::string_view line) { seen.emplace_back(line); });
    engine::log_error("captured");
    // The sink holds a reference to seen, so it has to be removed before seen goes out of scope.
    engine::set_log_sink({});
    EXPECT_EQ(seen, std::vector<std::string>{"captured"});
}

namespace {

// Adds the network add-on to a server started without --production. The tests emit its signals by
// hand, so no real connection is needed.
class PeerTracking : public EventLog {
protected:
    V7Network* network = nullptr;
    void start_with_network() {
        start({"--server"});
        // Added after the service, which therefore has to pick up an add-on that arrives later
        // than itself.
        network = tree->add_autoload(std::make_unique<V7Network>());
    }
};

} // namespace

TEST_F(PeerTracking, ConnectSetsBothTimesTouchMovesActivityLeavingForgets) {
    start_with_network();
    clock->advance_seconds(2);
    network->multiplayer.peer_connected.emit(5);
    // The second peer shows that touching or dropping peer 5 leaves the others alone.
    network->multiplayer.peer_connected.emit(6);
    EXPECT_EQ(production->connected.at(5), 2000);
    EXPECT_EQ(production->activity.at(5), 2000);
    clock->advance_seconds(3);
    // Two seconds plus three give 5000 ms for the activity, while the connection time stays at
    // 2000.
    production->touch(5);
    EXPECT_EQ(production->activity.at(5), 5000);
    EXPECT_EQ(production->connected.at(5), 2000) << "touch leaves the connection time";
    EXPECT_EQ(production->activity.at(6), 2000);
    EXPECT_TRUE(in("auth.log").empty()) << "outside production a connection is not logged";

    network->multiplayer.peer_disconnected.emit(5);
    EXPECT_EQ(production->connected.count(5), 0u);
    EXPECT_EQ(production->activity.count(5), 0u);
    EXPECT_EQ(production->connected.count(6), 1u);
    // Peer 6 leaves through the other signal, with no peer_disconnected: either one alone must
    // clear both maps.
    network->player_left.emit(6);
    EXPECT_TRUE(production->connected.empty());
    EXPECT_TRUE(production->activity.empty());
}

TEST_F(PeerTracking, TheSessionEndingForgetsEveryPeer) {
    start_with_network();
    network->multiplayer.peer_connected.emit(3);
    network->multiplayer.peer_connected.emit(4);
    // No signal is sent for the single peers, so the end of the session has to clear both maps by
    // itself.
    network->session_ended.emit(V7Network::LEFT_REASON);
    EXPECT_TRUE(production->connected.empty());
    EXPECT_TRUE(production->activity.empty());
}
