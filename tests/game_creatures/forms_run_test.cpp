// The animal forms as the client plays them (see main_scene_run.h): with 5 bullion the player buys the bear in the
// forms menu, turns into it, bites a raptor in front of it with the attack button's press and goes back to human
// shape with "REVINO LA OM".
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "game/core/localization.h"
#include "game/core/records.h"
#include "game/creatures/creature.h"
#include "game/creatures/v22_forms.h"
#include "game/creatures/v22_progress.h"
#include "game/player/player.h"
#include "game/ui/ui.h"
#include "game/world/world.h"
#include "tests/support/main_scene_run.h"

namespace {

void buttons(engine::Node* node, const std::string& text, std::vector<engine::Button*>& out) {
    if (node == nullptr) {
        return;
    }
    for (const auto& child : node->get_children()) {
        if (auto* b = dynamic_cast<engine::Button*>(child.get());
            b != nullptr && engine::find<Localization>()->source_text(b) == text) {
            out.push_back(b);
        }
        buttons(child.get(), text, out);
    }
}

class FormsRun : public testing_env::MainSceneRun {
protected:
    void SetUp() override { open_client("forms run", 160, 120); }
    QNUI* ui() const { return dynamic_cast<QNUI*>(game->ui.get()); }
    // Opens the forms menu and presses the nth button reading text.
    void choose(const std::string& text, size_t nth = 0) {
        QNV22Progress::show_forms(*ui());
        ASSERT_EQ(ui()->current_menu, "v22_forms");
        std::vector<engine::Button*> found;
        buttons(ui()->body.get(), text, found);
        ASSERT_GT(found.size(), nth) << text;
        found[nth]->press();
        frames(3);
    }
};

TEST_F(FormsRun, ThePlayerBuysTheBearBitesARaptorAndReturnsToHumanShape) {
    ASSERT_NE(world(), nullptr);
    ASSERT_TRUE(game->new_game());
    ui()->start_play();
    ASSERT_TRUE(finish_transfer());
    QNPlayer* player = world()->player.get();
    ASSERT_NE(player, nullptr);
    game->state["v8"]["bullion"] = 5;

    // The forms in table order: chrono_fox, dragon, bear, ...; the bear's is the third "CUMPĂRĂ".
    ASSERT_NO_FATAL_FAILURE(choose("CUMPĂRĂ", 2));
    ASSERT_TRUE(records::holds(game->state["v22_forms"], "bear"));
    ASSERT_NO_FATAL_FAILURE(choose("TRANSFORMĂ"));
    EXPECT_EQ(engine::text_field(game->state, "v22_form"), "bear");
    frames(5);
    const AnimalModel* bear = QNV22Forms::worn_model(*player);
    ASSERT_NE(bear, nullptr);
    EXPECT_EQ(bear->form_id, "bear");
    EXPECT_FALSE(player->model.rig->is_visible());

    const glm::mat3 basis = player->model.rig->global_transform().basis;
    glm::vec3 ahead = -basis[2];
    ahead.y = 0.0f;
    ahead = glm::normalize(ahead);
    auto* raptor = dynamic_cast<QNCreature*>(
        world()->spawn_creature("raptor", "forms_run_raptor", player->global_position() + ahead * 2.0f, -1, true));
    ASSERT_NE(raptor, nullptr);
    raptor->set_physics_process(false);
    frames(2);
    const double before = raptor->hp;
    player->stamina = 100.0;
    ASSERT_TRUE(player->attack());
    EXPECT_LT(raptor->hp, before) << "the bite lands";
    keep_frame("forms_run_bear_bite");

    ASSERT_NO_FATAL_FAILURE(choose("REVINO LA OM"));
    frames(5);
    EXPECT_EQ(engine::text_field(game->state, "v22_form"), "");
    EXPECT_EQ(QNV22Forms::worn_model(*player), nullptr);
    EXPECT_TRUE(player->model.rig->is_visible());
}

} // namespace
