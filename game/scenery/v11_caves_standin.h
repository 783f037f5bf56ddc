// Stand-in: QNV11Caves — the cave sites, as far as the terrain, grounding and placement ask: no cave mountains,
// no mouth cuts, no cave interiors and no reserved zones; the rewards claimed, the points restored and the caves
// built are only recorded.
#pragma once

#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/variant.h"
#include "game/core/handoffs_standin.h"

class QNWorld;

namespace QNV11Caves {
// The height with the cave mountains of the era raised; unchanged here.
inline double mountain_height(int /*water_era*/, double /*x*/, double /*z*/, double height) {
    return height;
}
// The floor height of the cave mouth cut at the point, or -1000 where there is none.
inline double cut_floor(glm::vec2 /*point*/) {
    return -1000.0;
}
// How deep inside a cave the point lies in the era, from 0 (outside) to 1: `interior` everywhere here, which is
// 0 (outside) unless a caller sets it.
inline double interior = 0.0;
inline double inside(int /*water_era*/, const glm::vec3& /*position*/) {
    return interior;
}
// Whether the point lies in a cave's reserved zone in the era: nowhere, or everywhere while a test sets the
// flag.
inline bool reserve_everywhere = false;
inline bool reserve_position(int /*water_era*/, const glm::vec3& /*position*/) {
    return reserve_everywhere;
}
// A point lifted onto the floor of a cave it lies in; there are no caves here, so only the points asked about
// are kept, in order.
inline std::vector<glm::vec3> restored;
inline glm::vec3 restore_position(const glm::vec3& point) {
    standin_record(restored, point);
    return point;
}
// The ids of the cave rewards claimed, in order.
inline std::vector<std::string> claims;
inline void claim(const engine::Variant& entry) {
    standin_record(claims, engine::text_field(entry, "id"));
}
// The caves built, as (index, era), in order.
struct CaveBuild {
    int index;
    int era;
};
inline std::vector<CaveBuild> built;
inline void build(QNWorld& /*w*/, int index, int era) {
    standin_record(built, {index, era});
}
} // namespace QNV11Caves
