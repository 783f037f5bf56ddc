// QNScenery — the era build order, the instanced batches, the grass tufts and the ramps.
#include "game/scenery/scenery.h"

#include <cmath>
#include <memory>
#include <utility>

#include <glm/gtc/quaternion.hpp>
#include <glm/trigonometric.hpp>

#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/shapes.h"
#include "engine/physics/static_body_3d.h"
#include "engine/scene3d/multimesh.h"
#include "game/core/eras.h"
#include "game/districts/ancient_standin.h"
#include "game/districts/present_standin.h"
#include "game/districts/temples_standin.h"
#include "game/geometry/bridges.h"
#include "game/geometry/materials.h"
#include "game/geometry/visual.h"
#include "game/scenery/detail.h"
#include "game/scenery/v101_world.h"
#include "game/scenery/v11_caves.h"
#include "game/scenery/v11_world.h"
#include "game/world/terrain.h"
#include "game/world/world.h"

namespace QNScenery {

namespace {

// A tuft: two small cones side by side along x.
constexpr glm::vec3 TUFT_CONE{0.22f, 0.48f, 0.2f};
// Half of TUFT_CONE's 0.48 m height, used as the y of the cones' origins, so the two values have
// to change together.
constexpr float TUFT_HEIGHT = 0.24f;
constexpr float TUFT_SPREAD = 0.18f;
const engine::Color TUFT_COLOUR = engine::Color::hex("5f8a3c");
const glm::quat UPRIGHT(1.0f, 0.0f, 0.0f, 0.0f);

// The nearest world root above the node, for the rocks' navigation marks.
QNWorld* world_above(engine::Node* node) {
    // The walk starts at the node itself, so a parent that is already the world counts too.
    for (engine::Node* at = node; at != nullptr; at = at->get_parent()) {
        if (auto* world = dynamic_cast<QNWorld*>(at)) {
            return world;
        }
    }
    return nullptr;
}

// The points of a mesh's first surface, which the convex hull of a rock is made from.
std::vector<glm::vec3> hull_points(const engine::Mesh* mesh) {
    // A missing mesh or one without surfaces gives an empty point list, since there is no surface
    // 0 to read.
    if (mesh == nullptr || mesh->surface_count() == 0) {
        return {};
    }
    return mesh->surface(0).arrays.positions;
}

// One static body per rock under its full transform, all sharing one convex shape, and their cells marked.
void rock_bodies(engine::Node& parent, const std::shared_ptr<engine::Mesh>& mesh,
                 const std::vector<engine::Transform3D>& transforms) {
    // Built once from the unscaled points. A rock's size comes from its body's transform, so one
    // shape serves rocks of different scales.
    auto shape = std::make_shared<engine::ConvexPolygonShape3D>(hull_points(mesh.get()));
    QNWorld* world = world_above(&parent);
    for (const engine::Transform3D& t : transforms) {
        auto* body = parent.add_new<engine::StaticBody3D>("RockBody");
        body->set_transform(t);
        body->add_new<engine::CollisionShape3D>("Shape", shape);
        if (world != nullptr) {
            // A scale of 2 marks 0.85 × 2 = 1.7.
            world->mark_nav(t.origin, ROCK_FOOTPRINT * t.scale());
        }
    }
}

// The eras built by hand here: forest and tufts (eras 0 and 1), the era's content, then the caves, the
// medieval harbour and the frontier clusters.
engine::Task<bool> build_village(QNWorld& w, int era, int64_t ticket) {
    // The seeds are 8129, 8179 and 8229 for eras 0, 1 and 2. The era's draws share this one
    // sequence, so adding or dropping a draw shifts whatever is drawn after it.
    engine::Rng rng(SEED + static_cast<uint64_t>(era) * SEED_STEP);
    if (era == eras::PREHISTORIC || era == eras::MEDIEVAL) {
        const bool planted = co_await QNDetail::forest(w, rng, era, ticket);
        if (!planted) {
            co_return false;
        }
        QNBridges::village(w);
        tufts(w, rng);
    }
    // The last branch takes whatever is neither era 0 nor era 1; build lets just era 2 through to
    // it.
    if (era == eras::PREHISTORIC) {
        prehistoric(w);
    } else if (era == eras::MEDIEVAL) {
        medieval(w);
    } else {
        future_era(w, rng);
    }
    QNV11Caves::build(w, 0, era);
    QNV11Caves::build(w, 1, era);
    if (era == eras::MEDIEVAL) {
        QNV101World::harbor(w);
    }
    QNV11World::build(w, era);
    co_return true;
}

} // namespace

// Control passes through awaited stages, and a false from one ends the build without undoing the
// earlier ones. The world is held by reference across the suspensions, so it has to outlive the
// task.
engine::Task<bool> build(QNWorld& w, int era, int64_t ticket) {
    const bool ground = co_await QNTerrain::build(w, era, ticket);
    if (!ground) {
        co_return false;
    }
    const bool stepped = co_await w._load_step(ticket, STEP);
    if (!stepped) {
        co_return false;
    }
    if (era == eras::ANCIENT) {
        const bool districts = co_await QNAncient::build(w, ticket);
        if (!districts) {
            co_return false;
        }
        const bool between = co_await w._load_step(ticket, STEP);
        if (!between) {
            co_return false;
        }
        co_return co_await QNTemples::build(w, ticket);
    }
    if (era == eras::PRESENT) {
        co_return co_await QNPresent::build(w, ticket);
    }
    if (era == eras::PREHISTORIC || era == eras::MEDIEVAL || era == eras::FUTURE) {
        co_return co_await build_village(w, era, ticket);
    }
    // The industrial town comes from its packaged scene.
    co_return true;
}

engine::MultiMeshInstance3D* batch(engine::Node* parent, const std::string& kind,
                                   const std::vector<engine::Transform3D>& transforms, const engine::Color& color) {
    std::shared_ptr<engine::Mesh> mesh = QNVisual::shape(kind);
    // Tested before anything is added, so a null result leaves no rock bodies behind and the mean
    // below has at least one origin to divide by.
    if (parent == nullptr || transforms.empty() || mesh == nullptr) {
        return nullptr;
    }
    glm::vec3 centre(0.0f);
    for (const engine::Transform3D& t : transforms) {
        centre += t.origin;
    }
    centre /= static_cast<float>(transforms.size());
    if (kind == "rock") {
        rock_bodies(*parent, mesh, transforms);
    }
    auto instances = std::make_shared<engine::MultiMesh>();
    instances->mesh = mesh;
    instances->set_instance_count(static_cast<int>(transforms.size()));
    for (size_t i = 0; i < transforms.size(); ++i) {
        // Taking the mean off here and placing the node at it cancel out: origins at x = 2 and 6
        // give a node at 4 with instances at -2 and +2. The basis stays as it was, because only
        // the origin is moved.
        instances->set_instance_transform(static_cast<int>(i),
                                          engine::Transform3D(transforms[i].basis, transforms[i].origin - centre));
    }
    auto node = std::make_unique<engine::MultiMeshInstance3D>("Batch_" + kind);
    node->multimesh = std::move(instances);
    node->material_override = QNVisual::mat(color);
    node->set_position(centre);
    return parent->add(std::move(node));
}

void tufts(QNWorld& w, engine::Rng& rng) {
    std::vector<engine::Transform3D> cones;
    for (int i = 0; i < TUFTS; ++i) {
        // Both coordinates are drawn before the test below, so a rejected candidate uses up as
        // many draws as a kept one, and changing the limits does not move the other candidates.
        const auto x = static_cast<float>(rng.range_float(-35.0, 35.0));
        const auto z = static_cast<float>(rng.range_float(-32.0, 33.0));
        // Drops z between -22 and -14: -15 lies 3 from the stream and goes, exactly -14 stays. A
        // candidate at x = 25, z = -5 goes because of the corner.
        if (std::abs(z - STREAM_Z) < TUFT_STREAM_GAP || (x > CORNER_X && z < 0.0f)) {
            continue;
        }
        for (const float side : {-0.5f, 0.5f}) {
            // The sides of ±0.5 make TUFT_SPREAD the distance between the two cones: a tuft at x =
            // 10 has them at 9.91 and 10.09.
            cones.push_back(engine::Transform3D::from({x + side * TUFT_SPREAD, TUFT_HEIGHT, z}, UPRIGHT, TUFT_CONE));
        }
    }
    // Null when no candidate was kept or there is no zone; the generator has advanced by the same
    // number of draws either way.
    if (engine::MultiMeshInstance3D* grass = batch(w.zone.get(), "cone", cones, TUFT_COLOUR)) {
        grass->name = "GrassTufts";
    }
}

engine::Node3D* ramp(QNWorld& w, const glm::vec3& position, const glm::vec3& size, float degrees,
                     const engine::Color& color) {
    engine::Node3D* zone = w.zone.get();
    if (zone == nullptr) {
        return nullptr;
    }
    auto* node = zone->add_new<engine::Node3D>("Ramp");
    // Position and turn go on the node while the box and the collider stay at its origin, so the
    // drawn and the solid surface tilt together.
    node->set_position(position);
    node->set_rotation({glm::radians(degrees), 0.0f, 0.0f});
    // Red alone picks the number: strictly above 0.4 gives 8, anything else 2, however bright
    // green and blue are.
    QNMaterials::apply(QNVisual::box(node, glm::vec3(0.0f), size, color), color.r > 0.4f ? 8 : 2,
                       engine::Color::white(), 0.6f);
    QNVisual::collider(node, glm::vec3(0.0f), size);
    return node;
}

} // namespace QNScenery
