// The course lobby: by run status the body is held on the start pad, frozen or free; the ready button's text,
// size, place and state; and the pose reset that stands a player still and upright.
#include <gtest/gtest.h>

#include <memory>

#include <glm/geometric.hpp>

#include "engine/ui/button.h"
#include "engine/ui/panel.h"
#include "game/courses/v23_content_standin.h"
#include "game/courses/v23_obby_standin.h"
#include "game/courses/v25_sky_content_standin.h"
#include "game/courses/v25_sky_standin.h"
#include "game/creatures/v102_combat.h"
#include "game/online/v9_world.h"
#include "game/player/v28_movement.h"
#include "game/player/v29_jump.h"
#include "game/player/v31_motion.h"
#include "game/ui/ui.h"
#include "tests/game_player/player_fixture.h"

namespace {

using testing_env::PlayerTest;

const glm::vec3 PAD{10.0f, 0.0f, 0.0f};

// The tree owns both courses once they are added, so lava and sky are plain pointers that the
// fixture must not delete. The map key starts as lava; a test for sky or for no course changes it.
class Lobby : public PlayerTest {
protected:
    V23Obby* lava = nullptr;
    V25Sky* sky = nullptr;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PlayerTest::SetUp());
        lava = tree.add_autoload(std::make_unique<V23Obby>());
        sky = tree.add_autoload(std::make_unique<V25Sky>());
        // These point lists are static and outlive a test, which is why TearDown empties them
        // again.
        QNV23Content::points = {PAD};
        QNV25SkyContent::points = {PAD};
        world->map_key = "lava";
    }
    void TearDown() override {
        QNV23Content::points.clear();
        QNV25SkyContent::points.clear();
    }

    // Gives both courses the same run, so which one counts depends on the map key alone. The whole
    // run is replaced, so a call without ready sets it back to false.
    void status(const char* value, bool ready = false) {
        lava->run = engine::Variant{{"status", value}, {"ready", ready}};
        sky->run = lava->run;
    }
};

TEST_F(Lobby, AWaitingPlayerTooFarFromThePadIsPutBackOnIt) {
    struct Case {
        const char* map;
        const char* status;
        glm::vec3 offset;
        bool put_back;
    };
    // The rows bracket each limit: on lava x holds at 2.0 and fails at 2.2, z holds at 7.9 and
    // fails at 8.1, while on sky z already fails at 2.4. Downwards 2.4 is tolerated and 2.6 is
    // not. The last two rows are 20 m off and still stay, because the run is not waiting or the
    // map is no course.
    for (const Case c :
         {Case{"lava", "waiting", {2.0f, 0.0f, 0.0f}, false}, Case{"lava", "waiting", {2.2f, 0.0f, 0.0f}, true},
          Case{"lava", "waiting", {-2.2f, 0.0f, 0.0f}, true}, Case{"lava", "waiting", {0.0f, 0.0f, 7.9f}, false},
          Case{"lava", "waiting", {0.0f, 0.0f, -8.1f}, true}, Case{"sky", "waiting", {0.0f, 0.0f, 2.2f}, false},
          Case{"sky", "waiting", {0.0f, 0.0f, 2.4f}, true}, Case{"lava", "waiting", {0.0f, -2.4f, 0.0f}, false},
          Case{"lava", "waiting", {0.0f, -2.6f, 0.0f}, true}, Case{"lava", "running", {20.0f, 0.0f, 0.0f}, false},
          Case{"world", "waiting", {20.0f, 0.0f, 0.0f}, false}}) {
        world->map_key = c.map;
        status(c.status);
        spawn(PAD + c.offset);
        // The meta serves as a marker: putting the body back includes the pose reset, which
        // removes it, so it must survive in the rows where nothing moves.
        player->set_meta("v16_climbing", true);
        QNV28Movement::lobby_guard(*player);
        // Each row starts at least 2 m from this spot, so a match within 1e-4 means that the guard
        // moved the body.
        const bool back = glm::distance(player->global_position(), PAD + glm::vec3(0.0f, 0.08f, 0.0f)) < 1e-4f;
        EXPECT_EQ(back, c.put_back) << c.map << " " << c.status << " " << c.offset.x << "," << c.offset.y << ","
                                    << c.offset.z;
        EXPECT_EQ(player->has_meta("v16_climbing"), !c.put_back) << "the pose is reset with the move";
    }
}

// The countdown and elimination freeze the body: moves and jumps do nothing, and no jump is kept for later.
TEST_F(Lobby, TheCountdownAndEliminationFreezeTheBodyAndForgetJumps) {
    struct Case {
        const char* status;
        bool locked;
    };
    for (const Case c : {Case{"countdown", true}, Case{"eliminated", true}, Case{"waiting", false},
                         Case{"running", false}, Case{"complete", false}}) {
        status("running");
        stand(PAD);
        status(c.status);
        EXPECT_EQ(QNV28Movement::locked(), c.locked) << c.status;
        // A move and a jump are asked for together, so an unlocked body must show some velocity,
        // and a zero velocity means that both were ignored.
        player->touch_move = {1.0f, 0.0f};
        QNV29Jump::request(*player);
        steps(3);
        EXPECT_EQ(player->velocity == glm::vec3(0.0f), c.locked) << c.status;
        // Ends the freeze with the stick released. A jump kept from the frozen steps would fire in
        // this one step and push the upward velocity above 7.
        status("running");
        player->touch_move = {0.0f, 0.0f};
        steps(1);
        EXPECT_EQ(player->velocity.y > 7.0f, false) << c.status << ": no remembered jump fires";
    }
    // Both runs still say countdown here, so the lock has to take the map key into account as
    // well.
    world->map_key = "world";
    status("countdown");
    EXPECT_FALSE(QNV28Movement::locked()) << "another map's run does not count";
}

TEST_F(Lobby, TheReadyButtonShowsWhileWaitingWithItsTextPlaceAndState) {
    auto* ui = tree.root()->add_new<QNUI>();
    steps(1);
    auto* ledger = tree.find<V9World>();
    ASSERT_NE(ledger, nullptr);
    struct Case {
        const char* status;
        bool ready;
        bool pending;
        bool visible;
        const char* text;
    };
    // Visibility is checked against the status, the text against the ready flag and the disabled
    // state against an open request. In the second row the button is therefore visible but cannot
    // be pressed.
    for (const Case c : {Case{"waiting", false, false, true, "SUNT GATA • START"},
                         Case{"waiting", true, true, true, "GATA ✓ • AȘTEAPTĂ ECHIPA"},
                         Case{"countdown", false, false, false, "SUNT GATA • START"},
                         Case{"running", false, false, false, "SUNT GATA • START"}}) {
        status(c.status, c.ready);
        ledger->pending = c.pending ? engine::Variant{{"seq", 3}, {"kind", "v24_ready"}} : engine::Variant();
        QNV28Movement::hud(*ui);
        auto* button = dynamic_cast<engine::Button*>(ui->hud->find_child(QNV28Movement::READY_NODE, false));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->is_visible(), c.visible) << c.status;
        EXPECT_EQ(button->get_text(), c.text) << c.status;
        EXPECT_EQ(button->is_disabled(), c.pending) << c.status;
        EXPECT_EQ(button->get_size(), glm::vec2(270.0f, 54.0f));
        // The button keeps 8 below the quest panel but goes no higher than 145: a panel ending at
        // 120 gives 145, one ending at 150 gives 158.
        const float top = std::max(145.0f, ui->quest_panel->get_rect().end().y + 8.0f);
        EXPECT_FLOAT_EQ(button->get_position().y, top);
        EXPECT_FLOAT_EQ(button->get_position().x + 135.0f, ui->hud->get_size().x / 2.0f) << "centred";
    }
    ledger->pending = engine::Variant();
}

TEST_F(Lobby, ThePoseResetStandsADeadOrClimbingFigureUprightWithItsWeaponInTheGrip) {
    stand(PAD);
    ASSERT_TRUE(player->model.rig);
    player->dead = true;
    player->mantle_time = 0.3f;
    player->sliding = true;
    player->velocity = {3.0f, -2.0f, 1.0f};
    player->set_meta("v16_climbing", true);
    player->set_meta("v25_knock", engine::Variant::object());
    player->set_meta(QNV31Motion::BOOSTED, true);
    glm::vec3 rig = player->model.rig->rotation();
    rig.z = 1.4f;
    player->model.rig->set_rotation(rig);
    // This tilt has a length of about 0.85, far over the 0.2 allowed after the reset, so a torso
    // left alone would fail the check.
    player->model.torso->set_rotation({0.8f, 0.0f, 0.3f});
    player->model.socket->set_rotation({0.0f, 1.0f, 0.0f});
    QNV28Movement::reset_pose(*player);
    EXPECT_FALSE(player->dead);
    EXPECT_EQ(player->mantle_time, 0.0f);
    EXPECT_FALSE(player->sliding);
    EXPECT_EQ(player->velocity, glm::vec3(0.0f));
    EXPECT_FALSE(player->camera_ready) << "the camera snaps on the next step";
    EXPECT_FALSE(player->has_meta("v16_climbing"));
    EXPECT_FALSE(player->has_meta("v25_knock"));
    EXPECT_FALSE(player->has_meta(QNV31Motion::BOOSTED));
    EXPECT_FLOAT_EQ(player->model.rig->rotation().z, 0.0f);
    EXPECT_LT(glm::length(player->model.torso->rotation()), 0.2f) << "the base pose only";
    EXPECT_LT(glm::distance(player->model.socket->rotation(), QNV102Combat::GRIP), 1e-4f);
}

} // namespace

namespace {

// The ready press sends the map's own ready request while waiting, once until the reply.
TEST_F(Lobby, ReadySendsTheMapsReadyRequestOnceUntilTheReply) {
    ASSERT_NO_FATAL_FAILURE(go_online());
    auto* ledger = tree.find<V9World>();
    struct Case {
        const char* map;
        const char* status;
        const char* kind;
    };
    for (const Case c :
         {Case{"lava", "waiting", "v24_ready"}, Case{"sky", "waiting", "v25_sky_ready"}, Case{"lava", "running", ""}}) {
        world->map_key = c.map;
        status(c.status);
        // An open request blocks the next one, so the one left by the previous row has to be
        // cleared first.
        ledger->pending = engine::Variant();
        const size_t before = ledger->sent.size();
        QNV28Movement::ready();
        // The second press finds the first one's request still open and must add nothing, so the
        // count rises by one and not by two.
        QNV28Movement::ready();
        ASSERT_EQ(ledger->sent.size(), before + (*c.kind != '\0' ? 1 : 0)) << c.map << " " << c.status;
        if (*c.kind != '\0') {
            EXPECT_EQ(ledger->sent.back().kind, c.kind) << c.map;
        }
    }
    ledger->pending = engine::Variant();
}

} // namespace
