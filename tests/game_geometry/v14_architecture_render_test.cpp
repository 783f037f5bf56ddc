// A furnished house of the kit drawn by the GL back end on the offscreen driver: its tinted walls, its
// reddish roof and the glazing on its front must show where they stand. The frame is kept as an artefact.
#include <gtest/gtest.h>

#include "engine/scene3d/camera_3d.h"
#include "engine/scene3d/light_3d.h"
#include "engine/scene3d/world_environment.h"
#include "game/core/game.h"
#include "game/geometry/v14_architecture.h"
#include "game/root/singletons.h"
#include "game/world/world.h"
#include "tests/support/game_tree.h"
#include "tests/support/render_harness.h"
#include "tests/support/test_env.h"

namespace {

const engine::Color SKY = engine::Color::hex("#9fc3dc");

class HouseRender : public render_test::OffscreenRender {
protected:
    testing_env::UserDir user_dir;
    testing_env::ScopedEnv no_sound{"SDL_AUDIODRIVER", "dummy"};
    QNWorld* world = nullptr;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OffscreenRender::SetUp());
        if (IsSkipped()) {
            return;
        }
        singletons::add_all(*tree);
        Game* game = tree->find<Game>();
        ASSERT_TRUE(game->data_error.empty()) << game->data_error;
        plain_backdrop(SKY, engine::Color(0.5f, 0.5f, 0.5f));
        tree->root()->add_new<engine::DirectionalLight3D>()->set_rotation({-0.7f, 0.5f, 0.0f});
        world = testing_env::add_idle_world(*tree);
        if (engine::Node3D* title = world->zone.get()) {
            title->queue_free();
        }
        world->zone.reset(world->add_new<engine::Node3D>("Zone"));
        tree->step(1.0 / 60.0);
    }
};

TEST_F(HouseRender, TheHouseShowsItsWallsRoofAndGlazing) {
    ASSERT_NE(QNV14Architecture::house(*world, {0.0f, 0.0f, 0.0f}, 0), nullptr);
    camera->look_at_from_position({4.0f, 2.4f, 15.0f}, {0.0f, 2.0f, 0.0f});
    tree->step(1.0 / 60.0);
    const engine::Image frame = render("v14_house");

    const auto at = [&](const glm::vec3& p) {
        const glm::ivec2 px = pixel_of(p);
        EXPECT_TRUE(px.x >= 0 && px.x < WIDTH && px.y >= 0 && px.y < HEIGHT);
        return frame.pixel(px.x, px.y);
    };
    EXPECT_TRUE(render_test::color_near(at({0.0f, 7.5f, 0.0f}), SKY, 6)) << "sky above the roof";
    const engine::Color wall = at({-3.6f, 0.8f, 4.9f});
    EXPECT_FALSE(render_test::color_near(wall, SKY, 20)) << "the front wall is drawn";
    EXPECT_GT(wall.r, wall.b) << "the front wall's warm tint";
    const engine::Color roof = at({0.0f, 4.6f, 3.0f});
    EXPECT_GT(roof.r, roof.b + 0.08f) << "the roof's reddish tile";
    // The panes hang on the front wall: cool glass against the warm stone beside them.
    for (const float x : {-2.8f, 2.8f}) {
        const engine::Color pane = at({x, 2.0f, 5.17f});
        EXPECT_GT(pane.b, pane.r) << "the glazing at x " << x;
    }
}

} // namespace
