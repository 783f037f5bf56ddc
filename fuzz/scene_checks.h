// What the scene-reading fuzz targets check a read scene with, and how they stop on a finding.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/node.h"

namespace fuzz_support {

[[noreturn]] inline void fail(const char* target, const char* what, const std::string& detail) {
    std::fprintf(stderr, "%s: %s: %.2000s\n", target, what, detail.c_str());
    std::abort();
}

inline size_t count_nodes(const engine::Node& node) {
    size_t count = 1;
    for (const auto& child : node.get_children()) {
        count += count_nodes(*child);
    }
    return count;
}

} // namespace fuzz_support
