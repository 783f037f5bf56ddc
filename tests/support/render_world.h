// Render fixtures for the game's own scenery on SDL's offscreen driver, built on render_harness.h. Header only,
// as the engine's suites link no game code.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "game/core/game.h"
#include "game/geometry/materials.h"
#include "game/geometry/v14_materials.h"
#include "game/geometry/visual.h"
#include "game/root/singletons.h"
#include "game/world/world.h"
#include "tests/support/game_tree.h"
#include "tests/support/render_harness.h"
#include "tests/support/test_env.h"

namespace render_test {

// What a probed point of a frame shows, against the same view without the scenery under test.
enum class Shows {
    EMPTY,   // what the world shows without it: nothing of it drawn there
    DRAWN,   // some surface of it
    REDDISH, // a surface whose red clearly leads its green and blue
};

struct Probe {
    glm::vec3 at; // a world point
    Shows shows;
    const char* what;
};

// One view of a piece of scenery: the camera's eye and target, and the points to probe.
struct Scene {
    const char* name;
    glm::vec3 eye;
    glm::vec3 target;
    std::vector<Probe> probes;
};

inline bool reddish(const engine::Color& c) {
    return c.r > c.g + 0.08f && c.r > c.b + 0.08f;
}

// The shared meshes and materials hold an earlier test's GL objects, so every frame of the game's scenery
// starts from empty caches. Fixtures that build on this one call it first, through ASSERT_NO_FATAL_FAILURE,
// and return when IsSkipped().
class SceneryRender : public OffscreenRender {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OffscreenRender::SetUp());
        if (IsSkipped()) {
            return;
        }
        QNVisual::clear_cache();
        QNMaterials::clear_cache();
        QNV14Materials::clear_cache();
    }

    // The colour the frame shows at a world point, its pixel clamped into the frame.
    engine::Color at(const engine::Image& frame, const glm::vec3& world_point) const {
        const glm::ivec2 p = pixel_of(world_point);
        return frame.pixel(std::clamp(p.x, 0, WIDTH - 1), std::clamp(p.y, 0, HEIGHT - 1));
    }

    // A probe's colour and the pixel of its world point, for the failure message.
    std::string seen(const engine::Color& c, const glm::vec3& world_point) const {
        const glm::ivec2 p = pixel_of(world_point);
        return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ") at pixel " +
               std::to_string(p.x) + "," + std::to_string(p.y);
    }

    // Each probe of the frame against the same view without the scenery.
    void expect_probes(const engine::Image& frame, const engine::Image& empty, const std::vector<Probe>& probes) const {
        for (const Probe& p : probes) {
            const engine::Color c = at(frame, p.at);
            const bool unchanged = color_near(c, at(empty, p.at), 3.0f);
            switch (p.shows) {
            case Shows::EMPTY:
                EXPECT_TRUE(unchanged) << p.what << ": " << seen(c, p.at);
                break;
            case Shows::DRAWN:
                EXPECT_FALSE(unchanged) << p.what << ": " << seen(c, p.at);
                break;
            case Shows::REDDISH:
                EXPECT_TRUE(!unchanged && reddish(c)) << p.what << ": " << seen(c, p.at);
                break;
            }
        }
    }
};

// Every autoload of the game in a fresh user folder, era 0, and an idle world root on its title zone; the
// test's camera is made current again after the player's took over.
class WorldRender : public SceneryRender {
protected:
    testing_env::UserDir user_dir;
    Game* game = nullptr;
    QNWorld* world = nullptr;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SceneryRender::SetUp());
        if (IsSkipped()) {
            return;
        }
        singletons::add_all(*tree);
        game = tree->find<Game>();
        ASSERT_NE(game, nullptr);
        stage();
        world = testing_env::add_idle_world(*tree);
        camera->make_current();
    }

    // The game's state the world root is made in: era 0 unless a fixture stages another.
    virtual void stage() { game->state["era"] = 0; }
};

// A world render whose title zone gives way to an empty zone for the test's own scenery.
class ZoneRender : public WorldRender {
protected:
    engine::Node3D* zone = nullptr;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(WorldRender::SetUp());
        if (IsSkipped()) {
            return;
        }
        if (engine::Node3D* title = world->zone.get()) {
            title->queue_free();
        }
        zone = world->add_new<engine::Node3D>("Zone");
        world->zone = zone;
    }
};

} // namespace render_test
