// Stand-in: the request kinds the world ledger applies itself (the shared world's buildings and supplies, and
// the items, magic, travel, raid and consumable kinds): what they were handed is only recorded.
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
// Every other kind the ledger applies itself.
inline std::string apply_ledger(int peer, const std::string& account_id, engine::Variant& /*account*/,
                                const std::string& kind, const engine::Variant& data) {
    return handoffs.take({{"op", "ledger"}, {"peer", peer}, {"account", account_id}, {"kind", kind}, {"data", data}});
}
} // namespace V9WorldKinds
