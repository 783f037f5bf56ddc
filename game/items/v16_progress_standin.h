// Stand-in: QNV16Progress — the pet levels and feat counters, as far as the fresh save's keys go. The equipment
// drops are built in v16_progress.h.
#pragma once

class Game;

namespace QNV16Progress {
// Adds the pet levels and the feat counters with neutral defaults.
void ensure(Game& game);
} // namespace QNV16Progress
