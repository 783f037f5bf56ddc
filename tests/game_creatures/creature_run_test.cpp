// The tutorial raptor as the client plays it: a tree with a display on the offscreen driver, the GL renderer
// drawing every frame, all the game's services and the client's main scene, driven a frame at a time on an
// injected clock. In the first era, once the first house stands, the raptor comes, sees the player, chases,
// winds up and strikes; hits defeat it and it leaves its bag. Frames of the chase are kept as artefacts.
#include <algorithm>
#include <memory>
#include <string>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "game/creatures/creature.h"
#include "game/items/v15_equipment.h"
#include "game/player/player.h"
#include "tests/support/tutorial_run.h"

namespace {

using engine::Variant;
using CreatureRun = testing_env::TutorialRun;

TEST_F(CreatureRun, TheTutorialRaptorHuntsThePlayerAndFallsToItsHitsLeavingItsBag) {
    QNCreature* raptor = reach_second_stage();
    ASSERT_NE(raptor, nullptr);
    ASSERT_FALSE(raptor->dead);
    const engine::NodeRef<QNCreature> watch(raptor);

    // The player stands 9 m away on open ground.
    QNWorld* w = world();
    const glm::vec3 from = raptor->global_position();
    w->player->set_global_position(from + glm::vec3(0.0f, 0.5f, 9.0f));
    const double hp = engine::float_field(game->state, "hp");
    bool chased = false;
    bool wound_up = false;
    int frames = 0;
    for (; frames < 900 && engine::float_field(game->state, "hp") >= hp; ++frames) {
        frame();
        chased = chased || raptor->mode == "Chase";
        wound_up = wound_up || raptor->swing_timer > 0.0;
        if (frames == 20) {
            keep_frame("creature_run_chase");
        }
    }
    EXPECT_TRUE(chased);
    EXPECT_TRUE(wound_up);
    // Its blow of 8, less the worn armour's share.
    EXPECT_NEAR(hp - engine::float_field(game->state, "hp"), 8.0 * (1.0 - QNV15Equipment::reduction(*game)), 1e-9)
        << "after " << frames << " frames";
    EXPECT_LT(glm::distance(raptor->global_position(), w->player->global_position()), 2.4f);
    keep_frame("creature_run_strike");

    for (int i = 0; i < 10 && !raptor->dead; ++i) {
        raptor->hit(25.0);
        frame();
    }
    ASSERT_TRUE(raptor->dead);
    const Variant& bags = engine::field(game->state, "loot");
    EXPECT_TRUE(std::any_of(bags.begin(), bags.end(),
                            [](const Variant& bag) { return engine::text_field(bag, "id") == "tutorial_raptor"; }));
    const Variant& dead = engine::field(game->state, "dead");
    EXPECT_NE(std::find(dead.begin(), dead.end(), Variant("tutorial_raptor")), dead.end());
    for (int i = 0; i < 240 && watch.get() != nullptr; ++i) {
        frame();
    }
    EXPECT_EQ(watch.get(), nullptr) << "freed after its death";
}

} // namespace
