// A collision object moved by code: it slides along what it meets and knows its floor, walls and ceiling.
#pragma once

#include <vector>

#include <glm/trigonometric.hpp>

#include "engine/physics/collision_object_3d.h"

namespace engine {

struct MotionHit;

// One contact of a move.
struct KinematicCollision {
    glm::vec3 position{0.0f};
    // Unit surface normal, facing the body.
    glm::vec3 normal{0.0f};
    NodeRef<CollisionObject3D> collider;
    int collider_shape = -1;
    // The part of the motion made before the contact, and the part left.
    glm::vec3 travel{0.0f};
    glm::vec3 remainder{0.0f};

    // Radians between the normal and up.
    float get_angle(glm::vec3 up = glm::vec3(0, 1, 0)) const;
};

// Its solid shapes (capsules, spheres, boxes, cylinders, hulls; concave ones are left out of its moves) come
// from CollisionShape3D children and add_shape, as for any collision object, so a capsule can sit above the
// body's origin at its feet. It meets what its collision mask sees, and other queries find it on its layer.
class CharacterBody3D : public CollisionObject3D {
public:
    using CollisionObject3D::CollisionObject3D;
    NODE_CLASS(CharacterBody3D)

    // Metres per second, changed by each move: the part into a wall or ceiling goes, and on the floor the
    // part along up that points down.
    glm::vec3 velocity{0.0f};
    // Floors face up, ceilings down; a zero or non-finite value counts as +y.
    glm::vec3 up_direction{0.0f, 1.0f, 0.0f};
    // A body on the floor that leaves it without rising is pulled down onto a floor up to this far below.
    float floor_snap_length = 0.1f;
    // The steepest surface, in radians from up, that counts as floor; anything steeper is a wall.
    float floor_max_angle = glm::radians(45.0f);
    // On the floor, a motion straight down (gravity alone) does not slide the body down a slope.
    bool floor_stop_on_slope = true;
    // Contacts slid along per move (1..64).
    int max_slides = 4;
    // The gap kept between the body and what it touches (0..0.1 m).
    float safe_margin = 0.001f;

    // Moves the body by velocity for one fixed physics step of the tree, sliding along contacts, and updates
    // the floor, wall and ceiling state and the collisions of this move. True when it touched something.
    // A body that stood on a floor whose transform was set since is first carried with it (a moving bed or
    // platform): it keeps its place on the floor, not its heading. Nothing moves outside a tree, or with a non-finite
    // or huge velocity or placement.
    bool move_and_slide();

    bool is_on_floor() const { return on_floor_; }
    bool is_on_wall() const { return on_wall_; }
    bool is_on_ceiling() const { return on_ceiling_; }
    // Zero when not on the floor (not on a wall).
    glm::vec3 get_floor_normal() const { return floor_normal_; }
    glm::vec3 get_wall_normal() const { return wall_normal_; }
    // How far the last move took the body.
    glm::vec3 get_position_delta() const { return position_delta_; }

    int get_slide_collision_count() const { return static_cast<int>(collisions_.size()); }
    // Index 0 is the first contact of the last move; an index out of range gives an empty collision.
    KinematicCollision get_slide_collision(int index) const;

    // Whether the body, placed at `from`, would meet something moving by `motion`; the collision, when
    // wanted, says where. What the body starts inside does not stop it.
    bool test_move(const Transform3D& from, glm::vec3 motion, KinematicCollision* collision = nullptr);

private:
    enum class Surface { Floor, Wall, Ceiling };

    glm::vec3 up() const;
    float margin() const;
    Surface classify(glm::vec3 normal, glm::vec3 up) const;
    // The motion that continues along the surface after a contact.
    glm::vec3 slide_along(glm::vec3 motion, glm::vec3 normal, Surface surface, glm::vec3 up) const;
    // Moves to the hit and a margin off it; returns the part of the motion made.
    glm::vec3 advance(Transform3D& at, glm::vec3 motion, const MotionHit& hit) const;
    // The slides of one move, recording their contacts.
    void slide_motion(PhysicsSpace& space, Transform3D& at, glm::vec3 motion, glm::vec3 up);
    // Down by the snap length onto a floor, if one is there.
    void snap_to_floor(PhysicsSpace& space, Transform3D& at, glm::vec3 up, float snap);
    // The floor under the body at the end of the last move has been moved since: the body at `at` goes with
    // it. Nothing is carried when the floor is gone, is the body's own, or jumped further than a move may go.
    void ride_floor(Transform3D& at);
    void stand_on(const MotionHit& hit);

    bool on_floor_ = false;
    bool on_wall_ = false;
    bool on_ceiling_ = false;
    glm::vec3 floor_normal_{0.0f};
    glm::vec3 wall_normal_{0.0f};
    glm::vec3 position_delta_{0.0f};
    std::vector<KinematicCollision> collisions_;
    // The floor of the last move and its transform then.
    NodeRef<CollisionObject3D> floor_;
    Transform3D floor_at_;
};

} // namespace engine
