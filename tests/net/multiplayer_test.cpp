// Multiplayers on loopback: ids, who may call what, delivery under loss, disconnect reasons, and a server
// that keeps answering while most of its peers send it garbage.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <enet/enet.h>

#include "engine/core/clock.h"
#include "engine/core/scene_tree.h"
#include "engine/net/multiplayer.h"

using engine::Variant;
using engine::net::Authority;
using engine::net::CallConfig;
using engine::net::Delivery;
using engine::net::Multiplayer;

namespace {

// A ceiling for a test that hangs, not a delay: poll_until returns as soon as its condition holds.
constexpr double DEADLINE_SECONDS = 20.0;

// Polls every side (and any extra step) until the condition holds; false when the deadline passes first.
bool poll_until(const std::vector<Multiplayer*>& sides, const std::function<bool()>& done,
                const std::function<void()>& step = {}) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(DEADLINE_SECONDS);
    // The condition is checked before the first poll, so one that already holds returns true
    // without touching the network. The deadline is looked at once per round, so a slow poll or
    // step can overrun it.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        for (Multiplayer* side : sides) {
            side->poll();
        }
        // The default step is an empty function, and calling an empty std::function throws.
        if (step) {
            step();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// One handler run. `sender` is the handler's argument and `remote_sender` is what the side itself
// reported during that run; the tests expect both to name the same peer.
struct Heard {
    int sender;
    int remote_sender;
    Variant args;
};

// The delivery mode is left at CallConfig's default; a test that needs another mode sets it on the
// returned value.
CallConfig config(Authority authority, int channel = 0, bool call_local = false, size_t max_bytes = 1024) {
    CallConfig c;
    c.authority = authority;
    c.channel = channel;
    c.call_local = call_local;
    c.max_bytes = max_bytes;
    return c;
}

// A server and clients on loopback; `connect` waits until a client has its id.
class NetLoop : public ::testing::Test {
protected:
    Multiplayer server;
    // Held by pointer so that the references given out by add_client() and the raw pointers in
    // handlers stay valid when the vector grows.
    std::vector<std::unique_ptr<Multiplayer>> clients;

    // Counts every peer the server has announced and never goes down, so connect() compares it
    // with an earlier value rather than with a fixed number.
    int server_connects = 0;

    void SetUp() override {
        // Port 0 lets the system pick a free port, which connect() then reads through
        // local_port(). The 128 leaves room for the 100 peers of the flood test.
        ASSERT_EQ(server.host(0, 128), engine::net::OK);
        // Connected once per test. The count has to go on working after server.close() and a
        // second host(), because connect() depends on it there too.
        server.peer_connected.connect([this](int) { ++server_connects; });
    }

    // The list is built anew on every call, with the server first and then the clients in the
    // order they were added. Closed clients and clients not yet connected are in it too, so they
    // are polled like the rest.
    std::vector<Multiplayer*> sides() {
        std::vector<Multiplayer*> out{&server};
        for (auto& c : clients) {
            out.push_back(c.get());
        }
        return out;
    }

    // Only creates the client. Calls can be registered on it before or after connect(), but the
    // test has to connect it itself.
    Multiplayer& add_client() {
        clients.push_back(std::make_unique<Multiplayer>());
        return *clients.back();
    }

    // Waits for both ends: the client must have its id and the server must have announced the
    // peer, so a test may call in either direction afterwards. A failed ASSERT in here ends only
    // this helper, and the test body carries on.
    void connect(Multiplayer& client) {
        ASSERT_EQ(client.connect("127.0.0.1", server.local_port()), engine::net::OK);
        // Read before the polling below starts, since the server's announcement can arrive during
        // any of those polls.
        const int before = server_connects;
        ASSERT_TRUE(poll_until(sides(), [&] { return client.is_active() && server_connects > before; }));
    }

    bool wait(const std::function<bool()>& done) { return poll_until(sides(), done); }

    // Registers the call on every side with a handler that records what it heard there.
    void register_everywhere(const std::string& name, const CallConfig& c,
                             std::map<Multiplayer*, std::vector<Heard>>& heard, std::vector<Multiplayer*> on = {}) {
        // An empty list means the sides that exist now. A client added later has to be registered
        // separately.
        if (on.empty()) {
            on = sides();
        }
        for (Multiplayer* side : on) {
            // The handler keeps a reference to `heard`, so the map must outlive every poll or
            // deliver() that can still run this call.
            side->register_call("Net", name, c, [side, &heard](int sender, const Variant& args) {
                heard[side].push_back({sender, side->remote_sender(), args});
            });
        }
    }
};

TEST_F(NetLoop, ServerIsOneAndClientIdsAreNeverReused) {
    EXPECT_TRUE(server.is_server());
    EXPECT_EQ(server.get_unique_id(), engine::net::SERVER_ID);
    std::vector<int> connected;
    server.peer_connected.connect([&](int id) { connected.push_back(id); });
    Multiplayer& a = add_client();
    Multiplayer& b = add_client();
    int a_signals = 0;
    a.connected_to_server.connect([&] {
        ++a_signals;
        // Active with its id by the time it is told.
        EXPECT_GE(a.get_unique_id(), 2);
    });
    connect(a);
    connect(b);
    EXPECT_EQ(a_signals, 1);
    EXPECT_FALSE(a.is_server());
    EXPECT_GE(a.get_unique_id(), 2);
    // Ids are handed out in order, and the two connects above ran one after the other, so b's id
    // follows a's directly.
    EXPECT_EQ(b.get_unique_id(), a.get_unique_id() + 1);
    EXPECT_EQ(a.get_peers(), std::vector<int>{engine::net::SERVER_ID});
    EXPECT_EQ(server.get_peers(), (std::vector<int>{a.get_unique_id(), b.get_unique_id()}));
    EXPECT_EQ(connected, server.get_peers());

    std::set<int> seen{a.get_unique_id(), b.get_unique_id()};
    a.close();
    EXPECT_FALSE(a.is_active());
    EXPECT_EQ(a.get_unique_id(), 0);
    connect(a);
    // insert() reports false for a value already in the set. If a and b were 2 and 3, getting
    // either number again fails here.
    EXPECT_TRUE(seen.insert(a.get_unique_id()).second) << "a reconnecting client got an id again";

    // A server that closes and hosts again hands out new ids too.
    server.close();
    a.close();
    // connect(b) starts a new connection on the same object, so the one to the old server has to
    // be closed first. Closing a as well keeps it out of the new server's business while all sides
    // are polled.
    b.close();
    ASSERT_EQ(server.host(0, 8), engine::net::OK);
    connect(b);
    EXPECT_TRUE(seen.insert(b.get_unique_id()).second) << "a server hosting again handed out an old id";
}

TEST_F(NetLoop, ServerOnlyCallsFromClientsAreDroppedAndTheSenderComesFromTheTransport) {
    Multiplayer& client = add_client();
    Multiplayer& other = add_client();
    connect(client);
    connect(other);
    std::map<Multiplayer*, std::vector<Heard>> heard;
    register_everywhere("server_only", config(Authority::server), heard);
    register_everywhere("any", config(Authority::any_peer), heard);

    // The claim inside the arguments names another peer; only the transport's sender counts.
    const Variant claim = Variant::array({Variant{{"peer", other.get_unique_id()}}, engine::net::SERVER_ID});
    // True means only that the sending side accepted the call. The server drops it later, without
    // the client being told.
    EXPECT_TRUE(client.call(1, "Net", "server_only", claim));
    // Target 0 means everyone, but from a client that reaches the server alone. The check below
    // that `other` heard nothing covers this.
    EXPECT_TRUE(client.call(0, "Net", "any", claim));
    // Same channel, reliable: once the any-peer call is in, the server-only one before it was dropped.
    ASSERT_TRUE(wait([&] { return !heard[&server].empty(); }));
    ASSERT_EQ(heard[&server].size(), 1u);
    EXPECT_EQ(heard[&server][0].sender, client.get_unique_id());
    EXPECT_EQ(heard[&server][0].remote_sender, client.get_unique_id());
    EXPECT_EQ(heard[&server][0].args, claim);
    // The transport's sender is set only while a handler runs, and outside one it reads 0.
    EXPECT_EQ(server.remote_sender(), 0);

    // The server's own server-only call reaches the client, with the server as sender.
    EXPECT_TRUE(server.call(client.get_unique_id(), "Net", "server_only", Variant::array({7})));
    ASSERT_TRUE(wait([&] { return !heard[&client].empty(); }));
    EXPECT_EQ(heard[&client][0].sender, engine::net::SERVER_ID);
    EXPECT_EQ(heard[&client][0].remote_sender, engine::net::SERVER_ID);
    EXPECT_TRUE(heard[&other].empty());

    // A client hears calls from the server alone, whatever the call's authority.
    heard[&client].clear();
    for (const char* name : {"server_only", "any"}) {
        const auto packet = engine::net::encode_call("Net", name, Variant::array({1}));
        // deliver() hands the packet to the receive path at once, as if it had come from the given
        // peer, so no polling is needed and the result can be checked on the next line.
        client.deliver(other.get_unique_id(), 0, packet.data(), packet.size());
        EXPECT_TRUE(heard[&client].empty()) << name;
        client.deliver(engine::net::SERVER_ID, 0, packet.data(), packet.size());
        EXPECT_EQ(heard[&client].size(), 1u) << name;
        heard[&client].clear();
    }
}

TEST_F(NetLoop, UnknownOversizedAndMischannelledCallsAreDroppedAndTheConnectionGoesOn) {
    Multiplayer& client = add_client();
    connect(client);
    std::map<Multiplayer*, std::vector<Heard>> heard;
    register_everywhere("marker", config(Authority::any_peer, 0), heard);
    register_everywhere("marker1", config(Authority::any_peer, 1), heard);
    // Only the client knows this one.
    register_everywhere("unknown", config(Authority::any_peer), heard, {&client});
    // The client would send far more than the server takes.
    register_everywhere("big", config(Authority::any_peer, 0, false, 4096), heard, {&client});
    // The two sides hold different limits for the same name. The client's 4096 lets the
    // 100-character text out, and the server's 16 has to stop it on arrival.
    register_everywhere("big", config(Authority::any_peer, 0, false, 16), heard, {&server});
    // The client sends on channel 1 what the server expects on channel 0.
    register_everywhere("channel", config(Authority::any_peer, 1), heard, {&client});
    register_everywhere("channel", config(Authority::any_peer, 0), heard, {&server});

    // Order holds only within a channel, so each channel gets its own marker. "marker" follows the
    // unknown and the big call on channel 0, and "marker1" follows the mischannelled one on
    // channel 1. Once both are in, anything not heard was dropped and is not just late.
    EXPECT_TRUE(client.call(1, "Net", "unknown", Variant::array({1})));
    EXPECT_TRUE(client.call(1, "Net", "big", Variant::array({std::string(100, 'x')})));
    EXPECT_TRUE(client.call(1, "Net", "marker", Variant::array({"after"})));
    EXPECT_TRUE(client.call(1, "Net", "channel", Variant::array({1})));
    EXPECT_TRUE(client.call(1, "Net", "marker1", Variant::array({"after"})));
    ASSERT_TRUE(wait([&] { return heard[&server].size() >= 2; }));
    ASSERT_EQ(heard[&server].size(), 2u);
    EXPECT_EQ(heard[&server][0].args, Variant::array({"after"}));
    EXPECT_EQ(heard[&server][1].args, Variant::array({"after"}));
    EXPECT_TRUE(client.is_active());
    EXPECT_EQ(server.get_peers().size(), 1u);

    // A large call inside its limit crosses in many fragments, through ENet's limit and the fragment check.
    register_everywhere("large", config(Authority::any_peer, 3, false, 1 << 16), heard);
    const Variant large = Variant::array({std::string(60000, 'L')});
    EXPECT_TRUE(client.call(1, "Net", "large", large));
    EXPECT_TRUE(server.call(0, "Net", "large", large));
    // The server already holds the two markers, so the large call is its third entry; the client
    // has heard nothing until now.
    ASSERT_TRUE(wait([&] { return heard[&server].size() >= 3 && !heard[&client].empty(); }));
    EXPECT_EQ(heard[&server][2].args, large);
    EXPECT_EQ(heard[&client][0].args, large);

    // Within its byte cap a call may hold more entries than a small call would: a snapshot of many rows.
    Variant rows = Variant::array();
    // Each row takes about 4 bytes: an array header, a small number and a one-letter text. That
    // makes roughly 24,000 bytes, well inside the cap, but 1 + 6000 + 12,000 = 18,001 entries. An
    // entry limit that ignored the call's byte cap could refuse it.
    for (int i = 0; i < 6000; ++i) {
        rows.push_back(Variant::array({i % 100, "r"}));
    }
    EXPECT_TRUE(server.call(0, "Net", "large", Variant::array({rows})));
    ASSERT_TRUE(wait([&] { return heard[&client].size() >= 2; }));
    EXPECT_EQ(heard[&client][1].args, Variant::array({rows}));

    // Refused at the sending side: unregistered, or more than the call's own limit.
    EXPECT_FALSE(client.call(1, "Net", "nothing", Variant::array()));
    // The server applies its own registration when sending, so its limit of 16 refuses what the
    // client's 4096 allowed above.
    EXPECT_FALSE(server.call(0, "Net", "big", Variant::array({std::string(100, 'x')})));
}

struct LocalCase {
    bool call_local;
    bool expect_local;
};

TEST_F(NetLoop, CallLocalRunsOnTheServerWhenSentToEveryone) {
    Multiplayer& client = add_client();
    connect(client);
    for (const LocalCase c : {LocalCase{true, true}, LocalCase{false, false}}) {
        std::map<Multiplayer*, std::vector<Heard>> heard;
        // Registrations stay on the sides from one round to the next, and each handler refers to
        // its own round's `heard`. A separate name per round keeps the first round's handler from
        // running after its map is gone.
        const std::string name = c.call_local ? "everyone_local" : "everyone";
        register_everywhere(name, config(Authority::server, 0, c.call_local), heard);
        EXPECT_TRUE(server.call(0, "Net", name, Variant::array({3})));
        // The client's copy is awaited before the server's count is checked, so that a server that
        // did not run the call is not mistaken for one that has yet to run it.
        ASSERT_TRUE(wait([&] { return !heard[&client].empty(); }));
        ASSERT_EQ(heard[&server].size(), c.expect_local ? 1u : 0u) << name;
        if (c.expect_local) {
            EXPECT_EQ(heard[&server][0].sender, engine::net::SERVER_ID);
            EXPECT_EQ(heard[&server][0].remote_sender, engine::net::SERVER_ID);
            EXPECT_EQ(heard[&server][0].args, Variant::array({3}));
        }
    }
}

TEST_F(NetLoop, ACallToOwnIdRunsHere) {
    Multiplayer& client = add_client();
    connect(client);
    std::map<Multiplayer*, std::vector<Heard>> heard;
    register_everywhere("self", config(Authority::any_peer), heard);
    register_everywhere("marker", config(Authority::any_peer), heard);

    // A personal host's own player is peer 1: its any-peer call to the server runs at once, from peer 1.
    EXPECT_TRUE(server.call(engine::net::SERVER_ID, "Net", "self", Variant::array({1})));
    // Checked without a wait: a call to the side's own id runs inside call() itself.
    ASSERT_EQ(heard[&server].size(), 1u);
    EXPECT_EQ(heard[&server][0].sender, engine::net::SERVER_ID);
    EXPECT_EQ(heard[&server][0].remote_sender, engine::net::SERVER_ID);

    EXPECT_TRUE(client.call(client.get_unique_id(), "Net", "self", Variant::array({2})));
    ASSERT_EQ(heard[&client].size(), 1u);
    EXPECT_EQ(heard[&client][0].sender, client.get_unique_id());
    EXPECT_EQ(heard[&client][0].remote_sender, client.get_unique_id());
    EXPECT_EQ(client.remote_sender(), 0);

    // Nothing went out: the next call through the wire is the first the server hears from the client.
    EXPECT_TRUE(client.call(1, "Net", "marker", Variant::array()));
    ASSERT_TRUE(wait([&] { return heard[&server].size() >= 2; }));
    // One entry is the server's own "self" call and the other is the marker. Had the client's
    // "self" call gone out, it would have travelled on the same channel ahead of the marker and
    // made three.
    EXPECT_EQ(heard[&server].size(), 2u);
    EXPECT_EQ(heard[&client].size(), 1u);
    // A client reaches no other client.
    EXPECT_FALSE(client.call(client.get_unique_id() + 1, "Net", "self", Variant::array()));
}

TEST_F(NetLoop, ReliableOrderSurvivesLossOnBothSides) {
    Multiplayer& client = add_client();
    connect(client);
    std::vector<int64_t> at_server;
    std::vector<int64_t> at_client;
    for (Multiplayer* side : sides()) {
        // Each direction records into its own vector, so a gap or a swap in one cannot be hidden
        // by the other.
        auto& into = side == &server ? at_server : at_client;
        side->register_call("Net", "seq", config(Authority::any_peer, 2),
                            [&into](int, const Variant& args) { into.push_back(engine::to_int(args.at(0), -1)); });
    }
    // Loss is switched on after connect(), so the handshake runs undisturbed and only the numbered
    // calls are put at risk. Both ends drop incoming datagrams, so acknowledgements get lost as
    // well as calls.
    server.set_incoming_loss(0.3, 11);
    client.set_incoming_loss(0.3, 12);
    constexpr int COUNT = 300;
    std::vector<int64_t> expected;
    for (int i = 0; i < COUNT; ++i) {
        expected.push_back(i);
        ASSERT_TRUE(client.call(1, "Net", "seq", Variant::array({i})));
        ASSERT_TRUE(server.call(client.get_unique_id(), "Net", "seq", Variant::array({i})));
        // Polling now and then mixes sending with receiving and resending; the calls between two
        // polls pile up in the queue.
        if (i % 20 == 0) {
            server.poll();
            client.poll();
        }
    }
    ASSERT_TRUE(wait([&] { return at_server.size() >= COUNT && at_client.size() >= COUNT; }))
        << at_server.size() << " " << at_client.size();
    // Comparing the whole sequence catches a lost, a repeated and a swapped call alike.
    EXPECT_EQ(at_server, expected);
    EXPECT_EQ(at_client, expected);
}

TEST_F(NetLoop, TheDisconnectReasonArrivesBeforeTheDisconnect) {
    Multiplayer& client = add_client();
    connect(client);
    const int id = client.get_unique_id();
    std::vector<std::string> events;
    client.register_call("Net", "last", config(Authority::server),
                         [&](int, const Variant&) { events.push_back("call"); });
    // The server never hears this call. It registers the name because call() refuses one its own
    // side does not know.
    server.register_call("Net", "last", config(Authority::server), [](int, const Variant&) {});
    client.server_disconnected.connect([&](std::string reason) { events.push_back("gone:" + reason); });
    std::vector<int> gone;
    server.peer_disconnected.connect([&](int peer) { gone.push_back(peer); });

    EXPECT_TRUE(server.call(id, "Net", "last", Variant::array()));
    server.disconnect_peer(id, "Ai fost deconectat.");
    // The peer leaves the list at once, although the call queued just before and the reason still
    // have to reach it. Both must be delivered before the connection ends, which the order in
    // `events` checks.
    EXPECT_TRUE(server.get_peers().empty());
    ASSERT_TRUE(wait([&] { return !client.is_active() && !gone.empty(); }));
    EXPECT_EQ(events, (std::vector<std::string>{"call", "gone:Ai fost deconectat."}));
    EXPECT_EQ(gone, std::vector<int>{id});

    // A client leaving on its own: the server hears the peer go, the client emits nothing more.
    Multiplayer& second = add_client();
    connect(second);
    const int second_id = second.get_unique_id();
    bool second_told = false;
    second.server_disconnected.connect([&](std::string) { second_told = true; });
    second.connection_failed.connect([&](std::string) { second_told = true; });
    // For a client, disconnecting the server's id ends its own connection. It is inactive on
    // return, and neither of its two failure signals may fire, since it left by choice.
    second.disconnect_peer(engine::net::SERVER_ID, "bye");
    EXPECT_FALSE(second.is_active());
    ASSERT_TRUE(wait([&] { return gone.size() >= 2; }));
    EXPECT_EQ(gone.back(), second_id);
    EXPECT_FALSE(second_told);
}

TEST_F(NetLoop, AHandlerMayDisconnectItsSenderAndCloseItsOwnSide) {
    Multiplayer& client = add_client();
    connect(client);
    std::vector<int> gone;
    server.peer_disconnected.connect([&](int peer) { gone.push_back(peer); });
    // The peer is removed while its own packet is still being handled, so the receive path must
    // not rely on that peer once the handler returns.
    server.register_call("Net", "kick_me", config(Authority::any_peer),
                         [&](int sender, const Variant&) { server.disconnect_peer(sender, "la cerere"); });
    client.register_call("Net", "kick_me", config(Authority::any_peer), [](int, const Variant&) {});
    std::string reason;
    client.server_disconnected.connect([&](std::string r) { reason = r; });
    EXPECT_TRUE(client.call(1, "Net", "kick_me", Variant::array()));
    ASSERT_TRUE(wait([&] { return !client.is_active() && !gone.empty(); }));
    EXPECT_EQ(reason, "la cerere");

    Multiplayer& again = add_client();
    connect(again);
    // close() tears down the connection from inside a handler that its own poll() is running, so
    // poll() has to notice this before it goes on.
    again.register_call("Net", "close", config(Authority::server), [&](int, const Variant&) { again.close(); });
    server.register_call("Net", "close", config(Authority::server), [](int, const Variant&) {});
    EXPECT_TRUE(server.call(again.get_unique_id(), "Net", "close", Variant::array()));
    // A second call is sent so that one may still be waiting when the first closes the client. How
    // many of them run is left open; only the closed state is checked.
    EXPECT_TRUE(server.call(again.get_unique_id(), "Net", "close", Variant::array()));
    ASSERT_TRUE(wait([&] { return !again.is_active(); }));
    // Polling a closed side must do nothing, and its id has to stay 0.
    again.poll();
    EXPECT_EQ(again.get_unique_id(), 0);
}

TEST(NetConnect, AnUnresolvableNameFailsThroughTheSignal) {
    Multiplayer client;
    std::string failure;
    bool failed = false;
    client.connection_failed.connect([&](std::string text) {
        failure = text;
        failed = true;
    });
    // connect() accepts the name before it is looked up, so it returns OK here. The failure shows
    // up later, through the signal, while the client is polled.
    ASSERT_EQ(client.connect("no-such-host.invalid", 4242), engine::net::OK);
    EXPECT_TRUE(client.is_connecting());
    ASSERT_TRUE(poll_until({&client}, [&] { return failed; }));
    EXPECT_FALSE(failure.empty());
    EXPECT_FALSE(client.is_connecting());
    EXPECT_FALSE(client.is_active());
}

TEST(NetConnect, GivingUpWhileTheNameResolvesStopsQuietly) {
    Multiplayer client;
    bool told = false;
    client.connection_failed.connect([&](std::string) { told = true; });
    client.connected_to_server.connect([&] { told = true; });
    ASSERT_EQ(client.connect("localhost", 9), engine::net::OK);
    // Gives up before the first poll, when the lookup may still be running. The connecting state
    // has to end at once, not when the lookup does.
    client.disconnect_peer(engine::net::SERVER_ID, "");
    EXPECT_FALSE(client.is_connecting());
    // About 50 ms of polling gives the lookup time to finish, so that a late result which still
    // raised a signal would be seen.
    for (int i = 0; i < 50; ++i) {
        client.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(told);
    EXPECT_FALSE(client.is_active());
}

// Each client is destroyed right after connect() without a poll, so a lookup may finish when its
// owner is gone. Eight rounds vary the timing. There is nothing to check at the end beyond getting
// there without a crash.
TEST(NetConnect, ALookupMayOutliveItsMultiplayer) {
    for (int i = 0; i < 8; ++i) {
        Multiplayer client;
        ASSERT_EQ(client.connect("localhost", 4242), engine::net::OK);
    }
}

TEST(NetConnect, AddressesRefusedAtOnce) {
    struct Case {
        const char* host;
        uint16_t port;
        int code;
    };
    // These are refused in connect() itself, with a code and no signal. IPv6 literals are
    // unavailable, with or without brackets or a zone, while port 0 and an empty name are invalid
    // parameters. After a refusal the client must not count as connecting.
    for (const Case c :
         {Case{"::1", 4242, engine::net::ERR_UNAVAILABLE}, Case{"[::1]", 4242, engine::net::ERR_UNAVAILABLE},
          Case{"fe80::1%eth0", 4242, engine::net::ERR_UNAVAILABLE},
          Case{"127.0.0.1", 0, engine::net::ERR_INVALID_PARAMETER},
          Case{"", 4242, engine::net::ERR_INVALID_PARAMETER}}) {
        Multiplayer client;
        EXPECT_EQ(client.connect(c.host, c.port), c.code) << c.host << ":" << c.port;
        EXPECT_FALSE(client.is_connecting()) << c.host;
    }
    Multiplayer server;
    // The refused host() must leave the object usable, as the next line hosts on it. Once it
    // hosts, neither a second host() nor a connect() is accepted.
    EXPECT_EQ(server.host(0, 0), engine::net::ERR_INVALID_PARAMETER);
    ASSERT_EQ(server.host(0, 4), engine::net::OK);
    EXPECT_EQ(server.host(0, 4), engine::net::ERR_ALREADY_IN_USE);
    EXPECT_EQ(server.connect("127.0.0.1", 4242), engine::net::ERR_ALREADY_IN_USE);
}

// A raw ENet host: the tests' way to put exact bytes on the wire.
class RawHost {
public:
    // A null address makes a host that only dials out. The two zeros leave the bandwidth
    // unlimited. Creation can fail and leave null, so the tests check get() before anything else.
    explicit RawHost(size_t peers) { host_ = enet_host_create(nullptr, peers, engine::net::CHANNELS, 0, 0); }
    ~RawHost() {
        if (host_ != nullptr) {
            enet_host_destroy(host_);
        }
    }
    ENetHost* get() { return host_; }
    // Only starts the handshake, which moves forward in later service() calls while the other end
    // is polled. The result is null when all peer slots are taken.
    ENetPeer* connect(uint16_t port) {
        ENetAddress address{};
        enet_address_set_host_ip(&address, "127.0.0.1");
        address.port = port;
        return enet_host_connect(host_, &address, engine::net::CHANNELS, 0);
    }
    // Services the host; received packets go to `on_packet` (or are dropped).
    void service(const std::function<void(ENetPeer*, int, const std::vector<uint8_t>&)>& on_packet = {}) {
        ENetEvent event;
        // A timeout of 0 keeps this from blocking. The loop takes every event that is ready, and
        // the same call also sends what is queued.
        while (enet_host_service(host_, &event, 0) > 0) {
            if (event.type == ENET_EVENT_TYPE_CONNECT) {
                ++connected;
            } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                if (on_packet) {
                    // The bytes are copied out because the packet is destroyed right after, and
                    // the tests keep what they received.
                    on_packet(event.peer, event.channelID,
                              std::vector<uint8_t>(event.packet->data, event.packet->data + event.packet->dataLength));
                }
                enet_packet_destroy(event.packet);
            }
        }
    }
    static void send(ENetPeer* peer, int channel, const std::vector<uint8_t>& bytes, enet_uint32 flags) {
        // enet_packet_create copies the bytes, so the caller's vector may go away at once. The
        // packet only leaves on a later service().
        enet_peer_send(peer, static_cast<enet_uint8>(channel), enet_packet_create(bytes.data(), bytes.size(), flags));
    }
    int connected = 0;

private:
    ENetHost* host_ = nullptr;
};

TEST(NetConnect, AHostThatNeverGivesAnIdIsNoServer) {
    ENetAddress any{};
    any.host = ENET_HOST_ANY;
    ENetHost* mute = enet_host_create(&any, 2, engine::net::CHANNELS, 0, 0);
    ASSERT_NE(mute, nullptr);
    ENetAddress bound{};
    // The host was bound to port 0, so the port the system chose has to be read back from the
    // socket.
    ASSERT_EQ(enet_socket_get_address(mute->socket, &bound), 0);
    Multiplayer client;
    std::string failure;
    bool reached = false;
    client.connection_failed.connect([&](std::string text) { failure = text; });
    ASSERT_EQ(client.connect("127.0.0.1", bound.port), engine::net::OK);
    const bool failed = poll_until(
        {&client}, [&] { return !failure.empty(); },
        [&] {
            ENetEvent event;
            // The mute host is serviced so that ENet's handshake completes, but it never sends
            // anything of its own. The client is thus connected at the transport level without an
            // id, and must give up before the 20-second deadline.
            while (enet_host_service(mute, &event, 0) > 0) {
                reached = reached || event.type == ENET_EVENT_TYPE_CONNECT;
                if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                    enet_packet_destroy(event.packet);
                }
            }
        });
    // Destroyed before the assertions, because a failing ASSERT returns from the test and would
    // leave the host behind.
    enet_host_destroy(mute);
    ASSERT_TRUE(failed);
    // Proves that the failure came from the missing id and not from a connection that was never
    // made.
    EXPECT_TRUE(reached);
    EXPECT_FALSE(client.is_connecting());
    EXPECT_FALSE(client.is_active());
}

TEST_F(NetLoop, TheIdComesFirstAndEncodedSizeIsWhatTheWireCarries) {
    server.register_call("Net", "echo", config(Authority::server, 1, false, 1 << 16), [](int, const Variant&) {});
    RawHost raw(1);
    ASSERT_NE(raw.get(), nullptr);
    ENetPeer* peer = raw.connect(server.local_port());
    int id = 0;
    server.peer_connected.connect([&](int p) { id = p; });
    std::vector<std::pair<int, std::vector<uint8_t>>> got;
    const auto step = [&] {
        raw.service([&](ENetPeer*, int channel, const std::vector<uint8_t>& b) { got.push_back({channel, b}); });
    };
    // Both conditions are needed, as the server's signal and the arrival of the id packet at the
    // raw host are separate events.
    ASSERT_TRUE(poll_until(
        {&server}, [&] { return id != 0 && !got.empty(); }, step));
    ASSERT_NE(peer, nullptr);
    // The first packet is the id, and nothing else.
    ASSERT_EQ(got[0].second.size(), 5u);
    // After the kind byte the id follows as four bytes, lowest first. An id of 2 arrives as 2, 0,
    // 0, 0. The shifts bind tighter than the ors, so no brackets are needed.
    EXPECT_EQ(got[0].second[1] | got[0].second[2] << 8 | got[0].second[3] << 16 | got[0].second[4] << 24, id);

    const std::vector<Variant> cases = {Variant::array(), Variant::array({1.25, -3, "ăî"}),
                                        Variant::array({std::string(5000, 'p')}),
                                        Variant::array({Variant{{"k", Variant::array({1, 2, 3})}}})};
    for (const Variant& args : cases) {
        ASSERT_TRUE(server.call(id, "Net", "echo", args));
    }
    ASSERT_TRUE(poll_until(
        {&server}, [&] { return got.size() >= 1 + cases.size(); }, step));
    for (size_t i = 0; i < cases.size(); ++i) {
        // Entry 0 is the id packet, so case i sits at i + 1. All the calls share one ordered
        // channel, so they arrive in the order they were sent.
        EXPECT_EQ(got[i + 1].first, 1);
        EXPECT_EQ(got[i + 1].second.size(), engine::net::encoded_size("Net", "echo", cases[i])) << cases[i].dump();
        EXPECT_EQ(got[i + 1].second, engine::net::encode_call("Net", "echo", cases[i]));
    }
}

TEST_F(NetLoop, EachDeliveryTakesItsEnetModeAndChannel) {
    struct Mode {
        const char* name;
        Delivery delivery;
        int channel;
        enet_uint32 flags; // as ENet marks the packet it hands over
    };
    // The third row expects no flag: a packet that is neither reliable nor unsequenced is what
    // ENet sends unreliably but in sequence, dropping late ones.
    const std::vector<Mode> modes = {
        {"reliable", Delivery::reliable, 0, ENET_PACKET_FLAG_RELIABLE},
        {"unreliable", Delivery::unreliable, 3, ENET_PACKET_FLAG_UNSEQUENCED},
        {"ordered", Delivery::unreliable_ordered, 2, 0},
    };
    for (const Mode& m : modes) {
        CallConfig c = config(Authority::server, m.channel);
        c.delivery = m.delivery;
        server.register_call("Net", m.name, c, [](int, const Variant&) {});
    }
    RawHost raw(1);
    ASSERT_NE(raw.get(), nullptr);
    ASSERT_NE(raw.connect(server.local_port()), nullptr);
    int id = 0;
    server.peer_connected.connect([&](int p) { id = p; });
    struct Got {
        int channel;
        enet_uint32 flags;
        std::vector<uint8_t> bytes;
    };
    std::vector<Got> got;
    const auto step = [&] {
        ENetEvent event;
        while (enet_host_service(raw.get(), &event, 0) > 0) {
            if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                // Masked down to the two flags that tell the modes apart, so other bits ENet may
                // set on a packet do not upset the comparison.
                got.push_back(
                    {event.channelID, event.packet->flags & (ENET_PACKET_FLAG_RELIABLE | ENET_PACKET_FLAG_UNSEQUENCED),
                     std::vector<uint8_t>(event.packet->data, event.packet->data + event.packet->dataLength)});
                enet_packet_destroy(event.packet);
            }
        }
    };
    // The id packet has to be in before the modes are tried, or it could be taken for the first
    // mode's packet.
    ASSERT_TRUE(poll_until(
        {&server}, [&] { return id != 0 && !got.empty(); }, step));
    // Loopback loses nothing, so each mode's packet arrives; sent one at a time so each is told apart.
    for (const Mode& m : modes) {
        const size_t before = got.size();
        ASSERT_TRUE(server.call(id, "Net", m.name, Variant::array({m.name})));
        ASSERT_TRUE(poll_until(
            {&server}, [&] { return got.size() > before; }, step))
            << m.name;
        EXPECT_EQ(got.back().bytes, engine::net::encode_call("Net", m.name, Variant::array({m.name}))) << m.name;
        EXPECT_EQ(got.back().channel, m.channel) << m.name;
        EXPECT_EQ(got.back().flags, m.flags) << m.name;
    }
}

TEST_F(NetLoop, AGoodClientIsAnsweredWhileNinetyNinePeersFlood) {
    int bad_runs = 0;
    server.register_call("Net", "ping", config(Authority::any_peer, 0, false, 64),
                         [&](int sender, const Variant& args) {
                             // Any "ping" with other arguments than the good client's counts as a
                             // failure, so this checks both that the good call gets through and
                             // that no damaged one does.
                             if (args != Variant::array({"good"})) {
                                 ++bad_runs;
                                 return;
                             }
                             server.call(sender, "Net", "pong", Variant::array({sender}));
                         });
    // The server has to know "pong" in order to send it. The handler counts a failure because
    // "pong" is server-only and no peer may make it run here.
    server.register_call("Net", "pong", config(Authority::server), [&](int, const Variant&) { ++bad_runs; });
    Multiplayer& good = add_client();
    int answered = 0;
    good.register_call("Net", "ping", config(Authority::any_peer, 0, false, 64), [](int, const Variant&) {});
    good.register_call("Net", "pong", config(Authority::server),
                       [&](int, const Variant& args) { answered = static_cast<int>(engine::to_int(args.at(0))); });

    constexpr size_t FLOODERS = 99;
    RawHost raw(FLOODERS);
    ASSERT_NE(raw.get(), nullptr);
    std::vector<ENetPeer*> flooders;
    for (size_t i = 0; i < FLOODERS; ++i) {
        flooders.push_back(raw.connect(server.local_port()));
        ASSERT_NE(flooders.back(), nullptr);
    }
    // All flooders must be connected before the good client dials in. `good` is polled here as
    // well, but it has not been told to connect yet, so the peer count stays at exactly 99.
    ASSERT_TRUE(poll_until(
        sides(), [&] { return raw.connected == static_cast<int>(FLOODERS) && server.get_peers().size() == FLOODERS; },
        [&] { raw.service(); }));
    EXPECT_EQ(server.get_peers().size(), FLOODERS);

    // The fixed seed gives the same sequence of numbers in every run, though how many rounds use
    // it depends on timing.
    std::mt19937 draw(5);
    // Well-formed and almost well-formed packets, which get further into the receive path than
    // random bytes do. The fourth names the real call with a key length of 8 for "Net/ping", then
    // announces an array of four billion entries.
    const std::vector<std::vector<uint8_t>> hostile = {
        engine::net::encode_call("Net", "ping", Variant::array({std::string(200, 'o')})), // oversized
        engine::net::encode_call("Net", "nothing", Variant::array({1})),                  // unknown
        engine::net::encode_call("Net", "pong", Variant::array({1})),                     // server only
        {1, 8, 'N', 'e', 't', '/', 'p', 'i', 'n', 'g', 0xdd, 0xff, 0xff, 0xff, 0xff},     // a huge array
        {1, 200, 'N'},                                                                    // key beyond the packet
        {2, 9, 0, 0, 0},                                                                  // an id, to the server
    };
    // One round sends two packets per flooder, 198 in all: 0 to 63 random bytes on a random
    // channel, then one of the prepared packets on channel 0, reliable or not. Servicing the raw
    // host at the end sends them and drops whatever comes back.
    const auto flood = [&] {
        for (ENetPeer* peer : flooders) {
            std::vector<uint8_t> garbage(draw() % 64);
            for (auto& b : garbage) {
                b = static_cast<uint8_t>(draw());
            }
            RawHost::send(peer, static_cast<int>(draw() % engine::net::CHANNELS), garbage,
                          ENET_PACKET_FLAG_UNSEQUENCED);
            RawHost::send(peer, 0, hostile[draw() % hostile.size()],
                          draw() % 2 ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED);
        }
        raw.service();
    };
    connect(good);
    // The server is already deep in garbage when the good call comes.
    for (int round = 0; round < 30; ++round) {
        flood();
        server.poll();
        good.poll();
    }
    EXPECT_TRUE(good.call(1, "Net", "ping", Variant::array({"good"})));
    // The flood goes on as the step of every round, so the answer has to make its way through
    // fresh garbage and not just through what was already queued.
    ASSERT_TRUE(poll_until(
        sides(), [&] { return answered != 0; }, flood));
    // The server replies with the sender id it saw, so a match shows that the call was credited to
    // the right peer among a hundred.
    EXPECT_EQ(answered, good.get_unique_id());
    EXPECT_EQ(bad_runs, 0);
}

// The receive path fed directly: every packet but the last good one is dropped before its handler runs.
TEST(NetReceive, TheServerDropsWhatAClientMayNotSend) {
    Multiplayer server;
    ASSERT_EQ(server.host(0, 4), engine::net::OK);
    std::vector<Heard> heard;
    const auto record = [&](int sender, const Variant& args) {
        heard.push_back({sender, server.remote_sender(), args});
    };
    server.register_call("Net", "any", config(Authority::any_peer, 1, false, 32), record);
    server.register_call("Net", "only", config(Authority::server, 1), record);
    struct Case {
        const char* what;
        int channel;
        std::vector<uint8_t> bytes;
    };
    const auto call = [](const char* name, const Variant& args) { return engine::net::encode_call("Net", name, args); };
    std::vector<uint8_t> bad_args = call("any", Variant::array());
    // Empty arguments encode as the single byte 0x90 at the end of the packet. Overwriting that
    // byte with 0xc1, a type MessagePack leaves unused, spoils only the arguments and keeps the
    // header valid.
    bad_args.back() = 0xc1;
    std::vector<uint8_t> trailing = call("any", Variant::array());
    trailing.push_back(0);
    const std::vector<Case> cases = {
        {"empty", 1, {}},
        {"an unknown kind", 1, {0x7f, 1, 2, 3}},
        {"a call without a key length", 1, {1}},
        {"a zero key length", 1, {1, 0, 0x90}},
        {"a key beyond the packet", 1, {1, 40, 'N', 'e', 't'}},
        {"an unknown call", 1, call("none", Variant::array({1}))},
        {"a server-only call", 1, call("only", Variant::array({1}))},
        {"the wrong channel", 0, call("any", Variant::array({1}))},
        {"a channel past the last", engine::net::CHANNELS, call("any", Variant::array({1}))},
        {"a negative channel", -1, call("any", Variant::array({1}))},
        {"arguments over the call's limit", 1, call("any", Variant::array({std::string(40, 'x')}))},
        {"arguments that are no MessagePack", 1, bad_args},
        {"bytes after the arguments", 1, trailing},
        {"arguments that are no array", 1, {1, 7, 'N', 'e', 't', '/', 'a', 'n', 'y', 0x01}},
        {"an id for the server", 1, {2, 5, 0, 0, 0}},
        {"a reason for the server", 1, {3, 'x'}},
    };
    for (const Case& c : cases) {
        // Peer 7 never connected. deliver() takes the sender as given, so the receive path can be
        // tested without a second host.
        server.deliver(7, c.channel, c.bytes.data(), c.bytes.size());
        EXPECT_TRUE(heard.empty()) << c.what;
        // Cleared so that one packet that slips through does not make every later row fail too.
        heard.clear();
    }
    const auto good = call("any", Variant::array({Variant{{"peer", 1}}}));
    server.deliver(7, 1, good.data(), good.size());
    ASSERT_EQ(heard.size(), 1u);
    // The sender is the 7 given to deliver(), although the arguments name peer 1.
    EXPECT_EQ(heard[0].sender, 7);
    EXPECT_EQ(heard[0].remote_sender, 7);
    EXPECT_EQ(heard[0].args, Variant::array({Variant{{"peer", 1}}}));
}

// Calls may overtake the id on another channel: they wait for it, and only the server's id packet counts.
TEST(NetReceive, AClientRunsCallsThatCameBeforeItsIdOnceItHasOne) {
    Multiplayer client;
    // The client is never polled, so whether anything answers on this port does not matter.
    // connect() only puts it in the state of waiting for an id, and deliver() supplies the
    // packets.
    ASSERT_EQ(client.connect("127.0.0.1", 9), engine::net::OK);
    std::vector<std::string> events;
    client.register_call("Net", "welcome", config(Authority::server, 1), [&](int sender, const Variant& args) {
        events.push_back("welcome from " + std::to_string(sender) + " as " + std::to_string(client.get_unique_id()) +
                         " " + args.dump());
    });
    client.connected_to_server.connect([&] { events.push_back("connected"); });
    const auto welcome = engine::net::encode_call("Net", "welcome", Variant::array({"v"}));
    // A call from the server before there is an id must be kept, not run and not lost: the same
    // packet is expected to reach its handler further down.
    client.deliver(1, 1, welcome.data(), welcome.size());
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(client.is_active());

    const std::vector<std::pair<int, std::vector<uint8_t>>> ignored = {
        {3, {2, 9, 0, 0, 0}},    // not from the server
        {1, {2, 1, 0, 0, 0}},    // the server's own id
        {1, {2, 0, 0, 0, 0}},    // no id
        {1, {2, 9, 0, 0}},       // cut short
        {1, {2, 9, 0, 0, 0, 0}}, // too long
    };
    for (const auto& [from, bytes] : ignored) {
        client.deliver(from, 0, bytes.data(), bytes.size());
        EXPECT_FALSE(client.is_active()) << from << " " << bytes.size();
    }
    // The id's bytes come lowest first: 0x39 + 0x30 * 256 = 57 + 12288 = 12345.
    const std::vector<uint8_t> id = {2, 0x39, 0x30, 0, 0};
    client.deliver(1, 0, id.data(), id.size());
    EXPECT_TRUE(client.is_active());
    EXPECT_EQ(client.get_unique_id(), 12345);
    // The signal comes first and the kept call second, and the handler already sees the new id. A
    // handler may therefore rely on whatever was set up on connected_to_server.
    EXPECT_EQ(events, (std::vector<std::string>{"connected", "welcome from 1 as 12345 [\"v\"]"}));
    // A second id changes nothing.
    const std::vector<uint8_t> again = {2, 7, 0, 0, 0};
    client.deliver(1, 0, again.data(), again.size());
    EXPECT_EQ(client.get_unique_id(), 12345);
}

TEST(NetReceive, AHandlerThatThrowsDoesNotEscape) {
    Multiplayer server;
    ASSERT_EQ(server.host(0, 4), engine::net::OK);
    // The call carries one argument, so at(5) throws. deliver() has to catch that, because it
    // would otherwise leave poll() and reach the server's main loop.
    server.register_call("Net", "any", config(Authority::any_peer), [](int, const Variant& args) {
        (void)args.at(5).get<std::string>(); // throws on what a client sent
    });
    const auto bytes = engine::net::encode_call("Net", "any", Variant::array({1}));
    EXPECT_NO_THROW(server.deliver(3, 0, bytes.data(), bytes.size()));
    // The sender has to be reset even when the handler leaves by an exception, or later code would
    // read peer 3 as the current caller.
    EXPECT_EQ(server.remote_sender(), 0);
}

// A flood queued at the server is read over several polls, none taking more than the bound, every call once
// and in the order sent.
TEST_F(NetLoop, AFloodIsReadOverSeveralBoundedPollsWholeAndInOrder) {
    Multiplayer& client = add_client();
    connect(client);
    std::vector<int64_t> heard;
    for (Multiplayer* side : sides()) {
        // Both sides write into one vector, but the calls go to peer 1 only, so all the entries
        // come from the server's handler.
        side->register_call("Net", "seq", config(Authority::any_peer),
                            [&heard](int, const Variant& args) { heard.push_back(engine::to_int(args.at(0), -1)); });
    }
    constexpr int BOUND = 25;
    constexpr int COUNT = 400;
    server.set_poll_bound(BOUND);
    std::vector<int64_t> expected;
    for (int i = 0; i < COUNT; ++i) {
        expected.push_back(i);
        // Nothing is polled in this loop, so all 400 calls are queued before the server reads any.
        ASSERT_TRUE(client.call(1, "Net", "seq", Variant::array({i})));
    }
    int polls_at_bound = 0;
    int largest = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Written out instead of using poll_until, because each server poll's return value and the
    // calls it handled have to be checked.
    while (heard.size() < COUNT && std::chrono::steady_clock::now() < deadline) {
        client.poll();
        const size_t before = heard.size();
        const int taken = server.poll();
        largest = std::max(largest, taken);
        polls_at_bound += taken == BOUND ? 1 : 0;
        EXPECT_LE(heard.size() - before, static_cast<size_t>(BOUND));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(heard, expected);
    EXPECT_LE(largest, BOUND);
    // At 25 per poll, 400 calls need at least 16 polls. Only two full ones are demanded, since how
    // many packets are ready at each poll depends on timing.
    EXPECT_GE(polls_at_bound, 2) << "the flood did not outlast one poll";
}

// The wait sends what is queued and ends for a datagram on the socket, which the poll after it reads; a host
// nobody talks to waits its time out.
TEST_F(NetLoop, AWaitEndsWhenACallArrives) {
    Multiplayer quiet;
    ASSERT_EQ(quiet.host(0, 4), engine::net::OK);
    // The time is in microseconds, so this waits 20 ms. False means that the time ran out with
    // nothing to read.
    EXPECT_FALSE(quiet.wait(20'000));
    Multiplayer none;
    EXPECT_FALSE(none.wait(20'000)) << "no host, nothing to wait on";

    Multiplayer& client = add_client();
    connect(client);
    std::vector<Heard> heard;
    for (Multiplayer* side : sides()) {
        side->register_call("Net", "req", config(Authority::any_peer), [&heard, side](int sender, const Variant& args) {
            heard.push_back({sender, side->remote_sender(), args});
        });
    }
    ASSERT_TRUE(client.call(1, "Net", "req", Variant::array({7})));
    // Sends the queued call, so that its datagram is under way before the server starts to wait.
    client.poll();
    // Ten seconds is only the ceiling: the call's datagram ends the wait.
    bool arrived = false;
    // A wait can also end for a datagram that carries no call, such as an acknowledgement, so a
    // few rounds are allowed. `arrived` keeps the last round's result, and that is the round in
    // which the call was read.
    for (int round = 0; round < 20 && heard.empty(); ++round) {
        arrived = server.wait(10'000'000);
        server.poll();
    }
    EXPECT_TRUE(arrived);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].args, Variant::array({7}));

    // What the server sent after its poll leaves when it starts waiting.
    ASSERT_TRUE(server.call(client.get_unique_id(), "Net", "req", Variant::array({8})));
    // The result is ignored, as only the sending matters. The server is not polled after this, so
    // the client can receive the reply only if wait() sent it.
    server.wait(1000);
    ASSERT_TRUE(poll_until({&client}, [&] { return heard.size() == 2; }));
    EXPECT_EQ(heard[1].args, Variant::array({8}));
}

// The frame loop waits through its frame wait: a call sent while the tree waits after its first frame is read
// before the second frame is due, and the frames still start on the fixed 1/60 s beat.
TEST_F(NetLoop, TheFrameLoopReadsACallWhileItWaitsForTheNextFrame) {
    Multiplayer& client = add_client();
    connect(client);
    // The test keeps its own pointer to the tree's clock, so that the call handler can note the
    // tree's time and not real time.
    auto clock = std::make_shared<engine::ManualClock>();
    engine::SceneTreeOptions options;
    options.clock = clock;
    engine::SceneTree tree(options);
    std::vector<int64_t> frame_starts;
    struct Frames : engine::Node {
        std::vector<int64_t>* starts;
        explicit Frames(std::vector<int64_t>* s) : starts(s) { set_process(true); }
        void _process(double) override {
            starts->push_back(get_tree()->clock().ticks_usec());
            // Quits during the third frame, which is enough to see two full intervals between
            // frame starts.
            if (starts->size() == 3) {
                get_tree()->quit(0);
            }
        }
    };
    tree.root()->add_new<Frames>(&frame_starts);
    tree.set_max_fps(60);
    struct Read {
        uint64_t frames;
        int64_t at;
    };
    std::vector<Read> reads;
    server.register_call("Net", "req", config(Authority::any_peer), [&](int, const Variant&) {
        reads.push_back({tree.process_frames(), clock->ticks_usec()});
    });
    client.register_call("Net", "req", config(Authority::any_peer), [](int, const Variant&) {});
    ASSERT_TRUE(client.call(1, "Net", "req", Variant::array({1})));
    // The call is sent before the tree runs, but the server is not polled until the frame wait, so
    // that is the first place it can be read.
    client.poll();
    int early_ends = 0;
    // False tells the tree that nothing arrived in the given time. True says the wait ended early,
    // and the tree then has to wait out the rest before it starts the next frame.
    tree.set_frame_wait([&](int64_t usec) {
        if (!server.wait(usec)) {
            return false;
        }
        server.poll();
        ++early_ends;
        return true;
    });
    EXPECT_EQ(tree.run(), 0);
    ASSERT_EQ(reads.size(), 1u) << "read once, between frames";
    EXPECT_EQ(reads[0].frames, 1u) << "read after the first frame, before the second";
    EXPECT_LT(reads[0].at, 16666) << "read before the second frame was due";
    EXPECT_GE(early_ends, 1);
    // 1,000,000 / 60 is cut down to 16,666 microseconds, so the frames start at 0, 16,666 and
    // 33,332. A wait that ended early must not move any of them.
    EXPECT_EQ(frame_starts, (std::vector<int64_t>{0, 16666, 2 * 16666}));
}

} // namespace
