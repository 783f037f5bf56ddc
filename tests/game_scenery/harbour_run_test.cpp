// The era-0 harbour and a river bridge as the client plays them (see main_scene_run.h): a new game starts in the
// Prehistoric era, the player walks with W up the quay ramp, along the pier and up the boarding ramp onto the
// ship's deck, opens the hold chest in the cabin with the interact key, and walks across a river bridge.
#include <algorithm>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "game/core/game.h"
#include "game/player/player.h"
#include "game/scenery/release_harbor.h"
#include "game/ui/ui.h"
#include "game/world/terrain.h"
#include "game/world/terrain_state.h"
#include "game/world/world.h"
#include "tests/support/input_events.h"
#include "tests/support/main_scene_run.h"

namespace {

namespace H = QNReleaseHarbor;

class HarbourRun : public testing_env::MainSceneRun {
protected:
    void SetUp() override { open_client("harbour run", 160, 120); }
    QNUI* ui() const { return dynamic_cast<QNUI*>(game->ui.get()); }
    void key(int32_t code, bool down) {
        tree->push_input(testing_env::key(code, down));
        frame();
    }
    float ground(float x, float z) const {
        return static_cast<float>(QNTerrain::surface_height(tree->service<QNTerrainState>(), x, z));
    }
    float feet(const QNPlayer* p) const { return p->global_position().y + QNPlayer::CENTRE - QNPlayer::HEIGHT / 2.0f; }
    void put(QNPlayer* player, const glm::vec3& at, float yaw) {
        player->set_global_position(at + glm::vec3(0.0f, 0.1f, 0.0f));
        player->velocity = glm::vec3(0.0f);
        player->yaw = yaw;
        frames(20);
    }
    // Holds W facing the yaw until the test says stop or the frames run out; the highest the feet got.
    template <typename Done> float hold_w(QNPlayer* player, float yaw, Done done, int limit = 1200) {
        float peak = -1e9f;
        key(engine::KEY_W, true);
        for (int i = 0; i < limit && !done(player->global_position()); ++i) {
            player->yaw = yaw;
            frame();
            peak = std::max(peak, feet(player));
        }
        key(engine::KEY_W, false);
        frames(30);
        return peak;
    }
};

constexpr float SOUTH = 3.14159265f; // facing +z
constexpr float EAST = -1.5707963f;  // facing +x

TEST_F(HarbourRun, ThePlayerBoardsTheShipOpensTheHoldChestAndCrossesABridge) {
    ASSERT_NE(world(), nullptr);
    ASSERT_TRUE(game->new_game());
    ui()->start_play();
    ASSERT_TRUE(finish_transfer());
    ASSERT_EQ(engine::int_field(game->state, "era", -1), 0);
    QNPlayer* player = world()->player.get();
    ASSERT_NE(player, nullptr);
    const auto x = static_cast<float>(H::center_x(0));

    // Up the quay ramp and along the pier to its end.
    put(player, {x, ground(x, 247.0f), 247.0f}, SOUTH);
    hold_w(player, SOUTH, [](const glm::vec3& p) { return p.z > 296.0f; });
    EXPECT_GT(player->global_position().z, 296.0f) << "the walk reached the pier's end";
    EXPECT_NEAR(feet(player), H::QUAY_Y, 0.15f) << "on the pier";
    // Up the boarding ramp through the rail's gap onto the deck.
    hold_w(
        player, SOUTH, [](const glm::vec3& p) { return p.z > 302.2f; }, 300);
    EXPECT_GT(player->global_position().z, 302.0f);
    EXPECT_NEAR(feet(player), H::SEA + H::DECK, 0.15f) << "on the deck";
    EXPECT_TRUE(player->is_on_floor());
    keep_frame("harbour_run_deck");

    // In the cabin beside the hold chest, the interact key opens it.
    const glm::vec3 hold = H::ship_origin(0) + H::CHESTS[2].at;
    put(player, hold + glm::vec3(-0.9f, 0.0f, -0.8f), SOUTH);
    EXPECT_NEAR(feet(player), H::SEA + H::DECK, 0.15f) << "on the cabin's floor";
    frames(10);
    key(engine::KEY_E, true);
    key(engine::KEY_E, false);
    EXPECT_EQ(ui()->current_menu, "loot") << "the hold's chest opens its bag";
    ui()->clear_modal();

    // Across the bridge at z -82, from the ground on its west to the ground on its east.
    const auto river = static_cast<float>(QNTerrain::river_x(-82.0));
    put(player, {river - 38.0f, ground(river - 38.0f, -82.0f), -82.0f}, EAST);
    const float peak = hold_w(player, EAST, [river](const glm::vec3& p) { return p.x > river + 38.0f; });
    EXPECT_GT(player->global_position().x, river + 38.0f) << "the walk crossed the bridge";
    EXPECT_GE(peak, 5.1f) << "over the deck above the river";
    EXPECT_NEAR(feet(player), ground(player->global_position().x, player->global_position().z), 0.25f);
    keep_frame("harbour_run_bridge");
}

} // namespace
