// Stand-in: QNProgression — the era-tier clean-up of a loot bag, only counted (the bag keeps what it holds).
#pragma once

#include <string>
#include <vector>

#include "engine/core/variant.h"

namespace QNProgression {
// The ids of the bags normalised, in order.
inline std::vector<std::string> normalized;
inline void normalize_drop(engine::Variant& bag) {
    normalized.push_back(engine::text_field(bag, "id"));
}
} // namespace QNProgression
