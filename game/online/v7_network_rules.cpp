// V7NetworkRules — each hook hands over to the service that owns the rule.
#include "game/online/v7_network_rules.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>

#include <glm/geometric.hpp>

#include "addons/network/v7_network.h"
#include "engine/core/finite.h"
#include "engine/core/scene_tree.h"
#include "game/arena/v10_arena_standin.h"
#include "game/arena/v68_arena_standin.h"
#include "game/battle/v49_battle_standin.h"
#include "game/core/game.h"
#include "game/core/records.h"
#include "game/core/v26_maps.h"
#include "game/creatures/academy.h"
#include "game/creatures/v62_spell_combat.h"
#include "game/online/academy_lessons.h"
#include "game/online/v20_invite.h"
#include "game/online/v33_social_standin.h"
#include "game/online/v7_server_entries_standin.h"
#include "game/online/v9_world.h"
#include "game/quests/v43_missions.h"
#include "game/raids/v18_raid_standin.h"
#include "game/scenery/v39_nexus.h"
#include "game/server_ops/v32_servers_standin.h"
#include "game/server_ops/v43_release.h"
#include "game/server_ops/v56_central_standin.h"
#include "game/vehicles/v37_physics.h"
#include "game/vehicles/v46_elevator.h"
#include "game/world/v42_surface.h"

using engine::Variant;

namespace {

constexpr const char* TNT_CHARGE = "tnt_charge";

// The map's own rule for a pose of an arena or battle peer; the arena keeps an accepted pose as its roster's.
bool map_accepts(engine::SceneTree& tree, int peer, const glm::dvec3& p) {
    auto* arena = tree.find<V10Arena>();
    if (arena != nullptr && arena->arena_peer(peer) && !arena->accepts_pose(peer, p)) {
        return false;
    }
    // The battle map judges only peers whose session key is "battle"; for everyone else its rule
    // is skipped and the pose passes.
    const auto* battle = tree.find<V49Battle>();
    if (battle != nullptr && QNV26Maps::peer_key(QNV26Maps::session(tree), peer) == "battle" &&
        !battle->valid_pose(peer, p)) {
        return false;
    }
    // Comes after both checks because it changes the arena's roster: a pose that the battle rule
    // refuses must not become the roster's position.
    if (arena != nullptr && arena->arena_peer(peer)) {
        arena->accept_pose(peer, p);
    }
    return true;
}

// Points at the live account, so writing through it changes the ledger's data in memory. Null
// means no social service or no account for the peer. Don't keep the pointer across a persist(),
// which may move the records; look it up again, as take_tnt_charge() does.
Variant* signed_in(engine::SceneTree& tree, int peer) {
    auto* social = tree.find<V33Social>();
    return social != nullptr ? social->account(peer) : nullptr;
}

// Reads the yaw from the server's own row for the peer, falling back to 0 when the add-on or the
// row is absent.
double row_yaw(const engine::SceneTree& tree, int peer) {
    const auto* network = tree.find<V7Network>();
    if (network == nullptr) {
        return 0.0;
    }
    const auto row = network->players.find(peer);
    return row == network->players.end() ? 0.0 : engine::float_field(row->second, "yaw");
}

} // namespace

V7ServerRules::Endpoint V7NetworkRules::endpoint(const std::string& text) const {
    QNV20Invite::InviteEndpoint parsed = QNV20Invite::parse(text);
    return {std::move(parsed.host), parsed.port, std::move(parsed.error)};
}

int V7NetworkRules::protocol_version() const {
    return QNV43Release::PROTOCOL_VERSION;
}

int V7NetworkRules::game_version() const {
    return QNV43Release::GAME_VERSION;
}

int V7NetworkRules::client_build() const {
    return QNV43Release::client_build();
}

int V7NetworkRules::minimum_game_version() const {
    return QNV43Release::minimum();
}

// Without a Game, or when "weapons" is not an object, the list is empty rather than an error.
std::vector<std::string> V7NetworkRules::weapons() const {
    std::vector<std::string> ids;
    const Game* game = tree_.find<Game>();
    if (game == nullptr) {
        return ids;
    }
    const Variant& rows = engine::field(game->data, "weapons");
    if (!rows.is_object()) {
        return ids;
    }
    for (const auto& [id, row] : rows.items()) {
        ids.push_back(id);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::vector<std::string> V7NetworkRules::spells() const {
    return {QNAcademy::ORDER.begin(), QNAcademy::ORDER.end()};
}

std::string V7NetworkRules::clean_name(const std::string& name) const {
    return Game::clean_player_name(name);
}

std::string V7NetworkRules::server_id() const {
    return V32Servers::server_id();
}

std::string V7NetworkRules::challenge(int peer) {
    return tree_.service<V56Central>().challenge(peer);
}

std::string V7NetworkRules::central_address() const {
    return tree_.service<V56Central>().central_address();
}

void V7NetworkRules::welcomed(const std::string& nonce, const std::string& server_id, const std::string& auth_url) {
    V56Central& central = tree_.service<V56Central>();
    central.nonce = nonce;
    central.server_id = server_id;
    central.auth_url = auth_url;
}

void V7NetworkRules::profile(const Variant& value) {
    if (auto* world = tree_.find<V9World>()) {
        world->_profile(value);
    }
}

bool V7NetworkRules::accept_pose(int peer, const glm::dvec3& position) {
    // The finite test comes first so that a NaN or infinite coordinate never reaches the physics
    // or the rules after it, where comparisons with NaN would give misleading answers.
    if (!engine::finite(position) || !QNV37Physics::server_pose(tree_, peer, position)) {
        return false;
    }
    // Reached only by poses the physics let through, and run before the Nexus and map rules, so
    // surface damage is still dealt for a pose that those rules then refuse. When the peer does
    // not survive, the remaining checks are skipped and the arena roster keeps its earlier pose.
    const bool survived = QNV42Surface::server_damage(tree_, peer, position);
    // A refused Nexus pose is dropped, so the peer's row keeps its last valid position.
    return survived && QNV39Nexus::position_valid(tree_, peer, position) && map_accepts(tree_, peer, position);
}

void V7NetworkRules::record_pose(int peer, const glm::dvec3& position) {
    if (auto* world = tree_.find<V9World>()) {
        world->record_pose(peer, position);
    }
}

void V7NetworkRules::hosting_started() {
    if (auto* world = tree_.find<V9World>()) {
        world->prepare_host();
    }
}

void V7NetworkRules::hold_calls() {
    if (auto* world = tree_.find<V9World>()) {
        world->hold_requests();
    }
}

void V7NetworkRules::frame_calls_read() {
    if (auto* world = tree_.find<V9World>()) {
        world->apply_held_requests();
    }
}

void V7NetworkRules::session_ending() {
    if (auto* world = tree_.find<V9World>()) {
        world->clear_client_state();
    }
}

// Anything the server keeps by peer id has to be dropped here, including state added later,
// because the next connection may be given the same id. The world, arena and raid are cleared only
// if they exist.
void V7NetworkRules::clear_client_state(int peer) {
    if (auto* world = tree_.find<V9World>()) {
        world->clear_client_state(peer);
    }
    tree_.service<V56Central>().forget(peer);
    // Peer ids are reused: a newcomer must not inherit the last one's lava timer.
    tree_.service<QNV42DamageTimes>().last_ms.erase(peer);
    tree_.service<QNV37FallTables>().forget(peer);
    QNV46Elevator::clear_server(tree_, peer);
    if (auto* arena = tree_.find<V10Arena>()) {
        arena->forget(peer);
    }
    if (auto* raid = tree_.find<V18Raid>()) {
        raid->forget(peer);
    }
    // Without this, a newcomer with a reused id could have its first throw refused for up to
    // TNT_LOCK_MS after the previous peer's last one.
    tnt_thrown_ms_.erase(peer);
}

std::string V7NetworkRules::place(int peer) const {
    return QNV26Maps::place(QNV26Maps::session(tree_), peer);
}

// The request carries only bits, so the arena is given the facing that the server holds for the
// peer. Arena and raid are both told, and neither call depends on the other.
void V7NetworkRules::accept_action(int peer, int bits) {
    if (auto* arena = tree_.find<V10Arena>()) {
        arena->accept_action(peer, bits, row_yaw(tree_, peer));
    }
    if (auto* raid = tree_.find<V18Raid>()) {
        raid->accept_action(peer, bits);
    }
}

glm::vec3 V7NetworkRules::spawn_point(int slot, int peer) {
    const Variant* account = signed_in(tree_, peer);
    return QNV39Nexus::restore_spawn(account != nullptr ? *account : Variant::object(), slot);
}

Variant V7NetworkRules::owned_appearance(int peer) {
    const Variant* account = signed_in(tree_, peer);
    if (account == nullptr || !account->is_object()) {
        return Variant::object();
    }
    const Variant& equipped = engine::field(*account, "equipped");
    const Variant& gear = engine::field(*account, "gear");
    Variant levels = Variant::object();
    if (equipped.is_object()) {
        // Levels are listed for worn pieces only, keyed by piece id, so gear that is owned but not
        // worn is left out. Empty slots are skipped, and stored levels are forced into 0 to 3: a 7
        // goes out as 3, a -1 as 0.
        for (const auto& [slot, piece] : equipped.items()) {
            const std::string id = engine::to_text(piece);
            if (!id.empty()) {
                levels[id] = std::clamp<int64_t>(engine::int_field(gear, id), 0, 3);
            }
        }
    }
    return Variant{{"gender", engine::text_field(*account, "gender", "male")},
                   {"equipped", equipped.is_object() ? equipped : Variant::object()},
                   {"levels", std::move(levels)},
                   {"mode", engine::bool_field(*account, "v15_gear_mode", true)}};
}

namespace {

// The Colosseum and the Castle Siege return their fighters themselves; their entries wait for those modes.
bool mode_returns(engine::SceneTree& tree, int peer) {
    const std::string key = QNV26Maps::peer_key(QNV26Maps::session(tree), peer);
    return key == "colosseum" || key == "castle_siege";
}

// Where the server stands a peer again: an arena fighter on its match's spawn, anyone else where its account
// appears on joining (its last safe ground on the world map). An arena fighter's roster keeps the point, anyone
// else's account.
glm::dvec3 stand_again(engine::SceneTree& tree, int peer, Variant& account, std::optional<glm::dvec3> claim) {
    auto* arena = tree.find<V10Arena>();
    const bool fighter = arena != nullptr && arena->arena_peer(peer);
    glm::dvec3 point;
    if (fighter) {
        // The fighter's place in the roster's iteration order is its spawn slot: the first entry
        // gets 0, the third gets 2. This relies on arena_peer() being true only for peers with a
        // roster entry, since a failed find would count to the roster's end.
        const auto slot = std::distance(arena->roster.begin(), arena->roster.find(peer));
        point = glm::dvec3(arena->map_spawn(static_cast<int>(slot)));
    } else {
        point = QNV42Surface::restore(tree, account, 0);
    }
    // A recovery the client chose near that point stands; a farther one would be a free teleport.
    if (claim.has_value() && engine::finite(*claim) && glm::distance(*claim, point) <= V7NetworkRules::RECOVERY_REACH) {
        // A claim 10 away, or exactly 12, is taken; one at 12.5 leaves the server's point in
        // place, as does a NaN claim. The distance is measured from the server's point, never from
        // where the peer last stood.
        point = *claim;
    }
    // Stored before the caller tells anyone, so the server already holds the point when clients
    // hear of it. The account is changed in memory only; no write is started here.
    if (fighter) {
        arena->accept_pose(peer, point);
    } else {
        account["position"] = Variant::array({point.x, point.y, point.z});
    }
    return point;
}

} // namespace

void V7NetworkRules::respawn(int peer) {
    Variant* account = signed_in(tree_, peer);
    if (account == nullptr) {
        return;
    }
    if (mode_returns(tree_, peer)) {
        tree_.service<V7ServerEntries>().record("respawn", peer);
        return;
    }
    // No claim is passed, so after a death the client has no say in where it stands.
    const glm::dvec3 point = stand_again(tree_, peer, *account, std::nullopt);
    tree_.find<V7Network>()->_broadcast("_show_respawn",
                                        Variant::array({peer, Variant::array({point.x, point.y, point.z})}));
}

void V7NetworkRules::safe_recovery(int peer, const glm::dvec3& position) {
    Variant* account = signed_in(tree_, peer);
    if (account == nullptr) {
        return;
    }
    // A private run has its own safe point inside the arena.
    if (tree_.service<V43Missions>().recover(peer)) {
        return;
    }
    // The position comes straight from the client and may be non-finite or far off; stand_again()
    // then falls back to the server's own point.
    const glm::dvec3 point = stand_again(tree_, peer, *account, position);
    tree_.find<V7Network>()->_recover_pose(peer, glm::vec3(point));
}

void V7NetworkRules::center_recovery(int peer) {
    tree_.service<V7ServerEntries>().record("center_recovery", peer);
}

void V7NetworkRules::learn_next_spell(int peer) {
    academy_lessons::learn_next(tree_, peer);
}

void V7NetworkRules::spell_cast(int peer, int index, const glm::dvec3& target) {
    tree_.service<QNV62SpellCombat>().serve_request(peer, index, target);
}

bool V7NetworkRules::throw_tnt(int peer, const glm::dvec3& start, const glm::dvec3& velocity) {
    if (!engine::finite(start) || !engine::finite(velocity)) {
        return false;
    }
    // Decided before the lock and the charge, so a battle fighter's throw neither starts the lock
    // nor takes a charge from the account here.
    if (const auto* battle = tree_.find<V49Battle>(); battle != nullptr && battle->playing(peer)) {
        V68Arena::place_tnt(tree_, peer, start, velocity);
        return false;
    }
    const int64_t now = tree_.clock().ticks_msec();
    const auto last = tnt_thrown_ms_.find(peer);
    // The lock is tested first, so a throw that comes too soon never reaches the ledger and costs
    // no write. After a throw at 10000, one at 11249 is refused and one at 11250 may go on to
    // payment. A peer's first throw has no entry and so no lock.
    if ((last != tnt_thrown_ms_.end() && now - last->second < TNT_LOCK_MS) || !take_tnt_charge(peer)) {
        return false;
    }
    // Stamped only once the charge is paid, so a throw refused for lack of charges or a failed
    // commit does not lock the next attempt.
    tnt_thrown_ms_[peer] = now;
    return true;
}

bool V7NetworkRules::take_tnt_charge(int peer) {
    auto* ledger = tree_.find<V9World>();
    Variant* account = signed_in(tree_, peer);
    if (ledger == nullptr || account == nullptr || !account->is_object() || records::held(*account, TNT_CHARGE) <= 0) {
        return false;
    }
    // A copy of the whole account, since a failed commit puts all of it back. Make no unrelated
    // change to the account between here and persist(), or the rollback would undo that as well.
    const Variant kept = *account;
    engine::add_clamped(records::object_at(*account, "inventory"), TNT_CHARGE, -1, 0, records::MAX_ITEM_COUNT);
    if (!ledger->persist()) {
        // The commit may have moved records, so the account is looked up again before it is put back.
        if (Variant* again = signed_in(tree_, peer)) {
            *again = kept;
        }
        return false;
    }
    // Sent only after the commit succeeded, so the client is never shown a spent charge that was
    // then given back.
    ledger->_send_profile(peer);
    return true;
}

void V7NetworkRules::cancel_elevator(int peer, const std::string& id) {
    QNV46Elevator::cancel_server(tree_, peer, id);
}
