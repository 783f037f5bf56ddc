// The physics space: Bullet's collision world for one scene tree, and the ray and shape queries on it.
#include "engine/physics/physics_space.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <glm/geometric.hpp>

#include "engine/core/finite.h"
#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/physics/collision_object_3d.h"
#include "engine/physics/shape_slot.h"
#include "engine/physics/space_world.h"

namespace engine {

using physics_detail::ShapeSlot;

namespace {

// Keeps Bullet's collision world in step with the bodies of one scene tree and answers ray,
// overlap and sweep queries on it. A query first turns away unusable input, then calls flush so
// that queued bodies are synced, then runs a Bullet test with one of the callback structs below.
// The callbacks share accepts as their filter for mask and exclusions. Bullet objects carry their
// ShapeSlot as user pointer, which leads from a hit back to the body and the shape index. An
// exception inside a query is logged and ends in an empty or zero result.
constexpr float MAX_COORDINATE = 1.0e7f;

// Both limits are strict, so a coordinate of exactly 1.0e7 is refused. The same test serves for
// positions and for motion vectors.
bool usable_point(glm::vec3 p) {
    return engine::finite(p) && std::fabs(p.x) < MAX_COORDINATE && std::fabs(p.y) < MAX_COORDINATE &&
           std::fabs(p.z) < MAX_COORDINATE;
}

// Gives null for a null object, so callers can pass a callback's hit object unchecked and test the
// slot alone. The cast holds only while ShapeSlot pointers are what user pointers in this world
// carry; the probes made below leave theirs unset.
const ShapeSlot* slot_of(const btCollisionObject* object) {
    return object ? static_cast<const ShapeSlot*>(object->getUserPointer()) : nullptr;
}

// The test is one way: the body's layers against the query's mask, never the body's own mask.
// Layers 0b0100 with mask 0b0110 share 0b0100 and pass; layers 0b0001 do not. The layer is read
// from the body at query time, so a layer change needs no sync. Exclusion goes by body and drops
// all its shapes at once.
bool accepts(const btBroadphaseProxy* proxy, uint32_t mask, const std::vector<const CollisionObject3D*>& exclude) {
    const ShapeSlot* slot = slot_of(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    if (slot == nullptr || (slot->body->get_collision_layer() & mask) == 0) {
        return false;
    }
    return std::find(exclude.begin(), exclude.end(), slot->body) == exclude.end();
}

// Whether a point lies inside a solid (convex) shape; triangle meshes and height fields have no inside.
bool inside_solid(const btCollisionObject& object, const btVector3& point) {
    // The isConvex test also guards the cast to btConvexShape below.
    const btCollisionShape* shape = object.getCollisionShape();
    if (shape == nullptr || !shape->isConvex()) {
        return false;
    }
    btGjkEpaSolver2::sResults results;
    // The distance is negative inside the shape, so a point exactly on the surface (distance 0)
    // does not count as inside.
    return btGjkEpaSolver2::SignedDistance(point, 0, static_cast<const btConvexShape*>(shape),
                                           object.getWorldTransform(), results) < 0;
}

// Keeps the nearest accepted hit.
struct NearestRay final : btCollisionWorld::RayResultCallback {
    // Bullet reports no hit on a solid shape the ray starts in, as RayQuery wants by default.
    explicit NearestRay(const RayQuery& q) : query(q) {}

    // Replaces Bullet's own group and mask filter, so layers need not be copied into the
    // broadphase proxies.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return accepts(proxy, query.collision_mask, query.exclude);
    }

    // Overwrites the previous hit without comparing. That works because the fraction stored and
    // returned here shortens the ray for Bullet, which then reports only hits that are no farther
    // away.
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normal_in_world) override {
        const btCollisionObject* hit = result.m_collisionObject;
        normal =
            normal_in_world ? result.m_hitNormalLocal : hit->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        m_closestHitFraction = result.m_hitFraction;
        m_collisionObject = hit;
        // Cleared for each hit, or a mesh hit replaced by a nearer solid shape would leave its
        // face number behind.
        face = -1;
        const ShapeSlot* slot = slot_of(hit);
        if (slot != nullptr && slot->built && result.m_localShapeInfo != nullptr) {
            const auto& faces = slot->built->faces;
            const int triangle = result.m_localShapeInfo->m_triangleIndex;
            if (triangle >= 0 && static_cast<size_t>(triangle) < faces.size()) {
                // Bullet's triangle index is translated through the built shape's faces table; an
                // index outside the table leaves -1.
                face = faces[static_cast<size_t>(triangle)];
            }
        }
        return result.m_hitFraction;
    }

    const RayQuery& query;
    btVector3 normal{0, 0, 0};
    int face = -1;
};

// Collects each touching shape once, up to the limit.
struct TouchingShapes final : btCollisionWorld::ContactResultCallback {
    TouchingShapes(const ShapeQuery& q, const btCollisionObject* probe_object, size_t limit)
        : query(q), probe(probe_object), max_results(limit) {}

    // Once the limit is reached, or for an object already found, Bullet is told to skip the pair,
    // which saves the detailed contact test.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (found.size() >= max_results || !accepts(proxy, query.collision_mask, query.exclude)) {
            return false;
        }
        return !seen(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }

    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper* b, int, int) override {
        // Bullet may pass the probe as either of the two objects, so the other one is picked by
        // comparing with the probe.
        const btCollisionObject* other =
            a->getCollisionObject() == probe ? b->getCollisionObject() : a->getCollisionObject();
        // Contact points can be reported with a gap still open: a distance of 0.01 is ignored,
        // while 0 or -0.01 counts. The limit and seen are checked again here because one pair of
        // objects can deliver several points.
        if (point.getDistance() <= 0 && found.size() < max_results && !seen(other)) {
            found.push_back(other);
        }
        return 0;
    }

    bool seen(const btCollisionObject* object) const {
        return std::find(found.begin(), found.end(), object) != found.end();
    }

    const ShapeQuery& query;
    const btCollisionObject* probe;
    size_t max_results;
    std::vector<const btCollisionObject*> found;
};

// Finds a solid shape around a point.
struct SolidAround final : btBroadphaseAabbCallback {
    SolidAround(const RayQuery& q, const btVector3& p) : query(q), point(p) {}

    // Keeps the first match even if more proxies are offered after it. With solids inside one
    // another, the one reported depends on the broadphase's order, not on depth or size.
    bool process(const btBroadphaseProxy* proxy) override {
        if (found != nullptr) {
            return false;
        }
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (accepts(proxy, query.collision_mask, query.exclude) && inside_solid(*object, point)) {
            found = object;
            return false;
        }
        return true;
    }

    const RayQuery& query;
    btVector3 point;
    const btCollisionObject* found = nullptr;
};

// Below this cosine between a contact's normal and the motion, the motion runs along the surface.
constexpr float TANGENT_COSINE = 1e-4f;

// The nearest accepted contact of a swept convex shape.
struct ClosestSweep final : btCollisionWorld::ClosestConvexResultCallback {
    // The zero end points are just stored by the base class; its addSingleResult does not read
    // them.
    ClosestSweep(uint32_t collision_mask, const std::vector<const CollisionObject3D*>& excluded)
        : ClosestConvexResultCallback(btVector3(0, 0, 0), btVector3(0, 0, 0)), mask(collision_mask), exclude(excluded) {
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override { return accepts(proxy, mask, exclude); }

    // A shape moving along a surface it touches, or away from it, is not stopped by it.
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normal_in_world) override {
        const btVector3 normal =
            normal_in_world ? result.m_hitNormalLocal
                            : result.m_hitCollisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        // Scaling by the normal's length spares normalising it. On a floor with normal (0, 1, 0),
        // motion (1, 0, 0) gives 0, which is above -0.0001, so the contact is ignored; motion (0,
        // -1, 0) gives -1 and is kept. Returning the unchanged fraction lets the sweep go on as if
        // this contact had not been there.
        if (normal.dot(direction) > -TANGENT_COSINE * normal.length()) {
            return m_closestHitFraction;
        }
        return ClosestConvexResultCallback::addSingleResult(result, normal_in_world);
    }

    uint32_t mask;
    const std::vector<const CollisionObject3D*>& exclude;
    // Has to be set before the sweep. At its zero default the dot product is 0 for any normal, and
    // addSingleResult would ignore each contact.
    btVector3 direction{0, 0, 0}; // of the motion, unit length
};

// The deepest accepted overlap of a probe, with the normal that pushes the probe out.
struct DeepestContact final : btCollisionWorld::ContactResultCallback {
    DeepestContact(const btCollisionObject* probe_object, uint32_t collision_mask,
                   const std::vector<const CollisionObject3D*>& excluded)
        : probe(probe_object), mask(collision_mask), exclude(excluded) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override { return accepts(proxy, mask, exclude); }

    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        // Penetration is a negative distance and depth starts at 0, so -0.02 replaces -0.01, while
        // a mere touch at 0 records nothing and leaves the normal zero.
        if (point.getDistance() < depth) {
            depth = point.getDistance();
            // The normal is on the second object and faces the first.
            normal = a->getCollisionObject() == probe ? point.m_normalWorldOnB : -point.m_normalWorldOnB;
        }
        return 0;
    }

    const btCollisionObject* probe;
    uint32_t mask;
    const std::vector<const CollisionObject3D*>& exclude;
    btScalar depth = 0;
    btVector3 normal{0, 0, 0};
};

// Overlaps shallower than this are left alone, so that resting contacts do not jitter.
constexpr float RECOVERY_TOLERANCE = 1e-4f;
// An upper bound: body_recovery stops sooner once nothing overlaps beyond the tolerance, and may
// return with some overlap left after the last pass.
constexpr int RECOVERY_PASSES = 4;
// How far short of the contact a cast's safe fraction stops.
constexpr float SAFE_DISTANCE = 1e-3f;

// The built shape's offset is in the shape's own axes, so it is rotated before it is added to the
// origin. With a quarter turn about z, an offset of (0, 1, 0) moves the shape by (-1, 0, 0).
btTransform offset_placement(const btTransform& rigid, const physics_detail::BuiltShape& built) {
    btTransform placed = rigid;
    placed.setOrigin(rigid.getOrigin() + rigid.getBasis() * built.offset);
    return placed;
}

// A query's shape built at its transform's scale (grown by the margin) and placed at the rest of the
// transform; nothing when the transform or the shape cannot be used.
struct QueryShape {
    // Owns the Bullet shape. A probe holds just a raw pointer to it, so this must outlive the
    // query that uses the probe.
    std::unique_ptr<physics_detail::BuiltShape> built;
    btTransform placement;
};

std::optional<QueryShape> place_query_shape(const Shape3D& shape, const Transform3D& transform, float margin) {
    btTransform rigid;
    glm::vec3 scale(1.0f);
    if (!physics_detail::split_transform(transform, rigid, scale)) {
        return std::nullopt;
    }
    auto built = physics_detail::build_shape(shape, scale, margin);
    if (!built) {
        return std::nullopt;
    }
    // Computed ahead of the return, which moves built away.
    const btTransform placement = offset_placement(rigid, *built);
    return QueryShape{std::move(built), placement};
}

// Expects a sweep whose hit object has a slot and a motion that is not zero, since it reads the
// slot and divides by the length; both callers check this first.
void fill_hit(MotionHit& out, const ClosestSweep& sweep, glm::vec3 motion) {
    const ShapeSlot* slot = slot_of(sweep.m_hitCollisionObject);
    const float length = glm::length(motion);
    out.hit = true;
    out.unsafe_fraction = static_cast<float>(sweep.m_closestHitFraction);
    // SAFE_DISTANCE is a length, so it is divided by the motion's length to become a fraction. For
    // a motion 2 long with contact at 0.5 this is 0.5 - 0.001 / 2 = 0.4995. A contact right at the
    // start is held at 0.
    out.safe_fraction = std::max(0.0f, out.unsafe_fraction - SAFE_DISTANCE / length);
    out.position = physics_detail::to_glm(sweep.m_hitPointWorld);
    glm::vec3 normal = physics_detail::to_glm(sweep.m_hitNormalWorld);
    const float n = glm::length(normal);
    // A normal too short to normalise is replaced by the direction straight against the motion.
    // The next line then turns a normal that points along the motion, so the result never does.
    normal = n > 1e-12f ? normal / n : -motion / length;
    out.normal = glm::dot(normal, motion) > 0.0f ? -normal : normal;
    out.collider.reset(slot->body);
    out.shape = slot->index;
}

} // namespace

// A body's solid shapes, placed for a query.
struct PhysicsSpace::PlacedShape {
    // Points into owned or into the slot's built shape. In the second case it holds only until the
    // slot is rebuilt, so placed shapes are meant for use within one query. Moving a PlacedShape
    // keeps it valid, as the owned shape stays where it is on the heap.
    const btConvexShape* shape = nullptr;
    btTransform transform;
    std::unique_ptr<physics_detail::BuiltShape> owned; // when the body's own is missing or of another scale
};

std::vector<PhysicsSpace::PlacedShape> PhysicsSpace::placed_shapes(const CollisionObject3D& body,
                                                                   const Transform3D& at) {
    std::vector<PlacedShape> out;
    const Transform3D& now = body.global_transform();
    // Undoes the body's current transform and applies the wanted one, so the shapes move along
    // without touching the node. With the body at x = 5, at = 8 and a shape at x = 6, the shape
    // lands at 6 - 5 + 8 = 9.
    const Transform3D to_at = at * now.affine_inverse();
    for (const auto& slot : body.slots_) {
        if (!slot->active()) {
            continue;
        }
        btTransform rigid;
        glm::vec3 scale(1.0f);
        if (!physics_detail::split_transform(to_at * slot->placement(now), rigid, scale)) {
            continue;
        }
        PlacedShape placed;
        // The body's own built shape is reused when its scale matches; otherwise a temporary one
        // is built and kept alive by owned.
        const physics_detail::BuiltShape* built = slot->built_for(scale) ? slot->built.get() : nullptr;
        if (built == nullptr) {
            placed.owned = physics_detail::build_shape(*slot->shape, scale);
            built = placed.owned.get();
        }
        // Concave shapes are left out because Bullet sweeps only convex ones. A body with nothing
        // but meshes gives an empty list, and so no hit and no recovery.
        if (built == nullptr || !built->shape->isConvex()) {
            continue;
        }
        placed.shape = static_cast<const btConvexShape*>(built->shape.get());
        placed.transform = offset_placement(rigid, *built);
        out.push_back(std::move(placed));
    }
    return out;
}

PhysicsSpace::PhysicsSpace() : Node(std::string(CLASS_NAME)), world_(std::make_unique<World>()) {
    // Queries keep working while the game is paused, and so does the upkeep of the broadphase.
    set_process_mode(ProcessMode::Always);
    set_physics_process(true);
}

// Runs while world_ still exists, since members are destroyed after this body, so the bodies can
// take their shapes out of it.
PhysicsSpace::~PhysicsSpace() {
    detach_all();
}

void PhysicsSpace::add_body(CollisionObject3D* body) {
    bodies_.insert(body);
}

// Erases the body from the queue too, or the next flush would call sync on a body that has left
// and may be gone. The space holds plain pointers and owns no body.
void PhysicsSpace::remove_body(CollisionObject3D* body) {
    bodies_.erase(body);
    std::erase(pending_, body);
}

// Does not look for duplicates: a body queued twice is synced twice. Nothing reaches Bullet until
// flush runs.
void PhysicsSpace::queue_sync(CollisionObject3D* body) {
    pending_.push_back(body);
}

void PhysicsSpace::flush() {
    while (!pending_.empty()) {
        std::vector<CollisionObject3D*> batch;
        // Swapping the queue out lets sync queue further bodies without disturbing the loop over
        // batch; the outer loop picks those up.
        batch.swap(pending_);
        for (CollisionObject3D* body : batch) {
            // Lowered before the sync, so that a request made while it runs does not find the flag
            // still up.
            body->sync_pending_ = false;
            body->sync();
        }
    }
}

void PhysicsSpace::_physics_process(double /*delta*/) {
    try {
        flush();
        // Nodes say nothing when they move, so every body is compared with what Bullet has; unmoved shapes
        // cost a comparison each.
        for (CollisionObject3D* body : bodies_) {
            body->sync();
        }
        // Rebalances the broadphase trees; static shapes never form pairs, so nothing else happens here.
        world_->broadphase.calculateOverlappingPairs(&world_->dispatcher);
    } catch (const std::exception& e) {
        // A failure skips the rest of this step's syncs; the next step goes through the bodies
        // again from the start.
        log_error(std::string("physics: step failed: ") + e.what());
    }
}

void PhysicsSpace::_exit_tree() {
    detach_all();
}

// leave_space must not call remove_body, because erasing from bodies_ would break this loop; the
// containers are emptied afterwards instead. A second call, as when the destructor follows
// _exit_tree, finds nothing left to do.
void PhysicsSpace::detach_all() {
    for (CollisionObject3D* body : bodies_) {
        body->leave_space();
    }
    bodies_.clear();
    pending_.clear();
}

// Leaves the other options at their defaults: solid shapes around the start stay unseen, and back
// faces are hit.
RayHit PhysicsSpace::intersect_ray(glm::vec3 from, glm::vec3 to, uint32_t collision_mask,
                                   std::vector<const CollisionObject3D*> exclude) {
    RayQuery query;
    query.from = from;
    query.to = to;
    query.collision_mask = collision_mask;
    query.exclude = std::move(exclude);
    return intersect_ray(query);
}

RayHit PhysicsSpace::intersect_ray(const RayQuery& query) {
    RayHit out;
    // Besides bad points, this refuses a segment shorter than 1e-6, which has no usable direction,
    // and an empty mask, which can match nothing.
    if (!usable_point(query.from) || !usable_point(query.to) || glm::length(query.to - query.from) < 1e-6f ||
        query.collision_mask == 0) {
        return out;
    }
    try {
        flush();
        const btVector3 from = physics_detail::to_bt(query.from);
        const btVector3 to = physics_detail::to_bt(query.to);
        if (query.hit_from_inside) {
            // A start inside a solid shape is a hit right there, with no normal.
            SolidAround around(query, from);
            // A box of zero size at the start makes the broadphase offer only objects whose bounds
            // contain that point; inside_solid then decides on the real shape.
            world_->broadphase.aabbTest(from, from, around);
            if (const ShapeSlot* slot = slot_of(around.found)) {
                out.hit = true;
                out.position = query.from;
                out.collider.reset(slot->body);
                out.shape = slot->index;
                // No ray is cast in this case, so the normal stays zero and face_index stays -1.
                return out;
            }
        }
        NearestRay nearest(query);
        if (!query.hit_back_faces) {
            nearest.m_flags |= btTriangleRaycastCallback::kF_FilterBackfaces;
        }
        world_->collision.rayTest(from, to, nearest);
        // Null here means that nothing was hit, as the hit object is then still null.
        const ShapeSlot* slot = slot_of(nearest.m_collisionObject);
        if (slot == nullptr) {
            return out;
        }
        out.hit = true;
        // Worked out from the query's own end points: from (0, 10, 0) to (0, 0, 0) with fraction
        // 0.25 gives (0, 7.5, 0).
        out.position = query.from + (query.to - query.from) * static_cast<float>(nearest.m_closestHitFraction);
        glm::vec3 normal = physics_detail::to_glm(nearest.normal);
        const float length = glm::length(normal);
        normal = length > 1e-12f ? normal / length : glm::vec3(0.0f);
        // A back face is reported with the face's own normal; callers want the side the ray came from.
        if (glm::dot(normal, query.to - query.from) > 0.0f) {
            normal = -normal;
        }
        out.normal = normal;
        out.collider.reset(slot->body);
        out.shape = slot->index;
        out.face_index = nearest.face;
    } catch (const std::exception& e) {
        log_error(std::string("physics: ray query failed: ") + e.what());
        // Returns a fresh result, as out may already be partly filled.
        return RayHit{};
    }
    return out;
}

// Results come in the order Bullet reports them, not by distance, so when more shapes touch than
// max_results allows, the ones kept are not necessarily the nearest.
std::vector<ShapeHit> PhysicsSpace::intersect_shape(const ShapeQuery& query, int max_results) {
    std::vector<ShapeHit> out;
    if (!query.shape || max_results <= 0 || query.collision_mask == 0 || !std::isfinite(query.margin)) {
        return out;
    }
    try {
        flush();
        const auto placed = place_query_shape(*query.shape, query.transform, query.margin);
        if (!placed) {
            return out;
        }
        // The probe is never added to the world; contactTest takes its shape and transform
        // directly.
        btCollisionObject probe;
        probe.setCollisionShape(placed->built->shape.get());
        probe.setWorldTransform(placed->placement);
        TouchingShapes touching(query, &probe, static_cast<size_t>(max_results));
        world_->collision.contactTest(&probe, touching);
        for (const btCollisionObject* object : touching.found) {
            if (const ShapeSlot* slot = slot_of(object)) {
                out.push_back({NodeRef<CollisionObject3D>(slot->body), slot->index});
            }
        }
    } catch (const std::exception& e) {
        log_error(std::string("physics: shape query failed: ") + e.what());
        // Drops hits gathered before the failure, so callers get either a full answer or none.
        out.clear();
    }
    return out;
}

// Only fills in a MotionQuery with no margin; the checks on the values are those of cast_motion.
MotionHit PhysicsSpace::cast_sphere(glm::vec3 from, float radius, glm::vec3 motion, uint32_t collision_mask,
                                    std::vector<const CollisionObject3D*> exclude) {
    MotionQuery query;
    query.shape = std::make_shared<SphereShape3D>(radius);
    query.transform.origin = from;
    query.motion = motion;
    query.collision_mask = collision_mask;
    query.exclude = std::move(exclude);
    return cast_motion(query);
}

MotionHit PhysicsSpace::cast_motion(const MotionQuery& query) {
    MotionHit out;
    // The end of the motion is tested rather than the start. With the end and the motion both
    // under 1e7 per axis, the start is bounded as well, to about 2e7.
    if (!query.shape || query.collision_mask == 0 || !std::isfinite(query.margin) || !usable_point(query.motion) ||
        !usable_point(query.transform.origin + query.motion) || glm::length(query.motion) < 1e-6f) {
        return out;
    }
    try {
        flush();
        const auto placed = place_query_shape(*query.shape, query.transform, query.margin);
        if (!placed || !placed->built->shape->isConvex()) {
            return out;
        }
        const physics_detail::BuiltShape* built = placed->built.get();
        const btTransform from = placed->placement;
        // A sweep sees nothing it starts inside, so a start that touches is checked first.
        btCollisionObject probe;
        probe.setCollisionShape(built->shape.get());
        probe.setWorldTransform(from);
        // Carries just the mask and exclusions for the callback; its shape stays unset because the
        // probe is already built.
        ShapeQuery overlap;
        overlap.collision_mask = query.collision_mask;
        overlap.exclude = query.exclude;
        // One touching shape is enough to decide, so the limit is 1; it need not be the deepest
        // one.
        TouchingShapes touching(overlap, &probe, 1);
        world_->collision.contactTest(&probe, touching);
        if (const ShapeSlot* slot = touching.found.empty() ? nullptr : slot_of(touching.found.front())) {
            out.hit = true;
            out.safe_fraction = out.unsafe_fraction = 0.0f;
            // This is the origin of the query's transform, not a contact point, and the normal
            // stays zero.
            out.position = query.transform.origin;
            out.collider.reset(slot->body);
            out.shape = slot->index;
            return out;
        }
        btTransform to = from;
        // Only the origin changes, so the shape keeps its rotation along the way.
        to.setOrigin(from.getOrigin() + physics_detail::to_bt(query.motion));
        ClosestSweep sweep(query.collision_mask, query.exclude);
        sweep.direction = physics_detail::to_bt(glm::normalize(query.motion));
        world_->collision.convexSweepTest(static_cast<const btConvexShape*>(built->shape.get()), from, to, sweep);
        if (slot_of(sweep.m_hitCollisionObject) != nullptr) {
            fill_hit(out, sweep, query.motion);
        }
    } catch (const std::exception& e) {
        log_error(std::string("physics: motion query failed: ") + e.what());
        return MotionHit{};
    }
    return out;
}

MotionHit PhysicsSpace::cast_body_motion(const CollisionObject3D& body, const Transform3D& at, glm::vec3 motion) {
    MotionHit out;
    if (body.get_collision_mask() == 0 || !usable_point(motion) || !usable_point(at.origin + motion) ||
        glm::length(motion) < 1e-6f) {
        return out;
    }
    try {
        // Has to come before placed_shapes, which may hand out pointers to the slots' built shapes
        // that a later sync could replace.
        flush();
        // Without this the body's shapes would hit the body's own copies in the world.
        const std::vector<const CollisionObject3D*> exclude = {&body};
        for (const PlacedShape& placed : placed_shapes(body, at)) {
            btTransform to = placed.transform;
            to.setOrigin(to.getOrigin() + physics_detail::to_bt(motion));
            ClosestSweep sweep(body.get_collision_mask(), exclude);
            sweep.direction = physics_detail::to_bt(glm::normalize(motion));
            world_->collision.convexSweepTest(placed.shape, placed.transform, to, sweep);
            // Each shape has its own sweep, and the smallest fraction wins: after a hit at 0.6,
            // one at 0.3 replaces it and one at 0.8 does not. On a tie the earlier shape stays.
            if (slot_of(sweep.m_hitCollisionObject) != nullptr &&
                (!out.hit || sweep.m_closestHitFraction < out.unsafe_fraction)) {
                fill_hit(out, sweep, motion);
            }
        }
    } catch (const std::exception& e) {
        log_error(std::string("physics: body motion query failed: ") + e.what());
        return MotionHit{};
    }
    return out;
}

glm::vec3 PhysicsSpace::body_recovery(const CollisionObject3D& body, const Transform3D& at, float margin) {
    glm::vec3 offset(0.0f);
    if (body.get_collision_mask() == 0 || !std::isfinite(margin)) {
        return offset;
    }
    try {
        flush();
        // Placed once for all passes; each pass then adds the offset gathered so far instead of
        // building the shapes again.
        std::vector<PlacedShape> shapes = placed_shapes(body, at);
        const std::vector<const CollisionObject3D*> exclude = {&body};
        // The deepest overlap first, then again from there: corners come apart over a few passes.
        for (int pass = 0; pass < RECOVERY_PASSES; ++pass) {
            // Starting at -0.0001 instead of 0 is what applies the tolerance: a shape must overlap
            // by more than that to set the normal.
            btScalar depth = -RECOVERY_TOLERANCE;
            btVector3 normal(0, 0, 0);
            for (const PlacedShape& placed : shapes) {
                btCollisionObject probe;
                probe.setCollisionShape(const_cast<btConvexShape*>(placed.shape));
                btTransform t = placed.transform;
                t.setOrigin(t.getOrigin() + physics_detail::to_bt(offset));
                probe.setWorldTransform(t);
                DeepestContact deepest(&probe, body.get_collision_mask(), exclude);
                world_->collision.contactTest(&probe, deepest);
                if (deepest.depth < depth) {
                    depth = deepest.depth;
                    normal = deepest.normal;
                }
            }
            // The normal is still zero when no shape overlapped beyond the tolerance, so the body
            // is clear and further passes would change nothing.
            if (normal.length2() < 1e-12f) {
                break;
            }
            // depth is negative, so its sign is turned. An overlap of 0.05 with an upward normal
            // and a margin of 0.01 moves the body up by 0.06.
            offset += physics_detail::to_glm(normal.normalized()) * (static_cast<float>(-depth) + margin);
        }
    } catch (const std::exception& e) {
        log_error(std::string("physics: body recovery failed: ") + e.what());
        return glm::vec3(0.0f);
    }
    // A result that is not finite becomes no move at all, so it cannot spoil the caller's
    // transform.
    return engine::finite(offset) ? offset : glm::vec3(0.0f);
}

} // namespace engine
