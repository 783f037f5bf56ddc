// Stand-in: the request kinds the world ledger applies itself (the items, magic, travel, raid and consumable
// kinds): what they were handed is only recorded.
#pragma once

#include <string>

#include "engine/core/variant.h"
#include "game/online/handoffs_standin.h"

namespace V9WorldKinds {
inline StandinHandoffs handoffs;
// The kinds the ledger applies itself.
inline std::string apply_ledger(int peer, const std::string& account_id, engine::Variant& /*account*/,
                                const std::string& kind, const engine::Variant& data) {
    return handoffs.take({{"op", "ledger"}, {"peer", peer}, {"account", account_id}, {"kind", kind}, {"data", data}});
}
} // namespace V9WorldKinds
