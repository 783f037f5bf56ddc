// The server's answer to a thrown charge: as the transport brings it on a personal host (the charge paid,
// committed, profiled and relayed; every refusal changing and sending nothing; the throw's own lock; the battle
// arena's own placement), then a dedicated server and three clients on loopback, where only the thrower's map
// sees the charge.
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/net/multiplayer.h"
#include "game/arena/v68_arena_standin.h"
#include "game/online/v7_network_rules.h"
#include "tests/game_online/request_host.h"
#include "tests/support/game_process.h"

namespace {

using engine::Variant;
using testing_env::ALICE;
using testing_env::BOB;

const double NAN_X = std::numeric_limits<double>::quiet_NaN();
const double INF = std::numeric_limits<double>::infinity();
constexpr glm::dvec3 START{1.0, 1.3, -0.7};
constexpr glm::dvec3 VELOCITY{0.0, 3.0, -10.0};

Variant vec(const glm::dvec3& v) {
    return Variant::array({v.x, v.y, v.z});
}

int64_t charges(const Variant& account) {
    return engine::int_field(engine::field(account, "inventory"), "tnt_charge");
}

// BOB (peer 7) throws toward ALICE, the host's own player; both stand on the open world of era 0.
class TntThrowTest : public testing_env::RequestHostTest {
protected:
    struct Shown {
        int peer;
        glm::vec3 start;
        glm::vec3 velocity;
    };
    std::vector<Shown> shown;
    engine::Signal<int, glm::vec3, glm::vec3>::Id listening = 0;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RequestHostTest::SetUp());
        account(BOB)["inventory"]["tnt_charge"] = 2;
        listening = network->tnt_thrown.connect([this](int peer, glm::vec3 start, glm::vec3 velocity) {
            shown.push_back({peer, start, velocity});
        });
    }
    void TearDown() override { network->tnt_thrown.disconnect(listening); }

    // `_tnt` of a peer as the transport brings it.
    void deliver(int peer, const glm::dvec3& start, const glm::dvec3& velocity) {
        const auto packet = engine::net::encode_call("V7Network", "_tnt", Variant::array({vec(start), vec(velocity)}));
        network->multiplayer.deliver(peer, 0, packet.data(), packet.size());
    }
    bool ask(int peer, const glm::dvec3& start, const glm::dvec3& velocity) {
        return network->rules->throw_tnt(peer, start, velocity);
    }
    struct Trace {
        Variant accounts;
        int persists;
        size_t profiles;
        size_t shown;
        size_t placed;
    };
    Trace trace() {
        return {world->accounts, world->persists, world->profiles_sent.size(), shown.size(),
                tree->service<V68ArenaCharges>().placed.size()};
    }
    void expect_unchanged(const Trace& before) {
        const Trace now = trace();
        EXPECT_EQ(now.accounts, before.accounts);
        EXPECT_EQ(now.persists, before.persists);
        EXPECT_EQ(now.profiles, before.profiles);
        EXPECT_EQ(now.shown, before.shown);
        EXPECT_EQ(now.placed, before.placed);
    }
};

TEST_F(TntThrowTest, AThrowCostsOneChargeIsCommittedAndShownOnTheMap) {
    const int persists = world->persists;
    world->profiles_sent.clear();
    deliver(REMOTE, START, VELOCITY);
    EXPECT_EQ(charges(account(BOB)), 1);
    EXPECT_EQ(world->persists, persists + 1);
    EXPECT_EQ(world->profiles_sent, std::vector<int>{REMOTE}) << "the thrower's client learns its count";
    ASSERT_EQ(shown.size(), 1u) << "the host's own player shares the map";
    EXPECT_EQ(shown[0].peer, REMOTE);
    EXPECT_EQ(shown[0].start, glm::vec3(START));
    EXPECT_EQ(shown[0].velocity, glm::vec3(VELOCITY));
    EXPECT_TRUE(tree->service<V68ArenaCharges>().placed.empty());

    // On another era the host's player sees nothing, though the throw is paid.
    advance_ms(V7NetworkRules::TNT_LOCK_MS);
    network->players[OWN]["era"] = 2;
    deliver(REMOTE, START, VELOCITY);
    EXPECT_EQ(charges(account(BOB)), 0);
    EXPECT_EQ(shown.size(), 1u);
}

// Each refused throw leaves the accounts, the ledger's writes, the profiles and the clients as they were.
TEST_F(TntThrowTest, EachRefusalChangesAndSendsNothing) {
    struct Case {
        const char* name;
        std::function<void()> set;
        int peer = REMOTE;
        glm::dvec3 start = START;
        glm::dvec3 velocity = VELOCITY;
        // A failed write is still a write attempt.
        bool writes = false;
    };
    const std::vector<Case> cases{
        {"a start that is not a number", [] {}, REMOTE, {NAN_X, 1.0, 0.0}},
        {"an endless velocity", [] {}, REMOTE, START, {0.0, INF, 0.0}},
        {"a peer without an account", [] {}, 9},
        {"no charge left", [this] { account(BOB)["inventory"]["tnt_charge"] = 0; }},
        {"a broken count", [this] { account(BOB)["inventory"]["tnt_charge"] = "many"; }},
        {"the write fails", [this] { world->persist_faults.at_step = [](engine::WriteVerifiedStep) { return false; }; },
         REMOTE, START, VELOCITY, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        account(BOB)["inventory"]["tnt_charge"] = 2;
        c.set();
        Trace before = trace();
        before.persists += c.writes ? 1 : 0;
        EXPECT_FALSE(ask(c.peer, c.start, c.velocity));
        expect_unchanged(before);
        world->persist_faults = {};
    }
    // Malformed requests never reach the rules.
    const Trace before = trace();
    for (const Variant& args : {Variant::array({vec(START)}), Variant::array({vec(START), vec(VELOCITY), 1}),
                                Variant::array({"here", vec(VELOCITY)}), Variant::array({vec(START), 5})}) {
        const auto packet = engine::net::encode_call("V7Network", "_tnt", args);
        network->multiplayer.deliver(REMOTE, 0, packet.data(), packet.size());
    }
    expect_unchanged(before);
}

// One throw per peer every 1.25 s: a throw inside the window is refused and does not move it; another peer has its
// own; a refused throw leaves the window open for the next; a peer who leaves takes its window along.
TEST_F(TntThrowTest, OneThrowPerPeerEveryOneAndAQuarterSeconds) {
    account(ALICE)["inventory"]["tnt_charge"] = 5;
    account(BOB)["inventory"]["tnt_charge"] = 5;
    EXPECT_TRUE(ask(REMOTE, START, VELOCITY));
    advance_ms(V7NetworkRules::TNT_LOCK_MS - 1);
    EXPECT_FALSE(ask(REMOTE, START, VELOCITY));
    EXPECT_TRUE(ask(OWN, START, VELOCITY)) << "the lock is the peer's own";
    advance_ms(1);
    EXPECT_TRUE(ask(REMOTE, START, VELOCITY)) << "1.25 s after the last accepted throw";
    EXPECT_EQ(charges(account(BOB)), 3);

    advance_ms(V7NetworkRules::TNT_LOCK_MS);
    account(BOB)["inventory"]["tnt_charge"] = 0;
    EXPECT_FALSE(ask(REMOTE, START, VELOCITY));
    account(BOB)["inventory"]["tnt_charge"] = 1;
    EXPECT_TRUE(ask(REMOTE, START, VELOCITY)) << "a refused throw started no window";

    network->rules->clear_client_state(REMOTE);
    bind(REMOTE, BOB);
    account(BOB)["inventory"]["tnt_charge"] = 1;
    EXPECT_TRUE(ask(REMOTE, START, VELOCITY)) << "a newcomer on a reused id throws at once";
}

// A battle-arena fighter's charge goes to the arena, which pays and shows it itself: this account is not touched
// and nothing is relayed; a non-finite one does not even get there.
TEST_F(TntThrowTest, AFightersChargeIsTheArenasToPlace) {
    battle->fighting.insert(REMOTE);
    const Variant before = world->accounts;
    deliver(REMOTE, START, VELOCITY);
    EXPECT_FALSE(ask(REMOTE, START, {NAN_X, 0.0, 0.0}));
    const auto& placed = tree->service<V68ArenaCharges>().placed;
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].peer, REMOTE);
    EXPECT_EQ(placed[0].at, START);
    EXPECT_EQ(placed[0].speed, VELOCITY);
    EXPECT_EQ(world->accounts, before);
    EXPECT_TRUE(shown.empty());
}

// ------------------------------------------------------------------------------------------------ on loopback

// A dedicated server and three clients: the thrower and a neighbour on the open world, a third in the Nexus. The
// thrower's charge comes back to the thrower and the neighbour only, and the thrower's account holds one fewer.
TEST(TntWireTest, AThrowReachesTheThrowersMapOnly) {
    testing_env::UserDir user_dir;
    testing_env::GameProcess server({"--server"});
    testing_env::GameProcess thrower;
    testing_env::GameProcess neighbour;
    testing_env::GameProcess away;
    ASSERT_TRUE(testing_env::host_on_free_port(*server.network));
    // The clients share one device token, so their logins would refuse one another; their peers are bound to
    // accounts by hand below instead.
    server.network->multiplayer.register_call(
        "V9World", "_auth",
        {engine::net::Authority::any_peer, false, 0, engine::net::Delivery::reliable, V9World::AUTH_MAX_BYTES},
        [](int, const Variant&) {});
    const std::string address = "127.0.0.1:" + std::to_string(server.network->listen_port);
    std::vector<testing_env::GameProcess*> clients{&thrower, &neighbour, &away};
    for (testing_env::GameProcess* client : clients) {
        ASSERT_EQ(client->network->join_game(address), V7Network::OK);
    }
    const std::vector<engine::SceneTree*> trees{&server.tree, &thrower.tree, &neighbour.tree, &away.tree};
    ASSERT_TRUE(testing_env::step_trees_until(trees, [&] {
        for (testing_env::GameProcess* client : clients) {
            if (client->id() <= 1 || !server.network->players.contains(client->id())) {
                return false;
            }
        }
        return true;
    }));
    char letter = 'a';
    for (testing_env::GameProcess* client : clients) {
        const std::string id(64, letter++);
        server.world().peer_accounts[client->id()] = id;
        server.world().accounts[id] =
            Variant{{"player_id", id.substr(0, 8)}, {"inventory", {{"tnt_charge", 3}}}, {"seq", 0}};
    }
    server.world().accounts[std::string(64, 'c')]["v32_map"] = "nexus";

    std::vector<std::pair<testing_env::GameProcess*, int>> heard;
    for (testing_env::GameProcess* client : clients) {
        client->network->tnt_thrown.connect([&heard, client](int peer, glm::vec3 start, glm::vec3 velocity) {
            EXPECT_EQ(start, glm::vec3(START));
            EXPECT_EQ(velocity, glm::vec3(VELOCITY));
            heard.emplace_back(client, peer);
        });
    }
    thrower.network->throw_tnt(START, VELOCITY);
    ASSERT_TRUE(testing_env::step_trees_until(trees, [&] { return heard.size() >= 2; }));
    // A little longer, for a copy that should not come.
    for (int i = 0; i < 30; ++i) {
        for (engine::SceneTree* tree : trees) {
            tree->step(1.0 / 60.0);
        }
    }
    EXPECT_EQ(heard.size(), 2u);
    for (const auto& [client, peer] : heard) {
        EXPECT_NE(client, &away);
        EXPECT_EQ(peer, thrower.id());
    }
    EXPECT_EQ(charges(server.world().accounts[std::string(64, 'a')]), 2);
    EXPECT_EQ(charges(server.world().accounts[std::string(64, 'b')]), 3);
    for (testing_env::GameProcess* client : clients) {
        client->network->tnt_thrown.disconnect_all();
        client->network->leave_game();
    }
}

} // namespace
