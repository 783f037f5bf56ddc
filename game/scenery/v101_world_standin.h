// Stand-in: QNV101World — the cave world, as far as the interact action asks: the cave rewards claimed are only
// recorded.
#pragma once

#include <string>
#include <vector>

#include "engine/core/variant.h"

namespace QNV101World {
// What was asked, in order.
inline std::vector<std::string> calls;
inline void claim_cave(const engine::Variant& entry) {
    calls.push_back("claim:" + engine::text_field(entry, "id"));
}
} // namespace QNV101World
