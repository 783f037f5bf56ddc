// QNV26Maps — the precedence of the mode records, and peers seen through the ledger or the add-on's rows.
// The server sees peers through the ledger, a client through the add-on's rows.
#include "game/core/v26_maps.h"

#include <algorithm>

#include "addons/network/v7_network.h"
#include "engine/core/json.h"
#include "engine/core/scene_tree.h"
#include "game/core/game.h"
#include "game/core/record_text.h"
#include "game/courses/v25_sky_content_standin.h"
#include "game/online/v9_world.h"
#include "game/quests/v43_mission.h"

using engine::Variant;

namespace QNV26Maps {

namespace {

// The mode records that put a player on a map of their own, in order of precedence.
struct ModeKey {
    // The field of an account that holds the mode's record.
    std::string_view record;
    // The map key for_account answers with when that record is filled.
    std::string_view key;
};
// The first filled record wins, so the order matters: an account with both v83_siege and
// v49_battle filled is in "castle_siege".
constexpr ModeKey MODES[] = {
    {"v83_colosseum", "colosseum"}, {"v83_siege", "castle_siege"}, {"v55_escape", "prison"},
    {"v52_flood", "flood"},         {"v49_battle", "battle"},
};

// What a mode record holds while the player is in that mode.
bool filled(const Variant& v) {
    // An empty map, list or text counts as not in the mode, so a record may be emptied instead of
    // removed. Null, false and 0 count the same.
    if (v.is_object() || v.is_array() || v.is_string()) {
        return !v.empty();
    }
    if (v.is_boolean()) {
        return v.get<bool>();
    }
    return engine::is_number(v) && engine::to_float(v) != 0.0;
}

// Read through record_text, so an instance stored as 7 or as 7.0 gives the same "7" and compares
// equal.
std::string instance_of(const Variant& record) {
    return record_text::of(engine::field(record, "instance"));
}

// The pointer leads into the session's own player rows and holds only as long as that row does.
const Variant* row(const Session& session, int peer) {
    if (session.players == nullptr) {
        return nullptr;
    }
    const auto found = session.players->find(peer);
    return found == session.players->end() ? nullptr : &found->second;
}

// Server: the ledger account of a signed-in peer, or null when the peer has none.
const Variant* account(const Session& session, int peer) {
    // Null tells the callers to fall back on the add-on's rows, as on a client.
    if (!multiplayer_server(session) || session.peer_accounts == nullptr) {
        return nullptr;
    }
    const auto found = session.peer_accounts->find(peer);
    if (found == session.peer_accounts->end()) {
        return nullptr;
    }
    // A signed-in peer whose account cannot be found, or is no map, reads as an empty record and
    // not as null, so the server does not turn to the rows for it. It is static because its
    // address is returned.
    static const Variant none = Variant::object();
    // The lookup function goes first when the session has one; the plain account map serves
    // sessions without it.
    const Variant* a = session.find_account          ? session.find_account(found->second)
                       : session.accounts != nullptr ? &engine::field(*session.accounts, found->second)
                                                     : nullptr;
    return a != nullptr && a->is_object() ? a : &none;
}

std::string row_text(const Session& session, int peer, std::string_view key, std::string_view fallback) {
    const Variant* r = row(session, peer);
    if (r == nullptr || !engine::has_field(*r, key)) {
        return std::string(fallback);
    }
    return record_text::of(engine::field(*r, key));
}

// The era is taken from the rows on the server too; a peer without a row has era 0.
int64_t row_era(const Session& session, int peer) {
    const Variant* r = row(session, peer);
    return r == nullptr ? 0 : engine::int_field(*r, "era");
}

} // namespace

// An empty view means the table has no such key. The view found points into the table's own text.
std::string_view lookup(std::span<const Row> table, std::string_view key) {
    const auto found = std::find_if(table.begin(), table.end(), [key](const Row& r) { return r.from == key; });
    return found == table.end() ? std::string_view() : found->to;
}

std::string_view scene(std::string_view key) {
    return lookup(SCENES, key);
}

std::string_view title(std::string_view key) {
    return lookup(TITLES, key);
}

// The session only points into the network and world nodes, so it must not outlive them. When a
// node is absent its fields keep their defaults, which the functions here check before use.
Session session(const engine::SceneTree& tree) {
    Session s;
    if (const auto* network = tree.find<V7Network>()) {
        s.active = network->active();
        // The add-on only opens a session by hosting it, and a host is the session's server.
        s.server = s.active && network->listen_port != 0;
        s.players = &network->players;
    }
    if (const auto* world = tree.find<V9World>()) {
        s.peer_accounts = &world->peer_accounts;
        s.accounts = &world->accounts;
        s.find_account = [world](const std::string& id) { return world->find_account(id); };
        s.profile = &world->profile;
        s.profile_ready = world->profile_ready;
    }
    return s;
}

std::string for_account(const Variant& a) {
    for (const auto& mode : MODES) {
        if (filled(engine::field(a, mode.record))) {
            return std::string(mode.key);
        }
    }
    // A mission counts only when none of the modes above is filled.
    if (QNV43Mission::active(a)) {
        return "mission";
    }
    const std::string ticket = record_text::of(engine::field(engine::field(a, "v24_return"), "id"));
    // Without a return ticket, or with one that SEPARATE does not list, the player is on the nexus
    // or in the world.
    if (const std::string_view separate = lookup(SEPARATE, ticket); !ticket.empty() && !separate.empty()) {
        return std::string(separate);
    }
    // Any v32_map other than "nexus" reads as the world.
    return engine::text_field(a, "v32_map", "world") == "nexus" ? "nexus" : "world";
}

// Walks the modes in the same order as for_account. The first filled record decides even when its
// instance is empty, so an older record further down cannot answer for it.
std::string record_instance(const Variant& a) {
    for (const auto& mode : MODES) {
        if (const Variant& record = engine::field(a, mode.record); filled(record)) {
            return instance_of(record);
        }
    }
    if (const Variant& mission = engine::field(a, "v43_mission"); filled(mission)) {
        return instance_of(mission);
    }
    return "";
}

std::string for_boss(std::string_view id) {
    // The sky bosses are looked up first; any other boss takes its map from SEPARATE, or the world
    // when it is not listed there.
    if (std::find(QNV25SkyContent::BOSSES.begin(), QNV25SkyContent::BOSSES.end(), id) !=
        QNV25SkyContent::BOSSES.end()) {
        return "sky";
    }
    const std::string_view separate = lookup(SEPARATE, id);
    return separate.empty() ? "world" : std::string(separate);
}

bool multiplayer_server(const Session& session) {
    return session.active && session.server;
}

std::string peer_key(const Session& session, int peer) {
    // On the server the ledger decides, whatever the peer's row says. The row answers for a peer
    // without an account, and "world" when there is no row or no map in it.
    if (const Variant* a = account(session, peer)) {
        return for_account(*a);
    }
    return row_text(session, peer, "map", "world");
}

std::string instance(const Session& session, int peer) {
    const Variant* a = account(session, peer);
    if (a == nullptr) {
        return row_text(session, peer, "instance", "");
    }
    // The event and co-op maps come first; a battle record only counts with an instance of its own.
    for (const char* record : {"v83_colosseum", "v83_siege", "v55_escape", "v52_flood"}) {
        if (const Variant& r = engine::field(*a, record); filled(r)) {
            return instance_of(r);
        }
    }
    // A battle record without an instance falls through to the mission here, whereas
    // record_instance would stop at it.
    if (std::string battle = instance_of(engine::field(*a, "v49_battle")); !battle.empty()) {
        return battle;
    }
    return instance_of(engine::field(*a, "v43_mission"));
}

namespace {

// Two peers share a place only when map, era and instance all match: the same battle map with
// instances "7" and "8" is two places.
struct Place {
    std::string key;
    int64_t era = 0;
    std::string instance;
    bool operator==(const Place&) const = default;
};

Place place_of(const Session& session, int peer) {
    return {peer_key(session, peer), row_era(session, peer), instance(session, peer)};
}

} // namespace

std::string place(const Session& session, int peer) {
    const Place at = place_of(session, peer);
    // As a JSON array the three parts stay apart, so the text can serve as a key without two
    // places running together.
    return engine::to_json(Variant::array({at.key, at.era, at.instance}));
}

bool same(const Session& session, int a, int b) {
    return place_of(session, a) == place_of(session, b);
}

const Variant& local_record(const Session& session, const Variant& solo) {
    // Until the online profile is ready the solo record answers, even in an active session. The
    // result refers to one of the two, so neither may be a temporary that ends before it is used.
    if (session.active && session.profile_ready && session.profile != nullptr) {
        return *session.profile;
    }
    return solo;
}

std::string local_key(const Session& session, const Variant& solo) {
    return for_account(local_record(session, solo));
}

std::string local_instance(const Session& session, const Variant& solo) {
    return record_instance(local_record(session, solo));
}

std::string local_key(const Game& game) {
    const engine::SceneTree* tree = game.get_tree();
    // A game outside the tree has no session to ask, so its own state decides.
    return tree != nullptr ? local_key(session(*tree), game.state) : for_account(game.state);
}

std::string local_instance(const Game& game) {
    const engine::SceneTree* tree = game.get_tree();
    return tree != nullptr ? local_instance(session(*tree), game.state) : record_instance(game.state);
}

} // namespace QNV26Maps
