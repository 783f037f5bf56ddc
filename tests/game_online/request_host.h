// A personal host whose own player (peer 1) is ALICE, with BOB signed in as the remote peer 7 whose requests
// arrive through the transport's receive path, the journal cleared and the game's notices kept.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/net/multiplayer.h"
#include "game/online/v64_sessions.h"
#include "game/server_ops/v45_production.h"
#include "tests/game_online/profile_host.h"
#include "tests/support/event_journal.h"

namespace testing_env {

class RequestHostTest : public ProfileHostTest {
protected:
    static constexpr int REMOTE = 7;
    V45Production* production = nullptr;
    V44Rooms* rooms = nullptr;
    V64Sessions* sessions = nullptr;
    std::vector<std::string> notices;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ProfileHostTest::SetUp());
        production = tree->find<V45Production>();
        rooms = tree->find<V44Rooms>();
        sessions = &tree->service<V64Sessions>();
        network->players[OWN]["position"] = engine::Variant::array({0, 0, 0});
        bind(REMOTE, BOB);
        network->players[REMOTE] =
            engine::Variant{{"display_name", "Bob"}, {"position", engine::Variant::array({0, 0, 0})}};
        game->notice.connect(game->life(),
                             [this](const std::string& text, const std::string&) { notices.push_back(text); });
        // Every test starts past the spacing window of a first request.
        advance_ms(1000);
        clear_logged_events();
    }
    V71Durable* durable() { return tree->find<V71Durable>(); }
    void advance_ms(int64_t ms) { clock->advance_usec(ms * 1000); }
    // `_operation` of a peer as the transport brings it.
    void deliver(int peer, const engine::Variant& args) {
        const auto packet = engine::net::encode_call("V9World", "_operation", args);
        network->multiplayer.deliver(peer, 0, packet.data(), packet.size());
    }
    void send(int peer, int64_t seq, const std::string& kind, const engine::Variant& data = engine::Variant::object()) {
        deliver(peer, engine::Variant::array({seq, kind, data}));
    }
    // The answers given to one peer, in order.
    std::vector<V9World::Reply> replies_to(int peer) const {
        std::vector<V9World::Reply> out;
        for (const V9World::Reply& reply : world->replies) {
            if (reply.peer == peer) {
                out.push_back(reply);
            }
        }
        return out;
    }
    std::vector<LoggedEvent> logged(const std::string& event) const {
        std::vector<LoggedEvent> out;
        for (LoggedEvent& e : logged_events()) {
            if (e.event == event) {
                out.push_back(std::move(e));
            }
        }
        return out;
    }
    int64_t seq_of(const std::string& id) { return engine::int_field(account(id), "seq", -1); }
};

} // namespace testing_env
