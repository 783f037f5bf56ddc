// A personal host whose own player (peer 1) is signed in as ALICE inside an online session, so that a profile
// the server builds for it runs straight through the client's receipt.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "addons/network/v7_network.h"
#include "engine/core/scene_tree.h"
#include "engine/core/variant.h"
#include "game/battle/v49_battle_standin.h"
#include "game/core/game.h"
#include "game/online/online.h"
#include "game/online/v64_sessions.h"
#include "game/online/v9_world.h"
#include "tests/game_online/ledger_host.h"
#include "tests/support/ports.h"
#include "tests/support/test_env.h"

namespace testing_env {

// Brings up a listening host on top of the ledger fixture and leaves one peer with an account and
// a session, ready for a test to change. The base SetUp runs first, because the tree it builds is
// where the battle node, the network lookup and the online node belong. Tests then edit the record
// through account(), or call bind() again to start over from a fresh one.
class ProfileHostTest : public LedgerTest {
protected:
    static constexpr int OWN = 1;
    V7Network* network = nullptr;
    V49Battle* battle = nullptr;
    Game* game = nullptr;
    QNOnline* online = nullptr;

    void SetUp() override {
        LedgerTest::SetUp();
        battle = tree->add_autoload(std::make_unique<V49Battle>());
        network = tree->find<V7Network>();
        game = tree->find<Game>();
        // Each try picks a new port, since another process can take a free port between the pick
        // and the hosting; the loop ends once the network is active.
        for (int attempt = 0; attempt < 5 && !network->active(); ++attempt) {
            const int port = free_udp_port();
            ASSERT_GT(port, 0);
            ScopedEnv env("VMN_SERVER_PORT", std::to_string(port));
            network->host_game(false);
        }
        ASSERT_TRUE(network->active() && network->multiplayer.is_server());
        ASSERT_EQ(network->multiplayer.get_unique_id(), OWN);
        online = tree->root()->add_new<QNOnline>();
        online->in_session = true;
        bind(OWN, ALICE);
    }

    // A minimal well-formed account bound to the peer.
    void bind(int peer, const std::string& id) {
        // The whole record is replaced, so binding the same id again undoes a test's edits: coins,
        // for one, go back to 200.
        world->accounts[id] = engine::Variant{{"player_id", id.substr(0, 8)},
                                              {"display_name", "Ana"},
                                              {"inventory", {{"wood", 80}}},
                                              {"gear", engine::Variant::object()},
                                              {"equipped", engine::Variant::object()},
                                              {"weapons", engine::Variant::array({"sword", "bow"})},
                                              {"weapon", "bow"},
                                              {"coins", 200},
                                              {"seq", 0}};
        world->peer_accounts[peer] = id;
        auto& sessions = tree->service<V64Sessions>();
        // The peer's earlier session goes first, so a second bind starts from none.
        sessions.release(peer);
        ASSERT_TRUE(sessions.bind(peer, id, world->accounts[id]));
    }
    // Returned by reference, so an edit lands in the ledger's own record.
    engine::Variant& account(const std::string& id = ALICE) { return world->accounts[id]; }
};

} // namespace testing_env
