// Stand-in until the era-access passport is built: the account-side tests of the campaign passport.
#pragma once

#include <cstdint>

#include "engine/core/variant.h"
#include "game/items/progression.h"

namespace QNV20Progress {
// An online account may enter an era when its place in ORDER is within the account's stored tier.
bool allows(const engine::Variant& account, int64_t era);
// Raises the account's stored tier to a valid proof's tier and moves an account standing in an era it may
// no longer enter to the furthest open era; false for an invalid proof.
bool import_progress(engine::Variant& account, const engine::Variant& proof);
} // namespace QNV20Progress
