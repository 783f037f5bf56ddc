// QNV20Progress — the campaign passport and era access: which eras a save or an account may enter.
// The milestones of a save are condensed into a passport, checked strictly and turned into an era tier.
#pragma once

#include <array>
#include <cstdint>

#include "engine/core/variant.h"

namespace QNV20Progress {
// The order in which eras open; tier t opens the eras at positions 0..t.
inline constexpr std::array<int, 6> ORDER{0, 3, 1, 5, 4, 2};
// The campaign passport of a save state or account.
engine::Variant passport(const engine::Variant& source);
// Strict shape check: 6 or 7 keys, whole numbers in range, booleans, five archivist steps.
bool valid(const engine::Variant& proof);
// 0..5; 0 for an invalid passport.
int tier(const engine::Variant& proof);
// The passport's tier, raised to the stored imported tier for a unified character.
int solo_tier(const engine::Variant& source);
// The era is within the tier the save's own campaign earned.
bool solo_allows(const engine::Variant& source, int64_t era);
// The tier an account imported (`tier` of v20_progress), clamped to 0..5; 0 when absent.
int stored_tier(const engine::Variant& account);
// An online account may enter an era when its place in ORDER is within the account's stored tier.
bool allows(const engine::Variant& account, int64_t era);
} // namespace QNV20Progress
