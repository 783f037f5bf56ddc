// QNV16Progress — the companions' levels 1 to 5 with their health, bite and the materials of the next level, and
// the feat counters of the save (drops, bosses, parries, dodges, blocks, thrown hits, metres swum).
#pragma once

#include <array>
#include <string>

#include "engine/core/variant.h"

class Game;

namespace QNV16Progress {
inline constexpr int MAX_LEVEL = 5;
// The feat counters of `v16_stats`.
inline constexpr std::array<const char*, 7> STATS{"gear_drops", "bosses",      "parries",    "dodges",
                                                  "blocks",     "thrown_hits", "swim_meters"};
// Holds every companion's level within 1..5 and every feat counter at 0 or more, creating missing ones.
void ensure(Game& game);
// A companion's level from `v16_pet_levels`, within 1..5 (1 when missing).
int level(const Game& game, const std::string& kind);
// Health 80 + 25 per level above 1; bite 18 (dragon) or 14, 22% more per level above 1.
double health(const Game& game, const std::string& kind);
double damage(const Game& game, const std::string& kind);
// The materials of the next level L + 1: 6L metal, 3L crystal, 5L fiber and L of the companion's own item; {} at
// the last level.
engine::Variant cost(const Game& game, const std::string& kind);
// Raises an owned companion one level, solo and outside the arena, paying its cost; false when refused.
bool upgrade(Game& game, const std::string& kind);
} // namespace QNV16Progress
