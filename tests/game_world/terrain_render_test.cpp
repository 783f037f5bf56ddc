// An era's terrain with its water drawn by the GL back end on the offscreen driver: from above, the ground
// colour with its slopes turned to and away from the sun, the river, a lake and the crater's lava; from the
// spawn, the ground ahead, the sky, and the raised north standing above the horizon.
#include <cmath>
#include <optional>

#include <gtest/gtest.h>

#include "engine/core/task.h"
#include "engine/scene3d/light_3d.h"
#include "engine/scene3d/world_environment.h"
#include "game/world/terrain.h"
#include "game/world/world.h"
#include "tests/support/render_harness.h"

namespace T = QNTerrain;

namespace {

// A pale sky, unlike both the grass and the water.
const engine::Color SKY = engine::Color::hex("#d9d2c3");

engine::Task<void> run_build(QNWorld& w, int era, std::optional<bool>& result) {
    result = co_await T::build(w, era, 0);
}

class TerrainRender : public render_test::OffscreenRender {
protected:
    QNWorld* world = nullptr;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OffscreenRender::SetUp());
        if (IsSkipped()) {
            return;
        }
        plain_backdrop(SKY, engine::Color(0.25f, 0.25f, 0.25f));
        // A sun low in the east, so that slopes facing east are lit and those facing west are not.
        auto* sun = tree->root()->add_new<engine::DirectionalLight3D>();
        sun->set_rotation({-0.6f, glm::half_pi<float>(), 0.0f});
        world = tree->root()->add_new<QNWorld>();
        world->zone.reset(world->add_new<engine::Node3D>("Zone"));
        world->reset_nav(true);
        tree->service<QNTerrainState>().water_era = 0;
        std::optional<bool> result;
        engine::spawn(*tree, world, run_build(*world, 0, result));
        for (int frame = 0; frame < 1000 && !result; ++frame) {
            tree->step(1.0 / 60.0);
        }
        ASSERT_EQ(result, true);
        // The title zone's player brought its own camera.
        camera->make_current();
    }

    glm::vec3 ground(float x, float z) const {
        return {x, static_cast<float>(T::surface_height(tree->service<QNTerrainState>(), x, z)), z};
    }
    static bool grassy(const engine::Color& c) { return c.g > c.r + 0.05f && c.g > c.b + 0.05f; }
    static bool watery(const engine::Color& c) { return c.b > c.r + 0.1f && c.b > c.g - 0.05f; }
    engine::Color at(const engine::Image& frame, const glm::vec3& world) const {
        const glm::ivec2 p = pixel_of(world);
        return frame.pixel(p.x, p.y);
    }
    static float brightness(const engine::Color& c) { return c.r + c.g + c.b; }
};

TEST_F(TerrainRender, FromAboveTheGroundIsDrawnAndShadedBySlope) {
    camera->look_at_from_position({60, 330, 40.01f}, {60, 0, 40});
    const engine::Image frame = render("terrain_above");
    const engine::Color centre = frame.pixel(pixel_of(ground(0, 0)).x, pixel_of(ground(0, 0)).y);
    EXPECT_TRUE(grassy(centre)) << centre.r << " " << centre.g << " " << centre.b;
    EXPECT_FALSE(render_test::color_near(centre, SKY, 20.0f));
    // The crater's cone: its eastern side faces the sun, its western side faces away.
    const glm::ivec2 east = pixel_of(ground(145 + 15, 94));
    const glm::ivec2 west = pixel_of(ground(145 - 15, 94));
    const engine::Color lit = frame.pixel(east.x, east.y);
    const engine::Color away = frame.pixel(west.x, west.y);
    EXPECT_TRUE(grassy(lit));
    EXPECT_GT(brightness(lit), brightness(away) + 0.25f);
    // The water lies over the river bed and the lake basin; the lava fills the crater.
    for (const glm::vec3 wet : {glm::vec3(111, 0.38f, 0), glm::vec3(111 + 9 * std::sin(0.034f * 60), 0.38f, 60),
                                glm::vec3(187, 2.3f, 33), glm::vec3(40, 2.5f, 203)}) {
        const engine::Color water = at(frame, wet);
        EXPECT_TRUE(watery(water)) << wet.x << ", " << wet.z << ": " << water.r << " " << water.g << " " << water.b;
    }
    const engine::Color lava = at(frame, {145, 19, 94});
    EXPECT_GT(lava.r, lava.g + 0.1f) << lava.r << " " << lava.g << " " << lava.b;
    EXPECT_GT(lava.r, lava.b + 0.1f);
    // No part of the view is left to the background: the mesh covers the map.
    int sky = 0;
    for (int y = 0; y < frame.height; y += 8) {
        for (int x = 0; x < frame.width; x += 8) {
            sky += render_test::color_near(frame.pixel(x, y), SKY, 6.0f) ? 1 : 0;
        }
    }
    EXPECT_EQ(sky, 0);
}

TEST_F(TerrainRender, FromTheSpawnTheGroundMeetsTheSkyAndTheNorthRises) {
    const glm::vec3 eye = ground(QNWorld::DEFAULT_START.x, QNWorld::DEFAULT_START.z) + glm::vec3(0, 1.7f, 0);
    camera->look_at_from_position(eye, eye + glm::vec3(0, 0, -100));
    const engine::Image frame = render("terrain_spawn");
    const glm::ivec2 ahead = pixel_of(ground(eye.x, eye.z - 20));
    EXPECT_GT(ahead.y, HEIGHT / 2);
    EXPECT_TRUE(grassy(frame.pixel(ahead.x, ahead.y)));
    EXPECT_TRUE(render_test::color_near(frame.pixel(WIDTH / 2, 2), SKY, 6.0f));
    // The northern edge stands tens of metres above the eye, so it hides the sky at its height.
    const glm::vec3 north = ground(eye.x, -300);
    ASSERT_GT(north.y, eye.y + 15);
    const glm::ivec2 ridge = pixel_of(north - glm::vec3(0, 4, 0));
    EXPECT_LT(ridge.y, HEIGHT / 2) << "above the horizon";
    EXPECT_FALSE(render_test::color_near(frame.pixel(ridge.x, ridge.y), SKY, 20.0f));
}

} // namespace
