// QNV25Weapons — the firearm family of the weapon table: its fourteen ids, the solo unlock by the eras visited,
// the crafting recipe of an id, the models held in the hand, and the tsar's costume.
#pragma once

#include <array>
#include <string_view>

#include "engine/core/node.h"
#include "engine/core/variant.h"
#include "game/geometry/avatar_model.h"

class Game;

namespace QNV25Weapons {

inline constexpr std::array<std::string_view, 14> IDS{
    "v25_siege_crossbow",  "v25_revolver",         "v25_lever_rifle",        "v25_double_barrel",
    "v25_crank_gun",       "v25_compact_auto",     "v25_support_mg",         "v25_marksman",
    "v25_ion_repeater",    "v25_rail_accelerator", "v29_aeronaut_legendary", "v30_carnival_legendary",
    "v30_ocean_legendary", "v31_school_legendary"};
// The node every firearm model hangs under, marked with the id; and the mark of a figure dressed as the tsar.
inline constexpr std::string_view HOLDER = "V25Firearm";
inline constexpr const char* WEAPON_MARK = "v25_weapon";
inline constexpr const char* TSAR_MARK = "v25_tsar";

// Solo: a firearm opens once one of the visited eras stands at or after the weapon row's `required_era` in the
// campaign order.
bool unlocked(const Game& game, std::string_view id, const engine::Variant& visited);
// The first row of the game data's `equipment_recipes` with that id, or an empty map.
const engine::Variant& recipe(const engine::Variant& data, std::string_view id);
// The firearm's meshes under a marked HOLDER node of the socket, grip at the origin and barrel along -z; nothing
// for an id outside IDS.
void make(engine::Node* socket, std::string_view id);
// The figure as the tsar: linen clothes, caftan, fur, golden cap and beard; the rig is marked.
void tsar(AvatarModel& model);

} // namespace QNV25Weapons
