// The real dedicated server and headless game clients in this process, on loopback: players on one server see
// each other's joins complete, and a connection that went silent is replaced by a login of the same account,
// which takes the old session back.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "addons/network/v7_network.h"
#include "engine/core/scene_tree.h"
#include "game/online/v64_sessions.h"
#include "game/online/v66_network.h"
#include "game/online/v9_world.h"
#include "tests/e2e/local_server.h"
#include "tests/e2e/online_device.h"
#include "tests/support/test_env.h"

using namespace std::chrono_literals;
using engine::Variant;

namespace {

// A headless client on a device of its own (tests/e2e/online_device.h), which can also join the network
// without the game and keep its connection without running the game.
class Device : public testing_env::OnlineDevice {
public:
    using OnlineDevice::OnlineDevice;

    std::string session_id() { return engine::text_field(tree().service<V64Sessions>().local_session, "session_id"); }
    void join(const std::string& address) {
        in_home([&] {
            const engine::SceneTree::Scope current(tree());
            ASSERT_EQ(network().join_game(address), V7Network::OK);
        });
    }
    // Keeps the connection alive without running the game: no heartbeat, ping, pose or request is sent.
    void keep_silent() { network().multiplayer.poll(); }

    // Whether this client holds the other player's row with its data merged and its join complete.
    bool sees_joined(int other) {
        const auto row = network().players.find(other);
        return row != network().players.end() && engine::text_field(row->second, "join_phase") == "JOIN_COMPLETE" &&
               engine::field(row->second, "data_ready") == Variant(true);
    }
};

class OnlinePresence : public testing_env::LocalServerTest {
protected:
    static constexpr auto LONG_DEADLINE = 60s;

    std::string address() const { return "127.0.0.1:" + std::to_string(port); }

    static bool run_until(const std::vector<Device*>& devices, const std::function<bool()>& done,
                          std::chrono::seconds deadline = DEADLINE) {
        return testing_env::run_devices_until({devices.begin(), devices.end()}, done, deadline);
    }
};

TEST_F(OnlinePresence, TwoPlayersSeeEachOthersJoinComplete) {
    testing_env::TempDir first_home;
    testing_env::TempDir second_home;
    Device first(first_home.path());
    Device second(second_home.path());
    first.play_online(address());
    ASSERT_TRUE(run_until({&first}, [&] { return first.join_complete(); })) << server->err();
    second.play_online(address());

    ASSERT_TRUE(run_until({&first, &second}, [&] {
        return second.id() > 1 && first.sees_joined(second.id()) && second.sees_joined(first.id());
    })) << server->err();
    EXPECT_NE(first.id(), second.id());
    EXPECT_NE(first.session_id(), second.session_id()) << "two devices are two accounts";
    EXPECT_TRUE(server->running()) << server->err();
}

TEST_F(OnlinePresence, ASilentConnectionIsReplacedAndItsSessionTakenBack) {
    testing_env::TempDir home;
    Device stale(home.path());
    stale.join(address());
    ASSERT_TRUE(run_until({&stale}, [&] { return !stale.session_id().empty(); })) << server->err();
    const std::string old_session = stale.session_id();
    const int old_peer = stale.id();
    const auto silent_since = std::chrono::steady_clock::now();

    // While the old connection has been heard from lately, a second login of the account is refused.
    {
        Device early(home.path());
        std::vector<std::string> ended;
        early.network().session_ended.connect([&](const std::string& reason) { ended.push_back(reason); });
        early.join(address());
        ASSERT_TRUE(run_until({&early}, [&] {
            stale.keep_silent();
            return !ended.empty();
        })) << server->err();
        EXPECT_EQ(ended[0], V9World::CLOSE_OTHER_SESSION);
    }

    // The server's activity window passes with the connection up and nothing sent on it.
    while (std::chrono::steady_clock::now() - silent_since < std::chrono::milliseconds(V66Network::GRACE_MS) + 2s) {
        stale.keep_silent();
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_TRUE(stale.network().active()) << "the old connection is still up";

    Device fresh(home.path());
    fresh.join(address());
    ASSERT_TRUE(run_until(
        {&fresh},
        [&] {
            stale.keep_silent();
            return !fresh.session_id().empty();
        },
        LONG_DEADLINE))
        << server->err();
    EXPECT_NE(fresh.id(), old_peer);
    EXPECT_EQ(fresh.session_id(), old_session) << "the new slot takes the old session id back";
    EXPECT_TRUE(run_until({&stale}, [&] { return !stale.network().active(); })) << "the old connection is closed";
    EXPECT_TRUE(server->running()) << server->err();
}

} // namespace
