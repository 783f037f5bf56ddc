// The add-on with the game's rules on loopback: a dedicated server tree with every game service and client trees
// with their own, joined through the game's address parser. What the server takes of the poses the clients push
// and which peers it relays them to.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <set>
#include <thread>

#include <glm/geometric.hpp>

#include "addons/network/v7_network.h"
#include "engine/core/scene_tree.h"
#include "game/core/game.h"
#include "game/courses/v31_arenas_standin.h"
#include "game/online/v7_network_rules.h"
#include "game/online/v9_world.h"
#include "game/root/singletons.h"
#include "game/server_ops/v45_production.h"
#include "game/server_ops/v56_central_standin.h"
#include "game/vehicles/v37_physics.h"
#include "game/world/terrain_state.h"
#include "game/world/v42_surface.h"
#include "tests/support/game_process.h"
#include "tests/support/ports.h"
#include "tests/support/test_env.h"

using engine::Variant;

namespace {

// Limits each wait, so a condition that never comes fails its test and does not hang it.
constexpr auto DEADLINE = std::chrono::seconds(20);
constexpr double FRAME = 1.0 / 60.0;
constexpr glm::dvec3 CRATER{145, 18, 94};

using Side = testing_env::GameProcess;

class SessionTest : public ::testing::Test {
protected:
    // Declared first and so destroyed last, after the clients and the server that run while it
    // exists.
    testing_env::UserDir user_dir;
    std::unique_ptr<Side> server;
    // Each client is held by pointer, so the references join() returns stay valid when the vector
    // grows with later clients.
    std::vector<std::unique_ptr<Side>> clients;
    int port = 0;

    void SetUp() override {
        server = std::make_unique<Side>(std::vector<std::string>{"--server"});
        ASSERT_NE(server->network, nullptr);
        ASSERT_TRUE(server->tree.find<Game>()->data_error.empty());
        ASSERT_TRUE(testing_env::host_on_free_port(*server->network));
        // Known only after hosting has succeeded, because the port is picked at that moment.
        // Clients build their address from it.
        port = server->network->listen_port;
        // These clients share one device token; the tests bind their peers by hand instead of logging them in.
        server->network->multiplayer.register_call(
            "V9World", "_auth",
            {engine::net::Authority::any_peer, false, 0, engine::net::Delivery::reliable, V9World::AUTH_MAX_BYTES},
            [](int, const Variant&) {});
    }

    // Steps every tree until done() holds; false when the deadline passed first.
    bool step_until(const std::function<bool()>& done) {
        // Collected anew on each call, so a client added since the last wait is stepped too.
        // Server and clients must advance together for messages to be sent and answered.
        std::vector<engine::SceneTree*> trees{&server->tree};
        for (auto& client : clients) {
            trees.push_back(&client->tree);
        }
        return testing_env::step_trees_until(trees, done, FRAME, DEADLINE);
    }

    // A client that joined and whose row the server holds.
    Side& join() {
        auto& client = *clients.emplace_back(std::make_unique<Side>());
        // These checks do not stop the function, because the fatal assertions cannot be used where
        // a value is returned.
        EXPECT_EQ(client.network->join_game("127.0.0.1:" + std::to_string(port)), V7Network::OK);
        // An id above 1 shows that the client has its own number, as 1 is the server's. The row
        // shows that the server has finished its side too, which the tests rely on when they read
        // it.
        EXPECT_TRUE(step_until([&] { return client.id() > 1 && server->network->players.contains(client.id()); }))
            << "joining timed out";
        return client;
    }

    V9World& ledger() { return *server->tree.find<V9World>(); }
    // Signs the server's peer in to an account on a map.
    void bind(const Side& client, const std::string& map, const Variant& position) {
        const std::string id(64, static_cast<char>('a' + client.id() % 6));
        // Written straight into the server's ledger without any message, so the sign-in holds from
        // the next step on. The map name stored below decides who receives the peer's poses.
        ledger().peer_accounts[client.id()] = id;
        ledger().accounts[id] = Variant{{"era", 0}, {"hp", 100.0}, {"v32_map", map}, {"position", position}};
    }
    Variant& account(const Side& client) { return ledger().accounts[ledger().peer_accounts.at(client.id())]; }
    // The network's row and the ledger's account are two records of one position. Tests compare
    // both, since a pose has to change both or neither.
    Variant row_position(const Side& client) {
        return engine::field(server->network->players[client.id()], "position");
    }
    // Pushes a pose and steps until the server has checked it.
    bool pushed(Side& client, const glm::dvec3& p) {
        const auto serial = [&] {
            // A row that has no serial yet counts as -1, so even a first serial of 0 is seen as
            // progress.
            return engine::int_field(server->network->players[client.id()], "received_serial", -1);
        };
        const int64_t before = serial();
        client.network->push_local_pose(p, 0.5, 0);
        // The serial also rises for a pose that the rules drop. True therefore means checked, not
        // accepted, and the tests must look at the positions themselves.
        return step_until([&] { return serial() > before; });
    }
};

Variant at(const glm::dvec3& p) {
    return Variant::array({p.x, p.y, p.z});
}

TEST_F(SessionTest, TheServersListsAreTheGameRules) {
    const V7NetworkRules rules(server->tree);
    EXPECT_EQ(server->network->WEAPONS, rules.weapons());
    EXPECT_EQ(server->network->SPELLS, rules.spells());
}

TEST_F(SessionTest, TheCentralChallengeReachesTheClientBeforeItsSessionStarts) {
    // Set before the client joins, because the challenge is handed out while the connection is
    // being made.
    auto* production = server->tree.find<V45Production>();
    production->production = true;
    production->config = Variant{{"storage_backend", "central"}, {"central_api_url", "https://id.example"}};
    // Built by hand and not with join(), since the listener has to be connected before the client
    // starts joining.
    auto& client = *clients.emplace_back(std::make_unique<Side>());
    const V56Central& announced = *client.tree.find<V56Central>();
    std::vector<std::string> at_start; // nonce, server id, address as the session started
    client.network->session_started.connect([&](bool) {
        // Copies the values at the moment of the signal. Fields that arrived later would be
        // recorded here as they were before and fail the comparison.
        at_start = {announced.nonce, announced.server_id, announced.auth_url};
    });
    ASSERT_EQ(client.network->join_game("127.0.0.1:" + std::to_string(port)), V7Network::OK);
    ASSERT_TRUE(step_until([&] { return !at_start.empty(); }));
    // A reference to the server's live table, so the last check sees the entry disappear without
    // fetching the table again.
    const auto& nonces = server->tree.find<V56Central>()->nonces;
    ASSERT_TRUE(nonces.contains(client.id()));
    EXPECT_EQ(nonces.at(client.id()).size(), 64u);
    EXPECT_EQ(at_start, (std::vector<std::string>{nonces.at(client.id()), V7NetworkRules(server->tree).server_id(),
                                                  "https://id.example"}));

    // The number is kept because the client's own id cannot be relied on after it has left.
    const int left = client.id();
    client.network->leave_game();
    ASSERT_TRUE(step_until([&] { return !server->network->players.contains(left); }));
    EXPECT_FALSE(nonces.contains(left)) << "a challenge lives only as long as its connection";
}

TEST_F(SessionTest, AFatalFallDropsThePose) {
    Side& client = join();
    const glm::dvec3 first{2, 0.25, 2};
    bind(client, "world", at({0, 0.25, 0}));
    // An ordinary pose goes through first and reaches both the row and the account, which shows
    // that the later refusal is due to the fall.
    ASSERT_TRUE(pushed(client, first));
    ASSERT_EQ(row_position(client), at(first));
    ASSERT_EQ(account(client)["position"], at(first));

    // The player fell from 30 m above the ground it now lands on.
    const glm::dvec3 landing{9, QNV42Surface::terrain(server->tree.service<QNTerrainState>(), 0, {9, 0, 9}), 9};
    auto& falls = server->tree.service<QNV37FallTables>();
    // Measured from the terrain height at the landing point, so the drop is 30 m whatever that
    // height is. Only the server's tables are set, as the verdict is the server's.
    falls.peaks[client.id()] = landing.y + 30.0;
    falls.airborne[client.id()] = true;
    ASSERT_TRUE(pushed(client, landing));
    // The landing pose is dropped; the warp to the safe spawn moves the row.
    const Variant spawn = engine::from_vec3(QNV31Arenas::safe_spawn(account(client)));
    EXPECT_EQ(account(client)["position"], spawn);
    EXPECT_EQ(row_position(client), spawn);
    EXPECT_EQ(account(client)["hp"], 100.0);
}

TEST_F(SessionTest, AFatalLavaPointDropsThePoseAndWarps) {
    Side& client = join();
    bind(client, "world", at({0, 0.25, 0}));
    // Low enough for one hit at the crater to be fatal. The account had 100 hp when it was bound,
    // with which it would survive.
    account(client)["hp"] = 7.0;
    std::vector<int> warped;
    client.network->player_warped.connect([&](int peer, glm::vec3) { warped.push_back(peer); });
    ASSERT_TRUE(pushed(client, CRATER));
    EXPECT_NE(row_position(client), at(CRATER));
    EXPECT_NE(account(client)["position"], at(CRATER));
    // Pushed at 7 hp and read back as 100, so the hit was carried through to a new start.
    EXPECT_EQ(account(client)["hp"], 100.0) << "the fatal hit was taken";
    // The account changes on the server at once, but the warp has to travel to the client, so more
    // steps are needed before its signal fires.
    EXPECT_TRUE(step_until([&] { return !warped.empty(); })) << "the client is moved";
    EXPECT_EQ(warped.front(), client.id());
}

TEST_F(SessionTest, PosesTravelOnlyBetweenPeersOfOneMapAndALeaversRoutesGo) {
    Side& a = join();
    Side& b = join();
    Side& c = join();
    bind(a, "world", at({0, 0.25, 0}));
    bind(b, "world", at({0, 0.25, 0}));
    bind(c, "nexus", at({0, 0.252, 0}));
    std::map<int, std::set<int>> heard; // receiving peer to the peers whose poses it got
    for (Side* side : {&a, &b, &c}) {
        // Copied into the handler by value because the loop variable is gone when poses arrive.
        // The shared table is captured by reference and lives until the test ends.
        const int self = side->id();
        side->network->player_pose.connect([&heard, self](int peer, glm::vec3, double) { heard[self].insert(peer); });
    }
    // A route names two peers joined by a colon, such as "2:3". Both directions are built, as a
    // and b each send and receive.
    const std::string ab = std::to_string(a.id()) + ":" + std::to_string(b.id());
    const std::string ba = std::to_string(b.id()) + ":" + std::to_string(a.id());
    ASSERT_TRUE(step_until([&] {
        for (Side* side : {&a, &b, &c}) {
            // Pushed again each time the condition is tried, so one pose that does not arrive
            // cannot stall the wait. The client's id and the frame count vary the point, with z
            // running from 0 to 49.
            side->network->push_local_pose({1.0 + side->id(), 0.25, server->tree.process_frames() % 50}, 0, 0);
        }
        return heard[a.id()].contains(b.id()) && heard[b.id()].contains(a.id());
    }));
    // c's poses reached the server, and were relayed to nobody.
    ASSERT_TRUE(pushed(c, {7, 0.252, 7}));
    // A reference to the server's live set, read again after b has left to see its routes removed.
    const auto& routes = server->network->_pose_sent;
    EXPECT_TRUE(routes.contains(ab) && routes.contains(ba));
    for (const std::string& route : routes) {
        EXPECT_TRUE(route == ab || route == ba) << route;
    }
    EXPECT_FALSE(heard[a.id()].contains(c.id()));
    EXPECT_FALSE(heard[b.id()].contains(c.id()));
    EXPECT_TRUE(heard[c.id()].empty());

    const int left = b.id();
    b.network->leave_game();
    ASSERT_TRUE(step_until([&] { return !server->network->players.contains(left); }));
    for (const std::string& route : routes) {
        // Each side of the colon is compared whole. A plain search for the id would also find 2
        // inside 12.
        const auto colon = route.find(':');
        EXPECT_NE(route.substr(0, colon), std::to_string(left)) << route;
        EXPECT_NE(route.substr(colon + 1), std::to_string(left)) << route;
    }
    EXPECT_FALSE(ledger().peer_accounts.contains(left)) << "the ledger forgets the leaver's sign-in";
}

} // namespace
