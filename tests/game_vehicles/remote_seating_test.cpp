// Other players in the shared vehicles, on a personal host with an injected clock: the seat the shared rows give a
// peer, its figure carried in that seat, and its standing model and fresh smoothing once it leaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/online/v33_social_standin.h"
#include "game/vehicles/v33_present.h"
#include "game/vehicles/v35_vehicle.h"
#include "game/vehicles/v48_vehicle_sync.h"
#include "tests/game_online/personal_host.h"

namespace {

using engine::Variant;

// Writes rows of shared vehicle state by hand and checks where they seat a remote player. The rows
// go into the social node; occupant() turns them into a vehicle id and a seat, and the host's
// frames then store that link in the peer's record and move its figure. When the rows stop listing
// the peer, the next frame has to undo the seating.
constexpr int PEER = 5;

class RemoteSeatingTest : public testing_env::PersonalHostTest {
protected:
    QNV33Present* manager = nullptr;
    V33Social* social = nullptr;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PersonalHostTest::SetUp());
        social = tree->find<V33Social>();
        manager = QNV33Present::create(*world, 4);
        ASSERT_NE(manager, nullptr);
        // The manager and both vehicles are kept from running by themselves, so the vehicles stay
        // where they are put and a seat point computed after the frames still applies.
        manager->set_process(false);
        for (const char* id : {"meridian_car", "meridian_bike"}) {
            QNV33Vehicle* v = manager->vehicle(id);
            v->set_physics_process(false);
            // Index 9 is the first letter after "meridian_": 'c' puts the car at +4 and the bike's
            // 'b' gives -4, so a figure in the wrong vehicle is metres off.
            v->set_global_position(base + glm::vec3(id[9] == 'c' ? 4.0f : -4.0f, 0.0f, 2.0f));
        }
        add_row(PEER, base + glm::vec3(2.0f, 0.0f, 0.0f));
        online->_join(PEER, base + glm::vec3(2.0f, 0.0f, 0.0f));
        run(0.3);
        ASSERT_NE(remote(PEER), nullptr);
    }
    // A shared row with the driver and the three passengers.
    static Variant state(int owner, std::array<int, 3> passengers = {0, 0, 0}) {
        // Zero means an empty place. Passenger slot i is seat i + 1, as seat 0 is the driver's:
        // {0, PEER, 0} puts the peer in seat 2.
        return Variant{{"p", Variant::array({0.0, 0.0, 0.0})},
                       {"yaw", 0.0},
                       {"owner", owner},
                       {"wheelie", 0.0},
                       {"passengers", Variant::array({passengers[0], passengers[1], passengers[2]})},
                       {"stamp", 1}};
    }
    glm::vec3 seat_point(const std::string& id, int seat) {
        QNV33Vehicle* v = manager->vehicle(id);
        // The driver's place depends on the kind of vehicle, a passenger's on the seat number
        // alone. Both are local to the model and become world positions through its root.
        const glm::vec3 local =
            seat > 0 ? QNV35Vehicle::passenger_origin(seat) : QNV35Vehicle::seat_origin(v->kind, "male");
        return v->model_root->global_transform().xform(local);
    }
};

TEST_F(RemoteSeatingTest, ThePeerSitsInTheFirstVehicleOfTheRowsThatListsIt) {
    struct Case {
        const char* name;
        Variant states;
        const char* id;
        int seat;
    };
    // The next two tables hold the same rows and differ only in the order of insertion. With the
    // car first the peer is passenger 2 there; with the bike first it is the driver there.
    Variant car_then_bike = Variant::object();
    car_then_bike["meridian_car"] = state(0, {0, PEER, 0});
    car_then_bike["meridian_bike"] = state(PEER);
    Variant bike_then_car = Variant::object();
    bike_then_car["meridian_bike"] = state(PEER);
    bike_then_car["meridian_car"] = state(0, {0, PEER, 0});
    // The unknown vehicle comes first, so the search must go on past it to reach the car.
    Variant unknown_first = Variant::object();
    unknown_first["no_such_car"] = state(PEER);
    unknown_first["meridian_car"] = state(PEER);
    const std::vector<Case> cases = {
        {"the third passenger", Variant{{"meridian_car", state(7, {8, 9, PEER})}}, "meridian_car", 3},
        {"the driver", Variant{{"meridian_car", state(PEER, {8, 9, 0})}}, "meridian_car", 0},
        {"listed in two, the car first", car_then_bike, "meridian_car", 2},
        {"listed in two, the bike first", bike_then_car, "meridian_bike", 0},
        {"a vehicle the manager lacks is passed over", unknown_first, "meridian_car", 0},
        {"a malformed row is passed over", Variant{{"meridian_car", Variant{{"owner", PEER}}}}, "", 0},
        {"not listed", Variant{{"meridian_car", state(7, {8, 9, 0})}}, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The table is replaced in one go, so the peer changes vehicles without a free moment in
        // between.
        social->vehicle_states = c.states;
        // The lookup is checked by itself before the host acts on the same rows, which tells a
        // wrong lookup from a wrong placement.
        const QNV48VehicleSync::Link link = QNV48VehicleSync::occupant(PEER, manager);
        EXPECT_EQ(link.id, c.id);
        EXPECT_EQ(link.seat, c.seat);
        run(0.1);
        QNOnline::RemoteRecord* r = remote(PEER);
        ASSERT_NE(r, nullptr);
        // The link is stored as "id:seat", for example "meridian_car:3" for the third passenger,
        // and stays empty without a seat.
        EXPECT_EQ(r->v48_link, std::string(c.id).empty() ? "" : std::string(c.id) + ":" + std::to_string(c.seat));
        // Seat 0 is returned for the driver and for nobody, so only the empty link tells them
        // apart. Without a vehicle there is no seat point to compare.
        if (link.empty()) {
            continue;
        }
        EXPECT_LT(glm::distance(r->node->global_position(), seat_point(c.id, c.seat)), 1e-3f) << "carried in the seat";
    }
    EXPECT_TRUE(QNV48VehicleSync::occupant(PEER, nullptr).empty()) << "no manager seats nobody";
}

TEST_F(RemoteSeatingTest, LeavingRestoresTheStandingModelAndRestartsTheSmoothing) {
    social->vehicle_states = Variant{{"meridian_car", state(0, {PEER, 0, 0})}};
    run(0.5);
    QNOnline::RemoteRecord* r = remote(PEER);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->v48_link, "meridian_car:1");
    ASSERT_TRUE(r->model.rig->has_meta(QNV35Vehicle::HIDDEN_MARK)) << "seated, the gear is put away";
    // A planted sample and clock offset make sure there is something to clear; otherwise the
    // checks below could pass on fields that were never filled.
    r->sync.samples.push_back({glm::dvec3(9.0), 0.0, glm::dvec3(0.0), 1.0});
    r->sync.time_offset = 3.0;
    social->vehicle_states = Variant::object();
    // A single frame must be enough to release the peer.
    frame();
    EXPECT_EQ(r->v48_link, "");
    EXPECT_TRUE(r->sync.samples.empty()) << "no glide from the street pose before the ride";
    // The offset has to be absent, not zero, since zero could be a real offset.
    EXPECT_FALSE(r->sync.time_offset.has_value());
    EXPECT_FALSE(r->model.rig->has_meta(QNV35Vehicle::HIDDEN_MARK)) << "the standing model is back";
}

TEST_F(RemoteSeatingTest, WithoutAManagerNobodyIsSeated) {
    // The row is complete and names the peer as driver, so the missing manager is the only reason
    // for the empty link.
    social->vehicle_states = Variant{{"meridian_car", state(PEER)}};
    world->v33_present.reset();
    run(0.3);
    ASSERT_NE(remote(PEER), nullptr);
    EXPECT_EQ(remote(PEER)->v48_link, "");
}

} // namespace
