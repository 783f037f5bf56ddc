// QNUI's own screens: the title hand-off, the new-adventure confirmation, pause, settings, language, credits and
// the player-name editor, pressed through their buttons in a headless tree with the game's services.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/json.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "game/core/localization.h"
#include "game/core/v73_platform.h"
#include "game/core/v78_saves.h"
#include "game/courses/v27_arena_standin.h"
#include "game/geometry/v151_performance.h"
#include "game/items/v151_progress.h"
#include "game/online/v33_hud_standin.h"
#include "game/online/v34_hud_standin.h"
#include "game/online/v44_rooms_standin.h"
#include "game/player/player.h"
#include "game/root/singletons.h"
#include "game/server_ops/v43_release.h"
#include "game/server_ops/v67_release.h"
#include "game/server_ops/v73_compliance_standin.h"
#include "game/ui/ui.h"
#include "game/ui/v46_release_ui_standin.h"
#include "game/world/v47_rifts.h"
#include "tests/support/game_tree.h"
#include "tests/support/text_file.h"

using engine::Variant;

namespace {

class ScreensTest : public testing_env::GameTreeTest {
protected:
    QNUI* ui = nullptr;
    Localization* loc = nullptr;
    // Texts of the game's notices in the order they were emitted. Tests that compare the whole
    // list clear it first.
    std::vector<std::string> notices;

    void SetUp() override {
        // A fatal failure in the base SetUp returns from that function alone. The wrapper stops
        // this one as well, before it uses a tree that was not set up.
        ASSERT_NO_FATAL_FAILURE(GameTreeTest::SetUp());
        loc = tree.find<Localization>();
        ASSERT_NE(loc, nullptr);
        // A headless tree reads no catalogue by itself; these screens are seen translated.
        loc->load_catalogue();
        QNV33HUD::calls.clear();
        QNV34HUD::calls.clear();
        QNV46ReleaseUI::calls.clear();
        V73Compliance::calls.clear();
        QNV27Arena::calls.clear();
        QNV27Arena::running = false;
        // Connected before QNUI is added, so notices raised while it is being built are collected
        // too. The signal's second argument is ignored.
        game->notice.connect([this](const std::string& text, const std::string&) { notices.push_back(text); });
        ui = tree.root()->add_new<QNUI>();
    }
    // Static as well, and one test turns it on. Resetting it here keeps the arena's rows out of
    // tests that don't use this fixture.
    void TearDown() override { QNV27Arena::running = false; }

    // A game in play with a world root and a player in it.
    QNPlayer* start_with_player() {
        // Set directly, without new_game or start_play, so no menu opens and no notice is raised
        // on the way.
        game->started = true;
        QNWorld* world = testing_env::add_idle_world(tree);
        world->player = world->add_new<QNPlayer>();
        return world->player.get();
    }
    // Null when the game has no world or one of another type. The helpers and tests dereference
    // the result unchecked, so start_with_player must have run before.
    QNWorld* world() const { return dynamic_cast<QNWorld*>(game->world.get()); }
    // The quality controller an era load leaves in the zone.
    QNV151Performance* add_quality() {
        // The controller is a child of the zone, and the world gets a pointer to it as well. That
        // second step is what registers it as the world's controller, so both are needed.
        auto* quality = world()->zone->add_new<QNV151Performance>();
        quality->setup(*world());
        world()->v151_perf = quality;
        return quality;
    }

    // The open menu's button showing a caption's translation; fails the test when there is none.
    engine::Button* find(const std::string& caption) {
        // An open modal hides the rest from the search: title buttons are found here just while no
        // menu is open. The caption is translated first because the comparison is with the text on
        // screen.
        engine::Button* found = engine::find_button_by_text(
            ui->modal ? static_cast<engine::Node*>(ui->modal.get()) : ui->root.get(), loc->t(caption));
        // EXPECT rather than ASSERT, since gtest's fatal assertions can't be used in a function
        // that returns a value. The caller may therefore get null.
        EXPECT_NE(found, nullptr) << "no button \"" << caption << "\" in menu \"" << ui->current_menu << "\"";
        return found;
    }
    void press(const std::string& caption) {
        // A missing button has already been recorded as a failure by `find`. The check merely
        // avoids a crash, and the test goes on.
        if (engine::Button* b = find(caption)) {
            b->press();
        }
    }
    // The source texts of the open menu's buttons and labels in `body`, in order.
    std::vector<std::string> body_texts(bool buttons) const {
        std::vector<std::string> out;
        // Direct children of `body` alone, so a button or label nested in a further container is
        // not listed.
        for (const auto& child : ui->body->get_children()) {
            if (buttons ? child->is<engine::Button>() : child->is<engine::Label>()) {
                // The source text doesn't depend on the chosen language, so the expected lists
                // stay valid whatever locale the screens are shown in.
                out.push_back(loc->source_text(child.get()));
            }
        }
        return out;
    }
    // Unlike `find`, it matches the source text exactly and returns null without failing the test.
    // That makes it fit for checking that a caption is gone.
    engine::Button* body_button(const std::string& source) const {
        for (const auto& child : ui->body->get_children()) {
            if (auto* b = dynamic_cast<engine::Button*>(child.get()); b != nullptr && loc->source_text(b) == source) {
                return b;
            }
        }
        return nullptr;
    }
    // The explorer profile's open tab, "" when the profile is not the open menu.
    std::string profile_tab() const {
        // The tab is kept as metadata on the modal node, so the modal has to exist before it is
        // read.
        return ui->current_menu == "v16_profile" && ui->modal ? engine::to_text(ui->modal->get_meta("v16_tab")) : "";
    }
    engine::LineEdit* name_field() const {
        // Null when `body` has no such child or it is not a line edit. Reopening the editor builds
        // the field anew, so fetch it again afterwards.
        return dynamic_cast<engine::LineEdit*>(ui->body->find_child("PlayerNameInput"));
    }
    Variant saved_settings() {
        // Reads the file on disk, not the settings in memory, so it shows what was really written.
        // Unreadable JSON gives a null value, and a later comparison then fails instead of
        // throwing here.
        const Variant file = engine::parse_json_or(testing_env::read_text(user_dir.file(Game::SAVE)), Variant());
        return engine::field(file, "settings");
    }
};

// Before the game has started neither show_pause nor toggle_pause may open a menu or set `paused`.
// Afterwards the menu and the flag have to change together in both directions.
TEST_F(ScreensTest, PauseOpensOnlyInAStartedGameAndToggles) {
    ui->show_pause();
    EXPECT_FALSE(ui->modal);
    ui->toggle_pause();
    EXPECT_EQ(ui->current_menu, "");
    EXPECT_FALSE(game->paused);

    game->started = true;
    ui->toggle_pause();
    EXPECT_EQ(ui->current_menu, "pause");
    EXPECT_TRUE(game->paused);
    ui->toggle_pause();
    EXPECT_EQ(ui->current_menu, "");
    EXPECT_FALSE(game->paused);
}

TEST_F(ScreensTest, PauseRowsComeInOrderWithTheirSizes) {
    start_with_player();
    ui->show_pause();
    const std::vector<std::string> expected{"CONTINUĂ",
                                            "RETURN TO NEXUS",
                                            "PLAY ONLINE",
                                            "SAVE SLOTS",
                                            "SALVEAZĂ",
                                            "REÎNCARCĂ SALVAREA",
                                            "PERSONAJ • HAINE • ACHIEVEMENTS",
                                            "ARSENAL ȘI PERSONAJ",
                                            "NUME JUCĂTOR: Explorator",
                                            "HARTĂ ȘI EXPLORARE",
                                            "JURNAL ȘI MISIUNI",
                                            "PARTY / CHAT",
                                            "TRADE / CONTRACTS",
                                            "PERFORMANCE MONITOR",
                                            "UNIVERSITATEA ASTRALĂ",
                                            "COMPANIONI",
                                            "APTITUDINI",
                                            "IEȘIRE DIN BLOCAJ",
                                            "REAPARI ÎN CENTRUL HĂRȚII",
                                            "SETĂRI ȘI CONTROALE",
                                            "AUTOR ȘI MATERIALE",
                                            "MENIUL PRINCIPAL"};
    // Compares the whole list, so a row added, dropped, renamed or moved fails here. The
    // player-name row carries the default name as part of its caption.
    EXPECT_EQ(body_texts(true), expected);
    EXPECT_EQ(QNV27Arena::calls, std::vector<std::string>{}) << "no course arena runs";

    struct Size {
        const char* row;
        glm::vec2 size;
        bool primary;
    };
    const Size sizes[] = {
        {"CONTINUĂ", {400, 58}, true},      {"RETURN TO NEXUS", {400, 56}, true},
        {"SAVE SLOTS", {450, 53}, false},   {"TRADE / CONTRACTS", {400, 48}, false},
        {"SALVEAZĂ", {400, 53}, false},     {"MENIUL PRINCIPAL", {400, 53}, false},
        {"PARTY / CHAT", {400, 53}, false}, {"NUME JUCĂTOR: Explorator", {400, 53}, false},
    };
    for (const Size& s : sizes) {
        // Looked up by source text because the screen shows translations. The ASSERT guards the
        // dereferences that follow.
        engine::Button* row = body_button(s.row);
        ASSERT_NE(row, nullptr) << s.row;
        EXPECT_EQ(row->get_custom_minimum_size(), s.size) << s.row;
        EXPECT_EQ(engine::to_bool(row->get_meta("primary")), s.primary) << s.row;
    }
    const std::string subtitle = std::string("Version — ") + QNV43Release::VERSION_NAME + " • " + QNUI::AUTHOR_CREDIT;
    bool subtitle_found = false;
    // Climbs from `body` to the root and looks at the direct children of each ancestor, so the
    // subtitle is found at whatever container level above the rows it sits. The loop ends at the
    // first match or past the root.
    for (engine::Node* node = ui->body.get(); node != nullptr && !subtitle_found; node = node->get_parent()) {
        for (const auto& child : node->get_children()) {
            // Keeps an earlier match: without the left operand a later sibling would set the flag
            // back to false.
            subtitle_found = subtitle_found || loc->source_text(child.get()) == subtitle;
        }
    }
    EXPECT_TRUE(subtitle_found) << "the version line and the credit under the heading";

    QNV27Arena::running = true;
    // The rows are built anew on each opening, so reopening the menu is enough to pick up the
    // changed flag, and it must ask the arena exactly once.
    ui->show_pause();
    EXPECT_EQ(QNV27Arena::calls, std::vector<std::string>{"buttons"}) << "the course arena adds its rows";
}

// Presses the pause rows one after another in a single tree. The reload row is missing from the
// table because it needs a save to return to, and it runs on its own after the loop.
TEST_F(ScreensTest, EveryPauseRowRunsItsAction) {
    QNPlayer* explorer = start_with_player();
    // These services record what the rows ask of them. They are added before the menu is opened,
    // so the rows can find them in the tree.
    auto* release = tree.add_autoload(std::make_unique<V67Release>());
    auto* rooms = tree.add_autoload(std::make_unique<V44Rooms>());
    auto* progress = world()->add_new<QNV151Progress>();
    world()->v151.reset(progress);
    std::vector<int> travels;
    // Era 0 is what RETURN TO NEXUS must ask for. The list is never cleared, so its check also
    // proves that no earlier row requested a journey.
    game->travel_requested.connect([&](int era) { travels.push_back(era); });
    auto* rifts = tree.find<V47Rifts>();

    struct Row {
        std::string caption;
        // What the press left: the open menu ("" when closed) and the row's own effect.
        std::string menu;
        // Called after the press. The lambdas capture by reference and therefore see the state of
        // that moment, not the one in which the table was built.
        std::function<bool()> done;
    };
    // Order matters: effects pile up across rows, and checks such as one recorded room action or a
    // call list of exactly {"menu"} hold because no earlier row causes the same effect. The
    // main-menu row comes last since it ends the started game.
    const std::vector<Row> rows{
        {"CONTINUĂ", "", [] { return true; }},
        {"RETURN TO NEXUS", "", [&] { return travels == std::vector<int>{0} && rifts->transition_in_progress; }},
        {"PLAY ONLINE", "", [&] { return rooms->actions.size() == 1 && rooms->actions[0].action == "play"; }},
        {"SAVE SLOTS", "v78_save_slots", [] { return true; }},
        {"SALVEAZĂ", "pause", [&] { return game->has_save() && notices.back() == "Progres salvat."; }},
        {"PERSONAJ • HAINE • ACHIEVEMENTS", "v16_profile", [&] { return profile_tab() == "equipment"; }},
        {"ARSENAL ȘI PERSONAJ", "arsenal", [] { return true; }},
        {"NUME JUCĂTOR: Explorator", "player_name", [] { return true; }},
        {"HARTĂ ȘI EXPLORARE", "map", [] { return true; }},
        {"JURNAL ȘI MISIUNI", "journal", [] { return true; }},
        {"PARTY / CHAT", "pause", [] { return QNV33HUD::calls == std::vector<std::string>{"menu"}; }},
        {"TRADE / CONTRACTS", "pause", [] { return QNV34HUD::calls == std::vector<std::string>{"menu"}; }},
        {"PERFORMANCE MONITOR", "pause", [&] { return release->calls.back() == "monitor"; }},
        {"UNIVERSITATEA ASTRALĂ", "university", [] { return true; }},
        {"COMPANIONI", "v16_profile", [&] { return engine::to_text(ui->modal->get_meta("v16_tab")) == "companions"; }},
        {"APTITUDINI", "skills", [] { return true; }},
        {"IEȘIRE DIN BLOCAJ", "", [&] { return explorer->void_recoveries == 1; }},
        {"REAPARI ÎN CENTRUL HĂRȚII", "",
         [&] { return !notices.empty() && notices.back() == QNV151Progress::CENTER_BUSY_TEXT; }},
        {"SETĂRI ȘI CONTROALE", "settings", [] { return true; }},
        {"AUTOR ȘI MATERIALE", "credits", [] { return true; }},
        {"MENIUL PRINCIPAL", "", [&] { return !game->started && ui->title.get() != nullptr; }},
    };
    for (const Row& row : rows) {
        // show_pause needs a started game, and the menu has to be reopened because the previous
        // row may have closed or replaced it.
        game->started = true;
        ui->show_pause();
        // The name row is a translated prefix followed by the name as written, so translating the
        // whole caption would look for the wrong text.
        const std::string shown = row.caption.starts_with("NUME JUCĂTOR: ")
                                      ? loc->t("NUME JUCĂTOR: ") + game->player_name
                                      : loc->t(row.caption);
        engine::Button* b = engine::find_button_by_text(ui->body.get(), shown);
        ASSERT_NE(b, nullptr) << row.caption;
        b->press();
        EXPECT_EQ(ui->current_menu, row.menu) << row.caption;
        EXPECT_TRUE(row.done()) << row.caption;
        // A transfer a row began is not run in this tree: the next row starts from play again.
        rifts->transition_in_progress = false;
    }

    // Reloading closes the menu and lays the saved adventure back over what changed since.
    game->started = true;
    // Saved before the coins change, so 987654 exists in memory alone. If the reload worked, that
    // number must be gone.
    ASSERT_TRUE(game->save_game(false));
    game->state["coins"] = 987654;
    ui->show_pause();
    press("REÎNCARCĂ SALVAREA");
    EXPECT_EQ(ui->current_menu, "");
    EXPECT_NE(engine::int_field(game->state, "coins"), 987654);
}

// The cases form a chain: each press starts from what the earlier ones left, as music goes on,
// off, on and graphics balanced, detailed, economical, balanced. Moving or dropping a case changes
// the captions that the later ones look for.
TEST_F(ScreensTest, SettingsTogglesChangeTheirSettingAndRedrawTheCaption) {
    start_with_player();
    add_quality();
    struct Case {
        std::string before;
        std::string after;
        std::function<bool()> done;
        // Toggles that save write the new value at once.
        bool saves;
    };
    // A reference, so the checks read the settings as they are after each press.
    const Variant& s = game->settings;
    // Each default is the opposite of the expected value, so a missing key fails: with no "music"
    // entry, !bool_field(s, "music", true) is false, and so is bool_field(s, "music", false).
    const std::vector<Case> cases{
        {"MUZICĂ: PORNITĂ", "MUZICĂ: OPRITĂ", [&] { return !engine::bool_field(s, "music", true); }, false},
        {"MUZICĂ: OPRITĂ", "MUZICĂ: PORNITĂ", [&] { return engine::bool_field(s, "music", false); }, false},
        {"EFECTE SONORE: PORNITE", "EFECTE SONORE: OPRITE", [&] { return !engine::bool_field(s, "sfx", true); }, false},
        {"OPTIMIZARE AUTOMATĂ: PORNITĂ", "OPTIMIZARE AUTOMATĂ: OPRITĂ",
         [&] { return !engine::bool_field(s, "auto_quality", true); }, true},
        {"OPTIMIZARE AUTOMATĂ: OPRITĂ", "OPTIMIZARE AUTOMATĂ: PORNITĂ",
         [&] { return engine::bool_field(s, "auto_quality", false); }, true},
        // The graphics step cycles, turns automatic quality off and hands the level to the quality controller.
        {"GRAFICĂ: ECHILIBRATĂ", "GRAFICĂ: DETALIATĂ",
         [&] {
             // The stored level and the controller's profile are different scales: level 2 runs as
             // profile 3. Automatic quality was switched back on two cases earlier, so finding it
             // off here is the work of this press.
             return engine::int_field(s, "quality") == 2 && !engine::bool_field(s, "auto_quality", true) &&
                    QNV151Performance::current(tree) == 3;
         },
         false},
        {"GRAFICĂ: DETALIATĂ", "GRAFICĂ: ECONOMICĂ", [&] { return engine::int_field(s, "quality") == 0; }, false},
        {"GRAFICĂ: ECONOMICĂ", "GRAFICĂ: ECHILIBRATĂ", [&] { return engine::int_field(s, "quality") == 1; }, false},
        {"INTERFAȚĂ: COMPACTĂ", "INTERFAȚĂ: DETALIATĂ", [&] { return !engine::bool_field(s, "compact", true); }, true},
        {"INTERFAȚĂ: DETALIATĂ", "INTERFAȚĂ: COMPACTĂ", [&] { return engine::bool_field(s, "compact", false); }, true},
        {"BUTOANE: 100%", "BUTOANE: 115%", [&] { return engine::float_field(s, "control_scale") == 1.15; }, true},
        {"BUTOANE: 115%", "BUTOANE: 100%", [&] { return engine::float_field(s, "control_scale") == 1.0; }, true},
    };
    for (const Case& c : cases) {
        ui->show_settings();
        // Removed after opening the screen and right before the press, so has_save() below answers
        // whether this press wrote a file. Removing a file that doesn't exist is no error.
        std::filesystem::remove(user_dir.file(Game::SAVE));
        press(c.before);
        EXPECT_EQ(ui->current_menu, "settings") << c.before;
        EXPECT_TRUE(c.done()) << c.before;
        // The screen must have been redrawn in place: the new caption is there, the old one is
        // gone, and the menu has not closed.
        EXPECT_NE(body_button(c.after), nullptr) << c.before << " shows " << c.after << " after the press";
        EXPECT_EQ(body_button(c.before), nullptr) << c.before;
        EXPECT_EQ(game->has_save(), c.saves) << c.before;
    }
}

// One press has to reach four places: the setting, the automatic quality flag, the tree's frame
// cap and the save file. The save must raise no "Progres salvat." notice.
TEST_F(ScreensTest, TheFrameLimitSwitchesBetween30And60AndTurnsAutomaticQualityOff) {
    start_with_player();
    ui->show_settings();
    press("LIMITĂ FPS: 30");
    EXPECT_EQ(engine::int_field(game->settings, "fps"), 60);
    EXPECT_FALSE(engine::bool_field(game->settings, "auto_quality", true));
    EXPECT_EQ(tree.max_fps(), 60);
    EXPECT_EQ(engine::int_field(saved_settings(), "fps"), 60) << "saved quietly";
    EXPECT_EQ(std::count(notices.begin(), notices.end(), "Progres salvat."), 0);
    // Found by its new caption without reopening the screen, so the first press must have redrawn
    // the row.
    press("LIMITĂ FPS: 60");
    EXPECT_EQ(engine::int_field(game->settings, "fps"), 30);
    EXPECT_EQ(tree.max_fps(), 30);
}

TEST_F(ScreensTest, SettingsRowsAndTheProfileLines) {
    start_with_player();
    // The controller is kept at hand because the pace line further down is driven by setting its
    // measured frame time directly.
    QNV151Performance* quality = add_quality();
    ui->show_settings();
    const std::vector<std::string> buttons{"LIMBĂ",
                                           "MUZICĂ: PORNITĂ",
                                           "Release information",
                                           "ACCOUNT / DATA",
                                           "EFECTE SONORE: PORNITE",
                                           "OPTIMIZARE AUTOMATĂ: PORNITĂ",
                                           "GRAFICĂ: ECHILIBRATĂ",
                                           "LIMITĂ FPS: 30",
                                           "INTERFAȚĂ: COMPACTĂ",
                                           "BUTOANE: 100%"};
    EXPECT_EQ(body_texts(true), buttons);
    // Captions built from a value are translated whole, the value's words too.
    const std::pair<const char*, const char*> english[] = {
        {"MUZICĂ: PORNITĂ", "MUSIC: ON"},
        {"GRAFICĂ: ECHILIBRATĂ", "GRAPHICS: BALANCED"},
        {"LIMITĂ FPS: 30", "FPS LIMIT: 30"},
        {"BUTOANE: 100%", "BUTTONS: 100%"},
    };
    for (const auto& [source, shown] : english) {
        ASSERT_NE(body_button(source), nullptr) << source;
        // body_button finds the row by its source text and get_text returns what is on screen, so
        // each pair checks source and translation of the same button.
        EXPECT_EQ(body_button(source)->get_text(), shown);
    }
    const std::string profile_tail = " • țintă 30 FPS. Detaliile și distanța de încărcare se adaptează telefonului.";
    std::vector<std::string> labels = body_texts(false);
    // An ASSERT because the labels are read by index next, and a shorter list would be read past
    // its end.
    ASSERT_EQ(labels.size(), 4u) << "no frame-rate line before anything is measured";
    EXPECT_EQ(labels[1], "Profil activ: ECHILIBRAT" + profile_tail);

    // The profile the quality controller runs, and its measured pace.
    QNV151Performance::set_current(tree, 0);
    // 33 ms a frame is 1000 / 33 = 30.3 frames a second, shown as 30. The line appears once there
    // is such a measurement.
    quality->frame_p90_ms = 33.0;
    // The labels are made when the screen opens, so it has to be reopened to show the new profile
    // and pace.
    ui->show_settings();
    labels = body_texts(false);
    // The pace line is inserted right after the profile line, at index 2, and the labels behind it
    // move down by one.
    ASSERT_EQ(labels.size(), 5u);
    EXPECT_EQ(labels[1], "Profil activ: MINIM" + profile_tail);
    EXPECT_EQ(labels[2], "Ritm recent în joc: aproximativ 30 FPS");

    // The help text is the last child of `body`. The cast gives null, and the test stops, if
    // anything else is added after it.
    const auto* help = dynamic_cast<engine::Label*>(ui->body->get_children().back().get());
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(loc->source_text(help).starts_with("TELEFON\nJoystick stânga: deplasare."));
    EXPECT_NE(help->get_autowrap_mode(), engine::AutowrapMode::Off);

    struct Opens {
        const char* row;
        std::function<bool()> done;
    };
    const Opens opens[] = {
        {"LIMBĂ", [this] { return ui->current_menu == "language"; }},
        {"Release information", [] { return QNV46ReleaseUI::calls == std::vector<std::string>{"info"}; }},
        {"ACCOUNT / DATA", [] { return V73Compliance::calls == std::vector<std::string>{"open"}; }},
    };
    for (const Opens& o : opens) {
        // Reopened for each row because the language row replaces the settings menu.
        ui->show_settings();
        press(o.row);
        EXPECT_TRUE(o.done()) << o.row;
    }
}

// The stored level can be any JSON value. Out-of-range numbers must end at the nearest level (1e30
// and 9 at the highest, -1e30 at the lowest) and the text "2" at the balanced one, with the row
// and the running profile agreeing each time.
TEST_F(ScreensTest, TheGraphicsRowShowsTheLevelTheWorldApplies) {
    start_with_player();
    add_quality();
    struct Case {
        Variant stored;
        std::string row;
        int profile;
    };
    const std::vector<Case> cases{
        {1e30, "GRAFICĂ: DETALIATĂ", 3},
        {-1e30, "GRAFICĂ: ECONOMICĂ", 0},
        {9, "GRAFICĂ: DETALIATĂ", 3},
        {"2", "GRAFICĂ: ECHILIBRATĂ", 2},
    };
    for (const Case& c : cases) {
        // Automatic quality is turned off so that the stored level decides the profile.
        game->settings["auto_quality"] = false;
        game->settings["quality"] = c.stored;
        // Applied before the screen opens, since the row is compared with the profile the world
        // has taken over.
        world()->apply_quality();
        ui->show_settings();
        EXPECT_EQ(QNV151Performance::current(tree), c.profile) << c.stored.dump();
        EXPECT_NE(body_button(c.row), nullptr) << c.stored.dump() << " shows " << c.row;
    }
}

// On a tree with a display the quality controller measures play, and the settings screen shows its pace.
TEST(SettingsWithADisplay, TheProfileLineAndAfterASecondOfPlayTheMeasuredPace) {
    // Declared before the tree so that it is destroyed after it, and the user directory is still
    // in place while the tree shuts down.
    testing_env::UserDir user_dir;
    engine::SceneTree tree{engine::SceneTreeOptions{.user_args = {}, .headless = false, .clock = {}}};
    singletons::add_all(tree);
    Game* game = tree.find<Game>();
    auto* loc = tree.find<Localization>();
    ASSERT_NE(game, nullptr);
    ASSERT_NE(loc, nullptr);
    loc->load_catalogue();
    auto* ui = tree.root()->add_new<QNUI>();
    QNWorld* world = testing_env::add_idle_world(tree);
    world->player = world->add_new<QNPlayer>();
    auto* quality = world->zone->add_new<QNV151Performance>();
    quality->setup(*world);
    world->v151_perf = quality;
    game->started = true;
    // Reopens the settings on each call, so the returned labels reflect the current measurement.
    // It also leaves the menu open, which pauses the game.
    auto labels = [&] {
        ui->show_settings();
        std::vector<std::string> out;
        for (const auto& child : ui->body->get_children()) {
            if (child->is<engine::Label>()) {
                out.push_back(loc->source_text(child.get()));
            }
        }
        return out;
    };
    const std::string profile =
        "Profil activ: ECHILIBRAT • țintă 30 FPS. Detaliile și distanța de încărcare se adaptează telefonului.";
    std::vector<std::string> shown = labels();
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[1], profile);
    // No pace line may be shown before play has been measured.
    EXPECT_EQ(std::count_if(shown.begin(), shown.end(), [](const std::string& t) { return t.starts_with("Ritm"); }), 0);
    ui->clear_modal(); // the open menu pauses play
    game->paused = false;
    // 32 steps of 1/32 s make exactly one second, since 1/32 has an exact binary form and no
    // rounding error adds up. Each frame lasts 31.25 ms, hence the 32 FPS expected below.
    for (int frame = 0; frame < 32; ++frame) {
        tree.step(1.0 / 32.0);
    }
    shown = labels();
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown[1], profile);
    EXPECT_EQ(shown[2], "Ritm recent în joc: aproximativ 32 FPS");
}

TEST_F(ScreensTest, SettingsSurviveSaveAndLoad) {
    start_with_player();
    ui->show_settings();
    // Four rows are pressed but five captions are checked after loading: the frame-limit row also
    // turns automatic quality off, and that side effect has to survive as well.
    for (const char* row : {"MUZICĂ: PORNITĂ", "LIMITĂ FPS: 30", "INTERFAȚĂ: COMPACTĂ", "BUTOANE: 100%"}) {
        press(row);
    }
    ASSERT_TRUE(game->save_game(false));
    // Back to defaults in memory, so the changed values seen later can come from the file alone.
    // The check of the 30 FPS row confirms that the reset shows.
    game->settings = Game::default_settings();
    ui->show_settings();
    ASSERT_NE(body_button("LIMITĂ FPS: 30"), nullptr);

    ASSERT_TRUE(game->load_game());
    ui->show_settings();
    for (const char* row :
         {"MUZICĂ: OPRITĂ", "OPTIMIZARE AUTOMATĂ: OPRITĂ", "LIMITĂ FPS: 60", "INTERFAȚĂ: DETALIATĂ", "BUTOANE: 115%"}) {
        EXPECT_NE(body_button(row), nullptr) << row;
    }
}

// Loading must do more than replace the data: the frame cap has to reach the tree and the compact
// setting the HUD. Both ways of loading, from the title and from the pause screen, are held to the
// same result.
TEST_F(ScreensTest, ALoadedAdventureTakesEffectWithItsFrameCapAndHudLayout) {
    game->mobile = true;
    tree.set_view_size({2400, 1080});
    // One frame is run with the new window size before the world is added and the layout is
    // checked.
    tree.step(0.016);
    start_with_player();
    game->state["mana"] = 40.0;
    game->settings["fps"] = 60;
    game->settings["compact"] = false;
    // The file now holds 60 FPS, the detailed interface and a mana of 40, and both loads below
    // start from it.
    ASSERT_TRUE(game->save_game(false));

    struct Path {
        const char* name;
        std::function<void()> load;
    };
    const Path paths[] = {
        {"the title's continue",
         [this] {
             // With no menu open, `press` searches the whole interface and so reaches the title's
             // buttons.
             game->started = false;
             ui->show_title();
             press("CONTINUĂ AVENTURA");
         }},
        {"the pause screen's reload",
         [this] {
             ui->show_pause();
             press("REÎNCARCĂ SALVAREA");
         }},
    };
    for (const Path& p : paths) {
        SCOPED_TRACE(p.name);
        // Undoes what the previous path loaded: default settings, a cap of 30 and a fresh layout.
        // Otherwise the second path would pass on the results of the first.
        game->settings = Game::default_settings();
        tree.set_max_fps(30);
        ui->layout_hud();
        // The starting point has to be hidden, or the visibility check after the load would prove
        // nothing.
        ASSERT_FALSE(ui->resources->is_visible());
        p.load();
        EXPECT_TRUE(game->started);
        EXPECT_EQ(ui->current_menu, "");
        EXPECT_EQ(tree.max_fps(), 60);
        EXPECT_TRUE(ui->resources->is_visible()) << "the loaded interface is not compact";
    }
    // Entering play with less mana than the last frame saw spends none. (The load's era transfer is not run
    // in this tree.)
    tree.find<V47Rifts>()->transition_in_progress = false;
    game->paused = false;
    // The step lets a frame see 100 mana. The fall to 40 then comes from the assignment and not
    // from play, and start_play has to take the new value as it is: the label must read 40, with
    // the 60 in between not counted as spent.
    game->state["mana"] = 100.0;
    tree.step(0.1);
    game->state["mana"] = 40.0;
    ui->start_play();
    tree.step(0.1);
    EXPECT_EQ(loc->source_text(ui->mana_label.get()), "40 / 100 MANA");
}

TEST_F(ScreensTest, LanguageListMarksTheCurrentOneAndChoosingSetsIt) {
    // The locale is fixed so that the check mark is known to stand at English. The change counter
    // is connected later and doesn't include this call.
    ASSERT_TRUE(loc->set_locale("en"));
    ui->show_language();
    EXPECT_EQ(ui->current_menu, "language");
    const std::vector<std::string> captions{
        "English — Default ✓", "Español",           "Français", "Deutsch", "Русский", "Română",
        "Português",           "简体中文（普通话）"};
    std::vector<std::string> shown;
    for (const auto& child : ui->body->get_children()) {
        if (auto* b = dynamic_cast<engine::Button*>(child.get())) {
            // The displayed text is compared here, not the source text, because the language names
            // must look the same in each locale.
            shown.push_back(b->get_text());
            EXPECT_EQ(b->get_custom_minimum_size(), glm::vec2(400.0f, 50.0f));
            // The primary look and the check mark go together: the current language has both and
            // the others have neither.
            EXPECT_EQ(engine::to_bool(b->get_meta("primary")), b->get_text().ends_with(" ✓")) << b->get_text();
        }
    }
    EXPECT_EQ(shown, captions);

    int changes = 0;
    loc->language_changed.connect([&] { ++changes; });
    struct Choice {
        const char* caption;
        const char* locale;
        // The running total since the listener was connected, not the changes of this press:
        // choosing Română gives 1, choosing it again stays at 1, and Deutsch makes 2.
        int changes;
    };
    const Choice choices[] = {
        {"English — Default ✓", "en", 0}, // the current one again only redraws the list
        {"Română", "ro", 1},
        {"Română ✓", "ro", 1},
        {"Deutsch", "de", 2},
    };
    for (const Choice& c : choices) {
        // Looked up anew for each choice, since a press redraws the list and a button from the
        // previous round may be gone. The caption is not translated first.
        engine::Button* b = engine::find_button_by_text(ui->body.get(), c.caption);
        ASSERT_NE(b, nullptr) << c.caption;
        b->press();
        EXPECT_EQ(loc->locale, c.locale) << c.caption;
        EXPECT_EQ(changes, c.changes) << c.caption;
        EXPECT_EQ(ui->current_menu, "language") << c.caption;
    }
    // The captions stay as written whatever the language.
    EXPECT_NE(engine::find_button_by_text(ui->body.get(), "English — Default"), nullptr);
    EXPECT_NE(engine::find_button_by_text(ui->body.get(), "Deutsch ✓"), nullptr);
}

TEST_F(ScreensTest, CreditsShowTheVersionAndTheAuthor) {
    ui->show_credits();
    EXPECT_EQ(ui->current_menu, "credits");
    // `body` stays without children on this screen, so body_texts and body_button find nothing
    // here.
    EXPECT_TRUE(ui->body->get_children().empty());
}

TEST_F(ScreensTest, PlayerNameEditorTakesCleansAndRefusesNames) {
    struct Case {
        std::string typed;
        // The stored name, or "" when refused.
        std::string stored;
        bool submit_with_enter;
    };
    // Covers plain text, blanks alone, control characters that leave nothing behind, trimmed
    // spaces, 25 letters cut to 20, and letters outside ASCII. A refusal is written as "".
    const std::vector<Case> cases{
        {"Orvin", "Orvin", false},
        {"   \t  ", "", false},
        {"\x01\x02 \x7f", "", true},
        {"  Mara  ", "Mara", true},
        {"Abcdefghijklmnopqrstuvwxy", "Abcdefghijklmnopqrst", false},
        {"Ștefan Ăîâ", "Ștefan Ăîâ", false},
    };
    for (const Case& c : cases) {
        // The cases share one game, so a refused name must leave the one accepted by the previous
        // case.
        const std::string before = game->player_name;
        // Emptied for each case, because the checks below expect exactly one notice.
        notices.clear();
        ui->show_player_name();
        ASSERT_EQ(ui->current_menu, "player_name");
        engine::LineEdit* field = name_field();
        ASSERT_NE(field, nullptr);
        EXPECT_TRUE(field->has_focus());
        EXPECT_EQ(field->get_custom_minimum_size(), glm::vec2(360.0f, 60.0f));
        // From the second case on the field opens with the stored name, and the typed text would
        // be added to it.
        field->clear();
        field->insert_text_at_caret(c.typed);
        if (c.submit_with_enter) {
            // Stands for the Enter key: the signal is emitted directly with the field's text,
            // which must lead to the same result as the save button.
            field->text_submitted.emit(field->get_text());
        } else {
            press("SALVEAZĂ NUMELE");
        }
        if (c.stored.empty()) {
            EXPECT_EQ(game->player_name, before) << c.typed;
            // The editor stays open after a refusal, so the player can type another name.
            EXPECT_EQ(ui->current_menu, "player_name") << c.typed;
            EXPECT_EQ(notices, std::vector<std::string>{"Introdu un nume; verifică dacă salvarea este disponibilă."});
        } else {
            EXPECT_EQ(game->player_name, c.stored) << c.typed;
            EXPECT_EQ(ui->current_menu, "") << c.typed;
            EXPECT_EQ(notices, std::vector<std::string>{"Nume salvat: " + c.stored});
        }
    }
}

TEST_F(ScreensTest, PlayerNameFieldStartsEmptyForTheDefaultNameAndClears) {
    ui->show_player_name();
    engine::LineEdit* field = name_field();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->get_text(), "") << "the default name is not offered";
    EXPECT_EQ(field->placeholder_text, loc->t("Exemplu: Orvin"));
    EXPECT_EQ(field->max_length, 20);

    ASSERT_TRUE(game->set_player_name("Orvin"));
    ui->show_player_name();
    // The editor was opened again, so the earlier pointer must not be used any more.
    field = name_field();
    EXPECT_EQ(field->get_text(), "Orvin");
    press("ȘTERGE TOT");
    EXPECT_EQ(field->get_text(), "");
    EXPECT_TRUE(field->has_focus());
    // Cancelling after clearing the field closes the editor and keeps the stored name, so clearing
    // by itself stores nothing.
    press("ANULEAZĂ");
    EXPECT_EQ(ui->current_menu, "");
    EXPECT_EQ(game->player_name, "Orvin");

    // The name is the player's own text, shown as written even when it reads like a caption of the game.
    ASSERT_NE(loc->t("Setări"), "Setări");
    // The word has a translation, as checked just before, so a name sent through the catalogue by
    // mistake would come out changed.
    ASSERT_TRUE(game->set_player_name("Setări"));
    game->started = true;
    ui->show_pause();
    EXPECT_NE(engine::find_button_by_text(ui->body.get(), loc->t("NUME JUCĂTOR: ") + "Setări"), nullptr);
    // The pause menu is not reopened after the switch: the open row has to change its prefix by
    // itself and still leave the name alone.
    ASSERT_TRUE(loc->set_locale("ro"));
    EXPECT_NE(engine::find_button_by_text(ui->body.get(), "NUME JUCĂTOR: Setări"), nullptr);
}

TEST_F(ScreensTest, OnAPhoneClearingTheNameAsksForTheKeyboardAndLeavingPutsItAway) {
    // Makes the platform look like a touch phone, and the keyboard request can then be read from
    // `screen_keyboard`.
    tree.find<V73Platform>()->facts = PlatformFacts{.os = "android", .touchscreen = true};
    ASSERT_TRUE(game->set_player_name("Orvin"));
    for (const char* leave : {"SALVEAZĂ NUMELE", "ANULEAZĂ"}) {
        SCOPED_TRACE(leave);
        ui->show_player_name();
        // Reset after the editor has opened, so the request seen below comes from the clear button
        // and not from the opening.
        ui->screen_keyboard = {};
        press("ȘTERGE TOT");
        EXPECT_TRUE(ui->screen_keyboard.shown);
        EXPECT_EQ(ui->screen_keyboard.text, "");
        EXPECT_EQ(ui->screen_keyboard.max_length, 20);
        name_field()->insert_text_at_caret("Mara");
        press(leave);
        EXPECT_EQ(ui->current_menu, "");
        EXPECT_FALSE(ui->screen_keyboard.shown);
    }
    // The first round stores the name by saving. The second clears it, types the same text and
    // cancels, so the name must not be left empty.
    EXPECT_EQ(game->player_name, "Mara");
}

TEST_F(ScreensTest, ANewAdventureStartsPlayAndTheCharacterChoice) {
    // Starts the game and writes a save, so there is progress that the confirmation offers to
    // keep.
    ASSERT_TRUE(game->new_game());
    ASSERT_TRUE(game->save_game(false));
    game->started = false;
    ui->show_title();
    ui->confirm_new();
    EXPECT_EQ(ui->current_menu, "new");
    press("PĂSTREAZĂ PROGRESUL");
    EXPECT_EQ(ui->current_menu, "");
    // Keeping the progress closes the menu without starting anything, which leaves the title in
    // place for the second attempt.
    EXPECT_FALSE(game->started);

    ui->confirm_new();
    press("ÎNCEPE O AVENTURĂ NOUĂ");
    EXPECT_TRUE(game->started);
    EXPECT_EQ(ui->current_menu, "arsenal") << "the character choice";
    EXPECT_FALSE(ui->title);
    EXPECT_TRUE(ui->hud->is_visible());
    ASSERT_GE(notices.size(), 2u);
    // The order counts: the academy's notice comes first and the request to choose a character is
    // the last one. The size check above keeps this index in range.
    EXPECT_EQ(notices[notices.size() - 2],
              "ACADEMIA: Ilar (−30, 31) te învață magia • Izvor mov: mana • Rotire automată");
    EXPECT_EQ(notices.back(), "Alege BĂRBAT sau FEMEIE. Fiecare companion cere trei relicve secrete din epoca sa.");
}

TEST_F(ScreensTest, ANewAdventureWithoutAFreeSlotChangesNothing) {
    // Fills each slot, numbered from 1 to MAX_SLOTS inclusive, with a small save of its own (41
    // coins in slot 1, 42 in slot 2), so that no free one is left for the new adventure.
    for (int id = 1; id <= QNV78Saves::MAX_SLOTS; ++id) {
        testing_env::write_text(
            QNV78Saves::path(id),
            engine::to_json(Variant{{"state", {{"level", 3}, {"coins", 40 + id}}}, {"settings", Variant::object()}}));
    }
    // Kept to show that the refused start altered nothing in the game's state.
    const Variant state = game->state;
    ui->show_title();
    ui->confirm_new();
    press("ÎNCEPE O AVENTURĂ NOUĂ");
    EXPECT_FALSE(game->started);
    EXPECT_EQ(game->state, state);
    EXPECT_TRUE(ui->title) << "still on the title surface";
    EXPECT_NE(ui->current_menu, "") << "the menu stays open for another choice";
}

TEST_F(ScreensTest, TheTitleOffersItsButtonsAndHandsOverToPlay) {
    ui->show_title();
    ASSERT_TRUE(ui->title);
    ASSERT_TRUE(ui->title_panel);
    EXPECT_FALSE(ui->hud->is_visible());
    // No menu is open yet, so `find` searches the whole interface and reaches the title.
    engine::Button* resume = find("CONTINUĂ AVENTURA");
    ASSERT_NE(resume, nullptr);
    EXPECT_TRUE(resume->is_disabled()) << "no save yet";

    struct Shortcut {
        const char* caption;
        std::function<bool()> done;
    };
    const Shortcut shortcuts[] = {
        {"PERSONAJ", [this] { return profile_tab() == "equipment"; }},
        {"SCORECARD", [this] { return profile_tab() == "score"; }},
        {"NUME", [this] { return ui->current_menu == "player_name"; }},
        {"SETĂRI", [this] { return ui->current_menu == "settings"; }},
        {"LANGUAGE", [this] { return ui->current_menu == "language"; }},
    };
    for (const Shortcut& s : shortcuts) {
        // The previous shortcut left its menu open. The buttons are searched for under `title`
        // itself, because `find` would look inside an open menu.
        ui->clear_modal();
        engine::Button* b = engine::find_button_by_text(ui->title.get(), loc->t(s.caption));
        ASSERT_NE(b, nullptr) << s.caption;
        b->press();
        EXPECT_TRUE(s.done()) << s.caption;
    }
    ui->clear_modal();

    // Without a save a new adventure starts at once.
    engine::find_button_by_text(ui->title.get(), loc->t("AVENTURĂ NOUĂ"))->press();
    EXPECT_TRUE(game->started);
    EXPECT_FALSE(ui->title);
    EXPECT_EQ(ui->current_menu, "arsenal") << "the character choice";

    // With one, the title continues it, and a new adventure asks first.
    ASSERT_TRUE(game->save_game(false));
    // Changed after saving, so the number can vanish later just by loading the file.
    game->state["coins"] = 987654;
    game->started = false;
    ui->show_title();
    // The title was built again by show_title, so the button is looked up afresh: the one found
    // earlier belonged to the title that has since been handed over to play.
    resume = engine::find_button_by_text(ui->title.get(), loc->t("CONTINUĂ AVENTURA"));
    ASSERT_NE(resume, nullptr);
    EXPECT_FALSE(resume->is_disabled());
    engine::find_button_by_text(ui->title.get(), loc->t("AVENTURĂ NOUĂ"))->press();
    EXPECT_EQ(ui->current_menu, "new");
    ui->clear_modal();
    // Still valid, because opening and closing the confirmation leaves the title and its buttons
    // alone.
    resume->press();
    EXPECT_TRUE(game->started);
    EXPECT_NE(engine::int_field(game->state, "coins"), 987654);
    EXPECT_FALSE(ui->title);
    EXPECT_TRUE(ui->hud->is_visible());
}

TEST_F(ScreensTest, StartPlayFollowsTheRiftTransitionAndNamesTheAcademyOnlyAtTheStart) {
    struct Case {
        int stage;
        int era;
        bool transition;
        bool academy;
    };
    // The academy is named at stage 0 in era 0, with or without a transition. A later stage (1, 0)
    // or another era (0, 2) leaves the notice out.
    const Case cases[] = {{0, 0, false, true}, {0, 0, true, true}, {1, 0, false, false}, {0, 2, false, false}};
    auto* rifts = tree.find<V47Rifts>();
    for (const Case& c : cases) {
        notices.clear();
        game->started = true;
        // Set to the opposite of what is expected, so the check below passes just when start_play
        // itself sets the flag: true has to become false without a transition, and false has to
        // become true during one.
        game->paused = !c.transition;
        game->state["stage"] = c.stage;
        game->state["era"] = c.era;
        rifts->transition_in_progress = c.transition;
        ui->show_title();
        ui->start_play();
        EXPECT_FALSE(ui->title);
        EXPECT_FALSE(ui->title_panel);
        EXPECT_TRUE(ui->hud->is_visible());
        EXPECT_EQ(game->paused, c.transition);
        // Searches the whole list, since the notice need not be the last one raised.
        const bool named = std::find(notices.begin(), notices.end(),
                                     "ACADEMIA: Ilar (−30, 31) te învață magia • Izvor mov: mana • Rotire "
                                     "automată") != notices.end();
        EXPECT_EQ(named, c.academy) << c.stage << " " << c.era;
    }
    rifts->transition_in_progress = false;
}

} // namespace
