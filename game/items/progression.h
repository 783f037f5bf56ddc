// QNProgression — era tiers: the ladder of the eras, the tier of every item and whether the player may obtain it,
// the weapon a loot bag carries, the clean-up of a bag by its era, safe weapon grants and the solo bank.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/variant.h"
#include "game/items/v20_progress.h"

class Game;

namespace QNProgression {
// XP factor of a creature kill by era tier.
inline constexpr std::array<double, 5> XP{1.0, 1.3, 1.65, 2.1, 2.7};
// A creature's hit points and damage factors by era tier.
inline constexpr std::array<double, 5> HP{1.0, 1.5, 2.3, 3.4, 4.8};
inline constexpr std::array<double, 5> DAMAGE{1.0, 1.25, 1.6, 2.05, 2.65};
// The name of each tier.
inline constexpr std::array<std::string_view, 5> ERA_NAMES{"Jurassic", "Antichitate", "Medieval", "Prezent", "Viitor"};
// Weapon and armour rows of the Industrial era carry this name instead of their tier's.
inline constexpr std::string_view INDUSTRIAL_NAME = "Industrială";
// The order in which the eras open, the passport's.
inline constexpr const auto& ORDER = QNV20Progress::ORDER;

// Adds the solo bank {"coins", "items"} and the learned temple spells where missing; the bank's coins stay at 0
// or more. Nothing the player owns is removed.
void ensure(Game& game);
// The equipment tier of an era: its place on the ladder Prehistoric, Ancient, Medieval, Present, Future;
// the Industrial era stands with the Medieval one.
int tier(int64_t era);
// The highest tier among a record's current era and its visited eras.
int unlocked_tier(const engine::Variant& s);
// The tier of an equipment piece, a weapon, an armour or a listed special item; 0 for anything else.
int item_tier(const Game& game, const std::string& id);
// Whether the era of an item is open to the player now.
bool can_acquire(const Game& game, const std::string& id);
// A rarity as ids spell it: in lower case ("Epic" gives "epic").
std::string rarity_key(std::string_view rarity);
// The weapon a bag of the era and rarity carries: the Industrial firearms there, else "era<tier>_<rarity>".
std::string loot_weapon(int64_t era, std::string_view rarity);
// "<tier name> • <rarity>" of a weapon or armour row; "Jurassic • Common" for an id without one.
std::string label(const Game& game, const std::string& id);
// Cleans a loot row in place for its era (the current one when it names none): gear and items above the era's
// tier go, and a Rare, Epic or Legendary row gets the era's loot weapon.
void normalize_drop(const Game& game, engine::Variant& row);
// Adds the weapon to the solo weapons, or the current era's Rare loot weapon when the weapon's era is not open
// yet; returns the id granted. Never refuses.
std::string grant_weapon(Game& game, const std::string& id);
// Moves coins (id "coins") or an item between the solo backpack and the bank; false, with nothing moved, online,
// for an amount below 1, when the source holds too little, when an item stack would pass the item cap or when
// a withdrawal would take the backpack past the coin cap.
bool bank_transfer(Game& game, const std::string& id, int64_t amount, bool deposit);
} // namespace QNProgression
