// Stand-in: QNV33Roads — the present-day roads, as far as the placement rules ask: no road is near anything.
#pragma once

#include <glm/vec3.hpp>

namespace QNV33Roads {
// Whether a footprint of that size at the point touches a present-day road; never here.
inline bool reserved(const glm::vec3& /*point*/, const glm::vec3& /*size*/) {
    return false;
}
} // namespace QNV33Roads
