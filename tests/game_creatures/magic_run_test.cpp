// The staff as the client plays it (see tutorial_run.h): with two lessons learned the player takes the staff, casts
// fire and ice at the tutorial raptor it aims at, and refills the spent mana at a spring.
#include <cmath>
#include <string>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "engine/ui/canvas.h"
#include "engine/ui/gui.h"

#include "game/creatures/creature.h"
#include "game/creatures/magic.h"
#include "game/creatures/spell_bolt.h"
#include "game/creatures/v50_aim.h"
#include "game/player/player.h"
#include "tests/game_ui/reticle_colors.h"
#include "tests/support/tutorial_run.h"

namespace {

using MagicRun = testing_env::TutorialRun;

TEST_F(MagicRun, TheStaffCastsFireAndIceAtTheTutorialRaptorAndASpringRefillsTheMana) {
    QNCreature* raptor = reach_second_stage();
    ASSERT_NE(raptor, nullptr);
    QNPlayer* player = world()->player.get();
    ASSERT_NE(player, nullptr);
    const auto mana = [this] { return engine::float_field(game->state, "mana"); };
    game->state["learned_spells"] = 2;
    game->state["mana"] = 100.0;
    game->state["weapon"] = "staff";
    game->state["spell"] = "fire";
    player->refresh_cosmetics();
    raptor->hp = 500.0;

    // The player looks straight at the raptor from 6 m; the raptor is held still by a long stagger.
    const auto face_raptor = [&] {
        raptor->stagger = 5.0;
        player->velocity = glm::vec3(0.0f);
        player->yaw = 0.0f;
        player->pitch = 0.04f;
        player->set_global_position(raptor->global_position() - QNPlayer::heading_forward(0.0f) * 6.0f +
                                    glm::vec3(0.0f, 0.5f, 0.0f));
        frames(10);
        const glm::vec3 toward = raptor->global_position() - player->global_position();
        player->yaw = std::atan2(-toward.x, -toward.z);
        frames(10);
    };
    const auto bolt = [this]() -> QNSpellBolt* {
        QNSpellBolt* found = nullptr;
        for (const auto& child : world()->zone->get_children()) {
            if (auto* b = dynamic_cast<QNSpellBolt*>(child.get()); b != nullptr && !b->is_queued_for_deletion()) {
                found = b;
            }
        }
        return found;
    };

    // Aiming the staff locks the raptor, and the reticle frames it with its two brackets.
    face_raptor();
    player->set_block(true);
    ASSERT_TRUE(player->aiming);
    player->aim_point(38.0f);
    const glm::vec3 locked = QNV50Aim::locked(*player);
    ASSERT_TRUE(std::isfinite(locked.x)) << "the raptor is locked";
    EXPECT_LT(glm::distance(locked, raptor->global_position()), 1.5f);
    engine::Canvas canvas;
    tree->service<engine::Gui>().record(canvas);
    int brackets = 0;
    for (const engine::CanvasCommand& c : canvas.commands()) {
        brackets += c.kind == engine::CanvasCommand::Kind::Line && c.color == reticle_colors::BRACKETS ? 1 : 0;
    }
    EXPECT_EQ(brackets, 2);

    double hp = raptor->hp;
    ASSERT_TRUE(player->attack()) << "the fire spell";
    EXPECT_EQ(mana(), 89.0);
    const engine::NodeRef<QNSpellBolt> fire = bolt();
    ASSERT_NE(fire.get(), nullptr);
    const glm::vec3 from = fire->global_position();
    frame();
    ASSERT_NE(fire.get(), nullptr);
    EXPECT_NEAR(glm::distance(fire->global_position(), from), 32.0f / 60.0f, 1e-3f) << "32 m/s";
    bool marked = false;
    for (int i = 0; i < 60 && raptor->hp == hp; ++i) {
        frame();
        marked = marked || player->hit_marker > 0.0f;
    }
    EXPECT_NEAR(hp - raptor->hp, 38.0, 1e-6);
    EXPECT_TRUE(marked || player->hit_marker > 0.0f) << "the hit marker";
    keep_frame("magic_run_fire");

    // The ice goes off unaimed, the camera straight behind the player.
    player->set_block(false);
    face_raptor();
    game->state["spell"] = "ice";
    hp = raptor->hp;
    const double before_ice = mana();
    ASSERT_TRUE(player->attack()) << "the ice spell";
    EXPECT_NEAR(before_ice - mana(), 14.0, 1e-9);
    for (int i = 0; i < 60 && raptor->hp == hp; ++i) {
        frame();
    }
    EXPECT_NEAR(hp - raptor->hp, 24.0, 1e-6);
    EXPECT_GT(raptor->frozen_time, 3.5);

    // A third lesson is not learned.
    said.clear();
    game->state["spell"] = "lightning";
    frames(60);
    const double before_lightning = mana();
    EXPECT_FALSE(player->attack());
    EXPECT_EQ(said.empty() ? "" : said.back(), "Învață această vrajă la Universitatea Astrală (−30, 31).");
    EXPECT_EQ(mana(), before_lightning);

    // A spring at the player's feet: a second there brings 28 mana, on top of the passive 3.5.
    game->state["mana"] = 40.0;
    world()->mana_springs.push_back(player->global_position());
    frames(60);
    EXPECT_TRUE(player->magic->near_spring);
    EXPECT_NEAR(mana(), 40.0 + 28.0 + 3.5, 1.0) << "a second's worth, to within a step";
    keep_frame("magic_run_spring");
}

} // namespace
