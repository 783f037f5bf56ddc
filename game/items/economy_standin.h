// Stand-in: QNEconomy — the solo coins and bullion, as far as the fresh save's keys go, whether a legendary
// item is owned, and the relics taken (recorded only).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/variant.h"

class Game;

namespace QNEconomy {
// Adds the bullion record with neutral defaults and keeps the coins at 0 or more.
void ensure(Game& game);
// Whether the solo shop's owned list of the save (under "v8") holds the id.
inline bool owns(const engine::Variant& state, const std::string& id) {
    const engine::Variant& owned = engine::field(engine::field(state, "v8"), "owned");
    if (!owned.is_array()) {
        return false;
    }
    for (const auto& item : owned) {
        if (engine::to_text(item) == id) {
            return true;
        }
    }
    return false;
}
// The indices of the relics asked for, in order.
inline std::vector<int64_t> relics;
inline void relic(int64_t index) {
    relics.push_back(index);
}
} // namespace QNEconomy
