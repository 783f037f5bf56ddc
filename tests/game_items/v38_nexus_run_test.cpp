// The economy's props as the client loads the Nexus: a tree with a display on the offscreen driver, all the game's
// services and the client's main scene on an injected clock. A new game walks back to the Nexus; the chrono
// merchant and the activity board stand there, E beside each opens its modal (offline, the connection gate),
// and a frame facing the board is kept.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "game/core/localization.h"
#include "game/core/v32_profile.h"
#include "game/items/v38_economy.h"
#include "game/items/v38_hud.h"
#include "game/items/v38_world.h"
#include "game/player/player.h"
#include "game/ui/ui.h"
#include "game/world/world.h"
#include "tests/support/main_scene_run.h"
#include "tests/support/render_harness.h"

namespace {

constexpr int WIDTH = 320;
constexpr int HEIGHT = 240;

class EconomyNexusRun : public testing_env::MainSceneRun {
protected:
    void SetUp() override { open_client("economy nexus run", WIDTH, HEIGHT); }
    QNUI* ui() const { return dynamic_cast<QNUI*>(game->ui.get()); }
    // Stands the player just south of the point, facing it, and presses E.
    void interact_at(const glm::vec3& point) {
        QNWorld* w = world();
        w->player->set_global_position(point + glm::vec3(0.0f, 0.0f, 1.6f));
        w->player->yaw = 0.0f;
        frames(30);
        w->interact();
    }
};

TEST_F(EconomyNexusRun, TheMerchantAndTheBoardStandInTheNexusAndOpenTheirModals) {
    ASSERT_NE(world(), nullptr);
    ASSERT_TRUE(game->new_game());
    ui()->start_play();
    ASSERT_TRUE(finish_transfer());
    QNV32Profile::return_to_nexus(*game);
    ASSERT_TRUE(finish_transfer());
    QNWorld* w = world();
    ASSERT_EQ(w->map_key, "nexus");
    auto* props = dynamic_cast<QNV38World*>(w->zone->find_child("V38EconomyWorld"));
    ASSERT_NE(props, nullptr);
    ASSERT_TRUE(props->sign);
    EXPECT_EQ(props->sign->text, "ACTIVE NOW\nConnect Multiplayer");

    interact_at(glm::vec3(V38Economy::MERCHANT));
    EXPECT_EQ(ui()->current_menu, "v38_merchant");
    EXPECT_NE(engine::find_button_by_text(ui()->modal.get(), engine::find<Localization>()->t(QNV38HUD::GATE_BUTTON)),
              nullptr);
    ui()->clear_modal();

    interact_at(QNV38World::BOARD);
    EXPECT_EQ(ui()->current_menu, "v38_activity");
    ui()->clear_modal();

    w->player->set_global_position(QNV38World::BOARD + glm::vec3(2.5f, 0.0f, 9.0f));
    w->player->yaw = 0.0f;
    w->player->pitch = 0.05f;
    frames(20);
    keep_frame("economy_nexus_board");
}

} // namespace
