// The journal: the academy quest rows, the coast adventure row, the runes, the tracking switch, the time links
// and the arenas, built from laid states in a headless tree.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "game/core/localization.h"
#include "game/creatures/academy.h"
#include "game/ui/ui.h"
#include "game/world/world.h"
#include "tests/support/game_tree.h"

using engine::Variant;

namespace {

// Lays quest, rune and adventure states straight into the game's state, opens the journal through
// QNUI and reads the result back from the labels and buttons under its modal. SetUp readies the
// tree, the idle world and the UI. The count and buttons helpers both walk the modal through
// collect, and the tests compare source texts. State has to be laid before show_journal, since the
// tests check the rows right after that call.
class JournalScreenTest : public testing_env::GameTreeTest {
protected:
    QNUI* ui = nullptr;
    Localization* loc = nullptr;
    int changes = 0;

    void SetUp() override {
        // A failed ASSERT in the base SetUp only returns from that function, so this wrapper is
        // what stops the code below from using a half-built fixture.
        ASSERT_NO_FATAL_FAILURE(GameTreeTest::SetUp());
        loc = tree.find<Localization>();
        testing_env::add_idle_world(tree);
        ui = tree.root()->add_new<QNUI>();
        tree.step(0.016);
        game->started = true;
        // Connected after the first step, so changes leaves out whatever was emitted while the UI
        // started up.
        game->changed.connect([this] { ++changes; });
    }
    // Walks depth first, a parent before its children, so matches come out in tree order. A null
    // node adds nothing, which makes count return 0 when there is no modal.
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
    // The whole source text must match: "Runa pădurii" would not count a label reading "Runa
    // pădurii ✓".
    size_t count(const std::string& text) const {
        std::vector<engine::Node*> all;
        collect(ui->modal.get(), all);
        return static_cast<size_t>(
            std::count_if(all.begin(), all.end(), [&](engine::Node* n) { return loc->source_text(n) == text; }));
    }
    std::vector<engine::Button*> buttons(const std::string& source) const {
        std::vector<engine::Node*> all;
        collect(ui->modal.get(), all);
        std::vector<engine::Button*> out;
        for (engine::Node* n : all) {
            if (auto* b = dynamic_cast<engine::Button*>(n); b != nullptr && loc->source_text(b) == source) {
                out.push_back(b);
            }
        }
        return out;
    }
};

TEST_F(JournalScreenTest, ListsTheQuestsRunesLinksAndArenasAsTheSaveHoldsThem) {
    game->state["era"] = 0;
    // The first number is the era and the second the rune, so with era 0 only this flag earns a ✓
    // below.
    game->state["flags"]["v6_rune_0_1"] = true;
    game->state["flags"]["v6_rune_1_0"] = true;
    game->state["temporal"] = Variant{{"seed", true}};
    game->state["quests"] = Variant{{"arena_2", true}};
    ui->show_journal();
    EXPECT_EQ(ui->current_menu, "journal");
    EXPECT_EQ(count("JURNALUL TIMPULUI"), 1u);
    for (const auto& quest : QNAcademy::QUESTS) {
        EXPECT_EQ(count(std::string(quest.title)), 1u) << quest.title;
    }
    EXPECT_EQ(count("AVENTURA COASTEI"), 1u);
    EXPECT_EQ(count("Revino în epoca ta pentru misiunile campaniei."), 1u) << "no coast adventure in this world";
    EXPECT_EQ(count("Runa ascunsă"), 1u) << "rune 0 of era 0 is not found (era 1's is)";
    EXPECT_EQ(count("Runa pădurii ✓"), 1u);
    EXPECT_EQ(count("Runa străjerilor"), 1u);
    const auto done = buttons("FĂCUT ✓");
    // An ASSERT, because done[0] would be out of range on an empty list.
    ASSERT_EQ(done.size(), 1u);
    EXPECT_TRUE(done[0]->is_disabled());
    const auto todo = buttons("REALIZEAZĂ");
    ASSERT_EQ(todo.size(), 2u);
    EXPECT_TRUE(todo[0]->is_disabled() && todo[1]->is_disabled()) << "no link builder in this world";
    EXPECT_EQ(count("CÂȘTIGATĂ ✓"), 1u);
    EXPECT_EQ(count("3 valuri • 150 monede și 8 cristale"), 2u);
}

TEST_F(JournalScreenTest, TheTrackingButtonFlipsTheAdventureSavesAndCloses) {
    struct Case {
        bool tracked;
        const char* caption;
    };
    // The caption names what a press switches to: tracked false offers the coast adventure, and
    // pressing it must leave tracked true.
    for (const Case c : {Case{false, "URMĂREȘTE AVENTURA COASTEI"}, Case{true, "URMĂREȘTE POVESTEA PRINCIPALĂ"}}) {
        SCOPED_TRACE(c.caption);
        game->state["adventure"] = Variant{{"tracked", c.tracked}};
        // The counter runs on across both cases, so each press is measured from its own starting
        // value.
        const int before = changes;
        ui->show_journal();
        const auto track = buttons(c.caption);
        ASSERT_EQ(track.size(), 1u);
        track[0]->press();
        EXPECT_EQ(engine::bool_field(engine::field(game->state, "adventure"), "tracked"), !c.tracked);
        EXPECT_EQ(changes, before + 1);
        EXPECT_TRUE(game->has_save());
        EXPECT_EQ(ui->current_menu, "");
    }
}

} // namespace
