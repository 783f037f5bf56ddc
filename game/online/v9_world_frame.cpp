// V9World — the frame every side runs, paused or not: the ping, the client's resend and reserve stream, the
// server's autosave, and the checkpoint a player asks for when saving, backgrounding or leaving.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "addons/network/v7_network.h"
#include "engine/core/scene_tree.h"
#include "engine/net/multiplayer.h"
#include "game/battle/v49_battle_standin.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/online/v66_network.h"
#include "game/online/v71_durable.h"
#include "game/online/v9_world.h"
#include "game/online/v9_world_journal.h"
#include "game/player/player.h"
#include "game/server_ops/v45_production.h"
#include "game/server_ops/v67_release_standin.h"
#include "game/world/v47_rifts.h"
#include "game/world/world.h"

using engine::Variant;

namespace {

// Calls are registered and sent under this name, so both ends must use the same one.
constexpr const char* SINGLETON = "V9World";
// A stamp travels as one integer.
constexpr size_t PROBE_MAX_BYTES = 32;
constexpr size_t CHECKPOINT_MAX_BYTES = 16;
constexpr int PROBE_CHANNEL = 3;

// The one integer argument of a probe; false for anything else.
bool stamp_argument(const Variant& args, int64_t& stamp) {
    // The type must be an integer: 12.0 is refused as well as text.
    if (!args.is_array() || args.size() != 1 || !args[0].is_number_integer()) {
        return false;
    }
    stamp = args[0].get<int64_t>();
    return true;
}

// Probes may be lost: the next period sends a fresh one, so nothing is gained by resending an old
// stamp. The two directions differ only in who may call.
engine::net::CallConfig probe_config(engine::net::Authority authority) {
    engine::net::CallConfig config;
    config.authority = authority;
    config.channel = PROBE_CHANNEL;
    config.delivery = engine::net::Delivery::unreliable;
    config.max_bytes = PROBE_MAX_BYTES;
    return config;
}

} // namespace

// May be called again at any time: once frame_connected is set it returns at once. Until then a
// missing V7Network makes it wait for the node to enter the tree and try again.
void V9World::connect_frame() {
    engine::SceneTree* tree = get_tree();
    if (frame_connected || tree == nullptr) {
        return;
    }
    auto* network = tree->find<V7Network>();
    if (network == nullptr) {
        // The handler stays connected after it succeeds; later network nodes then stop at the
        // frame_connected test.
        tree->node_added.connect(life(), [this](engine::Node* node) {
            if (dynamic_cast<V7Network*>(node) != nullptr) {
                connect_frame();
            }
        });
        return;
    }
    frame_connected = true;
    // The heartbeat and the recovery snapshots run with the session.
    tree->service<V66Network>();
    // Each handler tests its own side before acting: _ping and _checkpoint run on the server,
    // _pong on a client.
    network->multiplayer.register_call(SINGLETON, "_ping", probe_config(engine::net::Authority::any_peer),
                                       [this](int sender, const Variant& args) {
                                           int64_t stamp = 0;
                                           if (is_server() && stamp_argument(args, stamp)) {
                                               _ping(sender, stamp);
                                           }
                                       });
    network->multiplayer.register_call(SINGLETON, "_pong", probe_config(engine::net::Authority::server),
                                       [this](int /*sender*/, const Variant& args) {
                                           int64_t stamp = 0;
                                           if (!is_server() && stamp_argument(args, stamp)) {
                                               _pong(stamp);
                                           }
                                       });
    engine::net::CallConfig checkpoint;
    checkpoint.authority = engine::net::Authority::any_peer;
    checkpoint.max_bytes = CHECKPOINT_MAX_BYTES;
    network->multiplayer.register_call(SINGLETON, "_checkpoint", checkpoint, [this](int sender, const Variant&) {
        if (is_server()) {
            _checkpoint(sender);
        }
    });
}

// Three clocks run side by side, each reset by its own job. Without an active session all are held
// at zero, so a new session starts with full periods.
void V9World::advance_frame(double delta) {
    engine::SceneTree* tree = get_tree();
    auto* network = engine::find<V7Network>(tree);
    if (network == nullptr || !network->active()) {
        ping_clock = save_clock = local_clock = 0.0;
        return;
    }
    // A negative delta counts as no time, so the clocks never run backwards.
    const double step = std::max(delta, 0.0);
    ping_clock += step;
    save_clock += step;
    local_clock += step;
    const bool server = network->multiplayer.is_server();

    if (ping_clock > PING_PERIOD_S) {
        ping_clock = 0.0;
        if (server) {
            ping_ms = 0.0;
        } else {
            // The stamp is this client's own clock and comes back unchanged in _pong, so the two
            // machines' clocks need not agree.
            const int64_t stamp = now_ms();
            if (auto* release = engine::find<V67Release>(tree)) {
                release->probe_sent(stamp);
            }
            network->multiplayer.call(engine::net::SERVER_ID, SINGLETON, "_ping", Variant::array({stamp}));
        }
    }
    // The pending request keeps its own send time, which each send restarts.
    if (profile_ready) {
        resend_pending();
    }
    if (server && prepared()) {
        const auto* production = engine::find<V45Production>(tree);
        const Variant no_config = Variant::object();
        // A missing setting gives the shortest period, and a configured one is held between the
        // two limits.
        const int64_t period = engine::clamped_int(
            engine::field(production != nullptr ? production->config : no_config, "autosave_seconds"), AUTOSAVE_MIN_S,
            AUTOSAVE_MAX_S, AUTOSAVE_MIN_S);
        const bool waited_out = save_clock >= AUTOSAVE_MOVING_LIMIT_S;
        // A due save waits while somebody is moving, but only until the clock reaches
        // AUTOSAVE_MOVING_LIMIT_S. The period must have passed in either case, and the clock
        // restarts only when a save is made.
        if (save_clock >= static_cast<double>(period) && (waited_out || !tree->service<V66Network>().any_moving())) {
            save_clock = 0.0;
            autosave();
        }
    }
    if (!server && local_clock >= SUPPLY_PERIOD_S) {
        // Reset before the conditions are tested, so a tick that falls in a rift transition or on
        // another map is skipped and the next comes a full period later.
        local_clock = 0.0;
        const auto* rifts = engine::find<V47Rifts>(tree);
        const auto* game = engine::find<Game>(tree);
        const auto* world_root = game != nullptr ? dynamic_cast<const QNWorld*>(game->world.get()) : nullptr;
        // With no V47Rifts in the tree there is no transition to wait for. The remaining tests
        // need a world on the "world" map with its player present.
        if (profile_ready && (rifts == nullptr || !rifts->transition_in_progress) && world_root != nullptr &&
            world_root->map_key == "world" && world_root->player.get() != nullptr) {
            stream_supplies();
        }
    }
}

void V9World::autosave() {
    // Between requests only the signed-in players' accounts change, by their poses: those are written.
    std::vector<std::string> online;
    for (const auto& [peer, id] : peer_accounts) {
        // Two peers may be bound to the same account; its row is asked for once. With nobody
        // signed in, nothing is written.
        if (std::find(online.begin(), online.end(), id) == online.end()) {
            online.push_back(id);
        }
    }
    if (!online.empty()) {
        persist_changes(v9_journal::account_rows(accounts, online, revision));
    }
}

// The ping also reports the sender to V45Production before the stamp goes back to that same peer.
void V9World::_ping(int peer, int64_t stamp) {
    engine::SceneTree* tree = get_tree();
    if (auto* production = engine::find<V45Production>(tree)) {
        production->touch(peer);
    }
    if (auto* network = engine::find<V7Network>(tree)) {
        network->multiplayer.call(peer, SINGLETON, "_pong", Variant::array({stamp}));
    }
}

// The round trip is measured on the client's clock alone: sent at 5000 and answered at 5080, it
// shows 80 ms. A stamp not older than now gives 0, and one older than PING_MAX_MS gives that
// maximum. The answer also renews last_server_contact.
void V9World::_pong(int64_t stamp) {
    engine::SceneTree* tree = get_tree();
    if (auto* release = engine::find<V67Release>(tree)) {
        release->probe_answered(stamp);
    }
    const int64_t now = now_ms();
    // Compared before subtracting: a stamp from far in the past or future would overflow the difference.
    if (stamp >= now) {
        ping_ms = 0.0;
    } else if (stamp < now - PING_MAX_MS) {
        ping_ms = static_cast<double>(PING_MAX_MS);
    } else {
        ping_ms = static_cast<double>(now - stamp);
    }
    if (auto* network = engine::find<V7Network>(tree)) {
        network->last_server_contact = now;
    }
}

// A client only asks, and _checkpoint does the work on the server. A player hosting the session is
// bound under SERVER_ID and is written directly, without the gap between requests.
void V9World::request_checkpoint() {
    engine::SceneTree* tree = get_tree();
    auto* network = engine::find<V7Network>(tree);
    if (network == nullptr || !network->active() || !profile_ready) {
        return;
    }
    if (!network->multiplayer.is_server()) {
        network->multiplayer.call(engine::net::SERVER_ID, SINGLETON, "_checkpoint", Variant::array());
        return;
    }
    const auto own = peer_accounts.find(engine::net::SERVER_ID);
    if (own == peer_accounts.end()) {
        return;
    }
    if (!checkpoint_in_battle(engine::net::SERVER_ID, own->second)) {
        persist_changes(v9_journal::account_rows(accounts, {own->second}, revision));
    }
}

// True means the checkpoint is dealt with and the caller must not write the account itself; that
// holds even if the queue did not take it. Outside a battle it returns false and the caller writes
// at once.
bool V9World::checkpoint_in_battle(int peer, const std::string& account_id) {
    engine::SceneTree* tree = get_tree();
    const auto* battle = engine::find<V49Battle>(tree);
    if (battle == nullptr || !battle->playing(peer)) {
        return false;
    }
    // A full queue takes nothing: the account's changes were written as they were applied, and the autosave
    // follows, so no blocking write is forced instead.
    if (auto* durable = engine::find<V71Durable>(tree)) {
        // The profile is sent from the callback handed to the queue, not here, so the caller must
        // not send it as well.
        durable->enqueue({account_id}, [this, peer] { _send_profile(peer); });
    }
    return true;
}

// The account comes from the peer's binding, never from the request, so a player can checkpoint
// only their own. A peer without a binding or a stored account is ignored.
void V9World::_checkpoint(int peer) {
    const auto bound = peer_accounts.find(peer);
    if (bound == peer_accounts.end() || !accounts.is_object() || !accounts.contains(bound->second)) {
        return;
    }
    const int64_t now = now_ms();
    const auto last = last_checkpoint.find(peer);
    // The gap is kept per peer. A request dropped here leaves the old time in place, so asking
    // often does not lengthen the wait.
    if (last != last_checkpoint.end() && now - last->second < CHECKPOINT_GAP_MS) {
        return;
    }
    // Noted before the battle test, so queued checkpoints count towards the gap like written ones.
    last_checkpoint[peer] = now;
    if (checkpoint_in_battle(peer, bound->second)) {
        return;
    }
    // The player's own account is written; the outcome is not the client's to know, the profile shows what
    // the server holds.
    persist_changes(v9_journal::account_rows(accounts, {bound->second}, revision));
    _send_profile(peer);
}
