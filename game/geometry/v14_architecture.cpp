// QNV14Architecture — the building kit: blocks, roots, signs, shells, furniture, fountains, houses, towers.
#include "game/geometry/v14_architecture.h"

#include "game/geometry/v14_materials.h"

namespace QNV14Architecture {

engine::MeshInstance3D* block(engine::Node* parent, const glm::vec3& centre, const glm::vec3& size,
                              const std::string& kind, const engine::Color& colour, bool collision) {
    return QNV14Materials::box(parent, centre, size, kind, colour, collision);
}

engine::Node3D* root(QNWorld& /*world*/, const std::string& /*title*/, const glm::vec3& /*position*/) {
    return nullptr;
}

engine::Label3D* sign_at(engine::Node* /*node*/, const std::string& /*text*/, const glm::vec3& /*position*/) {
    return nullptr;
}

void shell(engine::Node* /*node*/, float /*width*/, float /*depth*/, float /*height*/, const std::string& /*kind*/,
           const engine::Color& /*colour*/) {}

engine::Node3D* furniture(engine::Node* /*node*/, const glm::vec3& /*position*/, const std::string& /*id*/) {
    return nullptr;
}

engine::Node3D* fountain(engine::Node* /*node*/, const glm::vec3& /*position*/, const std::string& /*kind*/) {
    return nullptr;
}

engine::Node3D* house(QNWorld& /*world*/, const glm::vec3& /*position*/, int64_t /*index*/,
                      const std::string& /*region*/) {
    return nullptr;
}

engine::Node3D* tower(QNWorld& /*world*/, const glm::vec3& /*position*/, int64_t /*storeys*/, float /*half_width*/) {
    return nullptr;
}

} // namespace QNV14Architecture
