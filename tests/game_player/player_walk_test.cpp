// A save in the first era starts the game by itself, and the player walks on that era's terrain: with the
// keyboard and mouse, and with a gamepad.
#include <cmath>
#include <fstream>
#include <memory>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/core/clock.h"
#include "engine/core/json.h"
#include "engine/core/scene_tree.h"
#include "engine/input/input.h"
#include "engine/packed/scene_loader.h"
#include "game/core/game.h"
#include "game/player/player.h"
#include "game/root/main.h"
#include "game/root/singletons.h"
#include "game/world/terrain.h"
#include "game/world/terrain_state.h"
#include "game/world/v47_rifts.h"
#include "game/world/world.h"
#include "tests/support/input_events.h"
#include "tests/support/test_env.h"

using engine::Variant;

namespace {

// Runs the whole game without a window: a save is written first, the tree then loads that era by
// itself, and input events alone move the player. The fixture's frame() advances the manual clock
// and the tree together, and run_until and frames are loops over it, so the tests count time in
// frames. World and player are looked up anew on each call, since neither exists until loading has
// got that far. Both tests compare positions and yaw taken before and after a fixed number of
// frames.
constexpr double FRAME = 1.0 / 60.0;
constexpr int PAD = 7;

class AutoContinueWalk : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the tree goes before the clock it was given and
    // before the user directory.
    testing_env::UserDir user_dir;
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
    std::unique_ptr<engine::SceneTree> tree;
    Game* game = nullptr;

    void SetUp() override {
        // Near the first era's default start, on open ground.
        const Variant state{{"version", Game::STATE_VERSION},
                            {"era", 0},
                            {"stage", 3},
                            {"inventory", Variant::object()},
                            {"position", Variant::array({-21.0, 1.0, 15.0})}};
        // The stream is a temporary that closes at the end of this statement, so the whole save is
        // on disk before the tree is built and can look for it.
        std::ofstream(user_dir.file(Game::SAVE)) << engine::to_json(Variant{{"state", state}, {"settings", {}}});
        tree = std::make_unique<engine::SceneTree>(
            engine::SceneTreeOptions{.user_args = {}, .headless = true, .clock = clock});
        // The singletons come before Main: find needs the Game node to exist, and Main starts into
        // a tree that already has its services.
        singletons::add_all(*tree);
        game = tree->find<Game>();
        tree->set_main_scene(std::make_unique<Main>());
        // 6000 frames are 100 s of game time, a ceiling that a finished load never reaches. A
        // failure here is fatal, so gtest skips the test body, which uses player() without a null
        // check.
        ASSERT_TRUE(run_until([this] { return standing(); }, 6000)) << "the saved era did not finish loading";
    }

    void frame() {
        clock->advance_usec(16667);
        // Waiting for the loader's worker before the step keeps the number of frames a load takes
        // from depending on how fast the worker thread runs.
        if (auto* loader = tree->find<engine::SceneLoader>()) {
            loader->wait_for_worker();
        }
        tree->step(FRAME);
    }
    // The condition is tested before each frame and once more at the end: one that already holds
    // costs no frame, and one that comes true in the last allowed frame still counts.
    template <class Done> bool run_until(Done done, int limit) {
        for (int i = 0; i < limit && !done(); ++i) {
            frame();
        }
        return done();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            frame();
        }
    }

    QNWorld* world() const { return dynamic_cast<QNWorld*>(game->world.get()); }
    QNPlayer* player() const { return world() != nullptr ? world()->player.get() : nullptr; }
    bool standing() const {
        const auto* rifts = tree->find<V47Rifts>();
        // The floor test stands last because player() is null while the world is loading.
        return game->started && !rifts->transition_in_progress && player() != nullptr && player()->is_on_floor();
    }
    // How high the feet are above the era's ground where the player stands.
    double above_ground() const {
        const glm::vec3 p = player()->position();
        return p.y - QNTerrain::surface_height(tree->service<QNTerrainState>(), p.x, p.z);
    }
    // Yaw 0 gives (0, 0, −1) and yaw π/2 gives (−1, 0, 0), so a growing yaw turns left.
    glm::vec3 flat_forward() const { return {-std::sin(player()->yaw), 0.0f, -std::cos(player()->yaw)}; }
    static glm::vec3 flat(glm::vec3 v) { return {v.x, 0.0f, v.z}; }

    void send(const engine::InputEvent& e) { tree->push_input(e); }
};

} // namespace

TEST_F(AutoContinueWalk, TheKeyboardWalksTheSavedEraAndTheMouseTurnsTheView) {
    EXPECT_EQ(world()->map_key, "world");
    // The fallback −1 keeps a missing era from passing as era 0.
    EXPECT_EQ(engine::int_field(game->state, "era", -1), 0);
    EXPECT_NEAR(above_ground(), 0.0, 0.1) << "the body did not settle on the terrain";

    const glm::vec3 from = player()->position();
    const glm::vec3 ahead = flat_forward();
    send(testing_env::key(engine::KEY_W, true));
    frames(90);
    send(testing_env::key(engine::KEY_W, false));
    // Half a second without the key, so that the speed check below sees a body that has had time
    // to stop.
    frames(30);
    const glm::vec3 walked = flat(player()->position() - from);
    // 1.5 s at up to 4.8 m/s, with the start and the stop: several metres, straight ahead.
    EXPECT_GT(glm::length(walked), 4.0f);
    // A cosine of 0.95 allows about 18° between the path and the view.
    EXPECT_GT(glm::dot(glm::normalize(walked), ahead), 0.95f);
    EXPECT_NEAR(above_ground(), 0.0, 0.1) << "the body left the terrain while walking";
    EXPECT_LT(glm::length(flat(player()->velocity)), 0.1f) << "releasing the key did not stop the body";

    // Mouse motion turns the view only while the right button is held.
    const float yaw = player()->yaw;
    send(testing_env::mouse_motion({100.0f, 0.0f}));
    frames(1);
    EXPECT_FLOAT_EQ(player()->yaw, yaw);
    send(testing_env::mouse_button(engine::MOUSE_RIGHT, true));
    send(testing_env::mouse_motion({100.0f, 0.0f}));
    frames(1);
    send(testing_env::mouse_button(engine::MOUSE_RIGHT, false));
    // 100 pixels to the right lower the yaw by 0.38 rad.
    EXPECT_NEAR(player()->yaw, yaw - 100.0f * 0.0038f, 1e-4f);
}

TEST_F(AutoContinueWalk, TheGamepadsLeftStickWalksAndItsRightStickTurns) {
    // The pad is announced and given a frame of its own before an axis event with the same id
    // arrives.
    send(testing_env::joypad(PAD));
    frames(1);
    const glm::vec3 from = player()->position();
    const glm::vec3 ahead = flat_forward();
    // Pushing the stick forward reports a negative Y.
    send(testing_env::axis(engine::JOY_AXIS_LEFT_Y, -1.0f, PAD));
    frames(90);
    // A stick keeps its last reported value, so the walk ends with an explicit 0.
    send(testing_env::axis(engine::JOY_AXIS_LEFT_Y, 0.0f, PAD));
    frames(30);
    const glm::vec3 walked = flat(player()->position() - from);
    EXPECT_GT(glm::length(walked), 4.0f);
    EXPECT_GT(glm::dot(glm::normalize(walked), ahead), 0.95f);
    EXPECT_NEAR(above_ground(), 0.0, 0.1);

    const float yaw = player()->yaw;
    send(testing_env::axis(engine::JOY_AXIS_RIGHT_X, 1.0f, PAD));
    frames(30);
    send(testing_env::axis(engine::JOY_AXIS_RIGHT_X, 0.0f, PAD));
    frames(1);
    // Full deflection for half a second has to turn the view right by more than 0.5 rad.
    EXPECT_LT(player()->yaw, yaw - 0.5f) << "the right stick did not turn the view";
}
