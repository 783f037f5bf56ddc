// The player fights the tutorial raptor as the client plays it (see tutorial_run.h): it guards, parries and
// dodges the raptor's bites, shoots it with the bow and fells it with the sword's three-step combo, which leaves
// its bag and pays experience and coins; a fall out of the map then puts the player back on safe ground.
#include <algorithm>
#include <string>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "game/creatures/creature.h"
#include "game/player/player.h"
#include "tests/support/tutorial_run.h"

namespace {

using engine::Variant;
using PlayerFightRun = testing_env::TutorialRun;

TEST_F(PlayerFightRun, ThePlayerGuardsDodgesShootsAndFellsTheTutorialRaptorThenComesBackFromAFall) {
    QNCreature* raptor = reach_second_stage();
    ASSERT_NE(raptor, nullptr);
    QNPlayer* player = world()->player.get();
    ASSERT_NE(player, nullptr);
    const auto hp = [this] { return engine::float_field(game->state, "hp"); };
    // Frames until the raptor winds up its next bite at the player (it comes to the player on its own).
    const auto await_wind_up = [&] {
        for (int i = 0; i < 900 && raptor->swing_timer > 0.0; ++i) {
            frame();
        }
        for (int i = 0; i < 900 && raptor->swing_timer <= 0.0; ++i) {
            frame();
        }
        // A chaser comes round to a slot at the player's side: the player turns to meet the bite.
        const glm::vec3 toward = raptor->global_position() - player->global_position();
        player->yaw = std::atan2(-toward.x, -toward.z);
        return raptor->swing_timer > 0.0;
    };
    const auto frames_for = [&](double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0 + 0.5); ++i) {
            frame();
        }
    };
    // The player looks straight at the raptor from 6 m.
    player->yaw = 0.0f;
    player->pitch = 0.04f;
    player->set_global_position(raptor->global_position() - QNPlayer::heading_forward(0.0f) * 6.0f +
                                glm::vec3(0.0f, 0.5f, 0.0f));
    player->velocity = glm::vec3(0.0f);

    // The guard raised as the raptor winds up has left its parry window when the bite lands: blocked.
    ASSERT_TRUE(await_wind_up());
    double before = hp();
    player->set_block(true);
    ASSERT_TRUE(player->blocking);
    frames_for(0.6);
    EXPECT_GT(before - hp(), 0.0) << "a block lets a little through";
    EXPECT_LT(before - hp(), 2.0);
    EXPECT_GT(engine::int_field(engine::field(game->state, "v16_stats"), "blocks"), 0);
    player->set_block(false);

    // Raised just before the bite lands, the guard parries it whole and opens the counter.
    ASSERT_TRUE(await_wind_up());
    frames_for(0.3);
    before = hp();
    player->set_block(true);
    frames_for(0.2);
    EXPECT_EQ(hp(), before) << "parried";
    EXPECT_GT(player->counter_timer, 0.0f);
    EXPECT_GT(engine::int_field(engine::field(game->state, "v16_stats"), "parries"), 0);
    player->set_block(false);

    // A dodge as the raptor winds up: the bite finds nobody to harm.
    ASSERT_TRUE(await_wind_up());
    before = hp();
    player->dodge();
    EXPECT_GT(player->invulnerable, 0.0f);
    frames_for(0.5);
    EXPECT_EQ(hp(), before) << "dodged";

    // The bow: one arrow from a few metres hurts it.
    game->state["weapon"] = "bow";
    game->state["inventory"]["arrow"] = 5;
    const glm::vec3 toward = raptor->global_position() - player->global_position();
    player->yaw = std::atan2(-toward.x, -toward.z);
    raptor->stagger = 2.0;
    const double raptor_before = raptor->hp;
    ASSERT_TRUE(player->attack());
    frames_for(1.0);
    EXPECT_LT(raptor->hp, raptor_before) << "the arrow struck";
    EXPECT_EQ(engine::int_field(engine::field(game->state, "inventory"), "arrow"), 4);

    // The sword: a raptor tough enough for the whole combo falls to its third step.
    game->state["weapon"] = "sword";
    raptor->hp = 100.0;
    const int64_t xp = engine::int_field(game->state, "xp");
    const int64_t coins = engine::int_field(game->state, "coins");
    int steps = 0;
    for (int press = 0; press < 3 && !raptor->dead; ++press) {
        const glm::vec3 to_raptor = raptor->global_position() - player->global_position();
        player->yaw = std::atan2(-to_raptor.x, -to_raptor.z);
        raptor->stagger = 2.0;
        if (player->attack()) {
            ++steps;
        }
        frames_for(0.7);
    }
    EXPECT_EQ(steps, 3);
    ASSERT_TRUE(raptor->dead) << "left with " << raptor->hp;
    const Variant& bags = engine::field(game->state, "loot");
    EXPECT_TRUE(std::any_of(bags.begin(), bags.end(),
                            [](const Variant& bag) { return engine::text_field(bag, "id") == "tutorial_raptor"; }));
    EXPECT_GT(engine::int_field(game->state, "xp"), xp);
    EXPECT_GT(engine::int_field(game->state, "coins"), coins);

    // Out of the map: back on the last safe ground, health as it was.
    frames_for(1.5);
    const glm::vec3 safe = player->global_position();
    const double health = hp();
    player->set_global_position(safe + glm::vec3(0.0f, -40.0f, 0.0f));
    frames_for(0.1);
    EXPECT_LT(glm::distance(player->global_position(), safe), 1.5f);
    EXPECT_EQ(hp(), health);
    EXPECT_NE(std::find(said.begin(), said.end(), "Ai fost readus la ultimul punct sigur."), said.end());
    keep_frame("player_fight_run_recovered");
}

} // namespace
