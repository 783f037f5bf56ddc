// QNSpellBolt — the fire or ice bolt of the staff: a glowing ball with a trail that flies straight, probes the
// stretch it covers against the world and the creatures, harms what it meets first and frees itself.
#pragma once

#include <cstdint>
#include <string>

#include <glm/vec3.hpp>

#include "engine/physics/collision_object_3d.h"
#include "engine/scene3d/node3d.h"

namespace engine {
struct RayHit;
}

class QNSpellBolt : public engine::Node3D {
    BEHAVIOUR_CLASS(QNSpellBolt, engine::Node3D)

    static constexpr double SPEED = 32.0;
    // World and creatures.
    static constexpr uint32_t PROBE_MASK = 1 | 4;
    static constexpr double FROZEN_SECONDS = 4.0;
    static constexpr int BURST_PARTICLES = 7;

    std::string spell = "fire";
    glm::vec3 direction{0.0f, 0.0f, -1.0f};
    // The caster's body, which the probe ignores.
    engine::NodeRef<engine::CollisionObject3D> owner_rid;
    // The range left, in metres.
    double remaining = 38.0;
    double power = 1.0;

    // What a contact deals.
    double damage() const;

protected:
    void _enter_tree() override;
    void _physics_process(double delta) override;

private:
    void build_look();
    void strike(const engine::RayHit& contact);
    void finish();

    bool look_built_ = false;
    bool finished_ = false;
};
