// Test helper for walk tests: the player's own body, stepped at 60 Hz, steered along a route over the ground
// the way a player holding the stick would, with its feet height to check where it ended.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include "tests/game_player/player_fixture.h"

namespace testing_env {

class BodyWalkTest : public PlayerTest {
protected:
    // The highest the feet got on the last walk.
    float peak = -1e9f;

    // Heads the body for each point in turn along the ground, slowing as it arrives; false when a point is not
    // reached within the ticks given for it (the body is stuck against something).
    bool walk(const std::vector<glm::vec2>& points, int ticks_per_point = 360) {
        peak = -1e9f;
        for (const glm::vec2& target : points) {
            bool reached = false;
            for (int i = 0; i < ticks_per_point && !reached; ++i) {
                const glm::vec3 p = player->position();
                const glm::vec2 to(target.x - p.x, target.y - p.z);
                const float distance = glm::length(to);
                if (distance < 0.12f) {
                    reached = true;
                    break;
                }
                player->yaw = std::atan2(-to.x, -to.y);
                player->touch_move = {0.0f, -std::min(1.0f, distance / 0.6f + 0.15f)};
                steps(1);
                peak = std::max(peak, feet());
            }
            if (!reached) {
                ADD_FAILURE() << "stuck " << where() << " on the way to (" << target.x << ", " << target.y << ")";
                return false;
            }
        }
        // Let go and settle.
        player->touch_move = {0.0f, 0.0f};
        steps(30);
        return true;
    }
    // The bottom of the capsule, which rides a little above the body's origin.
    float feet() const { return player->position().y + QNPlayer::CENTRE - QNPlayer::HEIGHT / 2.0f; }
    std::string where() const {
        const glm::vec3 p = player->position();
        return "at (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + ")";
    }
};

} // namespace testing_env
