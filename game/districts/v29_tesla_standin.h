// Stand-in: QNV29Tesla — the inventor's laboratory, as far as the interact action asks: the uses are only recorded.
// The costumes asked for its bosses' figures are only recorded; the era's load builds nothing of it yet.
#pragma once

#include <string>
#include <vector>

#include "game/core/handoffs_standin.h"
#include "game/geometry/avatar_model.h"

class QNWorld;

namespace QNV29Tesla {
// The laboratory in the era's zone; nothing here.
inline void build(QNWorld& /*w*/) {}
// What was asked, in order.
inline std::vector<std::string> calls;
inline void interact() {
    standin_record(calls, "interact");
}
// How many figures were given the boss costume.
inline int costumes = 0;
inline void costume(AvatarModel& /*model*/) {
    ++costumes;
}
} // namespace QNV29Tesla
