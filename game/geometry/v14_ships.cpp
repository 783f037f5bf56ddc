// QNV14Architecture — the walkable ships with their gangways, and the airliner models.
#include "game/geometry/v14_architecture.h"

namespace QNV14Architecture {

engine::Node3D* ship(QNWorld& /*world*/, const glm::vec3& /*position*/, const std::string& /*kind*/, int64_t /*index*/,
                     bool /*ancient*/) {
    return nullptr;
}

engine::Node3D* plane_model(engine::Node* /*parent*/, const glm::vec3& /*position*/, int64_t /*index*/) {
    return nullptr;
}

} // namespace QNV14Architecture
