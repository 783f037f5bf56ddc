// V66Network — heartbeat, reservations and recovery snapshots on both sides.
#include "game/online/v66_network.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <set>

#include <glm/geometric.hpp>

#include "addons/network/v7_network.h"
#include "engine/core/finite.h"
#include "engine/core/scene_tree.h"
#include "engine/net/multiplayer.h"
#include "game/battle/v49_battle_standin.h"
#include "game/battle/v72_replication_standin.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/online/online.h"
#include "game/online/v33_social_standin.h"
#include "game/online/v34_trade_standin.h"
#include "game/online/v49_player_data.h"
#include "game/online/v64_sessions.h"
#include "game/online/v9_world.h"
#include "game/server_ops/v45_production.h"

using engine::Variant;

namespace {

// These two names address calls on the wire: the first for the calls registered here, the second
// for effects replayed into the add-on by run_effect.
constexpr const char* SINGLETON = "V66Network";
constexpr const char* ADDON = "V7Network";
// The add-on's channels for its session effects and its poses.
constexpr int SESSION_CHANNEL = 0;
constexpr int POSE_CHANNEL = 1;
constexpr int SNAPSHOT_CHANNEL = 3;
// A position further than this from the origin on any axis is not a position.
constexpr double POS_BOUND = V7Network::POSE_BOUND;
// The largest integer up to which a double holds every whole number exactly, 9007199254740991. It
// caps the serials and stamps read from rows.
constexpr int64_t MAX_EXACT = (int64_t{1} << 53) - 1;

Variant vec(const glm::dvec3& p) {
    return Variant::array({p.x, p.y, p.z});
}

// A position that finite_vec3 turns down becomes the origin here, so outgoing rows and distance
// checks always have three finite numbers. apply_row does the opposite and drops such a row.
glm::dvec3 row_vec(const Variant& row, std::string_view key) {
    return engine::finite_vec3(engine::field(row, key), POS_BOUND).value_or(glm::dvec3(0.0));
}

size_t part_bytes(const Variant& part) {
    return engine::net::encode_args(Variant::array({part})).size();
}

engine::net::CallConfig call_config(engine::net::Authority authority, int channel, engine::net::Delivery delivery,
                                    size_t max_bytes) {
    engine::net::CallConfig config;
    config.authority = authority;
    config.channel = channel;
    config.delivery = delivery;
    config.max_bytes = max_bytes;
    return config;
}

} // namespace

// ------------------------------------------------------------------------------------------------ both sides

bool V66Network::any_moving() const {
    // The comparison is strict: a player whose v67_moving_until equals the present tick no longer
    // counts as moving. snapshot_rows uses the same rule.
    const auto* net = network();
    if (net == nullptr) {
        return false;
    }
    const int64_t now = now_ms();
    return std::any_of(net->players.begin(), net->players.end(),
                       [now](const auto& entry) { return engine::int_field(entry.second, "v67_moving_until") > now; });
}

void V66Network::_enter_tree() {
    register_calls();
}

void V66Network::_ready() {
    // Heartbeat, reservations and snapshots go on while the game is paused.
    set_process_mode(engine::ProcessMode::Always);
    set_process(true);
}

void V66Network::_process(double delta) {
    // Tried again every frame because the add-on may not have been found yet on entering the tree.
    // Once it has succeeded, the calls_registered flag makes this return at once.
    register_calls();
    auto* net = network();
    if (net == nullptr || !net->active()) {
        // Resetting both clocks while there is no active connection makes a new one wait a full
        // interval before its first heartbeat or snapshot.
        heartbeat_clock = snapshot_clock = 0.0;
        return;
    }
    const double step = std::max(delta, 0.0);
    if (!net->multiplayer.is_server()) {
        heartbeat_clock += step;
        if (heartbeat_clock >= HEARTBEAT_S) {
            // Set to zero instead of reduced by the interval, so a long frame causes one heartbeat
            // and not a burst of overdue ones. The snapshot clock below works the same way.
            heartbeat_clock = 0.0;
            send_heartbeat();
        }
        return;
    }
    const int64_t now = now_ms();
    // A reservation ending exactly now is already over, as in restore_peer. The sweep runs only on
    // an active server, so restore_peer checks the time itself as well.
    std::erase_if(reservations, [now](const auto& entry) { return entry.second.until <= now; });
    snapshot_clock += step;
    if (snapshot_clock >= SNAPSHOT_S) {
        snapshot_clock = 0.0;
        send_snapshots();
    }
}

void V66Network::register_calls() {
    auto* net = network();
    if (calls_registered || net == nullptr) {
        return;
    }
    calls_registered = true;
    using engine::net::Authority;
    using engine::net::Delivery;
    // Any peer may send this call, so the handler checks the role, the argument count and both
    // types before the typed reads. Which account and session it speaks for is decided in
    // _heartbeat.
    net->multiplayer.register_call(SINGLETON, "_heartbeat",
                                   call_config(Authority::any_peer, 0, Delivery::reliable, HEARTBEAT_MAX_BYTES),
                                   [this](int sender, const Variant& args) {
                                       if (serving() && args.is_array() && args.size() == 2 &&
                                           args[0].is_number_integer() && args[1].is_string()) {
                                           _heartbeat(sender, args[0].get<int64_t>(), args[1].get<std::string>());
                                       }
                                   });
    net->multiplayer.register_call(
        SINGLETON, "_heartbeat_ack", call_config(Authority::server, 0, Delivery::reliable, HEARTBEAT_MAX_BYTES),
        [this](int /*sender*/, const Variant& args) {
            if (!serving() && args.is_array() && args.size() == 1 && args[0].is_number_integer()) {
                _heartbeat_ack(args[0].get<int64_t>());
            }
        });
    // Snapshots are unreliable on a channel of their own: a lost batch is not sent again, since a
    // later round brings newer positions anyway.
    net->multiplayer.register_call(
        SINGLETON, "_snapshot",
        call_config(Authority::server, SNAPSHOT_CHANNEL, Delivery::unreliable, SNAPSHOT_MAX_BYTES),
        [this](int /*sender*/, const Variant& args) {
            if (!serving() && args.is_array() && args.size() == 1) {
                _snapshot(args[0]);
            }
        });
}

// Gives 0 outside a tree. All times in this class, such as reservation ends, full-row marks and
// row stamps, come from this one clock and can be compared with each other.
int64_t V66Network::now_ms() const {
    const engine::SceneTree* tree = get_tree();
    return tree != nullptr ? tree->clock().ticks_msec() : 0;
}

V7Network* V66Network::network() const {
    return engine::find<V7Network>(get_tree());
}

// False on a client, but also without the add-on or while it is inactive. A false result alone
// therefore does not prove there is a server on the other side.
bool V66Network::serving() const {
    const auto* net = network();
    return net != nullptr && net->active() && net->multiplayer.is_server();
}

// ------------------------------------------------------------------------------------------------ heartbeat

void V66Network::send_heartbeat() {
    auto* net = network();
    if (net == nullptr || !net->active() || net->multiplayer.is_server()) {
        return;
    }
    // Raised before sending, so each heartbeat carries a higher serial than the last. The server
    // ignores a serial that is not above the one it last accepted.
    ++sequence;
    const std::string session = engine::text_field(get_tree()->service<V64Sessions>().local_session, "session_id");
    net->multiplayer.call(engine::net::SERVER_ID, SINGLETON, "_heartbeat", Variant::array({sequence, session}));
}

void V66Network::_heartbeat(int sender, int64_t serial, const std::string& session) {
    engine::SceneTree* tree = get_tree();
    auto* net = network();
    if (tree == nullptr || net == nullptr || account_id(sender).empty()) {
        return;
    }
    auto& sessions = tree->service<V64Sessions>();
    const auto slot = sessions.slots.find(sender);
    // The sender needs a slot, the session id of that slot and a strictly higher serial. With 7
    // stored, 8 is accepted, while a repeated 7 or a late 6 is dropped without an acknowledgement.
    if (slot == sessions.slots.end() || session != slot->second.session_id || serial <= slot->second.v66_heartbeat) {
        return;
    }
    slot->second.v66_heartbeat = serial;
    if (auto* production = engine::find<V45Production>(tree)) {
        production->touch(sender);
    }
    // Only an accepted heartbeat is answered, so a client with a wrong session id does not get its
    // last_server_contact renewed this way.
    net->multiplayer.call(sender, SINGLETON, "_heartbeat_ack", Variant::array({serial}));
}

void V66Network::_heartbeat_ack(int64_t /*serial*/) {
    if (auto* net = network()) {
        // The serial is not compared with anything: any acknowledgement counts as a sign of life
        // from the server. _snapshot renews the same field.
        net->last_server_contact = now_ms();
    }
}

// ------------------------------------------------------------------------------------------------ reservations

std::string V66Network::account_id(int peer) const {
    engine::SceneTree* tree = get_tree();
    const auto* world = engine::find<V9World>(tree);
    auto* social = engine::find<V33Social>(tree);
    // An empty id means the peer has no usable account. Both the social service and the world must
    // know the peer; one of the two is not enough. Heartbeats, reservations and snapshots all use
    // this as their gate.
    if (world == nullptr || social == nullptr || social->account(peer) == nullptr) {
        return "";
    }
    const auto found = world->peer_accounts.find(peer);
    return found != world->peer_accounts.end() ? found->second : "";
}

void V66Network::capture_peer(int peer) {
    engine::SceneTree* tree = get_tree();
    // Must run while the peer's account is still known, because the reservation is filed under the
    // account id. Once that lookup gives an empty string, nothing is kept.
    const std::string id = account_id(peer);
    if (!serving() || id.empty()) {
        return;
    }
    Reservation reservation;
    reservation.until = now_ms() + GRACE_MS;
    auto& sessions = tree->service<V64Sessions>();
    // Without a slot the session id stays empty, and restore_peer then leaves the new slot's id
    // alone.
    if (const auto slot = sessions.slots.find(peer); slot != sessions.slots.end()) {
        reservation.session_id = slot->second.session_id;
    }
    if (const auto* social = engine::find<V33Social>(tree)) {
        // The party is kept as account ids, not peer numbers, because a member may come back under
        // another number. Members without an account are left out.
        for (const int member : social->members(peer)) {
            if (const std::string member_id = account_id(member); !member_id.empty()) {
                reservation.party.push_back(member_id);
            }
        }
    }
    // An account holds one reservation at most; capturing it again replaces the earlier one and
    // starts a new grace period.
    reservations[id] = std::move(reservation);
}

void V66Network::restore_peer(int peer, const std::string& owner) {
    engine::SceneTree* tree = get_tree();
    const auto found = reservations.find(owner);
    if (tree == nullptr || found == reservations.end()) {
        return;
    }
    // Copied and erased before the time check, so a reservation is used up by the first attempt,
    // even when it turns out to have expired.
    const Reservation reservation = found->second;
    reservations.erase(found);
    if (reservation.until <= now_ms()) {
        return;
    }
    auto& sessions = tree->service<V64Sessions>();
    // The new peer's slot must exist before this runs, or the old session id is not carried over.
    // Once it is, _heartbeat accepts the old id for this peer and no longer the one the slot had
    // been given.
    if (const auto slot = sessions.slots.find(peer); slot != sessions.slots.end() && !reservation.session_id.empty()) {
        slot->second.session_id = reservation.session_id;
    }
    rebuild_party(reservation.party);
    if (auto* trade = engine::find<V34Trade>(tree)) {
        trade->publish(peer);
    }
}

// The old party comes back under its first live member, unless that would break up a party an outsider joined.
void V66Network::rebuild_party(const std::vector<std::string>& accounts) {
    engine::SceneTree* tree = get_tree();
    auto* social = engine::find<V33Social>(tree);
    if (social == nullptr) {
        return;
    }
    const auto& sessions = tree->service<V64Sessions>();
    std::vector<int> live;
    for (const std::string& id : accounts) {
        // Turns each saved account into the peer it uses now. Accounts that are offline or not
        // fully signed in are skipped, and a peer is listed once even if its account was saved
        // twice.
        const auto peer = sessions.account_peers.find(id);
        if (peer != sessions.account_peers.end() && !account_id(peer->second).empty() &&
            std::find(live.begin(), live.end(), peer->second) == live.end()) {
            live.push_back(peer->second);
        }
    }
    // One member alone makes no party, so the present parties are left untouched. The rest of the
    // party can still be rebuilt when another member returns with a reservation of its own.
    if (live.size() < 2) {
        return;
    }
    const std::set<int> wanted(live.begin(), live.end());
    const auto touches = [&wanted](const std::vector<int>& party) {
        return std::any_of(party.begin(), party.end(), [&wanted](int p) { return wanted.contains(p); });
    };
    // Every party is checked before any is changed. Say the live members are 5 and 8: a party of
    // 5, 8 and 9 stops the rebuild because 9 is an outsider, while a party of 8 alone does not.
    for (const auto& [leader, party] : social->parties) {
        if (touches(party) &&
            std::any_of(party.begin(), party.end(), [&wanted](int p) { return !wanted.contains(p); })) {
            return;
        }
    }
    // Old parties of these members go first, so nobody ends up in two. For live members 5 and 8
    // this removes the party of 8 and then files 5 and 8 under leader 5.
    std::erase_if(social->parties, [&touches](const auto& entry) { return touches(entry.second); });
    social->parties[live.front()] = live;
}

// ------------------------------------------------------------------------------------------------ snapshots

bool V66Network::in_arena_battle(int peer) const {
    engine::SceneTree* tree = get_tree();
    const auto* battle = engine::find<V49Battle>(tree);
    if (battle == nullptr || !battle->playing(peer)) {
        return false;
    }
    // Playing in a battle is not enough: the peer's slot must also have the map "battle" as its
    // route. Such peers are left out of the snapshots both as rows and as receivers.
    const auto& slots = tree->service<V64Sessions>().slots;
    const auto slot = slots.find(peer);
    return slot != slots.end() && engine::text_field(slot->second.route, "map") == "battle";
}

Variant V66Network::public_part(int peer, bool full) const {
    engine::SceneTree* tree = get_tree();
    const Variant state = tree != nullptr ? tree->service<V49PlayerData>().public_state(peer) : Variant::object();
    // These two fields go into every row. The generation has to be there even in a short part,
    // because apply_row uses it to turn away rows from an earlier scene.
    Variant part{{"player_id", engine::text_field(state, "player_id")},
                 {"scene_generation", engine::int_field(state, "scene_generation")}};
    if (full) {
        part["level"] = engine::int_field(state, "level", 1);
        part["hp"] = engine::float_field(state, "hp", 100.0);
        part["mana"] = engine::float_field(state, "mana", 100.0);
        part["weapon"] = engine::int_field(state, "weapon", 0);
        part["serial"] = engine::int_field(state, "serial", 0);
    }
    return part;
}

// Building the rows has side effects: it marks which peers have had their full part and adds to
// the byte counters. An extra call would use up a full part that is then never sent.
std::map<int, Variant> V66Network::snapshot_rows() {
    std::map<int, Variant> rows;
    engine::SceneTree* tree = get_tree();
    auto* net = network();
    if (tree == nullptr || net == nullptr) {
        return rows;
    }
    auto& sessions = tree->service<V64Sessions>();
    const int64_t now = now_ms();
    for (const auto& [peer, row] : net->players) {
        if (account_id(peer).empty() || !sessions.playable(peer) || in_arena_battle(peer)) {
            continue;
        }
        const bool moving = engine::int_field(row, "v67_moving_until") > now;
        const auto sent = public_sent.find(peer);
        // A peer with no record counts as last sent at -100000 ms, so at least 100 seconds seem to
        // have passed even when the clock reads zero.
        const int64_t last_full = sent != public_sent.end() ? sent->second : -100000;
        // The choice depends on the row's owner, not on the receiver, so all receivers of a round
        // get the same part. If the interval were 1000 ms and the last full part went out at 5000,
        // then 5999 gives a short part and 6000 a full one.
        const bool full = now - last_full >= (moving ? MOVING_FULL_MS : IDLE_FULL_MS);
        const Variant part = public_part(peer, full);
        if (full) {
            public_sent[peer] = now;
            // Running totals of the public parts, full and short apart. They saturate, so a
            // long-lived server stops at the limit instead of overflowing.
            heavy_bytes = engine::saturating_add(heavy_bytes, static_cast<int64_t>(part_bytes(part)));
        } else {
            lite_bytes = engine::saturating_add(lite_bytes, static_cast<int64_t>(part_bytes(part)));
        }
        rows[peer] = Variant{{"peer", peer},
                             {"pos", vec(row_vec(row, "position"))},
                             {"yaw", engine::float_field(row, "yaw")},
                             {"action", engine::int_field(row, "action")},
                             {"pose_serial", engine::int_field(row, "pose_serial")},
                             {"velocity", vec(row_vec(row, "v67_velocity"))},
                             {"stamp", now},
                             {"public", part}};
    }
    return rows;
}

bool V66Network::visible(int target, int peer, const Variant& target_row, const Variant& row) const {
    const auto& slots = get_tree()->service<V64Sessions>().slots;
    const auto mine = slots.find(target);
    const auto theirs = slots.find(peer);
    // The routes are compared before anything else, so nearness or party membership never shows a
    // player across scenes. A peer without a slot sees nobody, not even itself.
    if (mine == slots.end() || theirs == slots.end() ||
        engine::text_field(mine->second.route, "key") != engine::text_field(theirs->second.route, "key")) {
        return false;
    }
    // A receiver gets its own row too, and a distance of exactly INTEREST_M still counts as near.
    // Farther peers on the same route are shown only if they are in the receiver's party.
    if (peer == target || glm::length(row_vec(row, "position") - row_vec(target_row, "position")) <= INTEREST_M) {
        return true;
    }
    const auto* social = engine::find<V33Social>(get_tree());
    if (social == nullptr) {
        return false;
    }
    const auto party = social->members(target);
    return std::find(party.begin(), party.end(), peer) != party.end();
}

size_t V66Network::snapshot_bytes(const Variant& rows) {
    return engine::net::encoded_size(SINGLETON, "_snapshot", Variant::array({rows}));
}

namespace {

// The bytes the wire's encoding (MessagePack) puts before a list of n entries.
size_t list_header_bytes(size_t n) {
    // The header grows in steps: 15 entries need 1 byte, 16 need 3, and 65536 need 5.
    return n <= 15 ? 1 : n <= 0xFFFF ? 3 : 5;
}

} // namespace

// A row's encoding is the same for every receiver, so send_snapshots measures it once per round
// and hands the sizes to each batches_for call.
std::map<int, size_t> V66Network::row_bytes(const std::map<int, Variant>& rows) {
    std::map<int, size_t> sizes;
    for (const auto& [peer, row] : rows) {
        sizes[peer] = Variant::to_msgpack(row).size();
    }
    return sizes;
}

std::vector<Variant> V66Network::batches_for(int target, const std::map<int, Variant>& rows) {
    return batches_for(target, rows, row_bytes(rows));
}

std::vector<Variant> V66Network::batches_for(int target, const std::map<int, Variant>& rows,
                                             const std::map<int, size_t>& sizes) {
    std::vector<Variant> batches;
    auto* net = network();
    // An empty result means there is nothing to send: the receiver has no account, is in an arena
    // battle, or, as checked below, has no row of its own to measure distances from.
    if (net == nullptr || account_id(target).empty() || in_arena_battle(target)) {
        return batches;
    }
    const auto target_row = net->players.find(target);
    if (target_row == net->players.end()) {
        return batches;
    }
    // A call's size is the empty call's, its list's length and each row's own encoding, so no batch is encoded
    // again to see whether the next row fits.
    const size_t call_bytes = snapshot_bytes(Variant::array()) - list_header_bytes(0);
    Variant batch = Variant::array();
    size_t batch_rows_bytes = 0;
    for (const auto& [peer, row] : rows) {
        const auto peer_row = net->players.find(peer);
        if (peer_row == net->players.end() || !visible(target, peer, target_row->second, peer_row->second)) {
            continue;
        }
        const auto measured = sizes.find(peer);
        const size_t bytes = measured != sizes.end() ? measured->second : Variant::to_msgpack(row).size();
        // The list header is counted for the batch as it would be with this row. With a 40-byte
        // call, 15 rows of 900 bytes together and a next row of 60, the sum is 40 + 3 + 900 + 60 =
        // 1003. A row too big by itself still goes out, alone in its batch.
        if (!batch.empty() &&
            call_bytes + list_header_bytes(batch.size() + 1) + batch_rows_bytes + bytes > BATCH_BYTES) {
            batches.push_back(std::move(batch));
            // The batch was moved from, so it needs a fresh array before the current row is added
            // to it. The byte count starts again with it.
            batch = Variant::array();
            batch_rows_bytes = 0;
        }
        batch.push_back(row);
        batch_rows_bytes += bytes;
    }
    if (!batch.empty()) {
        batches.push_back(std::move(batch));
    }
    return batches;
}

void V66Network::send_snapshots() {
    auto* net = network();
    if (net == nullptr || !serving()) {
        return;
    }
    // Rows and sizes are built once, before the loop over receivers. Building them per receiver
    // would mark the full parts as sent at the first one and leave the others with short parts.
    const auto rows = snapshot_rows();
    const auto sizes = row_bytes(rows);
    for (const int target : net->multiplayer.get_peers()) {
        for (const Variant& batch : batches_for(target, rows, sizes)) {
            net->multiplayer.call(target, SINGLETON, "_snapshot", Variant::array({batch}));
        }
    }
}

// ------------------------------------------------------------------------------------------------ client rows

void V66Network::_snapshot(const Variant& rows) {
    engine::SceneTree* tree = get_tree();
    auto* net = network();
    // A list above MAX_ROWS is refused whole, not cut short. While V72Replication is active the
    // rows are ignored too, and then they do not renew last_server_contact either.
    if (tree == nullptr || net == nullptr || !rows.is_array() || rows.size() > MAX_ROWS ||
        tree->service<V72Replication>().active()) {
        return;
    }
    net->last_server_contact = now_ms();
    for (const Variant& row : rows) {
        apply_row(row);
    }
}

// Runs one of the add-on's own client effects as the server's call would.
void V66Network::run_effect(const std::string& method, const Variant& args, int channel) {
    // Expects the network to be there, which _snapshot has checked before any row is applied. The
    // call is encoded and delivered with the server as sender, so it takes the add-on's receive
    // path on the given channel instead of changing its players directly.
    auto* net = network();
    const auto packet = engine::net::encode_call(ADDON, method, args);
    net->multiplayer.deliver(engine::net::SERVER_ID, channel, packet.data(), packet.size());
}

void V66Network::apply_row(const Variant& row) {
    engine::SceneTree* tree = get_tree();
    auto* net = network();
    if (!row.is_object()) {
        return;
    }
    const auto pos = engine::finite_vec3(engine::field(row, "pos"), POS_BOUND);
    const Variant& pub = engine::field(row, "public");
    // The upper bound lets the value fit an int, so the cast below loses nothing. A missing peer
    // gives 0, which the test for less than 1 turns away.
    const int64_t peer_arg = engine::clamped_int(engine::field(row, "peer"), 0, INT32_MAX, 0);
    if (!pos || !pub.is_object() || pub.empty() || peer_arg < 1) {
        return;
    }
    const int peer = static_cast<int>(peer_arg);
    const double raw_yaw = engine::float_field(row, "yaw");
    // A yaw that is not finite costs only the direction, while an unusable position has already
    // dropped the whole row.
    const double yaw = std::isfinite(raw_yaw) ? raw_yaw : 0.0;
    // A peer not yet known is registered through the add-on first, with the usual mana and weapon
    // values where a short part lacks them.
    if (!net->players.contains(peer)) {
        run_effect("_register_player",
                   Variant::array({peer, vec(*pos), yaw, 0, engine::float_field(pub, "mana", 100.0),
                                   engine::int_field(pub, "weapon", 0)}),
                   SESSION_CHANNEL);
    }
    // Looked up after the registration, because delivering the effect does not guarantee an entry.
    // If there is still none, the row is dropped.
    const auto found = net->players.find(peer);
    if (found == net->players.end()) {
        return;
    }
    Variant& player = found->second;
    const auto* battle = engine::find<V49Battle>(tree);
    if (battle != nullptr && battle->playing(peer) && engine::text_field(player, "map") == "battle") {
        return;
    }
    // A row from an earlier scene may arrive after the change. With generation 4 held, a row of 3
    // is dropped, while 4 and 5 go on.
    if (engine::int_field(pub, "scene_generation") < engine::int_field(player, "scene_generation")) {
        return;
    }
    // Copies, not references, since the merge below may overwrite both fields. They are compared
    // near the end to see whether the avatar needs a change.
    const Variant appearance_before = engine::field(player, "appearance");
    const Variant weapon_before = engine::field(player, "weapon");
    const int64_t serial = engine::clamped_int(engine::field(pub, "serial"), 0, MAX_EXACT, 0);
    // An equal serial is merged again, an older one is not. A short part has no serial and reads
    // as 0, so it changes nothing once a higher serial is held; its pose is still used further
    // down.
    if (serial >= engine::int_field(player, "data_serial", -1)) {
        for (const auto& [key, value] : pub.items()) {
            player[key] = value;
        }
        player["data_serial"] = serial;
    }
    // Set even when the merge was skipped: it says that a valid row has arrived, not that this one
    // was newer.
    player["data_ready"] = true;

    const bool other = peer != net->multiplayer.get_unique_id();
    const int64_t pose_serial = engine::clamped_int(engine::field(row, "pose_serial"), -1, MAX_EXACT, -1);
    // The player's own pose is not taken from the server's rows. For others the serial must be
    // higher: after 40, a second 40 is skipped and 41 is shown. A missing serial becomes -1, which
    // does not pass the default of -1.
    if (other && pose_serial > engine::int_field(player, "received_serial", -1)) {
        run_effect("_show_pose",
                   Variant::array({peer, vec(*pos), yaw, engine::clamped_int(engine::field(row, "action"), 0, 255, 0),
                                   engine::clamped_int(engine::field(row, "stamp"), 0, MAX_EXACT, 0), pose_serial}),
                   POSE_CHANNEL);
    }
    const auto* game = engine::find<Game>(tree);
    // The cast gives null when the game's online object is of another kind. The player data above
    // is then still up to date, and only the avatar calls below are skipped.
    auto* online = game != nullptr ? dynamic_cast<QNOnline*>(game->online.get()) : nullptr;
    if (!other || online == nullptr || !online->in_session || game->world.get() == nullptr) {
        return;
    }
    // Read after the merge and the pose effect, so the avatar follows what the add-on now holds
    // and not the raw row.
    const Variant now_row = net->players.at(peer);
    // The join and the action are passed on with every row, the appearance and the weapon only
    // when they differ from the copies taken before the merge.
    online->_join(peer, engine::to_vec3(engine::field(now_row, "position")));
    if (engine::field(now_row, "appearance") != appearance_before) {
        online->_appearance(peer, engine::field(now_row, "appearance"));
    }
    if (engine::field(now_row, "weapon") != weapon_before) {
        online->_weapon(peer,
                        static_cast<int>(engine::clamped_int(engine::field(now_row, "weapon"), -1, INT32_MAX, -1)));
    }
    online->_action(peer, static_cast<int>(engine::clamped_int(engine::field(now_row, "action"), 0, 255, 0)));
}
