// Stand-in: QNV57Population — the ambient population, as far as a spawn asks it: positions stay where they
// are asked for, and only the ids listed in `ambient_ids` count as ambient.
#pragma once

#include <set>
#include <string>

#include <glm/vec3.hpp>

class QNWorld;

namespace QNV57Population {
// The ids the stand-in treats as ambient; empty until the population rules are built.
inline std::set<std::string> ambient_ids;

inline glm::vec3 relocate(QNWorld& /*world*/, const std::string& /*id*/, const glm::vec3& pos, int /*event*/) {
    return pos;
}
inline bool ambient(const std::string& id, int /*event*/) {
    return ambient_ids.contains(id);
}
} // namespace QNV57Population
