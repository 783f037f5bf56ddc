// The fairs as the client plays them: a tree with a display on the offscreen driver, all the game's services and
// the client's main scene on an injected clock. A new game from the title loads the first era; the HUD shows the
// coin strip and the radar, the fair's first stall "TÂRGUL EXPLORATORILOR" stands there, and E beside it opens the
// solo shop; a frame of the stalls is kept.
#include <string>

#include <gtest/gtest.h>

#include "game/player/player.h"
#include "game/quests/v8_ui.h"
#include "game/quests/v8_world.h"
#include "game/ui/ui.h"
#include "game/ui/v8_hud.h"
#include "game/world/world.h"
#include "tests/support/main_scene_run.h"

namespace {

constexpr int WIDTH = 320;
constexpr int HEIGHT = 240;

class FairsRun : public testing_env::MainSceneRun {
protected:
    void SetUp() override { open_client("fairs run", WIDTH, HEIGHT); }
    QNUI* ui() const { return dynamic_cast<QNUI*>(game->ui.get()); }
};

TEST_F(FairsRun, ANewGameFindsTheFairAndEOpensTheShop) {
    ASSERT_NE(world(), nullptr);
    ASSERT_TRUE(game->new_game());
    ui()->start_play();
    ASSERT_TRUE(finish_transfer());
    QNWorld* w = world();
    ASSERT_EQ(engine::int_field(game->state, "era"), 0);
    ASSERT_NE(dynamic_cast<QNV8World*>(w->v8.get()), nullptr);
    const NodeEntry* stall = nullptr;
    for (const NodeEntry& entry : w->interactables) {
        if (engine::text_field(entry.data, "type") == "v8_shop" && engine::int_field(entry.data, "shop") == 0) {
            stall = &entry;
        }
    }
    ASSERT_NE(stall, nullptr);
    EXPECT_EQ(engine::text_field(stall->data, "title"), "TÂRGUL EXPLORATORILOR");
    auto* hud = dynamic_cast<QNV8HUD*>(ui()->root->find_child("QNV8HUD", false));
    ASSERT_NE(hud, nullptr);
    const glm::vec3 at = stall->node->global_position();
    w->player->set_global_position(at + glm::vec3(0.0f, 0.0f, 2.2f));
    w->player->yaw = 0.0f;
    frames(30);
    EXPECT_TRUE(hud->is_visible());
    EXPECT_TRUE(hud->strip->is_visible());
    EXPECT_TRUE(hud->radar->is_visible());
    keep_frame("fairs_stalls");
    w->interact();
    EXPECT_EQ(ui()->current_menu, QNV8UI::MARKET);
    ui()->clear_modal();
}

} // namespace
