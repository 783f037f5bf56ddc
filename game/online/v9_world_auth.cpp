// V9World — login, accounts and disconnects: which account a peer is, the server's login in its fixed order
// with every change undone when it fails, the resume store of the client, and what a disconnect stores.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "addons/network/v7_network.h"
#include "engine/core/config_file.h"
#include "engine/core/crypto.h"
#include "engine/core/files.h"
#include "engine/core/scene_tree.h"
#include "engine/net/multiplayer.h"
#include "game/arena/v10_arena_standin.h"
#include "game/battle/v49_battle_standin.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/v26_maps.h"
#include "game/core/v32_profile.h"
#include "game/core/v65_profile.h"
#include "game/courses/v23_obby_standin.h"
#include "game/courses/v25_sky_standin.h"
#include "game/courses/v30_escape_standin.h"
#include "game/courses/v31_school_standin.h"
#include "game/creatures/v22_progress.h"
#include "game/items/v15_equipment.h"
#include "game/items/v20_progress.h"
#include "game/items/v38_economy.h"
#include "game/items/v47_market.h"
#include "game/online/v33_social_standin.h"
#include "game/online/v44_rooms_standin.h"
#include "game/online/v44_solo_standin.h"
#include "game/online/v49_player_data.h"
#include "game/online/v64_sessions.h"
#include "game/online/v66_network.h"
#include "game/online/v71_durable.h"
#include "game/online/v9_world.h"
#include "game/online/v9_world_journal.h"
#include "game/quests/v43_mission.h"
#include "game/quests/v43_missions.h"
#include "game/raids/v18_raid_standin.h"
#include "game/raids/v24_return_standin.h"
#include "game/raids/v52_flood_standin.h"
#include "game/raids/v55_escape_standin.h"
#include "game/server_ops/v43_identity.h"
#include "game/server_ops/v45_production.h"
#include "game/server_ops/v56_central_standin.h"
#include "game/vehicles/v26_mounts.h"
#include "game/world/v42_surface.h"

using engine::Variant;

namespace {

// Both calls are registered under this name and the client sends `_auth` to it, so the two ends
// must agree on it.
constexpr const char* SINGLETON = "V9World";
// Another player closer than this to a Nexus arrival gets the arrival moved to a spawn point.
constexpr double NEXUS_CROWD_M = 1.6;
constexpr int64_t MAX_SPELL_COUNT = 7;
const std::string DEFAULT_NAME = "Explorator";

// May come back empty; both callers test for that and then work without a stored secret.
std::filesystem::path resume_path() {
    return engine::user_path(V9World::RESUME_FILE);
}

// Appends after the full name instead of replacing the extension, so "a.cfg" with ".bak" becomes
// "a.cfg.bak" and sits beside the file it belongs to.
std::filesystem::path with_suffix(const std::filesystem::path& file, const char* suffix) {
    return file.string() + suffix;
}

// A login's log lines carry stages, peers and lengths, never a token, ticket or secret.
void log(engine::SceneTree* tree, const std::string& event, Variant context) {
    if (auto* production = engine::find<V45Production>(tree)) {
        production->log_event(event, context);
    }
}

// An index past the end, or args that are not an array, yields one shared null. It is static so
// that the returned reference stays valid, and it lets a missing trailing argument read the same
// as an explicit null.
const Variant& arg(const Variant& args, size_t index) {
    static const Variant none;
    return args.is_array() && index < args.size() ? args[index] : none;
}

// An optional text argument: absent reads as "", anything but text is no text at all.
bool optional_text(const Variant& args, size_t index, std::string& out) {
    const Variant& value = arg(args, index);
    if (value.is_null()) {
        out.clear();
        return true;
    }
    if (!value.is_string()) {
        return false;
    }
    out = value.get<std::string>();
    return true;
}

// Absent or null becomes an empty object, so later field lookups need no null case. Any other type
// returns false and leaves out as it was, which makes the caller drop the whole request.
bool optional_object(const Variant& args, size_t index, Variant& out) {
    const Variant& value = arg(args, index);
    if (value.is_null()) {
        out = Variant::object();
        return true;
    }
    if (!value.is_object()) {
        return false;
    }
    out = value;
    return true;
}

// Straight-line distance with height included, so two players above one another on different
// floors do not count as close.
double distance(const glm::dvec3& a, const glm::dvec3& b) {
    const glm::dvec3 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

glm::dvec3 read_position(const Variant& value) {
    const glm::vec3 p = engine::to_vec3(value);
    return {p.x, p.y, p.z};
}

} // namespace

// Drops the oldest entry from the front before adding, so the list stops growing at REFUSALS_KEPT
// however many logins are refused.
void V9World::remember_refusal(LoginRefusal refusal) {
    if (login_refusals.size() >= REFUSALS_KEPT) {
        login_refusals.erase(login_refusals.begin());
    }
    login_refusals.push_back(std::move(refusal));
}

std::string V9World::token() {
    return QNV43Identity::token();
}

// Names the entry for one server and one token: address, port and the hash of the token, joined by
// colons. Another server or another token therefore gets its own secret, and the token itself is
// not written into the store. Without a network node the key starts with ":0:". Memory and file
// use this same key, so a change to its form makes stored secrets unreachable.
std::string V9World::resume_key() const {
    const auto* network = engine::find<V7Network>(get_tree());
    const std::string address = network != nullptr ? network->connected_address : std::string();
    const int port = network != nullptr ? network->connected_port : 0;
    return address + ":" + std::to_string(port) + ":" + engine::sha256_hex(token());
}

// Reads the secret back from disk, trying the main file and then its backup. Returns "" when
// neither has a usable one, which the server reads as no resume offered.
std::string V9World::cached_resume() const {
    const std::filesystem::path file = resume_path();
    if (file.empty()) {
        return "";
    }
    const std::string key = resume_key();
    for (const std::filesystem::path& path : {file, with_suffix(file, ".bak")}) {
        engine::ConfigFile store;
        // load() reports an error as text, so anything but an empty result means the file could
        // not be read and the next one is tried.
        if (!engine::file_exists(path) || !store.load(path).empty()) {
            continue;
        }
        const Variant value = store.get_value(RESUME_SECTION, key);
        if (value.is_string() && QNV43Identity::valid_credential(value.get<std::string>())) {
            return value.get<std::string>();
        }
        // The key is present but its value is unusable. The search ends here, since the backup
        // stands in for a main file that is missing, unreadable or lacks the key, not for a bad
        // value.
        if (store.has_section_key(RESUME_SECTION, key)) {
            break;
        }
    }
    return "";
}

// The secret kept in memory for the current server and token, or "" when there is none.
std::string V9World::held_resume() const {
    const auto held = resume_secrets.find(resume_key());
    return held != resume_secrets.end() ? held->second : std::string();
}

// Writes the held secret to disk so a restarted client can offer it through cached_resume(). A
// server has nothing to store here and returns at once.
void V9World::cache_resume() {
    if (is_server()) {
        return;
    }
    const std::string secret = held_resume();
    // The server makes the secret from RESUME_SECRET_BYTES random bytes and sends it as hex, two
    // characters a byte; 32 bytes, for example, would be 64 characters. An empty secret fails this
    // test too, so nothing is written before one is held.
    if (secret.size() != RESUME_SECRET_BYTES * 2) {
        return;
    }
    const std::filesystem::path file = resume_path();
    if (file.empty()) {
        return;
    }
    // The existing store is loaded first because the file is rewritten whole: entries for other
    // servers and tokens have to be carried over. The backup serves as the source when the main
    // file is gone.
    engine::ConfigFile store;
    if (engine::file_exists(file)) {
        store.load(file);
    } else if (engine::file_exists(with_suffix(file, ".bak"))) {
        store.load(with_suffix(file, ".bak"));
    }
    store.set_value(RESUME_SECTION, resume_key(), secret);
    const std::string text = store.to_text();
    // The backup is a copy of the new file, so the old file never goes to it.
    engine::WriteVerifiedOptions options;
    options.backup_if = [](const std::string&) { return false; };
    options.mode = engine::PRIVATE_FILE_MODE;
    // An empty result means the main file was written and verified. Only then is the backup
    // replaced, so a failed write leaves the earlier backup in place for cached_resume().
    if (engine::write_verified(file, text, options).empty()) {
        engine::write_atomic(with_suffix(file, ".bak"), text, engine::PRIVATE_FILE_MODE);
    }
}

// Hooks the login into the network add-on once. Further calls return at the flag, and before the
// add-on exists the call only arranges to be repeated when it arrives.
void V9World::connect_login() {
    engine::SceneTree* tree = get_tree();
    if (login_connected || tree == nullptr) {
        return;
    }
    auto* network = tree->find<V7Network>();
    if (network == nullptr) {
        // The add-on comes after the ledger among the services; it is taken up as it arrives.
        tree->node_added.connect(life(), [this](engine::Node* node) {
            if (dynamic_cast<V7Network*>(node) != nullptr) {
                connect_login();
            }
        });
        return;
    }
    // Set ahead of the registrations, so a node_added handler that fires later finds the work done
    // and does not register the calls twice.
    login_connected = true;
    connect_requests();
    connect_snapshot();
    tree->service<V49PlayerData>().attach(*network);
    network->session_started.connect(life(), [this](bool host) { _session(host); });
    engine::net::CallConfig config;
    // Clients call these before they own anything on the server, so any peer may send them. The
    // handlers and the methods behind them do the checking, and one config with the same size
    // limit serves both calls.
    config.authority = engine::net::Authority::any_peer;
    config.channel = 0;
    config.max_bytes = AUTH_MAX_BYTES;
    network->multiplayer.register_call(SINGLETON, "_auth", config, [this](int sender, const Variant& args) {
        // When the central service is required, a bare token is ignored here and `_central_auth`
        // is the way in.
        if (!is_server() || get_tree()->service<V56Central>().required()) {
            return;
        }
        std::string value;
        std::string resume;
        Variant proof;
        Variant solo;
        const Variant& token_arg = arg(args, 0);
        // Takes two to four arguments: token, passport, resume secret, solo data. The optional_
        // helpers fill resume and solo while the condition is evaluated from left to right, so a
        // call with two arguments ends with resume "" and solo {}.
        const bool well_formed = args.is_array() && args.size() >= 2 && args.size() <= 4 && token_arg.is_string() &&
                                 arg(args, 1).is_object() && optional_text(args, 2, resume) &&
                                 optional_object(args, 3, solo);
        if (!well_formed) {
            log(get_tree(), "invalid_auth_request", Variant{{"peer", sender}, {"stage", "arguments"}});
            return;
        }
        value = token_arg.get<std::string>();
        proof = arg(args, 1);
        _authenticate(sender, value, proof, resume, solo);
    });
    network->multiplayer.register_call(SINGLETON, "_central_auth", config, [this](int sender, const Variant& args) {
        if (!is_server()) {
            return;
        }
        std::string resume;
        Variant solo;
        // One to three arguments: ticket, resume secret, solo data. Whether central login applies
        // at all is decided in _central_auth().
        const bool well_formed = args.is_array() && !args.empty() && args.size() <= 3 && arg(args, 0).is_string() &&
                                 optional_text(args, 1, resume) && optional_object(args, 2, solo);
        if (!well_formed) {
            log(get_tree(), "invalid_auth_request", Variant{{"peer", sender}, {"stage", "arguments"}});
            return;
        }
        _central_auth(sender, arg(args, 0).get<std::string>(), resume, solo);
    });
}

// Runs on both sides when a session starts. A host with its own player logs itself in directly, a
// client either starts the central login or sends `_auth` with its token, and a dedicated server
// only clears what was left from before.
void V9World::_session(bool host) {
    engine::SceneTree* tree = get_tree();
    auto* network = engine::find<V7Network>(tree);
    if (tree == nullptr || network == nullptr) {
        return;
    }
    // A request of an earlier session is not this server's to answer.
    pending = Variant();
    resume_offered = false;
    const auto* game = tree->find<Game>();
    const Variant passport = QNV20Progress::current_passport(tree);
    const Variant solo = game != nullptr ? QNV44Solo::snapshot(*game) : Variant::object();
    if (host) {
        // The game's add-on rules prepared the ledger as hosting started; the host's own login prepares it too.
        if (!network->dedicated) {
            // The add-on gives the host's own player its row right after announcing the session.
            call_deferred(
                [this, passport, solo] { _authenticate(engine::net::SERVER_ID, token(), passport, "", solo); });
        }
        return;
    }
    V56Central& central = tree->service<V56Central>();
    // A known central address replaces the token login: the central service is asked first and no
    // `_auth` is sent.
    if (!central.auth_url.empty()) {
        central.authenticate();
        return;
    }
    // The secret in memory wins over the one on disk, which is read only when none is held.
    const std::string held = held_resume();
    const std::string resume = !held.empty() ? held : cached_resume();
    resume_offered = !resume.empty();
    network->multiplayer.call(engine::net::SERVER_ID, SINGLETON, "_auth",
                              Variant::array({token(), passport, resume, solo}));
}

// Turns a central ticket into an account owner and hands that to _authenticate(). The checks run
// from cheap to costly: peer state and nonce, then the ticket's form, and only then the database
// request.
void V9World::_central_auth(int peer, const std::string& ticket, const std::string& resume, const Variant& solo) {
    engine::SceneTree* tree = get_tree();
    auto* network = engine::find<V7Network>(tree);
    auto* production = engine::find<V45Production>(tree);
    if (tree == nullptr || network == nullptr || production == nullptr || !is_server()) {
        return;
    }
    V56Central& central = tree->service<V56Central>();
    const auto nonce = central.nonces.find(peer);
    // A peer that is already bound, is not in players or has no nonce is ignored without a reply,
    // so a repeated request cannot start a second login.
    if (!central.required() || !network->players.contains(peer) || peer_accounts.contains(peer) ||
        nonce == central.nonces.end()) {
        return;
    }
    if (!QNV43Identity::valid_credential(ticket)) {
        log(tree, "auth_stage", Variant{{"peer", peer}, {"stage", "ticket_format"}, {"length", ticket.size()}});
        remember_refusal({peer, V56Central::AUTH_STOP + " " + INVALID_TICKET, true});
        network->_session_rejected(peer, V56Central::AUTH_STOP + " " + INVALID_TICKET);
        return;
    }
    // The ticket is sent with the nonce kept for this very peer, so the database can judge the two
    // together.
    const Variant reply = production->db("/auth/ticket", Variant{{"ticket", ticket}, {"nonce", nonce->second}});
    const std::string owner = engine::text_field(reply, "owner");
    if (!engine::bool_field(reply, "ok")) {
        log(tree, "auth_stage", Variant{{"peer", peer}, {"stage", "ticket_consume_failed"}});
        remember_refusal({peer, TICKET_EXPIRED, true});
        network->_session_rejected(peer, TICKET_EXPIRED);
        return;
    }
    // The nonce belongs to one login, so it is given up once the ticket has been accepted. The
    // iterator taken above is not used past this point.
    central.forget(peer);
    // Token and passport are empty here; the verified owner takes the token's place both in the
    // credential check and as the account id.
    _authenticate(peer, "", Variant::object(), resume, solo, owner);
}

// Picks the account key in three steps: an owner already verified by ticket is used as it is, the
// host's own player gets a local owner, and everybody else gets the hash of the token. Accounts
// are stored under this id, so a change to any branch cuts players off from their saved accounts.
std::string V9World::account_id_for(int peer, const std::string& value, const std::optional<std::string>& owner) const {
    if (owner) {
        return *owner;
    }
    const auto* network = engine::find<V7Network>(get_tree());
    if (peer == engine::net::SERVER_ID && network != nullptr && !network->dedicated) {
        return QNV43Identity::local_owner(value);
    }
    return engine::sha256_hex(value);
}

// Builds the starting account in memory; nothing is stored until _authenticate() writes it.
Variant V9World::new_account() const {
    Variant inventory = Variant::object();
    if (const auto* game = engine::find<Game>(get_tree())) {
        const Variant& items = engine::field(game->data, "items");
        if (items.is_object()) {
            // Each item in the game data gets a zero entry first, so the inventory has a key for
            // it even when the player owns none. The starting amounts below then overwrite some of
            // these, and are set even if no game data was found.
            for (const auto& [id, item] : items.items()) {
                inventory[id] = 0;
            }
        }
    }
    const std::pair<const char*, int> starting[] = {
        {"wood", 80}, {"stone", 60}, {"metal", 30},      {"fiber", 30},           {"crystal", 15},
        {"food", 10}, {"arrow", 60}, {"small_axes", 12}, {"throwing_knives", 24}, {"ammo", 80}};
    for (const auto& [id, count] : starting) {
        inventory[id] = count;
    }
    Variant gear = Variant::object();
    Variant equipped = Variant::object();
    // The same piece id goes into gear and equipped, so what a new player wears also has its entry
    // in gear.
    for (const std::string_view slot : QNV15Equipment::SLOTS) {
        const std::string piece = QNV15Equipment::item_id(0, slot, "Rare");
        gear[piece] = 0;
        equipped[std::string(slot)] = piece;
    }
    return Variant{{"inventory", std::move(inventory)},
                   {"coins", 200},
                   {"gear", std::move(gear)},
                   {"equipped", std::move(equipped)},
                   {"weapon", "sword"},
                   {"weapons", Variant::array({"sword", "axe", "bow", "mace", "scythe", "throwing_knife",
                                               "throwing_axe", "rifle", "staff"})},
                   {"era", 0},
                   {"position", Variant::array({-21, 1, 15})},
                   {"seq", 0},
                   {"hp", 100.0},
                   {"raid_claims", Variant::object()},
                   {"v19_contracts", Variant::object()},
                   {"last_message", PROFILE_READY},
                   {"last_ok", true}};
}

// False for a peer that is not logged in or whose account is missing; otherwise the account's own
// progress decides.
bool V9World::can_access(int peer, int64_t era) const {
    const auto bound = peer_accounts.find(peer);
    const Variant* found = bound != peer_accounts.end() ? find_account(bound->second) : nullptr;
    return found != nullptr && QNV20Progress::allows(*found, era);
}

// The one login path for host, token and ticket. It refuses what it can before touching data,
// settles a clash with an older session, then edits the account in memory, writes it, and only
// after that binds the session and sends the state. Steps that can fail between the first edit and
// the write must call restore() before they return. verified_owner is set for ticket logins alone.
void V9World::_authenticate(int peer, const std::string& value, const Variant& proof, const std::string& resume,
                            const Variant& solo, const std::optional<std::string>& verified_owner) {
    engine::SceneTree* tree = get_tree();
    auto* network = engine::find<V7Network>(tree);
    auto* production = engine::find<V45Production>(tree);
    if (tree == nullptr || network == nullptr || !is_server()) {
        return;
    }
    const bool live = is_production();
    // deny and stop both record the refusal, differing in the flag they store and in the network
    // call: deny uses _deny, stop rejects the session.
    const auto deny = [&](const std::string& text) {
        remember_refusal({peer, text, false});
        network->_deny(peer, text);
    };
    const auto stop = [&](const std::string& text) {
        remember_refusal({peer, text, true});
        network->_session_rejected(peer, text);
    };

    // Comes before the credential checks and any account work, so nothing changes on a live server
    // during maintenance.
    if (live && production != nullptr && production->maintenance) {
        remember_refusal({peer, V7Network::MAINTENANCE_REASON, true});
        network->_maintenance_notice(peer);
        return;
    }
    const bool ticket_login = verified_owner.has_value();
    // The peer must already have a row in players, because the row is later taken with operator[],
    // which would otherwise create an empty one. A ticket login has no token, so its owner is
    // checked in the token's place.
    if (!network->players.contains(peer) || (!ticket_login && !QNV43Identity::valid_credential(value)) ||
        (ticket_login && !QNV43Identity::valid_credential(*verified_owner))) {
        log(tree, "invalid_auth_request", Variant{{"peer", peer}, {"length", value.size()}});
        return;
    }
    // The passport matters only outside production, where its progress is imported further down; a
    // live server never reads it.
    if (!live && !QNV20Progress::valid(proof)) {
        deny(INVALID_PROGRESS);
        return;
    }
    if (!prepare_host()) {
        return;
    }
    const std::string id = account_id_for(peer, value, verified_owner);

    // A repeated login from a bound peer changes nothing. For the same account it just gets its
    // profile again, and for a different one it is ignored, so a peer cannot switch accounts
    // within a session.
    if (const auto bound = peer_accounts.find(peer); bound != peer_accounts.end()) {
        if (bound->second == id) {
            _send_profile(peer);
        }
        return;
    }
    // An account belongs to at most one peer. If another peer holds it, the newcomer may take over
    // only by showing the stored resume secret.
    const auto other =
        std::find_if(peer_accounts.begin(), peer_accounts.end(), [&](const auto& entry) { return entry.second == id; });
    if (other != peer_accounts.end()) {
        const int old_peer = other->first;
        const Variant* stored = accounts.contains(id) ? &accounts.at(id) : nullptr;
        const std::string secret = stored != nullptr ? engine::text_field(*stored, "v42_resume_secret") : "";
        if (resume.empty() || secret.empty() || !engine::same_secret(resume, secret)) {
            stop(CLOSE_OTHER_SESSION);
            return;
        }
        const auto peers = network->multiplayer.get_peers();
        const bool connected =
            std::find(peers.begin(), peers.end(), old_peer) != peers.end() || network->players.contains(old_peer);
        // Starts at the present, so a connected peer with no recorded activity counts as active
        // just now: the time since then is about 0 ms, which is inside the grace period, and the
        // newcomer is refused.
        int64_t last_activity = now_ms();
        if (production != nullptr) {
            if (const auto seen = production->activity.find(old_peer); seen != production->activity.end()) {
                last_activity = seen->second;
            }
        }
        // A matching secret alone does not push out a player who is still active. The old peer
        // must be gone, or silent for at least GRACE_MS.
        if (connected && now_ms() - last_activity < V66Network::GRACE_MS) {
            stop(CLOSE_OTHER_SESSION);
            return;
        }
        // The capture comes first, while the old peer is still bound to the account;
        // restore_peer() further down is its counterpart for the new peer. Once the binding is
        // erased, a later _disconnect() for the old peer finds no account and cannot write over
        // the new login.
        tree->service<V66Network>().capture_peer(old_peer);
        tree->service<V64Sessions>().release(old_peer);
        peer_accounts.erase(old_peer);
        network->_broadcast("_remove_player", Variant::array({old_peer}));
        if (connected) {
            network->_session_rejected(old_peer, "");
        }
    }

    // Everything below until the write is undone when the login fails.
    const bool existed = accounts.contains(id) && accounts[id].is_object();
    // Account and market are kept as they were before the first edit, since the steps below change
    // both. Anything else a new step changes would need its own entry in restore().
    const Variant account_before = existed ? accounts[id] : Variant();
    const Variant market_before = v38_market;
    // An account that existed gets its old content back, and one made by this login is removed.
    // With 499 accounts and a limit of 500, a failed first login goes to 500 and back to 499, so
    // it does not use up the last place.
    const auto restore = [&] {
        if (existed) {
            accounts[id] = account_before;
        } else {
            accounts.erase(id);
        }
        v38_market = market_before;
        peer_accounts.erase(peer);
    };

    if (!existed) {
        // Without a production node the limit is 500: a new player is accepted at 499 accounts and
        // refused at 500. Existing accounts never reach this test.
        const int64_t limit = production != nullptr ? production->max_profiles() : 500;
        if (static_cast<int64_t>(accounts.size()) >= limit) {
            deny(PROFILE_LIMIT);
            return;
        }
        accounts[id] = new_account();
    }
    // Refers to the entry inside accounts, which restore() replaces or erases, so it must not be
    // used after restore().
    Variant& account = accounts[id];
    // A valid secret is kept, because the client may have it on disk. Only a missing or malformed
    // one is replaced.
    if (!QNV43Identity::valid_credential(engine::text_field(account, "v42_resume_secret"))) {
        const std::string bytes = engine::secure_random_bytes(RESUME_SECRET_BYTES);
        // Fewer bytes than asked for means the random source failed. The login is stopped rather
        // than storing a short secret.
        if (bytes.size() != RESUME_SECRET_BYTES) {
            restore();
            log(tree, "auth_stage", Variant{{"peer", peer}, {"stage", "resume_secret_unavailable"}});
            stop(V56Central::AUTH_STOP + " " + SAVE_UNAVAILABLE);
            return;
        }
        account["v42_resume_secret"] = engine::to_hex(bytes);
    }

    tree->service<V64Sessions>().validate_restore(account, peer);
    QNV22Progress::migrate_account(account);
    // A player who left while downed comes back standing with full health, not stuck in that
    // state.
    if (account.contains("v36_downed")) {
        account["hp"] = 100.0;
        account.erase("v36_downed");
    }
    if (auto* obby = tree->find<V23Obby>()) {
        obby->ensure_account(account);
    }
    if (auto* sky = tree->find<V25Sky>()) {
        sky->ensure_account(account);
        sky->reconnect(account);
    }
    if (auto* escape = tree->find<V30Escape>()) {
        escape->reconnect(account);
    }
    if (auto* school = tree->find<V31School>()) {
        school->reconnect(account);
    }
    // Mount, vehicle and seat belong to the earlier session. _disconnect() clears them as well,
    // but a takeover erases the old binding first and so never gets that far.
    account["v26_mount_id"] = "";
    account["v33_vehicle_id"] = "";
    account["v48_seat"] = 0;

    Variant& row = network->players[peer];
    // Limits mana to 0 through 100: 130 becomes 100, and a missing value counts as 100. It is
    // called now and again after the imports, so the row follows whatever they leave in the
    // account.
    const auto set_mana = [&] { row["mana"] = std::clamp(engine::float_field(account, "mana", 100.0), 0.0, 100.0); };
    set_mana();
    if (!live) {
        QNV20Progress::import_progress(account, proof);
    }
    // Bound before the save, so the new peer is already counted when the slot is worked out below.
    // restore() removes the binding again.
    peer_accounts[peer] = id;

    const Variant& campaign = engine::field(solo, "v49_campaign");
    // Solo progress is taken outside production for a new account, or for one not yet linked whose
    // level is not above the solo level. Solo level 5 against account level 3 is taken, 2 against
    // 3 is not, and equal levels are.
    if (!live && (!existed || (!engine::bool_field(account, "v53_campaign_linked") &&
                               engine::int_field(campaign, "level") >= engine::int_field(account, "level")))) {
        tree->service<V49PlayerData>().bootstrap(account, id, campaign);
    }
    QNV32Profile::ensure(account, id);
    V38Economy::ensure(account);
    // Receives the shared market along with the account, which is why the market is part of the
    // undo and of the write.
    QNV47Market::migrate(account, v38_market, id);
    if (const auto* game = tree->find<Game>()) {
        QNV65Profile::import_campaign(account, engine::field(solo, "v65_campaign"), id, QNV65Profile::context(*game));
    }
    row["spell_count"] = engine::clamped_int(engine::field(account, "learned_spells"), 0, MAX_SPELL_COUNT, 0);
    set_mana();
    tree->service<V43Missions>().reconnect(account);
    if (auto* rooms = tree->find<V44Rooms>()) {
        rooms->authenticate(account, id, solo);
    }

    std::string name;
    if (tree->service<V56Central>().required() && production != nullptr) {
        // A returning player asks for the stored name, a new one for the name in the network row.
        // The reply has the last word: its display_name is used even if it differs from the
        // request.
        const std::string requested = existed ? engine::text_field(account, "display_name", DEFAULT_NAME)
                                              : engine::text_field(row, "display_name");
        const Variant reply = production->db("/identity/name", Variant{{"owner", id}, {"requested", requested}});
        name = engine::text_field(reply, "display_name");
        if (!engine::bool_field(reply, "ok") || name.empty()) {
            restore();
            log(tree, "auth_stage", Variant{{"peer", peer}, {"stage", "name_reservation_failed"}});
            stop(V56Central::AUTH_STOP + " " + NAME_NOT_RESERVED);
            return;
        }
    } else {
        // Without the central service the name in the row wins, then the stored one, then
        // DEFAULT_NAME.
        name = engine::text_field(row, "display_name");
        if (name.empty()) {
            name = engine::text_field(account, "display_name", DEFAULT_NAME);
        }
    }
    account["display_name"] = name;
    row["display_name"] = name;
    network->_broadcast("_show_player_name", Variant::array({peer, name}));

    if (auto* flood = tree->find<V52Flood>()) {
        flood->reconnect(account);
    }
    if (auto* escape = tree->find<V55Escape>()) {
        escape->reconnect(account);
    }
    auto* battle = tree->find<V49Battle>();
    if (battle != nullptr && battle->finished(account)) {
        battle->detach_account(account, peer);
    }

    // A player with a return ticket or in an active mission, flood or escape keeps the position
    // already in the account. Everyone else gets a place worked out anew.
    if (!QNV24Return::holds_ticket(account) && !QNV43Mission::active(account) && !V52Flood::active(account) &&
        !V55Escape::active(account)) {
        if (!existed) {
            QNV32Profile::nexus(account, 0);
        }
        // This peer is already in peer_accounts, so one is taken off: the first player gets slot
        // 0, the third slot 2.
        const int64_t slot = static_cast<int64_t>(peer_accounts.size()) - 1;
        glm::dvec3 place = QNV42Surface::restore(*tree, account, slot);
        // Looks for a logged-in player who is also in the nexus, skipping this peer and those on
        // other maps. At 1.5 m the arrival moves to a spawn point, at exactly 1.6 m it stays. One
        // close player is enough, and the spawn point itself is not tested again.
        if (engine::text_field(account, "v32_map") == "nexus") {
            for (const auto& [other_peer, other_row] : network->players) {
                const auto other_account = peer_accounts.find(other_peer);
                if (other_peer == peer || other_account == peer_accounts.end() ||
                    !accounts.contains(other_account->second) ||
                    engine::text_field(accounts[other_account->second], "v32_map") != "nexus") {
                    continue;
                }
                if (distance(read_position(engine::field(other_row, "position")), place) < NEXUS_CROWD_M) {
                    place = glm::dvec3(network->spawn_point(static_cast<int>(slot), peer));
                    break;
                }
            }
        }
        account["position"] = Variant::array({place.x, place.y, place.z});
    }

    // The login touches its account and the market, as the undo above copies them: only those are written.
    Variant changes = v9_journal::account_rows(accounts, {id}, revision);
    // The market is added to the write only when migration changed it, so an ordinary login does
    // not rewrite it.
    if (v38_market != market_before) {
        changes["set"]["v38_market"] = v38_market;
    }
    // The last step that restore() can undo. Once this succeeds the account is stored, and the
    // code below publishes it.
    if (!persist_changes(changes)) {
        restore();
        log(tree, "auth_stage", Variant{{"peer", peer}, {"stage", "profile_save_failed"}});
        stop(V56Central::AUTH_STOP + " " + SAVE_UNAVAILABLE);
        return;
    }

    Variant& published = accounts[id];
    const int64_t era = engine::int_field(published, "era");
    const Variant position = engine::field(published, "position");
    // The row takes era and position from the stored account, so the values used for other players
    // match what was saved.
    row["era"] = era;
    row["position"] = position;
    row["last_pose_ms"] = now_ms();
    network->_broadcast("_show_era", Variant::array({peer, era, QNV26Maps::for_account(published),
                                                     QNV26Maps::record_instance(published)}));
    row["appearance"] = Variant{{"gender", engine::text_field(published, "gender", "male")}};
    network->_broadcast("_show_mount", Variant::array({peer, engine::text_field(published, "v26_mount_id")}));
    network->publish_owned_appearance(peer);
    const std::string weapon = engine::text_field(published, "weapon", "sword");
    // The weapon is passed on as its index in WEAPONS: the third entry gives 2, and a name not in
    // the list gives -1.
    const auto held = std::find(network->WEAPONS.begin(), network->WEAPONS.end(), weapon);
    network->_accept_weapon(
        peer, held == network->WEAPONS.end() ? -1 : static_cast<int>(std::distance(network->WEAPONS.begin(), held)));

    if (battle != nullptr) {
        battle->resume(peer);
        const Variant& state = engine::field(published, "v49_battle");
        if (state.is_null() || state.empty()) {
            battle->detach_members(peer);
        }
    }
    // A refused bind removes only the peer's binding. The account has been written by now, so it
    // stays and restore() is not called.
    if (!tree->service<V64Sessions>().bind(peer, id, published)) {
        peer_accounts.erase(peer);
        stop(ALREADY_CONNECTED);
        return;
    }
    tree->service<V66Network>().restore_peer(peer, id);
    if (production != nullptr) {
        production->auth(peer);
    }
    _send_profile(peer);
    // A player who joins sees the buildings and reserves already there.
    send_snapshot(peer);
    tree->service<V49PlayerData>().send_existing(peer);
    if (auto* raid = tree->find<V18Raid>()) {
        raid->send_state(peer);
    }
    // Sent last, after profile, snapshot and raid state, with the position read right after the
    // save.
    network->_broadcast("_warp_player", Variant::array({peer, position}));
}

// Ends a peer's session and, on the server, stores its account. A peer that never logged in has no
// binding, so just the cleanup applies to it.
void V9World::_disconnect(int peer) {
    engine::SceneTree* tree = get_tree();
    // Only services already there: a disconnect may come while the tree is being taken down.
    if (auto* sessions = engine::find<V64Sessions>(tree)) {
        sessions->release(peer);
    }
    if (auto* central = engine::find<V56Central>(tree)) {
        central->forget(peer);
    }
    const auto bound = peer_accounts.find(peer);
    if (is_server() && bound != peer_accounts.end()) {
        // Copied, because the binding that holds it is erased at the end of this method.
        const std::string id = bound->second;
        if (accounts.contains(id) && accounts[id].is_object()) {
            Variant& account = accounts[id];
            account["v26_mount_id"] = "";
            account["v33_vehicle_id"] = "";
            account["v48_seat"] = 0;
        }
        // A ticket the queue refuses would leave the change unstored; the synchronous write of the account
        // takes it then.
        auto* durable = engine::find<V71Durable>(tree);
        // In production the durable queue takes the write. Outside production, without a queue, or
        // when the queue refuses, the account is written here at once.
        if (!is_production() || durable == nullptr || !durable->enqueue({id}, [] {})) {
            persist_changes(v9_journal::account_rows(accounts, {id}, revision));
        }
    }
    // Runs for every peer, after the id has been used above. Erasing a key that is not there does
    // nothing, so a second disconnect for the same peer is harmless.
    peer_accounts.erase(peer);
    last_request.erase(peer);
    last_checkpoint.erase(peer);
}

// Copies a player's position into the account in memory and makes no save call itself. A peer
// without an account is ignored.
void V9World::record_pose(int peer, const glm::dvec3& at) {
    Variant* found = account(peer);
    if (found == nullptr || !found->is_object()) {
        return;
    }
    engine::SceneTree* tree = get_tree();
    const auto* arena = engine::find<V10Arena>(tree);
    // Positions inside the arena are not recorded, so the account keeps the last one from outside
    // it.
    if (arena != nullptr && arena->arena_peer(peer)) {
        return;
    }
    Variant& account = *found;
    account["position"] = Variant::array({at.x, at.y, at.z});
    if (tree == nullptr) {
        return;
    }
    QNV42Surface::remember(*tree, account, at);
    if (!engine::text_field(account, "v33_vehicle_id").empty()) {
        if (auto* social = tree->find<V33Social>()) {
            // Stays 0 when the network node or the peer's row is missing.
            double yaw = 0.0;
            if (const auto* network = tree->find<V7Network>(); network != nullptr) {
                if (const auto row = network->players.find(peer); row != network->players.end()) {
                    yaw = engine::float_field(row->second, "yaw");
                }
            }
            social->record_vehicle(peer, account, yaw);
        }
    }
    const std::string mount = engine::text_field(account, "v26_mount_id");
    if (!mount.empty()) {
        // The player sits above the mount's origin, so the seat height is taken off the vertical
        // axis: a player at height 5.0 on a seat of 1.2 puts the mount at 3.8.
        QNV26Mounts::positions[mount] = at - glm::dvec3(0.0, QNV26Mounts::seat_height(mount), 0.0);
    }
}
