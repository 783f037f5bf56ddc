// The per-tree render scene and its registry.
#include "engine/render/render_scene.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "engine/core/scene_tree.h"
#include "engine/render/canvas_renderer.h"
#include "engine/render/null_renderer.h"
#include "engine/scene3d/camera_3d.h"
#include "engine/scene3d/geometry_instance_3d.h"
#include "engine/scene3d/light_3d.h"
#include "engine/scene3d/world_environment.h"

namespace engine {

namespace {

// One render scene per live tree. Not shared state between trees: each tree reaches only its own entry,
// which goes when the tree's root leaves (after every other node has unregistered).
std::mutex registry_mutex;
std::unordered_map<const SceneTree*, std::unique_ptr<RenderScene>>& registry() {
    static std::unordered_map<const SceneTree*, std::unique_ptr<RenderScene>> scenes;
    return scenes;
}

template <typename T> void erase_one(std::vector<T*>& list, T* item) {
    const auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end()) {
        list.erase(it);
    }
}

} // namespace

RenderScene& RenderScene::of(SceneTree& tree) {
    RenderScene* scene = nullptr;
    bool made = false;
    {
        std::lock_guard lock(registry_mutex);
        auto& slot = registry()[&tree];
        if (!slot) {
            slot.reset(new RenderScene(tree));
            made = true;
        }
        scene = slot.get();
    }
    if (made) {
        const SceneTree* key = &tree;
        tree.root()->tree_exiting.connect([key] {
            std::unique_ptr<RenderScene> gone;
            std::lock_guard lock(registry_mutex);
            if (const auto it = registry().find(key); it != registry().end()) {
                gone = std::move(it->second);
                registry().erase(it);
            }
        });
    }
    return *scene;
}

RenderScene* RenderScene::find(const SceneTree& tree) {
    std::lock_guard lock(registry_mutex);
    const auto it = registry().find(&tree);
    return it == registry().end() ? nullptr : it->second.get();
}

RenderScene::RenderScene(SceneTree& tree) : tree_(&tree), renderer_(std::make_unique<NullRenderer>()) {}

RenderScene::~RenderScene() {
    // Nodes still registered (a tree torn down without its exits) must not point here any more.
    for (GeometryInstance3D* g : geometry_) {
        g->scene_ = nullptr;
    }
    for (Camera3D* c : cameras_) {
        c->scene_ = nullptr;
    }
    for (Light3D* l : lights_) {
        l->scene_ = nullptr;
    }
    for (WorldEnvironment* e : environments_) {
        e->scene_ = nullptr;
    }
}

void RenderScene::set_renderer(std::unique_ptr<Renderer> renderer) {
    renderer_ = renderer ? std::move(renderer) : std::make_unique<NullRenderer>();
    // The interface is drawn over the view by every GL renderer the tree gets.
    attach_canvas(*renderer_, *tree_);
}

void RenderScene::add(GeometryInstance3D* node) {
    if (node->scene_ == this) {
        return;
    }
    node->scene_ = this;
    node->slot_ = geometry_.size();
    geometry_.push_back(node);
}

void RenderScene::remove(GeometryInstance3D* node) {
    if (node->scene_ != this) {
        return;
    }
    // Swap with the last entry: constant time, and draw order never depended on this list's order.
    const size_t slot = node->slot_;
    GeometryInstance3D* last = geometry_.back();
    geometry_[slot] = last;
    last->slot_ = slot;
    geometry_.pop_back();
    node->scene_ = nullptr;
}

void RenderScene::add_camera(Camera3D* camera, bool make_current) {
    if (camera->scene_ == this) {
        return;
    }
    camera->scene_ = this;
    cameras_.push_back(camera);
    if (make_current || current_camera_ == nullptr) {
        current_camera_ = camera;
    }
}

void RenderScene::remove_camera(Camera3D* camera) {
    if (camera->scene_ != this) {
        return;
    }
    erase_one(cameras_, camera);
    camera->scene_ = nullptr;
    if (current_camera_ == camera) {
        // Another camera of the tree takes over, as the view must show something.
        current_camera_ = cameras_.empty() ? nullptr : cameras_.front();
    }
}

void RenderScene::set_current_camera(Camera3D* camera) {
    if (camera == nullptr || camera->scene_ == this) {
        current_camera_ = camera;
    }
}

void RenderScene::add_light(Light3D* light) {
    if (light->scene_ != this) {
        light->scene_ = this;
        lights_.push_back(light);
    }
}

void RenderScene::remove_light(Light3D* light) {
    if (light->scene_ == this) {
        erase_one(lights_, light);
        light->scene_ = nullptr;
    }
}

void RenderScene::add_environment(WorldEnvironment* env) {
    if (env->scene_ != this) {
        env->scene_ = this;
        environments_.push_back(env);
    }
}

void RenderScene::remove_environment(WorldEnvironment* env) {
    if (env->scene_ == this) {
        erase_one(environments_, env);
        env->scene_ = nullptr;
    }
}

const Environment* RenderScene::environment() const {
    for (const WorldEnvironment* e : environments_) {
        if (e->environment) {
            return e->environment.get();
        }
    }
    return nullptr;
}

const RenderStats& RenderScene::draw() {
    renderer_->render(*this, enabled_3d_ ? current_camera_ : nullptr, viewport_size_);
    return renderer_->stats();
}

void force_draw(SceneTree& tree) {
    if (FrameHooks* hooks = tree.frame_hooks()) {
        hooks->draw(tree);
    } else {
        RenderScene::of(tree).draw();
    }
}

} // namespace engine
