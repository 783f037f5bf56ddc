// PLACEHOLDER: replaced by its owner before landing.
#include "game/world/v16_building.h"

#include "engine/scene3d/material.h"
#include "engine/scene3d/mesh_instance_3d.h"

namespace QNV16Building {
std::shared_ptr<engine::StandardMaterial> glass() {
    return nullptr;
}
engine::MeshInstance3D* pane(engine::Node* /*node*/, const glm::vec3& /*centre*/, const glm::vec3& /*size*/,
                             bool /*collision*/) {
    return nullptr;
}
engine::Node* frame(engine::Node* /*node*/, const glm::vec3& /*centre*/, const glm::vec3& /*size*/,
                    bool /*collision*/) {
    return nullptr;
}
void make(engine::Node3D* /*node*/, const std::string& /*id*/, bool /*collision*/) {}
} // namespace QNV16Building
