// Registration of drawable nodes and the visibility range rule.
#include "engine/scene3d/geometry_instance_3d.h"

#include <algorithm>

namespace engine {

GeometryInstance3D::GeometryInstance3D() : GeometryInstance3D(std::string()) {}

GeometryInstance3D::GeometryInstance3D(std::string n) : Node3D(std::move(n)) {}

float GeometryInstance3D::visibility_range_factor(float d) const {
    const bool fade = visibility_range_fade_mode == VisibilityRangeFade::Self;
    if (visibility_range_end > 0.0f) {
        if (d >= visibility_range_end) {
            return 0.0f;
        }
        if (fade && visibility_range_end_margin > 0.0f && d > visibility_range_end - visibility_range_end_margin) {
            return (visibility_range_end - d) / visibility_range_end_margin;
        }
    }
    if (visibility_range_begin > 0.0f) {
        if (d < visibility_range_begin) {
            return 0.0f;
        }
        if (fade && visibility_range_begin_margin > 0.0f &&
            d < visibility_range_begin + visibility_range_begin_margin) {
            return std::min(1.0f, (d - visibility_range_begin) / visibility_range_begin_margin);
        }
    }
    return 1.0f;
}

AABB GeometryInstance3D::global_aabb() const {
    AABB box = local_aabb().transformed(global_transform());
    return extra_cull_margin > 0.0f ? box.grown(extra_cull_margin) : box;
}

} // namespace engine
