// A dedicated host on an injected clock whose clients are rows in the add-on's table, logging in through the
// transport's receive path as a remote client would.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "engine/core/crypto.h"
#include "engine/net/multiplayer.h"
#include "game/core/game.h"
#include "game/items/v20_progress.h"
#include "game/server_ops/v45_production.h"
#include "tests/game_online/ledger_host.h"

namespace testing_env {

// A device token of 64 hex digits, one per number.
inline std::string device_token(int n) {
    return engine::sha256_hex("device " + std::to_string(n));
}

class AuthTest : public LedgerTest {
protected:
    V7Network* network = nullptr;
    V45Production* production = nullptr;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(LedgerTest::SetUp());
        tree->step(0.0);
        ASSERT_NO_FATAL_FAILURE(host());
        network = tree->find<V7Network>();
        production = tree->find<V45Production>();
    }
    // A client that said hello: its row in the add-on's table.
    void arrive(int peer, const std::string& name = "Ana") {
        network->players[peer] =
            engine::Variant{{"display_name", name}, {"position", engine::Variant::array({0, 0, 0})}};
    }
    engine::Variant passport() const { return QNV20Progress::passport(tree->find<Game>()->state); }
    // The client's `_auth` as the transport brings it.
    void send(int peer, const engine::Variant& args) {
        const auto packet = engine::net::encode_call("V9World", "_auth", args);
        network->multiplayer.deliver(peer, 0, packet.data(), packet.size());
    }
    void login(int peer, const std::string& token, const std::string& resume = "",
               const engine::Variant& solo = engine::Variant::object()) {
        send(peer, engine::Variant::array({token, passport(), resume, solo}));
    }
    engine::Variant& account_of(const std::string& token) { return world->accounts[engine::sha256_hex(token)]; }
    bool bound(int peer) const { return world->peer_accounts.contains(peer); }
    std::string last_refusal(int peer) const {
        for (auto it = world->login_refusals.rbegin(); it != world->login_refusals.rend(); ++it) {
            if (it->peer == peer) {
                return it->text;
            }
        }
        return "";
    }
    void advance_ms(int64_t ms) { clock->advance_usec(ms * 1000); }
};

} // namespace testing_env
