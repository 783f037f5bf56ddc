// Stand-in: QNV25SkyContent — the sky obstacle course, as far as the ids of its three bosses, an empty course and
// its prize rows.
// The costumes asked for its bosses' figures are only recorded.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/variant.h"
#include "game/core/handoffs_standin.h"
#include "game/geometry/avatar_model.h"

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
// The costumes asked for, by boss id.
inline std::vector<std::string> costumes;
inline void costume(AvatarModel& /*model*/, const std::string& id) {
    standin_record(costumes, id);
}
} // namespace QNV25SkyContent
