// Cave 0 as the client plays it (see main_scene_run.h): a new game starts in the Prehistoric era, the player
// walks with W from the terrain down the mountain cave's mouth stairs onto the pad, the guard bars the crystal
// chest until it falls, and the interact key then opens the chest once.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "game/core/game.h"
#include "game/core/records.h"
#include "game/creatures/creature.h"
#include "game/player/player.h"
#include "game/scenery/v11_caves.h"
#include "game/ui/ui.h"
#include "game/world/terrain.h"
#include "game/world/terrain_state.h"
#include "game/world/world.h"
#include "tests/support/input_events.h"
#include "tests/support/main_scene_run.h"

namespace {

namespace C = QNV11Caves;

class CaveRun : public testing_env::MainSceneRun {
protected:
    void SetUp() override { open_client("cave run", 160, 120); }
    QNUI* ui() const { return dynamic_cast<QNUI*>(game->ui.get()); }
    void key(int32_t code, bool down) {
        tree->push_input(testing_env::key(code, down));
        frame();
    }
    void press(int32_t code) {
        key(code, true);
        key(code, false);
    }
    QNCreature* guard() const {
        for (const auto& ref : world()->enemies) {
            auto* creature = dynamic_cast<QNCreature*>(ref.get());
            if (creature != nullptr && creature->id == C::guard_id(0, 0)) {
                return creature;
            }
        }
        return nullptr;
    }
    // The player a little over the point, facing -z (into the cave from its front mouth).
    void put(QNPlayer* player, const glm::vec3& at) {
        player->set_global_position(at + glm::vec3(0.0f, 0.1f, 0.0f));
        player->velocity = glm::vec3(0.0f);
        player->yaw = 0.0f;
        frames(20);
    }
};

TEST_F(CaveRun, ThePlayerWalksDownTheMouthStairsFellsTheGuardAndOpensTheChest) {
    ASSERT_NE(world(), nullptr);
    ASSERT_TRUE(game->new_game());
    ui()->start_play();
    ASSERT_TRUE(finish_transfer());
    ASSERT_EQ(engine::int_field(game->state, "era", -1), 0);
    QNPlayer* player = world()->player.get();
    ASSERT_NE(player, nullptr);
    const glm::vec3 frame_at{static_cast<float>(C::SITES[0].x), static_cast<float>(C::BASE[0]),
                             static_cast<float>(C::SITES[0].y)};

    // From the terrain above the stairs down onto the pad before the mouth, walking with W.
    const float top_z = frame_at.z + 78.0f;
    const float ground =
        static_cast<float>(QNTerrain::surface_height(tree->service<QNTerrainState>(), frame_at.x, top_z));
    put(player, {frame_at.x, ground, top_z});
    key(engine::KEY_W, true);
    for (int i = 0; i < 600 && player->global_position().z > frame_at.z + 64.0f; ++i) {
        player->yaw = 0.0f;
        frame();
    }
    key(engine::KEY_W, false);
    frames(30);
    const glm::vec3 on_pad = player->global_position();
    EXPECT_LT(on_pad.z, frame_at.z + 66.0f) << "the walk reached the pad";
    EXPECT_NEAR(on_pad.x, frame_at.x, 1.0f);
    EXPECT_TRUE(player->is_on_floor());
    EXPECT_NEAR(on_pad.y + QNPlayer::CENTRE - QNPlayer::HEIGHT / 2.0f, frame_at.y + 0.095f, 0.1f)
        << "standing on the pad";
    keep_frame("cave_run_mouth");

    // The guard stands in the corridor and bars the chest while it lives.
    QNCreature* keeper = guard();
    ASSERT_NE(keeper, nullptr) << "the guard is spawned in the cave";
    EXPECT_LT(std::abs(keeper->global_position().y - frame_at.y), 1.5f) << "the guard stays on the cave floor";
    put(player, frame_at + glm::vec3{1.6f, 0.13f, -17.5f});
    const int64_t crystal = records::held(game->state, "crystal");
    said.clear();
    press(engine::KEY_E);
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.back(), C::GUARD_ALIVE);
    EXPECT_EQ(records::held(game->state, "crystal"), crystal);

    keeper->hit(1e9);
    frames(30);
    put(player, frame_at + glm::vec3{1.6f, 0.13f, -17.5f});
    said.clear();
    press(engine::KEY_E);
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.back().rfind(C::REWARD_PREFIX, 0), 0u) << testing::PrintToString(said);
    EXPECT_EQ(records::held(game->state, "crystal"), crystal + C::REWARD_CRYSTAL);
    keep_frame("cave_run_chest");
    press(engine::KEY_E);
    EXPECT_EQ(said.back(), C::ALREADY_CLAIMED);
    EXPECT_EQ(records::held(game->state, "crystal"), crystal + C::REWARD_CRYSTAL);
}

} // namespace
