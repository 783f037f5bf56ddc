// Stand-in: QNV18Content — the expeditions and contracts, as far as the fresh save's keys go.
#pragma once

class Game;

namespace QNV18Content {
// Adds the expedition records and the tracked one with neutral defaults.
void ensure(Game& game);
} // namespace QNV18Content
