// A headless game client installed on a device of its own, for end-to-end tests with several players. The
// per-user folder (the device credential, the resume secrets, the settings) is read from the environment, so it
// is this device's folder whenever its tree runs: two devices in one test process sign in as two accounts.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "addons/network/v7_network.h"
#include "engine/core/crypto.h"
#include "engine/core/scene_tree.h"
#include "game/core/game.h"
#include "game/online/online.h"
#include "game/online/v64_sessions.h"
#include "game/online/v9_world.h"
#include "game/player/player.h"
#include "game/root/singletons.h"
#include "game/ui/ui.h"
#include "game/world/world.h"
#include "tests/support/game_tree.h"
#include "tests/support/test_env.h"

namespace testing_env {

class OnlineDevice {
public:
    static constexpr double FRAME = 1.0 / 60.0;

    explicit OnlineDevice(const std::filesystem::path& home) : home_(home) {
        in_home([&] {
            tree_ = std::make_unique<engine::SceneTree>();
            singletons::add_all(*tree_);
        });
    }
    ~OnlineDevice() {
        in_home([&] { tree_.reset(); });
    }
    OnlineDevice(const OnlineDevice&) = delete;
    OnlineDevice& operator=(const OnlineDevice&) = delete;

    // Runs work with this device's folder as the per-user folder.
    template <typename F> void in_home(F&& work) {
        ScopedEnv env("QUARNEL_USER_DIR", home_.string());
        work();
    }

    engine::SceneTree& tree() { return *tree_; }
    V7Network& network() { return *tree_->find<V7Network>(); }
    V9World& ledger() { return *tree_->find<V9World>(); }
    int id() { return network().multiplayer.get_unique_id(); }
    // The account id a dedicated server gives this device's token.
    std::string account_id() {
        std::string id;
        in_home([&] { id = engine::sha256_hex(V9World::token()); });
        return id;
    }
    // Whether the server's slot for this client has completed its join, as the last profile says.
    bool join_complete() {
        return engine::text_field(tree_->service<V64Sessions>().local_session, "phase") == V64Sessions::JOIN_COMPLETE;
    }
    // The world root the game shows, or null before the player started.
    QNWorld* world() {
        const Game* game = tree_->find<Game>();
        return game != nullptr ? dynamic_cast<QNWorld*>(game->world.get()) : nullptr;
    }

    // A player starting the online session from the game, as the menu does: a world root, the screens and the
    // online session. Outside a frame the game's services find the tree made last, so this one is made current.
    void play_online(const std::string& address) {
        in_home([&] {
            const engine::SceneTree::Scope current(*tree_);
            Game* game = tree_->find<Game>();
            game->started = true;
            QNWorld* root = add_idle_world(*tree_);
            root->player->set_physics_process(false);
            tree_->root()->add_new<QNUI>();
            tree_->root()->add_new<QNOnline>()->begin(address);
        });
    }
    void step() {
        in_home([&] { tree_->step(FRAME); });
    }

private:
    std::filesystem::path home_;
    std::unique_ptr<engine::SceneTree> tree_;
};

// Steps every device until done() holds; false when the deadline passed first.
inline bool run_devices_until(const std::vector<OnlineDevice*>& devices, const std::function<bool()>& done,
                              std::chrono::seconds deadline = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        for (OnlineDevice* device : devices) {
            device->step();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The server's answer to one request of a device.
struct RequestReply {
    bool answered = false;
    bool ok = false;
    std::string message;
};

// Sends one request from device and steps the devices until its reply comes or the deadline passes.
inline RequestReply ask_server(const std::vector<OnlineDevice*>& devices, OnlineDevice& device, const std::string& kind,
                               const engine::Variant& data, std::chrono::seconds deadline = std::chrono::seconds(60)) {
    std::vector<RequestReply> replies;
    const auto connection =
        device.ledger().operation_finished.connect([&](int64_t, bool ok, const std::string& message) {
            replies.push_back({true, ok, message});
        });
    bool sent = false;
    device.in_home([&] { sent = device.ledger().request(kind, data); });
    if (sent) {
        run_devices_until(
            devices, [&] { return !replies.empty(); }, deadline);
    }
    device.ledger().operation_finished.disconnect(connection);
    return replies.empty() ? RequestReply{} : replies.front();
}

} // namespace testing_env
