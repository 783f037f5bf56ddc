// The renderer interface: a back end that draws a render scene from a camera. NullRenderer (server, tests)
// only counts; GLRenderer draws with OpenGL 3.3.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>

#include "engine/image/texture.h"

namespace engine {

class Camera3D;
class DrawCache;
class RenderScene;
class SceneTree;

struct RenderStats {
    int draw_calls = 0;         // main-pass draws: one per (mesh surface, material) batch
    int instances = 0;          // mesh copies drawn by those calls
    int64_t triangles = 0;      // triangles drawn by those calls
    int objects_visible = 0;    // geometry nodes that passed culling
    int objects_culled = 0;     // geometry nodes left out (hidden, out of view or range, other layers)
    int labels = 0;             // visible 3D labels
    int shadow_draw_calls = 0;  // draws of the sun's shadow map
    int omni_lights = 0;        // omni lights used this frame
    int skinned_instances = 0;  // skinned mesh nodes drawn in the main pass
    int skin_matrices = 0;      // palette matrices the frame carries (main and shadow draws share them)
    int instances_uploaded = 0; // instance records sent to the GPU this frame: none when nothing changed
    int probe_renders = 0;      // reflection probe captures drawn this frame
    uint64_t frames = 0;        // frames rendered by this renderer
};

struct RenderSettings {
    // Multisample anti-aliasing: 0 (off), 2, 4 or 8 samples.
    int msaa = 0;
    // The 3D view is drawn at this fraction of the output size and scaled up.
    float scale = 1.0f;
    // Sun shadows; a light also needs shadow_enabled.
    bool shadows = true;
    int shadow_map_size = 2048;
};

// An off-screen view's picture: its size in pixels, whether what no surface covers stays transparent (else
// the scene's background), and its multisample count.
struct OffscreenTarget {
    glm::ivec2 size{0};
    bool transparent = false;
    int msaa = 0;
};

class Renderer {
public:
    static constexpr int MAX_OMNI_LIGHTS = 8;
    // An off-screen picture is at most this many pixels a side.
    static constexpr int MAX_OFFSCREEN_SIDE = 4096;

    virtual ~Renderer() = default;
    virtual std::string_view name() const = 0;
    // Draws the scene from camera (null or 3D switched off: background only) into an output of the given
    // size in pixels.
    virtual void render(const RenderScene& scene, const Camera3D* camera, glm::ivec2 output) = 0;
    // Called when the tree's render scene takes this renderer; a back end that draws the interface hooks the
    // tree's interface in here.
    virtual void attach(SceneTree& /*tree*/) {}
    // The last frame's pixels, rows from the top; empty when the renderer draws nothing.
    virtual Image capture() { return {}; }
    // Draws another scene (an off-screen view's own world) from camera into a picture of its own, rows from
    // the top, leaving the main view's framebuffer, draw list and counts as they were; cache is that view's
    // retained draw list. Empty when the renderer draws nothing.
    virtual Image render_offscreen(const RenderScene& /*scene*/, const Camera3D& /*camera*/,
                                   const OffscreenTarget& /*target*/, DrawCache& /*cache*/) {
        return {};
    }
    // Writes the last frame as a PNG; "" on success, else the reason.
    std::string save_screenshot(const std::filesystem::path& path);

    const RenderStats& stats() const { return stats_; }
    RenderSettings settings;

protected:
    RenderStats stats_;
};

} // namespace engine
