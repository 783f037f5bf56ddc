// Heartbeat, reservations and recovery snapshots. The server side on a personal host (ALICE as peer 1, BOB as
// peer 7, more players bound as a case needs them); the client side on a client joined over loopback to a
// dedicated server tree.
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/net/multiplayer.h"
#include "game/battle/v72_replication_standin.h"
#include "game/online/online.h"
#include "game/online/v33_social_standin.h"
#include "game/online/v34_trade_standin.h"
#include "game/online/v49_player_data.h"
#include "game/online/v64_sessions.h"
#include "game/online/v66_network.h"
#include "tests/game_online/request_host.h"
#include "tests/support/game_process.h"
#include "tests/support/game_tree.h"
#include "tests/support/ports.h"
#include "tests/support/test_env.h"

using engine::Variant;

namespace {

using testing_env::ALICE;
using testing_env::BOB;

// Positions travel as three numbers. Height is fixed at 0, so the distance cases below depend on x
// and z alone.
Variant at(double x, double z) {
    return Variant::array({x, 0.0, z});
}

// ------------------------------------------------------------------------------------------------ server

class RecoveryTest : public testing_env::RequestHostTest {
protected:
    // Both point into the tree that the base fixture builds. They are set in SetUp and not owned
    // here.
    V66Network* recovery = nullptr;
    V33Social* social = nullptr;

    // The base SetUp has to run first because it creates the tree these lookups use. If it fails,
    // the macro returns before any pointer is read.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RequestHostTest::SetUp());
        recovery = &tree->service<V66Network>();
        social = tree->find<V33Social>();
        // With no parties at the start, distance and era decide who is sent to whom until a case
        // adds a party itself.
        social->parties.clear();
        ready(OWN, at(0, 0));
        ready(REMOTE, at(0, 0));
    }
    // A bound, playable player standing at a position with a public state.
    void ready(int peer, const Variant& position) {
        // The peer must already be bound, since at() throws for a peer without a slot. The phase
        // matters because a player still loading its scene gets no row.
        sessions->slots.at(peer).phase = V64Sessions::JOIN_COMPLETE;
        network->players[peer]["position"] = position;
        // The interval test expects this 4 back in the row itself, next to the public part and not
        // inside it.
        network->players[peer]["pose_serial"] = 4;
        // The public state is built from the peer's account, its add-on row and its slot.
        Variant& account = *social->account(peer);
        // Peer 7 becomes "p7". The values set here and below are the ones the full public part is
        // compared with, so changing one means changing that expectation too.
        account["player_id"] = "p" + std::to_string(peer);
        account["level"] = 9;
        account["hp"] = 80.0;
        network->players[peer]["mana"] = 60.0;
        network->players[peer]["weapon"] = 1;
        // Set so that the test of the first full row can show it being left out of the public
        // part.
        network->players[peer]["appearance"] = Variant{{"gender", "female"}};
        // The slot's generation comes back as scene_generation 2 in the public part, and the
        // player data serial below as serial 5.
        sessions->slots.at(peer).generation = 2;
        tree->service<V49PlayerData>().serial = 5;
    }
    // Sixty letters and four digits give a 64-character id. Peer 10 ends in 1010 and peer 41 in
    // 1041, so ids stay distinct and equally long for peers below 9000.
    static std::string id_of(int peer) { return std::string(60, 'f') + std::to_string(1000 + peer); }
    // Binding comes first because ready() looks up the slot and the account that belong to the
    // peer.
    int join(int peer, const Variant& position) {
        bind(peer, id_of(peer));
        ready(peer, position);
        return peer;
    }
    // The peers whose rows reach the target this second.
    std::vector<int> seen_by(int target) {
        // Rows are collected in batch order and duplicates are kept. Taking a snapshot is not a
        // pure read: it can count heavy bytes and start the interval until the next full part, so
        // an extra call may change what a later one returns.
        std::vector<int> out;
        for (const Variant& batch : recovery->batches_for(target, recovery->snapshot_rows())) {
            for (const Variant& row : batch) {
                out.push_back(static_cast<int>(engine::int_field(row, "peer")));
            }
        }
        return out;
    }
    // The result refers into rows, so callers keep the map in a named variable while they use it.
    // A peer without a row makes at() throw and fails the test.
    const Variant& public_of(const std::map<int, Variant>& rows, int peer) {
        return engine::field(rows.at(peer), "public");
    }
};

// Peers 10 to 32 are 23 players, and with ALICE and BOB that makes 25. The farthest stands at (32,
// -32), about 45 m from the origin, so distance leaves nobody out and the row count depends on
// batching alone.
TEST_F(RecoveryTest, BatchesOfManyPlayersCloseTogetherStayUnderTheLimit) {
    for (int peer = 10; peer < 33; ++peer) {
        join(peer, at(peer, -peer));
    }
    ASSERT_EQ(network->players.size(), 25u);
    // The first second sends every full part, the second compact ones: both stay under the limit.
    for (int second = 0; second < 2; ++second) {
        SCOPED_TRACE(second);
        const auto rows = recovery->snapshot_rows();
        const auto batches = recovery->batches_for(REMOTE, rows);
        // Full rows of 25 players must need at least two batches, otherwise the splitting below
        // would not be exercised. Compact rows may fit into one.
        ASSERT_GT(batches.size(), second == 0 ? 1u : 0u);
        size_t carried = 0;
        for (size_t i = 0; i < batches.size(); ++i) {
            carried += batches[i].size();
            // A batch may exceed the limit only when it holds a single row, because a row is not
            // split.
            EXPECT_TRUE(V66Network::snapshot_bytes(batches[i]) <= V66Network::BATCH_BYTES || batches[i].size() == 1);
            // The last batch has no successor to borrow a row from, so only the earlier ones are
            // checked for being filled up. Adding the first row of the next batch must push them
            // over the limit.
            if (i + 1 < batches.size()) {
                Variant grown = batches[i];
                grown.push_back(batches[i + 1][0]);
                EXPECT_GT(V66Network::snapshot_bytes(grown), V66Network::BATCH_BYTES)
                    << "a batch is only closed when the next row does not fit";
            }
        }
        // The total includes the target's own row. A row lost or repeated at a batch boundary
        // would change it.
        EXPECT_EQ(carried, 25u);
        // One second in microseconds. That is far below the 15 s after which an idle player gets a
        // full part again, so the second round carries compact rows.
        clock->advance_usec(1000 * 1000);
    }
}

// The long player_id inflates BOB's row alone. ALICE's row stays small and both stand at the
// origin, so two batches can only come from the size rule.
TEST_F(RecoveryTest, ARowLargerThanTheLimitTravelsAlone) {
    (*social->account(REMOTE))["player_id"] = std::string(1200, 'x');
    const auto batches = recovery->batches_for(OWN, recovery->snapshot_rows());
    ASSERT_EQ(batches.size(), 2u);
    // Two batches with two rows in total, one in each. The order of the two is left open.
    EXPECT_EQ(batches[0].size() + batches[1].size(), 2u);
}

TEST_F(RecoveryTest, FullPublicPartsComeFirstAndThenByTheMovingOrIdleInterval) {
    // Nothing has been sent yet in this test, so no interval is running and both players get full
    // parts.
    const auto first = recovery->snapshot_rows();
    EXPECT_EQ(public_of(first, REMOTE), (Variant{{"player_id", "p7"},
                                                 {"scene_generation", 2},
                                                 {"level", 9},
                                                 {"hp", 80.0},
                                                 {"mana", 60.0},
                                                 {"weapon", 1},
                                                 {"serial", 5}}))
        << "a first row is full and never carries the appearance";
    EXPECT_EQ(engine::field(first.at(REMOTE), "pose_serial"), 4);
    // The counter grows with full parts only, which lets the cases below tell a full round from a
    // compact one without measuring rows.
    const int64_t heavy = recovery->heavy_bytes;
    EXPECT_GT(heavy, 0);

    // after_ms is the age of BOB's last full part when the snapshot is taken, and full says
    // whether a new one is due at that age.
    struct Case {
        const char* name;
        bool moving;
        int64_t after_ms;
        bool full;
    };
    // Both borders are inclusive. An idle player is due at 15000 ms but not at 14999, a moving one
    // at 30000 but not at 29999. At 15000 ms the same age gives a full part when idle and a
    // compact one when moving.
    const std::vector<Case> cases{
        {"idle, next second", false, 1000, false},       {"idle, just under 15 s", false, 14999, false},
        {"idle, at 15 s", false, 15000, true},           {"moving, at 15 s", true, 15000, false},
        {"moving, just under 30 s", true, 29999, false}, {"moving, at 30 s", true, 30000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The sending time is moved back instead of the clock forward. Advancing the clock would
        // also age ALICE's last full part, and her row would then add heavy bytes of its own.
        recovery->public_sent[REMOTE] = clock->ticks_msec() - c.after_ms;
        // A time 300 ms ahead counts as still moving, while 0 has passed and counts as idle.
        network->players[REMOTE]["v67_moving_until"] = c.moving ? clock->ticks_msec() + 300 : 0;
        const int64_t heavy_before = recovery->heavy_bytes;
        const auto rows = recovery->snapshot_rows();
        // A full part has the seven fields listed above. A compact one keeps two, and the next
        // check shows that the scene generation is among them, so a receiver can still tell which
        // scene the row belongs to.
        EXPECT_EQ(public_of(rows, REMOTE).size(), c.full ? 7u : 2u);
        EXPECT_EQ(engine::field(public_of(rows, REMOTE), "scene_generation"), 2);
        // ALICE's rows stay compact while the clock stands, so only BOB's full parts count as heavy.
        EXPECT_EQ(recovery->heavy_bytes > heavy_before, c.full);
    }
}

// BOB at the origin is the target. Interest ends somewhere between 150 m and 250 m. Party
// membership lifts the distance limit but not the era: a member 1 m away in era 2 stays unseen.
TEST_F(RecoveryTest, OnlyPlayersInInterestOrInThePartyAreSent) {
    struct Case {
        const char* name;
        Variant position;
        int era;
        bool party;
        bool seen;
    };
    const std::vector<Case> cases{
        {"150 m away", at(150, 0), 0, false, true},
        {"250 m away", at(250, 0), 0, false, false},
        {"250 m away in the party", at(0, 250), 0, true, true},
        {"next to it in another era", at(1, 0), 2, false, false},
        {"in the party in another era", at(1, 0), 2, true, false},
    };
    // The counter is raised before use, so the cases get peers 41 to 45 and none inherits a slot
    // or account from the one before.
    int peer = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        join(++peer, c.position);
        // The era is changed on the account after the join, so the slot has to be synchronized
        // with it before the snapshot is taken.
        account(id_of(peer))["era"] = c.era;
        sessions->synchronize(peer, account(id_of(peer)));
        // Set again after synchronize, so that a missing row can only be due to distance or era
        // and not to an unfinished join.
        sessions->slots.at(peer).phase = V64Sessions::JOIN_COMPLETE;
        social->parties.clear();
        if (c.party) {
            // The map key is the leader's peer number and the list holds the members, leader
            // included.
            social->parties[peer] = {peer, REMOTE};
        }
        const auto seen = seen_by(REMOTE);
        EXPECT_EQ(std::find(seen.begin(), seen.end(), peer) != seen.end(), c.seen);
        EXPECT_NE(std::find(seen.begin(), seen.end(), REMOTE), seen.end()) << "a target always sees itself";
        // Removed so that the next case again starts with ALICE and BOB as the only players.
        network->players.erase(peer);
    }
}

TEST_F(RecoveryTest, PlayersNotYetInTheSceneOrInAnArenaMatchAreLeftOut) {
    // One property is changed at a time. The phase goes back to complete before the match is
    // tested, otherwise the loading state would hide the result.
    sessions->slots.at(REMOTE).phase = V64Sessions::LOADING_SCENE;
    EXPECT_FALSE(recovery->snapshot_rows().contains(REMOTE)) << "a loading player has no row";
    sessions->slots.at(REMOTE).phase = V64Sessions::JOIN_COMPLETE;

    // Being listed as fighting is not enough to lose the row. The slot's route must also name the
    // battle map, which is set only after the first check.
    battle->fighting.insert(REMOTE);
    EXPECT_TRUE(recovery->snapshot_rows().contains(REMOTE)) << "a match counts on the battle map only";
    sessions->slots.at(REMOTE).route["map"] = "battle";
    EXPECT_FALSE(recovery->snapshot_rows().contains(REMOTE));
    // ALICE still has a row at this point, so the empty result comes from BOB being an unfit
    // target and not from a lack of rows.
    EXPECT_TRUE(recovery->batches_for(REMOTE, recovery->snapshot_rows()).empty())
        << "nor is a player in a match sent any";
}

// ------------------------------------------------------------------------------------------------ heartbeat

TEST_F(RecoveryTest, HeartbeatsAreTakenOnlyForTheSlotsSessionAndARisingSerial) {
    // Read from the slot, because this is the id a heartbeat must carry to be accepted.
    const std::string session = sessions->slots.at(REMOTE).session_id;
    // kept is the serial stored in the slot after the packet, and touched tells whether the packet
    // refreshed the peer's activity entry.
    struct Case {
        const char* name;
        int peer;
        int64_t serial;
        std::string session;
        int64_t kept;
        bool touched;
    };
    // The cases build on one another in this order. After 7 is taken, 5 and 7 are refused. Serial
    // 8 is then refused with a wrong or missing session, and since a refused packet does not use
    // up its serial, the last case can still bring 8.
    const std::vector<Case> cases{
        {"the first", REMOTE, 7, session, 7, true},
        {"an older serial", REMOTE, 5, session, 7, false},
        {"the same serial", REMOTE, 7, session, 7, false},
        {"another session id", REMOTE, 8, std::string(48, '0'), 7, false},
        {"no session id", REMOTE, 8, "", 7, false},
        {"the next", REMOTE, 8, session, 8, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Erased before each packet, so that finding the entry afterwards proves this packet wrote
        // it.
        production->activity.erase(REMOTE);
        // The heartbeat goes in as an encoded packet from BOB's peer and not as a direct method
        // call, so the sender is the one the network layer reports.
        const auto packet = engine::net::encode_call("V66Network", "_heartbeat", Variant::array({c.serial, c.session}));
        network->multiplayer.deliver(REMOTE, 0, packet.data(), packet.size());
        EXPECT_EQ(sessions->slots.at(REMOTE).v66_heartbeat, c.kept);
        EXPECT_EQ(production->activity.contains(REMOTE), c.touched);
    }
}

TEST_F(RecoveryTest, ServerCallsSentByAClientAreDropped) {
    const Variant before = network->players.at(REMOTE);
    // Zeroed so that a call which got through would show up as a new contact time.
    network->last_server_contact = 0;
    // Every value here differs from what BOB has stored: pose serial 99 against 4, and (90, 90)
    // against the origin. If the row were applied, the comparison below would fail.
    const Variant row{{"peer", REMOTE}, {"pos", at(90, 90)}, {"public", {{"player_id", "x"}}}, {"pose_serial", 99}};
    struct Call {
        const char* node;
        const char* name;
        int channel;
        Variant args;
    };
    // Serial 99 and generation 9 are ahead of the stored 5 and 2, so the record cannot be turned
    // down merely for being old.
    const Variant record{{"player_id", "x"}, {"serial", 99}, {"scene_generation", 9}, {"level", 50}};
    // The packets claim to be calls that a server sends to its clients, and they arrive here from
    // a client. They must have no effect on the host.
    for (const Call& call : std::vector<Call>{{"V66Network", "_snapshot", 3, Variant::array({Variant::array({row})})},
                                              {"V66Network", "_heartbeat_ack", 0, Variant::array({3})},
                                              {"V7Network", "_v49_data", 0, Variant::array({REMOTE, record})}}) {
        SCOPED_TRACE(call.name);
        const auto packet = engine::net::encode_call(call.node, call.name, call.args);
        network->multiplayer.deliver(REMOTE, call.channel, packet.data(), packet.size());
        EXPECT_EQ(network->players.at(REMOTE), before);
        EXPECT_EQ(network->last_server_contact, 0);
    }
}

// ------------------------------------------------------------------------------------------------ reservations

class ReservationTest : public RecoveryTest {
protected:
    static constexpr int CARL = 8, DAN = 9, NEW_BOB = 20;
    const std::string carl = std::string(64, 'c');
    const std::string dan = std::string(64, 'd');

    // CARL and DAN are bound but not made ready. These tests need their accounts and party seats,
    // not their snapshot rows.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RecoveryTest::SetUp());
        bind(CARL, carl);
        bind(DAN, dan);
    }
    // BOB's stale connection is replaced by NEW_BOB, as a login does it.
    std::string reconnect_bob() {
        const std::string old_session = sessions->slots.at(REMOTE).session_id;
        // The capture has to come first. The steps after it remove the session, the account link
        // and the party seat that the reservation remembers.
        recovery->capture_peer(REMOTE);
        sessions->release(REMOTE);
        world->peer_accounts.erase(REMOTE);
        network->players.erase(REMOTE);
        // A party led by BOB disappears as a whole, while in the others only his seat is removed.
        // Both are needed because parties are keyed by the leader's peer number.
        std::erase_if(social->parties, [](const auto& p) { return p.first == REMOTE; });
        for (auto& [leader, party] : social->parties) {
            std::erase(party, REMOTE);
        }
        bind(NEW_BOB, BOB);
        // The new connection starts with a session id of its own, so finding the old id later
        // proves that it was restored.
        EXPECT_NE(sessions->slots.at(NEW_BOB).session_id, old_session);
        return old_session;
    }
};

TEST_F(ReservationTest, AReturningPlayerGetsItsSessionAndPartyBackUnlessAnOutsiderJoinedIt) {
    // session_back and after are separate because the two can differ: a player may get the session
    // back without the party.
    struct Case {
        const char* name;
        std::map<int, std::vector<int>> later; // the parties once BOB's old connection is gone
        int64_t wait_ms;
        bool session_back;
        std::map<int, std::vector<int>> after;
    };
    // CARL, BOB and ALICE were the old party. With CARL alone left, it is rebuilt in that order
    // with peer 20 in BOB's seat. With DAN in it, it stays as it is, though the session still
    // returns. After a wait of exactly GRACE_MS neither comes back.
    const std::vector<Case> cases{
        {"the party is rebuilt under its first member", {{CARL, {CARL}}}, 1000, true, {{CARL, {CARL, NEW_BOB, OWN}}}},
        {"an outsider joined the old party", {{CARL, {CARL, OWN, DAN}}}, 1000, true, {{CARL, {CARL, OWN, DAN}}}},
        {"the reservation expired", {{CARL, {CARL}}}, V66Network::GRACE_MS, false, {{CARL, {CARL}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        social->parties = {{CARL, {CARL, REMOTE, OWN}}};
        const std::string old_session = reconnect_bob();
        // The reservation lists account ids in party order, not peer numbers. Peer numbers change
        // with a reconnect, so only the accounts can find the members again.
        EXPECT_EQ(recovery->reservations.at(BOB).party, (std::vector<std::string>{carl, BOB, ALICE}));
        social->parties = c.later;
        advance_ms(c.wait_ms);
        // The trade service may be absent from the tree, in which case nothing is counted here or
        // compared below.
        const size_t publishes = tree->find<V34Trade>() != nullptr ? tree->find<V34Trade>()->published.size() : 0;
        recovery->restore_peer(NEW_BOB, BOB);
        EXPECT_EQ(sessions->slots.at(NEW_BOB).session_id == old_session, c.session_back);
        EXPECT_EQ(social->parties, c.after);
        // The reservation is used up by the attempt in every case, the expired one included, so it
        // cannot be applied twice.
        EXPECT_FALSE(recovery->reservations.contains(BOB));
        if (auto* trade = tree->find<V34Trade>()) {
            // One publish follows a restored session, even in the case where the party is left
            // alone. An expired reservation publishes nothing.
            EXPECT_EQ(trade->published.size(), publishes + (c.session_back ? 1 : 0));
        }
        // Back to BOB on peer 7 for the next case.
        sessions->release(NEW_BOB);
        world->peer_accounts.erase(NEW_BOB);
        bind(REMOTE, BOB);
        // The player's row was erased during the reconnect, so the position is set again before
        // the next case.
        network->players[REMOTE]["position"] = at(0, 0);
    }
}

TEST_F(ReservationTest, ReservationsAreErasedOnceTheirTimePassed) {
    reconnect_bob();
    ASSERT_TRUE(recovery->reservations.contains(BOB));
    // One millisecond before the end the reservation must survive a frame. The next millisecond
    // reaches GRACE_MS exactly and the following frame erases it. The step is needed because
    // moving the clock alone erases nothing.
    advance_ms(V66Network::GRACE_MS - 1);
    tree->step(0.0);
    EXPECT_TRUE(recovery->reservations.contains(BOB));
    advance_ms(1);
    tree->step(0.0);
    EXPECT_FALSE(recovery->reservations.contains(BOB));
}

// ------------------------------------------------------------------------------------------------ client

constexpr auto DEADLINE = std::chrono::seconds(20);
constexpr double FRAME = 1.0 / 60.0;
// A peer number that appears only inside rows. No connection stands behind it.
constexpr int OTHER = 40;

class ClientRowsTest : public ::testing::Test {
protected:
    // Declared before the two processes, so it is destroyed after them and the directory outlasts
    // both trees.
    testing_env::UserDir user_dir;
    std::unique_ptr<testing_env::GameProcess> server;
    std::unique_ptr<testing_env::GameProcess> client;
    // This is the client's service. The server's own one is looked up separately where a test
    // needs it.
    V66Network* recovery = nullptr;

    void SetUp() override {
        server = std::make_unique<testing_env::GameProcess>(std::vector<std::string>{"--server"});
        ASSERT_TRUE(testing_env::host_on_free_port(*server->network));
        // The client's peer is bound by hand, not through a login.
        server->network->multiplayer.register_call(
            "V9World", "_auth",
            {engine::net::Authority::any_peer, false, 0, engine::net::Delivery::reliable, V9World::AUTH_MAX_BYTES},
            [](int, const Variant&) {});
        client = std::make_unique<testing_env::GameProcess>();
        ASSERT_EQ(client->network->join_game("127.0.0.1:" + std::to_string(server->network->listen_port)),
                  V7Network::OK);
        // Peer 1 is the host, so an id above 1 means that the client has been given its own
        // number.
        ASSERT_TRUE(step_until([&] { return client->id() > 1 && client->network->active(); }));
        recovery = &client->tree.service<V66Network>();
    }
    // Both trees advance together, because a packet needs frames on the sending and on the
    // receiving side. The result is false if the condition is not met within the deadline.
    bool step_until(const std::function<bool()>& done) {
        return testing_env::step_trees_until({&server->tree, &client->tree}, done, FRAME, DEADLINE);
    }
    // A well-formed row with pose serial 3 unless a test passes another. Action 2 is the value
    // that the remote test expects to see as a block.
    static Variant row(int peer, const Variant& pos, const Variant& pub, int64_t pose_serial = 3) {
        return Variant{
            {"peer", peer},         {"pos", pos},    {"yaw", 0.5},   {"action", 2}, {"pose_serial", pose_serial},
            {"velocity", at(0, 0)}, {"stamp", 1000}, {"public", pub}};
    }
    // The same seven fields that the server puts into a full part. Generation and serial come
    // first because they decide whether the part is merged.
    static Variant full(int64_t generation, int64_t serial, int64_t weapon = 1) {
        return Variant{{"player_id", "p"}, {"scene_generation", generation},
                       {"level", 4},       {"hp", 70.0},
                       {"mana", 40.0},     {"weapon", weapon},
                       {"serial", serial}};
    }
    const Variant& player(int peer) { return client->network->players.at(peer); }
    // The client's session, in a world root on its title zone.
    QNOnline* online() {
        // An existing session is reused, so repeated calls in a test return the same object. The
        // world root has to exist before a new session is added.
        auto* game = client->tree.find<Game>();
        if (game->world.get() == nullptr) {
            testing_env::add_idle_world(client->tree);
        }
        if (auto* found = dynamic_cast<QNOnline*>(game->online.get())) {
            return found;
        }
        return client->tree.root()->add_new<QNOnline>();
    }
    // Binds the client's peer on the server to an account in the Nexus and lets its scene complete.
    void sign_in() {
        const int peer = client->id();
        const std::string id(64, 'e');
        auto& world = server->world();
        // The account must be in the world and linked to the peer before bind, which takes the
        // account's record as an argument.
        world.accounts[id] = Variant{{"player_id", "eve"}, {"era", 0}, {"hp", 100.0}};
        world.peer_accounts[peer] = id;
        auto& sessions = server->tree.service<V64Sessions>();
        ASSERT_TRUE(sessions.bind(peer, id, world.accounts[id]));
        sessions.slots.at(peer).phase = V64Sessions::JOIN_COMPLETE;
        // The client has to carry the session id of the server's slot, since a heartbeat with any
        // other id is refused.
        client->tree.service<V64Sessions>().local_session["session_id"] = sessions.slots.at(peer).session_id;
    }
};

TEST_F(ClientRowsTest, MalformedRowsAreSkippedOneByOneAndOversizedSnapshotsDroppedWhole) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        Variant bad;
    };
    // Each bad row that names a peer uses its own number from 41 to 46, so one wrongly taken would
    // add a separate player and not hide behind OTHER.
    const std::vector<Case> cases{
        {"not a dictionary", Variant::array({OTHER + 1, at(1, 1)})},
        {"a position that is not a number", row(OTHER + 2, Variant::array({1.0, nan, 2.0}), full(0, 1))},
        {"an infinite position", row(OTHER + 3, Variant::array({inf, 0.0, 0.0}), full(0, 1))},
        {"a position of two numbers", row(OTHER + 4, Variant::array({1.0, 2.0}), full(0, 1))},
        {"an empty public part", row(OTHER + 5, at(1, 1), Variant::object())},
        {"a public part that is a list", row(OTHER + 6, at(1, 1), Variant::array({1}))},
        {"no peer", row(0, at(1, 1), full(0, 1))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = client->network->players.size();
        // The bad row stands first, so the good one is reached only if the loop goes on after
        // skipping it.
        recovery->_snapshot(Variant::array({c.bad, row(OTHER, at(5, 6), full(0, 1))}));
        EXPECT_EQ(client->network->players.size(), before + 1) << "only the good row registered a player";
        ASSERT_TRUE(client->network->players.contains(OTHER)) << "the good row of the message is still taken";
        // Removed so that the next case has to register OTHER anew and the count can rise by one
        // again.
        client->network->players.erase(OTHER);
    }

    Variant many = Variant::array();
    // Peers 100 to 200 are 101 rows, one more than a snapshot may hold. Removing the last leaves
    // 100, and all of them are taken.
    for (int peer = 100; peer < 201; ++peer) {
        many.push_back(row(peer, at(peer, 0), full(0, 1)));
    }
    const size_t before = client->network->players.size();
    recovery->_snapshot(many);
    EXPECT_EQ(client->network->players.size(), before) << "101 rows are dropped whole";
    many.erase(many.size() - 1);
    recovery->_snapshot(many);
    EXPECT_EQ(client->network->players.size(), before + 100);
}

TEST_F(ClientRowsTest, ANewRowRegistersThePlayerAndMovesItsRemote) {
    client->network->last_server_contact = 0;
    online()->in_session = true;
    // The public part has generation 2 and serial 4, while the pose has serial 3. The two serials
    // are stored apart, as data_serial and received_serial.
    recovery->_snapshot(Variant::array({row(OTHER, at(5, 6), full(2, 4))}));
    ASSERT_TRUE(client->network->players.contains(OTHER));
    EXPECT_EQ(engine::to_vec3(engine::field(player(OTHER), "position")), glm::vec3(5, 0, 6));
    EXPECT_DOUBLE_EQ(engine::float_field(player(OTHER), "mana"), 40.0);
    EXPECT_EQ(engine::int_field(player(OTHER), "weapon"), 1);
    EXPECT_EQ(engine::int_field(player(OTHER), "received_serial"), 3) << "the pose went to the add-on";
    EXPECT_EQ(engine::int_field(player(OTHER), "data_serial"), 4);
    EXPECT_EQ(engine::int_field(player(OTHER), "level"), 4);
    EXPECT_TRUE(engine::bool_field(player(OTHER), "data_ready"));
    EXPECT_GT(client->network->last_server_contact, 0);

    // A late pose does not move it back; the own player is never moved by a row.
    recovery->_snapshot(Variant::array({row(OTHER, at(9, 9), full(2, 4), 2)}));
    EXPECT_EQ(engine::to_vec3(engine::field(player(OTHER), "position")), glm::vec3(5, 0, 6));
    const int own = client->id();
    client->network->players[own]["position"] = at(1, 1);
    // Serial 99 rules out lateness as the reason for ignoring this row. What keeps the player at
    // (1, 1) is that the row names the client's own peer.
    recovery->_snapshot(Variant::array({row(own, at(50, 50), full(0, 1), 99)}));
    EXPECT_EQ(engine::to_vec3(engine::field(player(own), "position")), glm::vec3(1, 0, 1));
}

TEST_F(ClientRowsTest, PublicPartsMergeOnlyByGenerationAndSerial) {
    // The starting point for the cases is generation 3, serial 6 and level 4.
    recovery->_snapshot(Variant::array({row(OTHER, at(5, 6), full(3, 6, 1))}));
    ASSERT_EQ(engine::int_field(player(OTHER), "data_serial"), 6);
    struct Case {
        const char* name;
        Variant pub;
        int64_t level; // the merged level afterwards
        int64_t serial;
    };
    // The cases share one player and run in order. A lower generation loses even with serial 9
    // against 6, so the serial alone does not decide. An equal serial is merged, as level 7 shows.
    // A compact part has no level or serial and leaves both as they were.
    const std::vector<Case> cases{
        {"a compact part after a full one", {{"player_id", "p"}, {"scene_generation", 3}}, 4, 6},
        {"an older serial", Variant{{"player_id", "p"}, {"scene_generation", 3}, {"level", 1}, {"serial", 5}}, 4, 6},
        {"an older generation", Variant{{"player_id", "p"}, {"scene_generation", 2}, {"level", 1}, {"serial", 9}}, 4,
         6},
        {"the same serial", Variant{{"player_id", "p"}, {"scene_generation", 3}, {"level", 7}, {"serial", 6}}, 7, 6},
        {"a newer serial", Variant{{"player_id", "p"}, {"scene_generation", 4}, {"level", 8}, {"serial", 10}}, 8, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recovery->_snapshot(Variant::array({row(OTHER, at(5, 6), c.pub)}));
        EXPECT_EQ(engine::int_field(player(OTHER), "level"), c.level);
        EXPECT_EQ(engine::int_field(player(OTHER), "data_serial"), c.serial);
    }
}

TEST_F(ClientRowsTest, TheRemoteIsRefreshedOnlyWhileTheSessionIsOnline) {
    QNOnline* online = this->online();
    // Adds the finished join phase, which full() leaves out, so that the online flag is the
    // condition under test.
    const auto complete = [](Variant pub) {
        pub["join_phase"] = V64Sessions::JOIN_COMPLETE;
        return pub;
    };
    online->in_session = false;
    recovery->_snapshot(Variant::array({row(OTHER, at(5, 6), complete(full(0, 1, 1)))}));
    EXPECT_TRUE(online->remotes.empty());
    online->in_session = true;
    // Serial 2 is newer than the 1 sent before, so weapon 2 replaces weapon 1 in the merged row
    // before the remote is built from it.
    recovery->_snapshot(Variant::array({row(OTHER, at(5, 6), complete(full(0, 2, 2)))}));
    ASSERT_TRUE(online->remotes.contains(OTHER));
    const QNOnline::RemoteRecord& remote = online->remotes.at(OTHER);
    // Indices 2 and 3 are read below, so the list needs at least four entries.
    ASSERT_GT(client->network->WEAPONS.size(), 3u);
    EXPECT_EQ(remote.weapon, client->network->WEAPONS[2]) << "the weapon of the merged row";
    EXPECT_TRUE(remote.block) << "the row's action bits";
    EXPECT_EQ(remote.node->global_position(), glm::vec3(5, 0, 6));
    // The data serial rises to 3 and the pose serial to 4, so neither part of this row can be
    // refused as old.
    recovery->_snapshot(Variant::array({row(OTHER, at(5, 6), complete(full(0, 3, 3)), 4)}));
    EXPECT_EQ(online->remotes.at(OTHER).weapon, client->network->WEAPONS[3]) << "a changed weapon is shown";
}

TEST_F(ClientRowsTest, ASnapshotDuringArenaReplicationChangesNothing) {
    // While this flag is set the whole snapshot is ignored, valid rows included. The contact time
    // is not refreshed either.
    client->tree.service<V72Replication>().replicating = true;
    client->network->last_server_contact = 0;
    recovery->_snapshot(Variant::array({row(OTHER, at(5, 6), full(0, 1))}));
    EXPECT_FALSE(client->network->players.contains(OTHER));
    EXPECT_EQ(client->network->last_server_contact, 0);
}

TEST_F(ClientRowsTest, HeartbeatsAndSnapshotsFlowOverLoopback) {
    ASSERT_NO_FATAL_FAILURE(sign_in());
    const int peer = client->id();
    auto& slot = server->tree.service<V64Sessions>().slots.at(peer);
    // Waiting for 2 shows that a second, higher serial was accepted after the first, not just that
    // one packet got through.
    ASSERT_TRUE(step_until([&] { return slot.v66_heartbeat >= 2; })) << "heartbeats are accepted";
    EXPECT_EQ(slot.v66_heartbeat, recovery->sequence);
    // This covers the way back: the server builds a row for the bound peer and the client merges
    // the full part into its own player.
    ASSERT_TRUE(step_until([&] { return engine::bool_field(client->network->players[peer], "data_ready"); }))
        << "the client's own row arrives in a snapshot";
    EXPECT_GT(server->tree.service<V66Network>().heavy_bytes, 0);
}

} // namespace
