// The present eras' vehicle manager in solo play: the era's vehicles and their entries, boarding within reach as
// driver or passenger, the riding notice and the bike's firearm, the exit's probe rings (the first free spot,
// none in a garage, the yacht's stern deck on open water), the ride step and which vehicles are shown.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <glm/gtc/constants.hpp>

#include "engine/physics/static_body_3d.h"
#include "game/player/v48_detail_lod.h"
#include "game/player/v48_visual.h"
#include "game/vehicles/v28_bike_combat_standin.h"
#include "game/vehicles/v33_present.h"
#include "game/vehicles/v33_vehicle.h"
#include "game/vehicles/v37_vehicles.h"
#include "tests/game_player/player_fixture.h"

namespace {

using engine::Variant;
using testing_env::PlayerTest;

// The tests compare these texts whole, so a change of wording in the manager has to be made here
// too.
constexpr const char* RIDE_HINT = "Joystick/WASD • S/reverse • B/brake • Action/ieșire";
constexpr const char* BIKE_HINT = "Joystick/WASD • S/reverse • B/brake • Action/ieșire • Aim/Fire";
// Given when dismount() finds no place to stand; the player then stays in the seat.
constexpr const char* NO_EXIT = "Apropie-te de un loc liber pentru ieșire.";

// Nothing goes online here, so mount() and dismount() take effect within the call, with no profile
// to wait for. Tests often write manager->current directly, to empty the seat between cases or to
// sit in a vehicle without boarding it.
class VehicleManagerTest : public PlayerTest {
protected:
    QNV33Present* manager = nullptr;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PlayerTest::SetUp());
        game->state["era"] = 4;
        manager = QNV33Present::create(*world, 4);
        ASSERT_NE(manager, nullptr);
        stand({0.0f, 0.0f, 0.0f});
    }

    QNV33Vehicle* v(const std::string& id) { return manager->vehicle(id); }
    // The vehicle resting on the test floor at the point, facing -z.
    QNV33Vehicle* park(const std::string& id, glm::vec3 at) {
        QNV33Vehicle* body = v(id);
        // The origin sits 2 cm above the given point, which matters to a test that measures reach
        // from it.
        body->set_global_position(at + glm::vec3(0.0f, 0.02f, 0.0f));
        body->set_rotation(glm::vec3(0.0f));
        body->speed = 0.0f;
        // Speed and velocity are both cleared, so a vehicle reused by a later case does not carry
        // motion over.
        body->velocity = glm::vec3(0.0f);
        return body;
    }
    // Seated in the vehicle at once, as a solo press does.
    void seat(const std::string& id, int seat_index = 0) { manager->apply_mount(id, seat_index); }
    std::string last_notice() const { return notices.empty() ? "" : notices.back(); }
    // Counts the matches instead of stopping at the first, so an entry registered twice shows up
    // as 2.
    int entries(const std::string& type, const std::string& id) const {
        int n = 0;
        for (const auto& entry : world->interactables) {
            n += engine::text_field(entry.data, "type") == type && engine::text_field(entry.data, "id") == id;
        }
        return n;
    }
    // The result points into world->interactables, so use it before that list changes; null means
    // no such entry.
    const NodeEntry* entry(const std::string& type, const std::string& id) const {
        for (const auto& e : world->interactables) {
            if (engine::text_field(e.data, "type") == type && engine::text_field(e.data, "id") == id) {
                return &e;
            }
        }
        return nullptr;
    }
};

TEST_F(VehicleManagerTest, EachEraGetsItsVehiclesWithTheirEntries) {
    EXPECT_EQ(manager->name, "V33Present");
    EXPECT_EQ(manager->get_process_priority(), -5);
    // The world holds the manager; the fixture keeps a plain pointer to the same object.
    EXPECT_EQ(world->v33_present.get(), manager);
    struct Case {
        const char* id;
        const char* text;
        bool passenger;
        glm::vec3 marker;
        float yaw;
    };
    // Markers are given in the vehicle's own space. The yacht is the one that spawns turned, by
    // pi, which swings its boarding point to the other side in the world.
    const std::vector<Case> cases = {
        {"meridian_car", "ENTER VEHICLE • CAR", true, {2.0f, 0.0f, 0.0f}, 0.0f},
        {"meridian_parked_b", "ENTER VEHICLE • CAR", true, {2.0f, 0.0f, 0.0f}, 0.0f},
        {"meridian_bike", "ENTER VEHICLE • MOTORCYCLE", false, {0.9f, 0.0f, 0.0f}, 0.0f},
        {"aurora_yacht", "BOARD YACHT", false, QNV37Vehicles::BOARD, glm::pi<float>()},
    };
    EXPECT_EQ(manager->vehicles.size(), 6u) << "the era's car, bike, yacht and three parked cars";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        QNV33Vehicle* body = v(c.id);
        ASSERT_NE(body, nullptr);
        EXPECT_NEAR(body->yaw(), c.yaw, 1e-6f);
        EXPECT_LT(glm::distance(body->global_position(), QNV33VehicleTables::SPAWNS.at(c.id).p), 1e-3f);
        const NodeEntry* driver = entry("v33_vehicle", c.id);
        ASSERT_NE(driver, nullptr);
        EXPECT_EQ(engine::text_field(driver->data, "text"), c.text);
        EXPECT_LT(glm::distance(driver->node->position(), c.marker), 1e-5f);
        // As a child of the body, the marker travels with the vehicle, so a car left elsewhere can
        // be boarded there.
        EXPECT_EQ(driver->node->get_parent(), body);
        // The passenger entry belongs to cars: exactly one for each of them, none for the bike or
        // the yacht.
        EXPECT_EQ(entries("v48_passenger", c.id), c.passenger ? 1 : 0);
    }
    const NodeEntry* passenger = entry("v48_passenger", "meridian_car");
    ASSERT_NE(passenger, nullptr);
    EXPECT_EQ(engine::text_field(passenger->data, "text"), "ENTER AS PASSENGER");
    EXPECT_LT(glm::distance(passenger->node->position(), glm::vec3(-2.0f, 0.0f, 0.8f)), 1e-5f);
}

TEST_F(VehicleManagerTest, OnlyErasTwoAndFourHaveAManagerAndTheFutureHoverCarSeatsNoPassenger) {
    for (const int era : {0, 1, 3, 5}) {
        EXPECT_EQ(QNV33Present::create(*world, era), nullptr) << era;
    }
    // The set-up has already registered the era 4 entries; without clearing them the counts below
    // would not be those of era 2 alone.
    world->interactables.clear();
    QNV33Present* future = QNV33Present::create(*world, 2);
    ASSERT_NE(future, nullptr);
    // The hover car and the bike; this era has no parked cars.
    EXPECT_EQ(future->vehicles.size(), 2u);
    EXPECT_EQ(entries("v33_vehicle", "neon_hover"), 1);
    EXPECT_EQ(entries("v48_passenger", "neon_hover"), 0) << "the hover car is no ground car";
    EXPECT_EQ(engine::text_field(entry("v33_vehicle", "neon_hover")->data, "text"), "ENTER VEHICLE • CAR");
    EXPECT_EQ(engine::text_field(entry("v33_vehicle", "neon_bike")->data, "text"), "ENTER VEHICLE • MOTORCYCLE");
}

TEST_F(VehicleManagerTest, BoardingIsRefusedOutOfReachRidingOnALiftAndForASeatTheVehicleLacks) {
    struct Case {
        const char* name;
        const char* id;
        glm::vec3 player;
        bool passenger;
        bool riding_first;
        bool lifting;
        bool boards;
        int seat;
    };
    // Reach is 4.0 m with the limit itself included, so 4.0 boards and 4.1 does not. A solo
    // passenger gets seat 1; a refused passenger leaves the seat at 0.
    const std::vector<Case> cases = {
        {"from the car's marker", "meridian_car", {2.0f, 0.0f, 0.0f}, false, false, false, true, 0},
        {"4.0 m from its origin", "meridian_car", {4.0f, 0.0f, 0.0f}, false, false, false, true, 0},
        {"4.1 m from its origin", "meridian_car", {4.1f, 0.0f, 0.0f}, false, false, false, false, 0},
        {"already riding", "meridian_car", {2.0f, 0.0f, 0.0f}, false, true, false, false, 0},
        {"on a lift", "meridian_car", {2.0f, 0.0f, 0.0f}, false, false, true, false, 0},
        {"a vehicle nobody knows", "no_such_car", {2.0f, 0.0f, 0.0f}, false, false, false, false, 0},
        {"as a passenger of a car", "meridian_car", {-2.0f, 0.0f, 0.8f}, true, false, false, true, 1},
        {"as a passenger of a bike", "meridian_bike", {0.9f, 0.0f, 0.0f}, true, false, false, false, 0},
        {"the bike from its marker", "meridian_bike", {0.9f, 0.0f, 0.0f}, false, false, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case that boarded leaves the player riding, and riding refuses the next mount, so the
        // seat is emptied first.
        manager->current.clear();
        manager->current_seat = 0;
        park("meridian_car", {0.0f, 0.0f, 0.0f});
        // Car and bike share the origin. That does no harm, because no step runs in this loop and
        // physics never pushes them apart.
        park("meridian_bike", {0.0f, 0.0f, 0.0f});
        park("meridian_parked_a", {0.0f, 0.0f, 30.0f});
        // At the height of the parked origins, so the reach is the horizontal distance.
        player->set_global_position(c.player + glm::vec3(0.0f, 0.02f, 0.0f));
        // A boarding in the case before set the mask to 0.
        player->set_collision_mask(QNPlayer::BODY_MASK);
        if (c.riding_first) {
            // seat() skips the reach test, so the player can ride a car 30 m off while standing
            // beside the one then asked for.
            seat("meridian_parked_a");
        }
        if (c.lifting) {
            // The player's metadata says that a lift is in progress, and mount() has to refuse
            // while it does.
            player->set_meta("v33_lifting", true);
        }
        EXPECT_EQ(manager->mount(c.id, c.passenger), c.boards);
        // A refusal keeps what was there: the first car if already riding, otherwise nothing.
        EXPECT_EQ(manager->current, c.boards ? c.id : (c.riding_first ? "meridian_parked_a" : ""));
        EXPECT_EQ(manager->current_seat, c.seat);
        // Removed after each case, so the lift does not refuse the ones that follow.
        player->remove_meta("v33_lifting");
    }
}

TEST_F(VehicleManagerTest, TakingTheSeatStopsTheBodyAndSaysTheControls) {
    struct Case {
        const char* id;
        const char* notice;
    };
    for (const Case& c : {Case{"meridian_car", RIDE_HINT}, Case{"meridian_bike", BIKE_HINT}}) {
        SCOPED_TRACE(c.id);
        // The player still sits in the car when the bike's turn comes, and mount() would refuse.
        manager->current.clear();
        QNV33Vehicle* body = park(c.id, {0.0f, 0.0f, 0.0f});
        // A turn other than zero, so the check on the player's yaw shows that it was taken from
        // the vehicle.
        body->set_rotation({0.0f, 0.7f, 0.0f});
        player->set_global_position({1.0f, 0.0f, 0.0f});
        // Moving, swimming and aiming are all set beforehand, so each check below proves that
        // boarding cleared them.
        player->velocity = {3.0f, 0.0f, 0.0f};
        player->swimming = player->aiming = true;
        ASSERT_TRUE(manager->mount(c.id));
        EXPECT_EQ(last_notice(), c.notice);
        EXPECT_EQ(player->get_collision_layer(), 0u);
        EXPECT_EQ(player->get_collision_mask(), 0u);
        EXPECT_EQ(player->velocity, glm::vec3(0.0f));
        EXPECT_FALSE(player->swimming);
        EXPECT_FALSE(player->aiming);
        EXPECT_FLOAT_EQ(player->yaw, 0.7f);
    }
}

TEST_F(VehicleManagerTest, OnABikeAMeleeWeaponGivesWayToTheFirstFirearmOwned) {
    struct Case {
        const char* name;
        const char* weapon;
        Variant owned;
        const char* held;
    };
    // The choice goes by a fixed order, revolver, compact, rifle, and not by the order owned: in
    // the first case the revolver is last in the list and still wins. With no firearm the sword
    // stays, and a bow is kept even though a rifle is owned.
    const std::vector<Case> cases = {
        {"a sword and every firearm", "sword", Variant::array({"sword", "rifle", "v25_compact_auto", "v25_revolver"}),
         "v25_revolver"},
        {"a sword, the rifle and the compact", "sword", Variant::array({"sword", "rifle", "v25_compact_auto"}),
         "v25_compact_auto"},
        {"a sword and the rifle", "sword", Variant::array({"sword", "rifle"}), "rifle"},
        {"a sword alone", "sword", Variant::array({"sword"}), "sword"},
        {"a bow already", "bow", Variant::array({"bow", "rifle"}), "bow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager->current.clear();
        game->state["weapon"] = c.weapon;
        // Weapon and owned list are rewritten for each case, since boarding may have changed the
        // weapon in the state.
        game->state["weapons"] = c.owned;
        park("meridian_bike", {0.0f, 0.0f, 0.0f});
        player->set_global_position({0.9f, 0.0f, 0.0f});
        ASSERT_TRUE(manager->mount("meridian_bike"));
        EXPECT_EQ(engine::text_field(game->state, "weapon"), c.held);
    }
    // The same sword and rifle that bring out the rifle on the bike, now in a car, which must not
    // switch.
    manager->current.clear();
    game->state["weapon"] = "sword";
    game->state["weapons"] = Variant::array({"sword", "rifle"});
    park("meridian_car", {0.0f, 0.0f, 0.0f});
    ASSERT_TRUE(manager->mount("meridian_car"));
    EXPECT_EQ(engine::text_field(game->state, "weapon"), "sword") << "a car keeps the sword";
}

TEST_F(VehicleManagerTest, ActionGetsOutAtTheFirstFreeProbePointAndTheBodyCollidesAgain) {
    park("meridian_car", {0.0f, 0.0f, 0.0f});
    player->set_global_position({2.0f, 0.0f, 0.0f});
    ASSERT_TRUE(manager->mount("meridian_car"));
    // Some steps in the seat first, so the exit is tried from a ride under way and not from the
    // frame of boarding.
    steps(20);
    ASSERT_TRUE(manager->riding());
    // The first ring's first direction (+x) would stand the player inside this box; the next one (+x toward +z)
    // is free.
    add_box({1.0f, 6.0f, 1.0f}, {2.0f, 3.0f, 0.0f});
    // The box joins the physics world in this step, before exit_point() probes for it.
    tree.step(STEP);
    // Ring radius 2 m at 45 degrees gives x = z = 1.41, and the player is set down 0.10 m above
    // the ground found there.
    const glm::vec3 expected =
        glm::vec3(std::cos(glm::quarter_pi<float>()), 0.0f, std::sin(glm::quarter_pi<float>())) * 2.0f +
        glm::vec3(0.0f, 0.10f, 0.0f);
    // Asking for the point does not leave the car, so it can be checked before dismount() uses it.
    const glm::vec3 at = manager->exit_point();
    EXPECT_NEAR(at.x, expected.x, 0.02f);
    EXPECT_NEAR(at.y, expected.y, 0.02f);
    EXPECT_NEAR(at.z, expected.z, 0.02f);
    // Given speed just before the exit, so the later check for 0 shows that dismount() stopped the
    // car.
    v("meridian_car")->speed = 5.0f;
    ASSERT_TRUE(manager->dismount());
    EXPECT_FALSE(manager->riding());
    EXPECT_EQ(manager->current, "");
    EXPECT_LT(glm::distance(player->global_position(), expected), 0.02f);
    EXPECT_EQ(player->get_collision_layer(), 2u);
    // Written out as bits, 13 in all, so a change to the player's mask constant would show up
    // here.
    EXPECT_EQ(player->get_collision_mask(), 1u | 4u | 8u);
    EXPECT_FLOAT_EQ(v("meridian_car")->speed, 0.0f) << "the driver's car stops";
    EXPECT_NEAR(engine::to_float(player->get_meta("v37_fall_peak")), expected.y, 1e-4) << "a fall starts here";
    EXPECT_FALSE(player->camera_ready) << "the camera snaps anew";
    EXPECT_FALSE(manager->dismount()) << "on foot there is nothing to leave";

    // Getting out never stands a fallen player up.
    seat("meridian_car");
    // Set after seating, so that finish_exit() alone decides whether the flag survives.
    player->dead = true;
    manager->finish_exit(expected);
    EXPECT_TRUE(player->dead);
}

// A car raised on a pad alone, the ground beyond 9 m below every probe: pads put ground under chosen probe points
// (ring index, direction index) and boxes taller than the probe's start fill the room above some of them.
TEST_F(VehicleManagerTest, TheExitTriesEveryProbeInnerRingFirst) {
    // Metres from the vehicle's origin, innermost first; with eight directions each they make the
    // 48 probes.
    constexpr std::array<float, 6> RINGS = {2.0f, 3.8f, 5.8f, 7.6f, 9.0f, 10.5f};
    const glm::vec3 origin{0.0f, 20.0f, 0.0f};
    // Direction d points d times 45 degrees from +x toward +z. So (2, 2) is (0, 20, 5.8) and the
    // last probe, (5, 7), is (7.42, 20, -7.42).
    const auto probe = [&](int ring, int direction) {
        const float a = static_cast<float>(direction) * glm::quarter_pi<float>();
        return origin + glm::vec3(std::cos(a), 0.0f, std::sin(a)) * RINGS[static_cast<size_t>(ring)];
    };
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> pads;
        std::vector<std::pair<int, int>> filled;
        std::optional<std::pair<int, int>> exit;
    };
    // The first pad listed is not the expected exit where two are free: {5, 7} stands before {2,
    // 2} and {3, 6} before {3, 1}. An answer that followed the order of building instead of the
    // order of probing would fail.
    const std::vector<Case> cases = {
        {"no ground at any of the 48 probes", {}, {}, std::nullopt},
        {"ground only under the last probe", {{5, 7}}, {}, std::pair{5, 7}},
        {"the inner of two rings", {{5, 7}, {2, 2}}, {}, std::pair{2, 2}},
        {"the earlier direction of one ring", {{3, 6}, {3, 1}}, {}, std::pair{3, 1}},
        {"a pad with no room above it is passed over", {{1, 0}, {4, 4}}, {{1, 0}}, std::pair{4, 4}},
        {"every pad filled", {{0, 3}}, {{0, 3}}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<engine::Node*> added;
        // The car's own pad has its top at y = 20 and reaches 1.1 m to the sides and 1.8 m to the
        // ends. That is short of every probe of the 2 m ring, so it offers no exit itself.
        added.push_back(add_box({2.2f, 1.0f, 3.6f}, origin - glm::vec3(0.0f, 0.5f, 0.0f)));
        for (const auto& [ring, direction] : c.pads) {
            // 0.2 m thick and centred 0.1 m down, so its top is level with the car's pad at y =
            // 20.
            added.push_back(add_box({0.9f, 0.2f, 0.9f}, probe(ring, direction) - glm::vec3(0.0f, 0.1f, 0.0f)));
        }
        for (const auto& [ring, direction] : c.filled) {
            // Fills the space from 0.2 m to 6.2 m above the pad: the ground is still there, but a
            // standing player does not fit.
            added.push_back(add_box({0.9f, 6.0f, 0.9f}, probe(ring, direction) + glm::vec3(0.0f, 3.2f, 0.0f)));
        }
        // Lets the new boxes enter the physics world before anything probes for them.
        tree.step(STEP);
        // The cases without an exit end with the player still seated, which would refuse the next
        // mount.
        manager->current.clear();
        QNV33Vehicle* car = park("meridian_car", origin);
        // The car is held still on its small pad, since the probes are measured from its origin
        // and expected values from the fixed one.
        car->set_physics_process(false);
        player->set_global_position(origin + glm::vec3(1.0f, 0.0f, 0.0f));
        ASSERT_TRUE(manager->mount("meridian_car"));
        const glm::vec3 at = manager->exit_point();
        // Boarding has just given the riding notice; clearing it means the text checked below
        // comes from the refused exit.
        notices.clear();
        if (c.exit) {
            const glm::vec3 expected = probe(c.exit->first, c.exit->second) + glm::vec3(0.0f, 0.10f, 0.0f);
            EXPECT_LT(glm::distance(at, expected), 0.02f) << at.x << " " << at.y << " " << at.z;
            EXPECT_TRUE(manager->dismount());
            EXPECT_FALSE(manager->riding());
        } else {
            // A point that is not finite is how exit_point() says that there is none, so callers
            // must test it before using it.
            EXPECT_FALSE(std::isfinite(at.x));
            EXPECT_FALSE(manager->dismount());
            EXPECT_EQ(last_notice(), NO_EXIT);
            EXPECT_TRUE(manager->riding()) << "the player stays seated";
            EXPECT_EQ(player->get_collision_mask(), 0u);
        }
        for (engine::Node* node : added) {
            // The boxes go before the next case, or their pads would offer it exits; the step at
            // the loop's end completes the removal.
            node->queue_free();
        }
        car->set_physics_process(true);
        tree.step(STEP);
    }
}

TEST_F(VehicleManagerTest, ACarInAGarageAsTightAsItsBodyStaysSeated) {
    park("meridian_car", {0.0f, 0.0f, 0.0f});
    // Walls and a roof of 24 m by 24 m around a cavity just the car's size.
    const float hx = 1.0f, hz = 2.4f, roof = 1.97f, side = 12.0f, top = 20.0f;
    // Each side block runs from x = 1 to x = 12: 11 m wide, centred at 6.5.
    add_box({side - hx, top, 2.0f * side}, {(side + hx) / 2.0f, top / 2.0f, 0.0f});
    add_box({side - hx, top, 2.0f * side}, {-(side + hx) / 2.0f, top / 2.0f, 0.0f});
    // The end blocks close the cavity's width from z = 2.4 out to 12.
    add_box({2.0f * hx, top, side - hz}, {0.0f, top / 2.0f, (side + hz) / 2.0f});
    add_box({2.0f * hx, top, side - hz}, {0.0f, top / 2.0f, -(side + hz) / 2.0f});
    // The roof block fills from 1.97 up to 20, so no free space is left above the car within the
    // walls.
    add_box({2.0f * hx, top - roof, 2.0f * hz}, {0.0f, (top + roof) / 2.0f, 0.0f});
    tree.step(STEP);
    // Seated directly, as there is no room beside the car to board from.
    seat("meridian_car");
    // Drops the notice from taking the seat, so the one checked below belongs to the refused exit.
    notices.clear();
    const glm::vec3 at = manager->exit_point();
    EXPECT_FALSE(std::isfinite(at.x)) << at.x << " " << at.y << " " << at.z;
    EXPECT_FALSE(manager->dismount());
    EXPECT_EQ(last_notice(), NO_EXIT);
    EXPECT_TRUE(manager->riding());
}

TEST_F(VehicleManagerTest, TheYachtIsBoardedFromItsTurnedSternAndOnOpenWaterLetsThePlayerOutThere) {
    QNV33Vehicle* yacht = v("aurora_yacht");
    // Keeps the yacht at its spawn, so the stern can be compared with fixed offsets.
    yacht->set_physics_process(false);
    const glm::vec3 stern = QNV33Present::access_point(*yacht);
    const glm::vec3 spawn = QNV33VehicleTables::SPAWNS.at("aurora_yacht").p;
    // The boarding point lies at z = +3.05 in the yacht's own space; the half turn puts it at
    // -3.05 from the spawn.
    EXPECT_LT(glm::distance(stern, spawn + glm::vec3(0.0f, 0.63f, -3.05f)), 1e-4f) << "turned by pi";
    // The points tried are in the air or over water, and the player must stay where each case puts
    // them.
    player->set_physics_process(false);
    struct Case {
        const char* name;
        glm::vec3 at;
        bool boards;
    };
    // Reach is measured from the stern and not from the yacht's origin. The unturned stern is 6.1
    // m away from the real one and refused; the origin is sqrt(0.63² + 3.05²) = 3.11 m away and
    // accepted.
    for (const Case& c : {Case{"at the unturned stern", spawn + glm::vec3(0.0f, 0.63f, 3.05f), false},
                          Case{"3.9 m beside the turned stern", stern + glm::vec3(3.9f, 0.0f, 0.0f), true},
                          Case{"4.1 m beside it", stern + glm::vec3(4.1f, 0.0f, 0.0f), false},
                          Case{"at the yacht's origin, 3.1 m from the stern", spawn, true}}) {
        SCOPED_TRACE(c.name);
        // Two of the cases board, and riding would refuse the one after.
        manager->current.clear();
        player->set_global_position(c.at);
        EXPECT_EQ(manager->mount("aurora_yacht"), c.boards);
    }
    // Out at sea no probe finds ground within 9 m: the way out is the stern deck, the yacht staying put.
    const glm::vec3 sea{200.0f, QNV37Vehicles::YACHT_Y, 420.0f};
    yacht->set_global_position(sea);
    // An uneven turn, so that the deck must be found through the yacht's full transform and not by
    // a fixed offset.
    yacht->set_rotation({0.0f, 1.1f, 0.0f});
    manager->current = "aurora_yacht";
    const glm::vec3 deck = yacht->global_transform().xform(QNV37Vehicles::BOARD);
    // Where a car would get a point that is not finite, the yacht answers with its own deck, so
    // leaving it at sea is not refused.
    EXPECT_LT(glm::distance(manager->exit_point(), deck), 1e-4f);
    ASSERT_TRUE(manager->dismount());
    EXPECT_LT(glm::distance(player->global_position(), deck), 1e-4f);
    EXPECT_LT(glm::distance(yacht->global_position(), sea), 1e-4f);
}

TEST_F(VehicleManagerTest, TheDriverSitsAtTheSeatAsTheCarDrivesAndAPassengerOnlyRides) {
    QNV33Vehicle* car = park("meridian_car", {0.0f, 0.0f, 0.0f});
    player->set_global_position({2.0f, 0.0f, 0.0f});
    ASSERT_TRUE(manager->mount("meridian_car"));
    // Up on the stick is negative y, and the parked car faces -z, so driving forward makes z fall.
    player->touch_move = {0.0f, -1.0f};
    steps(60);
    EXPECT_LT(car->global_position().z, -2.0f) << "the stick drives the car forward";
    // The seat is given in the model's space, so it goes through the model root's present
    // transform and not the place where the car was boarded.
    const glm::vec3 seat_point = car->model_root->global_transform().xform(car->seat());
    EXPECT_LT(glm::distance(player->global_position(), seat_point), 0.05f);
    // The ride step places the player; a velocity of their own would carry them off the seat.
    EXPECT_EQ(player->velocity, glm::vec3(0.0f));
    EXPECT_FALSE(player->model.socket->is_visible()) << "no weapon at the wheel";
    ASSERT_TRUE(manager->dismount());

    const glm::vec3 parked = park("meridian_parked_a", {0.0f, 0.0f, 20.0f})->global_position();
    // Seat 1 is a passenger's. The stick is still pushed forward from the first half, so a car
    // that stays put shows that the seat, and not a lack of input, keeps it from driving.
    seat("meridian_parked_a", 1);
    steps(30);
    EXPECT_LT(glm::distance(v("meridian_parked_a")->global_position(), parked), 0.05f) << "a passenger drives nothing";
    // Passengers have their own origin for each seat, apart from the driver's seat().
    const glm::vec3 passenger =
        v("meridian_parked_a")->model_root->global_transform().xform(QNV35Vehicle::passenger_origin(1));
    EXPECT_LT(glm::distance(player->global_position(), passenger), 0.05f);
    player->touch_move = glm::vec2(0.0f);
}

TEST_F(VehicleManagerTest, ABikeRiderRunsTheSaddleCombatAndHoldsAFirearmUp) {
    game->state["weapon"] = "bow";
    park("meridian_bike", {0.0f, 0.0f, 0.0f});
    seat("meridian_bike");
    // The counter is shared by the whole class and may not start at zero, so the difference is
    // what counts.
    const int before = QNV28Riding::bike_steps;
    steps(10);
    // Once for each step, neither skipped nor run twice.
    EXPECT_EQ(QNV28Riding::bike_steps - before, 10);
    // The opposite of the car, where the weapon is hidden from the driver.
    EXPECT_TRUE(player->model.socket->is_visible()) << "a bow shows on a bike";
}

TEST_F(VehicleManagerTest, AVehicleFallenOffTheWorldGoesBackToItsSpawn) {
    QNV33Vehicle* car = park("meridian_car", {0.0f, 0.0f, 0.0f});
    seat("meridian_car");
    // Below the world and far to the side, with the player still in the seat.
    car->set_global_position({150.0f, -5.5f, 0.0f});
    // Speed left over from the fall would drive the car away from its spawn, so it has to be
    // dropped with the return.
    car->speed = 9.0f;
    // A single step must be enough to bring the car back; the tolerances below leave room for the
    // motion of that step.
    steps(1);
    EXPECT_LT(glm::distance(car->global_position(), QNV33VehicleTables::SPAWNS.at("meridian_car").p), 0.5f);
    EXPECT_LT(std::abs(car->speed), 0.5f);
}

TEST_F(VehicleManagerTest, VehiclesShowWithin170MetresOrWhileSatInAndADrivenCarHidesItsDriver) {
    struct Case {
        const char* name;
        float distance;
        bool seated;
        bool shown;
    };
    // One metre on each side of the limit, then the far one again with the player in it, where the
    // seat overrides the distance.
    for (const Case& c : {Case{"169 m away", 169.0f, false, true}, Case{"171 m away", 171.0f, false, false},
                          Case{"171 m away, sat in", 171.0f, true, true}}) {
        SCOPED_TRACE(c.name);
        manager->current = c.seated ? "meridian_parked_a" : "";
        player->set_physics_process(false);
        player->set_global_position({0.0f, 0.0f, 0.0f});
        QNV33Vehicle* parked = v("meridian_parked_a");
        parked->set_physics_process(false);
        parked->set_global_position({c.distance, 0.0f, 0.0f});
        // With no states from other players, distance and the local seat alone decide what is
        // shown.
        manager->show_vehicles(Variant::object());
        EXPECT_EQ(parked->is_visible(), c.shown);
    }
    // The civilian at the wheel: hidden (marked occupied) while the local player drives the car.
    engine::Node3D* root = v("meridian_car")->model_root.get();
    ASSERT_TRUE(root->has_meta(QNV48Visual::DRIVER_MARK)) << "the era's car has its civilian driver";
    engine::Node* civilian = root->get_node(engine::to_text(root->get_meta(QNV48Visual::DRIVER_MARK)));
    ASSERT_NE(civilian, nullptr);
    // Here -1 stands for not sitting in the car at all. As a passenger in seat 1 the player leaves
    // the wheel to the civilian, so seat 0 alone marks it occupied.
    for (const auto& [seat, occupied] : {std::pair{-1, false}, std::pair{0, true}, std::pair{1, false}}) {
        manager->current = seat < 0 ? "" : "meridian_car";
        // Turns the -1 into 0, so current_seat holds a real seat and the empty current is what
        // says nobody rides.
        manager->current_seat = std::max(seat, 0);
        manager->show_vehicles(Variant::object());
        EXPECT_EQ(engine::to_bool(civilian->get_meta(QNV48DetailLOD::OCCUPIED)), occupied) << seat;
    }
    manager->current.clear();
}

} // namespace
