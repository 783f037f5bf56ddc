// Interactables — the one table from an entry's type to the subsystem that handles the interact action on it,
// and the types that stay usable online. The builders, the nearest search and the guards are QNWorld's
// (interactables.cpp).
#pragma once

#include <array>
#include <map>
#include <string_view>

#include "game/world/world.h"

namespace interactables {

// A handler gets the world root and the entry the action is used on.
using Handler = void (*)(QNWorld& world, NodeEntry& entry);

// Type to handler; a type without a row does nothing.
const std::map<std::string_view, Handler>& dispatch_table();

// The only types usable while online; any other type is refused with the solo-only message.
inline constexpr std::array<std::string_view, 58> ONLINE_TYPES = {
    "v83_colosseum_portal",
    "v83_siege_portal",
    "v83_siege_exit",
    "v55_escape",
    "v55_escape_exit",
    "v55_escape_key",
    "v52_flood",
    "v52_flood_exit",
    "v51_training",
    "v51_football",
    "v51_ball",
    "resource",
    "rift",
    "furniture",
    "chest",
    "v10_arena",
    "v11_arena",
    "v16_ladder",
    "local",
    "mana_spring",
    "v18_raid",
    "v18_summit",
    "v24_exit",
    "v25_industrial_quest",
    "v25_industrial_stop",
    "v26_horse",
    "v26_london_quest",
    "v26_london_stop",
    "v28_boss",
    "v29_quest",
    "v29_tesla",
    "v30_quest",
    "v30_boss",
    "v30_surprise",
    "v32_portal",
    "v32_service",
    "v32_nexus_quest",
    "v32_nexus_object",
    "v33_vehicle",
    "v48_passenger",
    "v33_lift",
    "v33_pickup",
    "v34_board",
    "v35_npc",
    "v36_rift",
    "v37_guild",
    "v37_future_npc",
    "v37_beacon",
    "v38_merchant",
    "v38_activity",
    "v39_terminal",
    "v39_quest",
    "v39_shop",
    "v43_rift",
    "v43_exit",
    "v44_house",
    "v49_battle_portal",
    "v49_battle_exit",
};

bool online_type(std::string_view type);

// Shown texts of the action.
inline constexpr const char* NOTHING_NEAR = "Apropie-te de resurse, personaje sau o falie.";
inline constexpr const char* SOLO_ONLY =
    "Misiunile și progresul campaniei se joacă individual. Pentru luptă comună, caută un boss de raid.";

// The name of the resource label child of a resource node.
inline constexpr const char* RESOURCE_LABEL = "ResourceLabel";

} // namespace interactables
