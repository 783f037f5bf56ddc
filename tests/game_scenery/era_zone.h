// A started game with an idle world root whose zone and era a scenery test sets, as an era load leaves them.
#pragma once

#include <gtest/gtest.h>

#include "engine/scene3d/node3d.h"
#include "game/world/terrain_state.h"
#include "game/world/world.h"
#include "tests/support/game_tree.h"

namespace testing_env {

class EraZoneTest : public GameTreeTest {
protected:
    QNWorld* world = nullptr;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GameTreeTest::SetUp());
        game->started = true;
        world = add_idle_world(tree);
        world->reset_nav(true);
    }
    void use_era(int era) {
        game->state["era"] = era;
        tree.service<QNTerrainState>().water_era = era;
        tree.service<QNTerrainState>().lattice_cache.clear();
    }
    // A new empty zone and lists.
    void fresh_zone() {
        if (engine::Node3D* old = world->zone.get()) {
            world->remove_child(old);
        }
        world->zone = world->add_new<engine::Node3D>("Zone");
        world->interactables.clear();
        world->home_points.clear();
        world->obstacles.clear();
    }
};

} // namespace testing_env
