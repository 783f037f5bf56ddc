// Test helper for the traversal runs: a course of a made ladder up a 3 m platform with a 1 m crate at its far end,
// a 4 m gap that only a long jump clears and a landing as high as the crate, and the player's way through it, for
// any tree that steps the player (the headless run and the one drawn on the offscreen driver).
#pragma once

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "engine/core/variant.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/static_body_3d.h"
#include "game/core/game.h"
#include "game/player/player.h"
#include "game/player/v16_ladders.h"
#include "game/player/v29_jump.h"
#include "game/world/world.h"

namespace testing_env {

inline engine::StaticBody3D* add_static_box(engine::Node3D& zone, glm::vec3 size, glm::vec3 centre) {
    auto* body = zone.add_new<engine::StaticBody3D>();
    body->set_position(centre);
    body->add_new<engine::CollisionShape3D>("Shape", std::make_shared<engine::BoxShape3D>(size));
    return body;
}

class TraversalCourse {
public:
    // The player starts on the ground at START facing the ladder (yaw 0 looks along -z).
    static constexpr glm::vec3 START{0.0f, 0.0f, 0.5f};
    static constexpr float PLATFORM_TOP = 3.0f;
    static constexpr float CRATE_TOP = 4.0f;
    // Past the gap, further than a normal jump carries.
    static constexpr float LANDING_FRONT = -11.0f;

    using Steps = std::function<void(int)>;

    // Adds the course's boxes to the zone and makes its ladder in the world.
    TraversalCourse(QNWorld& world, engine::Node3D& zone, Steps steps) : steps_(std::move(steps)) {
        add_static_box(zone, {4.0f, 3.0f, 6.0f}, {0.0f, 1.5f, -4.0f});
        add_static_box(zone, {4.0f, 1.0f, 2.0f}, {0.0f, 3.5f, -6.0f});
        add_static_box(zone, {4.0f, 4.0f, 6.0f}, {0.0f, 2.0f, -14.0f});
        ladder_ = QNV16Ladders::make(world, {0, 0, -1}, {0, 3, -1}, {0, 3, -2});
    }

    // Starts the climb and steps until it ends and the player has settled; false when the ladder refused it.
    bool climb(QNPlayer& player) {
        if (!QNV16Ladders::start(player, ladder_)) {
            return false;
        }
        for (int i = 0; i < 600 && player.climbing(); ++i) {
            steps_(1);
        }
        steps_(10);
        return true;
    }

    // Runs ahead into the crate; whether a mantle carried the player up.
    bool mantle_onto_crate(QNPlayer& player) {
        bool mantled = false;
        for (int i = 0; i < 180 && player.position().y < CRATE_TOP - 0.1f; ++i) {
            run(player, 1);
            mantled = mantled || player.mantle_time > 0.0f;
        }
        steps_(10);
        return mantled;
    }

    // Runs to the crate's edge, presses jump twice quickly and runs on until the player lands.
    void long_jump_gap(QNPlayer& player) {
        for (int i = 0; i < 180 && player.position().z > -6.7f; ++i) {
            run(player, 1);
        }
        QNV29Jump::request(player);
        steps_(3);
        QNV29Jump::request(player);
        for (int i = 0; i < 180; ++i) {
            run(player, 1);
            if (i > 10 && player.is_on_floor()) {
                break;
            }
        }
    }

    // From the platform: the mantle onto the crate, then the long jump over the gap to the landing.
    void cross_crate_and_gap(QNPlayer& player) {
        ASSERT_TRUE(mantle_onto_crate(player));
        ASSERT_NEAR(player.position().y, CRATE_TOP, 0.1f) << "on the crate";
        long_jump_gap(player);
        EXPECT_NEAR(player.position().y, CRATE_TOP, 0.1f) << "over the gap";
        EXPECT_LT(player.position().z, LANDING_FRONT);
    }

    // The save owns the fury power and has it selected.
    static void own_fury(Game& game) {
        game.state["v8"] = engine::Variant{{"owned", engine::Variant::array({"fury"})},
                                           {"selected", "fury"},
                                           {"cooldowns", engine::Variant::object()}};
    }

private:
    Steps steps_;
    engine::Variant ladder_;

    void run(QNPlayer& player, int n) {
        player.touch_move = {0.0f, -1.0f};
        steps_(n);
    }
};

} // namespace testing_env
