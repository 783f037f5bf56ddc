// QNTNT — a thrown explosive charge: three red sticks on a ballistic arc that stick where they land, a fuse shown
// above them, and one explosion that harms every creature it can see within RADIUS and the local player nearby.
// The same look is held in the hand while the TNT weapon is equipped.
#pragma once

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/physics/collision_object_3d.h"
#include "engine/scene3d/label_3d.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/node3d.h"

class QNWorld;

class QNTNT : public engine::Node3D {
    BEHAVIOUR_CLASS(QNTNT, engine::Node3D)

    static constexpr double FUSE = 5.0;
    static constexpr double RADIUS = 6.0;
    static constexpr double DAMAGE = 95.0;
    static constexpr double GRAVITY = 14.0;
    // A landed charge rests this far off the surface it met.
    static constexpr float REST_OFFSET = 0.14f;
    // Below this much fuse the countdown turns red.
    static constexpr double WARNING = 2.0;
    // The spark blinks with this period and is lit for the first SPARK_LIT of each.
    static constexpr double SPARK_PERIOD = 0.2;
    static constexpr double SPARK_LIT = 0.13;
    // Flight and sight rays test world geometry only.
    static constexpr uint32_t WORLD_MASK = 1;

    double remaining = FUSE;
    glm::vec3 flight{0.0f};
    // The thrower's body, which the flight and sight rays pass through.
    engine::NodeRef<engine::CollisionObject3D> owner_rid;
    // False for a charge that only shows its explosion.
    bool deals_damage = true;
    bool landed = false;
    bool exploded = false;
    engine::NodeRef<engine::Label3D> counter;
    engine::NodeRef<engine::MeshInstance3D> spark;

    // The charge's look under any 3D node: the sticks, their bands, the fuse and the "TNT" mark.
    static void make_model(engine::Node* parent);
    // A new charge in the world's zone at `at`, flying at `speed`; null without a zone or when either is not
    // finite.
    static QNTNT* spawn(QNWorld& world, const glm::vec3& at, const glm::vec3& speed, bool can_damage = true,
                        engine::CollisionObject3D* owner = nullptr);

    // Nothing of world geometry lies between a point just above the charge and `at`.
    bool visible_target(const glm::vec3& at) const;
    // Explodes once; later calls do nothing.
    void detonate();

    // What the blast deals at distance d: to a creature (nothing beyond RADIUS) and to the local player
    // (nothing from RADIUS on).
    static double creature_damage(double d);
    static double player_damage(double d);

protected:
    void _enter_tree() override;
    void _physics_process(double delta) override;

private:
    void build_look();
    void show_fuse();
    void fly(double dt);
    void harm(const glm::vec3& at);
    void flash(QNWorld& world, const glm::vec3& at);
    QNWorld* world() const;

    bool look_built_ = false;
};
