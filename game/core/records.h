// Helpers for the additive repairs of save and account records.
#pragma once

#include <string_view>

#include "engine/core/variant.h"

namespace records {

// Adds key with its default when it is missing, or replaces it when its kind differs from the default's
// (a list where a map belongs); numbers of either kind count as the same kind. Returns the value.
engine::Variant& ensure_key(engine::Variant& record, std::string_view key, const engine::Variant& fallback);

} // namespace records
