// Stand-in until the gear catalogue is built: the equipment slots and a catalogue of the gear id scheme.
#pragma once

#include <array>
#include <string_view>

#include "engine/core/variant.h"

namespace QNV15Equipment {
inline constexpr std::array<std::string_view, 7> SLOTS{"boots",  "pants",  "torso", "elbows",
                                                       "gloves", "helmet", "shield"};
// Gear id to its entry {"slot", "tier", "rarity"}; built once, never changed afterwards.
const engine::Variant& init();
inline const engine::Variant& catalog() {
    return init();
}
} // namespace QNV15Equipment
