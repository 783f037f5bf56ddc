// A client as the player runs it (see main_scene_run.h), played into the first era up to the second story stage,
// where the tutorial raptor comes.
#pragma once

#include "game/creatures/creature.h"
#include "game/ui/ui.h"
#include "tests/support/main_scene_run.h"

namespace testing_env {

class TutorialRun : public MainSceneRun {
protected:
    void SetUp() override { open_client("tutorial run", 160, 120); }
    QNCreature* tutorial_raptor() const {
        for (const auto& ref : world()->enemies) {
            if (auto* c = dynamic_cast<QNCreature*>(ref.get()); c != nullptr && c->id == "tutorial_raptor") {
                return c;
            }
        }
        return nullptr;
    }
    // A new game played into the first era up to its second story stage, where the tutorial raptor comes.
    QNCreature* reach_second_stage() {
        EXPECT_NE(world(), nullptr);
        if (world() == nullptr || !game->new_game()) {
            return nullptr;
        }
        dynamic_cast<QNUI*>(game->ui.get())->start_play();
        EXPECT_TRUE(finish_transfer());
        EXPECT_EQ(engine::int_field(game->state, "era", -1), 0);
        // The first house stands: the story moves to its second stage.
        game->state["stage"] = 1;
        game->state["flags"]["foundation"] = true;
        game->state["flags"]["wall"] = true;
        game->advance();
        EXPECT_EQ(engine::int_field(game->state, "stage"), 2);
        frame();
        return tutorial_raptor();
    }
};

} // namespace testing_env
