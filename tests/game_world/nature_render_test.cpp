// The first era seen from the spawn, drawn by the GL back end on the offscreen driver: the grass of the
// landscape material ahead and the northern ridge in its bare rock across the northern horizon.
#include <cmath>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/task.h"
#include "engine/scene3d/light_3d.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "game/world/terrain.h"
#include "game/world/v17_nature.h"
#include "game/world/world.h"
#include "tests/support/render_harness.h"

namespace {

// A pale sky, unlike both the grass and the rock.
const engine::Color SKY = engine::Color::hex("#d9d2c3");

engine::Task<void> run_build(QNWorld& w, int era, std::optional<bool>& result) {
    result = co_await QNTerrain::build(w, era, 0);
}

class NatureRender : public render_test::OffscreenRender {
protected:
    QNWorld* world = nullptr;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OffscreenRender::SetUp());
        if (IsSkipped()) {
            return;
        }
        plain_backdrop(SKY, engine::Color(0.3f, 0.3f, 0.3f));
        // A sun high in the south-east, lighting the ridge's southern face.
        auto* sun = tree->root()->add_new<engine::DirectionalLight3D>();
        sun->set_rotation({-0.8f, 0.5f, 0.0f});
        world = tree->root()->add_new<QNWorld>();
        world->zone.reset(world->add_new<engine::Node3D>("Zone"));
        world->reset_nav(true);
        QNTerrainState::of(*tree).water_era = 0;
        std::optional<bool> result;
        engine::spawn(*tree, world, run_build(*world, 0, result));
        for (int frame = 0; frame < 1000 && !result; ++frame) {
            tree->step(1.0 / 60.0);
        }
        ASSERT_EQ(result, true);
        camera->make_current();
    }

    glm::vec3 ground(float x, float z) const {
        return {x, static_cast<float>(QNTerrain::surface_height(QNTerrainState::of(*tree), x, z)), z};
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

    const glm::vec3 eye = ground(QNWorld::DEFAULT_START.x, QNWorld::DEFAULT_START.z) + glm::vec3(0, 1.7f, 0);
    camera->look_at_from_position(eye, eye + glm::vec3(0, 0, -100));
    const engine::Image frame = render("nature_spawn_era0");

    const glm::ivec2 ahead = pixel_of(ground(eye.x, eye.z - 20));
    EXPECT_TRUE(grassy(frame.pixel(ahead.x, ahead.y)));
    // Just under the crest, across the view, the ridge hides the sky in its rock.
    const QNTerrainState& state = QNTerrainState::of(*tree);
    int rock = 0;
    std::vector<float> xs;
    for (float x = eye.x - 120.0f; x <= eye.x + 120.0f; x += 30.0f) {
        const glm::vec3 crest{x, static_cast<float>(QNV17Nature::ridge_height(state, x, -315.0)) - 3.0f, -315.0f};
        const glm::ivec2 p = pixel_of(crest);
        ASSERT_LT(p.y, HEIGHT / 2) << "above the horizon at " << x;
        const engine::Color c = frame.pixel(p.x, p.y);
        EXPECT_FALSE(render_test::color_near(c, SKY, 20.0f)) << x;
        rock += rocky(c) ? 1 : 0;
        xs.push_back(x);
    }
    EXPECT_GE(rock, static_cast<int>(xs.size()) - 1) << "nearly every sample is stone";
    // The ridge is a band of the frame, not a sliver.
    EXPECT_GT(pixels_of({mountain}, frame), WIDTH * 8);
}

} // namespace
