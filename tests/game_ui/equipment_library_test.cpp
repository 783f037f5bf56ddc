// The equipment library's filters, pages and detail card, and the 3D inspection, in a headless tree with the
// game's services.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/label.h"
#include "game/arena/v10_arena_standin.h"
#include "game/core/localization.h"
#include "game/items/v15_equipment.h"
#include "game/items/v19_materials.h"
#include "game/ui/ui.h"
#include "game/ui/v19_ui.h"
#include "tests/game_ui/screen_nodes.h"
#include "tests/support/game_tree.h"

using engine::Variant;

namespace {

// Checks the equipment library by calling QNV19UI directly and reading the result back from the
// nodes under ui->body. SetUp starts the game tree, marks the game as started and opens a QNUI; a
// test then sets game->state where it matters, opens a page and finds its buttons, labels or grids
// by source text or node name. The expected rows are derived from the same catalogues the library
// lists, so they follow the data. Each lookup searches the body afresh, which matters because a
// press or a reopening may replace its nodes.
class LibraryTest : public testing_env::GameTreeTest {
protected:
    QNUI* ui = nullptr;
    Localization* loc = nullptr;

    void SetUp() override {
        // A fatal failure in the base fixture only returns from that function, so it is passed on
        // here before tree and game are used.
        ASSERT_NO_FATAL_FAILURE(GameTreeTest::SetUp());
        loc = tree.find<Localization>();
        game->started = true;
        QNV15Equipment::ensure(*game);
        open_ui({1280, 720});
    }
    // Replaces any earlier UI with one built for the given window. The step after queue_free lets
    // the old UI go before the new one enters, and the view size is set first so that the new UI
    // starts out at it.
    void open_ui(glm::ivec2 window) {
        if (ui != nullptr) {
            ui->queue_free();
            tree.step(0.016);
        }
        tree.set_view_size(window);
        ui = tree.root()->add_new<QNUI>();
        tree.step(0.016);
    }
    template <typename T> static void collect(engine::Node* node, std::vector<T*>& out) {
        screen_nodes::collect(node, out);
    }
    // Matches by source text through loc. The tests take the first match with at(0), which throws
    // when no button carries the text, so a missing button fails the test instead of being
    // dereferenced.
    std::vector<engine::Button*> buttons(const std::string& source) const {
        return screen_nodes::buttons(*loc, ui->body.get(), source);
    }
    bool has_label(const std::string& text) const { return screen_nodes::has_label(*loc, ui->body.get(), text); }
    // Null both when no node has the name at any depth and when the node found is not a grid.
    engine::GridContainer* grid(const std::string& name) const {
        return dynamic_cast<engine::GridContainer*>(ui->body->find_child(name, true));
    }
    // Keeps the catalogue's own iteration order, which the filter test compares exactly.
    std::vector<std::string> all_gear() const {
        std::vector<std::string> out;
        for (const auto& [id, row] : QNV15Equipment::catalog().items()) {
            out.push_back(id);
        }
        return out;
    }
    std::vector<std::string> all_weapons() const {
        std::vector<std::string> out;
        for (const auto& [id, row] : game->data["weapons"].items()) {
            out.push_back(id);
        }
        return out;
    }
};

TEST_F(LibraryTest, TheFiltersFollowCategoryRarityOwnershipAndPlainText) {
    const std::vector<std::string> gear = all_gear();
    const std::vector<std::string> weapons = all_weapons();
    std::vector<std::string> everything = gear;
    // Gear goes before weapons because the "all" category is expected in that order.
    everything.insert(everything.end(), weapons.begin(), weapons.end());
    std::vector<std::string> helmets;
    std::vector<std::string> rare;
    std::vector<std::string> leather;
    for (const auto& [id, row] : QNV15Equipment::catalog().items()) {
        if (engine::text_field(row, "slot") == "helmet") {
            helmets.push_back(id);
        }
        if (engine::text_field(row, "rarity") == "Rare") {
            rare.push_back(id);
        }
        if (QNV19Materials::family(row) == "leather") {
            leather.push_back(id);
        }
    }
    // With an empty list the loops over rare and leather further down would check nothing and
    // still pass.
    ASSERT_FALSE(rare.empty());
    ASSERT_FALSE(leather.empty());
    struct Case {
        const char* name;
        std::string category;
        std::string query;
        std::vector<std::string> rows;
    };
    const std::vector<Case> cases = {
        {"weapons only", "weapons", "", weapons},
        {"a slot lists its gear only", "helmet", "", helmets},
        {"all: gear then weapons, unsorted", "all", "", everything},
        {"a rarity in the text", "helmet", "  RARE ",
         [&] {
             std::vector<std::string> out;
             std::copy_if(helmets.begin(), helmets.end(), std::back_inserter(out),
                          [&](const std::string& id) { return std::count(rare.begin(), rare.end(), id) > 0; });
             return out;
         }()},
        {"nothing matches", "all", "zzz-no-such", {}},
        {"a pattern is plain text", "all", ".*", {}},
    };
    for (const Case& c : cases) {
        // Whole vectors are compared, so order and duplicates count as well as membership. The
        // query "  RARE " must find the rarity "Rare", which needs both trimming and case folding,
        // while ".*" must find nothing because it is not read as a pattern.
        EXPECT_EQ(QNV19UI::filtered(*game, c.category, "all", false, c.query), c.rows) << c.name;
    }
    // Checked in one direction only: every rare piece must be found, but other items may match too
    // if the word occurs elsewhere in their text.
    const auto found_rare = QNV19UI::filtered(*game, "all", "all", false, "rare");
    for (const std::string& id : rare) {
        EXPECT_NE(std::find(found_rare.begin(), found_rare.end(), id), found_rare.end()) << id;
    }
    const auto found_leather = QNV19UI::filtered(*game, "all", "all", false, "leather");
    for (const std::string& id : leather) {
        EXPECT_NE(std::find(found_leather.begin(), found_leather.end(), id), found_leather.end()) << id;
    }
    // The state now holds one weapon and no gear, so with the owned flag on the whole catalogue
    // shrinks to the bow.
    game->state["weapons"] = Variant::array({"bow"});
    game->state["v15_gear"] = Variant::object();
    EXPECT_EQ(QNV19UI::filtered(*game, "all", "all", true, ""), std::vector<std::string>{"bow"}) << "owned only";
    // Only the number of rows is compared here. A weapon without a rarity field counts as Common
    // and so stays out of the Epic rows.
    EXPECT_EQ(QNV19UI::filtered(*game, "weapons", "Epic", false, "").size(),
              static_cast<size_t>(std::count_if(weapons.begin(), weapons.end(), [&](const std::string& id) {
                  return engine::text_field(game->data["weapons"][id], "rarity", "Common") == "Epic";
              })));
}

TEST_F(LibraryTest, ASearchWithoutMatchesShowsAnEmptyPageAndDisablesPaging) {
    QNV19UI::library(*ui, "all", "all", false, "zzz-no-such");
    ASSERT_EQ(ui->current_menu, QNV19UI::MENU);
    EXPECT_TRUE(has_label("0 obiecte • pagina 1 / 1"));
    EXPECT_TRUE(has_label("Niciun obiect pentru aceste filtre."));
    EXPECT_TRUE(buttons("‹ PAGINA").at(0)->is_disabled());
    EXPECT_TRUE(buttons("PAGINA ›").at(0)->is_disabled());
    auto* detail = ui->body->find_child("V19Detail", true);
    ASSERT_NE(detail, nullptr);
    std::vector<engine::Label*> texts;
    collect(detail, texts);
    EXPECT_TRUE(texts.empty()) << "an empty detail card";
}

TEST_F(LibraryTest, APagePastTheEndIsClampedToTheLast) {
    const size_t rows = QNV19UI::filtered(*game, "all", "all", false, "").size();
    // Rounds up at twelve rows to a page: 24 rows give 35 / 12 = 2 pages, 25 rows give 36 / 12 =
    // 3.
    const int pages = static_cast<int>((rows + 11) / 12);
    // With a single page the back button would have nowhere to go, and the label expected after
    // the press would name page 0.
    ASSERT_GT(pages, 1);
    QNV19UI::library(*ui, "all", "all", false, "", 999);
    EXPECT_TRUE(
        has_label(std::to_string(rows) + " obiecte • pagina " + std::to_string(pages) + " / " + std::to_string(pages)));
    EXPECT_FALSE(buttons("‹ PAGINA").at(0)->is_disabled());
    EXPECT_TRUE(buttons("PAGINA ›").at(0)->is_disabled());
    buttons("‹ PAGINA").at(0)->press();
    EXPECT_TRUE(has_label(std::to_string(rows) + " obiecte • pagina " + std::to_string(pages - 1) + " / " +
                          std::to_string(pages)));
}

TEST_F(LibraryTest, EquippingFromTheCardClosesAndAnArenaMatchDisablesOnlyGearActions) {
    const std::string piece = QNV15Equipment::item_id(0, "helmet", "Common");
    // An entry under the piece's id makes it owned even at level 0, which the owned-only page
    // below relies on.
    game->state["v15_gear"] = Variant{{piece, 0}};
    auto* arena = tree.find<V10Arena>();
    ASSERT_NE(arena, nullptr);
    struct Case {
        bool arena;
        bool gear_off;
    };
    for (const Case& c : {Case{false, false}, Case{true, true}}) {
        // The flag is set by hand, so no match has to be started.
        arena->local_active = c.arena;
        QNV19UI::library(*ui, "helmet", "all", true, "", 0, piece);
        ASSERT_FALSE(buttons("ECHIPEAZĂ").empty() && buttons("ECHIPAT ✓").empty());
        // The caption depends on whether the piece is already worn, so either button is accepted
        // and only its disabled state is compared.
        engine::Button* equip = buttons("ECHIPEAZĂ").empty() ? buttons("ECHIPAT ✓").at(0) : buttons("ECHIPEAZĂ").at(0);
        EXPECT_EQ(equip->is_disabled(), c.gear_off) << c.arena;
        // Demands a disabled upgrade only during a match; outside one, either state passes.
        EXPECT_TRUE(buttons("UPGRADE +1").at(0)->is_disabled() || !c.arena);
        game->state["weapons"] = Variant::array({"sword", "bow"});
        QNV19UI::library(*ui, "weapons", "all", true, "", 0, "bow");
        EXPECT_FALSE(buttons("ECHIPEAZĂ ARMA").at(0)->is_disabled()) << "the weapon stays equippable";
    }
    // The last case left the match flag on, which would keep the equip button disabled for the
    // press below.
    arena->local_active = false;
    QNV19UI::library(*ui, "helmet", "all", true, "", 0, piece);
    buttons("ECHIPEAZĂ").at(0)->press();
    EXPECT_EQ(ui->current_menu, "");
    EXPECT_EQ(engine::text_field(game->state["v15_equipped"], "helmet"), piece);
}

TEST_F(LibraryTest, TheGridTakesThreeColumnsFromAWideRootAndTheSplitStacksWhenNarrow) {
    struct Case {
        glm::ivec2 window;
        int grid_columns;
        int split_columns;
    };
    for (const Case& c : {Case{{1280, 720}, 2, 2}, Case{{1600, 900}, 3, 2}, Case{{720, 1280}, 2, 1}}) {
        open_ui(c.window);
        QNV19UI::library(*ui, "all", "all", false);
        // The columns are judged by the root's laid-out width, not by the window's: from 1450 the
        // item grid has three columns, and below 1000 the split falls to one.
        const float width = ui->root->get_size().x;
        ASSERT_NE(grid("V19Grid"), nullptr);
        EXPECT_EQ(grid("V19Grid")->columns(), width >= 1450.0f ? 3 : 2) << width;
        EXPECT_EQ(grid("V19LibrarySplit")->columns(), width < 1000.0f ? 1 : 2) << width;
    }
    open_ui({1280, 720});
    QNV19UI::library(*ui, "all", "all", false);
    tree.set_view_size({720, 1280});
    // The page stays open while the view changes, so the split has to be updated in place by
    // layout_hud.
    ui->layout_hud();
    tree.step(0.016);
    EXPECT_EQ(grid("V19LibrarySplit")->columns(), ui->root->get_size().x < 1000.0f ? 1 : 2)
        << "the split turns without reopening";
}

TEST_F(LibraryTest, TheCornerPlusOpensTheInspectionAndItsBackLeadsToTheLibraryAtTheSlot) {
    const std::string piece = QNV15Equipment::item_id(0, "boots", "Common");
    QNV19UI::library(*ui, "boots", "all", false, "", 0, piece);
    buttons("+").at(0)->press();
    ASSERT_EQ(ui->current_menu, QNV19UI::INSPECT_MENU);
    buttons("‹ GARDEROBĂ").at(0)->press();
    EXPECT_EQ(ui->current_menu, QNV19UI::MENU);
    EXPECT_EQ(loc->source_text(buttons("TOT CATALOGUL").at(0)), "TOT CATALOGUL") << "owned only is off";
    // Opened directly for a character instead of from a library page, the same back button leads
    // to the profile.
    QNV19UI::inspect(*ui, "hero_male");
    buttons("‹ GARDEROBĂ").at(0)->press();
    EXPECT_EQ(ui->current_menu, "v16_profile");
}

} // namespace
