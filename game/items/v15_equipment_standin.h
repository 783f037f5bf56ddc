// Stand-in: QNV15Equipment — the equipment catalogue: the slots, the gear id scheme, the save keys and a gear look that
// only shows the backpack.
#pragma once

#include <array>
#include <string_view>

#include "engine/core/variant.h"
#include "game/player/avatar.h"

class Game;

namespace QNV15Equipment {
inline constexpr std::array<std::string_view, 7> SLOTS{"boots",  "pants",  "torso", "elbows",
                                                       "gloves", "helmet", "shield"};
// Gear id to its entry {"slot", "tier", "rarity"}; built once, never changed afterwards.
const engine::Variant& init();
inline const engine::Variant& catalog() {
    return init();
}
// Lays the equipped gear's looks over a figure; here no gear is drawn, so the backpack only shows again.
void look(AvatarModel& m, const engine::Variant& state);
// Adds the owned gear, the equipped pieces and the gear mode with neutral defaults.
void ensure(Game& game);
} // namespace QNV15Equipment
