// QNV102Loot — the loot of enemies and chests: the rarity an enemy's id gives its bag, the rarity crystals, the
// chests placed once per id, the ground under a bag, and the looks that mark variant and elite enemies.
#pragma once

#include <string>

#include <glm/vec3.hpp>

#include "engine/core/variant.h"

class Game;
class QNCreature;
class QNWorld;

namespace QNV102Loot {
// The ray of ground_position starts this far above the point and ends this far below it.
inline constexpr float GROUND_RAY_UP = 0.45f;
inline constexpr float GROUND_RAY_DOWN = 30.0f;
// The horns of an elite enemy.
inline constexpr const char* HORN_COLOR = "d0b17b";

// The rarity of an enemy's bag, fixed by the hash of its id (the elite scale for elite rows); the portal
// guardian's is always "Legendary".
std::string enemy_rarity(const QNCreature& enemy);
// Adds the rarity's crystals to the row (3 Rare, 7 Epic, 14 Legendary) and cleans it for its era.
void upgrade_drop(const Game& game, engine::Variant& row);
// The point on the static world below it, or on the terrain surface when nothing is there.
engine::Variant ground_position(QNWorld& world, const glm::vec3& point);
// Places the loot chest of the id at the point once: false when it lies in the world already or was emptied.
bool chest(QNWorld& world, const std::string& id, const glm::vec3& point, const std::string& rarity,
           const std::string& name);
// A creature row with `variant_tint` gets shoulder pieces in the tint; an elite one also horns and the node
// meta `elite`.
void decorate_variant(QNCreature& enemy);
} // namespace QNV102Loot
