// QNOnline's session half on an injected clock: beginning and ending a session with the solo state set aside,
// the reconnection schedule and the reasons that end it at once, the frame's status work and the reward return
// of a solo run played through a personal host.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "addons/network/v7_network.h"
#include "engine/core/clock.h"
#include "engine/core/json.h"
#include "engine/core/scene_tree.h"
#include "game/core/game.h"
#include "game/core/localization.h"
#include "game/core/v32_profile.h"
#include "game/core/v78_saves.h"
#include "game/online/online.h"
#include "game/online/v44_online_ui_standin.h"
#include "game/online/v9_world.h"
#include "game/player/player.h"
#include "game/root/singletons.h"
#include "game/server_ops/v45_production.h"
#include "game/server_ops/v56_central_standin.h"
#include "game/server_ops/v76_privacy_standin.h"
#include "game/ui/ui.h"
#include "game/world/v47_rifts.h"
#include "game/world/world.h"
#include "tests/support/game_process.h"
#include "tests/support/game_tree.h"
#include "tests/support/ports.h"
#include "tests/support/test_env.h"

using engine::Variant;

namespace {

// A text the invitation parser reads as no server: the add-on refuses the join at once.
const std::string NO_SERVER = "not a server";
// The reason for a dropped connection, used wherever a test needs an ending that may be retried.
const std::string LOST = V7Network::LOST_REASON;

// A notice with the tree's time at which it was given, so that the gap between two notices can be
// measured exactly.
struct Said {
    double at = 0.0;
    std::string text;
};

// A started solo game with an idle world root, the interface and the online node, on an injected clock.
class OnlineTest : public ::testing::Test {
protected:
    static constexpr double FRAME = 1.0 / 60.0;

    // Declared before the tree and therefore destroyed after it.
    testing_env::UserDir user_dir;
    // Shared with the tree through its options; advancing it moves the game's time without waiting
    // in real time.
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
    std::unique_ptr<engine::SceneTree> tree;
    // The plain pointers from here on belong to the tree. They are valid only until it is reset,
    // and start() has to set them again when it builds another one.
    Game* game = nullptr;
    V7Network* network = nullptr;
    V9World* ledger = nullptr;
    QNWorld* world = nullptr;
    QNUI* ui = nullptr;
    QNOnline* online = nullptr;
    // Filled by the handler connected in start(). Nothing empties it between sessions, so a test
    // that starts a second one clears it first.
    std::vector<Said> said;
    // The eras asked for through travel_requested, in order.
    std::vector<int> travels;

    void SetUp() override { ASSERT_NO_FATAL_FAILURE(start(true)); }
    // The reward tests play no era: without a world root no transfer holds the solo save back.
    virtual bool world_root() const { return true; }

    // Builds the whole fixture, and may be called again within a test to replace the tree with one
    // that has a display. The solo values set here, 77 coins in era 2 at (12, 3, -40), are what
    // later checks look for after a session.
    void start(bool headless) {
        tree = std::make_unique<engine::SceneTree>(engine::SceneTreeOptions{{}, headless, clock});
        singletons::add_all(*tree);
        game = tree->find<Game>();
        ASSERT_NE(game, nullptr);
        // Failed game data would make later expectations fail for unrelated reasons, so setup
        // stops here.
        ASSERT_TRUE(game->data_error.empty()) << game->data_error;
        network = tree->find<V7Network>();
        ledger = tree->find<V9World>();
        game->started = true;
        game->state["coins"] = 77;
        game->state["era"] = 2;
        QNV32Profile::discover(game->state, 2);
        game->state["position"] = Variant::array({12.0, 3.0, -40.0});
        if (world_root()) {
            world = testing_env::add_idle_world(*tree);
            ASSERT_NE(world->player.get(), nullptr);
            // The save reads the player's place; it stands where the state says.
            world->player->set_physics_process(false);
            world->player->set_global_position({12.0f, 3.0f, -40.0f});
        }
        ui = tree->root()->add_new<QNUI>();
        online = tree->root()->add_new<QNOnline>();
        game->paused = false;
        game->notice.connect([this](const std::string& text, const std::string&) {
            // Stamped with the tree's process time, which moves only in frame().
            said.push_back({tree->process_time(), text});
        });
        game->travel_requested.connect([this](int era) { travels.push_back(era); });
    }
    void TearDown() override {
        // The connection is closed while the network node still exists; the pointer is dead after
        // the reset.
        network->close();
        tree.reset();
    }

    void frame(double dt = FRAME) {
        // The clock and the tree advance by the same step, or timers read from one would drift
        // from work driven by the other. The clock takes whole microseconds, so 1/60 s becomes
        // 16667.
        clock->advance_usec(std::llround(dt * 1e6));
        tree->step(dt);
    }
    void run(double seconds, double dt = FRAME) {
        // Runs whole frames, so the last one may pass the requested time by part of a frame.
        for (double t = 0.0; t < seconds; t += dt) {
            frame(dt);
        }
    }
    // A join the add-on starts, to a loopback port nobody answers on: the session is open and connecting.
    void begin_connecting(const Variant& login = Variant::object()) {
        // A new port is picked on each call, so two sessions in one test can be told apart by
        // their addresses.
        const int port = testing_env::free_udp_port();
        ASSERT_GT(port, 0);
        online->begin("127.0.0.1:" + std::to_string(port), false, login);
        ASSERT_TRUE(online->in_session);
        ASSERT_TRUE(network->connecting);
    }
    // A personal host on a free port, its own player signed in and holding its profile.
    void begin_hosting(const std::string& address = "") {
        // Another program can take the free port between the lookup and the bind, so hosting is
        // tried up to five times, each with a new port.
        for (int attempt = 0; attempt < 5 && !network->active(); ++attempt) {
            // The variable is needed only while begin() reads the port, and goes back at the end
            // of each round.
            testing_env::ScopedEnv env("VMN_SERVER_PORT", std::to_string(testing_env::free_udp_port()));
            online->begin(address, true);
        }
        ASSERT_TRUE(network->active() && online->in_session && online->hosted);
        // The sign-in takes several frames; 30 of them are half a second of game time.
        for (int i = 0; i < 30 && !ledger->profile_ready; ++i) {
            frame();
        }
        ASSERT_TRUE(ledger->profile_ready);
    }
    // The server ends the connection with a reason, as the add-on announces it.
    void server_ends(const std::string& reason) {
        // Leaves without announcing it, so that the reason emitted next is the only ending the
        // session hears. The plain leave_game() would end it as the player's own choice.
        network->leave_game(false);
        network->session_ended.emit(reason);
    }
    std::vector<Said> attempts() const {
        std::vector<Said> out;
        for (const Said& s : said) {
            // Each retry notice is a reason followed by this marker and a count, so the marker
            // picks them out whatever the reason.
            if (s.text.find(" • încercarea ") != std::string::npos) {
                out.push_back(s);
            }
        }
        return out;
    }
    bool said_text(const std::string& text) const {
        for (const Said& s : said) {
            if (s.text == text) {
                return true;
            }
        }
        return false;
    }
    // The count keeps growing over a test, so a test with several endings has to compare it with
    // an earlier value.
    int menus() const { return QNV44OnlineUI::opened(*ui); }
    bool in_transition() const { return tree->find<V47Rifts>()->transition_in_progress; }
    // Frames until the era asked for has loaded (at most a minute of game time).
    void finish_transition() {
        // The limit is 3600 frames of 1/60 s; the assertion after the loop reports a load that
        // never ends.
        for (int i = 0; i < 3600 && in_transition(); ++i) {
            frame();
        }
        ASSERT_FALSE(in_transition());
    }
    // Turns a whole state into one text, so that two of them can be compared in a single
    // expectation, nested values included.
    static std::string canonical(const Variant& v) { return engine::canonical_json(v); }
};

// ------------------------------------------------------------------------------------------------- begin

TEST_F(OnlineTest, BeginSetsTheSoloStateAsideAndPlaysTheWorkingCopyOnTheNexus) {
    // A separate copy taken before the session, since begin() goes on to change game->state.
    const Variant solo_before = game->state;
    ASSERT_NO_FATAL_FAILURE(begin_connecting());

    // From here on there are two states: saved_state keeps the solo values, while game->state is
    // the copy being played, already moved to the Nexus in era 0.
    EXPECT_EQ(online->saved_state["coins"], 77);
    EXPECT_EQ(online->saved_state["era"], 2);
    EXPECT_EQ(online->saved_state["position"], solo_before["position"]);
    EXPECT_EQ(game->state["v32_map"], "nexus");
    EXPECT_EQ(game->state["era"], 0);
    EXPECT_NE(game->state["position"], solo_before["position"]);
    EXPECT_EQ(game->state["v32_last_world"]["era"], 2);
    EXPECT_EQ(travels, std::vector<int>{0}) << "the Nexus is asked for before the join";
    EXPECT_TRUE(said_text(QNOnline::CONNECTING));
    EXPECT_TRUE(game->started);
    EXPECT_EQ(online->reconnect_attempts, 0);
    EXPECT_EQ(online->appearance_clock, 1.0);

    // The solo save is written as the session begins, and not again while it is open.
    game->state["coins"] = 5000;
    EXPECT_FALSE(game->save_game(false));
    // Emptied so that the values checked next can come only from the save file. Its map is still
    // "world", so it was written before the move to the Nexus.
    game->state = Variant::object();
    online->in_session = false;
    ASSERT_TRUE(game->load_game());
    EXPECT_EQ(game->state["coins"], 77);
    EXPECT_EQ(game->state["v32_map"], "world");
}

TEST_F(OnlineTest, ASaveSlotOtherThanTheFirstStaysSolo) {
    tree->find<QNV78Saves>()->pending = 2;
    // The whole state is compared, because a refused begin() must not have started any of its
    // changes.
    const std::string before = canonical(game->state);
    online->begin("127.0.0.1:7777");
    EXPECT_TRUE(said_text(QNOnline::SOLO_ONLY));
    EXPECT_FALSE(online->in_session);
    EXPECT_FALSE(network->connecting);
    EXPECT_EQ(canonical(game->state), before);
    EXPECT_TRUE(travels.empty());
}

TEST_F(OnlineTest, WithADisplayAJoinWaitsForTheTermsAndAHostDoesNot) {
    // The headless fixture from SetUp is closed and replaced, because the terms are asked for only
    // where there is a display to show them.
    network->close();
    ASSERT_NO_FATAL_FAILURE(start(false));
    V76Privacy& privacy = tree->service<V76Privacy>();
    online->begin("127.0.0.1:7777");
    EXPECT_EQ(privacy.opened, 1);
    EXPECT_FALSE(online->in_session);
    EXPECT_FALSE(network->connecting);

    // Accepting the current version is all the second attempt needs; the counter staying at 1
    // shows that the terms were not opened again.
    privacy.preferences["terms_version"] = V76Privacy::VERSION;
    ASSERT_NO_FATAL_FAILURE(begin_connecting());
    EXPECT_EQ(privacy.opened, 1);
}

TEST_F(OnlineTest, BeginDuringASessionNeedsALoginAndThenStartsAgainFromTheSoloState) {
    ASSERT_NO_FATAL_FAILURE(begin_connecting());
    const std::string first_address = online->reconnect_address;
    const int64_t generation = online->reconnect_generation;
    // Marks the working copy, so that the checks can tell whether the session was left alone or
    // restarted from it.
    game->state["coins"] = 9000;

    online->begin("127.0.0.1:7777");
    EXPECT_EQ(online->reconnect_address, first_address) << "without a login nothing happens";
    EXPECT_EQ(online->reconnect_generation, generation);
    EXPECT_EQ(game->state["coins"], 9000);

    const Variant login{{"username", "ana"}, {"password", "secret"}};
    // Cleared so that the leaving notice found below must come from the second begin().
    said.clear();
    ASSERT_NO_FATAL_FAILURE(begin_connecting(login));
    EXPECT_TRUE(said_text(V7Network::LEFT_REASON));
    EXPECT_EQ(menus(), 0) << "leaving by choice opens no menu";
    // The old session has to be ended before the state is set aside again; otherwise the 9000 of
    // the working copy would be stored as the solo progress.
    EXPECT_EQ(online->saved_state["coins"], 77) << "the new session starts from the restored solo state";
    EXPECT_EQ(online->saved_state["era"], 2);
    EXPECT_EQ(game->state["coins"], 77);
    EXPECT_EQ(game->state["v32_map"], "nexus");
    EXPECT_EQ(tree->service<V56Central>().pending_login, login);
    EXPECT_NE(online->reconnect_address, first_address);
}

// ------------------------------------------------------------------------------------------------ ending

TEST_F(OnlineTest, TheEndRestoresTheSoloStateAndDiscardsTheWorkingCopy) {
    ASSERT_NO_FATAL_FAILURE(begin_connecting());
    // The working copy is changed at the top level, inside a nested dictionary and in an array, so
    // a set-aside state that shared any of these would show it.
    game->state["coins"] = 5000;
    game->state["era"] = 4;
    game->state["inventory"]["wood"] = 999;
    game->state["position"] = Variant::array({1.0, 2.0, 3.0});
    const std::string set_aside = canonical(online->saved_state);
    // Drops the trip to the Nexus, so that the list below holds only the trip back to era 2.
    travels.clear();

    network->leave_game();
    EXPECT_FALSE(online->in_session);
    EXPECT_EQ(canonical(game->state), set_aside);
    EXPECT_EQ(game->state["coins"], 77);
    EXPECT_EQ(game->state["era"], 2);
    EXPECT_EQ(travels, std::vector<int>{2});
    EXPECT_TRUE(game->started);
    // Play may still be paused at this point, but only for as long as the solo era is loading.
    EXPECT_EQ(game->paused, in_transition()) << "only the solo era's load holds play";
    EXPECT_EQ(network->connection_status, QNOnline::DISCONNECTED);
    EXPECT_EQ(menus(), 0);
    // The login must not outlive its session, or the next one could pick it up.
    EXPECT_TRUE(tree->service<V56Central>().pending_login.empty());
    // What the begin added to the solo state is its last solo place.
    EXPECT_EQ(game->state["v44_last_solo"], (Variant{{"era", 2}, {"position", Variant::array({12.0, 3.0, -40.0})}}));
}

TEST_F(OnlineTest, AJoinThatCannotStartRetriesOnTheBackOffScheduleThenEndsForGood) {
    // Checks the premise first: this address fails inside the call itself, so begin() meets the
    // error directly and not through a later signal.
    ASSERT_NE(network->join_game(NO_SERVER), V7Network::OK) << "the join must fail at once";
    online->begin(NO_SERVER);
    ASSERT_TRUE(online->in_session);
    const std::string start_failed = QNOnline::START_FAILED + std::to_string(V7Network::ERR_INVALID_PARAMETER);
    EXPECT_EQ(network->connection_status, QNOnline::RECONNECTING);
    EXPECT_EQ(network->status_detail, start_failed + " • încercarea 1 / 6");
    EXPECT_TRUE(game->paused);
    EXPECT_FALSE(ledger->profile_ready);

    // 1/625 s frames land on every delay exactly.
    for (double t = 0.0; t < 28.0 && online->in_session; t += 1.0 / 625.0) {
        frame(1.0 / 625.0);
    }
    const std::vector<Said> tries = attempts();
    ASSERT_EQ(tries.size(), 6u);
    EXPECT_EQ(tries[0].text, start_failed + " • încercarea 1 / 6");
    // Entry n - 2 is the wait between notice n - 1 and notice n. Only the first notice gives the
    // start error; the later ones say that the server is unavailable.
    const double delays[] = {1.0, 1.6, 2.56, 4.096, 6.5536};
    for (int n = 2; n <= 6; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(tries[n - 1].text, QNOnline::RETRY_UNAVAILABLE + " • încercarea " + std::to_string(n) + " / 6");
        EXPECT_NEAR(tries[n - 1].at - tries[n - 2].at, delays[n - 2], 1e-6);
    }
    // The sixth attempt gets its full wait of 8 s as well. When it fails too, the reason is given
    // without a count and the session ends.
    const Said& last = said.back();
    EXPECT_EQ(last.text, QNOnline::RETRY_UNAVAILABLE) << "the reason is said";
    EXPECT_NEAR(last.at - tries[5].at, 8.0, 1e-6);
    EXPECT_FALSE(online->in_session);
    EXPECT_EQ(network->connection_status, QNOnline::DISCONNECTED);
    EXPECT_EQ(network->status_detail, QNOnline::RETRY_UNAVAILABLE);
    EXPECT_EQ(menus(), 1) << "the online menu opens";
    EXPECT_EQ(game->paused, in_transition());
    EXPECT_EQ(canonical(game->state), canonical(online->saved_state));
    EXPECT_EQ(game->state["coins"], 77);
}

TEST_F(OnlineTest, TheDelaysGrowByOnePointSixAndStopAtEight) {
    // Attempt n waits 1.6 to the power n - 1 seconds. The sixth would be 10.48576 s and is held at
    // 8.
    const double expected[] = {1.0, 1.6, 2.56, 4.096, 6.5536, 8.0};
    for (int n = 1; n <= 6; ++n) {
        EXPECT_NEAR(QNOnline::reconnect_delay(n), expected[n - 1], 1e-12) << n;
    }
}

TEST_F(OnlineTest, RefusalsAndTheOwnExitEndAtOnceOtherReasonsRetry) {
    struct Case {
        std::string reason;
        bool retries;
        // The login of the ended connection offered a resume secret.
        bool resume_offered = false;
    };
    // Two of the refusals carry further text after their fixed beginning, so a comparison with the
    // whole reason would miss them and retry.
    const Case cases[] = {
        {V56Central::AUTH_STOP + " Contul este suspendat.", false},
        {V7Network::LEFT_REASON, false},
        {V7Network::PROTOCOL_REASON, false},
        {V7Network::UPDATE_REASON, false},
        {V7Network::MAINTENANCE_REASON, false},
        {"ONLINE ACCESS RESTRICTED: contul are acces limitat.", false},
        {V9World::CLOSE_OTHER_SESSION, false},
        {V9World::CLOSE_OTHER_SESSION, true, true},
        {V9World::ALREADY_CONNECTED, false, true},
        {V7Network::PROTOCOL_REASON, false, true},
        {LOST, true},
        {V7Network::SILENT_REASON, true},
        {QNOnline::RESUMED, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason + (c.resume_offered ? " (resume offered)" : ""));
        said.clear();
        // Openings from earlier cases are still in the count, so each case measures from here.
        const int opened = menus();
        ASSERT_NO_FATAL_FAILURE(begin_connecting());
        // Set once the join is under way and before the end is announced, because the ending is
        // what reads it.
        ledger->resume_offered = c.resume_offered;
        server_ends(c.reason);
        EXPECT_EQ(online->in_session, c.retries);
        if (c.retries) {
            EXPECT_EQ(network->connection_status, QNOnline::RECONNECTING);
            EXPECT_EQ(network->status_detail, c.reason + " • încercarea 1 / 6");
            // The first retry is due after 1.0 s; the extra frame makes sure it has run.
            run(1.0 + FRAME);
            EXPECT_TRUE(network->connecting) << "the retry joins the same address";
            // A retrying session stays open, so it is left by choice to give the next case a clean
            // start.
            network->leave_game();
        } else {
            EXPECT_EQ(network->connection_status, QNOnline::DISCONNECTED);
            EXPECT_EQ(network->status_detail, c.reason);
            EXPECT_TRUE(said_text(c.reason));
            // The player's own exit opens no menu, while each other final reason opens it once.
            EXPECT_EQ(menus(), opened + (c.reason.starts_with("Ai ieșit") ? 0 : 1));
            // Twice the first delay, so a retry scheduled by mistake would have started by now.
            run(2.0);
            EXPECT_FALSE(network->connecting) << "no retry";
        }
        EXPECT_FALSE(online->in_session);
        EXPECT_EQ(game->state["coins"], 77);
    }
}

TEST_F(OnlineTest, ARetryAnotherServiceCancelledOrOneFromAnEarlierOutageDoesNothing) {
    ASSERT_NO_FATAL_FAILURE(begin_connecting());
    server_ends(LOST);
    // A scheduled retry is good only for the generation in which it was made. Raising the number
    // turns the waiting one stale without ending the session.
    ++online->reconnect_generation;
    // Goes past the 1.0 s at which the stale retry falls due.
    run(1.5);
    EXPECT_FALSE(network->connecting);
    EXPECT_TRUE(online->in_session) << "the session waits; nothing ended it";
    EXPECT_EQ(attempts().size(), 1u);
}

TEST_F(OnlineTest, AHostedSessionNeverRetries) {
    // Even with an address given: hosting is never joined again.
    ASSERT_NO_FATAL_FAILURE(begin_hosting("127.0.0.1:7777"));
    EXPECT_TRUE(said_text(QNOnline::HOSTING));
    EXPECT_TRUE(said_text(QNOnline::RESTORING));
    // Separates the working copy from the coins the host has confirmed, which are read from
    // saved_state below.
    game->state["coins"] = 4242;
    travels.clear();
    const Variant confirmed = online->saved_state["coins"];

    server_ends(LOST);
    EXPECT_FALSE(online->in_session);
    EXPECT_EQ(network->connection_status, QNOnline::DISCONNECTED);
    EXPECT_EQ(game->state["coins"], confirmed) << "a personal host's confirmed coins come back, not the working copy's";
    EXPECT_EQ(travels, std::vector<int>{2});
    EXPECT_TRUE(game->started) << "play goes on in solo";
    // Longer than the longest delay of 8 s, so a retry at any step of the schedule would show up.
    run(10.0);
    EXPECT_FALSE(network->active() || network->connecting);
    EXPECT_TRUE(attempts().empty());
}

TEST_F(OnlineTest, TheApplicationResumeReconnects) {
    ASSERT_NO_FATAL_FAILURE(begin_hosting());
    online->hosted = false; // a joined session, as far as the retry rule asks
    // The session was hosted without an address, so one is supplied here. This one fails at once,
    // which keeps the test off the network.
    online->reconnect_address = NO_SERVER;
    auto* production = tree->find<V45Production>();
    production->background = true;
    production->on_application_resumed();
    EXPECT_TRUE(online->in_session);
    // Coming back from the background counts as the first attempt of an outage, with the resume as
    // its reason.
    EXPECT_EQ(network->status_detail, QNOnline::RESUMED + " • încercarea 1 / 6");
}

TEST_F(OnlineTest, EveryShownTextHasACatalogueRow) {
    auto* loc = tree->find<Localization>();
    loc->load_catalogue();
    // Composed notices are looked up by their pattern with the placeholders still in it, so the
    // last two entries are patterns and not finished texts.
    for (const std::string& text :
         {QNOnline::SOLO_ONLY, QNOnline::CONNECTING, QNOnline::HOSTING, QNOnline::RESTORING,
          QNOnline::RETRY_UNAVAILABLE, QNOnline::RESUMED, QNOnline::RECONNECTING, QNOnline::DISCONNECTED,
          std::string("%s • încercarea %d / 6"), std::string("Conexiunea nu a pornit: %d")}) {
        EXPECT_FALSE(engine::text_field(engine::field(loc->catalog, text), "en").empty()) << text;
    }
}

// ------------------------------------------------------------------------------------------------- frame

TEST_F(OnlineTest, TheVisualSceneIsReadyOnlyWithAStayingZoneAndNoTransition) {
    EXPECT_TRUE(online->visual_scene_ready());
    auto* rifts = tree->find<V47Rifts>();
    rifts->transition_in_progress = true;
    EXPECT_FALSE(online->visual_scene_ready());
    rifts->transition_in_progress = false;
    // The zone is still in the tree after this call, so a test for its mere existence would pass.
    // It has to be rejected both while it waits for deletion and after the next frame has removed
    // it.
    world->zone->queue_free();
    EXPECT_FALSE(online->visual_scene_ready());
    frame();
    EXPECT_FALSE(online->visual_scene_ready());
}

TEST_F(OnlineTest, TheFrameRefreshesTheStatusTwiceASecondAndHoldsThePauseUntilTheFirstProfile) {
    ASSERT_NE(world->player.get(), nullptr);
    ASSERT_NE(world->player->model.rig.get(), nullptr);
    // Refreshes fall at 0.5 s and 1.0 s and the third would come at 1.5 s, so 1.1 s holds exactly
    // two.
    run(1.1);
    EXPECT_EQ(QNV44OnlineUI::refreshed(*ui), 2);

    ASSERT_NO_FATAL_FAILURE(begin_connecting());
    // Loading an era pauses play as well; it has to finish first so that the missing profile is
    // the only cause left.
    ASSERT_NO_FATAL_FAILURE(finish_transition());
    frame();
    EXPECT_TRUE(game->paused) << "no profile yet";
    ledger->profile_ready = true;
    // Released by hand: once a profile is there, the frame must not set the pause again.
    game->paused = false;
    frame();
    EXPECT_FALSE(game->paused);
}

TEST_F(OnlineTest, NearTheWaterfallSoloPlayMarksTheExplorationFlag) {
    struct Case {
        const char* name;
        glm::vec3 at;
        bool started;
        bool marked;
    };
    // Only the horizontal distance counts, since the first case is marked at a height of 40 m. At
    // 11 m the flag is set and at 13 m it is not, so the limit lies between them.
    const Case cases[] = {
        {"at the fall", {-122.0f, 40.0f, 26.0f}, true, true},
        {"eleven metres off", {-111.0f, 1.0f, 26.0f}, true, true},
        {"thirteen metres off", {-122.0f, 1.0f, 39.0f}, true, false},
        {"not playing", {-122.0f, 1.0f, 26.0f}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The flag stays set once marked, so it is removed before each case.
        game->state["flags"].erase("v7_waterfall");
        game->started = c.started;
        world->player->set_physics_process(false);
        world->player->set_global_position(c.at);
        run(0.1);
        EXPECT_EQ(engine::bool_field(engine::field(game->state, "flags"), "v7_waterfall"), c.marked);
    }
}

// ------------------------------------------------------------------------------------- on a real server

// A dedicated server in its own tree on loopback, which can turn the client's next joins away.
class ReconnectionTest : public OnlineTest {
protected:
    std::unique_ptr<testing_env::GameProcess> server;
    // How many of the next joins the server turns away; each refusal uses up one.
    int refusals_left = 0;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OnlineTest::SetUp());
        server = std::make_unique<testing_env::GameProcess>(std::vector<std::string>{"--server"});
        ASSERT_TRUE(testing_env::host_on_free_port(*server->network));
        // Turned away after its hello, at the end of that server frame, before any login is read.
        server->network->player_joined.connect([this](int peer) {
            if (refusals_left > 0) {
                --refusals_left;
                // Put off to the end of the frame so that the peer is not removed while its own
                // joining signal is still being handled.
                server->tree.call_deferred([this, peer] { server->network->_session_rejected(peer, LOST); });
            }
        });
    }
    void TearDown() override {
        // The client closes first, while its server still exists.
        OnlineTest::TearDown();
        server.reset();
    }
    std::string address() const { return "127.0.0.1:" + std::to_string(server->network->listen_port); }
    // Steps both sides until done() holds; false when the deadline passed first.
    bool step_until(const std::function<bool()>& done) {
        // The deadline is in real time because packets really travel between the two trees. The
        // injected clock alone could run through many frames before anything arrived, hence the
        // short sleep in each round.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            server->tree.step(FRAME);
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    bool back_online() const { return online->in_session && network->active() && ledger->profile_ready; }
};

TEST_F(ReconnectionTest, ThreeOutagesInOneSessionGetSixAttemptsEach) {
    online->begin(address());
    ASSERT_TRUE(step_until([&] { return back_online(); })) << network->status_detail;
    // The coins the server gave this session, which each reconnection has to bring back.
    const int64_t coins = engine::int_field(game->state, "coins");
    for (int outage = 1; outage <= 3; ++outage) {
        SCOPED_TRACE(outage);
        said.clear();
        // Five refusals leave exactly the sixth and last attempt to succeed, so the whole schedule
        // is used in each outage.
        refusals_left = 5;
        server->network->_session_rejected(network->multiplayer.get_unique_id(), LOST);
        // The loss has to be seen first: just after the rejection the client still looks online,
        // and the next wait would end immediately.
        ASSERT_TRUE(step_until([&] { return !network->active(); }));
        ASSERT_TRUE(step_until([&] { return back_online(); })) << network->status_detail;
        const std::vector<Said> tries = attempts();
        // Six notices per outage are possible only if the counter starts again each time; a
        // counter kept for the session would have run out in the second outage.
        ASSERT_EQ(tries.size(), 6u);
        for (int n = 1; n <= 6; ++n) {
            EXPECT_EQ(tries[n - 1].text, LOST + " • încercarea " + std::to_string(n) + " / 6");
        }
        EXPECT_EQ(online->reconnect_attempts, 0) << "the first profile ends the outage";
        EXPECT_EQ(network->connection_status, "Conectat");
        EXPECT_EQ(engine::int_field(game->state, "coins"), coins) << "the server's copy is played again";
        EXPECT_EQ(menus(), 0);
    }
    EXPECT_EQ(online->saved_state["coins"], coins) << "a server other than production confirms its progress";
}

// --------------------------------------------------------------------------------------------- rewards

class RewardReturnTest : public OnlineTest {
protected:
    bool world_root() const override { return false; }
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OnlineTest::SetUp());
        // Put into the solo state before hosting, so that the session begins from it.
        game->state["inventory"]["ammo"] = 10;
        game->state["v15_gear"] = Variant{{"gear_v20_boots_rare", 2}};
        game->state["weapons"] = Variant::array({"sword"});
        ASSERT_NO_FATAL_FAILURE(begin_hosting());
        game->set_meta("v24_solo", true);
        // Holds the claims the player had when the run began. It is empty here, so each claim in
        // the profile counts as earned during the run.
        game->set_meta("v24_solo_claims", Variant::object());
        // A personal host's confirmed profile is copied into the set-aside solo state as it arrives.
        confirmed_coins = engine::int_field(online->saved_state, "coins");
        confirmed_ammo = count(online->saved_state, "ammo");
    }
    int64_t confirmed_coins = 0;
    int64_t confirmed_ammo = 0;
    void claim(const Variant& claims, const Variant& gear = Variant::object()) {
        // Writes the local profile directly. A profile sent later by the server would replace it,
        // so the exit serial test edits the account instead.
        ledger->profile["raid_claims"] = claims;
        ledger->profile["gear"] = gear;
    }
    static int64_t count(const Variant& s, const char* item) {
        return engine::int_field(engine::field(s, "inventory"), item);
    }
    static bool owns(const Variant& s, const char* gear) { return engine::field(s, "v15_gear").contains(gear); }
    static bool holds_weapon(const Variant& s, const std::string& weapon) {
        for (const auto& w : engine::field(s, "weapons")) {
            if (w == weapon) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(RewardReturnTest, EachClaimIsCreditedByTheFirstRowThatMatches) {
    struct Case {
        const char* claim;
        int64_t coins;
        int64_t ammo;
        int64_t crystal;
        const char* gear;
        const char* weapon;
        int64_t bullion;
    };
    // The first part of a claim chooses the reward, and a course's finish and boss have separate
    // ones. For "storm:7" the solo state below goes from 100 to 350 coins, from 0 to 12 crystals
    // and from 3 to 4 bullion, and receives the helm held in the run.
    const Case cases[] = {
        {"obby:3:finish", 0, 0, 0, "gear_v23_torso_mythic", nullptr, 0},
        {"sky:3:finish", 0, 0, 0, "gear_v23_torso_mythic", nullptr, 0},
        {"obby:3:boss", 250, 80, 0, "gear_v23_torso_legendary", "lava_blaster", 0},
        {"school:2", 240, 120, 0, nullptr, "v31_school_legendary", 0},
        {"escape:5", 240, 120, 0, nullptr, "v30_carnival_legendary", 0},
        {"storm:7", 250, 0, 12, "gear_v19_helm_epic", nullptr, 1},
        {"kraken:1", 250, 0, 12, "gear_v19_helm_epic", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.claim);
        // Built anew for each case, so rewards do not add up across the table.
        Variant solo{{"coins", 100},
                     {"inventory", {{"ammo", 10}}},
                     {"weapons", Variant::array({"sword"})},
                     {"v15_gear", {{"gear_v20_boots_rare", 2}}},
                     {"v8", {{"bullion", 3}}}};
        // The gear passed in repeats the boots at level 9. The solo state already has them at
        // level 2, and only the helm may be added.
        QNOnline::credit_claim(solo, c.claim, Variant{{"gear_v19_helm_epic", 4}, {"gear_v20_boots_rare", 9}});
        EXPECT_EQ(solo["coins"], 100 + c.coins);
        EXPECT_EQ(count(solo, "ammo"), 10 + c.ammo);
        EXPECT_EQ(count(solo, "crystal"), c.crystal);
        EXPECT_EQ(solo["v8"]["bullion"], 3 + c.bullion);
        EXPECT_EQ(solo["v15_gear"]["gear_v20_boots_rare"], 2) << "owned gear keeps its level";
        EXPECT_EQ(solo["v15_gear"].size(), c.gear != nullptr ? 2u : 1u);
        if (c.gear != nullptr) {
            EXPECT_TRUE(owns(solo, c.gear));
        }
        EXPECT_EQ(solo["weapons"].size(), c.weapon != nullptr ? 2u : 1u);
        if (c.weapon != nullptr) {
            EXPECT_TRUE(holds_weapon(solo, c.weapon));
        }
    }
}

TEST_F(RewardReturnTest, AmmunitionAndCrystalsStopAtTheCap) {
    // The boss claim would make 9990 + 80 = 10070 and the kraken claim 9995 + 12 = 10007; both
    // stop at 9999. The state has no coins, weapons or gear entries either, so crediting must cope
    // with their absence.
    Variant solo{{"inventory", {{"ammo", 9990}, {"crystal", 9995}}}};
    QNOnline::credit_claim(solo, "obby:1:boss", Variant::object());
    QNOnline::credit_claim(solo, "kraken:1", Variant::object());
    EXPECT_EQ(count(solo, "ammo"), 9999);
    EXPECT_EQ(count(solo, "crystal"), 9999);
}

TEST_F(RewardReturnTest, TheLavaCourseClaimsReachTheSoloStateOnceAndEndTheSession) {
    // Two claims of one course are credited separately: the 250 coins, the 80 ammunition and the
    // weapon come from the boss, while the finish gives only its piece of gear.
    claim(Variant{{"obby:4:finish", true}, {"obby:4:boss", true}});
    online->v24_return_campaign();

    EXPECT_FALSE(online->in_session);
    EXPECT_FALSE(network->active());
    EXPECT_FALSE(engine::to_bool(game->get_meta("v24_solo")));
    EXPECT_EQ(game->state["coins"], confirmed_coins + 250) << "the finish adds no coins";
    EXPECT_TRUE(owns(game->state, "gear_v23_torso_mythic"));
    EXPECT_TRUE(owns(game->state, "gear_v23_torso_legendary"));
    EXPECT_TRUE(holds_weapon(game->state, "lava_blaster"));
    EXPECT_EQ(count(game->state, "ammo"), confirmed_ammo + 80);
    EXPECT_EQ(menus(), 0);

    // The solo save holds the rewards.
    game->state = Variant::object();
    ASSERT_TRUE(game->load_game());
    EXPECT_EQ(game->state["coins"], confirmed_coins + 250);

    // A later run whose profile still holds the same claims credits nothing.
    ASSERT_NO_FATAL_FAILURE(begin_hosting());
    game->set_meta("v24_solo", true);
    claim(Variant{{"obby:4:finish", true}, {"obby:4:boss", true}});
    // Copied before the return, because sign-in may have changed the confirmed values since the
    // first run.
    const Variant again = online->saved_state;
    online->v24_return_campaign();
    EXPECT_FALSE(online->in_session);
    EXPECT_EQ(game->state["coins"], again["coins"]) << "nothing credited over the confirmed coins";
    EXPECT_EQ(count(game->state, "ammo"), count(again, "ammo"));
}

TEST_F(RewardReturnTest, ClaimsHeldWhenTheRunStartedCreditNothing) {
    // The same claim stands at the start and at the end of the run, so nothing was earned. The
    // session still closes and the solo state comes back as it was.
    game->set_meta("v24_solo_claims", Variant{{"school:1", true}});
    claim(Variant{{"school:1", true}});
    online->v24_return_campaign();
    EXPECT_FALSE(online->in_session);
    EXPECT_EQ(game->state["coins"], confirmed_coins);
}

TEST_F(RewardReturnTest, WithAnotherPlayerOnThePersonalHostNothingHappens) {
    // A second row in the table makes the host shared. Returning now would close the game on the
    // other player, so the session, the network and the set-aside state must all stay as they are,
    // even with an uncredited claim waiting.
    network->players[2] = Variant{{"display_name", "Bob"}};
    claim(Variant{{"obby:4:boss", true}});
    const std::string set_aside = canonical(online->saved_state);
    online->v24_return_campaign();
    EXPECT_TRUE(online->in_session);
    EXPECT_TRUE(network->active());
    EXPECT_EQ(canonical(online->saved_state), set_aside);
    // The row has no real connection behind it, so it is taken out before the fixture closes the
    // network.
    network->players.erase(2);
}

TEST_F(RewardReturnTest, AProfileWithANewExitSerialReturnsAtTheEndOfTheFrame) {
    // The last exit already dealt with; only a profile with a different serial starts a return.
    game->set_meta("v24_exit_seen", 3);
    // Peer 1 is the personal host's own player. The account is edited and then sent, so the whole
    // path from the server's record to the return is covered.
    Variant& account = ledger->accounts[ledger->peer_accounts.at(1)];
    account["raid_claims"] = Variant{{"escape:2", true}};
    // The same serial as the one seen, so this profile must be taken as an ordinary update despite
    // its new claim.
    account["v24_exit_serial"] = 3;
    ledger->_send_profile(1);
    frame();
    EXPECT_TRUE(online->in_session) << "an exit already handled";

    account["v24_exit_serial"] = 4;
    ledger->_send_profile(1);
    // The return closes the network and replaces the state, which would pull both from under the
    // handler still using them, so it waits for the end of the frame.
    EXPECT_TRUE(online->in_session) << "not inside the profile handler";
    // Recorded at once, before the return runs, so a second profile with serial 4 in the same
    // frame would not ask for another.
    EXPECT_EQ(game->get_meta("v24_exit_seen"), 4);
    frame();
    EXPECT_FALSE(online->in_session);
    // The claim arrived with the earlier profile but is credited only now, once, as 240 coins.
    EXPECT_EQ(game->state["coins"], confirmed_coins + 240);
}

} // namespace
