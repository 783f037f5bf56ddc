// The real dedicated server and a headless game client on loopback, joined through a relay that can lose the
// way between them: a client whose connection ends on its own side joins again on its reconnection schedule and
// takes its account back, though the server holds the lost connection until its transport times it out and
// turns the first attempts away.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "addons/network/v7_network.h"
#include "engine/core/scene_tree.h"
#include "game/core/game.h"
#include "game/online/online.h"
#include "game/online/v9_world.h"
#include "game/player/player.h"
#include "game/ui/ui.h"
#include "game/world/world.h"
#include "tests/e2e/local_server.h"
#include "tests/support/game_tree.h"
#include "tests/support/udp_relay.h"

namespace {

using namespace std::chrono_literals;
using Reconnect = testing_env::LocalServerTest;

// Steps the tree by the time that really passed, so its retry timers keep the transports' time.
bool step_in_real_time(engine::SceneTree& tree, const std::function<bool()>& done, std::chrono::seconds deadline) {
    auto last = std::chrono::steady_clock::now();
    const auto end = last + deadline;
    while (!done()) {
        std::this_thread::sleep_for(10ms);
        const auto now = std::chrono::steady_clock::now();
        if (now > end) {
            return false;
        }
        tree.step(std::chrono::duration<double>(now - last).count());
        last = now;
    }
    return true;
}

TEST_F(Reconnect, AConnectionLostOnTheClientsSideIsTakenOverOnTheSchedule) {
    Game* game = client.find<Game>();
    game->started = true;
    QNWorld* world = testing_env::add_idle_world(client);
    ASSERT_NE(world->player.get(), nullptr);
    world->player->set_physics_process(false);
    client.root()->add_new<QNUI>();
    auto* online = client.root()->add_new<QNOnline>();
    std::vector<std::string> said;
    game->notice.connect([&](const std::string& text, const std::string&) { said.push_back(text); });
    const auto* ledger = client.find<V9World>();
    const auto online_again = [&] { return online->in_session && network->active() && ledger->profile_ready; };

    testing_env::UdpRelay relay(port);
    ASSERT_GT(relay.port(), 0);
    online->begin("127.0.0.1:" + std::to_string(relay.port()));
    ASSERT_TRUE(step_in_real_time(client, online_again, 20s)) << server->err();
    ASSERT_FALSE(ledger->held_resume().empty());

    // The way to the server is lost and the client's transport gives the connection up, as a device that lost
    // its network does long before the server's transport times the silent connection out. The client's last
    // words to the server are lost on the way too.
    relay.cut();
    network->multiplayer.server_disconnected.emit("");
    ASSERT_TRUE(step_in_real_time(
        client, [&] { return !network->active(); }, 5s));
    ASSERT_TRUE(online->in_session) << network->status_detail;
    EXPECT_EQ(network->status_detail, V7Network::LOST_REASON + " • încercarea 1 / 6");

    ASSERT_TRUE(step_in_real_time(
        client, [&] { return online_again() || !online->in_session; }, 60s));
    ASSERT_TRUE(online_again()) << "ended for good: " << network->status_detail;
    const std::string refused = V9World::CLOSE_OTHER_SESSION + " • încercarea ";
    const auto turned_away =
        std::count_if(said.begin(), said.end(), [&](const std::string& text) { return text.starts_with(refused); });
    EXPECT_GE(turned_away, 1) << "the server still held the lost connection when the client came back";
    EXPECT_EQ(online->reconnect_attempts, 0) << "the first profile ends the outage";
    EXPECT_EQ(network->connection_status, "Conectat");
    EXPECT_TRUE(server->running()) << server->err();
}

} // namespace
