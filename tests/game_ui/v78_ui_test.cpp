// QNV78UI: the PLAY ONLINE button of the pause screen and where playing online starts from.
#include <memory>

#include <gtest/gtest.h>

#include "engine/core/scene_tree.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "game/core/game.h"
#include "game/online/v44_rooms_standin.h"
#include "game/root/singletons.h"
#include "game/ui/ui.h"
#include "game/ui/v78_ui.h"
#include "tests/support/test_env.h"

using engine::Variant;

namespace {

// Checks both halves of playing online: the button placed in an open pause modal, and the play
// call, which closes the modal and hands the era of the last solo place to V44Rooms.
class V78UITest : public ::testing::Test {
protected:
    testing_env::UserDir user_dir;
    engine::SceneTree tree{engine::SceneTreeOptions{{}, true, std::make_shared<engine::ManualClock>()}};
    Game* game = nullptr;

    void SetUp() override {
        singletons::add_all(tree);
        game = tree.find<Game>();
    }
    QNUI* add_ui() { return tree.root()->add_new<QNUI>(); }
};

TEST_F(V78UITest, PlayOnlineIsALargeCyanButtonThatConnectsFromTheLastSoloPlace) {
    QNUI* ui = add_ui();
    auto* rooms = tree.add_autoload(std::make_unique<V44Rooms>());
    ui->open_modal("PAUZĂ", "", "pause");
    // The body is read after open_modal, because the button has to go into the column of the modal
    // just opened.
    engine::Node* column = ui->body.get();
    int pressed = 0;
    engine::Button* button = QNV78UI::online_button(*ui, column, [&] { ++pressed; });
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->name, "V78PlayOnline");
    EXPECT_EQ(button->get_text(), "PLAY ONLINE");
    EXPECT_EQ(button->get_custom_minimum_size(), glm::vec2(450.0f, 62.0f));
    EXPECT_NE(button->get_theme_stylebox("normal"), engine::Button().get_theme_stylebox("normal"));
    // Looking the button up through the column shows that it was really added there, and the press
    // must run the callback exactly once.
    engine::find_button_by_text(column, "PLAY ONLINE")->press();
    EXPECT_EQ(pressed, 1);

    // Era 3 stored as the last solo place has to arrive unchanged as the era of the single
    // recorded "play" request.
    game->state["v44_last_solo"] = Variant{{"era", 3}};
    QNV78UI::play(*ui);
    EXPECT_TRUE(ui->current_menu.empty());
    ASSERT_EQ(rooms->actions.size(), 1u);
    EXPECT_EQ(rooms->actions[0].action, "play");
    EXPECT_EQ(rooms->actions[0].era, 3);
}

} // namespace
