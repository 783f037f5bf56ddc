// QNArsenal — the arsenal's numbers: a weapon's rank and power, the price of its next rank, and the names and
// bags the loot screen shows.
#pragma once

#include <string>

#include "engine/core/variant.h"

class Game;

namespace QNArsenal {
inline constexpr int TOP_RANK = 3;
// Each rank adds this share of the weapon's damage.
inline constexpr double RANK_BONUS = 0.12;
// The weapon's rank in the save key `gear_levels`, 0..TOP_RANK.
int rank(const Game& game, const std::string& weapon);
// Damage × (1 + RANK_BONUS × rank).
double power(const Game& game, const std::string& weapon);
// "Putere %d (%+d) • %.1f DPS • rang %d / 3" against the equipped weapon.
std::string power_line(const Game& game, const std::string& weapon);
// 6 × next metal and next crystals.
engine::Variant rank_cost(int next);
// The equipment catalogue's name, else the weapon's, else the armour's, else the id.
std::string loot_gear_name(const Game& game, const std::string& id);
// The save's loot bag with that id, null when there is none.
const engine::Variant* find_loot(const Game& game, const std::string& id);
} // namespace QNArsenal
