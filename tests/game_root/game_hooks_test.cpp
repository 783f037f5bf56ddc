// The start-up hooks the composition root gives every game: each owner's keys in a fresh state, the item rows
// in the game data, the title's era figures, and a game made without them that has none of them (a loaded save's
// repairs through the same hooks are in the save tests).
#include <gtest/gtest.h>

#include "engine/core/variant.h"
#include "engine/scene3d/node3d.h"
#include "game/core/game.h"
#include "game/root/singletons.h"
#include "game/ui/v30_menu.h"
#include "tests/support/game_tree.h"

using engine::Variant;

namespace {

// One key per owner whose hook gives a state its keys.
constexpr const char* OWNER_KEYS[] = {"v8",         "bank",           "v15_quests", "v15_gear",
                                      "v151_rifts", "v16_pet_levels", "v18_quests", "v22_forms",
                                      "v32_schema", "v47_stats"};

class StartUpHooks : public testing_env::GameTreeTest {};

TEST_F(StartUpHooks, AFreshStateHasEveryOwnersKeys) {
    game->reset();
    for (const char* key : OWNER_KEYS) {
        EXPECT_TRUE(game->state.contains(key)) << key;
    }
}

TEST_F(StartUpHooks, TheItemTablesAreInTheGameData) {
    EXPECT_TRUE(engine::field(game->data, "items").contains("health_potion"));
}

TEST_F(StartUpHooks, EveryEraCardOfTheTitleGetsAFigure) {
    ASSERT_TRUE(QNV30Menu::build_figure);
    for (const QNV30Menu::Era& era : QNV30Menu::ERAS) {
        engine::Node3D holder;
        QNV30Menu::build_figure(holder, era.figure);
        EXPECT_FALSE(holder.get_children().empty()) << era.figure;
    }
}

TEST(StartUpHooksNone, AGameWithoutHooksHasNoneOfTheirKeys) {
    testing_env::UserDir user_dir;
    Game game{GameHooks{}};
    game.reset();
    for (const char* key : OWNER_KEYS) {
        EXPECT_FALSE(game.state.contains(key)) << key;
    }
}

} // namespace
