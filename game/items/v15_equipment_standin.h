// Stand-in: QNV15Equipment — the equipment catalogue: the slots, the gear id scheme, the save keys, a gear look that
// only shows the backpack, the armour's damage reduction and the shield piece's block efficiency.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "engine/core/variant.h"
#include "game/player/avatar.h"

class Game;

namespace QNV15Equipment {
inline constexpr std::array<std::string_view, 7> SLOTS{"boots",  "pants",  "torso", "elbows",
                                                       "gloves", "helmet", "shield"};
// The id of a catalogue piece: "gear_<tier>_<slot>_<rarity>" with the rarity in lower case ("gear_2_helmet_epic").
std::string item_id(int tier, std::string_view slot, std::string_view rarity);
// Gear id to its entry {"slot", "tier", "rarity"}; built once, never changed afterwards.
const engine::Variant& init();
inline const engine::Variant& catalog() {
    return init();
}
// Lays the equipped gear's looks over a figure; here no gear is drawn, so the backpack only shows again.
void look(AvatarModel& m, const engine::Variant& state);
// Adds the owned gear, the equipped pieces and the gear mode with neutral defaults.
void ensure(Game& game);
// The share of damage the local player's wear absorbs, 0 to 0.78: the armour's outside gear mode; the pieces
// protect nothing here yet, so 0 in gear mode.
double reduction(const Game& game);
// The worn shield piece's block efficiency, at most 0.35; 0 in a local arena match or outside gear mode.
double shield_efficiency(const Game& game);
} // namespace QNV15Equipment
