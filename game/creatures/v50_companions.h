// QNV50Companions — the companion keeper of each era on the world map: the era's pet shown in its two stripe
// variants, and the keeper's menu that adopts or summons it in the chosen stripes.
#pragma once

#include <array>
#include <string>

#include "game/creatures/v16_wildlife.h"

class QNUI;
class QNWorld;

namespace QNV50Companions {

// The save's `flags` entry of the chosen stripes (0 cyan/blue, 1 amber/violet), one for every pet.
inline const std::string VARIANT_FLAG = "v50_companion_variant";
inline const std::string MENU_ID = "v50_companions";
inline const std::string TITLE = "COMPANIONS • RECRUIT / SUMMON";
inline const std::string LINE = "Two companions • cyan/blue or amber/violet stripes. Bring the three existing relics.";
inline constexpr std::array<const char*, 6> PET_BY_ERA{"raptor", "dragon", "robot", "tiger", "dog", "dog"};
inline constexpr std::array<const char*, 2> VARIANT_NAMES{"CYAN / BLUE", "AMBER / VIOLET"};
// The keeper stands at this (x, z) of each era.
inline constexpr float KEEPER_X = -31.0f;
inline constexpr float KEEPER_Z = 36.0f;

// The two glowing stripes of the variant on the model's rig, replacing any it wore.
void decorate(AnimalModel& model, const std::string& kind, int variant = 0);
// The keeper, the two previews and, in era 5, the dog's three relics; the world map's era builder calls it.
void build(QNWorld& world, int era);
// The keeper's modal for the pet kind.
void menu(QNUI& ui, const std::string& kind);

} // namespace QNV50Companions
