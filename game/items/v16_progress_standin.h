// Stand-in: QNV16Progress — equipment drops and pet levels, as far as the fresh save's keys go.
#pragma once

class Game;

namespace QNV16Progress {
// Adds the pet levels and the feat counters with neutral defaults.
void ensure(Game& game);
} // namespace QNV16Progress
