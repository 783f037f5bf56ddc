// Stand-in: QNV25SkyContent — the sky obstacle course, as far as the ids of its three bosses, an empty course and
// its prize rows.
#pragma once

#include <array>
#include <string_view>

#include "engine/core/variant.h"

#include <cstddef>
#include <vector>

#include <glm/vec3.hpp>

class QNWorld;

namespace QNV25SkyContent {
// The course layout's points, set by hand until the course is built; point 0 is the start pad.
inline std::vector<glm::vec3> points;
inline glm::vec3 point(size_t index) {
    return index < points.size() ? points[index] : glm::vec3(0.0f);
}
// The course's two prize rows of the equipment catalogue.
inline void add_catalog(engine::Variant& catalog) {
    catalog["gear_v25_sky_torso_mythic"] = engine::Variant{{"id", "gear_v25_sky_torso_mythic"},
                                                           {"slot", "torso"},
                                                           {"tier", 2},
                                                           {"rarity", "Mythic"},
                                                           {"name", "Mantia Olimpului • OBBY în cer"}};
    catalog["gear_v25_sky_helmet_legendary"] = engine::Variant{{"id", "gear_v25_sky_helmet_legendary"},
                                                               {"slot", "helmet"},
                                                               {"tier", 2},
                                                               {"rarity", "Legendary"},
                                                               {"name", "Coroana lui Zeus • OBBY în cer"}};
}
inline constexpr std::array<std::string_view, 3> BOSSES{"sky_hades", "sky_poseidon", "sky_zeus"};
// Adds the empty node "SkyCourse" to the zone.
void build(QNWorld& w);
} // namespace QNV25SkyContent
