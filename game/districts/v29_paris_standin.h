// Stand-in: QNV29Paris — the Paris district, as far as the era's landmark load asks: only the museum quest's
// markers are placed.
#pragma once

#include "game/quests/v29_quests.h"

namespace QNV29Paris {
inline void build(QNWorld& w) {
    QNV29Quests::markers(w, "museum");
}
} // namespace QNV29Paris
