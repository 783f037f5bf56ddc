// Stand-in: QNV11Caves' interiors — the galleries, walls, stairs, lights, guard, chests and nodes of a cave are
// not built yet; the caves asked for are only recorded.
#pragma once

#include <vector>

#include "game/core/handoffs_standin.h"

class QNWorld;

namespace QNV11Caves {
// The caves built, as (index, era), in order.
struct CaveBuild {
    int index;
    int era;
};
inline std::vector<CaveBuild> built;
inline void build(QNWorld& /*w*/, int index, int era) {
    standin_record(built, {index, era});
}
} // namespace QNV11Caves
