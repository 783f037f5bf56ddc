// Stand-in: QNV11World — the frontier landmark clusters, as far as the era scenery asks: the eras built are only
// recorded.
#pragma once

#include <vector>

#include "game/core/handoffs_standin.h"

class QNWorld;

namespace QNV11World {
// The eras whose clusters were asked for, in order.
inline std::vector<int> built;
inline void build(QNWorld& /*world*/, int era) {
    standin_record(built, era);
}
} // namespace QNV11World
