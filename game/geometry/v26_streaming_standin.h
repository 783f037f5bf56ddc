// Stand-in: QNV26Streaming — the scenery streaming, as far as the quality profiles ask: its refresh after a
// profile is applied, recorded by the name of the node refreshed.
#pragma once

#include <string>
#include <vector>

#include "engine/core/node.h"

namespace QNV26Streaming {
inline std::vector<std::string> refreshed;
// Recomputes the wanted sectors for the profile in use; here it only records the call.
inline void refresh(engine::Node& streaming) {
    refreshed.push_back(streaming.name);
}
} // namespace QNV26Streaming
