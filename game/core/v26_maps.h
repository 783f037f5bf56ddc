// QNV26Maps — map and instance keys: which map and which instance of it a player is in.
// They are read for account records, connected peers and the local player; the same rules run on clients, on a
// personal host and on the dedicated server.
#pragma once

#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/variant.h"

namespace engine {
class SceneTree;
}
class Game;

namespace QNV26Maps {

struct Row {
    std::string_view from;
    std::string_view to;
};
// Return-ticket id to the map key of its separate map.
inline constexpr Row SEPARATE[] = {
    {"storm", "storm"},
    {"obby", "lava"},
    {"sky_zeus", "sky"},
    {"escape", "escape"},
    {"school", "school"},
    {"v31_ancient_arena", "ancient_arena"},
    {"v31_industrial_arena", "industrial_arena"},
    {"v31_present_arena", "present_arena"},
};
// Map key to the packaged scene that becomes its zone.
inline constexpr Row SCENES[] = {
    {"colosseum", "scenes/arenas/colosseum"},
    {"castle_siege", "scenes/arenas/castle_siege"},
    {"prison", "scenes/arenas/prison"},
    {"flood", "scenes/arenas/flood"},
    {"battle", "scenes/arenas/battle"},
    {"mission", "scenes/arenas/mission"},
    {"storm", "scenes/arenas/storm"},
    {"lava", "scenes/arenas/lava"},
    {"sky", "scenes/arenas/sky"},
    {"escape", "scenes/arenas/escape"},
    {"school", "scenes/arenas/school"},
    {"ancient_arena", "scenes/arenas/ancient_arena"},
    {"industrial_arena", "scenes/arenas/industrial_arena"},
    {"present_arena", "scenes/arenas/present_arena"},
    {"nexus", "scenes/worlds/nexus"},
};
// Map key to the title shown instead of the era's name.
inline constexpr Row TITLES[] = {
    {"colosseum", "COLOSSEUM OF EPOCHS"},     {"castle_siege", "CASTLE SIEGE • THREE AGES"},
    {"prison", "TEMPORAL PRISON • ESCAPE 3"}, {"flood", "FLOODED CITY • OBBY 3"},
    {"battle", "BATTLE ARENA — ONLINE"},      {"storm", "SANCTUARUL FURTUNILOR"},
    {"lava", "OBBY • LABIRINTUL LAVEI"},      {"sky", "OBBY • LUMEA ZEILOR"},
    {"escape", "ESCAPE • CARNAVALUL UITAT"},  {"school", "ESCAPE • ȘCOALA CEASORNICARULUI"},
    {"ancient_arena", "ARENA COLOSULUI"},     {"industrial_arena", "FORJA DE OȚEL"},
    {"present_arena", "BUNCĂRUL REȚELEI"},    {"nexus", "TEMPORAL NEXUS • SAFE ZONE"},
};
// The row's value for a key, "" when the table has none.
std::string_view lookup(std::span<const Row> table, std::string_view key);
std::string_view scene(std::string_view key);
std::string_view title(std::string_view key);

// What the peer and local rules read of the running session.
struct Session {
    // A network session is up, and this process is its server.
    bool active = false;
    bool server = false;
    // The network add-on's rows by peer id: "map", "instance", "era".
    const std::map<int, engine::Variant>* players = nullptr;
    // The server's ledger: peer to its account identity, identity to its account record.
    const std::map<int, std::string>* peer_accounts = nullptr;
    const engine::Variant* accounts = nullptr;
    // The ledger's own look-up of an account id in those records, when it has one (else they are searched).
    std::function<const engine::Variant*(const std::string&)> find_account = nullptr;
    // Client: the online profile and whether the first one of the session has arrived.
    const engine::Variant* profile = nullptr;
    bool profile_ready = false;
};
// The session as the tree's network add-on and ledger see it now.
Session session(const engine::SceneTree& tree);

std::string for_account(const engine::Variant& a);
// The instance key of a record: the instance of its first mode record that is not empty.
std::string record_instance(const engine::Variant& a);
std::string for_boss(std::string_view id);

bool multiplayer_server(const Session& session);
std::string peer_key(const Session& session, int peer);
std::string instance(const Session& session, int peer);
// The peer's map key, era and instance as one text: two peers are in the same place when theirs are equal.
std::string place(const Session& session, int peer);
bool same(const Session& session, int a, int b);

// The online profile once it has arrived in an active session, else the solo state.
const engine::Variant& local_record(const Session& session, const engine::Variant& solo);
std::string local_key(const Session& session, const engine::Variant& solo);
std::string local_instance(const Session& session, const engine::Variant& solo);
std::string local_key(const Game& game);
std::string local_instance(const Game& game);

} // namespace QNV26Maps
