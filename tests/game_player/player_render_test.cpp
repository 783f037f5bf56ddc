// The player in the first era drawn by the GL back end on the offscreen driver, seen from its own camera:
// standing on the terrain, walking ahead with the camera following, and in the air after a jump.
#include <optional>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/core/task.h"
#include "engine/scene3d/camera_3d.h"
#include "engine/scene3d/light_3d.h"
#include "engine/scene3d/world_environment.h"
#include "game/core/game.h"
#include "game/player/player.h"
#include "game/root/singletons.h"
#include "game/world/terrain.h"
#include "game/world/terrain_state.h"
#include "game/world/world.h"
#include "tests/support/game_tree.h"
#include "tests/support/render_harness.h"
#include "tests/support/test_env.h"

namespace {

const engine::Color SKY = engine::Color::hex("#d9d2c3");
constexpr double STEP = 1.0 / 60.0;

engine::Task<void> run_build(QNWorld& w, std::optional<bool>& result) {
    result = co_await QNTerrain::build(w, 0, 0);
}

// The pixels a frame of the figure differs in from the same frame without it.
struct Silhouette {
    int pixels = 0;
    glm::ivec2 low{1 << 20};
    glm::ivec2 high{-1};
};

class PlayerRender : public render_test::OffscreenRender {
protected:
    testing_env::UserDir user_dir;
    testing_env::ScopedEnv no_sound{"SDL_AUDIODRIVER", "dummy"};
    Game* game = nullptr;
    QNWorld* world = nullptr;
    QNPlayer* player = nullptr;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OffscreenRender::SetUp());
        if (IsSkipped()) {
            return;
        }
        singletons::add_all(*tree);
        game = tree->find<Game>();
        ASSERT_TRUE(game->data_error.empty()) << game->data_error;
        plain_backdrop(SKY, engine::Color(0.45f, 0.45f, 0.45f));
        tree->root()->add_new<engine::DirectionalLight3D>()->set_rotation({-0.9f, 0.4f, 0.0f});
        world = testing_env::add_idle_world(*tree);
        if (engine::Node3D* title = world->zone.get()) {
            title->queue_free();
        }
        world->zone.reset(world->add_new<engine::Node3D>("Zone"));
        world->reset_nav(true);
        tree->service<QNTerrainState>().water_era = 0;
        std::optional<bool> result;
        engine::spawn(*tree, world, run_build(*world, result));
        for (int frame = 0; frame < 1000 && !result; ++frame) {
            tree->step(STEP);
        }
        ASSERT_EQ(result, true);
        game->started = true;
        game->state["era"] = 0;
        player = world->zone->add_new<QNPlayer>();
        player->set_position(ground(-21.0f, 15.0f) + glm::vec3(0.0f, 0.05f, 0.0f));
        world->player = player;
        steps(30);
        ASSERT_TRUE(player->is_on_floor());
        ASSERT_TRUE(player->camera->is_current());
    }

    glm::vec3 ground(float x, float z) const {
        return {x, static_cast<float>(QNTerrain::surface_height(tree->service<QNTerrainState>(), x, z)), z};
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) {
            tree->step(STEP);
        }
    }

    // Renders the game camera's view twice, with and without the figure, and keeps the frame as an artefact.
    Silhouette figure(const std::string& name) {
        engine::Image with = render(name);
        player->model.rig->hide();
        engine::Image without = render();
        player->model.rig->show();
        Silhouette s;
        for (int y = 0; y < HEIGHT; ++y) {
            for (int x = 0; x < WIDTH; ++x) {
                if (!render_test::color_near(with.pixel(x, y), without.pixel(x, y), 6)) {
                    ++s.pixels;
                    s.low = glm::min(s.low, glm::ivec2(x, y));
                    s.high = glm::max(s.high, glm::ivec2(x, y));
                }
            }
        }
        return s;
    }
    // Where the camera shows a point of the world.
    glm::ivec2 pixel_of_player(glm::vec3 offset) const {
        const glm::vec2 p = player->camera->unproject_position(player->position() + offset, glm::vec2(WIDTH, HEIGHT));
        return {static_cast<int>(p.x), static_cast<int>(p.y)};
    }
    static bool inside(const Silhouette& s, glm::ivec2 p) {
        return p.x >= s.low.x && p.x <= s.high.x && p.y >= s.low.y && p.y <= s.high.y;
    }
};

} // namespace

TEST_F(PlayerRender, StandsWalksAndJumpsInTheFirstEraSeenFromItsCamera) {
    // Standing: the figure is drawn where its chest and feet are, in the lower middle of the view.
    const Silhouette standing = figure("player_standing");
    EXPECT_GT(standing.pixels, 300) << "the figure is not drawn";
    EXPECT_TRUE(inside(standing, pixel_of_player({0.0f, 1.3f, 0.0f})));
    EXPECT_TRUE(inside(standing, pixel_of_player({0.0f, 0.1f, 0.0f})));
    EXPECT_LT(standing.low.x, WIDTH / 2 + 10);
    EXPECT_GT(standing.high.x, WIDTH / 2 - 10);

    // Walking ahead: the camera follows, so the figure stays in view, now in mid-stride.
    const glm::vec3 from = player->position();
    player->touch_move = {0.0f, -1.0f};
    steps(45);
    const Silhouette walking = figure("player_walking");
    EXPECT_GT(glm::length(player->position() - from), 2.0f);
    EXPECT_GT(walking.pixels, 300) << "the walking figure left the view";
    EXPECT_TRUE(inside(walking, pixel_of_player({0.0f, 1.3f, 0.0f})));
    player->touch_move = {0.0f, 0.0f};
    steps(30);

    // In the air: the feet are well above the ground under them, and the figure is still drawn where it is.
    player->jump_requested = true;
    steps(12);
    const glm::vec3 at = player->position();
    EXPECT_GT(at.y - ground(at.x, at.z).y, 0.5f);
    const Silhouette jumping = figure("player_jumping");
    EXPECT_GT(jumping.pixels, 300);
    EXPECT_TRUE(inside(jumping, pixel_of_player({0.0f, 1.3f, 0.0f})));
    EXPECT_TRUE(inside(jumping, pixel_of_player({0.0f, 0.1f, 0.0f})));
}
