// The ledger's frame: the autosave and its clocks, the probes and their answers on the wire, and the
// checkpoint with its per-peer gap.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "addons/network/v7_network.h"
#include "engine/core/clock.h"
#include "engine/core/scene_tree.h"
#include "engine/core/variant.h"
#include "engine/net/multiplayer.h"
#include "game/battle/v49_battle_standin.h"
#include "game/online/v71_durable.h"
#include "game/online/v9_world.h"
#include "game/player/player.h"
#include "game/root/singletons.h"
#include "game/server_ops/v45_production.h"
#include "game/server_ops/v67_release_standin.h"
#include "game/world/v47_rifts.h"
#include "game/world/world.h"
#include "tests/game_online/auth_host.h"
#include "tests/game_online/ledger_host.h"
#include "tests/game_online/profile_host.h"
#include "tests/support/fake_storage.h"
#include "tests/support/game_process.h"
#include "tests/support/game_tree.h"
#include "tests/support/ports.h"
#include "tests/support/test_env.h"

using engine::Variant;
using testing_env::ALICE;
using testing_env::BOB;

namespace {

// A dedicated host whose peers reach it through the transport's receive path.
class FrameServerTest : public testing_env::AuthTest {
protected:
    // Set in SetUp and owned by the tree. Tests put a peer into its fighting set to send that
    // peer's checkpoint down the arena's path.
    V49Battle* battle = nullptr;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(AuthTest::SetUp());
        battle = tree->add_autoload(std::make_unique<V49Battle>());
    }
    // Encodes the call as it would travel and hands the bytes to the receive path as if the peer
    // had sent them. The decoding and the checks on channel and arguments therefore run too, which
    // a direct call of the method would skip.
    void deliver(int peer, const std::string& name, const Variant& args, int channel) {
        const auto packet = engine::net::encode_call("V9World", name, args);
        network->multiplayer.deliver(peer, channel, packet.data(), packet.size());
    }
    // Stands in for a login: a new account is stored under the id and the peer is tied to it. Both
    // are needed, since a peer tied to an id without an account gets no checkpoint.
    void bind(int peer, const std::string& id) {
        world->accounts[id] = world->new_account();
        world->peer_accounts[peer] = id;
    }
    // Counts the entries for one peer in the list of profiles sent; tests compare it before and
    // after a request.
    int profiles_for(int peer) const {
        return static_cast<int>(std::count(world->profiles_sent.begin(), world->profiles_sent.end(), peer));
    }
    // One frame per second for `seconds` seconds; the seconds (counted from the first) after which `count` grew.
    std::vector<int> seconds_with_growth(int seconds, const std::function<int()>& count) {
        std::vector<int> grew;
        for (int second = 1; second <= seconds; ++second) {
            const int before = count();
            // The clock moves before the frame, so that both the frame's delta and the time it
            // reads have grown by one second.
            clock->advance_usec(1'000'000);
            tree->step(1.0);
            // A second is noted once however much the count grew in it.
            if (count() > before) {
                grew.push_back(second);
            }
        }
        return grew;
    }
};

// ------------------------------------------------------------------------------------------------ autosave

struct AutosaveCase {
    const char* name;
    Variant autosave_seconds; // null: not configured
    bool moving;
    bool paused;
    bool production;
    // The seconds, counted from the start of the 65-second run, at which a write is expected.
    std::vector<int> writes;
};
void PrintTo(const AutosaveCase& c, std::ostream* out) {
    *out << c.name;
}

class AutosaveTest : public FrameServerTest, public ::testing::WithParamInterface<AutosaveCase> {};

TEST_P(AutosaveTest, WritesOnItsScheduleFromTheSessionStart) {
    const AutosaveCase& c = GetParam();
    // A null leaves the configuration untouched, which is how the built-in default is tested.
    if (!c.autosave_seconds.is_null()) {
        production->config["autosave_seconds"] = c.autosave_seconds;
    }
    production->production = c.production;
    const auto storage = std::make_shared<testing_env::FakeStorage>();
    if (c.production) {
        // Only the production case gets the storage, whose contents are compared with the ledger
        // at the end.
        storage->attach(*production);
    }
    arrive(7);
    bind(7, ALICE);
    if (c.moving) {
        // 2^40 ms is about 35 years, so the movement cannot end within the run.
        network->players[7]["v67_moving_until"] = tree->clock().ticks_msec() + (int64_t{1} << 40);
    }
    tree->paused = c.paused;
    const std::function<int()> synchronous = [&] { return world->persists; };
    // Calls finish_background_save before it reads the counter, both for the starting value and
    // for the final one.
    const auto background = [&] {
        production->finish_background_save(true);
        return static_cast<int>(production->background_saves);
    };
    const int background_before = background();
    // Five seconds more than the last expected write at 60, so a write that came late or twice
    // would show up in the list.
    const std::vector<int> grew = seconds_with_growth(65, synchronous);
    EXPECT_EQ(grew, c.writes);
    EXPECT_EQ(background(), background_before) << "the online accounts' rows, no whole ledger in the background";
    // The writes were made row by row, yet together they must amount to the whole ledger.
    if (c.production) {
        EXPECT_EQ(storage->ledger(), world->ledger());
    }
}

// Shared by the four cases that end up with the ten-second interval.
const std::vector<int> EVERY_10{10, 20, 30, 40, 50, 60};

// With nothing configured the interval is 10 seconds, or 20 while someone moves. A configured 30
// holds in both situations, and a configured 4 is raised to 10. A paused tree and production mode
// keep the same schedule.
INSTANTIATE_TEST_SUITE_P(
    Frame, AutosaveTest,
    ::testing::Values(AutosaveCase{"default_nobody_moves", Variant(), false, false, false, EVERY_10},
                      AutosaveCase{"default_someone_moves", Variant(), true, false, false, {20, 40, 60}},
                      AutosaveCase{"thirty_nobody_moves", 30, false, false, false, {30, 60}},
                      AutosaveCase{"thirty_someone_moves", 30, true, false, false, {30, 60}},
                      AutosaveCase{"below_ten_waits_ten", 4, false, false, false, EVERY_10},
                      AutosaveCase{"while_paused", Variant(), false, true, false, EVERY_10},
                      AutosaveCase{"production_as_rows", Variant(), false, false, true, EVERY_10}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrameServerTest, AMoveThatEndedNoLongerHoldsTheAutosave) {
    arrive(7);
    bind(7, ALICE);
    // The movement ends between two frames, at 12.5 seconds.
    network->players[7]["v67_moving_until"] = tree->clock().ticks_msec() + 12'500;
    // At 10 seconds the write is due but the player still moves. The frame at 13 is the first
    // after 12.5 and writes at once, without waiting for 20; the next follows ten seconds after
    // that one, at 23. The run stops before 33.
    EXPECT_EQ(seconds_with_growth(25, [&] { return world->persists; }), (std::vector<int>{13, 23}));
}

// Hosting is left to the test here, so time can pass both before a session and between two of
// them.
class SessionClockTest : public testing_env::LedgerTest {};

TEST_F(SessionClockTest, TheAutosaveClockRunsOnlyInASessionAndStartsAgainWithTheNext) {
    const auto writes = [&] { return world->persists; };
    const auto seconds = [&](int n) {
        for (int second = 0; second < n; ++second) {
            clock->advance_usec(1'000'000);
            tree->step(1.0);
        }
    };
    // The autosave writes the signed-in players' accounts.
    const auto sign_in = [&] {
        world->accounts[ALICE] = world->new_account();
        world->peer_accounts[7] = ALICE;
    };
    // Long enough for three writes if the clock ran without a session.
    seconds(30);
    EXPECT_EQ(writes(), 0);
    ASSERT_NO_FATAL_FAILURE(host());
    sign_in();
    // Read after hosting and signing in, so that a write made by either of them is not taken for
    // the autosave.
    int before = writes();
    seconds(9);
    EXPECT_EQ(writes(), before) << "counted from the session's start";
    seconds(1);
    EXPECT_EQ(writes(), before + 1);

    seconds(5);
    // The session ends five seconds into the next interval. If those seconds were kept, the new
    // session would write after five seconds instead of ten, and the check after nine would fail.
    tree->find<V7Network>()->leave_game(false);
    seconds(5);
    ASSERT_NO_FATAL_FAILURE(host());
    sign_in();
    before = writes();
    seconds(9);
    EXPECT_EQ(writes(), before) << "the five seconds of the last session are gone";
    seconds(1);
    EXPECT_EQ(writes(), before + 1);
}

// --------------------------------------------------------------------------------------------- probes

TEST_F(FrameServerTest, TheServersOwnRoundTripIsZero) {
    // A value other than zero first, so that the zero below can only come from the frame.
    world->ping_ms = 77.0;
    // 2.1 seconds is the step that also makes a client send its probe in the wire tests below.
    clock->advance_usec(2'100'000);
    tree->step(2.1);
    EXPECT_EQ(world->ping_ms, 0.0);
}

// One call of _ping as it arrives from a peer; answered tells whether the sender counts as active
// afterwards.
struct ProbeCase {
    const char* name;
    Variant args;
    int channel;
    bool answered;
};
void PrintTo(const ProbeCase& c, std::ostream* out) {
    *out << c.name;
}

class ServerProbeTest : public FrameServerTest, public ::testing::WithParamInterface<ProbeCase> {};

TEST_P(ServerProbeTest, TouchesTheSenderOnlyForAWellFormedProbeOnItsChannel) {
    const ProbeCase& c = GetParam();
    constexpr int PEER = 9;
    // Moves the clock on from its start, so that the time noted for the sender is told apart from
    // a zero.
    clock->advance_usec(5'000'000);
    // Without this an earlier entry would make a refused probe look accepted.
    production->activity.erase(PEER);
    deliver(PEER, "_ping", c.args, c.channel);
    EXPECT_EQ(production->activity.contains(PEER), c.answered);
    if (c.answered) {
        EXPECT_EQ(production->activity[PEER], tree->clock().ticks_msec());
    }
}

// The first case is the good one, and each of the others departs from it in one point: the
// channel, the type of the stamp, or the number of arguments.
INSTANTIATE_TEST_SUITE_P(Frame, ServerProbeTest,
                         ::testing::Values(ProbeCase{"a_stamp_on_channel_3", Variant::array({123456}), 3, true},
                                           ProbeCase{"on_the_reliable_channel", Variant::array({123456}), 0, false},
                                           ProbeCase{"a_text_stamp", Variant::array({"123456"}), 3, false},
                                           ProbeCase{"two_stamps", Variant::array({1, 2}), 3, false},
                                           ProbeCase{"no_stamp", Variant::array(), 3, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct PongCase {
    const char* name;
    int64_t age_ms; // how long before now the stamp was taken
    double ping_ms;
};
void PrintTo(const PongCase& c, std::ostream* out) {
    *out << c.name;
}

// Calls _pong directly, so a stamp of any age can be tried without a server.
class PongTest : public testing_env::LedgerTest, public ::testing::WithParamInterface<PongCase> {};

TEST_P(PongTest, RecordsTheAnswerAndItsAgeWithinTheBounds) {
    const PongCase& c = GetParam();
    auto* release = tree->add_autoload(std::make_unique<V67Release>());
    // A minute of running time, so that the stamps of the nearer cases are positive; the one a day
    // old becomes negative, which the method has to bear as well.
    clock->advance_usec(60'000'000);
    const int64_t now = tree->clock().ticks_msec();
    // The largest age is only a mark for the smallest stamp there is. Subtracting it from now
    // would not reach that stamp, and now minus the stamp does not fit into 64 bits, so _pong must
    // arrive at its upper bound without relying on that difference.
    const int64_t stamp =
        c.age_ms == std::numeric_limits<int64_t>::max() ? std::numeric_limits<int64_t>::min() : now - c.age_ms;
    world->_pong(stamp);
    EXPECT_EQ(world->ping_ms, c.ping_ms);
    // The stamp is passed on unchanged even when its age lies outside the bounds; only ping_ms is
    // limited.
    EXPECT_EQ(release->probes_answered, (std::vector<int64_t>{stamp}));
    EXPECT_EQ(tree->find<V7Network>()->last_server_contact, now);
}

// The measured time is held between 0 and 9999: 10000 becomes 9999, and a stamp 500 ms ahead of
// the clock gives 0 instead of a negative time.
INSTANTIATE_TEST_SUITE_P(Frame, PongTest,
                         ::testing::Values(PongCase{"fresh", 150, 150.0}, PongCase{"at_the_bound", 9999, 9999.0},
                                           PongCase{"older_than_the_bound", 10000, 9999.0},
                                           PongCase{"long_ago", 86'400'000, 9999.0},
                                           PongCase{"from_the_future", -500, 0.0},
                                           PongCase{"the_least_integer", std::numeric_limits<int64_t>::max(), 9999.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A dedicated server and a client on an injected clock, each a whole game of its own, over loopback.
class FrameWireTest : public ::testing::Test {
protected:
    // One complete game. The pointers lead to nodes owned by the tree, so they are valid only as
    // long as the Side exists.
    struct Side {
        engine::SceneTree tree;
        V7Network* network = nullptr;
        V67Release* release = nullptr;
        Side(std::vector<std::string> args, std::shared_ptr<engine::Clock> clock)
            : tree(engine::SceneTreeOptions{std::move(args), true, std::move(clock)}) {
            singletons::add_all(tree);
            // Added after the singletons; it records the probes sent and answered, which the tests
            // read.
            release = tree.add_autoload(std::make_unique<V67Release>());
            network = tree.find<V7Network>();
        }
        int id() const { return network->multiplayer.get_unique_id(); }
        V9World& world() { return *tree.find<V9World>(); }
    };
    // Declared before both sides, so it is destroyed after them.
    testing_env::UserDir user_dir;
    // Moves only when a test moves it, however long the packets take, which is what allows exact
    // round trip times to be expected.
    std::shared_ptr<engine::ManualClock> client_clock = std::make_shared<engine::ManualClock>();
    std::unique_ptr<Side> server;
    std::unique_ptr<Side> client;

    // The server must be listening before the client joins, as the client needs the port that was
    // found free.
    void SetUp() override {
        server = std::make_unique<Side>(std::vector<std::string>{"--server"}, nullptr);
        ASSERT_TRUE(testing_env::host_on_free_port(*server->network));
        client = std::make_unique<Side>(std::vector<std::string>{}, client_clock);
        ASSERT_EQ(client->network->join_game("127.0.0.1:" + std::to_string(server->network->listen_port)),
                  V7Network::OK);
        // Joining only starts the connection. The tests need both ends to agree, so this waits
        // until the client has an id of its own and the server lists that id.
        ASSERT_TRUE(step_until(std::chrono::seconds(20),
                               [&] { return client->id() > 1 && server->network->players.contains(client->id()); }));
    }
    void TearDown() override {
        // TearDown also runs when SetUp has failed, and the client does not exist yet if hosting
        // was what failed.
        if (client != nullptr) {
            client->network->leave_game(false);
        }
    }
    // Real time passes between frames, which take none: no autosave or probe comes from the frames themselves.
    bool step_until(std::chrono::milliseconds limit, const std::function<bool()>& done) {
        return testing_env::step_trees_until({&server->tree, &client->tree}, done, 0.0, limit);
    }
    // The condition is never true, so the whole span is used. It serves to show that something
    // does not happen, and the result is of no interest.
    void step_for(std::chrono::milliseconds span) {
        step_until(span, [] { return false; });
    }
    // The client's ping clock passes its period in one frame.
    int64_t send_probe() {
        // Clock and delta are moved together, and only the client takes this frame, so the probe
        // waits for the next joint step. Returns the stamp of the newest probe, or -1 if none has
        // been sent.
        client_clock->advance_usec(2'100'000);
        client->tree.step(2.1);
        return client->release->probes_sent.empty() ? -1 : client->release->probes_sent.back();
    }
};

TEST_F(FrameWireTest, AProbeIsAnsweredWithItsStampAndMeasured) {
    const int64_t stamp = send_probe();
    EXPECT_EQ(stamp, client->tree.clock().ticks_msec());
    // The client's clock advances after the stamp was taken and before any answer is processed. It
    // then stands still, so the round trip is exactly 150 ms although the real one over loopback
    // is different.
    client_clock->advance_usec(150'000);
    ASSERT_TRUE(step_until(std::chrono::seconds(5), [&] { return !client->release->probes_answered.empty(); }));
    EXPECT_EQ(client->release->probes_answered, (std::vector<int64_t>{stamp}));
    EXPECT_EQ(client->world().ping_ms, 150.0);
    EXPECT_EQ(client->network->last_server_contact, client->tree.clock().ticks_msec());
    EXPECT_TRUE(server->tree.find<V45Production>()->activity.contains(client->id()));
}

// The same loss seen from either end: the probe does not reach the server, or its answer does not
// reach the client.
struct LossCase {
    const char* name;
    bool server_deaf; // else the client is
};
void PrintTo(const LossCase& c, std::ostream* out) {
    *out << c.name;
}

class ProbeLossTest : public FrameWireTest, public ::testing::WithParamInterface<LossCase> {};

TEST_P(ProbeLossTest, ALostProbeOrAnswerIsNeverSentAgain) {
    const LossCase& c = GetParam();
    // Loss is set on incoming packets, so making one side deaf drops what the other one sends.
    engine::net::Multiplayer& deaf = (c.server_deaf ? server : client)->network->multiplayer;
    auto& activity = server->tree.find<V45Production>()->activity;
    // Remembered before the probe, so that a new value proves the server has received it.
    const int64_t touched = activity[client->id()];
    deaf.set_incoming_loss(1.0, 7);
    const int64_t lost = send_probe();
    // With a deaf client the probe has to arrive and be answered while the loss still lasts.
    // Otherwise the answer could be sent after the loss is lifted, and the case would fail for the
    // wrong reason.
    if (!c.server_deaf) {
        // The server has answered once it touched the sender.
        ASSERT_TRUE(step_until(std::chrono::seconds(5), [&] { return activity[client->id()] != touched; }));
    }
    step_for(std::chrono::milliseconds(400));
    deaf.set_incoming_loss(0.0, 7);
    // Time enough, with the loss lifted, for a repeated packet to come through if the call were of
    // the repeating kind.
    step_for(std::chrono::milliseconds(1500));
    EXPECT_TRUE(client->release->probes_answered.empty()) << "a reliable call would have been sent again";

    // After a spell of loss the transport may still drop some unreliable packets while it recovers, so the
    // client goes on probing each period, as it does in play, until one is answered: only that one comes back.
    int64_t next = lost;
    // At most five periods, ended by the first answer, so a link that never recovers fails the
    // last check instead of hanging.
    for (int period = 0; period < 5 && client->release->probes_answered.empty(); ++period) {
        client_clock->advance_usec(1000);
        next = send_probe();
        // The stamps must differ, or an answer to the new probe could not be told from one to the
        // lost probe.
        ASSERT_NE(next, lost);
        step_until(std::chrono::seconds(2), [&] { return !client->release->probes_answered.empty(); });
    }
    // Exactly one answer, and it belongs to the newest probe; the lost one must not turn up late.
    EXPECT_EQ(client->release->probes_answered, (std::vector<int64_t>{next}));
}

INSTANTIATE_TEST_SUITE_P(Frame, ProbeLossTest,
                         ::testing::Values(LossCase{"the_probe", true}, LossCase{"the_answer", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrameWireTest, AClientsCheckpointWritesItsAccountAndSendsItsProfile) {
    V9World& ledger = server->world();
    // The client's own login settles first; then its peer is bound to a known account.
    step_for(std::chrono::milliseconds(500));
    ledger.accounts[ALICE] = ledger.new_account();
    ledger.peer_accounts[client->id()] = ALICE;
    const auto profiles = [&] {
        return std::count(ledger.profiles_sent.begin(), ledger.profiles_sent.end(), client->id());
    };
    const int writes = ledger.persists;
    const auto profiles_before = profiles();
    // The client's own flag holds the request back, so nothing may reach the server.
    client->world().profile_ready = false;
    client->world().request_checkpoint();
    step_for(std::chrono::milliseconds(300));
    EXPECT_EQ(ledger.persists, writes) << "nothing before the client's profile";

    client->world().profile_ready = true;
    client->world().request_checkpoint();
    ASSERT_TRUE(step_until(std::chrono::seconds(5), [&] { return ledger.persists > writes; }));
    // A little longer after the first write, so that a second write or profile would be caught by
    // the exact counts below.
    step_for(std::chrono::milliseconds(100));
    EXPECT_EQ(ledger.persists, writes + 1);
    EXPECT_EQ(profiles(), profiles_before + 1);
}

// change takes away one condition from a situation in which streaming is allowed.
struct StreamCase {
    const char* name;
    std::function<void(V9World&, QNWorld&, V47Rifts&)> change;
    bool streams;
};

TEST_F(FrameWireTest, OnlineReservesStreamOnlyInTheWorldMapWithAPlayerAndAProfile) {
    QNWorld* root = testing_env::add_idle_world(client->tree);
    auto* rifts = client->tree.find<V47Rifts>();
    ASSERT_NE(rifts, nullptr);
    const std::vector<StreamCase> cases{
        {"all met", [](V9World&, QNWorld&, V47Rifts&) {}, true},
        {"no profile yet", [](V9World& ledger, QNWorld&, V47Rifts&) { ledger.profile_ready = false; }, false},
        {"in the Nexus", [](V9World&, QNWorld& world, V47Rifts&) { world.map_key = "nexus"; }, false},
        {"no player", [](V9World&, QNWorld& world, V47Rifts&) { world.player.reset(); }, false},
        {"during a rift transition", [](V9World&, QNWorld&, V47Rifts& r) { r.transition_in_progress = true; }, false},
    };
    // One player node serves all the cases; the case without a player only clears the world's
    // reference to it.
    QNPlayer* player = root->add_new<QNPlayer>();
    for (const StreamCase& c : cases) {
        // All four conditions are restored before each case, because the case before it may have
        // broken one.
        client->world().profile_ready = true;
        root->map_key = "world";
        root->player.reset(player);
        rifts->transition_in_progress = false;
        c.change(client->world(), *root, *rifts);
        const int before = client->world().supply_streams;
        // Two steps of one second: the count must stay after the first and may grow after the
        // second. This keeps every case a whole period long, so the next one starts at the same
        // point of the clock.
        client_clock->advance_usec(1'000'000);
        client->tree.step(1.0);
        EXPECT_EQ(client->world().supply_streams, before) << c.name << ": not before two seconds";
        client_clock->advance_usec(1'000'000);
        client->tree.step(1.0);
        EXPECT_EQ(client->world().supply_streams, before + (c.streams ? 1 : 0)) << c.name;
    }
    // The last case leaves the flag set, so it is cleared before the tree is taken down.
    rifts->transition_in_progress = false;
}

// ------------------------------------------------------------------------------------------- checkpoint

struct CheckpointStep {
    const char* what;
    // Time passed since the step before, not since the start of the test.
    int64_t after_ms;
    int peer;
    bool disconnect_first; // the peer leaves and signs in again before this checkpoint
    // Expected both for the account's write and for the profile sent to the peer; the two go
    // together.
    bool written;
};

TEST_F(FrameServerTest, ACheckpointIsTakenOnlyFromABoundPeerAndAtMostOnceInTwoSeconds) {
    bind(5, ALICE);
    bind(6, BOB);
    world->peer_accounts[8] = std::string(64, 'c'); // bound to an account the ledger lacks
    // The order matters, as the steps share one timeline. Peer 5 is written at 0 and refused at
    // 500 and 1999 ms, then written at 2000: a refused request does not start the gap again. Peer
    // 6 is written at the same moment, as its gap is its own. At 2100 peer 5 is refused, and then
    // accepted after signing in again.
    const std::vector<CheckpointStep> steps{
        {"the first", 0, 5, false, true},
        {"half a second later", 500, 5, false, false},
        {"just under the gap", 1499, 5, false, false},
        {"two seconds after the first", 1, 5, false, true},
        {"another peer's own gap", 0, 6, false, true},
        {"soon again", 100, 5, false, false},
        {"after signing in again", 0, 5, true, true},
        {"a peer that is not signed in", 0, 4, false, false},
        {"a peer without an account", 0, 8, false, false},
    };
    for (const CheckpointStep& s : steps) {
        advance_ms(s.after_ms);
        if (s.disconnect_first) {
            // Leaving clears the peer's gap, and the next line ties the peer to its account again,
            // as a login would. Without that it would be refused for having no account.
            world->_disconnect(s.peer);
            world->peer_accounts[s.peer] = ALICE;
        }
        // Counted after the disconnect, so that anything written while the peer leaves is not
        // taken for the checkpoint.
        const int writes = world->persists;
        const int profiles = profiles_for(s.peer);
        deliver(s.peer, "_checkpoint", Variant::array(), 0);
        EXPECT_EQ(world->persists, writes + (s.written ? 1 : 0)) << s.what;
        EXPECT_EQ(profiles_for(s.peer), profiles + (s.written ? 1 : 0)) << s.what;
    }
}

TEST_F(FrameServerTest, ABattleArenaPlayersCheckpointWaitsForTheDurableWrite) {
    auto* durable = tree->find<V71Durable>();
    bind(5, ALICE);
    // From here on the peer counts as fighting, so its checkpoint is put in a queue for the
    // durable write.
    battle->fighting.insert(5);
    const int writes = world->persists;
    deliver(5, "_checkpoint", Variant::array(), 0);
    EXPECT_EQ(world->persists, writes) << "no blocking write";
    // A fatal check, because front() on an empty queue would be undefined.
    ASSERT_EQ(durable->pending.size(), 1U);
    EXPECT_EQ(durable->pending.front().owners, (std::vector<std::string>{ALICE}));
    EXPECT_EQ(profiles_for(5), 0);

    // 100 ms is well inside the two seconds, so the second request must not add another entry to
    // the queue.
    advance_ms(100);
    deliver(5, "_checkpoint", Variant::array(), 0);
    EXPECT_EQ(durable->pending.size(), 1U) << "the gap holds in the arena too";

    // Confirms everything queued so far. The profile goes out in the next frame, and a delta of
    // 0.0 is enough for that, since no time has to pass.
    durable->confirm(durable->watermark());
    tree->step(0.0);
    EXPECT_EQ(profiles_for(5), 1);
}

// The personal host's own player asks for its checkpoint directly.
class HostCheckpointTest : public testing_env::ProfileHostTest {};

TEST_F(HostCheckpointTest, TheHostsOwnCheckpointIsNeverHeldBack) {
    world->profile_ready = false;
    const int writes = world->persists;
    world->request_checkpoint();
    EXPECT_EQ(world->persists, writes) << "nothing before the profile";
    world->profile_ready = true;
    // Three requests with no time between them, and each one writes: the two-second gap for peers
    // does not apply to the host's own player.
    for (int k = 1; k <= 3; ++k) {
        world->request_checkpoint();
        EXPECT_EQ(world->persists, writes + k);
    }
}

TEST_F(HostCheckpointTest, TheHostInTheBattleArenaGetsADurableTicketAndThenItsProfile) {
    auto* durable = tree->find<V71Durable>();
    world->profile_ready = true;
    // The host's own player follows the arena's path just as a remote peer does, although it calls
    // the method directly.
    battle->fighting.insert(OWN);
    const int writes = world->persists;
    // The list may already hold entries, so the test compares its length and then looks at the
    // last one.
    const size_t profiles = world->profiles_sent.size();
    world->request_checkpoint();
    EXPECT_EQ(world->persists, writes);
    ASSERT_EQ(durable->pending.size(), 1U);
    EXPECT_EQ(durable->pending.front().owners, (std::vector<std::string>{ALICE}));
    durable->confirm(durable->watermark());
    tree->step(0.0);
    // Exactly one profile more after the confirmation and one frame; the check is fatal because
    // the next line reads the last entry.
    ASSERT_EQ(world->profiles_sent.size(), profiles + 1);
    EXPECT_EQ(world->profiles_sent.back(), OWN);
}

} // namespace
