// Stand-in: QNV16Progress — the pet levels and feat counters, as far as the fresh save's keys and the pet's
// readouts go (no upgrades, no costs). The equipment drops are built in v16_progress.h.
#pragma once

#include <string>

class Game;

namespace QNV16Progress {
// Adds the pet levels and the feat counters with neutral defaults.
void ensure(Game& game);
// A pet's level from `v16_pet_levels`, held within 1..5 (1 when missing).
int level(const Game& game, const std::string& kind);
// The pet's maximum health and bite at its level.
double health(const Game& game, const std::string& kind);
double damage(const Game& game, const std::string& kind);
} // namespace QNV16Progress
