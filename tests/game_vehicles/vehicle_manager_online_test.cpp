// The vehicle manager of an online client, driven by profiles and shared vehicle rows the test makes: the seat
// asked of the server and taken when the profile shows it, the exit to the profile's place, other drivers'
// vehicles following their rows behind, the local driver's own vehicle left alone, civilian drivers, and
// malformed rows and profiles that change nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/finite.h"
#include "game/online/v33_social_standin.h"
#include "game/online/v9_world.h"
#include "game/player/v48_detail_lod.h"
#include "game/player/v48_visual.h"
#include "game/vehicles/v33_present.h"
#include "game/vehicles/v33_vehicle.h"
#include "tests/game_player/player_fixture.h"

namespace {

using engine::Variant;
using testing_env::PlayerTest;

// The tests play the server's part: they read the request from the ledger, edit the profile by
// hand and hand over rows, then check the manager. Each test starts on foot in era 4, with no rows
// received and the car at rest at the origin.
class OnlineVehicleTest : public PlayerTest {
protected:
    QNV33Present* manager = nullptr;
    V9World* ledger = nullptr;
    V33Social* social = nullptr;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PlayerTest::SetUp());
        ASSERT_NO_FATAL_FAILURE(go_online());
        ledger = tree.find<V9World>();
        social = tree.find<V33Social>();
        social->vehicle_states = Variant::object();
        game->state["era"] = 4;
        manager = QNV33Present::create(*world, 4);
        // Stops the set-up here, since the lines below and each test use the manager without a
        // null check.
        ASSERT_NE(manager, nullptr);
        stand({0.0f, 0.0f, 0.0f});
        // An empty vehicle id is how the profile says the player is on foot; the tests write it
        // again to bring about an exit.
        ledger->profile = Variant{{"v33_vehicle_id", ""}, {"v48_seat", 0}, {"position", Variant::array({0, 0, 0})}};
        park("meridian_car", {0.0f, 0.0f, 0.0f});
    }

    QNV33Vehicle* v(const std::string& id) { return manager->vehicle(id); }
    QNV33Vehicle* park(const std::string& id, glm::vec3 at) {
        QNV33Vehicle* body = v(id);
        body->set_global_position(at + glm::vec3(0.0f, 0.02f, 0.0f));
        body->set_rotation(glm::vec3(0.0f));
        body->speed = 0.0f;
        return body;
    }
    // The last request sent, as {kind, data}; a personal host answers it at once.
    Variant last_sent() const {
        // back() on an empty list is undefined, so a null Variant stands for nothing sent.
        if (ledger->sent.empty()) {
            return Variant();
        }
        return Variant{
            {"seq", ledger->sent.back().seq}, {"kind", ledger->sent.back().kind}, {"data", ledger->sent.back().data}};
    }
    // Clears the pending request without any reply; what the answer changed is then written into
    // the profile by the test.
    void answered() { ledger->pending = Variant(); }
    // A wire row at x along the road, sent at stamp ms.
    static Variant wire(double x, int64_t stamp, int owner = 9, double wheelie = 0.0) {
        // Owner 0 means nobody drives. The wheelie is an end time in seconds on the real_now
        // clock, not a duration: 50.4 at real_now 50 leaves 0.4 s.
        return Variant::array({x, 0.02, 0.0, 0.0, owner, wheelie, Variant::array({0, 0, 0}), stamp});
    }
    // The rows received at local time now (s) and the manager's frame then, the clock's own frame left out.
    void frame(const Variant& rows, double now, double real_now = 0.0, double delta = 0.25) {
        // The receiver takes whole milliseconds and follow() takes seconds, so now = 1.25 goes in
        // as 1250 here and as 1.25 below. Receiving comes first so that follow() is handed states
        // which already hold these rows.
        social->receive_vehicles(rows, static_cast<int64_t>(now * 1000.0));
        manager->follow(social->vehicle_states, now, real_now, delta);
    }
};

TEST_F(OnlineVehicleTest, TheSeatIsAskedOfTheServerAndTakenInTheFirstFrameTheProfileShowsIt) {
    player->set_global_position({2.0f, 0.0f, 0.0f});
    // True means the request went out, not that the player sits; riding() stays false until a step
    // sees the profile name the car.
    ASSERT_TRUE(manager->mount("meridian_car"));
    EXPECT_EQ(engine::text_field(last_sent(), "kind"), "v33_mount");
    EXPECT_EQ(engine::field(last_sent(), "data"), (Variant{{"id", "meridian_car"}}));
    EXPECT_FALSE(manager->riding()) << "nothing until the profile answers";
    // A step with the profile unchanged must not seat the player on the strength of the request
    // alone.
    tree.step(STEP);
    EXPECT_FALSE(manager->riding());
    answered();
    ledger->profile["v33_vehicle_id"] = "meridian_car";
    tree.step(STEP);
    EXPECT_TRUE(manager->riding());
    EXPECT_EQ(manager->current_seat, 0);
    // A seated player has an empty collision mask, so the body is not stopped by the car or the
    // world while it is carried.
    EXPECT_EQ(player->get_collision_mask(), 0u);

    // The exit is asked with the spot found; the profile's own position is where the player stands.
    ASSERT_TRUE(manager->dismount());
    EXPECT_EQ(engine::text_field(last_sent(), "kind"), "v33_dismount");
    EXPECT_TRUE(engine::field(engine::field(last_sent(), "data"), "pos").is_array());
    // Leaving works like boarding: the request is accepted at once, but the seat is kept until the
    // profile's id is empty.
    EXPECT_TRUE(manager->riding());
    answered();
    ledger->profile["v33_vehicle_id"] = "";
    // A place well away from the car, so the check below can tell the profile's position from the
    // spot the client found and sent.
    ledger->profile["position"] = Variant::array({6.0, 0.5, -3.0});
    tree.step(STEP);
    EXPECT_FALSE(manager->riding());
    EXPECT_LT(glm::distance(player->global_position(), glm::vec3(6.0f, 0.5f, -3.0f)), 0.05f);
    EXPECT_EQ(player->get_collision_mask(), QNPlayer::BODY_MASK);
}

TEST_F(OnlineVehicleTest, APassengerSeatIsAskedAndTheProfilesSeatIsTaken) {
    player->set_global_position({-2.0f, 0.0f, 0.8f});
    ASSERT_TRUE(manager->mount("meridian_car", true));
    EXPECT_EQ(engine::text_field(last_sent(), "kind"), "v48_passenger");
    // The request names no seat; which one is free is for the profile to say.
    EXPECT_EQ(engine::field(last_sent(), "data"), (Variant{{"id", "meridian_car"}}));
    answered();
    ledger->profile["v33_vehicle_id"] = "meridian_car";
    // Seat 3 differs from the driver's 0 and from the 1 that a solo passenger gets, so a seat
    // chosen locally would fail the check.
    ledger->profile["v48_seat"] = 3;
    tree.step(STEP);
    EXPECT_EQ(manager->current, "meridian_car");
    EXPECT_EQ(manager->current_seat, 3);
    // The id stays the same here, so a manager that compared ids alone would miss the move from
    // seat 3 to seat 2.
    ledger->profile["v48_seat"] = 2;
    tree.step(STEP);
    EXPECT_EQ(manager->current_seat, 2) << "a seat change in the same car";
}

TEST_F(OnlineVehicleTest, ARefusedReplyChangesNothing) {
    player->set_global_position({2.0f, 0.0f, 0.0f});
    ASSERT_TRUE(manager->mount("meridian_car"));
    // The reply has to carry the sequence number of the request it answers, so it is read back
    // from the ledger.
    const int64_t seq = engine::int_field(last_sent(), "seq");
    ledger->_reply(seq, false, "Vehicul indisponibil.");
    tree.step(STEP);
    EXPECT_FALSE(manager->riding());
    EXPECT_EQ(notices.back(), "Vehicul indisponibil.");
    // An untouched mask shows that the player was not half seated while the request was open.
    EXPECT_EQ(player->get_collision_mask(), QNPlayer::BODY_MASK);
}

TEST_F(OnlineVehicleTest, MalformedProfilesSeatNobody) {
    struct Case {
        const char* name;
        Variant id;
        Variant seat;
    };
    // A seat must be a whole number from 0 to 3 and the id the text of a known vehicle. The seat
    // cases use a valid id and the id cases a valid seat, so each one fails for a single reason.
    const std::vector<Case> cases = {
        {"seat 4", "meridian_car", 4},
        {"seat -1", "meridian_car", -1},
        {"seat 1.5", "meridian_car", 1.5},
        {"seat as text", "meridian_car", "1"},
        {"seat as a list", "meridian_car", Variant::array({1})},
        {"an id that is a number", 5, 0},
        {"an id no vehicle has", "no_such_car", 0},
    };
    // The cases share one manager: each overwrites both fields, and since none may seat the
    // player, the next one starts on foot too.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ledger->profile["v33_vehicle_id"] = c.id;
        ledger->profile["v48_seat"] = c.seat;
        tree.step(STEP);
        EXPECT_FALSE(manager->riding());
        EXPECT_EQ(manager->current, "");
        EXPECT_TRUE(engine::finite(player->global_position()));
    }
    // Seated, a malformed profile does not throw the player out either.
    ledger->profile["v33_vehicle_id"] = "meridian_car";
    // A well-formed profile right after the bad ones must still seat the player, so the bad ones
    // leave nothing blocked.
    ledger->profile["v48_seat"] = 0;
    tree.step(STEP);
    ASSERT_TRUE(manager->riding());
    // The second case has an empty id, which with a valid seat would be an exit. With the seat as
    // text the profile is ignored whole, so the player stays in.
    for (const Case& c : {Case{"an id that is a number", 5, 0}, Case{"seat as text", "", "0"}}) {
        ledger->profile["v33_vehicle_id"] = c.id;
        ledger->profile["v48_seat"] = c.seat;
        tree.step(STEP);
        EXPECT_TRUE(manager->riding()) << c.name;
    }
}

TEST_F(OnlineVehicleTest, AnotherDriversCarFollowsItsRowsBehindAndGoesStillWhenTheyStop) {
    // With its own frame off, the manager moves the car just when frame() is called, at the times
    // given there.
    manager->set_process(false);
    QNV33Vehicle* car = v("meridian_car");
    // 10 m/s along +x, a row every 0.25 s.
    for (int i = 0; i <= 4; ++i) {
        // Each row arrives at the very time it is stamped, so local and sender clocks agree: x =
        // 0, 2.5, 5, 7.5 and 10 at 1.0 to 2.0 s.
        frame(Variant{{"meridian_car", wire(2.5 * i, 1000 + 250 * i)}}, 1.0 + 0.25 * i);
    }
    const Variant rows{{"meridian_car", wire(10.0, 2000)}};
    // Cars are drawn 0.28 s in the past, so 2.28 s shows the moment 2.0 s, that of the last row, x
    // = 10.
    frame(rows, 2.28, 0.0, 0.0);
    EXPECT_NEAR(car->global_position().x, 10.0f, 0.05f) << "0.28 s behind the newest row";
    // 2.155 - 0.28 = 1.875 s lies halfway between the rows at 1.75 s (7.5 m) and 2.0 s (10 m),
    // hence 8.75 m. Time steps back from the frame before, so the place must come from the time
    // asked and not from the last place.
    frame(rows, 2.155, 0.0, 0.0);
    EXPECT_NEAR(car->global_position().x, 8.75f, 0.05f) << "between two rows";
    // 2.5 m between rows 0.25 s apart is 10 m/s.
    EXPECT_NEAR(car->speed, 10.0f, 0.5f);
    EXPECT_GT(car->wheel_angle, 0.0f) << "the wheels turn with the distance";
    // 2.75 s is 0.1 s beyond the 0.65 s that the newest row, stamped 2.0 s, stays good for.
    frame(rows, 2.0 + 0.65 + 0.1, 0.0, 0.0);
    EXPECT_NEAR(car->speed, 0.0f, 1e-3f) << "past the staleness limit it stands";
}

TEST_F(OnlineVehicleTest, TheLocalDriversOwnVehicleAndWheelieAreNeverMovedByTheRows) {
    manager->set_process(false);
    QNV33Vehicle* bike = park("meridian_bike", {5.0f, 0.0f, 5.0f});
    // Writing current makes the bike the local player's without a request or a profile.
    manager->current = "meridian_bike";
    bike->wheelie_left = 0.6f;
    for (int i = 0; i <= 4; ++i) {
        // If these rows were applied, the bike would jump to x = 40 or more and its wheelie would
        // last 100 - 50 = 50 s.
        frame(Variant{{"meridian_bike", wire(40.0 + i, 1000 + 250 * i, 3, 100.0)}}, 1.0 + 0.25 * i, 50.0);
    }
    EXPECT_LT(glm::distance(bike->global_position(), glm::vec3(5.0f, 0.02f, 5.0f)), 1e-3f);
    EXPECT_FLOAT_EQ(bike->wheelie_left, 0.6f);
    // Left, the same bike follows its rows; a wheelie ends at the row's real time.
    manager->current.clear();
    const Variant rows{{"meridian_bike", wire(45.0, 2500, 3, 50.4)}};
    // Two frames, because drawing runs 0.28 s behind: at 2.5 s the shown moment is still before
    // the row's stamp, at 2.8 s it is 2.52 s and past it.
    frame(rows, 2.5, 50.0, 0.0);
    frame(rows, 2.8, 50.0, 0.0);
    // The rows all lie at x = 40 or beyond, so 39 is passed as soon as any of them is followed.
    EXPECT_GT(bike->global_position().x, 39.0f);
    // The row's end time 50.4 less the real time 50.0.
    EXPECT_NEAR(bike->wheelie_left, 0.4f, 0.05f);
}

TEST_F(OnlineVehicleTest, MalformedRowsMoveNoVehicle) {
    manager->set_process(false);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QNV33Vehicle* car = v("meridian_car");
    const glm::vec3 at = car->global_position();
    struct Case {
        const char* name;
        Variant row;
    };
    // Each row has one flaw: wrong type, one value short of the six in the next two, a number that
    // is not finite, text for a number, or named fields without a usable place. Where x is
    // readable it is 9, so a row wrongly accepted would move the car well past the tolerance.
    const std::vector<Case> cases = {
        {"text", Variant("fast")},
        {"five values", Variant::array({9.0, 0.0, 0.0, 0.0, 3})},
        {"a NaN", Variant::array({nan, 0.0, 0.0, 0.0, 3, 0.0})},
        {"a text coordinate", Variant::array({"9", 0.0, 0.0, 0.0, 3, 0.0})},
        {"a dictionary without numbers", Variant{{"p", "here"}, {"yaw", 0.0}, {"wheelie", 0.0}}},
    };
    double now = 1.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second row is well formed but names no vehicle, and must be skipped without harm.
        // The time moves on before the call, so each case is a new frame.
        frame(Variant{{"meridian_car", c.row}, {"no_such_car", wire(9.0, 100)}}, now += 0.25);
        EXPECT_TRUE(engine::finite(car->global_position()));
        EXPECT_LT(glm::distance(car->global_position(), at), 1e-4f);
    }
}

TEST_F(OnlineVehicleTest, OtherDriversPitchIsRefreshedEvery50MsNearAnd200MsFar) {
    manager->set_process(false);
    struct Case {
        const char* name;
        float distance;
        double every;
    };
    // The two distances lie on either side of 60 m from the player, who stands at the origin.
    for (const Case& c : {Case{"59 m away", 59.0f, 0.05}, Case{"61 m away", 61.0f, 0.2}}) {
        SCOPED_TRACE(c.name);
        park("meridian_car", {c.distance, 0.0f, 0.0f});
        // Dropping the motion starts the gathered time at zero, so the near case leaves nothing
        // for the far one.
        manager->motion.clear();
        // The row holds the car at the case's own distance, so following it does not carry the car
        // across the limit.
        const Variant rows{{"meridian_car", wire(c.distance, 1000)}};
        // 0.6 of the interval is too little and is kept; the next 0.5 makes 1.1 and triggers the
        // refresh. Near that is 0.03 + 0.025 = 0.055 s against 0.05, far 0.12 + 0.1 = 0.22 s
        // against 0.2.
        frame(rows, 1.0, 0.0, c.every * 0.6);
        EXPECT_NEAR(manager->motion["meridian_car"].visual_clock, c.every * 0.6, 1e-9) << "gathered";
        frame(rows, 1.01, 0.0, c.every * 0.5);
        EXPECT_DOUBLE_EQ(manager->motion["meridian_car"].visual_clock, 0.0) << "refreshed with what it gathered";
    }
}

TEST_F(OnlineVehicleTest, ACivilianDriverShowsOnlyWhileNobodyDrivesTheCar) {
    manager->set_process(false);
    engine::Node3D* root = v("meridian_car")->model_root.get();
    // The model root's metadata holds the path of the driver's node, which is looked up from that
    // same root.
    engine::Node* civilian = root->get_node(engine::to_text(root->get_meta(QNV48Visual::DRIVER_MARK)));
    ASSERT_NE(civilian, nullptr);
    struct Case {
        const char* name;
        Variant row;
        std::string current;
        bool shown;
    };
    // Either sign of a driver is enough: a row with an owner other than 0, or the local player at
    // the wheel even though the row says nobody drives.
    const std::vector<Case> cases = {
        {"no row", Variant(), "", true},
        {"a row without a driver", wire(0.0, 10, 0), "", true},
        {"another player drives", wire(0.0, 10, 7), "", false},
        {"the local player drives", wire(0.0, 10, 0), "meridian_car", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager->current = c.current;
        Variant states = Variant::object();
        if (!c.row.is_null()) {
            // The row becomes a state directly, without follow(), so this tests the showing alone.
            states["meridian_car"] = QNV33VehicleState::received(c.row, 0);
        }
        manager->show_vehicles(states);
        // The mark is the reverse of being shown: true hides the civilian.
        EXPECT_EQ(engine::to_bool(civilian->get_meta(QNV48DetailLOD::OCCUPIED)), !c.shown);
    }
    manager->current.clear();
}

} // namespace
