// Stand-in: QNV32Nexus — four rings of 25 plaza spawns around the hub's centre, and an empty hub.
#include "game/scenery/v32_nexus_standin.h"

#include <cmath>
#include <numbers>

#include "engine/scene3d/node3d.h"
#include "game/world/v47_rifts.h"
#include "game/world/world.h"

namespace QNV32Nexus {

namespace {
const std::string STEP = "Loading era…";
}

glm::vec3 spawn(int64_t slot) {
    const int64_t index = ((slot % 100) + 100) % 100;
    const int64_t ring = index / 25;
    const double angle = static_cast<double>(index % 25) * 2.0 * std::numbers::pi / 25.0 + 0.10 * ring;
    const double r = 22.0 + 3.0 * static_cast<double>(ring);
    return {static_cast<float>(std::sin(angle) * r), 0.32f, static_cast<float>(std::cos(angle) * r)};
}

engine::Task<bool> build(QNWorld& w, int64_t ticket) {
    w.zone->add_new<engine::Node3D>("TemporalNexus");
    co_return co_await V47Rifts::slice(w.get_tree(), ticket, STEP);
}

} // namespace QNV32Nexus
