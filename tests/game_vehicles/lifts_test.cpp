// Lifts and their fall safety: the offline ride with its doors, the start's reach, the jump out, the cabin safety
// rules of the local player, and the server's start and finish rules with their tickets and snapshot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "addons/network/v7_network.h"
#include "engine/core/clock.h"
#include "engine/core/scene_tree.h"
#include "game/online/v33_social_standin.h"
#include "game/online/v37_social_standin.h"
#include "game/online/v9_world.h"
#include "game/vehicles/v33_lift.h"
#include "game/vehicles/v33_present.h"
#include "game/vehicles/v37_physics.h"
#include "game/vehicles/v46_elevator.h"
#include "game/world/terrain_state.h"
#include "tests/game_player/player_fixture.h"
#include "tests/support/ports.h"
#include "tests/support/test_env.h"

using engine::Variant;
namespace E = QNV46Elevator;

namespace {

// Tests a lift ride from both ends: the solo lift that carries a real player body, and the server
// that answers start and finish requests with tickets. Both share the idea of cabin safety, a mark
// that keeps the ride's change of height from being charged as a fall and is lost on leaving the
// cabin or after too long a ride. The solo tests advance by physics steps and read the player's
// metadata; the server tests place a live row, move a manual clock and read the tables. The two
// points are the ground and top cabins of the solo lift, 12 m apart.
const glm::dvec3 GROUND{4, 0, 4};
const glm::dvec3 TOP{4, 12, 4};
// The metadata key of the safety mark: a player who has it is held safe by a cabin.
const std::string SAFE(E::STATE);

// A present-era solo game with one lift whose ground cabin stands on the test floor.
class LiftTest : public testing_env::PlayerTest {
protected:
    QNV33Lift* lift = nullptr;

    // A failed base setup ends here, before its game and zone are used. The era is set before the
    // lift is built, and one step runs before a test begins.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PlayerTest::SetUp());
        game->state["era"] = 4;
        auto* vehicles = zone->add_new<QNV33Present>();
        world->v33_present.reset(vehicles);
        vehicles->w = world;
        lift = zone->add_new<QNV33Lift>();
        lift->setup_points(*world, "Skyscraper_16", {GROUND, TOP});
        tree.step(STEP);
    }
    bool said(const std::string& text) const {
        return std::find(notices.begin(), notices.end(), text) != notices.end();
    }
    // Returns early when the trip ends, so callers check the trip before reading its time. The
    // small margin saves an extra step when summed steps land a hair under the target.
    void ride_until(double t) {
        for (int i = 0; i < 2000 && lift->trip && lift->trip->t < t - 1e-9; ++i) {
            steps(1);
        }
    }
};

// The player is held at the origin for the whole ride and moved to the top in one go at 4 s, with
// the doors still shut. The trip lives on until the doors open, which is what the closing loop
// waits for. The 12 m jump in height must cost no HP.
TEST_F(LiftTest, TheRideArrivesAtFourSecondsAndOpensTheDoorsFromFourPointFiveFive) {
    stand(glm::vec3(GROUND));
    const double hp = engine::float_field(game->state, "hp");
    ASSERT_TRUE(lift->start(true));
    EXPECT_TRUE(said("Lift • 4 secunde"));
    EXPECT_TRUE(engine::to_bool(player->get_meta("v33_lifting")));
    ride_until(2.0);
    EXPECT_NEAR(lift->door_closing(), 1.0, 1e-9) << "shut while riding";
    EXPECT_LT(glm::distance(glm::dvec3(player->global_position()), GROUND), 1e-3) << "held at the origin";
    ride_until(4.0);
    steps(1);
    ASSERT_TRUE(lift->trip);
    EXPECT_LT(glm::distance(glm::dvec3(player->global_position()), TOP), 1e-3) << "at the destination at 4 s";
    EXPECT_FALSE(said("Lift • ușile sunt deschise"));
    for (int i = 0; i < 60 && lift->trip; ++i) {
        // The step that opens the doors also ends the trip, so its time is read beforehand.
        const double t = lift->trip->t;
        steps(1);
        if (!lift->trip) {
            EXPECT_GE(t + STEP, 4.55 - 1e-6) << "the doors open from 4.55 s";
        }
    }
    EXPECT_FALSE(lift->trip);
    EXPECT_TRUE(said("Lift • ușile sunt deschise"));
    EXPECT_FALSE(engine::to_bool(player->get_meta("v33_lifting")));
    EXPECT_TRUE(player->has_meta(SAFE)) << "standing in the top cabin";
    EXPECT_EQ(engine::float_field(game->state, "hp"), hp) << "no fall on arrival";
}

TEST_F(LiftTest, AStartIsRefusedOutsideTheCabinAndWhileRiding) {
    struct Case {
        const char* name;
        glm::dvec3 at;
        bool up;
        bool started;
    };
    // The reach is tested on each side of its limit: 1.2 m from the centre is accepted and 1.3 m
    // is not, along either axis. Going down from the ground cabin is refused because that ride
    // begins at the top.
    const Case cases[] = {
        {"at the centre", GROUND, true, true},
        {"1.2 m aside", GROUND + glm::dvec3(1.2, 0, 0), true, true},
        {"1.3 m aside", GROUND + glm::dvec3(1.3, 0, 0), true, false},
        {"1.3 m towards the doors", GROUND + glm::dvec3(0, 0, 1.3), true, false},
        {"0.61 m up", GROUND + glm::dvec3(0, 0.61, 0), true, false},
        {"going down from the ground cabin", GROUND, false, false},
    };
    for (const Case& c : cases) {
        // A trip left over from the row before would refuse the next start for the wrong reason.
        lift->cancel_trip();
        stand(glm::vec3(GROUND));
        // Placed without a physics step: the cabin's walls would push the body off a point by them.
        player->set_global_position(glm::vec3(c.at));
        EXPECT_EQ(lift->start(c.up), c.started) << c.name;
        EXPECT_EQ(engine::to_bool(player->get_meta("v33_lifting")), c.started) << c.name;
        if (c.started) {
            EXPECT_FALSE(lift->start(c.up)) << c.name << ": a second start while riding";
        }
    }
}

// The jump takes effect in the very next step: the trip and the safety mark go, the doors open,
// and the jump mark is set. That mark keeps the cabin from granting safety again to a player who
// is still inside.
TEST_F(LiftTest, JumpingDuringTheRideCancelsIt) {
    stand(glm::vec3(GROUND));
    ASSERT_TRUE(lift->start(true));
    ride_until(1.0);
    player->jump_requested = true;
    steps(1);
    EXPECT_FALSE(lift->trip);
    EXPECT_FALSE(engine::to_bool(player->get_meta("v33_lifting")));
    EXPECT_FALSE(player->has_meta(SAFE));
    EXPECT_TRUE(player->has_meta(std::string(E::JUMP_MARK)));
    EXPECT_NEAR(lift->door_closing(), 0.0, 1e-9) << "the doors open";
}

// Safety is granted for standing in a cabin, not for falling into one. The HP is compared as soon
// as the player touches the floor, and only then do three more steps let the mark appear; 4.7 m is
// free and 4.85 m hurts.
TEST_F(LiftTest, LandingInACabinAfterAFallIsNotWaived) {
    struct Case {
        const char* name;
        float drop;
        bool hurt;
    };
    for (const Case& c : {Case{"4.7 m", 4.7f, false}, Case{"4.8 m", 4.85f, true}}) {
        game->state["hp"] = game->max_hp();
        spawn(glm::vec3(GROUND) + glm::vec3(0.0f, c.drop, 0.0f));
        for (int i = 0; i < 200 && !player->is_on_floor(); ++i) {
            steps(1);
        }
        EXPECT_EQ(engine::float_field(game->state, "hp") < game->max_hp(), c.hurt) << c.name;
        steps(3);
        EXPECT_TRUE(player->has_meta(SAFE)) << c.name << ": standing in the cabin after the landing";
        // Without this the next drop would begin with the mark of the last landing.
        E::clear_local(*player);
    }
}

TEST_F(LiftTest, TheSafetyHoldsOnlyOnTheCabinFloorAndForTwelveSecondsOfARide) {
    stand(glm::vec3(GROUND));
    steps(2);
    ASSERT_TRUE(player->has_meta(SAFE)) << "standing in a cabin without a fall";
    struct Case {
        const char* name;
        glm::dvec3 at;
        bool moving;
        double age;
        bool safe;
    };
    // The floor limit lies between 0.21 m and 0.23 m of height, and 1.36 m aside is out of the
    // cabin. Age counts only for a ride: 12.01 s ends the safety of a moving player, while a
    // minute of standing does not.
    const Case cases[] = {
        {"on the floor", GROUND, false, 0.0, true},
        {"0.21 m above the floor", GROUND + glm::dvec3(0, 0.21, 0), false, 0.0, true},
        {"0.23 m above the floor", GROUND + glm::dvec3(0, 0.23, 0), false, 0.0, false},
        {"1.36 m aside", GROUND + glm::dvec3(1.36, 0, 0), false, 0.0, false},
        {"a ride of 11.9 s", GROUND, true, 11.9, true},
        {"a ride of 12.01 s", GROUND, true, 12.01, false},
        {"standing for a minute", GROUND, false, 60.0, true},
    };
    for (const Case& c : cases) {
        // The player goes back to the cabin first, since the row before may have left it outside,
        // and only moves to the tested point once the safety has begun.
        player->set_global_position(glm::vec3(GROUND));
        ASSERT_TRUE(E::local_begin(*player, *lift, GROUND, c.moving)) << c.name;
        Variant state = player->get_meta(SAFE);
        // Moving the start back in milliseconds ages the mark without waiting: 11.9 s takes 11900
        // off.
        state["started"] = engine::int_field(state, "started") - static_cast<int64_t>(c.age * 1000.0);
        player->set_meta(SAFE, state);
        player->set_global_position(glm::vec3(c.at));
        EXPECT_EQ(E::local_safe(*player), c.safe) << c.name;
        // A failed check also removes the mark, so the answer and the metadata must agree.
        EXPECT_EQ(player->has_meta(SAFE), c.safe) << c.name;
    }
    player->set_global_position(glm::vec3(GROUND));
    ASSERT_TRUE(E::local_begin(*player, *lift, GROUND));
    game->state["era"] = 2;
    EXPECT_FALSE(E::local_safe(*player)) << "the lift is of another era";
}

// Falling back onto the cabin floor does not restore safety, even after 90 steps. The jump mark
// goes only when the player stands on ground outside, here 6 m away, and after that the cabin
// grants safety as usual.
TEST_F(LiftTest, AfterAJumpOutSafetyReturnsOnlyOnceLandedOutsideEveryCabin) {
    stand(glm::vec3(GROUND));
    steps(2);
    ASSERT_TRUE(player->has_meta(SAFE));
    ASSERT_TRUE(E::jump(*player));
    steps(90);
    EXPECT_FALSE(player->has_meta(SAFE)) << "back on the cabin floor after the jump";
    EXPECT_TRUE(player->has_meta(std::string(E::JUMP_MARK)));
    stand(glm::vec3(GROUND) + glm::vec3(6.0f, 0.0f, 0.0f));
    steps(2);
    EXPECT_FALSE(player->has_meta(std::string(E::JUMP_MARK))) << "landed outside";
    player->set_global_position(glm::vec3(GROUND));
    steps(3);
    EXPECT_TRUE(player->has_meta(SAFE));
}

TEST_F(LiftTest, EachCabinHasItsLabelDoorsAndInteractable) {
    int entries = 0;
    // The world may list other things too, so entries are filtered by type. The entry that goes up
    // sits at the ground cabin and the one that goes down at the top.
    for (const NodeEntry& entry : world->interactables) {
        if (engine::text_field(entry.data, "type") != "v33_lift") {
            continue;
        }
        ++entries;
        EXPECT_EQ(engine::text_field(entry.data, "lift"), "V33Lift_Skyscraper_16");
        EXPECT_EQ(engine::text_field(entry.data, "text"), "USE ELEVATOR • Action");
        const bool up = engine::bool_field(entry.data, "up");
        EXPECT_EQ(glm::distance(glm::dvec3(entry.node->global_position()), up ? GROUND : TOP), 0.0);
    }
    EXPECT_EQ(entries, 2);
    EXPECT_EQ(lift->name, "V33Lift_Skyscraper_16");
}

// A server tree hosting a session with one present-era peer whose live row the test places.
class LiftServer : public ::testing::Test {
protected:
    static constexpr int PEER = 5;
    const std::string IDENTITY = std::string(64, 'c');
    // The ground and top cabins of Skyscraper_16, 51.4 m apart. They have to match the lift's own
    // points, or the distance limits below would be measured from the wrong place.
    const glm::dvec3 ORIGIN{24, 2.29, -19.4};
    const glm::dvec3 TARGET{24, 53.69, -19.4};
    testing_env::UserDir user_dir;
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
    engine::SceneTree tree{engine::SceneTreeOptions{{}, true, clock}};
    V9World* world = nullptr;
    V7Network* network = nullptr;

    // Hosting is tried again with another port if the free one was taken in the meantime. The
    // account carries era and HP, while the position sits in the peer's live row.
    void SetUp() override {
        world = tree.add_autoload(std::make_unique<V9World>());
        tree.add_autoload(std::make_unique<V33Social>());
        tree.add_autoload(std::make_unique<V37Social>());
        network = tree.add_autoload(std::make_unique<V7Network>());
        for (int attempt = 0; attempt < 5 && !network->active(); ++attempt) {
            testing_env::ScopedEnv env("VMN_SERVER_PORT", std::to_string(testing_env::free_udp_port()));
            network->host_game(true);
        }
        ASSERT_TRUE(network->active());
        ASSERT_TRUE(world->prepare_host());
        world->peer_accounts[PEER] = IDENTITY;
        world->accounts[IDENTITY] = Variant{{"era", 4}, {"hp", 100.0}};
        at(ORIGIN);
    }
    Variant& account() { return world->accounts[IDENTITY]; }
    // Writes only the live row, which is where the request finds the peer; the account's position
    // changes when a ride finishes.
    void at(const glm::dvec3& p) { network->players[PEER]["position"] = Variant::array({p.x, p.y, p.z}); }
    // An empty answer means the request was accepted; otherwise it is the text of the refusal. The
    // account is passed by reference, so a finished ride can write the new position into it.
    std::string ask(const std::string& kind, const Variant& data) {
        return QNV33Lift::server_request(tree, PEER, account(), kind, data);
    }
    QNV46ServerLifts& lifts() { return tree.service<QNV46ServerLifts>(); }
};

TEST_F(LiftServer, StartsAreRefusedWithTheirReason) {
    struct Case {
        const char* name;
        Variant data;
        Variant extra;
        glm::dvec3 offset;
        std::string answer;
    };
    // The extra fields overwrite the default account, for instance era 0 in place of 4, and the
    // offset moves the peer away from the ground cabin. The sideways limit lies between 1.29 m and
    // 1.31 m. With no direction given the ride goes up, so the same spot fails when down is asked
    // for.
    const Case cases[] = {
        {"no id", Variant::object(), Variant::object(), {}, "Lift indisponibil."},
        {"an id that is no text", Variant{{"id", 16}}, Variant::object(), {}, "Lift indisponibil."},
        {"an unknown id", Variant{{"id", "Skyscraper_99"}}, Variant::object(), {}, "Lift indisponibil."},
        {"another era's lift", Variant{{"id", "FutureMountainLift"}}, Variant::object(), {}, "Lift indisponibil."},
        {"in a vehicle",
         Variant{{"id", "Skyscraper_16"}},
         Variant{{"v33_vehicle_id", "car_1"}},
         {},
         "Lift indisponibil."},
        {"out of the present era",
         Variant{{"id", "Skyscraper_16"}},
         Variant{{"era", 0}},
         {},
         "Disponibil în Epoca Prezent."},
        {"1.31 m aside", Variant{{"id", "Skyscraper_16"}}, Variant::object(), {1.31, 0, 0}, "Intră în cabină."},
        {"0.71 m up", Variant{{"id", "Skyscraper_16"}}, Variant::object(), {0, 0.71, 0}, "Intră în cabină."},
        {"the top cabin going down",
         Variant{{"id", "Skyscraper_16"}, {"up", false}},
         Variant::object(),
         {},
         "Intră în cabină."},
        {"up by default, 1.29 m aside", Variant{{"id", "Skyscraper_16"}}, Variant::object(), {1.29, 0, 0}, ""},
    };
    for (const Case& c : cases) {
        // An old ticket would answer that the lift is still moving and hide the reason under test.
        lifts().tickets.clear();
        account() = Variant{{"era", 4}, {"hp", 100.0}};
        for (const auto& [key, value] : c.extra.items()) {
            account()[key] = value;
        }
        at(ORIGIN + c.offset);
        EXPECT_EQ(ask("v33_lift_start", c.data), c.answer) << c.name;
        // A ticket exists exactly when the start was accepted, so a refusal leaves nothing behind.
        EXPECT_EQ(lifts().tickets.contains(PEER), c.answer.empty()) << c.name;
    }
}

TEST_F(LiftServer, TheFinishWaitsForTheRideAndWarpsToTheTopWithoutAFall) {
    const Variant id{{"id", "Skyscraper_16"}};
    ASSERT_EQ(ask("v33_lift_start", id), "");
    EXPECT_EQ(ask("v33_lift_start", id), "Liftul încă se deplasează.") << "a ticket exists";
    // 3.9 s is too early, and the further 0.1 s reaches exactly 4 s, which is enough. The finish
    // for another lift in between is refused without using up the ticket, as the success after it
    // shows.
    clock->advance_usec(3'900'000);
    EXPECT_EQ(ask("v33_lift_finish", id), "Liftul încă se deplasează.") << "before 4 s";
    EXPECT_EQ(ask("v33_lift_finish", Variant{{"id", "Skyscraper_10"}}), "Liftul încă se deplasează.");
    clock->advance_usec(100'000);
    ASSERT_EQ(ask("v33_lift_finish", id), "");
    // The stored position is read back as floats, which cannot hold 53.69 exactly, hence the
    // tolerance.
    EXPECT_LT(glm::distance(glm::dvec3(engine::to_vec3(account()["position"])), TARGET), 1e-5);
    EXPECT_FALSE(lifts().tickets.contains(PEER));
    ASSERT_TRUE(lifts().states.contains(PEER));
    EXPECT_EQ(lifts().states[PEER].phase, "arrived");
    // The warp's first pose at the top is a safe one, though it is 51 m above the ground cabin.
    at(TARGET);
    // The peer is marked airborne by hand, the worst case for a jump of 51.4 m between two poses.
    // The arrived state must make the pose safe, keep the HP and clear the mark.
    tree.service<QNV37FallTables>().airborne[PEER] = true;
    EXPECT_TRUE(QNV37Physics::server_pose(tree, PEER, TARGET));
    EXPECT_EQ(account()["hp"], 100.0);
    EXPECT_FALSE(tree.service<QNV37FallTables>().airborne.contains(PEER));
}

TEST_F(LiftServer, APositionOutsideTheCabinEndsTicketAndState) {
    const Variant id{{"id", "Skyscraper_16"}};
    ASSERT_EQ(ask("v33_lift_start", id), "");
    // 1.3 m aside and 0.2 m up still count as inside during the ride, but 1.36 m does not. The
    // failing check erases both the ticket and the state, so coming back or waiting 5 s cannot
    // complete the ride.
    EXPECT_TRUE(E::server_safe(tree, PEER, ORIGIN + glm::dvec3(0, 0.2, 1.3)));
    EXPECT_EQ(lifts().states[PEER].phase, "moving");
    EXPECT_FALSE(E::server_safe(tree, PEER, ORIGIN + glm::dvec3(1.36, 0, 0)));
    EXPECT_FALSE(lifts().tickets.contains(PEER));
    EXPECT_FALSE(lifts().states.contains(PEER));
    clock->advance_usec(5'000'000);
    EXPECT_EQ(ask("v33_lift_finish", id), "Liftul încă se deplasează.") << "the ticket is gone";

    // A ticket older than 12 s is no longer safe, even in the cabin.
    ASSERT_EQ(ask("v33_lift_start", id), "");
    // The peer has not left the cabin here; age alone, 10 ms past the limit, ends the ticket.
    clock->advance_usec(12'010'000);
    EXPECT_FALSE(E::server_safe(tree, PEER, ORIGIN));
    EXPECT_FALSE(lifts().tickets.contains(PEER));
}

TEST_F(LiftServer, TheSnapshotRestoresTicketStatePeakAndAirborneExactly) {
    ASSERT_EQ(ask("v33_lift_start", Variant{{"id", "Skyscraper_16"}}), "");
    ASSERT_TRUE(E::server_safe(tree, PEER, ORIGIN + glm::dvec3(0.1, 0.05, -0.2)));
    auto& falls = tree.service<QNV37FallTables>();
    // A stored false is not the same as no entry, and the snapshot must keep the difference.
    falls.airborne[PEER] = false;
    const Variant saved = E::snapshot(tree, PEER);
    const auto ticket = lifts().tickets[PEER];
    const auto state = lifts().states[PEER];
    const double peak = falls.peaks[PEER];

    // Both tables are emptied first, so whatever is found afterwards came from the snapshot.
    E::cancel_server(tree, PEER);
    falls.forget(PEER);
    E::restore(tree, PEER, saved);
    EXPECT_EQ(lifts().tickets[PEER].id, ticket.id);
    EXPECT_EQ(lifts().tickets[PEER].origin, ticket.origin);
    EXPECT_EQ(lifts().tickets[PEER].target, ticket.target);
    EXPECT_EQ(lifts().tickets[PEER].until, ticket.until);
    EXPECT_EQ(lifts().states[PEER].anchor, state.anchor);
    EXPECT_EQ(lifts().states[PEER].phase, state.phase);
    EXPECT_EQ(falls.peaks[PEER], peak);
    // This lookup throws if the entry is missing, whereas the bracket form would insert a false
    // and pass.
    EXPECT_EQ(falls.airborne.at(PEER), false);

    // An empty snapshot erases what the request added.
    const Variant empty = E::snapshot(tree, PEER + 1);
    lifts().tickets[PEER + 1] = ticket;
    falls.peaks[PEER + 1] = 3.0;
    E::restore(tree, PEER + 1, empty);
    EXPECT_FALSE(lifts().tickets.contains(PEER + 1));
    EXPECT_FALSE(falls.peaks.contains(PEER + 1));
}

// The first point is the ground cabin and the second the top one; the tall building's top is the
// same point the server tests ride to. Both buildings' rides begin at 2.29 m, and the lower one
// climbs 32.2 m. An unknown id gives an empty result and no default place.
TEST(LiftPoints, TheBuildingLiftsStandAtTheirFloorsAndErasAreFixed) {
    QNTerrainState terrain;
    const auto tall = QNV33Lift::points(terrain, "Skyscraper_16");
    ASSERT_TRUE(tall);
    EXPECT_LT(glm::distance((*tall)[1], glm::dvec3(24, 53.69, -19.4)), 1e-9);
    const auto low = QNV33Lift::points(terrain, "Skyscraper_10");
    ASSERT_TRUE(low);
    EXPECT_LT(glm::distance((*low)[0], glm::dvec3(-24, 2.29, -19.4)), 1e-9);
    EXPECT_LT(glm::distance((*low)[1], glm::dvec3(-24, 34.49, -19.4)), 1e-9);
    EXPECT_FALSE(QNV33Lift::points(terrain, "Nowhere"));
    EXPECT_EQ(QNV33Lift::era_for("FutureMountainLift"), 2);
    EXPECT_EQ(QNV33Lift::era_for("MeridianHospital"), 4);
}

} // namespace
