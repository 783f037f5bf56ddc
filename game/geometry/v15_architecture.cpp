// QNV15Architecture — foundations, the floor finish, office desks and statues.
#include "game/geometry/v15_architecture.h"

#include "game/creatures/wildlife_standin.h"
#include "game/geometry/v14_architecture.h"

namespace QNV15Architecture {

engine::MeshInstance3D* b(engine::Node* parent, const glm::vec3& centre, const glm::vec3& size, const std::string& kind,
                          const engine::Color& colour, bool collision) {
    return QNV14Architecture::block(parent, centre, size, kind, colour, collision);
}

void foundation(engine::Node3D* /*building_root*/, float /*width*/, float /*depth*/) {}

void modern_floors(engine::Node* /*node*/) {}

engine::Node3D* office(engine::Node* /*node*/, const glm::vec3& /*position*/, int64_t /*desk*/) {
    return nullptr;
}

engine::Node3D* statue(engine::Node* /*node*/, const glm::vec3& /*position*/, int64_t /*kind*/) {
    return nullptr;
}

} // namespace QNV15Architecture
