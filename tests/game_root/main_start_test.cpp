// Client start: the three children, and the deferred continuation of an existing save.
#include <fstream>

#include <gtest/gtest.h>

#include "engine/core/json.h"
#include "engine/core/scene_tree.h"
#include "game/core/game.h"
#include "game/online/online.h"
#include "game/root/main.h"
#include "game/root/singletons.h"
#include "game/ui/ui.h"
#include "game/world/v47_rifts.h"
#include "game/world/world.h"
#include "tests/support/test_env.h"

using engine::Variant;

namespace {

// The client's start is run here against a real scene tree and a save directory that belongs to
// the test. A test writes a save or not, calls start, and then steps one frame, because the main
// scene continues a save only when that frame ends. What happened is read from the game's started
// flag, the UI, and the rift service, whose generation counts the transfers begun.
class ClientStart : public ::testing::Test {
protected:
    testing_env::UserDir user_dir;
    std::unique_ptr<engine::SceneTree> tree;
    Game* game = nullptr;

    void start() {
        tree = std::make_unique<engine::SceneTree>();
        singletons::add_all(*tree);
        game = tree->find<Game>();
        // The singletons go in before the main scene, so the scene finds the game and its services
        // when it enters the tree.
        tree->set_main_scene(std::make_unique<Main>());
    }
    QNUI* ui() const { return dynamic_cast<QNUI*>(game->ui.get()); }
    V47Rifts* rifts() const { return tree->find<V47Rifts>(); }
    // The era of the transfer under way, or -1 when none runs.
    int64_t loading_era() const {
        return rifts()->transition_in_progress ? engine::int_field(rifts()->target, "era", -1) : -1;
    }

    // A save in the Ancient era, which the campaign opens once the first rift is crossed (stage 3).
    void write_save() {
        Variant state{{"version", 160},
                      {"era", 3},
                      {"stage", 3},
                      {"inventory", Variant::object()},
                      {"position", Variant::array({1.0, 2.0, 3.0})}};
        // The file has to be written before start, and in the same place and form the game loads
        // from.
        std::ofstream(user_dir.file(Game::SAVE)) << engine::to_json(Variant{{"state", state}, {"settings", {}}});
    }
};

} // namespace

TEST_F(ClientStart, WithoutSaveStaysOnTheTitleScreen) {
    start();
    tree->step(1.0 / 60);
    engine::Node* main = tree->main_scene();
    ASSERT_EQ(main->get_child_count(), 3u);
    EXPECT_TRUE(main->get_child(0)->is<QNWorld>());
    EXPECT_TRUE(main->get_child(1)->is<QNUI>());
    EXPECT_TRUE(main->get_child(2)->is<QNOnline>());
    // The game's links must point to these very children, not just to nodes of the same types.
    EXPECT_EQ(game->world.get(), main->get_child(0));
    EXPECT_EQ(game->ui.get(), main->get_child(1));
    EXPECT_EQ(game->online.get(), main->get_child(2));
    EXPECT_FALSE(game->started);
    EXPECT_TRUE(ui()->title);
    EXPECT_EQ(loading_era(), -1);
    EXPECT_EQ(rifts()->generation, 0);
}

TEST_F(ClientStart, ContinuesAnExistingSaveAtTheEndOfTheFirstFrame) {
    write_save();
    start();
    EXPECT_FALSE(game->started); // deferred until the frame ends
    tree->step(1.0 / 60);
    EXPECT_TRUE(game->started);
    EXPECT_TRUE(ui()->hud->is_visible());
    EXPECT_FALSE(ui()->title);
    EXPECT_EQ(loading_era(), 3);
    EXPECT_EQ(rifts()->generation, 1);
}

TEST_F(ClientStart, DoesNothingWhenAGameStartedFirst) {
    write_save();
    start();
    // Starting here, before the first frame ends, gets ahead of the queued continuation. The
    // transfer under way must then be the new game's era 0, not the save's era 3.
    ASSERT_TRUE(game->new_game());
    tree->step(1.0 / 60);
    EXPECT_EQ(loading_era(), 0);
    EXPECT_EQ(rifts()->generation, 1) << "the save's continuation started no second transfer";
    EXPECT_FALSE(ui()->hud->is_visible());
}

TEST_F(ClientStart, UnreadableSaveLeavesTheTitleScreen) {
    // Text that cannot be parsed counts as no save: no game starts and no transfer begins.
    std::ofstream(user_dir.file(Game::SAVE)) << "{ broken";
    start();
    tree->step(1.0 / 60);
    EXPECT_FALSE(game->started);
    EXPECT_TRUE(ui()->title);
    EXPECT_EQ(loading_era(), -1);
}
