// The air quest as the client plays it: a tree with a display on the offscreen driver, the GL renderer drawing
// every frame, all the game's services and the client's main scene, driven a frame at a time on an injected
// clock. In the industrial era the player beside the commander uses the interact key and accepts the mission;
// the HUD line names the first step and the waypoint moves over the fuel depot's 24 m grid point, 10 m up.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "game/core/localization.h"
#include "game/player/player.h"
#include "game/quests/v29_quests.h"
#include "game/ui/ui.h"
#include "game/world/v18_catalog.h"
#include "game/world/world.h"
#include "tests/support/input_events.h"
#include "tests/support/main_scene_run.h"
#include "tests/support/render_harness.h"

namespace {

constexpr int WIDTH = 160;
constexpr int HEIGHT = 120;

class QuestRun : public testing_env::MainSceneRun {
protected:
    void SetUp() override { open_client("quest run", WIDTH, HEIGHT); }
    QNUI* ui() const { return dynamic_cast<QNUI*>(game->ui.get()); }
    void press(int32_t key) {
        tree->push_input(testing_env::key(key, true));
        frame();
        tree->push_input(testing_env::key(key, false));
        frame();
    }
    engine::Button* button(const std::string& caption) const {
        QNUI* shell = ui();
        return shell->body ? engine::find_button_by_text(shell->body.get(), engine::find<Localization>()->t(caption))
                           : nullptr;
    }
    const NodeEntry* entry(const std::string& name) const {
        for (const NodeEntry& e : world()->interactables) {
            if (e.node && e.node->name == name) {
                return &e;
            }
        }
        return nullptr;
    }
};

// Half away from zero, on a grid of that size.
float snapped(double v, double grid) {
    return static_cast<float>(std::round(v / grid) * grid);
}

TEST_F(QuestRun, AcceptingTheAirQuestAtTheCommanderShowsItsFirstStepAndMovesTheWaypoint) {
    ASSERT_NE(world(), nullptr);
    ASSERT_TRUE(game->new_game());
    ui()->start_play();
    ASSERT_TRUE(finish_transfer());
    game->travel_requested.emit(5);
    ASSERT_TRUE(finish_transfer());
    ASSERT_EQ(engine::int_field(game->state, "era", -1), 5);

    const NodeEntry* commander = entry("V29Quest_air_0");
    ASSERT_NE(commander, nullptr) << "the era load placed the air quest's guide";
    EXPECT_EQ(engine::to_text(commander->node->get_meta("quest_object_id")), "v29:air:0");
    EXPECT_NE(entry("QuestObject_v29_air_1"), nullptr) << "the depot's marker became its quest object";
    EXPECT_EQ(entry("V29Quest_air_1"), nullptr);
    const QNV29Quests::Quest& air = *QNV29Quests::find(QNV29Quests::quests(), "air");
    QNWorld* w = world();
    w->player->set_global_position(QNV18Catalog::ground(tree.get(), 5, air.guide.x + 1.5, air.guide.z) +
                                   glm::vec3(0.0f, 0.1f, 0.0f));
    frames(20); // settles on the ground; the nearest search runs every tenth of a second
    press(engine::KEY_E);
    ASSERT_EQ(ui()->current_menu, "v29_quest");
    engine::Button* accept = button("ACCEPTĂ MISIUNEA");
    ASSERT_NE(accept, nullptr);
    accept->press();
    frames(3);
    keep_frame("quest_run_accepted");

    EXPECT_EQ(ui()->current_menu, "");
    EXPECT_EQ(engine::int_field(engine::field(game->state, "flags"), "v29_air_step"), 1)
        << testing::PrintToString(said);
    EXPECT_EQ(engine::find<Localization>()->source_text(ui()->objective.get()),
              "FALIA AVIATORILOR • 1920 • Etapa 1/5 • Adu combustibilul din depozit");
    const glm::dvec3 depot = air.steps[0].point;
    ASSERT_TRUE(w->marker);
    EXPECT_TRUE(w->marker->is_visible());
    const glm::vec3 at = w->marker->global_position();
    EXPECT_FLOAT_EQ(at.x, snapped(depot.x, 24.0));
    EXPECT_FLOAT_EQ(at.z, snapped(depot.z, 24.0));
    EXPECT_FLOAT_EQ(at.y, static_cast<float>(depot.y + 10.0));
}

} // namespace
