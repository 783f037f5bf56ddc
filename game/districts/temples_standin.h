// Stand-in: QNTemples — the ancient temples, as far as the interact action and the seal of Ra ask: the six temple
// points; the temples used, the statues claimed and the relic reveals asked for are only recorded, and the temples
// build nothing.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/task.h"
#include "game/core/handoffs_standin.h"

class QNWorld;
class QNPlayer;

namespace QNTemples {
// The six temple points; the last is the temple of Isis.
inline constexpr std::array<glm::vec3, 6> SITES{glm::vec3(150.0f, 4.0f, -60.0f), glm::vec3(190.0f, 5.0f, -20.0f),
                                                glm::vec3(215.0f, 5.0f, 30.0f),  glm::vec3(160.0f, 4.0f, 70.0f),
                                                glm::vec3(230.0f, 6.0f, -55.0f), glm::vec3(255.0f, 6.0f, 39.0f)};
// What was asked, in order.
inline std::vector<std::string> calls;
inline void interact(int64_t index) {
    standin_record(calls, "temple:" + std::to_string(index));
}
inline void claim(const std::string& id) {
    standin_record(calls, "statue:" + id);
}
// Records "reveal_ra"; whether the relic was granted is the test's answer.
inline bool reveal_result = true;
inline bool reveal_ra(QNPlayer& /*player*/) {
    standin_record(calls, "reveal_ra");
    return reveal_result;
}
// Builds the six temples into the world's zone; nothing here, false once the ticket is dead.
engine::Task<bool> build(QNWorld& world, int64_t ticket);
} // namespace QNTemples
