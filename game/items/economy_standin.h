// Stand-in: QNEconomy — the solo coins and bullion, as far as the fresh save's keys go, and the relics taken
// (recorded only).
#pragma once

#include <cstdint>
#include <vector>

class Game;

namespace QNEconomy {
// Adds the bullion record with neutral defaults and keeps the coins at 0 or more.
void ensure(Game& game);
// The indices of the relics asked for, in order.
inline std::vector<int64_t> relics;
inline void relic(int64_t index) {
    relics.push_back(index);
}
} // namespace QNEconomy
