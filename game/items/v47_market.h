// QNV47Market — which items may ever change hands, which an account may list now, the sale fee, whether an open
// listing may still be sold, the details a listing shows, and the one-time hand-back of an account's legacy
// listings at sign-in.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/variant.h"

namespace QNV47Market {

// The only rarities that may be listed.
inline constexpr std::array<std::string_view, 2> RARITIES{"Mythic", "Legendary"};
// Astral gear and blades and the Castle Siege prizes never change hands.
inline constexpr std::array<std::string_view, 3> BLOCKED_PREFIXES{"gear_v61_", "gear_v83_", "v61_astral_blade_"};
inline constexpr int64_t SCHEMA = 2;

// The data row a kind's id is described by: the catalogue's for gear, the game data's for weapons and armours,
// null otherwise.
const engine::Variant& data_row(std::string_view kind, const std::string& id);

bool blocked(const engine::Variant& account, std::string_view kind, const std::string& id);
bool eligible(const engine::Variant& account, std::string_view kind, const std::string& id);
// 5 % of the price rounded up to a whole coin; 0 for a price of 0 or less.
int64_t fee(int64_t price);
bool listing_valid(const engine::Variant& listing, const engine::Variant& seller);
// The listing details {"kind", "item", "qty", "name", "rarity", "category", "required_level", "damage",
// "armor", "upgrade", "bonuses", "cooldown", "required_era"}.
engine::Variant details(std::string_view kind, const std::string& id, int64_t upgrade = 0);
// Hands the account's legacy listings (those without `v47`) back, or into `v47_market_returns` when they do not
// fit or are of no known kind, and removes them from the ledger; once per account.
void migrate(engine::Variant& account, engine::Variant& market, const std::string& identity);

} // namespace QNV47Market
