// QNFlight — one stretch of a straight flight: the ray over it against a mask, skipping the owner, then the move.
#include "game/creatures/flight.h"

#include "engine/core/scene_tree.h"
#include "engine/scene3d/node3d.h"

namespace QNFlight {

engine::RayHit step(engine::Node3D& node, const glm::vec3& direction, double travel, uint32_t mask,
                    const engine::CollisionObject3D* owner) {
    const glm::vec3 from = node.global_position();
    const glm::vec3 to = from + direction * static_cast<float>(travel);
    if (engine::PhysicsSpace* space = mask != 0 ? engine::service<engine::PhysicsSpace>(node) : nullptr) {
        engine::RayQuery probe;
        probe.from = from;
        probe.to = to;
        probe.collision_mask = mask;
        if (owner != nullptr) {
            probe.exclude.push_back(owner);
        }
        if (engine::RayHit contact = space->intersect_ray(probe)) {
            return contact;
        }
    }
    node.set_global_position(to);
    return {};
}

} // namespace QNFlight
