// V9WorldKinds — the request kinds the world ledger applies to an account itself, in one table with their gates:
// weapons and ammunition, forms and spells, mana and food, travel between eras, raid and arena entry, the Nexus
// return and the summit prize. Each handler checks everything before it changes the account; a refusal leaves the
// account as the gates left it (they normalise the profile schema).
#pragma once

#include <string>

#include "engine/core/variant.h"
#include "game/online/v9_kind_table.h"

namespace V9WorldKinds {
// The armour on the summit, in era 3, given once per online account.
inline constexpr double SUMMIT_X = 254.0;
inline constexpr double SUMMIT_Y = 24.85;
inline constexpr double SUMMIT_Z = 220.18;
inline constexpr int64_t SUMMIT_ERA = 3;
inline constexpr double SUMMIT_REACH_M = 2.8;

// The ledger's own kinds with their gates and handlers; `V9World::_mutate` looks a kind up here after its own table.
const v9_kinds::Table& table();
// The spell table is the supreme spells unless a caller names another.
std::string learn_spell(engine::Variant& account, const engine::Variant& data, const engine::Variant& spells);
} // namespace V9WorldKinds
