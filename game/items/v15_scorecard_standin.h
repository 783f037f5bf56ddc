// Stand-in: QNV15Scorecard — the solo scorecard: the achievement list as it is; no scorecard file is written.
#pragma once

#include "engine/core/variant.h"

class Game;

namespace QNV15Scorecard {
// Scorecards the stand-in was asked to write.
inline int cards_written = 0;
engine::Variant earned(Game& game);
bool save_card(Game& game);
} // namespace QNV15Scorecard
