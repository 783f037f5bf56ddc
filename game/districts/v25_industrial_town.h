// QNV25IndustrialLife — the Industrial town's life node "V25IndustrialLife" under the era's zone: it lays out
// the main street with its lamps and shop fronts, the railway loop and station, the steam train, the tethered
// balloon, the Engineer with his stops, the rifts, the inventions workshop and the resource nodes, and every
// physics step places the train and the balloon for the town's clock.
#pragma once

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/scene3d/node3d.h"

class QNWorld;

class QNV25IndustrialLife : public engine::Node3D {
    BEHAVIOUR_CLASS(QNV25IndustrialLife, engine::Node3D)

public:
    engine::NodeRef<engine::Node3D> train;
    engine::NodeRef<engine::Node3D> balloon;

    // Builds the town into the zone of `world`.
    void setup(QNWorld& world);
    // The town's clock: the server-aligned time while online, else the program's seconds.
    double clock() const;
    // Places the train and the balloon for clock `t`.
    void animate(double t);
    // Where the balloon's basket hangs at clock `t`.
    static glm::vec3 balloon_at(double t);

    void _physics_process(double delta) override;
};

namespace QNV25Industrial {
// Six translucent grey puffs rising from p, growing by `size`.
void smoke(engine::Node* n, const glm::vec3& p, float size = 1.0f);
// The era's town under the zone of `w`: its life node, null without a zone.
QNV25IndustrialLife* build(QNWorld& w);
} // namespace QNV25Industrial
