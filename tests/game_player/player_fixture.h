// Test helper for the player's suites: a started solo game with a world root whose zone holds a 200 m floor (top at
// y = 0), boxes added by hand, and a player whose liquid sample the test chooses.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/core/scene_tree.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/static_body_3d.h"
#include "game/player/player.h"
#include "game/world/world.h"
#include "tests/game_player/traversal_course.h"
#include "tests/support/game_tree.h"

namespace testing_env {

class PlayerTest : public GameTreeTest {
protected:
    static constexpr double STEP = 1.0 / engine::SceneTree::PHYSICS_TICKS_PER_SECOND;

    QNWorld* world = nullptr;
    engine::Node3D* zone = nullptr;
    QNPlayer* player = nullptr;
    QNV42Surface::Sample sample;
    std::vector<std::string> notices;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GameTreeTest::SetUp());
        world = add_idle_world(tree);
        // The title zone's own player goes; the test's zone takes its place.
        if (engine::Node3D* title = world->zone.get()) {
            title->queue_free();
        }
        zone = world->add_new<engine::Node3D>("Zone");
        world->zone = zone;
        add_box({200.0f, 1.0f, 200.0f}, {0.0f, -0.5f, 0.0f});
        game->started = true;
        game->state["era"] = 0;
        game->notice.connect([this](const std::string& text, const std::string&) { notices.push_back(text); });
        tree.step(STEP);
    }

    engine::StaticBody3D* add_box(glm::vec3 size, glm::vec3 centre) { return add_static_box(*zone, size, centre); }

    // A fresh player at the point, the previous one gone.
    QNPlayer* spawn(glm::vec3 at) {
        if (player != nullptr) {
            player->queue_free();
            tree.step(STEP);
        }
        player = zone->add_new<QNPlayer>();
        player->set_position(at);
        player->force_update_transform();
        player->surface_sample = [this](const QNPlayer&) { return sample; };
        world->player = player;
        return player;
    }

    // A player standing on the floor at the point.
    QNPlayer* stand(glm::vec3 at = {0.0f, 0.0f, 0.0f}) {
        spawn(at + glm::vec3(0.0f, 0.05f, 0.0f));
        steps(20);
        EXPECT_TRUE(player->is_on_floor());
        return player;
    }

    void steps(int n) {
        for (int i = 0; i < n; ++i) {
            tree.step(STEP);
        }
    }

    float flat_speed() const { return glm::length(glm::vec2(player->velocity.x, player->velocity.z)); }
};

} // namespace testing_env
