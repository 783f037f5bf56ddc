// The Astral University's lessons and the academy quest dialog, pressed through their buttons in a headless
// tree with the game's services.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "game/core/localization.h"
#include "game/creatures/academy.h"
#include "game/creatures/magic.h"
#include "game/items/v151_progress.h"
#include "game/player/player.h"
#include "game/ui/ui.h"
#include "game/world/world.h"
#include "tests/support/game_tree.h"

using engine::Variant;

namespace {

// Walks the QNUI screens by text: a test opens a screen, looks up a label or button in the current
// modal by its source text, presses it, then reads the modal, current_menu and game->state. SetUp
// builds the world, the player and the interface in that order and takes one step before it marks
// the game started. Tests write progress straight into game->state and then show the screen again.
// Lookups gather the modal's nodes anew at each call, so a rebuilt screen is read as it now
// stands.
class UniversityScreensTest : public testing_env::GameTreeTest {
protected:
    QNUI* ui = nullptr;
    Localization* loc = nullptr;
    QNPlayer* player = nullptr;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GameTreeTest::SetUp());
        loc = tree.find<Localization>();
        QNWorld* world = testing_env::add_idle_world(tree);
        player = world->add_new<QNPlayer>();
        world->player = player;
        player->set_global_position(QNAcademy::POSITION);
        ui = tree.root()->add_new<QNUI>();
        tree.step(0.016);
        game->started = true;
    }
    // Goes depth first, parents before children, and keeps labels and buttons only. A null node
    // ends the walk, so with no modal open the result is an empty list.
    void collect(engine::Node* node, std::vector<engine::Node*>& out) const {
        if (node == nullptr) {
            return;
        }
        if (dynamic_cast<engine::Label*>(node) != nullptr || dynamic_cast<engine::Button*>(node) != nullptr) {
            out.push_back(node);
        }
        for (const auto& child : node->get_children()) {
            collect(child.get(), out);
        }
    }
    std::vector<std::string> texts() const {
        std::vector<engine::Node*> all;
        collect(ui->modal.get(), all);
        std::vector<std::string> out;
        for (engine::Node* n : all) {
            out.push_back(loc->source_text(n));
        }
        return out;
    }
    bool shows(const std::string& text) const {
        const auto all = texts();
        return std::find(all.begin(), all.end(), text) != all.end();
    }
    // Returns the first button with this source text and passes over labels that read the same. It
    // gives null when there is none, so check the result before a press wherever the button may be
    // absent.
    engine::Button* button(const std::string& source) const {
        std::vector<engine::Node*> all;
        collect(ui->modal.get(), all);
        for (engine::Node* n : all) {
            if (auto* b = dynamic_cast<engine::Button*>(n); b != nullptr && loc->source_text(b) == source) {
                return b;
            }
        }
        return nullptr;
    }
    // Row numbers start at 1 while ORDER starts at 0, so the row "1." carries the name of
    // ORDER[0]. The name is read from the SPELLS table, so renaming a spell there needs no change
    // in the tests.
    static std::string spell_name(size_t i) {
        return engine::text_field(engine::field(QNMagic::SPELLS, std::string(QNAcademy::ORDER[i])), "name");
    }
};

TEST_F(UniversityScreensTest, LessonRowsTickTheTaughtSpellsAndTheButtonStopsAfterTheSeventh) {
    struct Case {
        int learned;
        bool disabled;
    };
    for (const Case c : {Case{0, false}, Case{3, false}, Case{7, true}}) {
        SCOPED_TRACE(c.learned);
        game->state["learned_spells"] = c.learned;
        ui->show_university();
        EXPECT_EQ(ui->current_menu, "university");
        engine::Button* next = button("ÎNVAȚĂ LECȚIA URMĂTOARE");
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->is_disabled(), c.disabled);
        for (size_t i = 0; i < QNAcademy::ORDER.size(); ++i) {
            // With 3 lessons learned, indices 0 to 2 are ticked, which are rows 1 to 3, and row 4
            // must appear without the tick.
            const bool taught = static_cast<int>(i) < c.learned;
            EXPECT_TRUE(shows(std::to_string(i + 1) + ". " + spell_name(i) + (taught ? " ✓" : ""))) << i;
        }
    }
    // Read while the screen for 7 learned lessons is still open, so the lesson conditions stay
    // listed after they have been met.
    EXPECT_TRUE(shows("Prima lecție este gratuită la profesor."));
    EXPECT_TRUE(
        shows("Exersează lecția anterioară. Adu: " + QNV151Progress::cost_text(*game, QNV151Progress::lesson_cost(1))));
}

TEST_F(UniversityScreensTest, TheFirstLessonIsLearnedFromItsButtonAndTheScreenReopens) {
    game->state["learned_spells"] = 0;
    ui->show_university();
    button("ÎNVAȚĂ LECȚIA URMĂTOARE")->press();
    // No tree step lies between the press and these checks, so the lesson and the reopened screen
    // must both be finished within the press itself.
    EXPECT_EQ(QNAcademy::learned(game->state), 1);
    EXPECT_EQ(ui->current_menu, "university");
    EXPECT_TRUE(shows("1. " + spell_name(0) + " ✓"));
}

TEST_F(UniversityScreensTest, TheQuestDialogAcceptsThenChecksAndEndsDisabled) {
    ui->show_university();
    button("MISIUNEA ARHIVARULUI")->press();
    EXPECT_EQ(ui->current_menu, "v7_quest");
    EXPECT_TRUE(shows(std::string(QNAcademy::QUESTS[0].npc)));
    EXPECT_TRUE(shows("Recompensă × 3"));
    engine::Button* accept = button("ACCEPTĂ");
    ASSERT_NE(accept, nullptr);
    accept->press();
    engine::Button* check = button("PREDARE / VERIFICĂ");
    ASSERT_NE(check, nullptr);
    EXPECT_FALSE(check->is_disabled());

    // Marks the quest done directly in the state, without meeting its goal, and shows the dialog
    // again so that its button is built from the new value.
    game->state["v7_quests"]["0"]["done"] = true;
    ui->show_v7_quest(0);
    engine::Button* done = button("ÎNCHEIATĂ ✓");
    ASSERT_NE(done, nullptr);
    EXPECT_TRUE(done->is_disabled());
}

TEST_F(UniversityScreensTest, AQuestIndexOutsideTheTableOpensNothing) {
    for (const int index : {-1, 12, 1000}) {
        // Nothing else is opened in this test, so an empty current_menu means that the call
        // returned without opening a dialog.
        ui->show_v7_quest(index);
        EXPECT_EQ(ui->current_menu, "") << index;
    }
}

} // namespace
