// Stand-in: QNV15Equipment — the equipment catalogue: the slots, the gear id scheme and the save keys.
#pragma once

#include <array>
#include <string_view>

#include "engine/core/variant.h"

class Game;

namespace QNV15Equipment {
inline constexpr std::array<std::string_view, 7> SLOTS{"boots",  "pants",  "torso", "elbows",
                                                       "gloves", "helmet", "shield"};
// Gear id to its entry {"slot", "tier", "rarity"}; built once, never changed afterwards.
const engine::Variant& init();
inline const engine::Variant& catalog() {
    return init();
}
// Adds the owned gear, the equipped pieces and the gear mode with neutral defaults.
void ensure(Game& game);
} // namespace QNV15Equipment
