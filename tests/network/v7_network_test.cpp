// The network add-on between scene trees of one process on loopback: the session's start and end, the hello's
// refusals, what a client may claim, pose routing, names, and the server's notices to one peer.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "addons/network/v7_network.h"
#include "engine/core/clock.h"
#include "engine/core/scene_tree.h"
#include "engine/net/multiplayer.h"
#include "tests/support/ports.h"
#include "tests/support/test_env.h"

using engine::Variant;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

// Rules a test can steer, recording what the add-on hands them.
struct TestRules : V7ServerRules {
    // Both sides start with the same pair, so a join is accepted unless a test changes one side,
    // as the refusal rows do on the client.
    int protocol = 20;
    int version = 83;
    std::map<int, int> map_of;     // peer to map group; peers without one share group 0
    double lava_below = -50.0;     // poses under this height are refused
    std::vector<glm::dvec3> asked; // every position accept_pose saw
    // Holds only the positions the add-on went on to record. Comparing it with asked shows whether
    // a refused pose was stopped after the question.
    std::vector<glm::dvec3> recorded;
    std::vector<int> cleared;
    std::vector<std::pair<int, int>> actions;
    std::vector<std::string> requests; // "kind:peer"
    std::string nonce, welcomed_server, welcomed_url;
    int welcomes = 0;

    // Splits at the last colon, so "::1:7777" gives the host "::1" and port 7777. An empty host or
    // a port such as 70000 passes through without an error text, which leaves their refusal to
    // join_game. A missing colon, or a port std::stoi can't read, fills the error text instead.
    Endpoint endpoint(const std::string& text) const override {
        const auto colon = text.rfind(':');
        if (colon == std::string::npos) {
            return {"", 0, "Adresă invalidă."};
        }
        int port = 0;
        try {
            port = std::stoi(text.substr(colon + 1));
        } catch (...) {
            return {"", 0, "Adresă invalidă."};
        }
        return {text.substr(0, colon), port, ""};
    }
    int protocol_version() const override { return protocol; }
    int game_version() const override { return version; }
    std::vector<std::string> weapons() const override { return {"sword", "bow", "rifle"}; }
    std::vector<std::string> spells() const override { return {"spark", "shield"}; }
    // Angle brackets go and the ends are trimmed.
    std::string clean_name(const std::string& name) const override {
        std::string out;
        for (const char c : name) {
            if (c != '<' && c != '>') {
                out += c;
            }
        }
        // "  <Bob> " has become "  Bob " by now and is returned as "Bob". A name of brackets or
        // spaces alone finds no first character and returns empty, while spaces inside a name
        // stay.
        const auto first = out.find_first_not_of(' ');
        const auto last = out.find_last_not_of(' ');
        return first == std::string::npos ? "" : out.substr(first, last - first + 1);
    }
    std::string server_id() const override { return "EU-T"; }
    // The peer number is part of the nonce, so a client's start event shows whether it was given
    // the one made for it.
    std::string challenge(int peer) override { return "nonce-" + std::to_string(peer); }
    std::string central_address() const override { return "https://central.invalid/auth"; }
    void welcomed(const std::string& n, const std::string& id, const std::string& url) override {
        nonce = n;
        welcomed_server = id;
        welcomed_url = url;
        ++welcomes;
    }
    bool accept_pose(int, const glm::dvec3& position) override {
        // Logged before the height is judged, so refused positions are in the list as well.
        asked.push_back(position);
        return position.y >= lava_below;
    }
    void record_pose(int, const glm::dvec3& position) override { recorded.push_back(position); }
    void clear_client_state(int peer) override { cleared.push_back(peer); }
    std::string place(int peer) const override {
        // Counts the lookups the add-on makes, which lets the batch test bound them per frame. The
        // test's own code calls group() instead and leaves the counter alone.
        ++places_asked;
        return std::to_string(group(peer));
    }
    mutable int places_asked = 0;
    void accept_action(int peer, int bits) override { actions.emplace_back(peer, bits); }
    bool allow_throws = true;
    bool throw_tnt(int peer, const glm::dvec3&, const glm::dvec3&) override {
        // Logged before the answer, so a throw the rules refuse can be told from one that didn't
        // reach them.
        requests.push_back("tnt:" + std::to_string(peer));
        return allow_throws;
    }
    Variant owned_appearance(int) override { return Variant{{"gender", "owned"}}; }
    // Slots lie ten units apart along x: slot 0 is (0, 0, 5) and slot 1 is (10, 0, 5). A row's
    // first position therefore tells which slot it was given.
    glm::vec3 spawn_point(int slot, int) override { return {10.0f * static_cast<float>(slot), 0.0f, 5.0f}; }
    void respawn(int peer) override { requests.push_back("respawn:" + std::to_string(peer)); }
    void center_recovery(int peer) override { requests.push_back("center:" + std::to_string(peer)); }
    void spell_cast(int peer, int index, const glm::dvec3&) override {
        requests.push_back("cast" + std::to_string(index) + ":" + std::to_string(peer));
    }
    void cancel_elevator(int peer, const std::string& id) override {
        requests.push_back("lift " + id + ":" + std::to_string(peer));
    }

    int group(int peer) const {
        const auto it = map_of.find(peer);
        return it == map_of.end() ? 0 : it->second;
    }
};

// One process's side: a tree with the add-on and its rules, and the signals it saw, in order.
struct Side {
    // Null unless the side was built with a manual clock. When set, it is the tree's clock as
    // well, and time on this side moves only when a test advances it.
    std::shared_ptr<engine::ManualClock> manual;
    std::unique_ptr<engine::SceneTree> tree;
    // This pointer and rules below don't own anything: the tree holds the add-on, and the add-on
    // holds the rules. Both are good only as long as the tree lives.
    V7Network* net = nullptr;
    TestRules* rules = nullptr;
    std::vector<std::string> events;
    std::vector<glm::vec3> poses; // positions of player_pose

    // The handlers are connected here, before a test can host or join, so the lists hold a
    // session's signals from its first one on. They capture this, so a Side must stay at one
    // address for its whole life.
    explicit Side(bool manual_clock = false) {
        engine::SceneTreeOptions options;
        if (manual_clock) {
            manual = std::make_shared<engine::ManualClock>();
            options.clock = manual;
        }
        tree = std::make_unique<engine::SceneTree>(options);
        net = tree->add_autoload(std::make_unique<V7Network>());
        auto owned = std::make_unique<TestRules>();
        // Taken before the move below, because the unique_ptr is empty afterwards.
        rules = owned.get();
        net->set_rules(std::move(owned));
        net->session_started.connect([this](bool host) {
            // What the welcome set must be in place when the session counts as started.
            events.push_back(std::string("started:") + (host ? "host" : "client") +
                             " version=" + std::to_string(engine::to_int(net->get_meta("v77_server_version"))) +
                             " nonce=" + rules->nonce);
        });
        net->session_ended.connect([this](const std::string& reason) { events.push_back("ended:" + reason); });
        net->player_joined.connect([this](int peer) { events.push_back("joined:" + std::to_string(peer)); });
        net->player_left.connect([this](int peer) { events.push_back("left:" + std::to_string(peer)); });
        net->player_renamed.connect([this](int peer, const std::string& name) {
            events.push_back("renamed:" + std::to_string(peer) + " " + name);
        });
        net->rejected.connect([this](const std::string& text) { events.push_back("rejected:" + text); });
        net->player_pose.connect([this](int, glm::vec3 position, double) { poses.push_back(position); });
        // Builds "tag:peer" or "tag:peer value", so tagged("mana", 5, "40") records "mana:5 40"
        // and an empty value leaves no trailing space. The handlers copy this lambda because it is
        // local to the constructor; all it holds is this.
        const auto tagged = [this](const std::string& tag, int peer, const std::string& value) {
            events.push_back(tag + ":" + std::to_string(peer) + (value.empty() ? "" : " " + value));
        };
        net->weapon_changed.connect([tagged](int peer, int index) { tagged("weapon", peer, std::to_string(index)); });
        net->mana_changed.connect([tagged](int peer, double mana) { tagged("mana", peer, std::to_string(int(mana))); });
        net->spell_approved.connect(
            [tagged](int peer, int index, glm::vec3) { tagged("cast", peer, std::to_string(index)); });
        net->lesson_learned.connect([tagged](int peer, int count) { tagged("lesson", peer, std::to_string(count)); });
        net->player_respawned.connect([tagged](int peer, glm::vec3) { tagged("respawned", peer, ""); });
        net->player_warped.connect([tagged](int peer, glm::vec3) { tagged("warped", peer, ""); });
        net->appearance_changed.connect(
            [tagged](int peer, const Variant& look) { tagged("look", peer, engine::text_field(look, "gender")); });
        net->tnt_thrown.connect([tagged](int peer, glm::vec3, glm::vec3) { tagged("tnt", peer, ""); });
        net->health_batch.connect([this](const Variant&) { events.push_back("health"); });
        net->player_data.connect(
            [tagged](int peer, const Variant& v) { tagged("data", peer, engine::text_field(v, "k")); });
    }

    bool saw(const std::string& event) const { return std::find(events.begin(), events.end(), event) != events.end(); }
    int id() const { return net->multiplayer.get_unique_id(); }
    // A missing peer gives an empty Variant instead of an insertion or a failure, so conditions
    // can read a row before it has arrived. The reference points into the players map, so don't
    // keep it across a step that may remove the peer.
    const Variant& row(int peer) const {
        static const Variant none;
        const auto it = net->players.find(peer);
        return it == net->players.end() ? none : it->second;
    }
    glm::vec3 position_of(int peer) const { return engine::to_vec3(engine::field(row(peer), "position")); }
};

// Steps every tree until the condition holds, for at most 20 seconds of wall time.
bool until(const std::vector<Side*>& sides, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        for (Side* side : sides) {
            // Each step is told a sixtieth of a second has passed however long the round really
            // took, so wall time limits only the waiting.
            side->tree->step(1.0 / 60.0);
        }
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Hosts on a free loopback port; another process may take a free port first, so a few are tried.
bool host(Side& side, bool dedicated) {
    for (int attempt = 0; attempt < 5 && !side.net->active(); ++attempt) {
        testing_env::ScopedEnv env("VMN_SERVER_PORT", std::to_string(testing_env::free_udp_port()));
        side.net->host_game(dedicated);
    }
    return side.net->active();
}

std::string address(const Side& server) {
    return "127.0.0.1:" + std::to_string(server.net->listen_port);
}

// Joins and waits until both sides hold the client's row.
bool join(Side& server, Side& client, const std::vector<Side*>& all) {
    if (client.net->join_game(address(server)) != V7Network::OK) {
        return false;
    }
    return until(all, [&] {
        // The id is tested against zero first, so that the row lookups run with a real peer
        // number. Waiting for this peer's row rather than for a row count suits both kinds of
        // host, as a dedicated one has no row of its own.
        return client.net->active() && client.id() != 0 && server.net->players.count(client.id()) != 0 &&
               client.net->players.count(client.id()) != 0;
    });
}

// Lays the arguments out in the order of the _pose call. All but the position are Variants, so a
// test can put a text or a fraction where a whole number belongs.
Variant pose_args(glm::dvec3 p, Variant yaw, Variant action, Variant stamp, Variant serial) {
    return Variant::array({Variant::array({p.x, p.y, p.z}), yaw, action, stamp, serial});
}

TEST(V7NetworkSession, PersonalHostPlaysAsPeerOneAndADedicatedOneHasNoRow) {
    Side personal;
    ASSERT_TRUE(host(personal, false));
    // A host receives no welcome, so the version reads 0 and the nonce is empty. Its own join
    // follows the start.
    EXPECT_EQ(personal.events, (std::vector<std::string>{"started:host version=0 nonce=", "joined:1"}));
    EXPECT_EQ(personal.position_of(1), glm::vec3(0.0f, 0.0f, 5.0f)) << "the first spawn slot";
    // -1 stands for no weapon in hand, the same value a client may claim later.
    EXPECT_EQ(engine::int_field(personal.row(1), "weapon"), -1);
    EXPECT_EQ(engine::float_field(personal.row(1), "mana"), 100.0);
    EXPECT_EQ(personal.net->WEAPONS, (std::vector<std::string>{"sword", "bow", "rifle"}));
    EXPECT_EQ(personal.net->SPELLS, (std::vector<std::string>{"spark", "shield"}));

    Side dedicated;
    ASSERT_TRUE(host(dedicated, true));
    EXPECT_TRUE(dedicated.net->dedicated);
    EXPECT_TRUE(dedicated.net->players.empty());
    EXPECT_EQ(dedicated.events, std::vector<std::string>{"started:host version=0 nonce="});
    // Asking again while hosting gives an error code, whatever kind of session is running.
    EXPECT_EQ(dedicated.net->host_game(true), V7Network::ERR_ALREADY_HOSTING);
}

TEST(V7NetworkSession, JoinWelcomesBeforeTheSessionStartsAndLeavingEndsBeforeItReturns) {
    Side server;
    Side client;
    ASSERT_TRUE(host(server, false));
    client.net->local_name = "  <Bob> ";
    client.net->choose_weapon(2); // before the session: it follows the welcome
    // OK says only that the attempt has begun. Until the welcome arrives the client is connecting
    // but not active, which the next lines check before any tree is stepped.
    ASSERT_EQ(client.net->join_game(address(server)), V7Network::OK);
    EXPECT_TRUE(client.net->connecting);
    EXPECT_FALSE(client.net->active());
    EXPECT_EQ(client.net->connected_address, "127.0.0.1");
    EXPECT_EQ(client.net->connected_port, server.net->listen_port);
    ASSERT_TRUE(until({&server, &client}, [&] { return client.net->players.size() == 2; }));

    const int me = client.id();
    // Peer 1 is the server, so a client's number starts at 2.
    ASSERT_GE(me, 2);
    EXPECT_FALSE(client.net->connecting);
    ASSERT_GE(client.events.size(), 3u);
    EXPECT_EQ(client.events[0], "started:client version=83 nonce=nonce-" + std::to_string(me));
    // The start must come first, but the two joins may arrive in either order. Comparing the rest
    // as a set allows that and still fails on any other event.
    EXPECT_EQ(std::set<std::string>(client.events.begin() + 1, client.events.end()),
              (std::set<std::string>{"joined:1", "joined:" + std::to_string(me)}));
    EXPECT_EQ(client.rules->welcomed_server, "EU-T");
    EXPECT_EQ(client.rules->welcomed_url, "https://central.invalid/auth");
    EXPECT_TRUE(server.saw("joined:" + std::to_string(me)));
    EXPECT_EQ(engine::text_field(server.row(me), "display_name"), "Bob") << "the hello's name is cleaned";
    EXPECT_EQ(engine::text_field(client.row(me), "display_name"), "Bob");
    EXPECT_EQ(client.position_of(me), glm::vec3(10.0f, 0.0f, 5.0f)) << "the second spawn slot";
    EXPECT_EQ(engine::int_field(server.row(me), "v83_build"), 8301);
    EXPECT_GT(client.net->last_server_contact, 0);
    // The weapon was chosen before there was a session to send it in, so its arrival here shows
    // the client kept the choice and sent it later.
    ASSERT_TRUE(until({&server, &client}, [&] { return engine::int_field(server.row(me), "weapon") == 2; }));

    client.net->leave_game(true);
    ASSERT_FALSE(client.events.empty());
    // No tree is stepped between leaving and this check, so the signal and the cleared players
    // must be done when leave_game returns. The server hears of it over the network and needs the
    // steps further down.
    EXPECT_EQ(client.events.back(), "ended:Ai ieșit din sesiunea online.");
    EXPECT_FALSE(client.net->active());
    EXPECT_TRUE(client.net->players.empty());
    ASSERT_TRUE(until({&server, &client}, [&] { return server.net->players.count(me) == 0; }));
    EXPECT_TRUE(server.saw("left:" + std::to_string(me)));
    EXPECT_NE(std::find(server.rules->cleared.begin(), server.rules->cleared.end(), me), server.rules->cleared.end());
}

TEST(V7NetworkSession, LeavingQuietlyEndsWithoutASignalAndAServerEndClearsEveryClient) {
    Side server;
    Side client;
    ASSERT_TRUE(host(server, true));
    ASSERT_TRUE(join(server, client, {&server, &client}));
    const int me = client.id();
    // The false argument suppresses the session_ended signal on this side only. The rules must
    // still be told to clear the one client, and the rows and pose routes go as usual.
    server.net->leave_game(false);
    EXPECT_FALSE(server.saw("ended:" + V7Network::LEFT_REASON));
    EXPECT_EQ(server.rules->cleared, std::vector<int>{me});
    EXPECT_TRUE(server.net->players.empty());
    EXPECT_TRUE(server.net->_pose_sent.empty());
    ASSERT_TRUE(until({&server, &client}, [&] { return !client.net->active(); }));
    ASSERT_FALSE(client.events.empty());
    // Only the prefix is compared, so the wording of the reason stays open.
    EXPECT_EQ(client.events.back().rfind("ended:", 0), 0u) << "a server that goes ends the client's session";
}

struct JoinErrorRow {
    std::string text;
    int error;
};

// The rows fail at different points. Text without a port is refused by the rules' endpoint().
// Ports 0 and 70000 and the empty host come out of it without an error, so the add-on must refuse
// them. "::1:7777" splits into a usable form and gets the other code, ERR_UNAVAILABLE.
TEST(V7NetworkSession, JoinTextsThatNameNoUsableServerAnswerAnErrorCode) {
    const std::vector<JoinErrorRow> rows = {
        {"no port here", V7Network::ERR_INVALID_PARAMETER},
        {"127.0.0.1:0", V7Network::ERR_INVALID_PARAMETER},
        {"127.0.0.1:70000", V7Network::ERR_INVALID_PARAMETER},
        {":7777", V7Network::ERR_INVALID_PARAMETER},
        {"::1:7777", V7Network::ERR_UNAVAILABLE},
    };
    Side client;
    for (const auto& row : rows) {
        // Emptied for each row, or the detail left by the previous one would satisfy the check
        // below.
        client.net->set_status("", "");
        EXPECT_EQ(client.net->join_game(row.text), row.error) << row.text;
        EXPECT_FALSE(client.net->connecting) << row.text;
        EXPECT_FALSE(client.net->active()) << row.text;
        EXPECT_FALSE(client.net->status_detail.empty()) << row.text;
    }
}

struct RefusalRow {
    std::string what;
    int protocol;
    int version;
    std::string reason;
};

TEST(V7NetworkHello, AClientOfAnotherProtocolOrTooOldAVersionIsSentAwayWithTheReason) {
    // The server runs protocol 20 and version 83. The second row pairs a newer protocol with
    // version 90, which shows that a high version doesn't make up for a different protocol. The
    // third matches the protocol, so only its version can be the cause.
    const std::vector<RefusalRow> rows = {
        {"another protocol", 19, 83, V7Network::PROTOCOL_REASON},
        {"a newer protocol", 21, 90, V7Network::PROTOCOL_REASON},
        {"below the minimum", 20, 80, V7Network::UPDATE_REASON},
    };
    Side server;
    ASSERT_TRUE(host(server, true));
    for (const auto& row : rows) {
        Side client;
        client.rules->protocol = row.protocol;
        client.rules->version = row.version;
        ASSERT_EQ(client.net->join_game(address(server)), V7Network::OK) << row.what;
        // Active alone is false from the beginning, so the wait also needs connecting to have gone
        // false.
        ASSERT_TRUE(until({&server, &client}, [&] { return !client.net->connecting && !client.net->active(); }))
            << row.what;
        // The whole list is compared: a refused client must see the end and its reason, and no
        // start before it.
        EXPECT_EQ(client.events, std::vector<std::string>{"ended:" + row.reason}) << row.what;
        EXPECT_EQ(client.rules->welcomes, 0) << row.what;
        EXPECT_TRUE(server.net->players.empty()) << row.what;
    }
    EXPECT_EQ(V7Network::PROTOCOL_REASON.rfind("Versiune incompatibilă", 0), 0u);
    EXPECT_EQ(V7Network::UPDATE_REASON.rfind("Actualizare necesară", 0), 0u);
}

TEST(V7NetworkHello, AConnectionThatNeverSaysHelloIsDropped) {
    Side server(true);
    ASSERT_TRUE(host(server, true));
    // A bare transport endpoint, without the add-on that would send a hello once connected.
    engine::net::Multiplayer silent;
    bool dropped = false;
    bool connected = false;
    silent.server_disconnected.connect([&](const std::string&) { dropped = true; });
    silent.connected_to_server.connect([&] { connected = true; });
    ASSERT_EQ(silent.connect("127.0.0.1", server.net->listen_port), engine::net::OK);
    // This endpoint has no tree for until() to step, so the condition polls it. Both ends must see
    // the connection before the clock moves; otherwise the wait for the hello might not have
    // begun.
    const auto pump = [&] {
        silent.poll();
        return connected && !server.net->multiplayer.get_peers().empty();
    };
    ASSERT_TRUE(until({&server}, pump));
    // The limit is in milliseconds and the clock takes microseconds. This stops one second short
    // of the limit, and the later advance of two seconds ends one second past it.
    server.manual->advance_usec((V7Network::HELLO_TIMEOUT_MS - 1000) * 1000);
    // A single step could miss a drop that is still on its way, so both ends get twenty rounds to
    // show one.
    for (int frame = 0; frame < 20; ++frame) {
        server.tree->step(1.0 / 60.0);
        silent.poll();
    }
    EXPECT_FALSE(dropped) << "still within the hello's time";
    server.manual->advance_usec(2000 * 1000);
    ASSERT_TRUE(until({&server}, [&] {
        silent.poll();
        return dropped;
    }));
    EXPECT_FALSE(server.net->rules == nullptr);
}

TEST(V7NetworkHello, AClientWithoutAWelcomeGivesUp) {
    engine::net::Multiplayer mute; // a server that never answers the hello
    // Port 0 lets the system choose a free port, which local_port() gives back for the join text.
    ASSERT_EQ(mute.host(0, 4), engine::net::OK);
    Side client(true);
    ASSERT_EQ(client.net->join_game("127.0.0.1:" + std::to_string(mute.local_port())), V7Network::OK);
    // Waits for the transport connection, so the timeout that follows is about a missing welcome
    // and not about a server that can't be reached.
    ASSERT_TRUE(until({&client}, [&] {
        mute.poll();
        return !mute.get_peers().empty();
    }));
    client.manual->advance_usec((V7Network::WELCOME_TIMEOUT_MS - 1000) * 1000);
    for (int frame = 0; frame < 20; ++frame) {
        client.tree->step(1.0 / 60.0);
        mute.poll();
    }
    EXPECT_TRUE(client.net->connecting) << "still within the welcome's time";
    client.manual->advance_usec(2000 * 1000);
    // One step is enough here, because the client judges the timeout by its own clock and ends its
    // own attempt. No message has to travel.
    client.tree->step(1.0 / 60.0);
    EXPECT_FALSE(client.net->connecting);
    EXPECT_EQ(client.events, std::vector<std::string>{"ended:" + V7Network::SILENT_REASON});
}

struct WeaponRow {
    int index;
    int held; // the row's weapon after the claim
};

TEST(V7NetworkClaims, OnlyAListedWeaponOrNoneIsTaken) {
    // The list has three weapons, so 0 to 2 and -1 are valid. The rows build on each other: 3 is
    // refused and leaves the -1 before it, and after 1 is taken both -2 and 1000000 leave it at 1.
    const std::vector<WeaponRow> rows = {
        {2, 2}, {-1, -1}, {3, -1}, {1, 1}, {-2, 1}, {1000000, 1}, {0, 0},
    };
    Side server;
    Side client;
    ASSERT_TRUE(host(server, true));
    ASSERT_TRUE(join(server, client, {&server, &client}));
    const int me = client.id();
    for (size_t i = 0; i < rows.size(); ++i) {
        client.net->choose_weapon(rows[i].index);
        // A look on the same channel tells when the claim has been read.
        client.net->choose_appearance(Variant{{"mark", static_cast<int>(i)}});
        ASSERT_TRUE(until({&server, &client}, [&] {
            // The default of -1 matters for the first row: a look without a mark must not read as
            // mark 0.
            return engine::int_field(engine::field(server.row(me), "appearance"), "mark", -1) == static_cast<int>(i);
        }));
        EXPECT_EQ(engine::int_field(server.row(me), "weapon"), rows[i].held) << "claim " << rows[i].index;
    }
}

TEST(V7NetworkClaims, AnOversizedAppearanceIsDropped) {
    Side server;
    Side client;
    ASSERT_TRUE(host(server, true));
    ASSERT_TRUE(join(server, client, {&server, &client}));
    const int me = client.id();
    // The text alone is as long as the whole bound, so together with its key the look is over it.
    client.net->choose_appearance(Variant{{"gender", std::string(V7Network::APPEARANCE_BYTES, 'x')}});
    client.net->choose_appearance(Variant{{"gender", "female"}});
    ASSERT_TRUE(until({&server, &client}, [&] {
        return engine::text_field(engine::field(server.row(me), "appearance"), "gender") == "female";
    }));
    // The second oversized look must not disturb the one already accepted. Nothing visible follows
    // a dropped look, so the weapon claim sent after it serves as the sign that it has been read.
    client.net->choose_appearance(Variant{{"gender", std::string(V7Network::APPEARANCE_BYTES, 'y')}});
    client.net->choose_weapon(1);
    ASSERT_TRUE(until({&server, &client}, [&] { return engine::int_field(server.row(me), "weapon") == 1; }));
    EXPECT_EQ(engine::text_field(engine::field(server.row(me), "appearance"), "gender"), "female");
}

struct BadPoseRow {
    std::string what;
    std::function<Variant(int64_t serial)> args; // given a serial above every one sent so far
};

// Each row spoils one thing and leaves the rest valid, so that a pose which gets through points to
// the one check that failed. Dropped here means that neither accept_pose nor the row sees it.
TEST(V7NetworkPoses, MalformedPosesAreDroppedBeforeTheRules) {
    const glm::dvec3 at(1, 2, 3);
    const std::vector<BadPoseRow> rows = {
        {"a NaN coordinate",
         [](int64_t s) {
             return pose_args({NaN, 0, 0}, 0.0, 0, 5, s);
         }},
        {"an infinite yaw", [&](int64_t s) { return pose_args(at, INF, 0, 5, s); }},
        {"action 256", [&](int64_t s) { return pose_args(at, 0.0, 256, 5, s); }},
        {"a negative action", [&](int64_t s) { return pose_args(at, 0.0, -1, 5, s); }},
        {"a fractional action", [&](int64_t s) { return pose_args(at, 0.0, 1.5, 5, s); }},
        {"a far point",
         [](int64_t s) {
             return pose_args({2.0e6, 0, 0}, 0.0, 0, 5, s);
         }},
        {"a negative stamp", [&](int64_t s) { return pose_args(at, 0.0, 0, -5, s); }},
        {"a text serial", [&](int64_t) { return pose_args(at, 0.0, 0, 5, "9999"); }},
        {"a fractional serial", [&](int64_t s) { return pose_args(at, 0.0, 0, 5, static_cast<double>(s) + 0.5); }},
        {"two coordinates",
         [](int64_t s) {
             // The argument count is right at five; only the position array is short.
             return Variant::array({Variant::array({1.0, 2.0}), 0.0, 0, 5, s});
         }},
        {"a missing serial",
         [](int64_t) {
             // The position is complete here, but the call has four arguments instead of five.
             return Variant::array({Variant::array({1.0, 2.0, 3.0}), 0.0, 0, 5});
         }},
        {"an extra argument",
         [&](int64_t s) {
             Variant args = pose_args(at, 0.0, 0, 5, s);
             args.push_back(1);
             return args;
         }},
        {"a text position",
         [](int64_t s) {
             return Variant::array({"1,2,3", 0.0, 0, 5, s});
         }},
    };
    Side server;
    Side client;
    ASSERT_TRUE(host(server, true));
    ASSERT_TRUE(join(server, client, {&server, &client}));
    const int me = client.id();
    // One counter runs through all the rows, because the server's row remembers the highest serial
    // it has read. Starting again at 1 would have the good poses dropped as old.
    int64_t serial = 0;
    const auto next = [&] { return ++serial; };
    for (const auto& row : rows) {
        server.rules->asked.clear();
        server.poses.clear();
        const int64_t bad = next();
        // Calls the transport directly instead of push_local_pose, so the malformed arguments go
        // out exactly as the row built them.
        client.net->multiplayer.call(1, "V7Network", "_pose", row.args(bad));
        // Good poses after it (in order on their channel) show when the bad one has been read.
        const double mark = static_cast<double>(bad);
        ASSERT_TRUE(until({&server, &client}, [&] {
            // Each round sends a good pose with a new serial, so one lost datagram doesn't stall
            // the wait. Its height of 7 occurs in none of the bad rows and so marks the good poses
            // in the checks below.
            client.net->multiplayer.call(1, "V7Network", "_pose", pose_args({mark, 7, 0}, 0.5, 3, 7, next()));
            return engine::int_field(server.row(me), "received_serial", -1) > bad && !server.poses.empty();
        })) << row.what;
        for (const auto& asked : server.rules->asked) {
            EXPECT_EQ(asked.y, 7.0) << row.what << ": only good poses reach the rules";
        }
        EXPECT_EQ(server.position_of(me).y, 7.0f) << row.what;
        EXPECT_EQ(engine::int_field(server.row(me), "action"), 3) << row.what;
    }
}

// Sends one pose until the server has read it; a resent datagram keeps its serial, so a copy is dropped.
bool land_pose(Side& server, Side& client, glm::dvec3 at, int action, int64_t serial) {
    return until({&server, &client}, [&] {
        client.net->multiplayer.call(1, "V7Network", "_pose", pose_args(at, 0.25, action, 1000 + serial, serial));
        return engine::int_field(server.row(client.id()), "received_serial", -1) >= serial;
    });
}

TEST(V7NetworkPoses, ARefusedPoseLeavesTheRowAtTheLastAcceptedOne) {
    // The manual clock stands still between advances, so times stored in the row can be compared
    // exactly.
    Side server(true);
    Side client;
    ASSERT_TRUE(host(server, true));
    ASSERT_TRUE(join(server, client, {&server, &client}));
    const int me = client.id();
    ASSERT_TRUE(land_pose(server, client, {1, 2, 3}, 1, 1));
    EXPECT_EQ(server.position_of(me), glm::vec3(1, 2, 3));
    EXPECT_DOUBLE_EQ(engine::float_field(server.row(me), "yaw"), 0.25);
    EXPECT_EQ(engine::int_field(server.row(me), "pose_stamp"), 1001);
    EXPECT_EQ(server.rules->recorded, std::vector<glm::dvec3>{glm::dvec3(1, 2, 3)});
    EXPECT_EQ(server.rules->actions.back(), std::make_pair(me, 1));
    const int64_t accepted_at = engine::int_field(server.row(me), "last_pose_ms");

    // Without this half second a refused pose that wrongly updated last_pose_ms would write the
    // same value and go unnoticed.
    server.manual->advance_usec(500'000);
    // A height of -60 lies under the -50 the rules accept. The pose is well formed, so it gets as
    // far as accept_pose and is refused there.
    ASSERT_TRUE(land_pose(server, client, {5, -60, 5}, 2, 2));
    EXPECT_EQ(server.rules->asked.back(), glm::dvec3(5, -60, 5)) << "the rules saw it";
    EXPECT_EQ(server.position_of(me), glm::vec3(1, 2, 3));
    EXPECT_EQ(engine::int_field(server.row(me), "action"), 1);
    EXPECT_EQ(engine::int_field(server.row(me), "last_pose_ms"), accepted_at);
    // The row keeps two serials: received_serial has gone on to 2, while pose_serial stays with
    // the last pose that was accepted.
    EXPECT_EQ(engine::int_field(server.row(me), "pose_serial"), 1);
    EXPECT_EQ(server.rules->recorded.size(), 1u) << "a refused pose moves no account";
    EXPECT_EQ(server.poses, std::vector<glm::vec3>{glm::vec3(1, 2, 3)});
}

TEST(V7NetworkPoses, TheRowDerivesItsVelocityFromTheServersClock) {
    Side server(true);
    Side client;
    ASSERT_TRUE(host(server, true));
    ASSERT_TRUE(join(server, client, {&server, &client}));
    const int me = client.id();
    ASSERT_TRUE(land_pose(server, client, {0, 0, 0}, 0, 1));
    server.manual->advance_usec(500'000);
    // Read after the advance and before the pose. The clock stays at this value while until()
    // waits, so it is the exact time the row must store.
    const int64_t now = server.manual->ticks_msec();
    ASSERT_TRUE(land_pose(server, client, {1, 0, -2}, 0, 2));
    // The step of (1, 0, -2) took 0.5 seconds by the server's clock, which gives (2, 0, -4) per
    // second. The client's stamps differ by only 1, so they can't be the source of this value.
    EXPECT_EQ(engine::to_vec3(engine::field(server.row(me), "v67_velocity")), glm::vec3(2, 0, -4));
    EXPECT_EQ(engine::int_field(server.row(me), "v67_moving_until"), now + V7Network::MOVING_HOLD_MS);
    EXPECT_EQ(engine::int_field(server.row(me), "last_pose_ms"), now);
    EXPECT_EQ(engine::int_field(server.row(me), "pose_serial"), 2);

    server.manual->advance_usec(500'000);
    ASSERT_TRUE(land_pose(server, client, {1, 0, -2}, 0, 3));
    // The same position half a second later brings the velocity to zero at once, while the hold
    // keeps the end it got from the last real movement.
    EXPECT_EQ(engine::to_vec3(engine::field(server.row(me), "v67_velocity")), glm::vec3(0, 0, 0));
    EXPECT_EQ(engine::int_field(server.row(me), "v67_moving_until"), now + V7Network::MOVING_HOLD_MS)
        << "a pose that stays put does not extend the hold";
}

TEST(V7NetworkPoses, PosesTravelOnlyBetweenPeersOnOneMapAndALeaversRoutesGo) {
    Side server;
    Side a;
    Side b;
    Side c;
    const std::vector<Side*> all = {&server, &a, &b, &c};
    ASSERT_TRUE(host(server, true));
    ASSERT_TRUE(join(server, a, all));
    ASSERT_TRUE(join(server, b, all));
    ASSERT_TRUE(join(server, c, all));
    // The map groups can be set only now, because the peer numbers aren't known until the joins
    // are done.
    server.rules->map_of = {{a.id(), 1}, {b.id(), 1}, {c.id(), 2}};
    const auto key = [](const Side& from, const Side& to) {
        return std::to_string(from.id()) + ":" + std::to_string(to.id());
    };

    // C's pose is confirmed on the server first. Otherwise its absence from the other clients
    // could simply mean that it hadn't arrived yet.
    ASSERT_TRUE(until(all, [&] {
        c.net->push_local_pose({9, 9, 9}, 0.0, 0);
        return server.position_of(c.id()) == glm::vec3(9, 9, 9);
    }));
    ASSERT_TRUE(until(all, [&] {
        a.net->push_local_pose({1, 0, 0}, 0.0, 0);
        b.net->push_local_pose({2, 0, 0}, 0.0, 0);
        return b.position_of(a.id()) == glm::vec3(1, 0, 0) && a.position_of(b.id()) == glm::vec3(2, 0, 0);
    }));
    EXPECT_TRUE(a.poses.size() > 0 && b.poses.size() > 0);
    for (const Side* seen : {&a, &b}) {
        // The rows themselves exist since the joins and carry a spawn position, so a position
        // would prove nothing. last_pose_ms is there only once a pose has been applied.
        EXPECT_FALSE(engine::has_field(seen->row(c.id()), "last_pose_ms")) << "another map's pose was relayed";
    }
    EXPECT_FALSE(engine::has_field(c.row(a.id()), "last_pose_ms"));
    // Keys read "from:to", so a pair that sees each other has two entries. Exact equality also
    // shows that no route to or from c was noted.
    EXPECT_EQ(server.net->_pose_sent, (std::set<std::string>{key(a, b), key(b, a)}));

    // Saved before leaving, since the id belongs to the session and is needed after it has ended.
    const int gone = b.id();
    b.net->leave_game(true);
    ASSERT_TRUE(until(all, [&] { return a.net->players.count(gone) == 0 && server.net->players.count(gone) == 0; }));
    EXPECT_TRUE(a.saw("left:" + std::to_string(gone)));
    // B stood on one side of both routes, as sender in one and receiver in the other, so removing
    // it must empty the set.
    EXPECT_TRUE(server.net->_pose_sent.empty());
}

TEST(V7NetworkPoses, APersonalHostsOwnPoseReachesItsClients) {
    Side server;
    Side client;
    ASSERT_TRUE(host(server, false));
    ASSERT_TRUE(join(server, client, {&server, &client}));
    ASSERT_TRUE(until({&server, &client}, [&] {
        server.net->push_local_pose({4, 5, 6}, 0.0, 0);
        return client.position_of(1) == glm::vec3(4, 5, 6);
    }));
    EXPECT_EQ(server.position_of(1), glm::vec3(4, 5, 6));
    // The host counts as sender 1 although its pose doesn't cross the network to reach the server.
    // There is no route back, since the client has sent nothing.
    EXPECT_EQ(server.net->_pose_sent, std::set<std::string>{"1:" + std::to_string(client.id())});
}

// The pose batches a client hears, recorded in place of the add-on's handler.
std::vector<Variant>& record_batches(Side& side, std::map<const Side*, std::vector<Variant>>& into) {
    engine::net::CallConfig config;
    config.authority = engine::net::Authority::server;
    config.channel = 1;
    config.delivery = engine::net::Delivery::unreliable_ordered;
    config.max_bytes = 4096;
    // References into a std::map stay valid when more sides are added, so the handler can keep
    // this one. The map must outlive any polling of the side.
    std::vector<Variant>& list = into[&side];
    side.net->multiplayer.register_call("V7Network", "_show_poses", config,
                                        [&list](int, const Variant& args) { list.push_back(args); });
    return list;
}

// Every client pushes one pose; the server reads them all, then runs one frame.
bool one_frame_of_poses(Side& server, const std::vector<Side*>& senders) {
    for (Side* sender : senders) {
        // The sender's own number serves as its x, so the server's row shows whether this sender's
        // pose has arrived.
        const double x = static_cast<double>(sender->id());
        sender->net->push_local_pose({x, 0.0, 0.0}, 0.0, 0);
        // Only the transport is polled. Stepping the sender's tree would run a whole frame of the
        // add-on as well.
        sender->net->multiplayer.poll();
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    const auto all_read = [&] {
        return std::all_of(senders.begin(), senders.end(), [&](const Side* sender) {
            // Rows are read back in float, so the expected number is rounded the same way before
            // the exact comparison.
            return server.position_of(sender->id()).x == static_cast<float>(sender->id());
        });
    };
    while (!all_read()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        // Polling reads the poses without running a server frame, so they gather until the single
        // step below. Stepping here would spread them over several frames and several batches.
        server.net->multiplayer.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    server.tree->step(1.0 / 60.0);
    return true;
}

// The server waits between frames as its frame loop does while the clients' transports are polled, until the
// condition holds, then a little longer so a batch that should not come has had its chance.
bool hear_batches(Side& server, const std::vector<Side*>& clients, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        // The server's tree isn't stepped anywhere in this function, so it can't start a new
        // frame. What the clients hear comes from the frame before.
        server.net->read_arrivals(1000);
        for (Side* client : clients) {
            client->net->multiplayer.poll();
        }
    }
    for (int round = 0; round < 30; ++round) {
        server.net->read_arrivals(1000);
        for (Side* client : clients) {
            client->net->multiplayer.poll();
        }
    }
    return true;
}

// The peers whose poses a batch carries, in its order.
std::vector<int> peers_of(const Variant& batch) {
    std::vector<int> out;
    for (const Variant& pose : batch) {
        // The first element of a pose entry is the peer. The -1 for something that isn't a number
        // makes a broken entry show up in the comparison.
        out.push_back(static_cast<int>(engine::to_int(pose.at(0), -1)));
    }
    return out;
}

TEST(V7NetworkPoses, EachClientGetsOneBatchAFrameHoldingExactlyThePosesItMaySee) {
    Side server;
    Side a;
    Side b;
    Side c;
    const std::vector<Side*> all = {&server, &a, &b, &c};
    ASSERT_TRUE(host(server, true));
    ASSERT_TRUE(join(server, a, all));
    ASSERT_TRUE(join(server, b, all));
    ASSERT_TRUE(join(server, c, all));
    // a and b share a map; c is in another instance of its own.
    server.rules->map_of = {{a.id(), 1}, {b.id(), 1}, {c.id(), 2}};
    std::map<const Side*, std::vector<Variant>> heard;
    auto& at_a = record_batches(a, heard);
    auto& at_b = record_batches(b, heard);
    auto& at_c = record_batches(c, heard);

    for (int frame = 1; frame <= 2; ++frame) {
        // The joins have already asked for places, so only the difference counts. Asking once per
        // ordered pair of three peers would come to six.
        const int asked = server.rules->places_asked;
        ASSERT_TRUE(one_frame_of_poses(server, {&a, &b, &c}));
        EXPECT_LE(server.rules->places_asked - asked, 3) << "each peer's place once, not once per pair";
        // C can't be part of the condition, since it must hear nothing. The extra rounds in
        // hear_batches give a wrong batch for it time to arrive before at_c is checked.
        ASSERT_TRUE(hear_batches(server, {&a, &b, &c}, [&] {
            return at_a.size() >= static_cast<size_t>(frame) && at_b.size() >= static_cast<size_t>(frame);
        }));
        // The lists aren't cleared between frames, so the total must equal the frame number. A
        // second batch in either frame would break it.
        ASSERT_EQ(at_a.size(), static_cast<size_t>(frame)) << "one batch a frame";
        ASSERT_EQ(at_b.size(), static_cast<size_t>(frame));
        EXPECT_EQ(peers_of(at_a.back()), std::vector<int>{b.id()});
        EXPECT_EQ(peers_of(at_b.back()), std::vector<int>{a.id()});
        EXPECT_TRUE(at_c.empty()) << "nobody else is on c's map";
    }
    // A frame without new poses sends none.
    server.tree->step(1.0 / 60.0);
    // The condition holds at once, so this runs only the thirty extra rounds in which an unwanted
    // batch could appear.
    ASSERT_TRUE(hear_batches(server, {&a, &b, &c}, [] { return true; }));
    EXPECT_EQ(at_a.size(), 2u);
    EXPECT_EQ(at_b.size(), 2u);
}

TEST(V7NetworkPoses, AFramesPosesPastTheBatchBoundFollowInAnotherBatch) {
    Side server;
    Side receiver;
    std::vector<std::unique_ptr<Side>> senders;
    // One more than a batch holds, the smallest number that needs a second one. No map groups are
    // set, so all peers share group 0 and the receiver may see each sender.
    constexpr size_t COUNT = V7Network::POSES_PER_BATCH + 1;
    std::vector<Side*> all = {&server, &receiver};
    ASSERT_TRUE(host(server, true));
    ASSERT_TRUE(join(server, receiver, all));
    std::vector<Side*> sending;
    for (size_t i = 0; i < COUNT; ++i) {
        // Held by pointer because a Side's signal handlers capture its address, which a growing
        // vector of Sides would change.
        senders.push_back(std::make_unique<Side>());
        // Added before its own join, and kept in the list so that it is stepped while the later
        // ones connect.
        all.push_back(senders.back().get());
        sending.push_back(senders.back().get());
        ASSERT_TRUE(join(server, *senders.back(), all));
    }
    std::map<const Side*, std::vector<Variant>> heard;
    auto& batches = record_batches(receiver, heard);
    ASSERT_TRUE(one_frame_of_poses(server, sending));
    ASSERT_TRUE(hear_batches(server, {&receiver}, [&] { return batches.size() >= 2; }));
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[0].size(), V7Network::POSES_PER_BATCH);
    EXPECT_EQ(batches[1].size(), 1u);
    std::set<int> seen;
    for (const Variant& batch : batches) {
        for (const int peer : peers_of(batch)) {
            seen.insert(peer);
        }
    }
    std::set<int> expected;
    for (const Side* sender : sending) {
        expected.insert(sender->id());
    }
    // The two batches hold COUNT entries in all. If COUNT different peers are among them, none is
    // missing and none was sent twice.
    EXPECT_EQ(seen, expected);
}

TEST(V7NetworkPoses, AClientTakesEachPoseOfABatchAndDropsABatchOverItsBound) {
    Side server;
    Side a;
    Side b;
    Side c;
    const std::vector<Side*> all = {&server, &a, &b, &c};
    ASSERT_TRUE(host(server, true));
    ASSERT_TRUE(join(server, a, all));
    ASSERT_TRUE(join(server, b, all));
    ASSERT_TRUE(join(server, c, all));
    // A join waits only for the joining client's own row. C must also know a and b before poses
    // for them are handed to it.
    ASSERT_TRUE(until(all, [&] { return c.net->players.count(a.id()) != 0 && c.net->players.count(b.id()) != 0; }));
    const auto pose = [](int peer, double x, int serial) {
        return Variant::array({peer, Variant::array({x, 0.0, 0.0}), 0.0, 0, 1000, serial});
    };
    // Encodes a real packet and hands it to c's multiplayer as coming from the server, without the
    // network. It is handled within the call, so the checks follow directly with no wait.
    const auto deliver = [&](const Variant& batch) {
        const auto packet = engine::net::encode_call("V7Network", "_show_poses", batch);
        c.net->multiplayer.deliver(engine::net::SERVER_ID, 1, packet.data(), packet.size());
    };

    c.poses.clear();
    // The broken entry stands between two good ones, so the test fails both if it stops the rest
    // of the batch and if it makes the batch drop whole.
    deliver(Variant::array({pose(a.id(), 3.0, 1), Variant::array({"bad"}), pose(b.id(), 4.0, 1)}));
    EXPECT_EQ(c.position_of(a.id()), glm::vec3(3, 0, 0));
    EXPECT_EQ(c.position_of(b.id()), glm::vec3(4, 0, 0));
    EXPECT_EQ(c.poses.size(), 2u) << "one player_pose for each good entry";

    Variant over = Variant::array();
    // The <= makes one entry more than the bound. The serials start at 2, above the 1 already
    // applied to a, so the poses can't be dropped for being old.
    for (size_t i = 0; i <= V7Network::POSES_PER_BATCH; ++i) {
        over.push_back(pose(a.id(), 9.0, static_cast<int>(i) + 2));
    }
    deliver(over);
    EXPECT_EQ(c.position_of(a.id()), glm::vec3(3, 0, 0)) << "a batch over its bound is dropped whole";
    EXPECT_EQ(c.poses.size(), 2u);
}

TEST(V7NetworkNames, ARenameIsCleanedOnTheServerAndShownToEveryone) {
    Side server;
    Side a;
    Side b;
    const std::vector<Side*> all = {&server, &a, &b};
    ASSERT_TRUE(host(server, false));
    ASSERT_TRUE(join(server, a, all));
    ASSERT_TRUE(join(server, b, all));
    const std::string shown = "renamed:" + std::to_string(a.id()) + " Ana";
    a.net->rename_local_player("  <<Ana>>  ");
    ASSERT_TRUE(until(all, [&] { return b.saw(shown) && a.saw(shown); }));
    EXPECT_EQ(engine::text_field(server.row(a.id()), "display_name"), "Ana");
    EXPECT_EQ(engine::text_field(b.row(a.id()), "display_name"), "Ana");
    EXPECT_TRUE(server.saw(shown));
    EXPECT_EQ(std::count(server.events.begin(), server.events.end(), shown), 1) << "the host hears it once";

    // Three renames go out in a row and only the last is acceptable. When "Ioana" reaches b the
    // two before it have been read, so b's total stays at two: "Ana" and "Ioana".
    a.net->rename_local_player(std::string(V7Network::NAME_BYTES + 1, 'z'));
    a.net->rename_local_player("<>");
    a.net->rename_local_player("Ioana");
    ASSERT_TRUE(until(all, [&] { return b.saw("renamed:" + std::to_string(a.id()) + " Ioana"); }));
    EXPECT_EQ(std::count_if(b.events.begin(), b.events.end(),
                            [](const std::string& e) { return e.rfind("renamed:", 0) == 0; }),
              2)
        << "an overlong name and one that cleans to nothing are dropped";
}

TEST(V7NetworkNotices, ADenialAndARejectionReachOnlyThatPeer) {
    Side server;
    Side a;
    Side b;
    const std::vector<Side*> all = {&server, &a, &b};
    ASSERT_TRUE(host(server, true));
    ASSERT_TRUE(join(server, a, all));
    ASSERT_TRUE(join(server, b, all));
    const int ida = a.id();
    // The method takes the receiving peer. On that client it becomes the rejected signal, and the
    // session goes on.
    server.net->_deny(ida, "Nu poți face asta aici.");
    // Sent after the denial on the same channel: once both have it, the denial has been delivered.
    ASSERT_TRUE(server.net->_broadcast("_show_mount", Variant::array({ida, "horse"})));
    ASSERT_TRUE(until(all, [&] {
        return engine::text_field(a.row(ida), "mount") == "horse" && engine::text_field(b.row(ida), "mount") == "horse";
    }));
    EXPECT_TRUE(a.saw("rejected:Nu poți face asta aici."));
    EXPECT_FALSE(b.saw("rejected:Nu poți face asta aici."));
    EXPECT_TRUE(a.net->active()) << "a denial keeps the session";

    // Unlike a denial this ends the session of the one peer, with the given text as the reason.
    // The other client only sees the row disappear.
    server.net->_session_rejected(ida, "Contul este deja conectat.");
    ASSERT_TRUE(until(all, [&] { return !a.net->active() && b.net->players.count(ida) == 0; }));
    EXPECT_EQ(a.events.back(), "ended:Contul este deja conectat.");
    EXPECT_TRUE(b.net->active());
    EXPECT_FALSE(b.saw("ended:Contul este deja conectat."));
    EXPECT_EQ(server.net->players.count(ida), 0u);

    // By now a is gone, so b is the peer that is left. It is told with the fixed maintenance text
    // instead of one the caller passes.
    server.net->_maintenance_notice(b.id());
    ASSERT_TRUE(until(all, [&] { return !b.net->active(); }));
    EXPECT_EQ(b.events.back(), "ended:" + V7Network::MAINTENANCE_REASON);
    EXPECT_EQ(V7Network::MAINTENANCE_REASON.rfind("SERVER MAINTENANCE", 0), 0u);
}

TEST(V7NetworkBroadcast, AWarpOrAnEraChangeMovesTheServersRowAndEveryClientsAndUnknownMethodsAreRefused) {
    Side server;
    Side client;
    ASSERT_TRUE(host(server, true));
    ASSERT_TRUE(join(server, client, {&server, &client}));
    const int me = client.id();
    ASSERT_TRUE(server.net->_broadcast("_warp_player", Variant::array({me, Variant::array({7.0, 8.0, 9.0})})));
    // Checked without a step in between: the server changes its own row inside the _broadcast
    // call, and only the client's copy needs the network.
    EXPECT_EQ(server.position_of(me), glm::vec3(7, 8, 9));
    ASSERT_TRUE(until({&server, &client}, [&] { return client.position_of(me) == glm::vec3(7, 8, 9); }));
    ASSERT_TRUE(server.net->_broadcast("_show_era", Variant::array({me, 3, "world", ""})));
    EXPECT_EQ(engine::int_field(server.row(me), "era"), 3) << "the dedicated server's checks read its own row";
    ASSERT_TRUE(until({&server, &client}, [&] { return engine::int_field(client.row(me), "era") == 3; }));
    // An unknown method gives false even on the server, so a misspelled name doesn't pass as a
    // broadcast.
    EXPECT_FALSE(server.net->_broadcast("_no_such_effect", Variant::array({me})));
    EXPECT_FALSE(client.net->_broadcast("_mana", Variant::array({me, 10.0}))) << "only the server broadcasts";
}

struct EffectRow {
    std::string method;
    std::function<Variant(int peer)> args;
    // "%d" stands for the peer number, which is known only once the client has joined.
    std::string event; // what the peer's side emits, "" for none
    std::function<bool(const Variant& row)> shown;
};

TEST(V7NetworkBroadcast, EveryEffectReachesTheClientsAndAPersonalHostOnce) {
    const auto at = [](const Variant& row, glm::vec3 p) {
        return engine::to_vec3(engine::field(row, "position")) == p;
    };
    // Rows that touch the same field use different values, such as mana 40 and then 55, or
    // position (3, 4, 5) and then (6, 7, 8). The rows run in order on one session, so a repeated
    // value could pass on what the previous effect left behind.
    const std::vector<EffectRow> rows = {
        {"_show_era",
         [](int p) {
             return Variant::array({p, 4, "present", "i2"});
         },
         "",
         [](const Variant& r) {
             return engine::int_field(r, "era") == 4 && engine::text_field(r, "map") == "present" &&
                    engine::text_field(r, "instance") == "i2";
         }},
        {"_show_weapon",
         [](int p) {
             return Variant::array({p, 2});
         },
         "weapon %d 2", [](const Variant& r) { return engine::int_field(r, "weapon") == 2; }},
        {"_mana",
         [](int p) {
             return Variant::array({p, 40.0});
         },
         "mana %d 40", [](const Variant& r) { return engine::float_field(r, "mana") == 40.0; }},
        {"_show_cast",
         [](int p) {
             return Variant::array({p, 1, Variant::array({1.0, 2.0, 3.0}), 55.0});
         },
         "cast %d 1", [](const Variant& r) { return engine::float_field(r, "mana") == 55.0; }},
        {"_show_lesson",
         [](int p) {
             return Variant::array({p, 3});
         },
         "lesson %d 3", [](const Variant& r) { return engine::int_field(r, "spell_count") == 3; }},
        {"_show_respawn",
         [](int p) {
             return Variant::array({p, Variant::array({3.0, 4.0, 5.0})});
         },
         "respawned %d",
         [&](const Variant& r) {
             return at(r, {3, 4, 5});
         }},
        {"_recover_pose",
         [](int p) {
             return Variant::array({p, Variant::array({6.0, 7.0, 8.0})});
         },
         "warped %d",
         [&](const Variant& r) {
             return at(r, {6, 7, 8});
         }},
        {"_show_player_name",
         [](int p) {
             return Variant::array({p, "Zed"});
         },
         "renamed %d Zed", [](const Variant& r) { return engine::text_field(r, "display_name") == "Zed"; }},
        {"_show_appearance",
         [](int p) {
             return Variant::array({p, Variant{{"gender", "female"}}});
         },
         "look %d female",
         [](const Variant& r) { return engine::text_field(engine::field(r, "appearance"), "gender") == "female"; }},
        {"_show_mount",
         [](int p) {
             return Variant::array({p, "camel"});
         },
         "", [](const Variant& r) { return engine::text_field(r, "mount") == "camel"; }},
    };
    for (const bool dedicated : {true, false}) {
        Side server;
        Side client;
        ASSERT_TRUE(host(server, dedicated));
        ASSERT_TRUE(join(server, client, {&server, &client}));
        const int me = client.id();
        for (const auto& row : rows) {
            std::string event = row.event;
            if (const auto mark = event.find("%d"); mark != std::string::npos) {
                event.replace(mark, 2, std::to_string(me));
                // Turns the table's text into the form Side records. For peer 5, "weapon %d 2"
                // becomes "weapon 5 2" and then "weapon:5 2". Only the first space is replaced,
                // the one between tag and peer.
                event.replace(event.find(' '), 1, ":");
            }
            ASSERT_TRUE(server.net->_broadcast(row.method, row.args(me))) << row.method;
            ASSERT_TRUE(until({&server, &client}, [&] {
                return row.shown(client.row(me)) && (event.empty() || client.saw(event));
            })) << row.method;
            // A personal host plays too, so its own row and signals must follow the broadcast. A
            // count of exactly one shows that it doesn't handle the effect both locally and as a
            // receiver.
            if (!dedicated) {
                EXPECT_TRUE(row.shown(server.row(me))) << row.method << " on the personal host";
                if (!event.empty()) {
                    EXPECT_EQ(std::count(server.events.begin(), server.events.end(), event), 1)
                        << row.method << " on the personal host";
                }
            }
        }
        // Comes after the table because it removes the row the effects were applied to. On the
        // server the row must survive, as the peer is still connected.
        ASSERT_TRUE(server.net->_broadcast("_remove_player", Variant::array({me})));
        ASSERT_TRUE(until({&server, &client}, [&] { return client.net->players.count(me) == 0; }));
        EXPECT_EQ(server.net->players.count(me), 1u) << "the server keeps a connected peer's row";
    }
}

TEST(V7NetworkBroadcast, AHealthBatchReachesOnlyItsPeerAndPublicStateEveryone) {
    Side server;
    Side a;
    Side b;
    const std::vector<Side*> all = {&server, &a, &b};
    ASSERT_TRUE(host(server, false));
    ASSERT_TRUE(join(server, a, all));
    ASSERT_TRUE(join(server, b, all));
    // An entry is peer, health and optional mana. An unknown peer and a text stand behind the good
    // entries, and neither may undo them or get in their way.
    const Variant batch = Variant::array({Variant::array({a.id(), 80.0, 50.0}), Variant::array({b.id(), 60.0}),
                                          Variant::array({999, 1.0, 1.0}), "junk"});
    server.net->_v44_health_batch(a.id(), batch);
    server.net->_v44_health_batch(1, Variant::array({Variant::array({1, 30.0, 20.0})}));
    // Goes to all peers and is sent last, so its arrival at both clients is the point from which
    // the rows and b's missing health event are judged.
    server.net->_broadcast_v49_data(a.id(), Variant{{"k", "v1"}});
    const std::string data = "data:" + std::to_string(a.id()) + " v1";
    ASSERT_TRUE(until(all, [&] { return a.saw(data) && b.saw(data); }));
    EXPECT_EQ(engine::float_field(a.row(a.id()), "hp"), 80.0);
    EXPECT_EQ(engine::float_field(a.row(a.id()), "mana"), 50.0);
    EXPECT_EQ(engine::float_field(a.row(b.id()), "hp"), 60.0);
    EXPECT_EQ(engine::float_field(a.row(b.id()), "mana"), 100.0) << "a row without mana reads the full default";
    EXPECT_FALSE(b.saw("health")) << "another peer's batch";
    EXPECT_FALSE(engine::has_field(b.row(a.id()), "hp"));
    EXPECT_EQ(engine::float_field(server.row(1), "hp"), 30.0) << "the host's own batch applies directly";
    EXPECT_TRUE(server.saw(data));
}

TEST(V7NetworkRequests, AThrowIsShownOnTheThrowersMapOnlyAndARefusedOneNowhere) {
    Side server;
    Side a;
    Side b;
    Side c;
    const std::vector<Side*> all = {&server, &a, &b, &c};
    ASSERT_TRUE(host(server, false));
    ASSERT_TRUE(join(server, a, all));
    ASSERT_TRUE(join(server, b, all));
    ASSERT_TRUE(join(server, c, all));
    // The host and c share a map that the thrower isn't on, so one throw covers a receiver, a
    // client that must not see it and the host itself.
    server.rules->map_of = {{1, 2}, {a.id(), 1}, {b.id(), 1}, {c.id(), 2}};
    const std::string thrown = "tnt:" + std::to_string(a.id());
    a.net->throw_tnt({1, 2, 3}, {0, 5, 9});
    ASSERT_TRUE(until(all, [&] { return a.saw(thrown) && b.saw(thrown); }));
    // A marker behind the throw on the same channel: once C has it, C would have had the throw.
    server.net->_broadcast("_show_mount", Variant::array({a.id(), "m1"}));
    ASSERT_TRUE(until(all, [&] { return engine::text_field(c.row(a.id()), "mount") == "m1"; }));
    EXPECT_FALSE(c.saw(thrown));
    EXPECT_FALSE(server.saw(thrown)) << "the host is on another map";

    server.rules->allow_throws = false;
    a.net->throw_tnt({1, 2, 3}, {0, 5, 9});
    a.net->throw_tnt({1, 2, 3}, {0, 500, 0}); // faster than any throw: never reaches the rules
    // The request serves as a marker behind the two throws: when the rules have logged it, both
    // have been dealt with.
    a.net->request_center_recovery();
    ASSERT_TRUE(until(all, [&] {
        return !server.rules->requests.empty() && server.rules->requests.back() == "center:" + std::to_string(a.id());
    }));
    // The log isn't cleared in this test, so the two are the accepted throw and the refused one.
    // The fast throw would have made a third.
    EXPECT_EQ(std::count(server.rules->requests.begin(), server.rules->requests.end(), thrown), 2);
    server.net->_broadcast("_show_mount", Variant::array({a.id(), "m2"}));
    ASSERT_TRUE(until(all, [&] { return engine::text_field(b.row(a.id()), "mount") == "m2"; }));
    // Still the one from the first throw; the mount marker above was sent after the refusal and
    // has already arrived.
    EXPECT_EQ(std::count(b.events.begin(), b.events.end(), thrown), 1);
}

TEST(V7NetworkClaims, AnOwnedLookIsPublishedToTheOthersAndTheHellosLookToLaterComers) {
    Side server;
    Side a;
    Side b;
    const std::vector<Side*> all = {&server, &a, &b};
    ASSERT_TRUE(host(server, true));
    // Chosen before there is a session, so the look travels with the hello and must be in the
    // server's row as soon as the join is complete.
    a.net->choose_appearance(Variant{{"gender", "female"}});
    ASSERT_TRUE(join(server, a, all));
    EXPECT_EQ(engine::text_field(engine::field(server.row(a.id()), "appearance"), "gender"), "female")
        << "the hello's look";
    ASSERT_TRUE(join(server, b, all));
    const std::string look = "look:" + std::to_string(a.id());
    ASSERT_TRUE(until(all, [&] { return b.saw(look + " female"); })) << "an earlier player's look for a newcomer";
    // The look now comes from the rules' owned_appearance, which answers "owned", and not from the
    // client's choice. It replaces "female" for the others.
    server.net->publish_owned_appearance(a.id());
    ASSERT_TRUE(until(all, [&] { return b.saw(look + " owned"); }));
    EXPECT_TRUE(server.saw(look + " owned"));
}

struct RequestRow {
    std::string what;
    std::function<void(V7Network&)> send;
    // Written without the sender, which the test appends. The number thus comes from the
    // connection the request arrived on.
    std::string heard; // "" when the server must drop it
};

TEST(V7NetworkRequests, RequestsReachTheRulesWithTheTransportsSenderWhenTheirArgumentsHold) {
    const std::vector<RequestRow> rows = {
        {"a respawn", [](V7Network& n) { n.request_respawn(); }, "respawn"},
        {"a listed spell",
         [](V7Network& n) {
             n.request_spell_cast(1, {1, 2, 3});
         },
         "cast1"},
        {"a spell past the list",
         [](V7Network& n) {
             // There are two spells, so 2 is the first index past the list.
             n.request_spell_cast(2, {1, 2, 3});
         },
         ""},
        {"a spell at a NaN target",
         [](V7Network& n) {
             // Index 0 is a listed spell, so only the target can be the reason for the drop.
             n.request_spell_cast(0, {NaN, 2, 3});
         },
         ""},
        {"a short lift id", [](V7Network& n) { n.cancel_elevator("lift_7"); }, "lift lift_7"},
        {"an overlong lift id", [](V7Network& n) { n.cancel_elevator(std::string(V7Network::LIFT_ID_BYTES + 1, 'l')); },
         ""},
        {"a respawn naming another peer",
         [](V7Network& n) { n.multiplayer.call(1, "V7Network", "_respawn", Variant::array({3})); }, ""},
    };
    Side server;
    Side client;
    ASSERT_TRUE(host(server, true));
    ASSERT_TRUE(join(server, client, {&server, &client}));
    const std::string me = std::to_string(client.id());
    for (const auto& row : rows) {
        server.rules->requests.clear();
        row.send(*client.net);
        // A dropped request leaves no trace to wait for, so this marker tells when the server has
        // read past it.
        client.net->request_center_recovery(); // reliable and in order after the request
        ASSERT_TRUE(until({&server, &client}, [&] {
            return !server.rules->requests.empty() && server.rules->requests.back() == "center:" + me;
        })) << row.what;
        std::vector<std::string> expected;
        if (!row.heard.empty()) {
            expected.push_back(row.heard + ":" + me);
        }
        expected.push_back("center:" + me);
        // Comparing the whole list shows more than the presence of an entry: a dropped request
        // leaves the marker alone, and an accepted one stands before it exactly once.
        EXPECT_EQ(server.rules->requests, expected) << row.what;
    }
}

} // namespace
