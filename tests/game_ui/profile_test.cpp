// The explorer profile and its six tabs, the equipment overview and the character development screen, built
// headless from laid states and pressed through their buttons.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/label.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/style_box.h"
#include "game/arena/v10_arena_standin.h"
#include "game/arena/v15_leaderboard_standin.h"
#include "game/arena/v60_arena_hud_standin.h"
#include "game/battle/v49_battle_standin.h"
#include "game/core/localization.h"
#include "game/core/records.h"
#include "game/courses/v25_sky_standin.h"
#include "game/items/v151_progress.h"
#include "game/items/v15_equipment.h"
#include "game/items/v15_scorecard_standin.h"
#include "game/quests/v15_quests.h"
#include "game/quests/v18_content.h"
#include "game/raids/v18_raid_standin.h"
#include "game/server_ops/v67_scorecards_standin.h"
#include "game/ui/item_preview.h"
#include "game/ui/ui.h"
#include "game/ui/v15_character.h"
#include "game/ui/v16_profile.h"
#include "game/ui/v16_ui.h"
#include "game/ui/v19_ui.h"
#include "tests/support/game_tree.h"

using engine::Variant;

namespace {

// Builds the profile, equipment overview and character screens without drawing them, then reads
// their node trees and presses their buttons. A test lays game->state or the static scorecard
// data, opens a screen, and finds labels and buttons under ui->body by their source text. Screens
// read the state when they are built, so a test that changes it opens the screen again. A press
// may also rebuild the body, so widgets are looked up afresh after one.
class ProfileTest : public testing_env::GameTreeTest {
protected:
    QNUI* ui = nullptr;
    Localization* loc = nullptr;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GameTreeTest::SetUp());
        loc = tree.find<Localization>();
        ASSERT_NE(loc, nullptr);
        // These two are static and outlive the fixture, so each test begins by emptying what an
        // earlier one may have left.
        QNV15Scorecard::card_fields = Variant::object();
        QNV15Scorecard::achievement_rows = Variant::array();
        open_ui({1280, 720});
        game->started = true;
    }
    void open_ui(glm::ivec2 window) {
        if (ui != nullptr) {
            ui->queue_free();
            // queue_free only marks the old UI, and the step carries the removal out. Without it
            // two QNUI nodes would be in the tree at once.
            tree.step(0.016);
        }
        // Set before the new UI is created, so its layout starts from this window size.
        tree.set_view_size(window);
        ui = tree.root()->add_new<QNUI>();
        tree.step(0.016);
    }

    // Walks depth first and takes a parent before its children, so hits come in tree order. Tests
    // that pick a button by index rely on this. The node must not be null.
    template <typename T> static void collect(engine::Node* node, std::vector<T*>& out) {
        if (auto* hit = dynamic_cast<T*>(node)) {
            out.push_back(hit);
        }
        for (const auto& child : node->get_children()) {
            collect(child.get(), out);
        }
    }
    // A null under means the whole body, not an empty result, so a lookup that misses widens the
    // search.
    template <typename T> std::vector<T*> all(engine::Node* under = nullptr) const {
        std::vector<T*> out;
        collect(under != nullptr ? under : ui->body.get(), out);
        return out;
    }
    // Matches the whole source text, so captions are written here in the source language whatever
    // locale is shown.
    std::vector<engine::Button*> buttons(const std::string& source, engine::Node* under = nullptr) const {
        std::vector<engine::Button*> out;
        for (engine::Button* b : all<engine::Button>(under)) {
            if (loc->source_text(b) == source) {
                out.push_back(b);
            }
        }
        return out;
    }
    std::vector<std::string> texts(engine::Node* under = nullptr) const {
        std::vector<std::string> out;
        for (engine::Label* l : all<engine::Label>(under)) {
            out.push_back(loc->source_text(l));
        }
        return out;
    }
    bool shows(const std::string& text, engine::Node* under = nullptr) const {
        const auto lines = texts(under);
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    }
    // For lines whose tail depends on game data: the test fixes only the beginning and counts the
    // labels that start with it.
    size_t count_starting(const std::string& head, engine::Node* under = nullptr) const {
        const auto lines = texts(under);
        return static_cast<size_t>(
            std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(head); }));
    }
    std::string tab() const {
        // Gives an empty string when another menu is open, so a comparison fails there instead of
        // reading a tab from the wrong modal.
        return ui->current_menu == "v16_profile" ? engine::to_text(ui->modal->get_meta("v16_tab")) : "";
    }
    engine::GridContainer* grid(const char* name) const {
        return dynamic_cast<engine::GridContainer*>(ui->body->find_child(name));
    }
    static bool primary(engine::Button* b) { return engine::to_bool(b->get_meta("primary")); }
};

TEST_F(ProfileTest, TheFrameHoldsSixTabsAndEachReopensTheProfileThere) {
    QNV16UI::profile(*ui, "skills");
    ASSERT_EQ(ui->current_menu, "v16_profile");
    EXPECT_EQ(tab(), "skills");
    engine::GridContainer* tabs = grid("V16Tabs");
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->columns(), 6) << "six in a row on a wide screen";
    const auto presses = all<engine::Button>(tabs);
    ASSERT_EQ(presses.size(), QNV16UI::TABS.size());
    for (size_t i = 0; i < presses.size(); ++i) {
        EXPECT_EQ(loc->source_text(presses[i]), QNV16UI::TABS[i].label);
        EXPECT_EQ(primary(presses[i]), QNV16UI::TABS[i].id == "skills") << QNV16UI::TABS[i].id;
    }
    for (size_t i = 0; i < QNV16UI::TABS.size(); ++i) {
        // The tab grid is fetched again on every turn, because the previous press reopened the
        // profile and built new buttons.
        all<engine::Button>(grid("V16Tabs")).at(i)->press();
        EXPECT_EQ(tab(), QNV16UI::TABS[i].id);
    }
    // An unknown tab id falls back to the equipment tab.
    QNV16UI::profile(*ui, "no_such_tab");
    EXPECT_EQ(tab(), "equipment");
}

TEST_F(ProfileTest, NarrowerThan800TheTabsAndTheScorecardTakeFewerColumns) {
    struct Case {
        glm::ivec2 window;
        int tabs;
        int scorecard;
    };
    for (const Case& c : {Case{{1280, 720}, 6, 4}, Case{{720, 1280}, 3, 2}}) {
        open_ui(c.window);
        QNV16UI::profile(*ui, "score");
        ASSERT_NE(grid("V16Tabs"), nullptr);
        EXPECT_EQ(grid("V16Tabs")->columns(), c.tabs) << c.window.x;
        ASSERT_NE(grid("V16Scorecard"), nullptr);
        EXPECT_EQ(grid("V16Scorecard")->columns(), c.scorecard) << c.window.x;
        // The body grid keeps two columns at both widths; only the tabs and the scorecard narrow.
        EXPECT_EQ(grid("V16Body")->columns(), 2);
    }
}

TEST_F(ProfileTest, TheScoreTabOpensWithTheProgressPanel) {
    struct Case {
        int64_t level;
        int64_t xp;
        const char* line;
        bool bar;
    };
    // At level 99 there is no next level, so the panel shows the maximum and no bar. At level 1
    // the text is checked only up to the slash, which leaves the threshold to the game's data.
    for (const Case& c : {Case{99, 1008000, "MAX LEVEL • Veteran", false}, Case{1, 40, "XP 40 / ", true}}) {
        game->state["level"] = c.level;
        game->state["xp"] = c.xp;
        QNV16UI::profile(*ui, "score");
        engine::Node* panel = ui->body->find_child("V47Progress");
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(count_starting(c.line, panel), 1u) << c.level;
        EXPECT_EQ(panel->find_child("V47XpBar") != nullptr, c.bar) << c.level;
        const auto& children = ui->body->get_children();
        // Both searches run over the same list of children, so comparing the iterators compares
        // the order on screen. The panel and the scorecard are looked for as direct children of
        // the body.
        const auto at =
            std::find_if(children.begin(), children.end(), [panel](const auto& child) { return child.get() == panel; });
        const auto scorecard = std::find_if(children.begin(), children.end(),
                                            [this](const auto& child) { return child.get() == grid("V16Scorecard"); });
        EXPECT_LT(at, scorecard) << "the panel comes first";
    }
}

TEST_F(ProfileTest, TheArenaScoreboardButtonShowsOnlyWhileTheBattleViewHoldsAnArena) {
    auto* battle = &tree.service<V49Battle>();
    // The counter is static and may already be above zero, so the press is checked as a
    // difference.
    const int opened = QNV60ArenaHUD::scorecards_opened;
    // A missing arena, an empty one and a null one all count as no arena.
    for (const Variant& view :
         {Variant::object(), Variant{{"arena", Variant::object()}}, Variant{{"arena", nullptr}}}) {
        battle->view = view;
        QNV16UI::profile(*ui, "score");
        EXPECT_TRUE(buttons("ARENA SCOREBOARD").empty()) << view.dump();
    }
    battle->view = Variant{{"arena", {{"phase", "playing"}}}};
    QNV16UI::profile(*ui, "score");
    const auto found = buttons("ARENA SCOREBOARD", ui->body->find_child("V47Progress"));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(primary(found[0]));
    found[0]->press();
    EXPECT_EQ(QNV60ArenaHUD::scorecards_opened, opened + 1);
}

TEST_F(ProfileTest, TheScorecardTilesShowTheStateAndTheSaveButtonTheMode) {
    QNV15Scorecard::card_fields =
        Variant{{"score", 1234}, {"level", 7}, {"missions", 12}, {"kills", 40}, {"seconds", 185}};
    // Three achievements exist and only "b" is earned below, which gives the "1 / 3" tile. The two
    // companions give "2 / 5" in the same way.
    QNV15Scorecard::achievement_rows =
        Variant::array({Variant{{"id", "a"}}, Variant{{"id", "b"}}, Variant{{"id", "c"}}});
    game->state["v15_achievements"] = Variant::array({"b"});
    game->state["companions"] = Variant::array({"raptor", "dog"});
    game->state["v16_stats"] = Variant{{"parries", 3}, {"blocks", 4}, {"dodges", 5}, {"gear_drops", 6}, {"bosses", 2}};
    QNV16UI::profile(*ui, "score");
    engine::Node* tiles = grid("V16Scorecard");
    for (const char* value : {"1234", "7", "12 / 30", "1 / 3", "40", "3", "2 / 5"}) {
        EXPECT_TRUE(shows(value, tiles)) << value;
    }
    // The five v16_stats counters are looked up in the V16Body grid, apart from the tiles above.
    for (const char* value : {"3", "4", "5", "6", "2"}) {
        EXPECT_TRUE(shows(value, grid("V16Body"))) << value;
    }
    const int saves = QNV67Scorecards::menu_saves;
    ASSERT_EQ(buttons("SALVEAZĂ SCORECARD").size(), 1u);
    // In solo play only the plain save caption is offered, not the one with the portrait.
    EXPECT_TRUE(buttons("SAVE SCORECARD + PORTRAIT").empty());
    buttons("SALVEAZĂ SCORECARD")[0]->press();
    EXPECT_EQ(QNV67Scorecards::menu_saves, saves + 1);
    buttons("MISIUNI ȘI MENTORI").at(0)->press();
    EXPECT_EQ(ui->current_menu, "v15_character");
}

TEST_F(ProfileTest, TrophiesTickTheEarnedOnes) {
    QNV15Scorecard::achievement_rows = Variant::array({
        Variant{{"id", "first"}, {"title", "Primul pas"}, {"description", "d1"}, {"points", 10}},
        Variant{{"id", "second"}, {"title", "Al doilea"}, {"description", "d2"}, {"points", 25}},
    });
    // Earned achievements are matched by id, so the second row gets the tick although it is the
    // only id in the list.
    game->state["v15_achievements"] = Variant::array({"second"});
    QNV16UI::profile(*ui, "achievements");
    EXPECT_TRUE(shows("1 / 2 realizări"));
    EXPECT_TRUE(shows("○ Primul pas  +10"));
    EXPECT_TRUE(shows("✓ Al doilea  +25"));
}

class CompanionsTabTest : public ProfileTest {
protected:
    // Gives null when the companion has no card. Passing that on to buttons() or shows() would
    // search the whole body.
    engine::Node* card_of(const std::string& kind) const { return ui->body->find_child("V16Companion_" + kind); }
};

TEST_F(CompanionsTabTest, EvolutionAndRelicsFollowOwnershipAndLevel) {
    game->state["companions"] = Variant::array({"raptor", "tiger"});
    // Level 5 is the top, so the raptor gets neither a button nor an evolution line, while the
    // tiger at 2 is offered level 3.
    game->state["v16_pet_levels"] = Variant{{"raptor", 5}, {"tiger", 2}};
    // Relic keys count from 0 and the labels from 1. Holding 0 and 2 ticks "Relicva 1" and
    // "Relicva 3" and leaves "Relicva 2" open, which is the j == 1 case below.
    game->state["inventory"] = Variant{{"secret_dragon_0", 1}, {"secret_dragon_2", 1}};
    QNV16UI::profile(*ui, "companions");
    ASSERT_NE(card_of("raptor"), nullptr);
    EXPECT_TRUE(buttons("EVOLUEAZĂ LA 6", card_of("raptor")).empty()) << "at level 5 nothing more";
    EXPECT_EQ(count_starting("Evoluție: ", card_of("raptor")), 0u);
    EXPECT_EQ(buttons("EVOLUEAZĂ LA 3", card_of("tiger")).size(), 1u);
    EXPECT_EQ(count_starting("Evoluție: ", card_of("tiger")), 1u);
    // A companion already owned lists no relics; those belong to one still to be tamed.
    EXPECT_EQ(count_starting("Relicva", card_of("tiger")), 0u);

    const auto& places = QNV151Progress::SECRET_PLACES[2];
    const std::string era(QNV15Equipment::ERA_NAMES[2]);
    for (int j = 0; j < 3; ++j) {
        const std::string mark = j == 1 ? "○ " : "✓ ";
        const std::string line = mark + "Relicva " + std::to_string(j + 1) + " • (" + std::to_string(places[j][0]) +
                                 ", " + std::to_string(places[j][1]) + ") • " + era;
        EXPECT_TRUE(shows(line, card_of("dragon"))) << line;
    }
    // The tame button is present even though one of the three relics is missing.
    EXPECT_EQ(buttons("ÎMBLÂNZEȘTE", card_of("dragon")).size(), 1u);
    EXPECT_EQ(buttons("CHEAMĂ", card_of("raptor")).size(), 1u);
}

TEST_F(CompanionsTabTest, OnlineTheCallTameAndEvolveButtonsAreDisabled) {
    game->state["companions"] = Variant::array({"tiger"});
    game->state["v16_pet_levels"] = Variant{{"tiger", 2}};
    ASSERT_NO_FATAL_FAILURE(go_online());
    QNV16UI::profile(*ui, "companions");
    for (const char* caption : {"CHEAMĂ", "ÎMBLÂNZEȘTE", "EVOLUEAZĂ LA 3"}) {
        const auto found = buttons(caption);
        // Without this check the loop below would pass when no button with the caption exists.
        ASSERT_FALSE(found.empty()) << caption;
        for (engine::Button* b : found) {
            EXPECT_TRUE(b->is_disabled()) << caption;
        }
    }
}

TEST_F(CompanionsTabTest, RestingClearsTheActiveCompanionAndRebuilds) {
    game->state["companions"] = Variant::array({"tiger"});
    game->state["companion"] = "tiger";
    QNV16UI::profile(*ui, "companions");
    ASSERT_EQ(buttons("ODIHNEȘTE COMPANIONUL").size(), 1u);
    buttons("ODIHNEȘTE COMPANIONUL")[0]->press();
    // The press clears the field and rebuilds the same tab. With no active companion left, the
    // rest button is gone.
    EXPECT_EQ(engine::text_field(game->state, "companion"), "");
    EXPECT_EQ(tab(), "companions");
    EXPECT_TRUE(buttons("ODIHNEȘTE COMPANIONUL").empty());
}

TEST_F(ProfileTest, TheSkillsTabMarksLearnedAndDisabledSkills) {
    // A skill without an "enabled" entry counts as enabled. The one set to false keeps its place
    // in the list but has "V20+" added to its description.
    game->data["skills"] = Variant::array({
        Variant{{"id", "damage"}, {"name", "Forță"}, {"description", "+10"}},
        Variant{{"id", "astral"}, {"name", "Astral"}, {"description", "Zbor"}, {"enabled", false}},
    });
    game->state["skills"] = Variant::array({"damage"});
    game->state["points"] = 4;
    QNV16UI::profile(*ui, "skills");
    EXPECT_TRUE(shows("4 puncte disponibile"));
    EXPECT_TRUE(shows("✓ Forță"));
    EXPECT_TRUE(shows("○ Astral"));
    EXPECT_TRUE(shows("+10"));
    EXPECT_TRUE(shows("Zbor • V20+"));
    buttons("DEZVOLTĂ APTITUDINILE").at(0)->press();
    EXPECT_EQ(ui->current_menu, "skills");
}

// Adds the leaderboard to the tree and gives the arena a known own id, so comparison rows can be
// told apart as the player's or someone else's.
class CompareTabTest : public ProfileTest {
protected:
    V15Leaderboard* board = nullptr;
    V10Arena* arena = nullptr;
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ProfileTest::SetUp());
        board = tree.add_autoload(std::make_unique<V15Leaderboard>());
        // The shell listens to the board it finds when it enters the tree.
        open_ui({1280, 720});
        arena = tree.find<V10Arena>();
        ASSERT_NE(board, nullptr);
        ASSERT_NE(arena, nullptr);
        board->rows = Variant::array();
        arena->my_id = "abcd1234";
    }
    // The title lines of the rows, as shown.
    std::vector<std::string> titles() const {
        std::vector<std::string> out;
        for (engine::Label* l : all<engine::Label>()) {
            // Reads the text as shown instead of the source text, so a translated player name
            // would be noticed. Row titles are recognised by their leading "#".
            if (l->get_text().starts_with("#")) {
                out.push_back(l->get_text());
            }
        }
        return out;
    }
};

TEST_F(CompareTabTest, RowsShowTheirShareAndTheDifferenceToTheOwnRow) {
    // The win share is whole percent: 3 of 4 gives 75, 1 of 3 gives 33, and no matches gives 0
    // without a division. The differences are taken from the own score of 100, so 150 reads +50
    // and 80 reads -20.
    board->rows = Variant::array({
        Variant{{"id", "zzzz9999"},
                {"name", "Ana"},
                {"rank", 1},
                {"score", 150},
                {"wins", 3},
                {"matches", 4},
                {"kills", 9}},
        Variant{
            {"id", "abcd1234"}, {"name", "Eu"}, {"rank", 2}, {"score", 100}, {"wins", 0}, {"matches", 0}, {"kills", 0}},
        Variant{
            {"id", "yyyy8888"}, {"name", "Dan"}, {"rank", 3}, {"score", 80}, {"wins", 1}, {"matches", 3}, {"kills", 2}},
    });
    QNV16UI::profile(*ui, "compare");
    EXPECT_EQ(titles(),
              (std::vector<std::string>{"#1  Ana • 150 puncte", "#2  Eu (TU) • 100 puncte", "#3  Dan • 80 puncte"}));
    EXPECT_TRUE(shows("3 victorii / 4 meciuri • 75% • 9 eliminări"));
    EXPECT_TRUE(shows("0 victorii / 0 meciuri • 0% • 0 eliminări")) << "no matches: a 0 % share";
    EXPECT_TRUE(shows("1 victorii / 3 meciuri • 33% • 2 eliminări"));
    EXPECT_TRUE(shows("Diferență față de tine: +50 puncte"));
    EXPECT_TRUE(shows("Diferență față de tine: -20 puncte"));
    EXPECT_EQ(count_starting("Diferență"), 2u) << "the own row has none";

    // The own id now matches no row, so there is no score to compare with.
    arena->my_id = "nobody00";
    QNV16UI::profile(*ui, "compare");
    EXPECT_EQ(count_starting("Diferență"), 0u) << "no own row, no differences";
}

TEST_F(CompareTabTest, ServerRowsAreReadSafelyCappedAndTheirNamesShownAsGiven) {
    loc->load_catalogue();
    // With the catalogue loaded and English on, a name that equals a game text would change if it
    // were translated.
    loc->set_locale("en");
    Variant rows = Variant::array();
    // An entry that is not an object is skipped, so the row after it becomes the first one shown.
    rows.push_back("not a row");
    // Wrong types and extreme numbers in one row: a numeric id, a rank that is text, a score far
    // beyond 64 bits and negative wins. The row still shows, with its rank read as 0.
    rows.push_back(Variant{{"id", 7}, {"name", "CONTINUĂ AVENTURA"}, {"rank", "x"}, {"score", 1e30}, {"wins", -5}});
    // Together with the row above this makes 151 usable rows, enough to reach the cap.
    for (int i = 0; i < 150; ++i) {
        rows.push_back(Variant{{"id", "p" + std::to_string(i)}, {"name", "P"}, {"rank", i + 2}});
    }
    board->rows = rows;
    QNV16UI::profile(*ui, "compare");
    const auto shown = titles();
    EXPECT_EQ(shown.size(), QNV16UI::MAX_LEADERBOARD_ROWS);
    ASSERT_FALSE(shown.empty());
    EXPECT_TRUE(shown[0].find("CONTINUĂ AVENTURA") != std::string::npos)
        << "a player's name is never translated: " << shown[0];
    EXPECT_TRUE(shown[0].starts_with("#0  ")) << shown[0];
    loc->set_locale("ro");
}

TEST_F(CompareTabTest, NoRowsSayWhyAndOfflineOffersTheOnlineScreen) {
    QNV16UI::profile(*ui, "compare");
    EXPECT_TRUE(shows("Nu există încă rezultate disponibile. Joacă un meci cu minimum doi jucători."));
    const int asked = board->requests;
    buttons("ACTUALIZEAZĂ CLASAMENTUL").at(0)->press();
    EXPECT_EQ(board->requests, asked + 1);
    // Offline the tab also offers the way to the online screen.
    ASSERT_EQ(buttons("CONECTARE MULTIPLAYER").size(), 1u);
    board->rows = Variant::array({Variant{{"id", "a"}, {"name", "Ana"}, {"rank", 1}}});
    // The profile is not reopened by the test. The UI's own listener rebuilds it, which is why
    // SetUp opens the UI again once the board is in the tree.
    board->updated.emit();
    EXPECT_EQ(titles().size(), 1u) << "the shell rebuilds the open comparison";
}

class OverviewTest : public ProfileTest {};

TEST_F(OverviewTest, EverySlotShowsACardWithTheStarterPieceAtPlusZero) {
    QNV16UI::profile(*ui, "equipment");
    engine::Node* slots = ui->body->find_child("V19Slots");
    ASSERT_NE(slots, nullptr);
    const engine::Color common = QNV16UI::COLORS.at("Common");
    for (std::string_view slot : QNV15Equipment::SLOTS) {
        engine::Node* box = slots->find_child("V19Slot_" + std::string(slot));
        ASSERT_NE(box, nullptr) << slot;
        // The shield has a taller card and a larger preview than the other slots: 292 against 224
        // high, and 190 against 112 square.
        const bool shield = slot == "shield";
        // The named box sits inside its frame, and the frame carries both the minimum size and the
        // border checked below.
        auto* frame = dynamic_cast<engine::Control*>(box->get_parent());
        EXPECT_EQ(frame->get_custom_minimum_size(), glm::vec2(220.0f, shield ? 292.0f : 224.0f)) << slot;
        const auto previews = all<QNItemPreview>(box);
        ASSERT_EQ(previews.size(), 1u);
        const float size = shield ? 190.0f : 112.0f;
        EXPECT_EQ(previews[0]->get_custom_minimum_size(), glm::vec2(size, size)) << slot;
        EXPECT_TRUE(previews[0]->isolated) << slot;
        EXPECT_TRUE(shows("Common  +0", box)) << slot;
        auto look = std::dynamic_pointer_cast<const engine::StyleBoxFlat>(
            dynamic_cast<engine::Control*>(frame)->get_theme_stylebox("panel"));
        ASSERT_NE(look, nullptr);
        EXPECT_EQ(look->border_color, common) << slot;
    }
    // One choice button per slot plus two extra on the weapon's card.
    EXPECT_EQ(all<engine::Button>(slots).size(), QNV15Equipment::SLOTS.size() + 2)
        << "a choice per slot; the weapon's + and name";
    char line[80];
    // reduction() gives a fraction, so it is multiplied by 100 and printed with one decimal; the
    // doubled percent sign prints a single one.
    std::snprintf(line, sizeof line, "ECHIPAMENT ACTIV • %.1f%% protecție", QNV15Equipment::reduction(*game) * 100.0);
    EXPECT_TRUE(shows(line));

    buttons("ALEGE / UPGRADE", slots->find_child("V19Slot_helmet")).at(0)->press();
    EXPECT_EQ(ui->current_menu, QNV19UI::MENU) << "the library at the helmet category";
}

TEST_F(OverviewTest, BelowAThousandUnitsThePortraitStacksOverTheSlotsWithoutReopening) {
    open_ui({1280, 720});
    QNV16UI::profile(*ui, "equipment");
    auto* split = grid("V19Overview");
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(split->columns(), 2);
    tree.set_view_size({720, 1280});
    // The view size and the UI's own resize step are both applied before the layout is read.
    ui->resize_view();
    tree.step(0.016);
    // The same grid object proves that the columns changed in place. A rebuilt tab would have lost
    // the player's position in it.
    EXPECT_EQ(split, grid("V19Overview")) << "the same tab";
    EXPECT_EQ(split->columns(), 1);
}

class CharacterTest : public ProfileTest {};

TEST_F(CharacterTest, TheTabsLeadToTheProfileAndMissionsStayHere) {
    QNV15UI::character(*ui, "missions");
    ASSERT_EQ(ui->current_menu, "v15_character");
    // The dot marks the tab that is open.
    EXPECT_EQ(buttons("● MISIUNI").size(), 1u);
    struct Case {
        const char* caption;
        const char* tab;
    };
    for (const Case& c : {Case{"HAINE", "equipment"}, Case{"TROFEE", "achievements"}, Case{"APTITUDINI", "skills"},
                          Case{"SCOR", "score"}}) {
        // Opened again for each caption, because the previous press left for the profile.
        QNV15UI::character(*ui, "missions");
        buttons(c.caption).at(0)->press();
        EXPECT_EQ(tab(), c.tab) << c.caption;
    }
}

TEST_F(CharacterTest, ExpeditionsAndChainsAreTrackedOnlyInTheirEraAndUnfinished) {
    constexpr int ERA = 1;
    game->state["era"] = ERA;
    QNV15UI::character(*ui, "missions");
    const auto& sites = QNV18Content::sites();
    const auto follow = buttons("URMĂREȘTE");
    // The follow buttons come in a fixed order: expeditions, then contracts, then mentor chains.
    // The indices used below are offsets into that order.
    ASSERT_EQ(follow.size(), sites.size() + QNV18Content::contracts().size() + QNV15Quests::CHAINS);
    // sites.size() stands for "none found" until a site of the era turns up, and the assertion
    // after the loop relies on it.
    size_t here = sites.size();
    for (size_t i = 0; i < sites.size(); ++i) {
        EXPECT_EQ(follow[i]->is_disabled(), sites[i].era != ERA) << sites[i].key;
        if (sites[i].era == ERA) {
            here = i;
        }
    }
    ASSERT_LT(here, sites.size()) << "a site of the era";
    for (size_t i = sites.size(); i < sites.size() + 4; ++i) {
        EXPECT_TRUE(follow[i]->is_disabled()) << "contracts are of the present era";
    }

    // A claimed expedition of this era cannot be tracked.
    game->state["v18_quests"][std::string(sites[here].key)]["claimed"] = true;
    // The buttons take their disabled state when the screen is built, so a change in the state
    // shows only after reopening.
    QNV15UI::character(*ui, "missions");
    EXPECT_TRUE(buttons("URMĂREȘTE")[here]->is_disabled());
    game->state["v18_quests"][std::string(sites[here].key)]["claimed"] = false;

    game->state["v15_tracking"] = 3;
    QNV15UI::character(*ui, "missions");
    buttons("URMĂREȘTE")[here]->press();
    EXPECT_EQ(ui->current_menu, "") << "the modal closes at once";
    EXPECT_EQ(engine::text_field(game->state, "v18_tracking"), sites[here].key);
    // Following an expedition leaves the mentor index alone, whereas following a chain, checked
    // further down, clears the expedition.
    EXPECT_EQ(engine::int_field(game->state, "v15_tracking"), 3) << "the mentor index stays";

    // A chain of this era: tracking it clears the expedition.
    int chain = -1;
    // The condition on chain ends the loop at the first mentor of the era; -1 means none has been
    // found yet.
    for (int i = 0; i < QNV15Quests::CHAINS && chain < 0; ++i) {
        chain = QNV15Quests::people()[static_cast<size_t>(i)].era == ERA ? i : -1;
    }
    ASSERT_GE(chain, 0);
    QNV15UI::character(*ui, "missions");
    // Skips the expeditions and the four contracts to reach the chain's own button.
    const size_t at = sites.size() + 4 + static_cast<size_t>(chain);
    ASSERT_FALSE(buttons("URMĂREȘTE")[at]->is_disabled());
    buttons("URMĂREȘTE")[at]->press();
    EXPECT_EQ(engine::text_field(game->state, "v18_tracking"), "");
    EXPECT_EQ(engine::int_field(game->state, "v15_tracking"), chain);

    // A finished chain cannot be tracked.
    QNV15Quests::ensure(*game);
    // A chain has three missions, so step 3 means all of them are done.
    game->state["v15_quests"][std::to_string(chain)]["step"] = 3;
    QNV15UI::character(*ui, "missions");
    EXPECT_TRUE(buttons("URMĂREȘTE")[at]->is_disabled());
}

TEST_F(CharacterTest, OnlineOnlyTheRaidShortcutsAndTheSkyCourse) {
    auto* raid = tree.add_autoload(std::make_unique<V18Raid>());
    auto* sky = tree.add_autoload(std::make_unique<V25Sky>());
    ASSERT_NE(raid, nullptr);
    ASSERT_NE(sky, nullptr);
    ASSERT_NO_FATAL_FAILURE(go_online());
    QNV15UI::character(*ui, "missions");
    EXPECT_TRUE(buttons("URMĂREȘTE").empty());
    EXPECT_EQ(count_starting("EXPEDIȚII"), 0u);
    std::vector<std::string> raids;
    for (engine::Button* b : all<engine::Button>()) {
        if (loc->source_text(b).starts_with("RAID • ")) {
            raids.push_back(loc->source_text(b));
        }
    }
    // SELECTED also holds three sky gods, which get no shortcut here; the loop below confirms that
    // no "sky_" key slipped in.
    EXPECT_EQ(raids.size(), V18Raid::SELECTED.size() - 3) << "without the three sky gods";
    EXPECT_EQ(raids.front(), "RAID • karnak");
    for (const std::string& r : raids) {
        EXPECT_EQ(r.find("sky_"), std::string::npos) << r;
    }
    buttons("RAID • dracula").at(0)->press();
    // The shortcut opens the rules of the chosen raid, so the last entry recorded must be its key.
    EXPECT_EQ(raid->rules_shown.back(), "dracula");
    // Compared as a difference, so menus opened earlier do not matter.
    const int menus = sky->menus;
    buttons("OBBY ÎN CER").at(0)->press();
    EXPECT_EQ(sky->menus, menus + 1);
}

} // namespace
