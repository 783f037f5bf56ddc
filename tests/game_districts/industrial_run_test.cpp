// The Industrial town as the client plays it (see main_scene_run.h): an Industrial-era save continued from the
// title's button loads the town; the player walks up the main street with W, takes the Engineer's mission with
// the interact key and the modal's button, and rides the steam train standing on its bed.
#include <functional>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "game/core/game.h"
#include "game/core/localization.h"
#include "game/districts/v25_industrial.h"
#include "game/districts/v25_industrial_town.h"
#include "game/player/player.h"
#include "game/ui/ui.h"
#include "game/world/world.h"
#include "tests/support/input_events.h"
#include "tests/support/main_scene_run.h"

namespace {

// Drives a whole client frame by frame: input enters through the tree and is followed by a frame,
// and the game is then read back from its state and its nodes.
class IndustrialRun : public testing_env::MainSceneRun {
protected:
    void SetUp() override { open_client("industrial run", 160, 120); }
    // Each event gets a frame of its own, so a press and its release fall in different frames and
    // a press() lasts two frames.
    void key(int32_t code, bool down) {
        tree->push_input(testing_env::key(code, down));
        frame();
    }
    void press(int32_t code) {
        key(code, true);
        key(code, false);
    }
    // The shown button whose source text is `text`, under the game's interface.
    engine::Button* button(const std::string& text) const {
        // Depth-first search in child order; the null check keeps the first match while the walk
        // goes on. Comparing source texts lets the test name a button by its Romanian text
        // whatever language is on display.
        engine::Button* found = nullptr;
        std::function<void(engine::Node*)> walk = [&](engine::Node* n) {
            for (const auto& child : n->get_children()) {
                auto* b = dynamic_cast<engine::Button*>(child.get());
                if (b != nullptr && found == nullptr && tree->find<Localization>()->source_text(b) == text) {
                    found = b;
                }
                walk(child.get());
            }
        };
        walk(game->ui.get());
        return found;
    }
    // Null both when the zone is absent and when the named node is of another type, so one
    // ASSERT_NE on the result covers both.
    QNV25IndustrialLife* town() const {
        return world()->zone ? dynamic_cast<QNV25IndustrialLife*>(world()->zone->find_child("V25IndustrialLife", false))
                             : nullptr;
    }
};

TEST_F(IndustrialRun, ContinueWalkTakeTheEngineersMissionAndRideTheTrain) {
    if (!window) {
        GTEST_SKIP() << "no offscreen display";
    }
    ASSERT_NE(world(), nullptr);
    ASSERT_TRUE(game->new_game());
    dynamic_cast<QNUI*>(game->ui.get())->start_play();
    ASSERT_TRUE(finish_transfer());
    // The state is edited only once the first transfer has finished, then saved, so that the
    // second client reads era 5 from the save and not from this client's memory.
    game->state["era"] = 5;
    // A save whose campaign has opened every era.
    game->state["v65_unified"] = true;
    game->state["v20_progress"] = engine::Variant{{"tier", 99}};
    ASSERT_TRUE(game->save_game(false));
    // A second client continues the save from its title.
    start_client();
    // Waits at most 600 frames for the title's button and stops as soon as it appears; the
    // assertion below reports a wait that ran out.
    for (int i = 0; i < 600 && button("CONTINUĂ AVENTURA") == nullptr; ++i) {
        frame();
    }
    engine::Button* resume = button("CONTINUĂ AVENTURA");
    ASSERT_NE(resume, nullptr) << "the title offers to continue";
    resume->press();
    ASSERT_TRUE(finish_transfer());
    ASSERT_EQ(engine::int_field(game->state, "era", -1), 5);
    ASSERT_NE(town(), nullptr) << "the era's load built the town";

    QNPlayer* player = world()->player.get();
    player->set_global_position({-6.0f, 1.6f, -40.0f});
    player->velocity = glm::vec3(0.0f);
    // Twenty frames let the player settle before the start is measured, so the placement itself
    // doesn't count as walking.
    frames(20);
    const glm::vec3 start = player->global_position();
    key(engine::KEY_W, true);
    frames(90);
    key(engine::KEY_W, false);
    // Only x and z are measured; a rise or drop in height would otherwise pass for progress along
    // the street.
    EXPECT_GT(glm::length(glm::vec2(player->global_position().x - start.x, player->global_position().z - start.z)),
              3.0f)
        << "the player walks the street";
    keep_frame("industrial_run_street");

    player->set_global_position({-8.0f, 1.6f, 3.5f});
    player->velocity = glm::vec3(0.0f);
    frames(10);
    press(engine::KEY_E);
    engine::Button* accept = button("ACCEPTĂ MISIUNEA");
    ASSERT_NE(accept, nullptr) << testing::PrintToString(said);
    accept->press();
    frames(2);
    EXPECT_TRUE(engine::bool_field(game->state["flags"], "v25_industrial_started"));

    engine::Node3D* train = town()->train.get();
    ASSERT_NE(train, nullptr);
    // The point is given in the train's own axes and turned into world space, so the player lands
    // on the bed whichever way the train is heading.
    player->set_global_position(train->global_transform().xform({0.3f, 1.2f, 4.0f}));
    player->velocity = glm::vec3(0.0f);
    const double boarded = town()->clock();
    const glm::vec3 train_start = train->global_position();
    int aboard = 0;
    float ridden = 0.0f;
    glm::vec3 last = player->global_position();
    for (int i = 0; i < 1800; ++i) {
        frame();
        // The inverse transform brings the player back into the train's axes, where the bed's
        // limits stay fixed while the train moves and turns.
        const glm::vec3 held = train->global_transform().affine_inverse().xform(player->global_position());
        aboard += std::abs(held.x) < 1.3f && std::abs(held.z) < 8.0f && held.y > 0.8f ? 1 : 0;
        // Adds up the path frame by frame instead of taking the distance from the start, which
        // would shrink again if the track led back.
        ridden += glm::length(player->global_position() - last);
        last = player->global_position();
    }
    // Of 1800 frames at most ten may find the player outside the bed's limits.
    EXPECT_GE(aboard, 1790) << "the player stays on the bed";
    EXPECT_GT(ridden, 20.0f) << "the train carried the player; clock " << boarded << " to " << town()->clock()
                             << ", train moved " << glm::length(train->global_position() - train_start);
    keep_frame("industrial_run_train");
}

} // namespace
