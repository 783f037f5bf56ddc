// Stand-in: QNTemples — the ancient temples, as far as the interact action asks: the temples used and the statues
// claimed are only recorded, and the temples build nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/task.h"
#include "game/core/handoffs_standin.h"

class QNWorld;

namespace QNTemples {
// What was asked, in order.
inline std::vector<std::string> calls;
inline void interact(int64_t index) {
    standin_record(calls, "temple:" + std::to_string(index));
}
inline void claim(const std::string& id) {
    standin_record(calls, "statue:" + id);
}
// Builds the six temples into the world's zone; nothing here, false once the ticket is dead.
engine::Task<bool> build(QNWorld& world, int64_t ticket);
} // namespace QNTemples
