// What the scene-reading fuzz targets check a read scene with.
#pragma once

#include <cstddef>

#include "engine/core/node.h"

namespace fuzz_support {

inline size_t count_nodes(const engine::Node& node) {
    size_t count = 1;
    for (const auto& child : node.get_children()) {
        count += count_nodes(*child);
    }
    return count;
}

} // namespace fuzz_support
