// The render scene of a tree: every drawable node, light, camera and environment that is inside the tree,
// registered on entering and removed on leaving, so a frame never walks the scene. It also holds the tree's
// renderer (a NullRenderer until a display attaches its own) and the main view's settings.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/node.h"
#include "engine/scene3d/render_link.h"
#include "engine/scene3d/renderer.h"

namespace engine {

class SceneTree;
class GeometryInstance3D;
class Camera3D;
class Light3D;
class ReflectionProbe;
class WorldEnvironment;
struct Environment;

// Told of drawable nodes joining and leaving a render scene (a renderer's retained draw list), and of the
// scene going; a node that left may be half destroyed and is never read.
class GeometryObserver {
public:
    virtual void geometry_joined(GeometryInstance3D& node) = 0;
    virtual void geometry_left(GeometryInstance3D& node) = 0;
    virtual void scene_gone() = 0;

protected:
    ~GeometryObserver() = default;
};

class RenderScene : public Node {
    NODE_CLASS(RenderScene)

public:
    // Made by its tree's service<RenderScene>().
    explicit RenderScene(SceneTree& tree);
    ~RenderScene() override;

    SceneTree& tree() const { return *scene_tree_; }

    const std::vector<GeometryInstance3D*>& geometry() const { return geometry_; }
    const std::vector<Light3D*>& lights() const { return lights_; }
    const std::vector<Camera3D*>& cameras() const { return cameras_; }
    const std::vector<ReflectionProbe*>& probes() const { return probes_; }
    Camera3D* current_camera() const { return current_camera_; }
    void set_current_camera(Camera3D* camera);
    // The environment of the first WorldEnvironment in the tree that has one, else null.
    const Environment* environment() const;

    Renderer& renderer() { return *renderer_; }
    const Renderer& renderer() const { return *renderer_; }
    void set_renderer(std::unique_ptr<Renderer> renderer);

    // Switching the main view's 3D off leaves only the background (a loading screen over a build).
    bool is_3d_enabled() const { return enabled_3d_; }
    void set_3d_enabled(bool on) { enabled_3d_ = on; }

    // Observers are told of every join and leave from now on, until they stop or the scene goes.
    void observe(GeometryObserver* observer) const;
    void stop_observing(GeometryObserver* observer) const;

    // Renders the current camera's view at the tree's view size with the renderer; returns its counts.
    const RenderStats& draw();

private:
    friend class RenderLink;
    // Registration, through the nodes' links.
    void join(RenderLink& link);
    void leave(RenderLink& link);

    SceneTree* scene_tree_;
    std::unique_ptr<Renderer> renderer_;
    std::vector<GeometryInstance3D*> geometry_;
    std::vector<Light3D*> lights_;
    std::vector<Camera3D*> cameras_;
    std::vector<WorldEnvironment*> environments_;
    std::vector<ReflectionProbe*> probes_;
    Camera3D* current_camera_ = nullptr;
    bool enabled_3d_ = true;
    mutable std::vector<GeometryObserver*> observers_;
};

// Draws and presents a frame now, outside the frame loop (a loading screen kept alive through a long build):
// through the tree's display when it has one, else with the render scene's renderer.
void force_draw(SceneTree& tree);

} // namespace engine
