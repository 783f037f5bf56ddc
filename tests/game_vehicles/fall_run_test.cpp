// A fall as the client plays it (see main_scene_run.h): a new game from the title, the player dropped 10 m above
// the meadow's ground lands through its own physics steps, loses the fall's share of its HP and is told so; a
// drop of 4 m right after costs nothing.
#include <string>

#include <gtest/gtest.h>

#include "game/core/game.h"
#include "game/player/player.h"
#include "game/ui/ui.h"
#include "game/world/v18_catalog.h"
#include "game/world/world.h"
#include "tests/support/main_scene_run.h"

namespace {

class FallRun : public testing_env::MainSceneRun {
protected:
    void SetUp() override { open_client("fall run", 160, 120); }
    // Drops the player from the height above the ground at (x, z) and waits for it to land.
    void drop(float height, float x, float z) {
        QNPlayer* player = world()->player.get();
        player->set_global_position(QNV18Catalog::ground(tree.get(), 0, x, z) + glm::vec3(0.0f, height, 0.0f));
        player->velocity = glm::vec3(0.0f);
        frames(2);
        for (int i = 0; i < 600 && !player->is_on_floor(); ++i) {
            frame();
        }
        frames(3);
    }
};

TEST_F(FallRun, ADropOfTenMetresCostsHpWithItsNotice) {
    if (!window) {
        GTEST_SKIP() << "no offscreen display";
    }
    ASSERT_NE(world(), nullptr);
    ASSERT_TRUE(game->new_game());
    dynamic_cast<QNUI*>(game->ui.get())->start_play();
    ASSERT_TRUE(finish_transfer());
    game->state["hp"] = game->max_hp();
    drop(10.0f, 6.0f, 6.0f);
    const double hp = engine::float_field(game->state, "hp");
    EXPECT_LT(hp, game->max_hp() * 0.5) << "a 10 m fall takes 63% of the HP";
    EXPECT_GT(hp, game->max_hp() * 0.3);
    bool told = false;
    for (const std::string& text : said) {
        told = told || text.starts_with("Cădere • −");
    }
    EXPECT_TRUE(told) << testing::PrintToString(said);

    drop(4.0f, 8.0f, 6.0f);
    EXPECT_NEAR(engine::float_field(game->state, "hp"), hp, 1.0) << "a 4 m drop is free";
}

} // namespace
