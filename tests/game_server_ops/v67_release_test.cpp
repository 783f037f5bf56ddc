// The way back to the main menu, pressed through the pause menu's button: solo it saves and shows the title, from
// which a new adventure or the saved one starts again; online it asks for the account's checkpoint and the
// scorecard, waits for the scorecard's answer at most 6 s and leaves the session first.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "addons/network/v7_network.h"
#include "engine/core/clock.h"
#include "engine/core/scene_tree.h"
#include "engine/ui/button.h"
#include "game/core/game.h"
#include "game/core/localization.h"
#include "game/online/online.h"
#include "game/online/v9_world.h"
#include "game/root/singletons.h"
#include "game/server_ops/v67_release.h"
#include "game/ui/ui.h"
#include "tests/support/ports.h"
#include "tests/support/test_env.h"

using engine::Variant;

namespace {

class MainMenuExitTest : public ::testing::Test {
protected:
    testing_env::UserDir user_dir;
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
    engine::SceneTree tree{engine::SceneTreeOptions{{}, true, clock}};
    Game* game = nullptr;
    Localization* loc = nullptr;
    QNUI* ui = nullptr;
    std::vector<std::string> notices;

    void SetUp() override {
        singletons::add_all(tree);
        game = tree.find<Game>();
        ASSERT_NE(game, nullptr);
        loc = tree.find<Localization>();
        loc->load_catalogue();
        game->notice.connect([this](const std::string& text, const std::string&) { notices.push_back(text); });
        ui = tree.root()->add_new<QNUI>();
    }
    void TearDown() override { tree.find<V7Network>()->close(); }

    // Presses the shown button with that caption in the open menu, or on the title surface when none is open.
    void press(const std::string& caption) {
        engine::Node* where = ui->modal ? static_cast<engine::Node*>(ui->modal.get()) : ui->root.get();
        engine::Button* button = engine::find_button_by_text(where, loc->t(caption));
        ASSERT_NE(button, nullptr) << caption << " in menu \"" << ui->current_menu << "\"";
        ASSERT_FALSE(button->is_disabled()) << caption;
        button->press();
    }
    void frame(int64_t ms = 16) {
        clock->advance_usec(ms * 1000);
        tree.step(static_cast<double>(ms) / 1000.0);
    }
    void leave_through_pause() {
        ui->show_pause();
        ASSERT_EQ(ui->current_menu, "pause");
        ASSERT_NO_FATAL_FAILURE(press("MENIUL PRINCIPAL"));
    }
    // On the title: the game stopped, the HUD hidden, no menu open.
    void expect_title(const std::string& when) {
        EXPECT_FALSE(game->started) << when;
        ASSERT_NE(ui->title.get(), nullptr) << when;
        EXPECT_TRUE(ui->title->is_visible()) << when;
        EXPECT_FALSE(ui->hud->is_visible()) << when;
        EXPECT_EQ(ui->modal.get(), nullptr) << when;
        EXPECT_EQ(ui->current_menu, "") << when;
        EXPECT_FALSE(tree.service<V67Release>().exiting) << when;
    }
    bool said(const std::string& text) const {
        return std::find(notices.begin(), notices.end(), text) != notices.end();
    }
    // A game in play as a personal host with its own profile ready, as a player who chose to host online.
    void play_online() {
        if (online == nullptr) {
            online = tree.root()->add_new<QNOnline>();
        }
        game->started = true;
        ui->start_play();
        online->in_session = true;
        online->was_started = true;
        auto* network = tree.find<V7Network>();
        for (int attempt = 0; attempt < 5 && !network->active(); ++attempt) {
            testing_env::ScopedEnv env("VMN_SERVER_PORT", std::to_string(testing_env::free_udp_port()));
            network->host_game(false);
        }
        ASSERT_TRUE(network->active());
        auto* ledger = tree.find<V9World>();
        for (int i = 0; i < 10 && !ledger->profile_ready; ++i) {
            frame(0);
        }
        ASSERT_TRUE(ledger->profile_ready);
    }
    QNOnline* online = nullptr;
};

TEST_F(MainMenuExitTest, SoloTheTitleComesBackWithTheAdventureSavedAndBothWaysIntoPlayWork) {
    ASSERT_NO_FATAL_FAILURE(press("AVENTURĂ NOUĂ"));
    ASSERT_TRUE(game->started);
    ui->clear_modal();
    game->state["coins"] = 4321;
    notices.clear();
    ASSERT_NO_FATAL_FAILURE(leave_through_pause());
    expect_title("after the first exit");
    EXPECT_TRUE(game->has_save());
    EXPECT_TRUE(notices.empty()) << "the save on the way out is quiet";
    EXPECT_EQ(tree.service<V67Release>().scorecard_uploads, 0) << "no scorecard solo";
    frame();

    // The saved adventure continues where it was left.
    game->state["coins"] = 0;
    ASSERT_NO_FATAL_FAILURE(press("CONTINUĂ AVENTURA"));
    EXPECT_TRUE(game->started);
    EXPECT_EQ(ui->title.get(), nullptr);
    EXPECT_EQ(engine::int_field(game->state, "coins"), 4321);
    frame();

    // And from the title again, a new adventure starts afresh beside it.
    ASSERT_NO_FATAL_FAILURE(leave_through_pause());
    expect_title("after the second exit");
    frame();
    ASSERT_NO_FATAL_FAILURE(press("AVENTURĂ NOUĂ"));
    ASSERT_NO_FATAL_FAILURE(press("ÎNCEPE O AVENTURĂ NOUĂ"));
    EXPECT_TRUE(game->started);
    EXPECT_EQ(ui->title.get(), nullptr);
    EXPECT_NE(engine::int_field(game->state, "coins"), 4321);
}

TEST_F(MainMenuExitTest, OnlineTheScorecardAnswerIsAwaitedAtMostSixSecondsAndTheSessionLeftFirst) {
    struct Case {
        const char* what;
        bool busy;          // the scorecard save is still waiting for its answer when the player leaves
        int64_t answer_ms;  // when the answer comes, -1 for never
        bool ok;            // what it says
        int64_t left_by_ms; // when the title shows
        bool failed;        // "SAVE FAILED — RETRY" was said
    };
    for (const Case& c : std::vector<Case>{
             {"no save in flight and no answer ever", false, -1, false, 0, true},
             {"a good answer within the wait", true, 2000, true, 2000, false},
             {"a refusal within the wait", true, 1000, false, 1000, true},
             {"a silent server", true, -1, false, 6000, true},
         }) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(play_online());
        V67Release& release = tree.service<V67Release>();
        release.scorecard_busy = c.busy;
        release.saved_scorecard = Variant::object();
        auto* ledger = tree.find<V9World>();
        auto* network = tree.find<V7Network>();
        const int writes = ledger->persists;
        const int uploads = release.scorecard_uploads;
        notices.clear();
        ASSERT_NO_FATAL_FAILURE(leave_through_pause());
        // The checkpoint writes the account at once; hosting's end writes it once more.
        EXPECT_EQ(ledger->persists, writes + (c.busy ? 1 : 2));
        EXPECT_EQ(release.scorecard_uploads, uploads + 1);

        int64_t waited = 0;
        while (release.exiting && waited < 10000) {
            EXPECT_TRUE(network->active()) << "still online while the answer is awaited, at " << waited;
            EXPECT_TRUE(game->started);
            // A second press while the first is under way starts nothing more.
            tree.service<V67Release>().exit_to_main_menu();
            EXPECT_EQ(release.scorecard_uploads, uploads + 1);
            frame(100);
            waited += 100;
            if (c.answer_ms >= 0 && waited >= c.answer_ms) {
                release.scorecard_busy = false;
                release.saved_scorecard = Variant{{"ok", c.ok}};
            }
        }
        EXPECT_GE(waited, c.left_by_ms);
        EXPECT_LE(waited, c.left_by_ms + 100);
        EXPECT_FALSE(network->active());
        EXPECT_EQ(ledger->persists, writes + 2);
        expect_title("after leaving online");
        EXPECT_EQ(said(V67Release::SAVE_FAILED), c.failed);
        EXPECT_TRUE(said(V7Network::LEFT_REASON));
        frame();
    }
}

} // namespace
