// V38Economy — the economy's own numbered request channel beside the ledger's: the client's one request in flight
// and its resend, and the server's guards, sequence numbers, rate limit, snapshot and rollback, durable write and
// answer. An error of a request kind rolls back the accounts it may change and the marketplace, so a purchase
// moves the buyer's coins and the seller's together or not at all.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "addons/network/v7_network.h"
#include "engine/core/json.h"
#include "engine/core/scene_tree.h"
#include "engine/core/utf8.h"
#include "engine/net/multiplayer.h"
#include "game/core/game.h"
#include "game/core/v26_maps.h"
#include "game/items/v38_economy.h"
#include "game/online/v9_world.h"
#include "game/online/v9_world_journal.h"

using engine::Variant;

namespace {

constexpr const char* SINGLETON = "V38Economy";
// Argument blocks taken off the wire: a request's data is held to its JSON size after decoding; a view holds at
// most a page of listings, the own listings and every sellable item.
constexpr size_t REQUEST_BYTES = size_t{16} << 10;
// Used for "_state" alone; the other calls keep the smaller request limit.
constexpr size_t VIEW_BYTES = size_t{512} << 10;

size_t json_length(const Variant& value) {
    return engine::utf8::length(engine::canonical_json(value));
}

// The upper bound is one below the maximum so that adding 1 to the result cannot overflow.
int64_t seq_field(const Variant& record, const char* key) {
    return engine::clamped_int(engine::field(record, key), 0, INT64_MAX - 1, 0);
}

V9World* ledger_of(engine::SceneTree* tree) {
    return engine::find<V9World>(tree);
}

// The accounts a request may change: the requester's, and for a purchase or a withdrawal the listing owner's.
// Copying only these keeps a request all-or-nothing without copying (and comparing) the whole table.
std::vector<std::string> touched_accounts(const V9World& world, const std::string& requester, const std::string& kind,
                                          const Variant& data) {
    // Every id in this list must have an account, because Snapshot dereferences the lookup without
    // a test. The requester's is checked by handle beforehand, the owner's right here.
    std::vector<std::string> ids{requester};
    if (kind == "buy" || kind == "cancel") {
        const Variant& listing =
            engine::field(engine::field(world.v38_market, "listings"), engine::text_field(data, "id"));
        const std::string owner = engine::text_field(listing, "owner");
        // A requester acting on their own listing is not added twice. An owner without an account
        // is left out.
        if (!owner.empty() && owner != requester && world.find_account(owner) != nullptr) {
            ids.push_back(owner);
        }
    }
    return ids;
}

// Holds full copies of the touched accounts and the whole marketplace, so it has to be built
// before mutate runs. Anything mutate changed in another account would be neither restored nor
// saved.
struct Snapshot {
    std::vector<std::pair<std::string, Variant>> accounts;
    Variant market;

    Snapshot(const V9World& world, const std::vector<std::string>& ids) : market(world.v38_market) {
        for (const std::string& id : ids) {
            accounts.emplace_back(id, *world.find_account(id));
        }
    }
    // It only copies out of the snapshot, so it can run twice for one request: once when mutate
    // fails and again when saving fails. Accounts are assigned in place, and one that no longer
    // exists is skipped.
    void restore(V9World& world) const {
        for (const auto& [id, account] : accounts) {
            if (Variant* live = world.find_account(id)) {
                *live = account;
            }
        }
        world.v38_market = market;
    }
};

bool connected(const V7Network& network, int peer) {
    const std::vector<int> peers = network.multiplayer.get_peers();
    return std::find(peers.begin(), peers.end(), peer) != peers.end();
}

} // namespace

// Has the same keys as a view built by the server, so readers find each of them before the first
// one arrives. The empty progress matters: it is how connect_wire tells that no view has come yet.
Variant V38Economy::start_view() {
    return Variant{{"listings", Variant::array()},
                   {"mine", Variant::array()},
                   {"sellable", Variant::array()},
                   {"returns", Variant::array()},
                   {"log", Variant::array()},
                   {"progress", Variant::object()},
                   {"feed", Variant::array()},
                   {"pages", 1},
                   {"page", 0},
                   {"coins", 0},
                   {"seq", 0}};
}

void V38Economy::_ready() {
    // Resending and publishing have to go on while the tree is paused.
    set_process_mode(engine::ProcessMode::Always);
    set_process(true);
    connect_wire();
}

// False also when there is no network or no active session, so callers that need to tell a client
// from an offline game test active() as well.
bool V38Economy::is_server() const {
    const auto* network = engine::find<V7Network>(get_tree());
    return network != nullptr && network->active() && network->multiplayer.is_server();
}

int64_t V38Economy::now_ms() const {
    return get_tree() != nullptr ? get_tree()->clock().ticks_msec() : 0;
}

void V38Economy::connect_wire() {
    engine::SceneTree* tree = get_tree();
    // The flag makes repeated calls harmless, which matters because the node_added handler below
    // stays connected and may call this again. Registering twice would double the signal handlers.
    if (wire_connected || tree == nullptr) {
        return;
    }
    auto* network = tree->find<V7Network>();
    if (network == nullptr) {
        // The add-on comes after the economy among the services; it is taken up as it arrives.
        tree->node_added.connect(life(), [this](engine::Node* node) {
            if (dynamic_cast<V7Network*>(node) != nullptr) {
                connect_wire();
            }
        });
        return;
    }
    wire_connected = true;
    // Requests and filter changes may come from any peer, while replies and views are taken only
    // from the server. The handlers also test is_server(), so each side acts only on the calls
    // meant for it.
    engine::net::CallConfig from_any;
    from_any.authority = engine::net::Authority::any_peer;
    from_any.max_bytes = REQUEST_BYTES;
    engine::net::CallConfig from_server;
    from_server.authority = engine::net::Authority::server;
    from_server.max_bytes = REQUEST_BYTES;
    network->multiplayer.register_call(SINGLETON, "_request", from_any, [this](int sender, const Variant& args) {
        // The types are checked before the get calls, which rely on them; a call of another shape
        // is dropped without an answer.
        if (is_server() && args.is_array() && args.size() == 3 && args[0].is_number_integer() && args[1].is_string() &&
            args[2].is_object()) {
            handle(sender, engine::clamped_int(args[0], INT64_MIN, INT64_MAX, 0), args[1].get<std::string>(), args[2]);
        }
    });
    network->multiplayer.register_call(SINGLETON, "_reply", from_server, [this](int, const Variant& args) {
        if (!is_server() && args.is_array() && args.size() == 3 && args[0].is_number_integer() &&
            args[1].is_boolean() && args[2].is_string()) {
            _reply(engine::clamped_int(args[0], 0, INT64_MAX, 0), args[1].get<bool>(), args[2].get<std::string>());
        }
    });
    network->multiplayer.register_call(SINGLETON, "_view", from_any, [this](int sender, const Variant& args) {
        if (is_server() && args.is_array() && args.size() == 1 && args[0].is_object()) {
            _view(sender, args[0]);
        }
    });
    // Copied from the server-only settings, so just the size limit differs.
    engine::net::CallConfig state_call = from_server;
    state_call.max_bytes = VIEW_BYTES;
    network->multiplayer.register_call(SINGLETON, "_state", state_call, [this](int, const Variant& args) {
        if (!is_server() && args.is_array() && args.size() == 1 && args[0].is_object()) {
            _state(args[0]);
        }
    });
    network->session_ended.connect(life(), [this](const std::string&) { reset(); });
    network->player_left.connect(life(), [this](int peer) { forget(peer); });
    if (auto* world = ledger_of(tree)) {
        // The first view comes at once when the profile arrives.
        world->profile_received.connect(life(), [this, world] {
            const Variant& progress = engine::field(state, "progress");
            // Every view built by the server puts "login" into progress, so an empty one means
            // that none has arrived. Later profiles therefore do not ask again.
            if (!is_server() && world->profile_ready && (!progress.is_object() || progress.empty())) {
                if (auto* net = engine::find<V7Network>(get_tree())) {
                    net->multiplayer.call(engine::net::SERVER_ID, SINGLETON, "_view", Variant::array({query}));
                }
            }
        });
    }
}

// Clears the server's and the client's side alike. A digest left over would hold back the first
// view of a new session if it were equal, and a pending request left over would block every new
// one.
void V38Economy::reset() {
    filters.clear();
    hashes.clear();
    cooldowns.clear();
    view_cooldowns.clear();
    pending = Variant();
    retry = 0.0;
    state = start_view();
    updated.emit();
}

// Dropping the digest means that a peer coming back under the same id gets a full view again.
void V38Economy::forget(int peer) {
    filters.erase(peer);
    hashes.erase(peer);
    cooldowns.erase(peer);
    view_cooldowns.erase(peer);
}

// ------------------------------------------------------------------------------------------------ client

int64_t V38Economy::request(const std::string& kind, const Variant& data) {
    engine::SceneTree* tree = get_tree();
    const auto* network = engine::find<V7Network>(tree);
    const V9World* world = ledger_of(tree);
    // Only one request may be in flight; a second one gets -1 and is not queued. The profile must
    // have arrived, since the sequence number is derived from it.
    if (network == nullptr || !network->active() || world == nullptr || !world->profile_ready || !pending.is_null()) {
        return -1;
    }
    // The server accepts only its stored number plus one. Profile and view arrive separately and
    // either may be the newer, so the larger counts: profile 7 and view 8 give 9.
    const int64_t seq = std::max(seq_field(world->profile, "v38_seq"), seq_field(state, "seq")) + 1;
    pending = Variant{{"seq", seq}, {"kind", kind}, {"data", data.is_object() ? data : Variant::object()}};
    retry = 0.0;
    send_pending();
    // The local number is returned because on the host pending may already have been cleared by
    // the answer.
    return seq;
}

void V38Economy::send_pending() {
    // The record is copied first: on the host the answer clears `pending` while it is handled.
    const Variant sending = pending;
    const int64_t seq = engine::int_field(sending, "seq");
    const std::string kind = engine::text_field(sending, "kind");
    // The host handles its own request directly, and its answer arrives before this call returns.
    // A client's resend carries the same number, which lets handle recognise it.
    if (is_server()) {
        handle(engine::net::SERVER_ID, seq, kind, engine::field(sending, "data"));
    } else if (auto* network = engine::find<V7Network>(get_tree())) {
        network->multiplayer.call(engine::net::SERVER_ID, SINGLETON, "_request",
                                  Variant::array({seq, kind, engine::field(sending, "data")}));
    }
}

void V38Economy::_reply(int64_t seq, bool ok, const std::string& message) {
    // Only the answer to the current request clears it; a late answer to an earlier number leaves
    // it in flight. Clearing before the signal lets a listener send the next request at once.
    if (!pending.is_null() && engine::int_field(pending, "seq") == seq) {
        pending = Variant();
    }
    replied.emit(seq, ok, message);
    if (!ok) {
        if (auto* game = engine::find<Game>(get_tree())) {
            game->say(message);
        }
    }
}

void V38Economy::refresh(const Variant& data) {
    if (data.is_object()) {
        // Given keys overwrite those in query and the rest stay, so turning a page keeps the
        // chosen category and rarity.
        for (const auto& [key, value] : data.items()) {
            query[key] = value;
        }
    }
    auto* network = engine::find<V7Network>(get_tree());
    if (network == nullptr || !network->active()) {
        return;
    }
    if (is_server()) {
        // The host's query becomes its filter without passing through _view; publish then delivers
        // the view if it changed.
        filters[engine::net::SERVER_ID] = query;
        publish(engine::net::SERVER_ID);
    } else {
        network->multiplayer.call(engine::net::SERVER_ID, SINGLETON, "_view", Variant::array({query}));
    }
}

void V38Economy::_state(const Variant& view) {
    state = view;
    updated.emit();
}

void V38Economy::_process(double delta) {
    const auto* network = engine::find<V7Network>(get_tree());
    if (network == nullptr || !network->active()) {
        return;
    }
    if (is_server()) {
        clock += delta;
        if (clock >= PUBLISH_S) {
            // Set to zero instead of reduced by the interval, so one long frame causes a single
            // publish and not several in a row.
            clock = 0.0;
            publish();
        }
        return;
    }
    if (pending.is_null()) {
        return;
    }
    retry += delta;
    // Resending goes on until an answer clears pending or the session is reset.
    if (retry >= RESEND_S) {
        retry = 0.0;
        send_pending();
    }
}

// ------------------------------------------------------------------------------------------------ server

void V38Economy::reply(int peer, int64_t seq, bool ok, const std::string& message) {
    // The oldest answer is removed before the new one is added, so no more than REPLIES_KEPT are
    // held.
    if (replies.size() >= REPLIES_KEPT) {
        replies.erase(replies.begin());
    }
    replies.push_back({peer, seq, ok, message});
    if (peer == engine::net::SERVER_ID) {
        _reply(seq, ok, message);
        return;
    }
    auto* network = engine::find<V7Network>(get_tree());
    // An answer to a peer that has left is dropped. The outcome of a saved request also stands in
    // the account, where a resend finds it.
    if (network != nullptr && connected(*network, peer)) {
        network->multiplayer.call(peer, SINGLETON, "_reply", Variant::array({seq, ok, message}));
    }
}

void V38Economy::handle(int peer, int64_t seq, const std::string& kind, const Variant& data) {
    engine::SceneTree* tree = get_tree();
    auto* network = engine::find<V7Network>(tree);
    V9World* world = ledger_of(tree);
    if (tree == nullptr || network == nullptr || world == nullptr || !is_server()) {
        return;
    }
    // An oversized request, or one from a peer without a player row or account, is dropped without
    // an answer. Later steps rely on the account found here.
    if (json_length(data) > REQUEST_DATA_MAX || !network->players.contains(peer) || world->account(peer) == nullptr) {
        return;
    }
    const std::string map = QNV26Maps::peer_key(QNV26Maps::session(*tree), peer);
    if (map == "colosseum" || map == "castle_siege") {
        // Refused before any number is stored, so the client's next request uses the same sequence
        // number again.
        reply(peer, seq, false, map == "colosseum" ? COLOSSEUM_CLOSED : SIEGE_CLOSED);
        return;
    }
    const int64_t old = engine::clamped_int(engine::field(*world->account(peer), "v38_seq"), 0, INT64_MAX - 1, 0);
    // With 5 stored, 6 is carried out, 5 gets its recorded result again without running twice, 4
    // is answered as not ok, and 7 is ignored. Repeats are answered ahead of the rate limit, so a
    // resend is not refused as too fast.
    if (seq <= old) {
        const Variant& account = *world->account(peer);
        // Profile and view go out before the answer, so the client knows the current sequence
        // number when it becomes free to send again.
        world->_send_profile(peer);
        publish(peer);
        reply(peer, seq, seq == old && engine::bool_field(account, "v38_last_ok"),
              engine::text_field(account, "v38_last_message", STALE));
        return;
    }
    if (seq != old + 1) {
        return;
    }
    const int64_t now = now_ms();
    // A refusal here neither stores the number nor restarts the waiting time, so the same number
    // can be used again once REQUEST_SPACING_MS has passed since the last request let through.
    if (const auto last = cooldowns.find(peer); last != cooldowns.end() && now - last->second < REQUEST_SPACING_MS) {
        reply(peer, seq, false, TOO_FAST);
        return;
    }
    // Set before the request runs, so one that fails counts towards the limit too.
    cooldowns[peer] = now;

    const std::string requester = world->peer_accounts[peer];
    const std::vector<std::string> touched = touched_accounts(*world, requester, kind, data);
    const Snapshot before(*world, touched);
    // An empty string means success; any other text is the reason, which is stored and sent to the
    // player.
    const std::string error = mutate(peer, *world->account(peer), kind, data);
    if (!error.empty()) {
        before.restore(*world);
    }
    // Written after the rollback, so a failed request also uses up its number and its resend gets
    // the stored error instead of a second attempt.
    Variant& account = *world->account(peer);
    account["v38_seq"] = seq;
    account["v38_last_ok"] = error.empty();
    account["v38_last_message"] = error.empty() ? std::string(CONFIRMED) : error;

    Variant changes = v9_journal::account_rows(world->accounts, touched, world->revision);
    // The marketplace joins the account rows in one set of changes, so coins and listings are
    // handed to persist_changes together.
    changes["set"]["v38_market"] = world->v38_market;
    if (!world->persist_changes(changes)) {
        // This takes back the sequence number as well, so memory matches what was last saved and
        // the client's next request may use the same number.
        before.restore(*world);
        reply(peer, seq, false, SAVE_FAILED);
        return;
    }
    world->_send_profile(peer);
    // Covers a listing owner who is online: a peer bound to a touched account gets a new profile
    // only if that account really changed. After a rollback it equals its copy, so nothing is
    // sent.
    for (const auto& [id, was] : before.accounts) {
        const Variant* now_account = world->find_account(id);
        for (const auto& [other, bound] : world->peer_accounts) {
            if (bound == id && other != peer && connected(*network, other) && now_account != nullptr &&
                was != *now_account) {
                world->_send_profile(other);
            }
        }
    }
    // Every peer is considered because a trade changes what others see in the marketplace; the
    // digest test keeps unchanged views from being sent.
    publish();
    reply(peer, seq, error.empty(), engine::text_field(*world->account(peer), "v38_last_message"));
    if (error.empty() && kind == "cosmetic") {
        network->publish_owned_appearance(peer);
    }
}

void V38Economy::_view(int peer, const Variant& data) {
    V9World* world = ledger_of(get_tree());
    if (world == nullptr || json_length(data) > VIEW_DATA_MAX || world->account(peer) == nullptr) {
        return;
    }
    const int64_t now = now_ms();
    // A filter change that comes too soon is dropped without an answer and does not restart the
    // waiting time.
    if (const auto last = view_cooldowns.find(peer);
        last != view_cooldowns.end() && now - last->second < VIEW_SPACING_MS) {
        return;
    }
    view_cooldowns[peer] = now;
    const std::string category = engine::text_field(data, "category", "All");
    const std::string rarity = engine::text_field(data, "rarity", "All");
    const bool known_category = std::find(CATEGORIES.begin(), CATEGORIES.end(), category) != CATEGORIES.end();
    const bool known_rarity = std::find(RARITIES.begin(), RARITIES.end(), rarity) != RARITIES.end();
    // Rebuilt from three known keys, so nothing else a peer sends is kept. An unknown category or
    // rarity becomes "All", and view_of later limits the page to those that exist.
    filters[peer] = Variant{{"category", known_category ? category : "All"},
                            {"rarity", known_rarity ? rarity : "All"},
                            {"page", engine::clamped_int(engine::field(data, "page"), 0, MAX_PAGE, 0)}};
    publish(peer);
}
