// QNGrounding — the ring searches over the grid and the terrain, and the floor and capsule queries.
#include "game/world/grounding.h"

#include <cmath>
#include <memory>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/vec2.hpp>

#include "engine/core/scene_tree.h"
#include "engine/physics/shapes.h"
#include "game/scenery/v11_caves.h"
#include "game/world/terrain.h"
#include "game/world/waters.h"
#include "game/world/world.h"

namespace QNGrounding {

namespace {

// Calls visit(x, z) for the point itself and then each ring, radius first, then angle from +x towards +z,
// until it answers true.
template <typename Radii, typename Visit> bool each_probe(const Radii& radii, const glm::vec3& p, Visit visit) {
    for (const double radius : radii) {
        // Radius 0 gets one probe, since all twelve angles would land on the same point.
        // ACTOR_RADII therefore costs at most 1 + 8 * 12 = 97 visits and CLEAR_RADII 1 + 6 * 12 =
        // 73.
        const int probes = radius == 0.0 ? 1 : RING_PROBES;
        for (int k = 0; k < probes; ++k) {
            // With RING_PROBES at 12, k = 3 gives a quarter turn, so that probe lies straight
            // along +z at the full radius.
            const double angle = k * glm::two_pi<double>() / RING_PROBES;
            if (visit(p.x + radius * std::cos(angle), p.z + radius * std::sin(angle))) {
                return true;
            }
        }
    }
    return false;
}

glm::vec3 point(double x, double y, double z) {
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

bool within_limits(const glm::vec3& p, double margin) {
    // A negative margin would widen the area; callers pass 0 for actors and 5 for the player,
    // which keeps player points 5 m inside the edge.
    return std::abs(p.x) <= QNTerrain::LIMIT_X - margin && std::abs(p.z) <= QNTerrain::LIMIT_Z - margin;
}

// A probe an actor can stand on: a free cell, ground 0.4 m above any water, and a gentle slope.
bool actor_can_stand(const QNWorld& w, engine::SceneTree& tree, QNTerrainState& terrain, double x, double z, double h) {
    const int cx = static_cast<int>(std::round(x));
    const int cz = static_cast<int>(std::round(z));
    // The probe is rounded to the nearest whole cell, and the bounds are tested first so that the
    // solid lookup is made only for cells of the grid.
    if (!w.nav.is_in_bounds(cx, cz) || w.nav.is_point_solid(cx, cz)) {
        return false;
    }
    if (h < QNWaters::water_level(tree, {x, h, z}) + 0.4) {
        return false;
    }
    // The climb over one metre along +x and along +z approximates the gradient. Rises of 0.4 and
    // 0.4 give 0.57 and pass; 0.5 and 0.5 give 0.71 and fail.
    const glm::dvec2 rise{QNTerrain::surface_height(terrain, x + 1.0, z) - h,
                          QNTerrain::surface_height(terrain, x, z + 1.0) - h};
    return glm::length(rise) <= 0.6;
}

} // namespace

glm::vec3 actor_position(QNWorld& w, const glm::vec3& p) {
    engine::SceneTree* tree = w.get_tree();
    if (tree == nullptr || !within_limits(p, 0.0)) {
        return p;
    }
    QNTerrainState& terrain = tree->service<QNTerrainState>();
    // The surface height describes the ground outside, so snapping a point inside a cave to it
    // would move the actor out of the cave.
    if (QNV11Caves::inside(terrain.water_era, p) > 0.01) {
        return p;
    }
    glm::vec3 found = p;
    const bool any = each_probe(ACTOR_RADII, p, [&](double x, double z) {
        const double h = QNTerrain::surface_height(terrain, x, z);
        if (!actor_can_stand(w, *tree, terrain, x, z, h)) {
            return false;
        }
        found = point(x, h + QNTerrain::GROUND_LIFT, z);
        return true;
    });
    // With every ring exhausted only the height is corrected; x and z stay as asked, even if that
    // spot is wet, steep or blocked.
    if (!any) {
        found.y = static_cast<float>(QNTerrain::surface_height(terrain, p.x, p.z) + QNTerrain::GROUND_LIFT);
    }
    return found;
}

engine::RayHit floor_hit(QNWorld& w, const glm::vec3& p, float depth) {
    engine::PhysicsSpace* space = engine::service<engine::PhysicsSpace>(w);
    if (space == nullptr) {
        return {};
    }
    // Starting 0.25 m above p lets the ray meet a floor lying exactly at p or slightly over it,
    // instead of starting on its surface.
    return space->intersect_ray(p + glm::vec3(0.0f, 0.25f, 0.0f), p - glm::vec3(0.0f, depth, 0.0f), WORLD_LAYER);
}

bool supported(QNWorld& w, const glm::vec3& p) {
    const engine::RayHit hit = floor_hit(w, p, 1.0f);
    // The normal limit of 0.7 allows slopes up to about 45 degrees. The ray reaches 1 m down, so a
    // floor 0.5 m below is hit but still refused by the 0.3 m limit.
    return hit && hit.normal.y > 0.7f && std::abs(hit.position.y - p.y) <= 0.3f;
}

bool capsule_clear(QNWorld& w, const glm::vec3& p) {
    engine::PhysicsSpace* space = engine::service<engine::PhysicsSpace>(w);
    // Without a physics space nothing can be proved clear, so the answer is false and
    // clear_ground_position falls back to p.
    if (space == nullptr) {
        return false;
    }
    engine::ShapeQuery query;
    query.shape = std::make_shared<engine::CapsuleShape3D>(CAPSULE_RADIUS, CAPSULE_HEIGHT);
    // The lowest point of the capsule is 1.04 - 1.82 / 2 = 0.13 m above p, so the floor it stands
    // on does not count as an overlap.
    query.transform.origin = p + glm::vec3(0.0f, CAPSULE_LIFT, 0.0f);
    query.collision_mask = WORLD_LAYER;
    return space->intersect_shape(query, 1).empty();
}

glm::vec3 clear_ground_position(QNWorld& w, const glm::vec3& p) {
    engine::SceneTree* tree = w.get_tree();
    if (tree == nullptr) {
        return p;
    }
    // p.y is not tested because every candidate takes its height from the terrain, never from p.
    if (!std::isfinite(p.x) || !std::isfinite(p.z)) {
        return p;
    }
    QNTerrainState& terrain = tree->service<QNTerrainState>();
    glm::vec3 found = p;
    each_probe(CLEAR_RADII, p, [&](double x, double z) {
        const glm::vec3 q = point(x, QNTerrain::surface_height(terrain, x, z) + QNTerrain::GROUND_LIFT, z);
        // The tests run left to right, so the ray and the capsule query are spent only on points
        // that are already inside the limits and dry.
        if (!within_limits(q, 5.0) || QNWaters::is_wet(*tree, glm::dvec3(q), 0.15) || !supported(w, q) ||
            !capsule_clear(w, q)) {
            return false;
        }
        found = q;
        return true;
    });
    return found;
}

} // namespace QNGrounding
