// QNV38Items — the rift item set that co-op rift events hand out (the Rift Sword, the Temporal Armor piece, the Rift
// Crystal and the two collectibles), the shown name and rarity of any tradable kind and id, the rift loot roll, and
// the aura ring and weapon tint these items put on figures.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/variant.h"
#include "game/geometry/avatar_model.h"

namespace QNV38Items {

inline constexpr std::string_view SWORD = "v38_rift_sword";
inline constexpr std::string_view ARMOR = "gear_v38_temporal_torso";
inline constexpr std::string_view CRYSTAL = "v38_rift_crystal";
inline constexpr std::string_view COSMETIC = "v38_rift_aura";
inline constexpr std::string_view SKIN = "v38_temporal_skin";
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 2> COLLECTIBLES{{
    {COSMETIC, "Rift Aura"},
    {SKIN, "Temporal Weapon Skin"},
}};
inline constexpr std::string_view SWORD_NAME = "Rift Sword";
inline constexpr std::string_view ARMOR_NAME = "Temporal Armor";
inline constexpr std::string_view CRYSTAL_NAME = "Rift Crystal";
// The name of the aura ring under a figure's rig, and the rig's meta that says whether it shows.
inline constexpr const char* AURA_NODE = "V38Aura";
inline constexpr const char* AURA_ON = "v38_aura_on";
inline constexpr std::string_view WEAPON_TINT = "76e5ed";
inline constexpr float WEAPON_GLOW = 0.65f;
inline constexpr std::string_view AURA_COLOR = "aa82e5";
inline constexpr float AURA_GLOW = 0.5f;

// The game data of the running game, an empty map outside one.
const engine::Variant& game_data();

// Adds the Rift Sword to the data's weapons and the Rift Crystal to its items (once, at start-up).
void install(engine::Variant& data);
// Adds the Temporal Armor row to the equipment catalogue being built.
void catalog(engine::Variant& catalog);

// The shown name of a kind ("bullion", "armor", "gear", "weapon", "collectible", anything else an item) and id;
// the id itself when no table knows it.
std::string name_of(std::string_view kind, const std::string& id);
std::string rarity(std::string_view kind, const std::string& id);
// Whether id is one of the two collectibles.
bool collectible(std::string_view id);

// The stable roll 0..99 of a player and an event.
int64_t loot_roll(const engine::Variant& account, const std::string& event_id);
// Gives a rewarded participant of a rift event one crystal and what the roll wins; the name of what was won.
std::string loot(engine::Variant& account, const std::string& event_id);

// Every mesh under the figure's weapon socket takes the rift's cyan glow.
void tint_weapon(AvatarModel& model);
// Shows or hides the aura ring and tints the weapon as an account, solo state or appearance map says
// (`v38_cosmetic`, `v38_skin`).
void visuals(AvatarModel& model, const engine::Variant& state);

} // namespace QNV38Items
