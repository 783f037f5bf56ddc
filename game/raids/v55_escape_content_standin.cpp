// Stand-in: QNV55EscapeContent — the prison's corridor points and an empty map.
#include "game/raids/v55_escape_content_standin.h"

#include <algorithm>

#include "engine/scene3d/node3d.h"
#include "game/world/world.h"

namespace QNV55EscapeContent {

namespace {
const std::string STEP = "Preparing Temporal Prison…";
}

glm::vec3 car(int64_t index) {
    return {static_cast<float>(4.1 * static_cast<double>(index)), static_cast<float>(ROOF), 0.0f};
}

glm::vec3 checkpoint(int64_t index) {
    if (index <= 0) {
        return START;
    }
    return car(3 * std::clamp<int64_t>(index, 1, 14)) + glm::vec3(0.0f, 0.17f, 0.0f);
}

engine::Task<bool> build(QNWorld& w, int64_t ticket) {
    w.zone->add_new<engine::Node3D>("TemporalPrison");
    co_return co_await w._load_step(ticket, STEP);
}

} // namespace QNV55EscapeContent
