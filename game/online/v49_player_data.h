// V49PlayerData — what other players may know about a player. The server builds a player's public state from the
// ledger account and the add-on's row only (never from what the client says; inventory, receipts and secrets stay
// out) and publishes it after a profile push when something public changed; each client merges it into its row of
// the player, guarded by serial and scene generation so that a late record cannot undo a newer one. It also turns a
// solo save into the login's campaign record and, on a personal host only, starts an account from one.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "engine/core/node.h"
#include "engine/core/signal.h"
#include "engine/core/variant.h"

class V7Network;

namespace engine {
class SceneTree;
}

class V49PlayerData : public engine::Node {
    BEHAVIOUR_CLASS(V49PlayerData, engine::Node)

    // The longest campaign record imported, as JSON characters.
    static constexpr size_t CAMPAIGN_CHARS = 30000;
    static constexpr int64_t MAX_GEAR_LEVEL = 3;
    static constexpr int64_t MAX_COINS = 1000000;
    static constexpr int64_t MAX_BULLION = 9999;
    static constexpr int64_t DEFAULT_COINS = 200;
    inline static const std::string RESERVED = "RESERVED";

    // Server: the publish counter, for the life of the process.
    int64_t serial = 0;
    // Server: the last record published per peer, without its serial; emptied when a session starts or ends.
    std::map<int, engine::Variant> published;

    // After a merge, and when a player leaves.
    engine::Signal<int> changed;

    // The peer's public state, or an empty object when it has no account or no row of the add-on.
    engine::Variant public_state(int peer);
    // Server, after every profile push: hands the state to the add-on when something public changed.
    void publish(int peer);
    // Server: the state of every signed-in player, to one peer that has just joined.
    void send_existing(int to);
    // Client (and a personal host's own side): merges a published record into the row of its player.
    void _state(int peer, const engine::Variant& value);

    // The campaign record of a solo save state, for the login.
    static engine::Variant campaign(const engine::Variant& state);
    // Starts an account from a login's campaign record; nothing on a production server or for a malformed record.
    void bootstrap(engine::Variant& account, const std::string& account_id, const engine::Variant& source);

    // Takes up the add-on's published records and session changes (once).
    void attach(V7Network& network);

protected:
    void _ready() override;

private:
    bool attached_ = false;
};
