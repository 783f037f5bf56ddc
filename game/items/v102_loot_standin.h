// Stand-in: QNV102Loot — the loot rules a bag asks for: its rarity, the ground under it and its upgrade, as a
// caller sets them; the calls are kept so that the bag's order of steps can be seen. A creature's variant
// decoration is only recorded by id.
#pragma once

#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/variant.h"

class QNCreature;
class QNWorld;

namespace QNV102Loot {
// The rarity every enemy's bag gets; a caller sets it.
inline std::string rarity = "Common";
// The rarities of the bags upgraded, in order.
inline std::vector<std::string> upgraded;

inline std::vector<std::string> decorated;
// Takes a QNCreature (a template, as the creature's header includes this one's callers).
template <typename Creature> void decorate_variant(Creature& creature) {
    decorated.push_back(creature.id);
}
inline std::string enemy_rarity(const QNCreature& /*creature*/) {
    return rarity;
}
// The point itself: the ground is not looked for here.
inline engine::Variant ground_position(QNWorld& /*world*/, const glm::vec3& point) {
    return engine::from_vec3(point);
}
inline void upgrade_drop(engine::Variant& bag) {
    upgraded.push_back(engine::text_field(bag, "rarity"));
}
} // namespace QNV102Loot
