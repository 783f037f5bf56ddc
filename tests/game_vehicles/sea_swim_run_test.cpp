// The present era's sea as the client plays it (offscreen driver, the client's main scene, an injected clock):
// a new game travels by rift to the present era, whose load closes the sea, and a swimmer pushing north stops at
// z 530 and one pushing east at the sea's side wall.
#include <string>

#include <glm/gtc/constants.hpp>
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "game/core/game.h"
#include "game/player/player.h"
#include "game/ui/ui.h"
#include "game/world/v47_rifts.h"
#include "game/world/world.h"
#include "tests/support/input_events.h"
#include "tests/support/main_scene_run.h"

namespace {

class SeaSwimRun : public testing_env::MainSceneRun {
protected:
    void SetUp() override { open_client("sea swim run", 160, 120); }
    // The player in the water at the point, facing the heading, swims forward for a while.
    glm::vec3 swim(glm::vec3 from, float yaw) {
        QNPlayer* p = world()->player.get();
        p->set_global_position(from);
        p->velocity = glm::vec3(0.0f);
        p->yaw = yaw;
        tree->push_input(testing_env::key(engine::KEY_W, true));
        frames(240);
        tree->push_input(testing_env::key(engine::KEY_W, false));
        frames(2);
        return p->global_position();
    }
};

TEST_F(SeaSwimRun, ASwimmerStopsAtTheSeasFarEndAndItsSideWall) {
    if (!window) {
        GTEST_SKIP() << "no offscreen display";
    }
    ASSERT_NE(world(), nullptr);
    ASSERT_TRUE(game->new_game());
    dynamic_cast<QNUI*>(game->ui.get())->start_play();
    ASSERT_TRUE(finish_transfer());
    // The present era's rift is found: the player may travel there.
    game->state["discovered_rifts"] = engine::Variant::array({4});
    ASSERT_TRUE(tree->find<V47Rifts>()->request(4));
    ASSERT_TRUE(finish_transfer());
    ASSERT_EQ(engine::int_field(game->state, "era", -1), 4);
    ASSERT_NE(world()->player.get(), nullptr);

    const glm::vec3 north = swim({225.0f, -1.0f, 522.0f}, glm::pi<float>());
    EXPECT_GT(north.z, 528.0f) << "the swimmer went on north";
    EXPECT_LE(north.z, 530.01f);
    keep_frame("sea_swim_far_end");

    const glm::vec3 east = swim({308.0f, -1.0f, 450.0f}, -glm::half_pi<float>());
    EXPECT_GT(east.x, 313.0f) << "the swimmer went on east";
    EXPECT_LE(east.x, 315.01f);
}

} // namespace
