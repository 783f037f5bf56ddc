// Light registration and fall-off.
#include "engine/scene3d/light_3d.h"

#include <cmath>

#include "engine/render/render_scene.h"

namespace engine {

Light3D::Light3D(std::string n) : Node3D(std::move(n)) {
    tree_entered.connect([this] { RenderScene::of(*get_tree()).add_light(this); });
    tree_exiting.connect([this] {
        if (scene_ != nullptr) {
            scene_->remove_light(this);
        }
    });
}

Light3D::~Light3D() {
    if (scene_ != nullptr) {
        scene_->remove_light(this);
    }
}

glm::vec3 DirectionalLight3D::direction() const { return -glm::normalize(global_transform().basis[2]); }

float OmniLight3D::attenuation_at(float d) const {
    if (omni_range <= 0.0f || d >= omni_range) {
        return 0.0f;
    }
    return std::pow(1.0f - d / omni_range, std::max(omni_attenuation, 0.0001f));
}

} // namespace engine
