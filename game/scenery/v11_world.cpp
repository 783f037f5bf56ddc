// QNV11World — the expedition port, the building pads' labels and the landmark clusters.
#include "game/scenery/v11_world.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/core/scene_tree.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/shapes.h"
#include "engine/physics/static_body_3d.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "game/geometry/visual.h"
#include "game/items/v102_loot.h"
#include "game/scenery/release_harbor.h"
#include "game/world/terrain.h"
#include "game/world/waters.h"
#include "game/world/world.h"

namespace QNV11World {

namespace {

using engine::Color;

// A negative c selects the two-number pattern: era 1, cluster 4 gives "v11_frontier_1_4", and with
// c = 2 the resource pattern gives "v11_frontier_res_1_4_2". The pattern must take as many
// integers as are passed, and snprintf cuts the text at 63 characters.
std::string id_of(const char* pattern, int a, int b, int c = -1) {
    char text[64];
    if (c < 0) {
        std::snprintf(text, sizeof text, pattern, a, b);
    } else {
        std::snprintf(text, sizeof text, pattern, a, b, c);
    }
    return text;
}

// A rock whose collision is its own triangles.
void exact_rock(engine::Node3D* parent, const glm::vec3& at, const glm::vec3& size, const Color& colour) {
    engine::MeshInstance3D* rock = QNVisual::mesh(parent, "rock", at, size, colour);
    // A rock without a mesh or surface gets no body, because surface(0) below needs at least one
    // surface.
    if (rock == nullptr || rock->mesh == nullptr || rock->mesh->surface_count() == 0) {
        return;
    }
    auto* body = rock->add_new<engine::StaticBody3D>("RockCollision");
    body->add_new<engine::CollisionShape3D>(
        "Shape", std::make_shared<engine::ConcavePolygonShape3D>(rock->mesh->surface(0).arrays.corners()));
}

// The root is given no position of its own, so the rocks and the label are placed under it with
// the same coordinates as the chest and resources. i must be a valid index into CLUSTERS.
void cluster(QNWorld& w, engine::SceneTree& tree, int era, int i) {
    QNTerrainState& state = tree.service<QNTerrainState>();
    const glm::vec2 site = CLUSTERS[static_cast<size_t>(i)];
    const auto ground = [&state](float x, float z) {
        return static_cast<float>(QNTerrain::surface_height(state, x, z));
    };
    const glm::vec3 p{site.x, ground(site.x, site.y), site.y};
    // Tested at the centre before the root is created, so a skipped site leaves no empty node.
    // With water at 3.0, a centre at 3.7 is skipped and one at 3.8 or more is meant to stay.
    if (p.y < QNWaters::water_level(tree, glm::dvec3(p)) + DRY_MARGIN) {
        return;
    }
    auto* root = w.zone->add_new<engine::Node3D>("FrontierCluster_" + std::to_string(i));
    const Color stone = Color::hex(era == 0 ? "677e71" : "8e8d87");
    for (int j = 0; j < 5; ++j) {
        // Steps of 2.4 radians, about 137.5 degrees, spread five rocks round a circle of radius 6
        // without two sharing a direction.
        const float a = 2.4f * static_cast<float>(j);
        const float x = p.x + 6.0f * std::sin(a);
        const float z = p.z + 6.0f * std::cos(a);
        // Ground is sampled anew under the rock; 1.4 is half its height of 2.8.
        const glm::vec3 at{x, ground(x, z) + 1.4f, z};
        exact_rock(root, at, {1.5f + static_cast<float>(j % 2), 2.8f, 1.5f}, stone);
        w.mark_nav(at, {2.0f, 4.0f, 2.0f});
    }
    QNVisual::label(root, cluster_label(era), p + glm::vec3(0.0f, 5.0f, 0.0f), Color::hex("ffe7b0"), 32);
    QNV102Loot::chest(w, id_of("v11_frontier_%d_%d", era, i), p + glm::vec3(0.0f, 0.15f, 1.0f),
                      i == 4 ? "Epic" : "Rare", CHEST_NAME);
    static constexpr std::array<const char*, 3> ITEMS = {"wood", "stone", "metal"};
    for (int j = 0; j < 3; ++j) {
        // The resources stand 9, 11 and 13 east of the centre, outside the rock circle.
        const float x = p.x + 9.0f + 2.0f * static_cast<float>(j);
        const float z = p.z + 3.0f;
        w.resource(id_of("v11_frontier_res_%d_%d_%d", era, i, j), ITEMS[static_cast<size_t>(j)], {x, ground(x, z), z},
                   4, 4);
    }
}

} // namespace

const char* cluster_label(int era) {
    switch (era) {
    case 1:
        return "RUINELE FRONTIEREI";
    case 2:
        return "COASTA CRISTALELOR";
    default:
        return "OBSERVATORUL UITAT";
    }
}

void build(QNWorld& world, int era) {
    engine::SceneTree* tree = world.get_tree();
    // The era range is checked here because cluster_label would give any other era the era-0 text.
    if (world.zone.get() == nullptr || tree == nullptr || era < 0 || era > 2) {
        return;
    }
    if (era == 0) {
        jurassic_port(world);
    }
    for (const glm::vec2& pad : QNTerrain::BUILD_PADS) {
        // Pad labels hang at a fixed height of 9, not measured from the terrain.
        QNVisual::label(world.zone.get(), PAD_LABEL, {pad.x, 9.0f, pad.y + 23.0f}, Color::hex("d8f0ff"), 32);
    }
    for (int i = 0; i < static_cast<int>(CLUSTERS.size()); ++i) {
        cluster(world, *tree, era, i);
    }
}

void jurassic_port(QNWorld& world) {
    QNReleaseHarbor::build(world, 0);
}

} // namespace QNV11World
