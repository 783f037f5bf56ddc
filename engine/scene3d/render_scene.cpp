// The per-tree render scene: registration of the nodes that draw, light, look and set the sky.
#include "engine/scene3d/render_scene.h"

#include <algorithm>

#include "engine/core/scene_tree.h"
#include "engine/scene3d/camera_3d.h"
#include "engine/scene3d/geometry_instance_3d.h"
#include "engine/scene3d/light_3d.h"
#include "engine/scene3d/null_renderer.h"
#include "engine/scene3d/reflection_probe.h"
#include "engine/scene3d/world_environment.h"

namespace engine {

namespace {

template <typename T> void erase_one(std::vector<T*>& list, T* item) {
    const auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end()) {
        list.erase(it);
    }
}

} // namespace

RenderScene::RenderScene(SceneTree& tree)
    : Node(std::string(CLASS_NAME)), scene_tree_(&tree), renderer_(std::make_unique<NullRenderer>()) {}

RenderScene::~RenderScene() {
    for (GeometryObserver* o : std::vector<GeometryObserver*>(observers_)) {
        o->scene_gone();
    }
    observers_.clear();
    // Nodes still registered should this scene go before them must not point here any more.
    for (GeometryInstance3D* g : geometry_) {
        g->render_link_.scene_ = nullptr;
    }
    for (Camera3D* c : cameras_) {
        c->render_link_.scene_ = nullptr;
    }
    for (Light3D* l : lights_) {
        l->render_link_.scene_ = nullptr;
    }
    for (WorldEnvironment* e : environments_) {
        e->render_link_.scene_ = nullptr;
    }
    for (ReflectionProbe* p : probes_) {
        p->render_link_.scene_ = nullptr;
    }
}

void RenderScene::set_renderer(std::unique_ptr<Renderer> renderer) {
    renderer_ = renderer ? std::move(renderer) : std::make_unique<NullRenderer>();
    renderer_->attach(*scene_tree_);
}

// The owner is cast to the class that declares the link, whose part of the object is still whole when the
// link leaves from its destructor.
void RenderScene::join(RenderLink& link) {
    if (link.scene_ == this) {
        return;
    }
    link.scene_ = this;
    switch (link.kind_) {
    case RenderLink::Kind::Geometry:
        link.slot_ = geometry_.size();
        geometry_.push_back(static_cast<GeometryInstance3D*>(&link.owner_));
        for (GeometryObserver* o : observers_) {
            o->geometry_joined(*geometry_.back());
        }
        break;
    case RenderLink::Kind::Camera: {
        auto* camera = static_cast<Camera3D*>(&link.owner_);
        cameras_.push_back(camera);
        if (camera->wants_current_ || current_camera_ == nullptr) {
            current_camera_ = camera;
        }
        break;
    }
    case RenderLink::Kind::Light:
        lights_.push_back(static_cast<Light3D*>(&link.owner_));
        break;
    case RenderLink::Kind::Environment:
        environments_.push_back(static_cast<WorldEnvironment*>(&link.owner_));
        break;
    case RenderLink::Kind::Probe:
        probes_.push_back(static_cast<ReflectionProbe*>(&link.owner_));
        break;
    }
}

void RenderScene::leave(RenderLink& link) {
    if (link.scene_ != this) {
        return;
    }
    link.scene_ = nullptr;
    switch (link.kind_) {
    case RenderLink::Kind::Geometry: {
        // Swap with the last entry: constant time, and draw order never depended on this list's order.
        for (GeometryObserver* o : observers_) {
            o->geometry_left(*geometry_[link.slot_]);
        }
        GeometryInstance3D* last = geometry_.back();
        geometry_[link.slot_] = last;
        last->render_link_.slot_ = link.slot_;
        geometry_.pop_back();
        break;
    }
    case RenderLink::Kind::Camera: {
        auto* camera = static_cast<Camera3D*>(&link.owner_);
        // A current camera that comes back into a tree is current there again.
        camera->wants_current_ = current_camera_ == camera;
        erase_one(cameras_, camera);
        if (current_camera_ == camera) {
            // Another camera of the tree takes over, as the view must show something.
            current_camera_ = cameras_.empty() ? nullptr : cameras_.front();
        }
        break;
    }
    case RenderLink::Kind::Light:
        erase_one(lights_, static_cast<Light3D*>(&link.owner_));
        break;
    case RenderLink::Kind::Environment:
        erase_one(environments_, static_cast<WorldEnvironment*>(&link.owner_));
        break;
    case RenderLink::Kind::Probe:
        erase_one(probes_, static_cast<ReflectionProbe*>(&link.owner_));
        break;
    }
}

void RenderScene::set_current_camera(Camera3D* camera) {
    if (camera == nullptr || camera->render_link_.scene() == this) {
        current_camera_ = camera;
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

void RenderScene::observe(GeometryObserver* observer) const {
    if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) {
        observers_.push_back(observer);
    }
}

void RenderScene::stop_observing(GeometryObserver* observer) const {
    erase_one(observers_, observer);
}

const RenderStats& RenderScene::draw() {
    renderer_->render(*this, enabled_3d_ ? current_camera_ : nullptr, scene_tree_->view_size());
    return renderer_->stats();
}

void force_draw(SceneTree& tree) {
    if (FrameHooks* hooks = tree.frame_hooks()) {
        hooks->draw(tree);
    } else {
        tree.service<RenderScene>().draw();
    }
}

} // namespace engine
