// Stand-in: QNV101World — the cave world, as far as the interact action and the era scenery ask: the cave
// rewards claimed, the watch towers and the harbour asked for are only recorded.
#pragma once

#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/variant.h"

class QNWorld;

namespace QNV101World {
// What was asked, in order.
inline std::vector<std::string> calls;
inline void claim_cave(const engine::Variant& entry) {
    calls.push_back("claim:" + engine::text_field(entry, "id"));
}
// The ground points of the watch towers asked for, in order, and how many harbours.
inline std::vector<glm::vec3> towers;
inline int harbors = 0;
inline void watch_tower(QNWorld& /*w*/, const glm::vec3& p) {
    towers.push_back(p);
}
inline void harbor(QNWorld& /*w*/) {
    ++harbors;
}
} // namespace QNV101World
