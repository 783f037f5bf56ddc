// Stand-in: QNV20Bastion — the Medieval bastion raid, as far as the expedition sites' shared rules and the era's
// build ask: its ground is left as it is, nothing is reserved, a line is blocked only while a test says so, the
// build and the costume only count.
#pragma once

#include <cstdint>

#include <glm/vec3.hpp>

class QNWorld;
struct AvatarModel;

namespace QNV20Bastion {
inline double ground(int /*era*/, double /*x*/, double /*z*/, double height) {
    return height;
}
inline bool reserved(const glm::vec3& /*p*/, int64_t /*era*/) {
    return false;
}
inline bool lines_blocked = false;
inline bool line_blocked(const glm::vec3& /*a*/, const glm::vec3& /*b*/) {
    return lines_blocked;
}
inline int builds = 0;
inline void build(QNWorld& /*world*/) {
    ++builds;
}
inline int costumes = 0;
inline void costume(AvatarModel& /*model*/) {
    ++costumes;
}
} // namespace QNV20Bastion
