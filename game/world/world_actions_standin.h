// Stand-in: the frame work's calls to the local NPCs, only recorded.
#pragma once

#include <string>
#include <vector>

#include "game/world/world.h"

namespace QNWorldActions {
// The frame work's calls, in order, and the elapsed time of each local NPC tick.
inline std::vector<std::string> frame_calls;
inline std::vector<double> local_ticks;
inline void update_locals(QNWorld& /*world*/, double elapsed) {
    frame_calls.emplace_back("update_locals");
    local_ticks.push_back(elapsed);
}
} // namespace QNWorldActions
