// QNV20Progress — the campaign passport and era access: which eras a save or an account may enter.
// The milestones of a save are condensed into a passport, checked strictly and turned into an era tier.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/core/variant.h"

namespace engine {
class SceneTree;
}

namespace QNV20Progress {
// The order in which eras open; tier t opens the eras at positions 0..t.
inline constexpr std::array<int, 6> ORDER{0, 3, 1, 5, 4, 2};
// An account whose imported tier was renumbered once holds this in `v25_progress_schema`.
inline constexpr int64_t RENUMBERED_SCHEMA = 25;
inline constexpr const char* IMPORT_SOURCE = "local_campaign_import";
inline constexpr const char* LOCKED_PREFIX = "EPOCĂ BLOCATĂ • ";
inline constexpr const char* UNAVAILABLE = "Epocă indisponibilă.";
// Where a record is put when it stands in an era it may not enter: this ground point of the open era, raised.
inline constexpr double ARRIVAL_X = -21.0;
inline constexpr double ARRIVAL_Z = 15.0;
inline constexpr double ARRIVAL_LIFT = 0.2;

// The campaign passport of a save state or account.
engine::Variant passport(const engine::Variant& source);
// The passport of the running campaign: the solo state set aside while a session runs, else the solo state.
engine::Variant current_passport(const engine::SceneTree* tree);
engine::Variant current_passport();
// Strict shape check on the raw JSON types: 6 or 7 keys, whole numbers in range, booleans, five archivist steps.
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
// What the campaign must do to open the era; the unavailable text for era 0 and eras outside the order.
std::string requirement(int64_t era);
// The refusal of a locked era: the lock mark and the era's requirement.
std::string locked_message(int64_t era);
// Raises the account's imported tier from a valid passport (never lowers it) and moves an account standing in
// an era it may not enter; false, changing nothing, for an invalid passport or a record that is no dictionary.
bool import_progress(engine::Variant& account, const engine::Variant& proof);
// Puts a record standing in a closed era into the era at position open_tier of ORDER, at its arrival point
// (the tree's ground, or a fresh era's without a tree).
void move_to_open(engine::Variant& record, int open_tier, engine::SceneTree* tree);
} // namespace QNV20Progress
