// One frame's draw list, shared by every back end: culling (visibility, layers, frustum, visibility range),
// instancing of nodes that share a mesh surface and a material, the palettes of skinned meshes (a draw of
// their own each), the back-to-front order of transparent draws, the sun's shadow casters and the omni lights
// in use.
#pragma once

#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/scene3d/renderer.h"
#include "engine/scene3d/transform.h"

namespace engine {

class Mesh;
class Material;
class Label3D;
class DirectionalLight3D;
class OmniLight3D;
struct Environment;

// Per-instance data as the shaders receive it.
struct InstanceData {
    glm::mat4 model{1.0f};
    glm::vec4 color{1.0f};  // linear, multiplies the albedo (multi-mesh colours)
    glm::vec4 custom{0.0f}; // multi-mesh custom data
    float fade = 1.0f;      // visibility range fade
};

struct Batch {
    const Mesh* mesh = nullptr;
    size_t surface = 0;
    const Material* material = nullptr; // null: the default material
    bool double_sided_shadow = false;
    std::vector<InstanceData> instances;
    float depth = 0.0f; // view depth of a transparent draw
    // A skinned surface's draw: one node, whose palette is skin_count matrices of the frame's list from
    // skin_offset on; -1 for a surface drawn at rest.
    int skin_offset = -1;
    int skin_count = 0;
};

struct FrameList {
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    glm::vec3 camera_position{0.0f};
    std::vector<Batch> opaque;
    std::vector<Batch> transparent; // far to near
    std::vector<Batch> shadow_casters;
    std::vector<const Label3D*> labels;
    const DirectionalLight3D* sun = nullptr;
    bool sun_shadows = false;
    std::vector<const OmniLight3D*> omni_lights; // nearest first
    const Environment* environment = nullptr;
    std::vector<glm::mat4> skin_matrices; // the palettes of the skinned draws, one after another
    RenderStats stats;
};

FrameList build_frame_list(const RenderScene& scene, const Camera3D& camera, glm::vec2 output,
                           const RenderSettings& settings);

} // namespace engine
