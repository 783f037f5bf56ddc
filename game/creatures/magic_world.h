// QNMagicWorld — the magic landmarks of the open world of eras 0 to 2: the mana springs, three hidden runes per
// era, the scattered supply clusters with their wild animals, and the floating icons over characters; also the
// icon sprite other builders use.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/scene3d/icon_sprite.h"

class QNWorld;
struct NodeEntry;

namespace QNMagicWorld {

inline constexpr std::array<glm::vec2, 2> SPRINGS{{{-17.0f, 32.0f}, {55.0f, 55.0f}}};
// A spring also stands by each frontier site, this far off it in (x, z).
inline constexpr glm::vec2 SITE_SPRING_OFFSET{-11.0f, 5.0f};
inline constexpr std::array<glm::vec2, 3> RUNES{{{-189.0f, 59.0f}, {160.0f, -72.0f}, {64.0f, 198.0f}}};
inline constexpr int RUNES_PER_ERA = static_cast<int>(RUNES.size());
inline constexpr int SUPPLY_DRAWS = 72;
inline constexpr uint64_t SUPPLY_SEED = 60871;
inline constexpr uint64_t SUPPLY_SEED_STEP = 73;
// The rune crystal's node under the rune's node.
inline constexpr std::string_view CRYSTAL = "RuneCrystal";

inline constexpr std::string_view SPRING_TEXT = "Izvor de mana • rămâi aproape pentru refacere";
inline constexpr std::string_view ALREADY = "Rună deja descoperită.";
inline constexpr std::string_view HERBS_NEEDED = "Runa pădurii cere 3 plante medicinale.";
inline constexpr std::string_view GUARDS_LIVE = "Învinge cei doi străjeri înainte de a recupera runa.";
inline constexpr std::string_view RECOVERED = "Rună recuperată • %d / 3 în această epocă";

// "v6_rune_<era>_<index>", the rune's id and save flag.
std::string rune_id(int era, int index);
// The id's icon (assets/ui/icons/<id>.svg, else .png, else the quest icon) under the parent; null without one.
engine::IconSprite* icon(engine::Node* parent, const std::string& id, const glm::vec3& position = {0.0f, 2.4f, 0.0f});
void build(QNWorld& world, int era);
// Takes the rune of the entry once its condition holds; true when taken.
bool collect_rune(QNWorld& world, NodeEntry& entry);

} // namespace QNMagicWorld
