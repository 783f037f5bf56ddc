// The base of every drawable 3D node: material override, shadow casting, render layers, culling margin and
// the visibility range. It registers itself with its tree's render scene while inside a tree.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/scene3d/material.h"
#include "engine/scene3d/node3d.h"
#include "engine/scene3d/render_link.h"

namespace engine {

enum class ShadowCasting : uint8_t { Off, On, DoubleSided, ShadowsOnly };
// Disabled: the node pops in and out at the range ends; Self: it fades over the margins.
enum class VisibilityRangeFade : uint8_t { Disabled, Self };
// What a drawable node is, so the frame list can tell them apart without a run-time type query per node.
enum class GeometryKind : uint8_t { Mesh, MultiMesh, Label };

class GeometryInstance3D : public Node3D {
public:
    GeometryInstance3D();
    explicit GeometryInstance3D(std::string name);
    NODE_CLASS(GeometryInstance3D)

    // Used instead of every surface's own material.
    std::shared_ptr<Material> material_override;
    ShadowCasting cast_shadow = ShadowCasting::On;
    // Drawn by cameras whose cull mask shares a bit with these layers.
    uint32_t layers = 1;
    // Grows the bounds used for culling (for shaders that move vertices).
    float extra_cull_margin = 0.0f;

    // Distance from the camera to the centre of the bounds at which the node shows (begin) and hides (end);
    // 0 means no limit. With the Self fade the node fades out over [end - end_margin, end] and in over
    // [begin, begin + begin_margin].
    float visibility_range_begin = 0.0f;
    float visibility_range_begin_margin = 0.0f;
    float visibility_range_end = 0.0f;
    float visibility_range_end_margin = 0.0f;
    VisibilityRangeFade visibility_range_fade_mode = VisibilityRangeFade::Disabled;
    // 1 where fully shown, 0 where hidden, between in a fade margin.
    float visibility_range_factor(float distance) const;
    // The same rule over given range values (kept by a draw list that reads the node only when it changes).
    static float visibility_range_factor(float begin, float begin_margin, float end, float end_margin,
                                         VisibilityRangeFade mode, float distance);

    virtual GeometryKind geometry_kind() const = 0;
    // Bounds in the node's own space, before the culling margin.
    virtual AABB local_aabb() const = 0;
    AABB global_aabb() const;

    // The render scene this node is registered with, null outside a tree.
    RenderScene* render_scene() const { return render_link_.scene(); }

private:
    friend class RenderScene;
    RenderLink render_link_{*this, RenderLink::Kind::Geometry};
};

} // namespace engine
