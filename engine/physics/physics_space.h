// The physics space of a scene tree: where its collision objects live and where rays and shapes are cast.
// One per tree (a server tree and a client tree never see each other's bodies), made on first use.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/physics/shapes.h"
#include "engine/scene3d/transform.h"

namespace engine {

class CollisionObject3D;
class SceneTree;

constexpr uint32_t ALL_LAYERS = 0xFFFFFFFFu;

struct RayQuery {
    glm::vec3 from{0.0f};
    glm::vec3 to{0.0f};
    uint32_t collision_mask = ALL_LAYERS;
    std::vector<const CollisionObject3D*> exclude;
    // When set, a ray that starts inside a solid shape hits it at the start (with a zero normal); when not, it
    // leaves that shape unseen.
    bool hit_from_inside = false;
    // Triangle meshes are hit from behind too.
    bool hit_back_faces = true;
};

struct RayHit {
    bool hit = false;
    glm::vec3 position{0.0f};
    // Unit surface normal, facing back along the ray.
    glm::vec3 normal{0.0f};
    NodeRef<CollisionObject3D> collider;
    // The collider's shape index, and the triangle for a triangle mesh (else -1).
    int shape = -1;
    int face_index = -1;
    explicit operator bool() const { return hit; }
};

struct ShapeQuery {
    std::shared_ptr<const Shape3D> shape;
    Transform3D transform;
    uint32_t collision_mask = ALL_LAYERS;
    std::vector<const CollisionObject3D*> exclude;
    // Shapes closer than this count as touching.
    float margin = 0.0f;
};

struct ShapeHit {
    NodeRef<CollisionObject3D> collider;
    int shape = -1;
};

// A shape moved in a straight line from a transform.
struct MotionQuery {
    std::shared_ptr<const Shape3D> shape;
    Transform3D transform;
    glm::vec3 motion{0.0f};
    uint32_t collision_mask = ALL_LAYERS;
    std::vector<const CollisionObject3D*> exclude;
    // Shapes closer than this count as touching.
    float margin = 0.0f;
};

struct MotionHit {
    bool hit = false;
    // Fractions of the motion: how far the shape gets while still clear of everything (a millimetre short of
    // the contact), and where it first touches. Both 1 on a free path, both 0 when it starts touching.
    float safe_fraction = 1.0f;
    float unsafe_fraction = 1.0f;
    glm::vec3 position{0.0f};
    // Unit surface normal facing the moving shape; zero when it starts touching.
    glm::vec3 normal{0.0f};
    NodeRef<CollisionObject3D> collider;
    int shape = -1;
    explicit operator bool() const { return hit; }
};

class PhysicsSpace : public Node {
public:
    PhysicsSpace();
    ~PhysicsSpace() override;
    NODE_CLASS(PhysicsSpace)

    // The nearest hit along the segment; no hit for a degenerate segment.
    RayHit intersect_ray(const RayQuery& query);
    RayHit intersect_ray(glm::vec3 from, glm::vec3 to, uint32_t collision_mask = ALL_LAYERS,
                         std::vector<const CollisionObject3D*> exclude = {});
    // Shapes of colliders that touch or overlap the shape, each once, at most max_results.
    std::vector<ShapeHit> intersect_shape(const ShapeQuery& query, int max_results = 32);

    // The first contact of a solid (convex) shape swept along the motion; no hit for a degenerate shape,
    // transform or motion, or a concave one.
    MotionHit cast_motion(const MotionQuery& query);
    MotionHit cast_sphere(glm::vec3 from, float radius, glm::vec3 motion, uint32_t collision_mask = ALL_LAYERS,
                          std::vector<const CollisionObject3D*> exclude = {});

    size_t body_count() const { return bodies_.size(); }

    // Used by character bodies: queries with the body's own solid shapes, placed as they would be with the
    // body at `at`, against what its mask sees (never itself).
    // The first contact along the motion. A shape that starts overlapping something is not stopped by it
    // (body_recovery gets it out); one that starts touching is stopped only when moving into it.
    MotionHit cast_body_motion(const CollisionObject3D& body, const Transform3D& at, glm::vec3 motion);
    // The move that takes the shapes out of everything they overlap, to a gap of `margin`; zero when clear.
    glm::vec3 body_recovery(const CollisionObject3D& body, const Transform3D& at, float margin);

    // Used by collision objects.
    struct World;
    World& world() { return *world_; }
    void add_body(CollisionObject3D* body);
    void remove_body(CollisionObject3D* body);
    void queue_sync(CollisionObject3D* body);
    // Brings every moved or changed body up to date in Bullet.
    void flush();

protected:
    void _physics_process(double delta) override;
    void _exit_tree() override;

private:
    struct PlacedShape;
    static std::vector<PlacedShape> placed_shapes(const CollisionObject3D& body, const Transform3D& at);
    void detach_all();

    std::unique_ptr<World> world_;
    std::unordered_set<CollisionObject3D*> bodies_;
    std::vector<CollisionObject3D*> pending_;
};

} // namespace engine
