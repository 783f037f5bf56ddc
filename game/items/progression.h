// QNProgression — era tiers: the ladder of the eras, the tier of every item and whether the player may obtain it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/core/variant.h"

class Game;

namespace QNProgression {
// XP factor of a creature kill by era tier.
inline constexpr std::array<double, 5> XP{1.0, 1.3, 1.65, 2.1, 2.7};
// A creature's hit points and damage factors by era tier.
inline constexpr std::array<double, 5> HP{1.0, 1.5, 2.3, 3.4, 4.8};
inline constexpr std::array<double, 5> DAMAGE{1.0, 1.25, 1.6, 2.05, 2.65};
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
} // namespace QNProgression
