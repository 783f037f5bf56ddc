// Stand-in: QNV151Progress — companions and rift records, as far as the fresh save's keys go.
#pragma once

class Game;

namespace QNV151Progress {
// Adds the rift records with a neutral default.
void ensure(Game& game);
} // namespace QNV151Progress
