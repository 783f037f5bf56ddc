// One frame's draw list, shared by every back end: culling (visibility, layers, frustum, visibility range),
// instancing of nodes that share a mesh surface and a material, the palettes of skinned meshes (a draw of
// their own each), the back-to-front order of transparent draws, the sun's shadow casters and the omni lights
// in use. A renderer builds it through its DrawCache (draw_cache.h), which keeps the static nodes' instances
// from frame to frame; build_frame_list builds one from nothing.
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

// The instance records of a batch kept from frame to frame (see DrawCache). A back end keeps a copy of each
// buffer by id and brings it up to date from the positions the frame of `version` wrote.
struct InstanceBuffer {
    uint64_t id = 0;      // unique for the life of the process
    uint64_t version = 0; // bumped by each frame that writes drawn records
    std::vector<InstanceData> records;
    size_t drawn = 0;              // records [0, drawn) are the ones any draw reads
    std::vector<uint32_t> written; // sorted positions under drawn that the frame of `version` wrote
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
    // A retained batch draws the records [first, first + count) of buffer, and instances stay empty.
    const InstanceBuffer* buffer = nullptr;
    size_t first = 0;
    size_t count = 0;
    size_t instance_count() const { return buffer != nullptr ? count : instances.size(); }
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

// A whole list from nothing, every batch holding its own instances (for a single look at a scene).
FrameList build_frame_list(const RenderScene& scene, const Camera3D& camera, glm::vec2 output,
                           const RenderSettings& settings);

} // namespace engine
