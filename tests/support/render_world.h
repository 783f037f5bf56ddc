// Render fixtures for the game's own scenery on SDL's offscreen driver, built on render_harness.h. Header only,
// as the engine's suites link no game code.
#pragma once

#include <gtest/gtest.h>

#include "game/core/game.h"
#include "game/core/singletons.h"
#include "game/geometry/materials.h"
#include "game/geometry/v14_materials.h"
#include "game/geometry/visual.h"
#include "game/world/world.h"
#include "tests/support/game_tree.h"
#include "tests/support/render_harness.h"
#include "tests/support/test_env.h"

namespace render_test {

// The shared meshes and materials hold an earlier test's GL objects, so every frame of the game's scenery
// starts from empty caches. Fixtures that build on this one call it first, through ASSERT_NO_FATAL_FAILURE,
// and return when IsSkipped().
class SceneryRender : public OffscreenRender {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OffscreenRender::SetUp());
        if (IsSkipped()) {
            return;
        }
        QNVisual::clear_cache();
        QNMaterials::clear_cache();
        QNV14Materials::clear_cache();
    }
};

// Every autoload of the game in a fresh user folder, era 0, and an idle world root on its title zone; the
// test's camera is made current again after the player's took over.
class WorldRender : public SceneryRender {
protected:
    testing_env::UserDir user_dir;
    Game* game = nullptr;
    QNWorld* world = nullptr;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SceneryRender::SetUp());
        if (IsSkipped()) {
            return;
        }
        singletons::add_all(*tree);
        game = tree->autoload<Game>();
        ASSERT_NE(game, nullptr);
        game->state["era"] = 0;
        world = testing_env::add_idle_world(*tree);
        camera->make_current();
    }
};

} // namespace render_test
