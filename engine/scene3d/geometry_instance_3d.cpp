// Registration of drawable nodes and the visibility range rule.
#include "engine/scene3d/geometry_instance_3d.h"

#include <algorithm>

namespace engine {

// Turns a camera distance into a display factor from 0 to 1 and works out the node's culling
// bounds in world space. The member overload passes the node's own range fields to the static one,
// so both follow one rule.
GeometryInstance3D::GeometryInstance3D() : GeometryInstance3D(std::string()) {}

GeometryInstance3D::GeometryInstance3D(std::string n) : Node3D(std::move(n)) {}

float GeometryInstance3D::visibility_range_factor(float d) const {
    return visibility_range_factor(visibility_range_begin, visibility_range_begin_margin, visibility_range_end,
                                   visibility_range_end_margin, visibility_range_fade_mode, d);
}

float GeometryInstance3D::visibility_range_factor(float begin, float begin_margin, float end, float end_margin,
                                                  VisibilityRangeFade mode, float d) {
    const bool fade = mode == VisibilityRangeFade::Self;
    if (end > 0.0f) {
        if (d >= end) {
            return 0.0f;
        }
        // The end margin is tested before the begin margin. With end 100 and margin 20, distance
        // 95 gives 5 / 20 = 0.25.
        if (fade && end_margin > 0.0f && d > end - end_margin) {
            return (end - d) / end_margin;
        }
    }
    if (begin > 0.0f) {
        if (d < begin) {
            return 0.0f;
        }
        if (fade && begin_margin > 0.0f && d < begin + begin_margin) {
            return std::min(1.0f, (d - begin) / begin_margin);
        }
    }
    return 1.0f;
}

AABB GeometryInstance3D::global_aabb() const {
    AABB box = local_aabb().transformed(global_transform());
    // Grown after the transform, so the node's scale does not multiply the margin.
    return extra_cull_margin > 0.0f ? box.grown(extra_cull_margin) : box;
}

} // namespace engine
