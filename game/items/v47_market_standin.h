// Stand-in: QNV47Market — the player market's account migration, which changes nothing yet.
#pragma once

#include <string_view>

#include "engine/core/variant.h"

namespace QNV47Market {
// Brings the market and one account's listings to the current form; nothing to migrate yet.
inline void migrate(engine::Variant& /*market*/, std::string_view /*account_id*/) {}
} // namespace QNV47Market
