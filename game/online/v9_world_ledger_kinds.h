// The request kinds the world ledger applies to an account itself: weapons and ammunition, forms and spells,
// mana and food, travel between eras, raid and arena entry, the Nexus return and the summit prize. Each checks
// everything before it changes the account; a refusal leaves the account as it was, but for the normalisation
// the checks themselves run (the profile schema).
#pragma once

#include <string>

#include "engine/core/variant.h"

class V9World;

namespace V9WorldKinds {
// The armour on the summit, in era 3, given once per online account.
inline constexpr double SUMMIT_X = 254.0;
inline constexpr double SUMMIT_Y = 24.85;
inline constexpr double SUMMIT_Z = 220.18;
inline constexpr int64_t SUMMIT_ERA = 3;
inline constexpr double SUMMIT_REACH_M = 2.8;

// "" or the refusal of one kind for the peer's account; the spell table is the supreme spells unless a caller
// names another.
std::string apply_ledger(V9World& world, int peer, const std::string& account_id, engine::Variant& account,
                         const std::string& kind, const engine::Variant& data);
std::string learn_spell(engine::Variant& account, const engine::Variant& data, const engine::Variant& spells);
} // namespace V9WorldKinds
