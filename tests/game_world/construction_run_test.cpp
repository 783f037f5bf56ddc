// Building as the client plays it: a tree with a display on the offscreen driver, the GL renderer drawing every
// frame, all the game's services and the client's main scene, driven a frame at a time on an injected clock. A
// new game in the first era gathers wood and stone, shows the build preview green on free ground and red where a
// rule refuses it, pays for a foundation and a wall, which moves the story on, and after quitting and continuing
// both pieces stand again.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "engine/core/clock.h"
#include "engine/core/scene_tree.h"
#include "engine/input/input.h"
#include "engine/packed/scene_loader.h"
#include "engine/render/gl_renderer.h"
#include "engine/scene3d/camera_3d.h"
#include "engine/scene3d/render_scene.h"
#include "game/core/game.h"
#include "game/player/player.h"
#include "game/root/main.h"
#include "game/root/singletons.h"
#include "game/ui/ui.h"
#include "game/world/v18_catalog.h"
#include "game/world/v47_rifts.h"
#include "game/world/world.h"
#include "tests/support/input_events.h"
#include "tests/support/main_scene_run.h"
#include "tests/support/offscreen_gl.h"
#include "tests/support/render_harness.h"
#include "tests/support/test_env.h"

namespace {

using engine::Variant;

constexpr int WIDTH = 160;
constexpr int HEIGHT = 120;
const std::string DINOSAUR = "Un dinozaur se apropie! Luptă sau fugi spre peșteră.";

// The mean colour of a square of the frame around a pixel.
engine::Color mean_around(const engine::Image& frame, glm::ivec2 at, int half) {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    int n = 0;
    for (int y = std::max(0, at.y - half); y <= std::min(frame.height - 1, at.y + half); ++y) {
        for (int x = std::max(0, at.x - half); x <= std::min(frame.width - 1, at.x + half); ++x) {
            const engine::Color c = frame.pixel(x, y);
            r += c.r;
            g += c.g;
            b += c.b;
            ++n;
        }
    }
    return n > 0 ? engine::Color(r / n, g / n, b / n) : engine::Color();
}

class ConstructionRun : public testing_env::MainSceneRun {
protected:
    void SetUp() override { open_client("construction run", WIDTH, HEIGHT); }
    void press(int32_t key) {
        tree->push_input(testing_env::key(key, true));
        frame();
        tree->push_input(testing_env::key(key, false));
        frame();
    }
    int64_t held(const std::string& item) const {
        return engine::int_field(engine::field(game->state, "inventory"), item);
    }

    // No scenery of the era sows resources yet: one is put beside the player, who gathers it with the interact key.
    void gather(const std::string& item, int64_t amount) {
        QNWorld* w = world();
        const glm::vec3 at = w->player->global_position() + glm::vec3(1.5f, 0.0f, 0.0f);
        w->resource("run_" + item, item, at, amount, 1);
        frames(8); // the nearest search runs every tenth of a second
        press(engine::KEY_E);
        ASSERT_GE(held(item), amount);
    }
    void select(const std::string& id) {
        const Variant& recipes = engine::field(game->data, "recipes");
        for (size_t i = 0; i < recipes.size(); ++i) {
            if (engine::text_field(recipes[i], "id") == id) {
                world()->select_recipe(static_cast<int64_t>(i));
                return;
            }
        }
        FAIL() << "no recipe " << id;
    }
    // The frame as drawn now, kept as an artefact, and the mean colour around where the ghost stands.
    engine::Color ghost_colour(const std::string& name) {
        frame();
        QNWorld* w = world();
        // The window puts its renderer in on the first frame.
        auto* gl = dynamic_cast<engine::GLRenderer*>(&tree->service<engine::RenderScene>().renderer());
        EXPECT_NE(gl, nullptr);
        if (gl == nullptr) {
            return {};
        }
        engine::Image image = gl->capture();
        EXPECT_EQ(image.save_png(render_test::artefact_dir() / (name + ".png")), "");
        const engine::Camera3D* camera = w->player->camera.get();
        const glm::vec2 p =
            camera->unproject_position(w->build_position + glm::vec3(0.0f, 0.3f, 0.0f), glm::vec2(WIDTH, HEIGHT));
        return mean_around(image, {static_cast<int>(p.x), static_cast<int>(p.y)}, 3);
    }
    size_t standing(const std::string& id) const {
        return static_cast<size_t>(
            std::count_if(world()->structures.begin(), world()->structures.end(),
                          [&](const StructureEntry& e) { return e.node && engine::text_field(e.data, "id") == id; }));
    }
};

TEST_F(ConstructionRun, TheGhostShowsWhereAPieceMayStandAndTheFirstHouseIsSavedAndStandsAgain) {
    ASSERT_NE(world(), nullptr);
    ASSERT_TRUE(game->new_game());
    dynamic_cast<QNUI*>(game->ui.get())->start_play();
    ASSERT_TRUE(finish_transfer());
    ASSERT_EQ(engine::int_field(game->state, "era", -1), 0);
    ASSERT_NO_FATAL_FAILURE(gather("wood", 14));
    ASSERT_NO_FATAL_FAILURE(gather("stone", 2));

    QNWorld* w = world();
    // Open ground away from the gathered resources.
    w->player->set_global_position(QNV18Catalog::ground(tree.get(), 0, -21.0, 15.0) + glm::vec3(0.0f, 0.1f, 0.0f));
    frames(20);
    select("foundation");
    press(engine::KEY_B);
    ASSERT_TRUE(w->building);
    ASSERT_TRUE(w->ghost);
    frames(2);
    ASSERT_TRUE(w->build_valid) << "a foundation on open ground with its cost at hand";
    const engine::Color green = ghost_colour("construction_ghost_valid");

    // The same place with too little wood: the rule refuses it and the preview turns red.
    const int64_t wood = held("wood");
    game->state["inventory"]["wood"] = 0;
    frames(2);
    ASSERT_FALSE(w->build_valid);
    const engine::Color red = ghost_colour("construction_ghost_refused");
    game->state["inventory"]["wood"] = wood;
    EXPECT_GT(green.g - green.r, red.g - red.r) << "valid is greener than refused";
    EXPECT_GT(red.r - red.g, green.r - green.g) << "refused is redder than valid";

    frames(2);
    ASSERT_TRUE(w->build_valid);
    press(engine::KEY_E); // the interact key places in build mode
    ASSERT_EQ(standing("foundation"), 1u);
    frames(60); // past the cooldown
    select("wall");
    frames(2);
    ASSERT_TRUE(w->build_valid) << "a wall snapped to the foundation's edge";
    tree->push_input(testing_env::mouse_button(engine::MOUSE_LEFT, true));
    frame();
    tree->push_input(testing_env::mouse_button(engine::MOUSE_LEFT, false));
    frame();
    ASSERT_EQ(standing("wall"), 1u);
    EXPECT_EQ(held("wood"), wood - 14) << "the foundation's 6 wood and the wall's 8";
    EXPECT_NE(std::find(said.begin(), said.end(), DINOSAUR), said.end());
    press(engine::KEY_B);
    EXPECT_FALSE(w->building);
    EXPECT_FALSE(w->ghost);
    frames(5);

    const Variant saved_rows = engine::field(game->state, "structures");
    EXPECT_EQ(saved_rows.size(), 2u);

    // Quit and start again: the game continues the save by itself and the saved era loads with both pieces.
    start_client();
    said.clear();
    ASSERT_TRUE(finish_transfer());
    EXPECT_EQ(standing("foundation"), 1u);
    EXPECT_EQ(standing("wall"), 1u);
    EXPECT_FALSE(world()->building) << "an era load leaves build mode off";
}

} // namespace
