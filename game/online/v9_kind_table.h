// v9_kinds — the form of the server's request-kind tables: each kind names the gates it passes, in the one order
// `V9World::_mutate` checks them, and the handler that applies it. Every file that owns kinds keeps one table of
// them (v9_world_mutate.cpp for the hand-offs, v9_world_ledger_kinds.cpp for the ledger's own kinds).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include <glm/vec3.hpp>

#include "engine/core/variant.h"

class V7Network;
class V9World;

namespace engine {
class SceneTree;
}

namespace v9_kinds {

// One request as its gates and handler see it.
struct Request {
    V9World& world;
    engine::SceneTree& tree;
    V7Network* network;
    int peer;
    const std::string& account_id;
    engine::Variant& account;
    const std::string& kind;
    const engine::Variant& data;
    // The peer's row of the players table, if it has one.
    const engine::Variant* pose;
    // Where the player stands (its row, else the account's position) and its map, both as the request came in.
    glm::dvec3 position;
    std::string map;

    // The game data rows, or an empty object in a tree without the game.
    const engine::Variant& game_data() const;
};

// The gates and the normalising steps a kind passes before its handler. `V9World::_mutate` runs them in the
// order written here, so when two refuse a kind the earlier one's text is the one the player sees.
enum Gate : uint32_t {
    PVP_FALLEN = 1u << 0,    // fallen on the Colosseum or Castle Siege map
    PVP_AWAY = 1u << 1,      // any kind those maps do not take
    NORMALISE = 1u << 2,     // the forms' migration and the contracts' keys (kept even when refused later)
    DOWNED = 1u << 3,        // downed in a co-op party
    COOP_EVENT = 1u << 4,    // in the co-op rift
    QUEST_TRADE = 1u << 5,   // a trade open, for the party quest's reward
    BATTLE_DETACH = 1u << 6, // a finished battle-arena match detached first
    BATTLE = 1u << 7,        // in the battle arena
    TRADE = 1u << 8,         // a trade open
    FLOOD = 1u << 9,         // a Flooded City run
    PRISON = 1u << 10,       // a Temporal Prison run
    MISSION = 1u << 11,      // on a private mission
    MERCHANT = 1u << 12,     // out of the present era's merchant's reach
    BOARD = 1u << 13,        // away from the contracts board
    PROFILE = 1u << 14,      // the profile schema's keys
    INVENTORY = 1u << 15,    // an inventory with every present-era material
    VEHICLE = 1u << 16,      // in a vehicle
    NEXUS = 1u << 17,        // off the Nexus map, for its services
    COURSES = 1u << 18,      // the courses' account keys
    TICKET = 1u << 19,       // a return ticket held: the entry switches courses instead
    SKY_RUN = 1u << 20,      // on the sky course
    ESCAPE = 1u << 21,       // on an escape course's map
    WORLD_ONLY = 1u << 22,   // off the world map, for the shared world
    MOUNTED = 1u << 23,      // riding
    LAVA_RUN = 1u << 24,     // on the lava course
    SURPRISE_MAP = 1u << 25, // off the world map, for the liner's chests
    QUEST_MAP = 1u << 26,    // off the world map, for the step quests
};
using Gates = uint32_t;

// The gates every kind passes that gets so far, stage by stage; a kind adds the gates of its own sort and takes
// away those it is spared.
inline constexpr Gates OPENED = PVP_FALLEN | PVP_AWAY | NORMALISE | DOWNED | BATTLE | TRADE;
inline constexpr Gates UNLOCKED = OPENED | FLOOD | PRISON;
inline constexpr Gates PROFILED = UNLOCKED | PROFILE;
inline constexpr Gates STOCKED = PROFILED | INVENTORY;
inline constexpr Gates SETTLED = STOCKED | COURSES;
// A journey elsewhere, and an entry to a course or raid (which a held ticket turns into a switch).
inline constexpr Gates JOURNEY = COOP_EVENT | MISSION | VEHICLE | MOUNTED;
inline constexpr Gates ENTRY = JOURNEY | TICKET;

// "" or the refusal the player sees.
using Handler = std::string (*)(Request& request);

struct Kind {
    Gates gates;
    Handler handler;
};

// Kind to its row. A key ending in '_' is a family: it answers for every kind that starts with it and has no row
// of its own.
using Table = std::map<std::string_view, Kind>;

} // namespace v9_kinds
