// Stand-in: the shared world's request kinds the world ledger applies itself (its buildings and supplies): what
// they were handed is only recorded.
#pragma once

#include <string>

#include "engine/core/variant.h"
#include "game/online/handoffs_standin.h"

namespace V9WorldKinds {
inline StandinHandoffs handoffs;
// "build", "remove", "door", "repair", "storage", "gather".
inline std::string apply_shared(int peer, engine::Variant& /*account*/, const std::string& kind,
                                const engine::Variant& data) {
    return handoffs.take({{"op", "shared"}, {"peer", peer}, {"kind", kind}, {"data", data}});
}
} // namespace V9WorldKinds
