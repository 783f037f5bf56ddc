#include "game/geometry/bridges.h"

#include "game/world/world.h"

namespace QNBridges {

void build(engine::Node* /*parent*/, const glm::vec3& /*a*/, const glm::vec3& /*b*/, float /*width*/,
           float /*clearance*/, bool /*arched*/) {}

void village(QNWorld& /*world*/) {}

} // namespace QNBridges
