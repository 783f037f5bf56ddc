// Stand-in: QNV32Nexus — four rings of 25 plaza spawns around the hub's centre.
#include "game/scenery/v32_nexus_standin.h"

#include <cmath>
#include <numbers>

namespace QNV32Nexus {

glm::vec3 spawn(int64_t slot) {
    const int64_t index = ((slot % 100) + 100) % 100;
    const int64_t ring = index / 25;
    const double angle = static_cast<double>(index % 25) * 2.0 * std::numbers::pi / 25.0 + 0.10 * ring;
    const double r = 22.0 + 3.0 * static_cast<double>(ring);
    return {static_cast<float>(std::sin(angle) * r), 0.32f, static_cast<float>(std::cos(angle) * r)};
}

} // namespace QNV32Nexus
