// Stand-in: QNV25Industrial — the Industrial era's ground, until the town is built: flat at 0 with nothing kept
// free; the quest giver and the delivery stops used are only recorded.
// The chapter migration is built, in v25_industrial.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/core/handoffs_standin.h"

namespace QNV25Industrial {
// The whole height rule of era 5; flat here.
inline double terrain_height(double /*x*/, double /*z*/) {
    return 0.0;
}
// Whether the point lies in an area the Industrial town keeps free; none here.
inline bool reserved(double /*x*/, double /*z*/) {
    return false;
}
// "quest" for the quest giver, "stop:<index>" for a delivery stop.
inline std::vector<std::string> uses;
inline void interact() {
    standin_record(uses, "quest");
}
inline void interact(int64_t index) {
    standin_record(uses, "stop:" + std::to_string(index));
}
} // namespace QNV25Industrial
