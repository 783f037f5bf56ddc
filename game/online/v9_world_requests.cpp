// V9World — the numbered request protocol: the client's one request in flight and its resend, and the
// server's checks, backups, bag rule and answer for each request, with one durable write for a frame's batch.
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "addons/network/v7_network.h"
#include "engine/core/json.h"
#include "engine/core/scene_tree.h"
#include "engine/core/utf8.h"
#include "engine/net/multiplayer.h"
#include "game/arena/v10_arena_standin.h"
#include "game/battle/v49_battle_standin.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/v26_maps.h"
#include "game/online/v33_social_standin.h"
#include "game/online/v44_rooms_standin.h"
#include "game/online/v64_sessions.h"
#include "game/online/v71_durable.h"
#include "game/online/v9_world.h"
#include "game/online/v9_world_journal.h"
#include "game/player/player.h"
#include "game/raids/v24_return_standin.h"
#include "game/scenery/v39_nexus.h"
#include "game/server_ops/v45_production.h"
#include "game/vehicles/v46_elevator.h"

using engine::Variant;

namespace {

// Both calls are registered and sent under this name, so the client and the server have to agree
// on it.
constexpr const char* SINGLETON = "V9World";
// A peer that never sent a request counts as having sent one this long before the clock's start.
constexpr int64_t NO_REQUEST_MS = -1000;

void log(engine::SceneTree* tree, const std::string& event, const Variant& context) {
    if (auto* production = engine::find<V45Production>(tree)) {
        production->log_event(event, context);
    }
}

// Cuts a kind or message for the log, since the kind text comes from the client and its length is
// not limited otherwise.
std::string first(std::string_view text, size_t count) {
    return std::string(engine::utf8::prefix(text, count));
}

// Characters of a value as JSON text.
size_t json_length(const Variant& value) {
    return engine::utf8::length(engine::to_json(value));
}

// The number of the last request applied to the account. An account without one reads as 0, so its
// first request must carry number 1.
int64_t account_seq(const Variant& account) {
    return engine::clamped_int(engine::field(account, "seq"), 0, INT64_MAX, 0);
}

bool one_of(std::string_view kind, std::initializer_list<std::string_view> kinds) {
    for (const std::string_view k : kinds) {
        if (kind == k) {
            return true;
        }
    }
    return false;
}

// Kinds whose change can reach accounts other than the sender's. For these the whole accounts
// table is copied and compared. A kind left out has only the sender's row journaled and restored,
// so a change it made to another account would be neither saved with the request nor undone.
bool backs_up_all_accounts(std::string_view kind) {
    return kind.starts_with("v52_") || kind.starts_with("v39_") || kind.starts_with("v44_") || kind == "v33_pickup";
}

// Kinds for which take_backup also copies the vehicles. Lift requests are not listed, because
// their elevator state is copied by its own prefix check.
bool moves_vehicles(std::string_view kind) {
    return one_of(kind, {"v33_mount", "v33_dismount", "v33_recover", "v48_passenger"});
}

// After one of these is committed, the player's era, map and position are sent out to the clients.
// A new kind that moves a player needs an entry here, or committed_effects sends neither _show_era
// nor _warp_player for it.
bool is_travel(std::string_view kind) {
    return one_of(kind, {"v55_enter",        "v55_exit",         "v55_respawn",     "v33_recover",     "v52_enter",
                         "v52_exit",         "v52_respawn",      "v51_start",       "v51_exit",        "v43_enter",
                         "v43_exit",         "v39_hub",          "v38_arena_gate",  "v37_join_friend", "v33_mount",
                         "v48_passenger",    "v33_dismount",     "v33_lift_finish", "v32_nexus",       "v27_restart",
                         "v27_checkpoint",   "arena_leave",      "v26_mount",       "v26_dismount",    "travel",
                         "raid_enter",       "v23_enter",        "v23_leave",       "v25_sky_enter",   "v25_sky_leave",
                         "v30_escape_enter", "v31_school_enter", "raid_exit"});
}

// Kinds after which the other connected accounts holding a return ticket are sent their profile
// again.
bool refreshes_course_rosters(std::string_view kind) {
    return one_of(kind,
                  {"v30_escape_enter", "v31_school_enter", "v30_escape_ready", "v31_school_ready", "v25_sky_enter",
                   "v25_sky_ready", "v23_enter", "v24_ready", "v27_restart", "arena_leave", "raid_exit"});
}

bool changes_appearance(std::string_view kind) {
    return one_of(kind, {"equip", "upgrade", "craft_gear", "v22_form", "v22_gear", "v46_cosmetic", "v61_equip_set",
                         "v823_loadout"});
}

// A held weapon the network add-on lists is told to every client when the player's row holds another.
void show_weapon(V7Network& network, int peer, const std::string& weapon) {
    // The network add-on speaks of weapons by their index in WEAPONS, so a name missing from that
    // list cannot be announced and is skipped.
    const auto at = std::find(network.WEAPONS.begin(), network.WEAPONS.end(), weapon);
    if (at == network.WEAPONS.end()) {
        return;
    }
    const int index = static_cast<int>(at - network.WEAPONS.begin());
    const auto row = network.players.find(peer);
    // The fallback of -1 matches no index, so a row without a weapon field is still announced,
    // even for the weapon at index 0.
    if (row != network.players.end() && engine::int_field(row->second, "weapon", -1) == index) {
        return;
    }
    network._accept_weapon(peer, index);
}

// These reports pass by the holding queue and have their own size limit, checked before the peer's
// account is looked up.
bool is_scene_report(std::string_view kind) {
    return kind.starts_with("v64_scene_");
}

bool changes_world(std::string_view kind) {
    return one_of(kind, {"build", "remove", "door", "repair", "storage", "gather"});
}

// Deep copies of everything a request of this kind may change, put back whole when it must not stand.
struct Backup {
    std::string account_id;
    int peer = 0;
    Variant account;
    // Empty when the player's network row had no mana at the time, in which case restore erases
    // the field instead of writing a value.
    std::optional<Variant> mana;
    Variant structures;
    Variant gathered;
    Variant claimed;
    Variant raids;
    // Filled for the kinds named by backs_up_all_accounts. Otherwise the single account row above
    // is the copy that restore uses.
    std::optional<Variant> accounts;
    std::optional<Variant> rooms;
    std::optional<Variant> nexus;
    std::optional<Variant> vehicles;
    std::optional<Variant> elevator;
};

} // namespace

// ------------------------------------------------------------------------------------------------ client

bool V9World::request(const std::string& kind, const Variant& data) {
    // Only one request may be in flight: a second one is refused with a message until a profile
    // confirms the first. A return of true means the request was sent, not that it was accepted;
    // the outcome arrives later through _reply.
    engine::SceneTree* tree = get_tree();
    const auto* network = engine::find<V7Network>(tree);
    auto* game = engine::find<Game>(tree);
    if (!profile_ready || network == nullptr || !network->active()) {
        if (game != nullptr) {
            game->say(AWAIT_PROFILE);
        }
        return false;
    }
    if (!pending.is_null()) {
        if (game != nullptr) {
            game->say(PREVIOUS_PENDING);
        }
        return false;
    }
    // The server takes only the number right after the last applied one, so a profile at 41 makes
    // this request 42. Clamping to INT64_MAX - 1 keeps the added 1 from overflowing.
    const int64_t seq = engine::clamped_int(engine::field(profile, "seq"), 0, INT64_MAX - 1, 0) + 1;
    pending = Variant{{"seq", seq}, {"kind", kind}, {"data", data.is_object() ? data : Variant::object()}};
    // send_pending reads its record by reference while confirm_pending may reset pending, so a
    // separate copy is passed.
    const Variant sending = pending;
    send_pending(sending);
    return true;
}

// First sends and resends both come through here with the number unchanged. That makes a resend
// harmless: if the server has already applied the number, it answers from the stored outcome and
// does not run the request twice.
void V9World::send_pending(const Variant& record) {
    engine::SceneTree* tree = get_tree();
    auto* network = engine::find<V7Network>(tree);
    const int64_t seq = engine::int_field(record, "seq");
    const std::string kind = engine::text_field(record, "kind");
    const Variant& data = engine::field(record, "data");
    pending_sent_ms = now_ms();
    if (sent.size() >= SENT_KEPT) {
        sent.erase(sent.begin());
    }
    sent.push_back({seq, kind, data});
    // On the server the player's own request runs directly as SERVER_ID. It skips the registered
    // call and with it the queue of held requests.
    if (is_server()) {
        _operate(engine::net::SERVER_ID, seq, kind, data);
    } else if (network != nullptr) {
        network->multiplayer.call(engine::net::SERVER_ID, SINGLETON, "_operation", Variant::array({seq, kind, data}));
    }
}

// The wait is counted from the latest send, and send_pending restarts it, so an unconfirmed
// request goes out again once per interval.
void V9World::resend_pending() {
    if (!profile_ready || pending.is_null() || now_ms() - pending_sent_ms <= RESEND_AFTER_MS) {
        return;
    }
    const Variant sending = pending;
    send_pending(sending);
}

// A profile at or past the pending number proves that the server has applied it: with 42 pending,
// a profile at 41 changes nothing and one at 42 clears it. _reply does not clear it, so a request
// refused without using up its number, such as during maintenance, is sent again by
// resend_pending.
void V9World::confirm_pending(int64_t profile_seq) {
    if (!pending.is_null() && engine::int_field(pending, "seq") <= profile_seq) {
        pending = Variant();
    }
}

// Listeners hear of both outcomes, while only a refusal is shown to the player as a message.
void V9World::_reply(int64_t seq, bool ok, const std::string& message) {
    operation_finished.emit(seq, ok, message);
    if (!ok) {
        if (auto* game = engine::find<Game>(get_tree())) {
            game->say(message);
        }
    }
}

void V9World::connect_requests() {
    auto* network = engine::find<V7Network>(get_tree());
    if (network == nullptr) {
        return;
    }
    engine::net::CallConfig operation;
    // Any client may call this, so the role, the argument types and later the account are all
    // checked on arrival.
    operation.authority = engine::net::Authority::any_peer;
    operation.max_bytes = OPERATION_MAX_BYTES;
    network->multiplayer.register_call(SINGLETON, "_operation", operation, [this](int sender, const Variant& args) {
        if (!is_server()) {
            return;
        }
        // The types are tested here because the code below indexes the array and reads its values
        // without further checks.
        const bool well_formed = args.is_array() && args.size() == 3 && args[0].is_number_integer() &&
                                 args[1].is_string() && args[2].is_object();
        if (!well_formed) {
            log(get_tree(), "invalid_server_request", Variant{{"peer", sender}, {"stage", "arguments"}});
            return;
        }
        const int64_t seq = engine::clamped_int(args[0], INT64_MIN, INT64_MAX, 0);
        std::string kind = args[1].get<std::string>();
        // While requests are held they queue in arrival order with the time they were read. The
        // spacing rule later uses that time, so applying them together does not make them look too
        // close. Scene reports are handled at once.
        if (holding_requests && !is_scene_report(kind)) {
            held_requests.push_back({sender, seq, std::move(kind), args[2], now_ms()});
            return;
        }
        _operate(sender, seq, kind, args[2]);
    });
    engine::net::CallConfig reply;
    reply.authority = engine::net::Authority::server;
    reply.max_bytes = OPERATION_MAX_BYTES;
    network->multiplayer.register_call(SINGLETON, "_reply", reply, [this](int /*sender*/, const Variant& args) {
        // The server drops this call because _reply_to hands it its own answers directly.
        if (is_server() || !args.is_array() || args.size() != 3 || !args[0].is_number_integer() ||
            !args[1].is_boolean() || !args[2].is_string()) {
            return;
        }
        _reply(engine::clamped_int(args[0], 0, INT64_MAX, 0), args[1].get<bool>(), args[2].get<std::string>());
    });
}

// ------------------------------------------------------------------------------------------------ server

int64_t V9World::possessions(const Variant& account) {
    // Each gear, weapon, spell and form entry counts as one, and inventory items count by
    // quantity: 3 gear, 2 weapons, 40 of one item and 10 of another make 55. Negative quantities
    // count as 0, so they cannot offset others, and the saturating sum stays at its maximum
    // instead of wrapping to a small number that would pass the bag limit.
    int64_t count = 0;
    for (const char* key : {"gear", "weapons", "v22_spells", "v22_forms"}) {
        const Variant& table = engine::field(account, key);
        if (table.is_object() || table.is_array()) {
            count = engine::saturating_add(count, static_cast<int64_t>(table.size()));
        }
    }
    const Variant& inventory = engine::field(account, "inventory");
    if (inventory.is_object()) {
        for (const auto& [item, value] : inventory.items()) {
            count = engine::saturating_add(count, engine::clamped_int(value, 0, INT64_MAX, 0));
        }
    }
    return count;
}

namespace {

// The entries of a list, or the keys of a dictionary.
std::vector<std::string> entries(const Variant& table) {
    // List items become JSON text so that values of any shape can be compared. For a dictionary
    // only the keys matter, so a changed value under a known key is not a new entry.
    std::vector<std::string> out;
    if (table.is_object()) {
        for (const auto& [key, value] : table.items()) {
            out.push_back(key);
        }
    } else if (table.is_array()) {
        for (size_t i = 0; i < table.size(); ++i) {
            out.push_back(engine::to_json(table[i]));
        }
    }
    return out;
}

// Tells whether the later table holds an entry the earlier one lacked. Order and repeats play no
// part, so [a, b] becoming [b, a, a] gains nothing here; the growth in number is caught by the
// total in accepts.
bool gained_entry(const Variant& before, const Variant& after) {
    const std::vector<std::string> old = entries(before);
    for (const std::string& entry : entries(after)) {
        if (std::find(old.begin(), old.end(), entry) == old.end()) {
            return true;
        }
    }
    return false;
}

} // namespace

// A bag within capacity passes. One over it passes only if the request added nothing, so that a
// player with too much can still use or drop things. At 5 over, dropping 3 passes although 2 are
// still too many; swapping one item for a different one keeps the total but is refused, because
// the new item's quantity rose.
bool V9World::accepts(const Variant& before, const Variant& after) {
    const int64_t count = possessions(after);
    if (count <= BAG_CAPACITY) {
        return true;
    }
    if (count > possessions(before)) {
        return false;
    }
    const Variant& old_inventory = engine::field(before, "inventory");
    const Variant& new_inventory = engine::field(after, "inventory");
    if (new_inventory.is_object()) {
        for (const auto& [item, value] : new_inventory.items()) {
            // An item not held before counts as 0, so any quantity of it is a gain.
            const int64_t was = engine::clamped_int(engine::field(old_inventory, item), 0, INT64_MAX, 0);
            if (engine::clamped_int(value, 0, INT64_MAX, 0) > was) {
                return false;
            }
        }
    }
    for (const char* key : {"gear", "weapons", "v22_spells", "v22_forms"}) {
        if (gained_entry(engine::field(before, key), engine::field(after, key))) {
            return false;
        }
    }
    return true;
}

// Each answer is recorded in replies, the oldest dropped at SENT_KEPT, before it is known whether
// it can be delivered. The server's own answer is handed over directly. A remote peer is looked up
// among the connected ones first, since an answer may wait for a write and the peer can leave
// meanwhile.
void V9World::_reply_to(int peer, int64_t seq, bool ok, const std::string& message) {
    if (replies.size() >= SENT_KEPT) {
        replies.erase(replies.begin());
    }
    replies.push_back({peer, seq, ok, message});
    auto* network = engine::find<V7Network>(get_tree());
    if (peer == engine::net::SERVER_ID) {
        _reply(seq, ok, message);
        return;
    }
    if (network == nullptr) {
        return;
    }
    const std::vector<int> peers = network->multiplayer.get_peers();
    if (std::find(peers.begin(), peers.end(), peer) != peers.end()) {
        network->multiplayer.call(peer, SINGLETON, "_reply", Variant::array({seq, ok, message}));
    }
}

namespace {

// Must run before the request changes anything. The account and the shared world tables are copied
// for every kind; the larger or separate states only for kinds that can touch them, so a kind that
// starts changing another state needs its condition here too.
Backup take_backup(V9World& world, engine::SceneTree* tree, int peer, const std::string& account_id,
                   const std::string& kind) {
    Backup b;
    b.peer = peer;
    b.account_id = account_id;
    b.account = world.accounts[account_id];
    if (const auto* network = engine::find<V7Network>(tree)) {
        const auto row = network->players.find(peer);
        // Mana is kept in the network's player row, not in the account, so it needs a copy of its
        // own.
        if (row != network->players.end() && row->second.is_object() && row->second.contains("mana")) {
            b.mana = row->second["mana"];
        }
    }
    b.structures = world.structures;
    b.gathered = world.gathered;
    b.claimed = world.claimed;
    b.raids = world.raids;
    if (backs_up_all_accounts(kind)) {
        b.accounts = world.accounts;
    }
    if (kind.starts_with("v44_")) {
        if (const auto* rooms = engine::find<V44Rooms>(tree)) {
            b.rooms = rooms->rooms;
        }
    }
    if (kind.starts_with("v39_") && tree != nullptr) {
        b.nexus = QNV39Nexus::backup(*tree);
    }
    if (moves_vehicles(kind)) {
        if (const auto* social = engine::find<V33Social>(tree)) {
            b.vehicles = social->vehicle_backup();
        }
    }
    if (kind.starts_with("v33_lift_") && tree != nullptr) {
        b.elevator = QNV46Elevator::snapshot(*tree, peer);
    }
    return b;
}

// What the request changed, found against the copies it took: its journal entry.
Variant changes_since(V9World& world, engine::SceneTree* tree, const Backup& b) {
    // Has to run after the request's number and outcome are recorded and the revision raised,
    // since it reads the present tables. Without a full accounts copy the sender's row is always
    // written, as its number has changed in any case. Vehicles, nexus and elevator states are
    // restored on failure but have no rows in this entry.
    Variant rows = Variant::object();
    if (b.accounts) {
        v9_journal::changed_rows(*b.accounts, world.accounts, "accounts", rows);
    } else {
        rows["accounts"] = Variant{{b.account_id, world.accounts[b.account_id]}};
    }
    v9_journal::changed_rows(b.structures, world.structures, "structures", rows);
    v9_journal::changed_rows(b.gathered, world.gathered, "gathered", rows);
    v9_journal::changed_rows(b.claimed, world.claimed, "claimed", rows);
    v9_journal::changed_rows(b.raids, world.raids, "raids", rows);
    if (const auto* rooms = engine::find<V44Rooms>(tree); rooms != nullptr && b.rooms) {
        v9_journal::changed_rows(*b.rooms, rooms->rooms, "v44_rooms", rows);
    }
    return Variant{{"rows", std::move(rows)}, {"set", {{"revision", world.revision}}}};
}

// Puts back whole tables, not single changes, so it also discards whatever was done to them after
// the copy was taken. When several requests are undone, the newest must go first.
void restore(V9World& world, engine::SceneTree* tree, const Backup& b) {
    if (b.accounts) {
        world.accounts = *b.accounts;
    } else {
        world.accounts[b.account_id] = b.account;
    }
    if (auto* network = engine::find<V7Network>(tree)) {
        const auto row = network->players.find(b.peer);
        if (row != network->players.end() && row->second.is_object()) {
            if (b.mana) {
                row->second["mana"] = *b.mana;
            } else {
                row->second.erase("mana");
            }
        }
    }
    world.structures = b.structures;
    world.gathered = b.gathered;
    world.claimed = b.claimed;
    world.raids = b.raids;
    if (auto* rooms = engine::find<V44Rooms>(tree)) {
        if (b.rooms) {
            rooms->rooms = *b.rooms;
        }
        rooms->rebind();
    }
    if (b.nexus && tree != nullptr) {
        QNV39Nexus::rollback(*tree, *b.nexus);
    }
    if (b.vehicles) {
        if (auto* social = engine::find<V33Social>(tree)) {
            social->restore_vehicles(*b.vehicles);
        }
    }
    if (b.elevator && tree != nullptr) {
        QNV46Elevator::restore(*tree, b.peer, *b.elevator);
    }
}

} // namespace

// The requests of a batch applied so far, each with the copies that undo it.
struct V9World::RequestBatch {
    struct Staged {
        Backup backup;
        int64_t seq = 0;
        std::string kind;
        // Whether the account had battle state before the request. Compared with the state after
        // the write, it shows that the request ended the battle.
        bool had_battle = false;
        Variant rooms_before;
    };
    // A repeated number read while changes wait: answered from its stored outcome once they are written.
    struct Repeat {
        int peer = 0;
        std::string account_id;
        int64_t seq = 0;
    };
    std::vector<Staged> staged;
    std::vector<Repeat> repeats;
    // The staged requests' journal entries in one, a later row over an earlier one.
    Variant changes;
    // Taken before the first staged request. With a revision of 10 and three requests staged it
    // reaches 13, and a failed write sets it back to 10 in one step.
    int64_t revision_before = 0;

    // Separates a repeat of a number that this batch will answer itself from one applied and
    // written earlier.
    bool stages(const std::string& account_id, int64_t seq) const {
        return std::any_of(staged.begin(), staged.end(),
                           [&](const Staged& s) { return s.backup.account_id == account_id && s.seq == seq; });
    }
};

namespace {

// The first entry is taken as it is, and later ones replace single rows by table and key. If one
// account stages requests 8 and 9, its row ends as request 9 left it, while rows that only request
// 8 touched are kept.
void merge_changes(Variant& into, const Variant& entry) {
    if (into.is_null()) {
        into = entry;
        return;
    }
    for (const auto& [table, rows] : engine::field(entry, "rows").items()) {
        for (const auto& [key, row] : rows.items()) {
            into["rows"][table][key] = row;
        }
    }
    for (const auto& [key, value] : engine::field(entry, "set").items()) {
        into["set"][key] = value;
    }
}

} // namespace

// Runs a single request as a batch of its own, so it is written and answered before this returns
// unless it goes to the durable queue.
void V9World::_operate(int peer, int64_t seq, const std::string& kind, const Variant& data) {
    RequestBatch batch;
    run_request({peer, seq, kind, data, now_ms()}, batch);
    commit_batch(batch);
}

void V9World::apply_held_requests() {
    holding_requests = false;
    // Requests read in a session that has ended since go with it.
    if (held_requests.empty() || !serving()) {
        held_requests.clear();
        return;
    }
    const std::vector<HeldRequest> held = std::move(held_requests);
    held_requests.clear();
    RequestBatch batch;
    // Requests run in the order they were read and share one write. Each sees the changes of those
    // before it, so numbers 8 and 9 of the same account can both pass in one batch.
    for (const HeldRequest& request : held) {
        run_request(request, batch);
    }
    commit_batch(batch);
}

// Checks a request, applies it in memory and leaves it either staged in the batch or queued with
// the durable store. Most checks drop a request without an answer and without using its number, so
// the client's resend can bring it again. Once the change has run, success and refusal alike use
// up the number.
void V9World::run_request(const HeldRequest& request, RequestBatch& batch) {
    const int peer = request.peer;
    const int64_t seq = request.seq;
    const std::string& kind = request.kind;
    const Variant& data = request.data;
    engine::SceneTree* tree = get_tree();
    if (tree == nullptr || !is_server()) {
        return;
    }
    auto* production = engine::find<V45Production>(tree);
    const auto* network = engine::find<V7Network>(tree);
    if (is_scene_report(kind) && json_length(data) > SCENE_DATA_MAX) {
        return;
    }
    // Scene reports carry no account number and get no reply from here. They are passed on before
    // the maintenance and account checks, so those do not stop them.
    if (kind == "v64_scene_ready" || kind == "v64_scene_failed") {
        if (auto* sessions = engine::find<V64Sessions>(tree)) {
            kind == "v64_scene_ready" ? sessions->complete(peer, data) : sessions->fail_scene(peer, data);
        }
        return;
    }
    // The refusal leaves the account's number as it was, so the same request can still be applied
    // when maintenance is over.
    if (production != nullptr && production->production && production->maintenance) {
        _reply_to(peer, seq, false, V45Production::MAINTENANCE);
        return;
    }
    const auto bound = peer_accounts.find(peer);
    const auto* arena = engine::find<V10Arena>(tree);
    // A peer is known only when it is bound to an existing account, has a player row in the
    // network and is not an arena peer.
    const bool known = bound != peer_accounts.end() && accounts.is_object() && accounts.contains(bound->second) &&
                       network != nullptr && network->players.contains(peer) &&
                       (arena == nullptr || !arena->arena_peer(peer));
    // An unknown peer's data is never measured, because the first test already decides.
    if (!known || json_length(data) > REQUEST_DATA_MAX) {
        log(tree, "invalid_server_request", Variant{{"peer", peer}, {"kind", first(kind, LOGGED_KIND)}});
        return;
    }
    if (production != nullptr) {
        production->touch(peer);
    }
    const std::string account_id = bound->second;
    // Dropped without an answer and without using the number, so a resend can succeed once the
    // account is no longer blocked.
    if (const auto* durable = engine::find<V71Durable>(tree); durable != nullptr && durable->blocked(account_id)) {
        return;
    }
    // This reference is used only for the number checks. After the request has run the row is
    // looked up again, since a restore can replace the whole accounts table.
    Variant& account = accounts[account_id];
    const int64_t applied = account_seq(account);
    // This only logs. An older number is dropped further down, and the last one gets its stored
    // answer.
    if (seq <= applied && (kind.find("claim") != std::string::npos || kind.find("reward") != std::string::npos)) {
        log(tree, "duplicate_reward_attempt",
            Variant{{"player_id", engine::text_field(account, "player_id")}, {"kind", first(kind, LOGGED_KIND)}});
    }
    // Only the last request's own number is answered again: its stored outcome is no older request's. While
    // the batch holds unwritten changes the answer waits for their write; a number still in the batch is
    // answered by its own commit.
    if (seq == applied && applied > 0) {
        if (!batch.staged.empty()) {
            if (!batch.stages(account_id, seq)) {
                batch.repeats.push_back({peer, account_id, seq});
            }
            return;
        }
        _send_profile(peer);
        _reply_to(peer, seq, engine::bool_field(accounts[account_id], "last_ok"),
                  engine::text_field(accounts[account_id], "last_message"));
        return;
    }
    // With 41 applied, only 42 goes on; 40 and 43 are dropped. Testing for INT64_MAX first keeps
    // the addition from overflowing.
    if (applied == INT64_MAX || seq != applied + 1) {
        return;
    }
    const auto last = last_request.find(peer);
    // The time the request was read, not the present time, so a held request is not judged by when
    // the batch runs.
    const int64_t now = request.read_ms;
    if (now - (last != last_request.end() ? last->second : NO_REQUEST_MS) < REQUEST_SPACING_MS) {
        return;
    }
    // Set only for requests that pass the spacing test, so early ones and repeats do not push the
    // next allowed time further back.
    last_request[peer] = now;

    const auto* battle = engine::find<V49Battle>(tree);
    // In production a peer playing a battle is saved through the durable queue instead of the
    // batch's write.
    const bool ticketed = is_production() && battle != nullptr && battle->playing(peer);
    // A ticket's save holds everything before it: what is staged is written first, so no restore of the batch
    // can ever undo the ticket's change.
    if (ticketed) {
        commit_batch(batch);
    }
    // Also true right after the commit above, because it leaves the batch empty.
    if (batch.staged.empty()) {
        batch.revision_before = revision;
    }
    Backup backup = take_backup(*this, tree, peer, account_id, kind);
    // An empty result means success, and any text is the refusal shown to the player. A refusal is
    // not rolled back here, so what the mutation changed before refusing is kept and journaled.
    // When mutate_hook is set it takes the place of _mutate.
    std::string result = mutate_hook ? mutate_hook(peer, account_id, accounts[account_id], kind, data)
                                     : _mutate(peer, account_id, accounts[account_id], kind, data);
    // The bag rule is checked after the change, against the copy. A failure undoes the change and
    // turns it into an ordinary refusal.
    if (result.empty() && !accepts(backup.account, accounts[account_id])) {
        restore(*this, tree, backup);
        result = BAG_FULL;
    }
    // The outcome is stored for refusals too, so a repeat of this number gets the same answer and
    // does not run again.
    Variant& recorded = accounts[account_id];
    recorded["seq"] = seq;
    recorded["last_ok"] = result.empty();
    recorded["last_message"] = result.empty() ? CONFIRMED : result;
    ++revision;

    const bool had_battle = V49Battle::has_state(backup.account);
    Variant rooms_before = backup.rooms ? *backup.rooms : Variant();
    if (!ticketed) {
        // The entry has to be built before the backup is moved into the batch on the next
        // statement.
        merge_changes(batch.changes, changes_since(*this, tree, backup));
        batch.staged.push_back({std::move(backup), seq, kind, had_battle, std::move(rooms_before)});
        return;
    }
    auto* durable = engine::find<V71Durable>(tree);
    // The callback holds its own copies because it can outlive the request and the batch. It gives
    // the answer once the save is done.
    const bool queued =
        durable != nullptr && durable->enqueue({account_id}, [this, peer, account_id, seq, kind, had_battle,
                                                              rooms_before = std::move(rooms_before)] {
            _operation_committed(peer, account_id, seq, kind, had_battle, rooms_before);
        });
    if (!queued) {
        // The restore also takes back the recorded number, so the client can send the same request
        // again.
        restore(*this, tree, backup);
        --revision;
        _reply_to(peer, seq, false, SAVE_FAILED);
    }
}

// Writes the staged changes once for all of them: either every request stands, or every one is
// undone and answered with SAVE_FAILED. The contents are moved out and the batch reset first, so
// run_request can go on filling it after an early commit. With nothing staged no write is made,
// and only the repeats are answered.
void V9World::commit_batch(RequestBatch& batch) {
    const std::vector<RequestBatch::Staged> staged = std::move(batch.staged);
    const std::vector<RequestBatch::Repeat> repeats = std::move(batch.repeats);
    const Variant changes = std::move(batch.changes);
    const int64_t revision_before = batch.revision_before;
    batch = RequestBatch();
    if (!staged.empty() && !persist_changes(changes)) {
        engine::SceneTree* tree = get_tree();
        // Each copy holds the state just before its own request, so they are undone newest first.
        // If a value went from 1 to 2 to 3, this order gives 2 and then 1; the other order would
        // end at 2.
        for (auto undo = staged.rbegin(); undo != staged.rend(); ++undo) {
            restore(*this, tree, undo->backup);
        }
        revision = revision_before;
        for (const RequestBatch::Staged& request : staged) {
            _reply_to(request.backup.peer, request.seq, false, SAVE_FAILED);
        }
    } else {
        for (const RequestBatch::Staged& request : staged) {
            _operation_committed(request.backup.peer, request.backup.account_id, request.seq, request.kind,
                                 request.had_battle, request.rooms_before);
        }
    }
    for (const RequestBatch::Repeat& repeat : repeats) {
        const auto bound = peer_accounts.find(repeat.peer);
        if (bound == peer_accounts.end() || bound->second != repeat.account_id ||
            !accounts.contains(repeat.account_id)) {
            continue;
        }
        // Suppose a repeat of 7 was waiting and the same account's 8 was then applied in this
        // batch. The stored outcome now belongs to 8, so the repeat gets no answer. If the write
        // failed, the account is back at 7 and the repeat is answered.
        if (account_seq(accounts[repeat.account_id]) != repeat.seq) {
            continue;
        }
        _send_profile(repeat.peer);
        _reply_to(repeat.peer, repeat.seq, engine::bool_field(accounts[repeat.account_id], "last_ok"),
                  engine::text_field(accounts[repeat.account_id], "last_message"));
    }
}

// Called once the change is saved. A peer that has left or is now bound to another account gets
// nothing, though the saved change stands.
void V9World::_operation_committed(int peer, const std::string& account_id, int64_t seq, const std::string& kind,
                                   bool had_battle, const Variant& rooms_before) {
    engine::SceneTree* tree = get_tree();
    const auto bound = peer_accounts.find(peer);
    if (tree == nullptr || bound == peer_accounts.end() || bound->second != account_id ||
        !accounts.contains(account_id)) {
        return;
    }
    auto* battle = engine::find<V49Battle>(tree);
    if (had_battle && !V49Battle::has_state(accounts[account_id]) && battle != nullptr) {
        battle->detach_members(peer);
    }
    // The profile goes out ahead of the answer, as it carries the new number that lets the client
    // clear its pending request.
    _send_profile(peer);
    const Variant& account = accounts[account_id];
    const bool ok = engine::bool_field(account, "last_ok");
    const std::string message = engine::text_field(account, "last_message");
    const std::string player_id = engine::text_field(account, "player_id");
    _reply_to(peer, seq, ok, message);
    if (!ok) {
        log(tree, "invalid_server_request",
            Variant{{"player_id", player_id},
                    {"kind", first(kind, LOGGED_KIND)},
                    {"reason", first(message, LOGGED_REASON)}});
        return;
    }
    committed_effects(peer, account_id, kind, rooms_before);
}

// Tells other players about an accepted request. It runs only after the write, so nobody is shown
// a change that a failed save would take back.
void V9World::committed_effects(int peer, const std::string& account_id, const std::string& kind,
                                const Variant& rooms_before) {
    engine::SceneTree* tree = get_tree();
    auto* network = engine::find<V7Network>(tree);
    // A copy, so the values sent below stay the same even if a call in between changes the
    // accounts.
    const Variant account = accounts[account_id];
    const std::string player_id = engine::text_field(account, "player_id");
    static const std::map<std::string, std::string> ROOM_EVENTS{
        {"v44_create", "lobby_creation"}, {"v44_join", "room_join"}, {"v44_start", "mission_start"}};
    if (const auto event = ROOM_EVENTS.find(kind); event != ROOM_EVENTS.end()) {
        log(tree, event->second,
            Variant{{"player_id", player_id}, {"room", engine::text_field(account, "v44_room_code")}});
    }
    if (kind.starts_with("v44_")) {
        if (auto* rooms = engine::find<V44Rooms>(tree)) {
            std::vector<std::string> ids{account_id};
            // Members from before and after the request are joined without duplicates. When a
            // player leaves a room, the table of before still names those left behind, so they are
            // updated too.
            for (const Variant* table : {&rooms_before, static_cast<const Variant*>(&rooms->rooms)}) {
                for (const std::string& member : V44Rooms::room_members(*table, account_id)) {
                    if (std::find(ids.begin(), ids.end(), member) == ids.end()) {
                        ids.push_back(member);
                    }
                }
            }
            for (const std::string& id : ids) {
                rooms->commit(id);
            }
        }
    }
    if (kind == "v39_activity" && tree != nullptr) {
        QNV39Nexus::commit(*tree);
    }
    if (kind == "v33_pickup") {
        if (const auto* social = engine::find<V33Social>(tree)) {
            for (const int member : social->members(peer)) {
                if (member != peer && peer_accounts.contains(member)) {
                    _send_profile(member);
                }
            }
        }
    }
    if (refreshes_course_rosters(kind)) {
        for (const auto& [other, other_id] : peer_accounts) {
            // The sender is skipped because its profile has already been sent.
            if (other != peer && accounts.contains(other_id) && QNV24Return::holds_ticket(accounts[other_id])) {
                _send_profile(other);
            }
        }
    }
    if (changes_world(kind)) {
        // The sender gets the snapshot as well, since its profile alone does not stand in for the
        // shared world.
        for (const auto& [other, other_id] : peer_accounts) {
            send_snapshot(other);
        }
    }
    if (network == nullptr) {
        return;
    }
    if (kind == "v22_mana") {
        const auto row = network->players.find(peer);
        // A peer without a player row is shown with 100 mana.
        const Variant mana = row != network->players.end() ? engine::field(row->second, "mana") : Variant(100.0);
        network->_broadcast("_mana", Variant::array({peer, mana}));
    }
    if (changes_appearance(kind)) {
        network->publish_owned_appearance(peer);
    }
    if (kind == "v823_loadout") {
        show_weapon(*network, peer, engine::text_field(account, "weapon"));
    }
    if (kind == "v26_mount" || kind == "v26_dismount") {
        network->_broadcast("_show_mount", Variant::array({peer, engine::text_field(account, "v26_mount_id")}));
    }
    if (is_travel(kind)) {
        // Era and map are announced before the position, which is a place within them.
        network->_broadcast("_show_era",
                            Variant::array({peer, engine::int_field(account, "era"), QNV26Maps::for_account(account),
                                            QNV26Maps::record_instance(account)}));
        network->_broadcast("_warp_player", Variant::array({peer, engine::field(account, "position")}));
    }
}
