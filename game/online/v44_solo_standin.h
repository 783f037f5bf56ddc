// Stand-in: QNV44Solo — the solo and online split, as far as the last solo place that online play returns to.
#pragma once

#include <cstdint>

#include "engine/core/variant.h"

class Game;

namespace QNV44Solo {
// A known era, finite, |x| and |z| below 450, height from -5 to below 120.
bool valid_pose(int64_t era, const engine::Variant& position);
// Outside online play and on the world map, stores the solo place {"era", "position"} in v44_last_solo and
// under the era in v44_solo_places.
void remember(const Game& game, engine::Variant& s);
} // namespace QNV44Solo
