// Fixture of the online suites that play on a personal host: an idle world root with the host's own player at
// the origin, signed in with its first profile, on a manual clock; rows of other players join its map.
#pragma once

#include <cmath>
#include <memory>
#include <string>

#include <glm/vec3.hpp>
#include <gtest/gtest.h>

#include "addons/network/v7_network.h"
#include "engine/core/clock.h"
#include "engine/core/scene_tree.h"
#include "game/core/game.h"
#include "game/core/v26_maps.h"
#include "game/core/v32_profile.h"
#include "game/online/online.h"
#include "game/online/v9_world.h"
#include "game/player/player.h"
#include "game/root/singletons.h"
#include "game/world/world.h"
#include "tests/support/game_tree.h"
#include "tests/support/ports.h"
#include "tests/support/test_env.h"

namespace testing_env {

class PersonalHostTest : public ::testing::Test {
protected:
    static constexpr double FRAME = 0.025;

    UserDir user_dir;
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
    std::unique_ptr<engine::SceneTree> tree;
    Game* game = nullptr;
    V7Network* network = nullptr;
    V9World* ledger = nullptr;
    QNWorld* world = nullptr;
    QNPlayer* player = nullptr;
    QNOnline* online = nullptr;
    int own = 0;
    std::string local_map;
    glm::vec3 base{0.0f}; // where the local player stands

    // What a suite adds to the tree before the host starts.
    virtual void before_hosting() {}

    void SetUp() override {
        tree = std::make_unique<engine::SceneTree>(engine::SceneTreeOptions{{}, true, clock});
        singletons::add_all(*tree);
        game = tree->find<Game>();
        network = tree->find<V7Network>();
        ledger = tree->find<V9World>();
        game->started = true;
        world = add_idle_world(*tree);
        player = world->player.get();
        ASSERT_NE(player, nullptr);
        player->set_physics_process(false);
        player->set_global_position({0, 0, 0});
        online = tree->root()->add_new<QNOnline>();
        before_hosting();
        for (int attempt = 0; attempt < 5 && !network->active(); ++attempt) {
            ScopedEnv env("VMN_SERVER_PORT", std::to_string(free_udp_port()));
            network->host_game(false);
        }
        ASSERT_TRUE(network->active());
        own = network->multiplayer.get_unique_id();
        // The host signs its own player in and sends it its profile: the player plays in the Nexus, which the
        // idle world root stands for, as a session's begin names it.
        QNV32Profile::nexus(game->state, 0, QNV32Profile::context(*game));
        online->in_session = true;
        for (int i = 0; i < 120 && !ledger->profile_ready; ++i) {
            frame();
        }
        ASSERT_TRUE(ledger->profile_ready);
        run(0.5);
        local_map = QNV26Maps::peer_key(QNV26Maps::session(*tree), own);
        base = player->global_position();
    }
    void TearDown() override {
        network->close();
        tree.reset();
    }

    void frame(double dt = FRAME) {
        clock->advance_usec(std::llround(dt * 1e6));
        tree->step(dt);
    }
    void run(double seconds) {
        for (double t = 0.0; t < seconds - 1e-9; t += FRAME) {
            frame();
        }
    }
    // A row of another player whose scene is loaded, in the local map, era and instance.
    engine::Variant& add_row(int peer, const glm::vec3& at, const engine::Variant& extra = engine::Variant::object()) {
        engine::Variant& row = network->players[peer];
        row = engine::Variant{{"position", engine::Variant::array({at.x, at.y, at.z})},
                              {"map", local_map},
                              {"era", 0},
                              {"join_phase", "JOIN_COMPLETE"},
                              {"data_ready", true},
                              {"display_name", "Ana"},
                              {"level", 12},
                              {"weapon", 0},
                              {"appearance", engine::Variant::object()}};
        for (const auto& [key, value] : extra.items()) {
            row[key] = value;
        }
        return row;
    }
    QNOnline::RemoteRecord* remote(int peer) {
        const auto found = online->remotes.find(peer);
        return found == online->remotes.end() ? nullptr : &found->second;
    }
};

} // namespace testing_env
