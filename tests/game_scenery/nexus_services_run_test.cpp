// The Nexus services as a solo player uses them: a tree with a display on the offscreen driver and the client's
// main scene on an injected clock. A new game walks back to the Nexus; at the STORAGE station the player deposits
// 10 wood through the modal's quantity field and the counts update, and at Dax's board an accepted contract is
// drawn again as "CLAIM REWARD"; a frame of each modal is kept.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/spin_box.h"
#include "game/core/localization.h"
#include "game/core/records.h"
#include "game/core/v32_profile.h"
#include "game/player/player.h"
#include "game/quests/v34_progress.h"
#include "game/ui/ui.h"
#include "game/world/world.h"
#include "tests/support/main_scene_run.h"

namespace {

constexpr int WIDTH = 320;
constexpr int HEIGHT = 240;

class NexusServicesRun : public testing_env::MainSceneRun {
protected:
    void SetUp() override { open_client("nexus services run", WIDTH, HEIGHT); }
    QNUI* ui() const { return dynamic_cast<QNUI*>(game->ui.get()); }
    const NodeEntry* entry(const std::string& type, int64_t service = -1) const {
        for (const NodeEntry& e : world()->interactables) {
            if (engine::text_field(e.data, "type") == type &&
                (service < 0 || engine::int_field(e.data, "service", -1) == service)) {
                return &e;
            }
        }
        return nullptr;
    }
    void stand_before(const NodeEntry& e) {
        world()->player->set_global_position(e.node->global_position() + glm::vec3(0.0f, 0.0f, 1.5f));
        // The nearest entry is looked for a few times a second.
        frames(30);
    }
    std::vector<std::string> texts(bool buttons) const {
        std::vector<std::string> out;
        for (const auto& child : ui()->body->get_children()) {
            if (buttons ? child->is<engine::Button>() : child->is<engine::Label>()) {
                out.push_back(engine::find<Localization>()->source_text(child.get()));
            }
        }
        return out;
    }
    engine::Button* button(const std::string& caption) const {
        for (const auto& child : ui()->body->get_children()) {
            if (auto* b = dynamic_cast<engine::Button*>(child.get());
                b != nullptr && engine::find<Localization>()->source_text(b) == caption) {
                return b;
            }
        }
        ADD_FAILURE() << "no button " << caption;
        return nullptr;
    }
};

TEST_F(NexusServicesRun, TheStorageTakesTenWoodAndTheBoardOffersTheClaim) {
    ASSERT_NE(world(), nullptr);
    ASSERT_TRUE(game->new_game());
    ui()->start_play();
    ASSERT_TRUE(finish_transfer());
    QNV32Profile::return_to_nexus(*game);
    ASSERT_TRUE(finish_transfer());
    ASSERT_EQ(world()->map_key, "nexus");
    game->state["inventory"]["wood"] = 12;

    const NodeEntry* storage = entry("v32_service", 3);
    ASSERT_NE(storage, nullptr);
    stand_before(*storage);
    world()->interact();
    ASSERT_EQ(ui()->current_menu, "v32_storage");
    auto* field = dynamic_cast<engine::SpinBox*>(ui()->body->find_child("Quantity_wood"));
    ASSERT_NE(field, nullptr);
    field->set_value(10.0);
    button("DEPUNE")->press();
    EXPECT_EQ(records::held(game->state, "wood"), 2);
    EXPECT_EQ(engine::int_field(game->state["personal_storage"], "wood"), 10);
    ASSERT_EQ(ui()->current_menu, "v32_storage");
    const std::string line = game->item_name("wood") + " • rucsac 2 / depozit 10";
    const std::vector<std::string> labels = texts(false);
    EXPECT_NE(std::find(labels.begin(), labels.end(), line), labels.end());
    frames(5);
    keep_frame("nexus_storage");
    ui()->clear_modal();

    const NodeEntry* board = entry("v34_board");
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(glm::dvec3(board->node->global_position()), glm::dvec3(glm::vec3(QNV34Progress::NEXUS_BOARD)));
    stand_before(*board);
    world()->interact();
    ASSERT_EQ(ui()->current_menu, "v34_contracts");
    ASSERT_FALSE(texts(true).empty());
    EXPECT_EQ(texts(true).front(), "ACCEPT CONTRACT");
    button("ACCEPT CONTRACT")->press();
    ASSERT_EQ(ui()->current_menu, "v34_contracts");
    EXPECT_EQ(texts(true).front(), "CLAIM REWARD");
    frames(5);
    keep_frame("nexus_contracts_board");
    ui()->clear_modal();
}

} // namespace
