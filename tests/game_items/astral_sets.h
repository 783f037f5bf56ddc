// Owned gear holding a whole astral set, or all of it but one slot, at upgrade level 0.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/variant.h"
#include "game/items/v15_equipment.h"
#include "game/items/v61_gear.h"

namespace astral_sets {
inline engine::Variant owned(int64_t level, std::string_view skipped_slot = "") {
    engine::Variant gear = engine::Variant::object();
    for (const std::string_view slot : QNV15Equipment::SLOTS) {
        if (slot != skipped_slot) {
            gear[QNV61Gear::gear_id(level, slot)] = 0;
        }
    }
    return gear;
}
} // namespace astral_sets
