// The OpenGL 3.3 core renderer: forward shading with one sun (and its shadow map) and a few omni lights,
// gradient sky, distance and height fog, opaque then sorted transparent passes, instanced draws of nodes
// that share a mesh surface and a material, MSAA and render scale, screenshots.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/scene3d/renderer.h"

namespace engine {

struct FrameList;

class GLRenderer final : public Renderer {
public:
    // Needs a current OpenGL 3.3 core context; null with the reason in error when the engine's shaders do
    // not build.
    static std::unique_ptr<GLRenderer> create(std::string* error = nullptr);
    ~GLRenderer() override;

    std::string_view name() const override { return "gl"; }
    // Draws into the default framebuffer (the window's back buffer) at the output size.
    void render(const RenderScene& scene, const Camera3D* camera, glm::ivec2 output) override;
    // The default framebuffer's back buffer as drawn by the last render (before it is presented).
    Image capture() override;
    // Into a framebuffer of its own (kept for the next view of the same size and samples), resolved and read
    // back; the sky only behind an opaque picture, no reflection probes, no 3D labels.
    Image render_offscreen(const RenderScene& scene, const Camera3D& camera, const OffscreenTarget& target,
                           DrawCache& cache) override;
    // Draws the tree's interface over the view and its 3D labels inside it.
    void attach(SceneTree& tree) override;

    // Overlay hook (the 2D pass): called at the end of every render, also with 3D off, with the output size,
    // the default framebuffer bound, viewport = output, depth test, culling, blending off, no program bound;
    // whatever state it leaves, the next render resets what it relies on.
    using OverlayPass = std::function<void(int width, int height)>;
    void set_overlay_pass(OverlayPass pass);

    // Label hook: called inside the 3D view after its passes, with the view's framebuffer bound (depth
    // included, viewport = its size) and the frame's list (view, projection, visible 3D labels).
    using LabelPass = std::function<void(const FrameList& list, int width, int height)>;
    void set_label_pass(LabelPass pass) { label_pass_ = std::move(pass); }

    struct Impl;

private:
    GLRenderer();
    void render_3d(const RenderScene& scene, const Camera3D& camera, glm::ivec2 output);
    std::unique_ptr<Impl> impl_;
    OverlayPass overlay_;
    LabelPass label_pass_;
};

} // namespace engine
