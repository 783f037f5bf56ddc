// QNV15Equipment — the seven-slot equipment: one catalogue of every wearable piece per process, the protection of
// a piece and of a worn set, crafting and upgrade costs, the solo craft, upgrade and equip, the mentor's Legendary
// grant, and the rules the server applies to an account for "equip", "upgrade" and "craft_gear".
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/variant.h"

class Game;

namespace QNV15Equipment {

inline constexpr std::array<std::string_view, 7> SLOTS{"boots",  "pants",  "torso", "elbows",
                                                       "gloves", "helmet", "shield"};
inline constexpr std::array<std::string_view, 7> LABELS{
    "Încălțăminte", "Pantaloni", "Haină / armură", "Cotiere", "Mănuși", "Coif", "Scut"};
// Shares of the body each slot covers; the shield covers none and helps only through its block.
inline constexpr std::array<double, 7> WEIGHTS{0.12, 0.18, 0.34, 0.08, 0.10, 0.18, 0.0};
inline constexpr std::array<std::string_view, 5> RARITIES{"Common", "Rare", "Epic", "Mythic", "Legendary"};
inline constexpr std::array<int, 5> RARITY_BONUS{0, 3, 5, 7, 9};
inline constexpr std::array<double, 5> SHIELD_BONUS{0.0, 0.04, 0.07, 0.10, 0.13};
inline constexpr std::array<std::string_view, 5> ERA_NAMES{"Jurassic", "Antichitate", "Medieval", "Prezent", "Viitor"};
inline constexpr std::array<std::string_view, 5> MATERIALS{"piele", "bronz", "oțel", "Kevlar", "aliaj astral"};
inline constexpr int TIERS = 5;
inline constexpr int64_t MAX_UPGRADE = 3;
// Caps of a worn set's protection: everywhere, and on the Colosseum and Castle Siege maps.
inline constexpr double MAX_REDUCTION = 0.78;
inline constexpr double MAX_PVP_MAP_REDUCTION = 0.55;
inline constexpr double MAX_SHIELD_EFFICIENCY = 0.35;

inline constexpr const char* UNKNOWN_PIECE = "Echipament necunoscut.";
inline constexpr const char* NOT_OWNED = "Nu deții echipamentul.";
inline constexpr const char* NO_UPGRADE = "Upgrade indisponibil sau resurse insuficiente.";
inline constexpr const char* LOOT_ONLY = "Această piesă se obține din pradă.";
inline constexpr const char* NO_RESOURCES = "Resurse insuficiente.";

// Where a record keeps its gear: the solo state ("v15_gear", "v15_equipped") or an account ("gear", "equipped").
struct Keys {
    std::string_view gear;
    std::string_view equipped;
};
inline constexpr Keys SOLO{"v15_gear", "v15_equipped"};
inline constexpr Keys ACCOUNT{"gear", "equipped"};

// The id of a base piece: "gear_<tier>_<slot>_<rarity>" with the rarity in lower case ("gear_2_helmet_epic").
std::string item_id(int tier, std::string_view slot, std::string_view rarity = "Common");
// Piece id to its row {"id", "slot", "tier", "rarity", "name", ...}: built on the first call, never changed after.
const engine::Variant& init();
// A new copy of the catalogue, every set in its order; init keeps the first one.
engine::Variant build_catalog();
inline const engine::Variant& catalog() {
    return init();
}
// The catalogue row of id, or null.
const engine::Variant& row(std::string_view id);
// The slot's index in SLOTS, or -1.
int slot_index(std::string_view slot);
// The rarity's index in RARITIES, or -1.
int rarity_index(std::string_view rarity);

// The upgrade level the record owns id at, 0..3; -1 when not owned.
int64_t owned_level(const engine::Variant& record, Keys keys, std::string_view id);

// The share of damage one piece absorbs at a level (clamped to 0..3); 0 for an unknown id and for a shield.
double protection(std::string_view id, int64_t level);
// The unclamped sum of protection of the pieces a record wears at their owned levels.
double worn_protection(const engine::Variant& record, Keys keys);
// The server's share for an account's worn set, clamped to 0..0.78 (0..0.55 on a Colosseum or Castle Siege map).
double account_reduction(const engine::Variant& account, bool pvp_map);
// The local player's share: the legacy armour's outside gear mode, else the worn set's clamped to 0..0.78.
double reduction(const Game& game);
// How much a shield piece lowers the stamina a block costs, at most 0.35; 0 for an unknown id.
double shield_efficiency(std::string_view id, int64_t level);
// The worn shield's at its owned level; 0 in a local arena match or outside gear mode.
double shield_efficiency(const Game& game);

// The price of crafting id (a Rare costs double) or of its next upgrade (owned level + 1 times the tier's price,
// lowered by the record's smith skill): {"coins", "fiber", "hide" or "metal", "crystal" from tier 2}.
engine::Variant cost(const engine::Variant& record, Keys keys, std::string_view id, bool upgrade);
// Whether the record holds a cost: "coins" against its coins, any other key against its inventory.
bool afford(const engine::Variant& record, const engine::Variant& cost);
// Takes a cost from the record when it holds it; whether it did.
bool pay(engine::Variant& record, const engine::Variant& cost);

// The solo state made sound: see the cases in the tests. Reset, load and every solo operation call it.
void ensure(Game& game);
// The local player's looks, the game's `changed` and a quiet save.
void refresh(Game& game);
// Solo: done; online: the request was sent. Refusals say nothing except the level gate of equip.
bool craft(Game& game, const std::string& id);
bool upgrade(Game& game, const std::string& id);
bool equip(Game& game, const std::string& id);
// The mentor chain's Legendary piece of a tier (mentor 0 or 1): owned at level 0 unless already owned.
std::string award(Game& game, int tier, int mentor);

// Server: "equip", "upgrade" or "craft_gear" with {"id"} applied to an account; "" or the refusal, which leaves
// the account as it was.
std::string apply(engine::Variant& account, std::string_view kind, const engine::Variant& data);

} // namespace QNV15Equipment
