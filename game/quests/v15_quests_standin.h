// Stand-in: QNV15Quests — the mentor chains, as far as the fresh save's keys go.
#pragma once

class Game;

namespace QNV15Quests {
// Adds the quest records, counters, achievements and tracked quest with neutral defaults.
void ensure(Game& game);
} // namespace QNV15Quests
