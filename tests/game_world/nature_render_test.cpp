// The first era seen from the spawn, drawn by the GL back end on the offscreen driver: the grass of the
// landscape material ahead, the northern ridge in its bare rock across the northern horizon, and the trees of
// the forest sectors the population streams in around the spawn.
#include <cmath>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/task.h"
#include "engine/scene3d/light_3d.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "game/player/player.h"
#include "game/world/population.h"
#include "game/world/terrain.h"
#include "game/world/v17_nature.h"
#include "game/world/world.h"
#include "tests/support/render_world.h"

namespace {

engine::Task<void> run_build(QNWorld& w, int era, std::optional<bool>& result) {
    result = co_await QNTerrain::build(w, era, 0);
}

class NatureRender : public render_test::ZoneRender {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ZoneRender::SetUp());
        if (IsSkipped()) {
            return;
        }
        // A sun high in the south-east, lighting the ridge's southern face.
        auto* sun = tree->root()->add_new<engine::DirectionalLight3D>();
        sun->set_rotation({-0.8f, 0.5f, 0.0f});
        // The player stays for the population to stream around, out of the title zone that is going away.
        QNPlayer* player = world->player.get();
        zone->add_child(player->get_parent()->remove_child(player));
        player->set_visible(false);
        player->set_physics_process(false);
        world->reset_nav(true);
        tree->service<QNTerrainState>().water_era = 0;
        std::optional<bool> result;
        engine::spawn(*tree, world, run_build(*world, 0, result));
        for (int frame = 0; frame < 1000 && !result; ++frame) {
            tree->step(1.0 / 60.0);
        }
        ASSERT_EQ(result, true);
        camera->make_current();
    }

    glm::vec3 spawn_eye() const {
        return ground(QNWorld::DEFAULT_START.x, QNWorld::DEFAULT_START.z) + glm::vec3(0, 1.7f, 0);
    }
    glm::vec3 ground(float x, float z) const {
        return {x, static_cast<float>(QNTerrain::surface_height(tree->service<QNTerrainState>(), x, z)), z};
    }
    engine::MeshInstance3D* ridge() const {
        return dynamic_cast<engine::MeshInstance3D*>(world->zone->find_child(QNV17Nature::RIDGE_NODE, false));
    }
    static bool grassy(const engine::Color& c) { return c.g > c.r + 0.05f && c.g > c.b + 0.05f; }
    // Grey to brownish stone: no channel stands far from the others.
    static bool rocky(const engine::Color& c) {
        return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) < 0.12f && !grassy(c);
    }
};

TEST_F(NatureRender, FromTheSpawnTheRidgeStandsInRockBeyondTheGrass) {
    engine::MeshInstance3D* mountain = ridge();
    ASSERT_NE(mountain, nullptr);
    EXPECT_EQ(mountain->material_override, QNV17Nature::landscape(0, true));
    EXPECT_EQ(QNTerrain::ground_material(0), QNV17Nature::landscape(0, false));

    const glm::vec3 eye = spawn_eye();
    camera->look_at_from_position(eye, eye + glm::vec3(0, 0, -100));
    const engine::Image frame = render("nature_spawn_era0");

    const glm::ivec2 ahead = pixel_of(ground(eye.x, eye.z - 20));
    EXPECT_TRUE(grassy(frame.pixel(ahead.x, ahead.y)));
    // Just under the crest, across the view, the ridge hides the sky in its rock.
    const QNTerrainState& state = tree->service<QNTerrainState>();
    int rock = 0;
    std::vector<float> xs;
    for (float x = eye.x - 120.0f; x <= eye.x + 120.0f; x += 30.0f) {
        const glm::vec3 crest{x, static_cast<float>(QNV17Nature::ridge_height(state, x, -315.0)) - 3.0f, -315.0f};
        const glm::ivec2 p = pixel_of(crest);
        ASSERT_LT(p.y, HEIGHT / 2) << "above the horizon at " << x;
        const engine::Color c = frame.pixel(p.x, p.y);
        const engine::Color sky = frame.pixel(p.x, 2);
        EXPECT_FALSE(render_test::color_near(c, sky, 20.0f)) << x;
        rock += rocky(c) ? 1 : 0;
        xs.push_back(x);
    }
    EXPECT_GE(rock, static_cast<int>(xs.size()) - 1) << "nearly every sample is stone";
    // The ridge is a band of the frame, not a sliver.
    EXPECT_GT(pixels_of({mountain}, frame), WIDTH * 8);
}

// The population streams the sectors around the player in: the nearest tree ahead stands between the grass and
// the ridge, where the same view without the population shows neither trunk nor crown.
TEST_F(NatureRender, FromTheSpawnTheForestSectorsStandBeforeTheRidge) {
    const glm::vec3 eye = spawn_eye();
    camera->look_at_from_position(eye, eye + glm::vec3(0, 0, -100));
    const engine::Image bare = render();

    world->player->set_global_position(eye - glm::vec3(0, 1.7f, 0));
    auto* population = world->zone->add_new<QNPopulation>();
    population->w = world;
    population->era = 0;
    population->refresh();
    while (!population->pending.empty()) {
        population->pump(8);
    }
    ASSERT_GT(population->resource_count, 0);
    const engine::Image frame = render("nature_spawn_forest_era0");

    // The nearest wood slot in front of the camera, well inside the frame.
    std::optional<glm::vec3> nearest;
    for (const auto& [cell, entries] : population->plans) {
        for (const QNPopulation::SectorPlanEntry& e : entries) {
            const glm::vec3 trunk = e.pos + glm::vec3(0, 1.5f, 0);
            const glm::ivec2 p = pixel_of(trunk);
            const bool framed =
                e.pos.z < eye.z - 4.0f && p.x > WIDTH / 8 && p.x < WIDTH * 7 / 8 && p.y > 0 && p.y < HEIGHT;
            if (e.item == "wood" && population->chunks.contains(cell) && framed &&
                (!nearest || glm::distance(e.pos, eye) < glm::distance(*nearest, eye))) {
                nearest = e.pos;
            }
        }
    }
    ASSERT_TRUE(nearest.has_value()) << "a loaded forest slot ahead of the spawn";
    expect_probes(frame, bare, {{*nearest + glm::vec3(0, 1.5f, 0), render_test::Shows::DRAWN, "the trunk"}});
    EXPECT_GT(pixels_of({ridge()}, frame), WIDTH * 4) << "the ridge still shows behind the trees";
}

} // namespace
