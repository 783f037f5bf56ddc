// Stand-in: QNEconomy — the solo coins and bullion, as far as the fresh save's keys go.
#pragma once

class Game;

namespace QNEconomy {
// Adds the bullion record with neutral defaults and keeps the coins at 0 or more.
void ensure(Game& game);
} // namespace QNEconomy
