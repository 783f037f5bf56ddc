// QNProjectile — one shot in flight (arrows, bolts, gun and laser shots, thrown axes and knives, the lava
// blaster's fireball): it flies straight in the physics step, probes the stretch it covers with one ray, harms
// what it meets first and frees itself. Visual shots only show fire that someone else resolves.
#pragma once

#include <cstdint>
#include <string>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/physics/collision_object_3d.h"
#include "engine/scene3d/node3d.h"

namespace engine {
struct RayHit;
}
class QNPlayer;

class QNProjectile : public engine::Node3D {
    BEHAVIOUR_CLASS(QNProjectile, engine::Node3D)

    // What each probe sees: a hostile one the world and the player, a friendly one the world and the creatures.
    static constexpr uint32_t HOSTILE_MASK = 1 | 2;
    static constexpr uint32_t FRIENDLY_MASK = 1 | 4;
    // A shot turned back by the aegis starts this far off the player and flies at least this far.
    static constexpr float REFLECT_OFFSET = 0.35f;
    static constexpr double REFLECT_RANGE = 24.0;
    static constexpr int BURST_PARTICLES = 4;
    // Spin of a thrown weapon about its own x axis, rad/s.
    static constexpr float AXE_SPIN = 16.0f;
    static constexpr float KNIFE_SPIN = 23.0f;
    // The one weapon shown as a fireball, under its own name.
    static inline const std::string FIREBALL = "lava_blaster";

    glm::vec3 direction{0.0f, 0.0f, -1.0f};
    double speed = 40.0;
    double damage = 30.0;
    // The range left, in metres; the shot is gone when it reaches 0.
    double remaining = 25.0;
    // Aimed at the player rather than fired by the player.
    bool hostile = false;
    // The weapon id; on entering the scene it becomes its look alias (but for the fireball).
    std::string weapon = "bow";
    // The shooter's body, which the probe ignores.
    engine::NodeRef<engine::CollisionObject3D> owner_rid;
    // Flies without probing and harms nothing.
    bool visual_only = false;
    // The spinning weapon model of a thrown weapon.
    engine::NodeRef<engine::Node3D> thrown_model;

protected:
    void _enter_tree() override;
    void _physics_process(double delta) override;

private:
    void build_look();
    void face_direction();
    void spin(double dt);
    // What the first contact of this step's stretch does.
    void strike(const engine::RayHit& contact);
    void reflect_from(QNPlayer& player, const glm::vec3& contact);
    void credit_hit();
    void finish();

    bool look_built_ = false;
    bool finished_ = false;
};
