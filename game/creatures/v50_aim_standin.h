// Stand-in: QNV50Aim — the aim assist, as far as the player's aim point asks it: the raw point comes back
// unbent.
#pragma once

#include <glm/vec3.hpp>

class QNPlayer;

namespace QNV50Aim {
inline glm::vec3 point(QNPlayer& /*player*/, const glm::vec3& raw, double /*distance*/) {
    return raw;
}
} // namespace QNV50Aim
