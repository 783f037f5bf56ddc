// The way back to solo play after an online session: the solo save written before the trip back and the point
// a failed trip rolls back to are the solo state the session set aside, never the session's scene.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "addons/network/v7_network.h"
#include "engine/core/clock.h"
#include "engine/core/json.h"
#include "engine/core/scene_tree.h"
#include "game/core/game.h"
#include "game/core/v32_profile.h"
#include "game/online/online.h"
#include "game/player/player.h"
#include "game/root/singletons.h"
#include "game/ui/ui.h"
#include "game/world/v47_rifts.h"
#include "game/world/world.h"
#include "tests/support/game_tree.h"
#include "tests/support/ports.h"
#include "tests/support/test_env.h"
#include "tests/support/text_file.h"

using engine::Variant;

namespace {

const Variant SOLO_PLACE = Variant::array({12.0, 3.0, -40.0});

class SoloReturnTest : public ::testing::Test {
protected:
    static constexpr double FRAME = 1.0 / 60.0;

    testing_env::UserDir user_dir;
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
    std::unique_ptr<engine::SceneTree> tree;
    Game* game = nullptr;
    V7Network* network = nullptr;
    V47Rifts* rifts = nullptr;
    QNWorld* world = nullptr;
    QNOnline* online = nullptr;

    // Solo play in the Future era at its own place, then a join that opens a session and loads the Nexus.
    void SetUp() override {
        tree = std::make_unique<engine::SceneTree>(engine::SceneTreeOptions{{}, true, clock});
        singletons::add_all(*tree);
        game = tree->find<Game>();
        network = tree->find<V7Network>();
        rifts = tree->find<V47Rifts>();
        game->started = true;
        game->state["coins"] = 77;
        game->state["era"] = 2;
        QNV32Profile::discover(game->state, 2);
        game->state["position"] = SOLO_PLACE;
        world = testing_env::add_idle_world(*tree);
        ASSERT_NE(world->player.get(), nullptr);
        world->player->set_physics_process(false);
        world->player->set_global_position({12.0f, 3.0f, -40.0f});
        tree->root()->add_new<QNUI>();
        online = tree->root()->add_new<QNOnline>();
        const int port = testing_env::free_udp_port();
        ASSERT_GT(port, 0);
        online->begin("127.0.0.1:" + std::to_string(port), false);
        ASSERT_TRUE(online->in_session);
        ASSERT_NO_FATAL_FAILURE(finish_transition());
        ASSERT_EQ(world->map_key, "nexus");
        // Somewhere in the Nexus, far from the solo place.
        world->player->set_global_position({3.0f, 1.0f, 30.0f});
    }
    void TearDown() override {
        network->close();
        tree.reset();
    }
    void finish_transition() {
        for (int i = 0; i < 3600 && rifts->transition_in_progress; ++i) {
            clock->advance_usec(std::llround(FRAME * 1e6));
            tree->step(FRAME);
        }
        ASSERT_FALSE(rifts->transition_in_progress);
    }
    Variant saved_state() const {
        const Variant file = engine::parse_json_or(testing_env::read_text(user_dir.file(Game::SAVE)), Variant());
        return engine::field(file, "state");
    }
};

} // namespace

TEST_F(SoloReturnTest, TheSaveBeforeTheTripBackAndTheRollbackPointAreTheSoloPlace) {
    online->saved_state["coins"] = 90; // progress the session credited to the solo adventure
    network->leave_game();
    ASSERT_FALSE(online->in_session);
    ASSERT_TRUE(rifts->transition_in_progress) << "the trip back to the solo era runs";

    const Variant saved = saved_state();
    EXPECT_EQ(engine::int_field(saved, "era", -1), 2);
    EXPECT_EQ(engine::text_field(saved, "v32_map", "world"), "world");
    EXPECT_EQ(saved["position"], SOLO_PLACE) << "never the place the player stood in the Nexus";
    EXPECT_EQ(engine::int_field(saved, "coins"), 90) << "the credited progress is written before the trip";

    EXPECT_EQ(engine::int_field(rifts->previous, "era", -1), 2);
    EXPECT_EQ(engine::text_field(rifts->previous, "v32_map", "world"), "world");
    EXPECT_EQ(rifts->previous["position"], SOLO_PLACE);

    ASSERT_NO_FATAL_FAILURE(finish_transition());
    EXPECT_EQ(world->map_key, "world");
    EXPECT_EQ(engine::int_field(saved_state(), "era", -1), 2);
}

TEST_F(SoloReturnTest, ASceneLoadedDuringTheSessionIsNeitherHeldUpNorWrittenAsTheSoloSave) {
    const Variant solo_save = saved_state();
    game->state["coins"] = 5000;
    game->travel_requested.emit(0); // the session's route asks for its scene again
    EXPECT_TRUE(rifts->transition_in_progress) << "the solo save is not asked for while the session is open";
    ASSERT_NO_FATAL_FAILURE(finish_transition());
    EXPECT_EQ(engine::canonical_json(saved_state()), engine::canonical_json(solo_save));
    EXPECT_TRUE(online->in_session);
}
