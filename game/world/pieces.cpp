// PLACEHOLDER: replaced by its owner before landing.
#include "game/world/world.h"

engine::Node3D* QNWorld::structure_mesh(const std::string& id, const glm::vec3& position, int64_t rotation,
                                        bool /*collision*/, const engine::Variant& /*data*/) {
    if (!zone) {
        return nullptr;
    }
    auto* node = zone->add_new<engine::Node3D>(id);
    node->set_position(position);
    node->set_rotation({0.0f, static_cast<float>(rotation % 4) * 1.5707964f, 0.0f});
    return node;
}

glm::vec3 QNWorld::bounds(const std::string&, int64_t rotation) {
    const glm::vec3 size{3.0f, 2.5f, 0.3f};
    return rotation % 2 != 0 ? glm::vec3(size.z, size.y, size.x) : size;
}
