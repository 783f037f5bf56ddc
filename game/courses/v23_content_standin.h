// Stand-in: QNV23Content — the lava obstacle course, as far as the map build asks: an empty course node; and the
// course's two prize rows of the equipment catalogue.
// The costumes asked for its bosses' figures are only recorded.
#pragma once

#include <cstddef>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/variant.h"
#include "game/geometry/avatar_model.h"

class QNWorld;

namespace QNV23Content {
// The course layout's points, set by hand until the course is built; point 0 is the start pad.
inline std::vector<glm::vec3> points;
inline glm::vec3 point(size_t index) {
    return index < points.size() ? points[index] : glm::vec3(0.0f);
}
inline void add_catalog(engine::Variant& catalog) {
    catalog["gear_v23_torso_mythic"] = engine::Variant{{"id", "gear_v23_torso_mythic"},
                                                       {"slot", "torso"},
                                                       {"tier", 1},
                                                       {"rarity", "Mythic"},
                                                       {"name", "Piele de Magmă • OBBY"}};
    catalog["gear_v23_torso_legendary"] = engine::Variant{{"id", "gear_v23_torso_legendary"},
                                                          {"slot", "torso"},
                                                          {"tier", 2},
                                                          {"rarity", "Legendary"},
                                                          {"name", "Mantia Zeului Lavei • OBBY"}};
}
// Adds the empty node "LavaCourse" to the zone.
void build(QNWorld& w);
// How many figures were given the boss costume.
inline int costumes = 0;
inline void costume(AvatarModel& /*model*/) {
    ++costumes;
}
} // namespace QNV23Content
