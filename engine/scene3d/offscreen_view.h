// An off-screen 3D view: a world of its own (a tree and render scene apart from the main one, so the main
// view's draw list never holds its nodes) drawn by the main tree's renderer into a picture of the view's size,
// every frame, once or when asked. The picture is a texture an image control shows, replaced in place at
// each draw, and is copied out as a still image.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/node.h"
#include "engine/image/texture.h"
#include "engine/scene3d/draw_cache.h"
#include "engine/scene3d/renderer.h"

namespace engine {

class Camera3D;
class SceneTree;

class OffscreenView : public Node {
    NODE_CLASS(OffscreenView)

public:
    // Always: each frame; Once: the next frame, then Disabled; OnDemand: the frame after each request_render;
    // Disabled: never (the picture kept).
    enum class UpdateMode : uint8_t { Always, Once, OnDemand, Disabled };

    explicit OffscreenView(std::string name = "");
    ~OffscreenView() override;

    // The world's root, where the view's nodes go, and its camera (made with the view, current in the world).
    Node* world() const;
    Camera3D* camera() const { return camera_; }
    SceneTree& world_tree() const { return *world_; }

    glm::ivec2 size{256, 256};
    bool transparent_background = true;
    int msaa = 2;
    UpdateMode update_mode = UpdateMode::Always;
    // An OnDemand view draws on the next frame.
    void request_render() { requested_ = true; }

    // Draws now with renderer, whatever the mode; a renderer that draws nothing leaves the picture as it was.
    void render_with(Renderer& renderer);
    // The picture an image control shows, null until one was drawn; the same texture across draws.
    const std::shared_ptr<Texture2D>& texture() const { return texture_; }
    // A copy of the last picture (empty before the first), for a frozen image that outlives the view.
    Image still() const;
    // Draws asked of the renderer, including those that drew nothing.
    uint64_t renders() const { return renders_; }

protected:
    void _ready() override;
    void _process(double delta) override;

private:
    bool due();
    std::unique_ptr<SceneTree> world_;
    Camera3D* camera_ = nullptr;
    DrawCache cache_;
    std::shared_ptr<Texture2D> texture_;
    bool requested_ = false;
    uint64_t renders_ = 0;
};

} // namespace engine
