// The render scene of a tree: every drawable node, light, camera and environment that is inside the tree,
// registered on entering and removed on leaving, so a frame never walks the scene. It also holds the tree's
// renderer (a NullRenderer until a display attaches its own) and the main view's settings.
#pragma once

#include <memory>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/render/renderer.h"

namespace engine {

class SceneTree;
class GeometryInstance3D;
class Camera3D;
class Light3D;
class WorldEnvironment;
struct Environment;

class RenderScene {
public:
    // The tree's render scene, made on first use and dropped when the tree's root leaves it.
    static RenderScene& of(SceneTree& tree);
    // Null when the tree has none yet.
    static RenderScene* find(const SceneTree& tree);
    ~RenderScene();
    RenderScene(const RenderScene&) = delete;
    RenderScene& operator=(const RenderScene&) = delete;

    SceneTree& tree() const { return *tree_; }

    const std::vector<GeometryInstance3D*>& geometry() const { return geometry_; }
    const std::vector<Light3D*>& lights() const { return lights_; }
    const std::vector<Camera3D*>& cameras() const { return cameras_; }
    Camera3D* current_camera() const { return current_camera_; }
    void set_current_camera(Camera3D* camera);
    // The environment of the first WorldEnvironment in the tree that has one, else null.
    const Environment* environment() const;

    Renderer& renderer() { return *renderer_; }
    const Renderer& renderer() const { return *renderer_; }
    void set_renderer(std::unique_ptr<Renderer> renderer);

    // The main view's size in pixels (the display sets it; 1280×720 until then).
    glm::ivec2 viewport_size() const { return viewport_size_; }
    void set_viewport_size(glm::ivec2 size) { viewport_size_ = size; }
    // Switching the main view's 3D off leaves only the background (a loading screen over a build).
    bool is_3d_enabled() const { return enabled_3d_; }
    void set_3d_enabled(bool on) { enabled_3d_ = on; }

    // Renders the current camera's view at the viewport size with the renderer; returns its counts.
    const RenderStats& draw();

    // Registration, called by the nodes themselves.
    void add(GeometryInstance3D* node);
    void remove(GeometryInstance3D* node);
    void add_camera(Camera3D* camera, bool make_current);
    void remove_camera(Camera3D* camera);
    void add_light(Light3D* light);
    void remove_light(Light3D* light);
    void add_environment(WorldEnvironment* env);
    void remove_environment(WorldEnvironment* env);

private:
    explicit RenderScene(SceneTree& tree);

    SceneTree* tree_;
    std::unique_ptr<Renderer> renderer_;
    std::vector<GeometryInstance3D*> geometry_;
    std::vector<Light3D*> lights_;
    std::vector<Camera3D*> cameras_;
    std::vector<WorldEnvironment*> environments_;
    Camera3D* current_camera_ = nullptr;
    glm::ivec2 viewport_size_{1280, 720};
    bool enabled_3d_ = true;
};

// Draws and presents a frame now, outside the frame loop (a loading screen kept alive through a long build):
// through the tree's display when it has one, else with the render scene's renderer.
void force_draw(SceneTree& tree);

} // namespace engine
