// records — the additive repairs of save and account records, and what every reader of a save file shares.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/json.h"
#include "engine/core/variant.h"

namespace records {

// Whether id is one of the ids of a fixed list (piece kinds, item ids).
template <typename List> bool listed(const List& list, std::string_view id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

// Adds key with its default when it is missing, or replaces it when its kind differs from the default's
// (a list where a map belongs); numbers of either kind count as the same kind. Returns the value.
engine::Variant& ensure_key(engine::Variant& record, std::string_view key, const engine::Variant& fallback);

// The value under key, replaced by an empty list or map when it has another shape.
engine::Variant& list_at(engine::Variant& record, std::string_view key);
engine::Variant& object_at(engine::Variant& record, std::string_view key);

// A list holds the text, or the integer (entries of any number kind compare by their integer value).
bool holds(const engine::Variant& list, std::string_view text);
bool holds_number(const engine::Variant& list, int64_t value);

// The most coins a character holds: rewards stop there, and saves and imports are read within it.
inline constexpr int64_t MAX_COINS = 100'000'000;
// The most of one item an inventory holds: gains stop there, and saves are read within it.
inline constexpr int64_t MAX_ITEM_COUNT = 9999;
// How many of an item the `inventory` of a save state or account holds: its whole count held within
// 0..MAX_ITEM_COUNT, 0 when it holds none or no count. Every reader of a held count uses it, so a damaged count is
// never below 0 nor above the cap.
int64_t held(const engine::Variant& record, std::string_view item);
// The story's stages run from 0 (the first gathering) to 9 (the terminal's ending).
inline constexpr int64_t MAX_STAGE = 9;
// A statistics counter (kills, bosses) counts no further than this.
inline constexpr int64_t MAX_COUNTER = 1'000'000'000;

// The public id of a player: the prefix and the first digits of the identity.
std::string public_id(std::string_view identity);

// Save files (the solo save, its backups and keepsakes, the slot copies) are outside input, read within these.
inline constexpr size_t MAX_SAVE_BYTES = 16u << 20;
inline constexpr engine::ParseLimits SAVE_LIMITS{.max_bytes = MAX_SAVE_BYTES, .max_depth = 64};

// The solo save in the per-user folder; a suffix names its temporary copy, backup or a keepsake beside it.
std::filesystem::path solo_save_path(std::string_view suffix = "");

} // namespace records
