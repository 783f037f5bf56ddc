// Helpers for the additive repairs of save and account records.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/variant.h"

namespace records {

// Adds key with its default when it is missing, or replaces it when its kind differs from the default's
// (a list where a map belongs); numbers of either kind count as the same kind. Returns the value.
engine::Variant& ensure_key(engine::Variant& record, std::string_view key, const engine::Variant& fallback);

// The value under key, replaced by an empty list or map when it has another shape.
engine::Variant& list_at(engine::Variant& record, std::string_view key);
engine::Variant& object_at(engine::Variant& record, std::string_view key);

// A list holds the text, or the integer (entries of any number kind compare by their integer value).
bool holds(const engine::Variant& list, std::string_view text);
bool holds_number(const engine::Variant& list, int64_t value);

} // namespace records
