// Stand-in: QNV57Population — the ambient population, as far as a spawn and the sector population ask it:
// positions stay where they are asked for, only the ids listed in `ambient_ids` count as ambient, and only the
// towns a test lists are towns.
#pragma once

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

class QNWorld;

namespace QNV57Population {
// The ids the stand-in treats as ambient; empty until the population rules are built.
inline std::set<std::string> ambient_ids;

// Whether the point lies in a town of the era: only within the circles (x, z, radius) a test lists for it.
struct Town {
    int era;
    glm::vec3 circle;
};
inline std::vector<Town> towns;
inline bool urban(int era, const glm::vec3& position) {
    for (const Town& town : towns) {
        if (town.era == era && std::hypot(position.x - town.circle.x, position.z - town.circle.y) < town.circle.z) {
            return true;
        }
    }
    return false;
}
inline glm::vec3 relocate(QNWorld& /*world*/, const std::string& /*id*/, const glm::vec3& pos, int /*event*/) {
    return pos;
}
inline bool ambient(const std::string& id, int /*event*/) {
    return ambient_ids.contains(id);
}
} // namespace QNV57Population
