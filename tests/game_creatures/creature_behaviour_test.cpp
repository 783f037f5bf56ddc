// A creature's behaviour in the fixed-rate step on a flat floor, one case per rule: the leash, fleeing, keeping
// distance, retreating, standing still, walking without a route, sleeping far away, the shadow weave and the
// knock-down.
#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include <gtest/gtest.h>

#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/shapes.h"
#include "engine/physics/static_body_3d.h"
#include "game/geometry/v151_performance.h"
#include "tests/game_creatures/creature_fixture.h"

using creature_test::CreatureWorld;

namespace {

// Distance on the floor plane: the height difference is dropped, so settling onto the floor or
// standing on a slope does not count as movement.
float flat_distance(const glm::vec3& a, const glm::vec3& b) {
    return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

// Declared ahead because the two types need each other: a case's function takes the fixture by
// reference, while the fixture inherits from WithParamInterface<BehaviourCase>, which needs the
// case type first.
class CreatureBehaviourTest;
// One rule as data: a name that becomes part of the test's name, and a body that receives the
// fixture to spawn into, run and check.
struct BehaviourCase {
    std::string name;
    std::function<void(CreatureBehaviourTest&)> run;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// BehaviourCase. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const BehaviourCase& c, std::ostream* os) {
    *os << c.name;
}

// The case bodies are free lambdas and not members, so the using-declarations below make the
// helpers they call public. A new case that needs another inherited helper has to add it here.
class CreatureBehaviourTest : public CreatureWorld, public ::testing::WithParamInterface<BehaviourCase> {
public:
    using CreatureWorld::floating_texts;
    using CreatureWorld::landed;
    using CreatureWorld::player;
    using CreatureWorld::player_hp;
    using CreatureWorld::run;
    using CreatureWorld::spawn;
    using CreatureWorld::stand_at;
    using CreatureWorld::wall;
    using CreatureWorld::world;
    using testing_env::GameTreeTest::game;
    using testing_env::GameTreeTest::tree;
    // The number of warning rings now in the tree. The cases that expect 0 use it as a second
    // sign, beside swing_timer or the mode, that no strike was begun.
    int rings() { return count_named("WarningRing"); }
};

// Beyond 23 m from home it turns back even while it sees the player; an event creature keeps chasing.
void leash(CreatureBehaviourTest& t, int event, bool returns) {
    // The raptor stands 24 m from the home set below, one metre over the 23 m leash, with the
    // player only 4 m further on. The two rules therefore pull in opposite directions along z.
    QNCreature* raptor = t.spawn("raptor", "leashed", {0.0f, 0.0f, 24.0f}, event);
    raptor->home = {0.0f, 0.0f, 0.0f};
    t.stand_at({0.0f, 0.0f, 28.0f});
    t.run(0.3);
    EXPECT_EQ(raptor->mode == "Return", returns) << raptor->mode;
    // Home lies towards smaller z and the player towards larger z, so the side of 24 it ends on
    // shows which rule won, independently of the mode's name.
    EXPECT_EQ(raptor->global_position().z < 24.0f, returns) << raptor->global_position().z;
}

// Every entry runs as its own test on a newly built fixture, so entries share no creatures or
// state. Cases that never call stand_at take the player to be at the origin and measure distances
// from there.
const std::vector<BehaviourCase> CASES = {
    {"BeyondTheLeashItReturnsWhileSeeingThePlayer", [](CreatureBehaviourTest& t) { leash(t, -1, true); }},
    {"AnEventCreatureIsNeverLeashed", [](CreatureBehaviourTest& t) { leash(t, 0, false); }},
    {"BackInsideTheLeashItChasesAgain",
     [](CreatureBehaviourTest& t) {
         QNCreature* raptor = t.spawn("raptor", "back", {0.0f, 0.0f, 22.0f});
         raptor->home = {0.0f, 0.0f, 0.0f};
         t.stand_at({0.0f, 0.0f, 28.0f});
         // Kept short: the raptor starts 1 m inside the leash and runs outwards, and a longer
         // chase could carry it past 23 m, where it would turn back.
         t.run(0.2);
         EXPECT_EQ(raptor->mode, "Chase");
         EXPECT_GT(raptor->global_position().z, 22.0f);
     }},
    {"AFleeingCreatureRunsAwayWithinSevenMetresEvenProvoked",
     [](CreatureBehaviourTest& t) {
         QNCreature* deer = t.spawn("deer", "deer_near", {0.0f, 0.0f, 5.0f});
         // Provoked on purpose, to show that aggro does not turn fleeing into an attack.
         deer->aggro = true;
         t.run(0.5);
         EXPECT_EQ(deer->mode, "Flee");
         // From 5 m to beyond 6.5 m in half a second means an average of more than 3 m/s.
         EXPECT_GT(flat_distance(deer->global_position(), {0, 0, 0}), 6.5f) << "runs at full speed";
     }},
    {"AFleeingCreatureAtSevenMetresOrMoreDoesNotFlee",
     [](CreatureBehaviourTest& t) {
         QNCreature* deer = t.spawn("deer", "deer_far", {0.0f, 0.0f, 7.5f});
         t.run(0.3);
         EXPECT_EQ(deer->mode, "Patrol");
     }},
    {"ARangedHumanoidTooCloseBacksAwayAndNeverStartsAStrike",
     [](CreatureBehaviourTest& t) {
         for (const char* key : {"archer", "soldier", "scout", "elite"}) {
             QNCreature* shooter = t.spawn(key, std::string("close_") + key, {0.0f, 0.0f, 2.5f});
             // A cooldown of 0 leaves the strike ready at once, so nothing but the distance can
             // hold it back.
             shooter->cooldown = 0.0;
             for (int i = 0; i < 12; ++i) {
                 t.run(creature_test::STEP);
                 const float d = flat_distance(shooter->global_position(), {0, 0, 0});
                 // Measured again after each step because the shooter is backing away; once it is
                 // 4 m or more away, the check on its swing no longer applies.
                 if (d < 4.0f) {
                     EXPECT_EQ(shooter->swing_timer, 0.0) << key << " at " << d;
                 }
             }
             EXPECT_GT(flat_distance(shooter->global_position(), {0, 0, 0}), 2.6f) << key;
             EXPECT_EQ(t.rings(), 0) << key;
             // The extra step lets the removal take effect before the next kind is spawned on the
             // same spot.
             shooter->queue_free();
             t.run(creature_test::STEP);
         }
     }},
    {"ABadlyHurtCreatureCloseInWaitingToStrikeRetreats",
     [](CreatureBehaviourTest& t) {
         QNCreature* raptor = t.spawn("raptor", "hurt", {0.0f, 0.0f, 2.0f});
         // A raptor's full health is 60, so this is 34 % of it, 20.4.
         raptor->hp = 60.0 * 0.34;
         // Longer than the 0.1 s run, so the creature is still waiting to strike when its mode is
         // read.
         raptor->cooldown = 1.5;
         t.run(0.1);
         EXPECT_EQ(raptor->mode, "Retreat");
         EXPECT_GT(raptor->global_position().z, 2.0f);
         EXPECT_EQ(t.rings(), 0);
     }},
    {"AStationaryCreatureTurnsAndStrikesButNeverMoves",
     [](CreatureBehaviourTest& t) {
         QNCreature* raptor = t.spawn("raptor", "post", {0.0f, 0.0f, 1.5f});
         raptor->defn["stationary"] = true;
         // Turned a quarter away to begin with, so that facing the player takes a real turn. From
         // z = 1.5 the player at the origin lies along -z, which is yaw 0.
         raptor->model.rig->set_rotation({0.0f, glm::half_pi<float>(), 0.0f});
         raptor->cooldown = 0.0;
         const glm::vec3 start = raptor->global_position();
         t.run(0.6);
         EXPECT_LT(std::abs(raptor->model.rig->rotation().y), 0.1f) << "faces the player";
         EXPECT_LT(flat_distance(raptor->global_position(), start), 1e-3f);
         // An exact comparison with one landed strike of 8: no strike, or a second one within 0.6
         // s, would fail it.
         EXPECT_DOUBLE_EQ(t.player_hp(), 100.0 - t.landed(8.0)) << "its strike lands";
     }},
    {"WithoutARouteItWalksStraightAndTheWallProbeLeadsItAround",
     [](CreatureBehaviourTest& t) {
         // Low enough to see over, high enough for the probe at 0.65 m.
         t.wall({0.0f, 0.0f, 4.5f}, {3.0f, 1.0f, 0.4f});
         QNCreature* raptor = t.spawn("raptor", "walker", {0.0f, 0.0f, 8.0f});
         float widest = 0.0f;
         bool avoided = false;
         for (int i = 0; i < 90; ++i) {
             t.run(creature_test::STEP);
             // Checked at every step, so the detour can be credited to the avoidance and not to a
             // route.
             EXPECT_TRUE(raptor->path.empty());
             widest = std::max(widest, std::abs(raptor->global_position().x));
             // Remembered across the steps, since the avoidance may be back at zero by the time
             // the wall is behind it.
             avoided = avoided || raptor->avoidance != glm::vec3(0.0f);
         }
         EXPECT_TRUE(avoided);
         EXPECT_GT(widest, 1.0f) << "went round the wall";
         EXPECT_LT(raptor->global_position().z, 4.0f) << "and past it";
     }},
    {"ARobotScansInPlaceUntilTheStoryAlarmsIt",
     [](CreatureBehaviourTest& t) {
         t.game->state["stage"] = 3;
         QNCreature* robot = t.spawn("robot", "scanner", {0.0f, 0.0f, 6.0f});
         const glm::vec3 start = robot->global_position();
         t.run(1.0);
         EXPECT_EQ(robot->mode, "Scan");
         EXPECT_NEAR(robot->model.rig->rotation().y, 0.55f, 0.03f) << "turns at 0.55 rad/s";
         EXPECT_LT(flat_distance(robot->global_position(), start), 1e-3f);
         // The alarm is given here by setting aggro directly; the robot then has to leave its scan
         // for a chase within 0.1 s.
         robot->aggro = true;
         t.run(0.1);
         EXPECT_EQ(robot->mode, "Chase");
     }},
    {"ARaiderGoesToTheStructureItRaidsAndStrikesItEveryTwoSeconds",
     [](CreatureBehaviourTest& t) {
         auto* home = t.world->zone->add_new<engine::Node3D>("Home");
         home->set_global_position({10.0f, 0.0f, 10.0f});
         // The raid target below is matched to this record by its uid, "home_1", not by its id,
         // "wall". The hits are read back from hp in the same record.
         t.world->structures.push_back({engine::NodeRef<engine::Node3D>(home),
                                        engine::Variant{{"uid", "home_1"}, {"id", "wall"}, {"hp", 100.0}}});
         // The spot it heads for, (10, 15.2), is about 18.2 m from the origin, beyond the 16 m a
         // raptor sees, so the player there should not draw it off the raid.
         QNCreature* raider = t.spawn("raptor", "raider_1", {10.0f, 0.0f, 18.0f});
         raider->raid_target = "home_1";
         raider->cooldown = 0.0;
         t.run(2.5);
         EXPECT_EQ(raider->mode, "Raid");
         EXPECT_LT(flat_distance(raider->global_position(), {10.0f, 0.0f, 15.2f}), 2.5f) << "5.2 m along +z of it";
         const double hp = engine::float_field(t.world->structures.front().data, "hp");
         // Each strike takes 18. How many fit into 2.5 s depends on when it arrives: one leaves
         // 82, two leave 64. The next 2.05 s must then hold exactly one more, so 82 becomes 64, or
         // 64 becomes 46.
         EXPECT_TRUE(hp == 82.0 || hp == 64.0) << hp;
         t.run(2.05);
         EXPECT_EQ(engine::float_field(t.world->structures.front().data, "hp"), hp - 18.0);
     }},
    {"AMedicalRobotHealsTheLivingNearItUpToTheirFullHealth",
     [](CreatureBehaviourTest& t) {
         // The medic stands in the middle: two patients are 4 m away on either side, the third is
         // 10 m away, just outside the 9 m reach.
         QNCreature* medic = t.spawn("medicbot", "medic", {0.0f, 0.0f, 30.0f});
         medic->defn["disposition"] = "domestic";
         QNCreature* hurt = t.spawn("raptor", "hurt_near", {4.0f, 0.0f, 30.0f});
         QNCreature* nearly = t.spawn("raptor", "nearly_full", {-4.0f, 0.0f, 30.0f});
         QNCreature* far = t.spawn("raptor", "hurt_far", {0.0f, 0.0f, 40.0f});
         for (QNCreature* c : {hurt, nearly, far}) {
             c->defn["disposition"] = "domestic";
         }
         hurt->hp = 20.0;
         nearly->hp = 55.0;
         far->hp = 20.0;
         medic->hp = 10.0;
         medic->cooldown = 0.0;
         t.run(creature_test::STEP);
         EXPECT_EQ(hurt->hp, 29.0);
         // A heal gives 9, so 20 becomes 29, but 55 + 9 = 64 is cut to the raptor's full 60.
         EXPECT_EQ(nearly->hp, 60.0);
         EXPECT_EQ(far->hp, 20.0) << "beyond 9 m";
         EXPECT_EQ(medic->hp, 10.0) << "never itself";
         // The heal starts a 4 s cooldown, so after the further second below about 3 s are left
         // and the patient must still be at 29.
         EXPECT_NEAR(medic->cooldown, 4.0, 1e-9);
         t.run(1.0);
         EXPECT_EQ(hurt->hp, 29.0) << "once every 4 s";
     }},
    {"WithARouteItFollowsThePathRoundAnObstacle",
     [](CreatureBehaviourTest& t) {
         // This is what sets the case apart from the one that walks without a route: there
         // reset_nav is not called and the path stays empty.
         t.world->reset_nav(true);
         // Centred on x = 0 and 8 m wide, the obstacle ends at x = ±4, and its near side to the
         // player is at z = 3.7. That is where the limits of 4 and 3.5 below come from.
         t.world->solid({0.0f, 0.5f, 4.0f}, {8.0f, 1.0f, 0.6f}, engine::Color::hex("505050"), true);
         // Its chasing slot lies in the wall's cells, where no route leads: it heads for the player instead.
         QNCreature* raptor = t.spawn("raptor", "router", {0.0f, 0.0f, 9.0f});
         bool routed = false;
         float widest = 0.0f;
         for (int i = 0; i < 150; ++i) {
             t.run(creature_test::STEP);
             // Both results are gathered over all steps, because at the end the path may be used
             // up and the raptor back near x = 0.
             routed = routed || !raptor->path.empty();
             widest = std::max(widest, std::abs(raptor->global_position().x));
         }
         EXPECT_TRUE(routed);
         EXPECT_GT(widest, 4.0f) << "round the end of the obstacle";
         EXPECT_LT(raptor->global_position().z, 3.5f);
     }},
    {"AFrozenCreatureStandsStillUntilTheMarkRunsOut",
     [](CreatureBehaviourTest& t) {
         QNCreature* raptor = t.spawn("raptor", "frozen", {0.0f, 0.0f, 8.0f});
         // The mark holds the seconds left and counts down as the creature is stepped: 0.5 - 0.3
         // leaves 0.2. Of the next 0.5 s the first 0.2 are still frozen, and the remaining 0.3
         // must carry it more than half a metre.
         raptor->set_meta("v22_frozen", 0.5);
         const glm::vec3 start = raptor->global_position();
         t.run(0.3);
         EXPECT_LT(flat_distance(raptor->global_position(), start), 1e-3f);
         EXPECT_NEAR(engine::to_float(raptor->get_meta("v22_frozen")), 0.2, 0.02);
         t.run(0.5);
         EXPECT_GT(flat_distance(raptor->global_position(), start), 0.5f);
     }},
    {"ASlowedCreaturesTimeRunsAtFourTenths",
     [](CreatureBehaviourTest& t) {
         QNCreature* raptor = t.spawn("raptor", "slowed", {0.0f, 0.0f, 12.0f});
         raptor->set_meta("v8_slow", 1.0);
         raptor->cooldown = 5.0;
         t.run(0.5);
         // Half a second counts as 0.2 s for the slowed creature, so the cooldown goes from 5.0 to
         // 4.8. The mark itself runs down in full time, from 1.0 to 0.5.
         EXPECT_NEAR(raptor->cooldown, 5.0 - 0.5 * 0.4, 1e-6);
         EXPECT_NEAR(engine::to_float(raptor->get_meta("v8_slow")), 0.5, 1e-6);
     }},
    {"AKitBuiltBodyTiltsWithTheSlopeItStandsOn",
     [](CreatureBehaviourTest& t) {
         struct Row {
             float slope;
             float limit;
         };
         float x = 0.0f;
         // The lean is limited to 0.38 rad: a slope of 0.25 is followed fully, one of 0.6 is cut
         // to 0.38.
         for (const Row& r : {Row{0.25f, 0.25f}, Row{0.6f, 0.38f}}) {
             // The slabs are 12 m wide, so 20 m between rows keeps them from overlapping.
             x += 20.0f;
             auto* ground = t.world->zone->add_new<engine::StaticBody3D>();
             ground->set_position({x, 0.0f, 30.0f});
             ground->set_rotation({r.slope, 0.0f, 0.0f});
             ground->add_new<engine::CollisionShape3D>(
                 "Shape", std::make_shared<engine::BoxShape3D>(glm::vec3(12.0f, 1.0f, 12.0f)));
             QNCreature* tiger = t.spawn("tiger", "tilted_" + std::to_string(r.slope), {x, 2.5f, 30.0f});
             // It must stay on the slab and not walk off while it drops from 2.5 m and settles.
             tiger->defn["stationary"] = true;
             tiger->defn["disposition"] = "domestic";
             t.stand_at({x, 0.0f, 40.0f});
             t.run(1.5);
             ASSERT_TRUE(tiger->is_on_floor()) << r.slope;
             // Read only after it has settled, because the expected lean depends on the way the
             // tiger ended up facing.
             const float yaw = tiger->model.rig->rotation().y;
             // The slope's normal in the rig's own turn.
             const glm::vec3 n(0.0f, std::cos(r.slope), std::sin(r.slope));
             // Turns the normal back by the yaw, so that local.z is the slope along the body and
             // local.x the slope across it. At yaw 0 the whole slope becomes pitch, 0.25 in the
             // first row; after a quarter turn pitch is 0 and the same 0.25 becomes roll.
             const glm::vec3 local(n.x * std::cos(yaw) - n.z * std::sin(yaw), n.y,
                                   n.x * std::sin(yaw) + n.z * std::cos(yaw));
             const float pitch = std::clamp(std::atan2(local.z, local.y), -0.38f, 0.38f);
             const float roll = std::clamp(-std::atan2(local.x, local.y), -0.38f, 0.38f);
             EXPECT_NEAR(tiger->model.rig->rotation().x, pitch, 0.03f) << r.slope;
             EXPECT_NEAR(tiger->model.rig->rotation().z, roll, 0.03f) << r.slope;
             EXPECT_LE(std::abs(tiger->model.rig->rotation().x), r.limit + 1e-3f) << r.slope;
             tiger->queue_free();
             t.run(creature_test::STEP);
         }
     }},
    {"PosesRunEveryStepNearbyAndAtTheProfilesRateFarAway",
     [](CreatureBehaviourTest& t) {
         struct Row {
             int profile;
             float distance;
             int fewest, most; // pose updates in 60 steps
         };
         // At 30 m profile 0 poses about every eighth step and profile 3 every third or fourth; at
         // 12 m even profile 0 poses on all 60.
         const std::vector<Row> rows = {{0, 30.0f, 7, 8}, {3, 30.0f, 15, 20}, {0, 12.0f, 60, 60}};
         int n = 0;
         for (const Row& r : rows) {
             QNV151Performance::set_current(t.tree, r.profile);
             QNCreature* raptor = t.spawn("raptor", "posed_" + std::to_string(n++), {0.0f, 0.0f, r.distance});
             raptor->defn["disposition"] = "domestic";
             t.run(0.2);
             int updates = 0;
             int swinging = 0;
             for (int i = 0; i < 60; ++i) {
                 t.run(creature_test::STEP);
                 // A clock at 0 after a step is taken as the sign that the pose was just updated;
                 // any other value means time is still being gathered for the next one.
                 if (raptor->animation_clock != 0.0) {
                     continue;
                 }
                 ++updates;
                 ASSERT_GE(raptor->model.legs.size(), 2u);
                 const float left = raptor->model.legs[0]->rotation().x;
                 const float right = raptor->model.legs[1]->rotation().x;
                 EXPECT_NEAR(left, -right, 1e-4f) << "the legs swing in turn";
                 // Two legs at rest also satisfy the opposite-angles check, so real swings are
                 // counted separately and at least one is required below.
                 swinging += std::abs(left) > 1e-3f ? 1 : 0;
             }
             EXPECT_GE(updates, r.fewest) << "profile " << r.profile << " at " << r.distance;
             EXPECT_LE(updates, r.most) << "profile " << r.profile << " at " << r.distance;
             EXPECT_GT(swinging, 0) << "walking on its patrol";
             raptor->queue_free();
             t.run(creature_test::STEP);
         }
     }},
    {"BeyondFiftyEightMetresItsTimersStop",
     [](CreatureBehaviourTest& t) {
         // 60 m lies between the two limits: past 58 m, where the timers stop, but short of 64 m,
         // where the body is hidden.
         QNCreature* raptor = t.spawn("raptor", "sleeper", {0.0f, 0.0f, 60.0f});
         raptor->cooldown = 1.0;
         raptor->memory = 3.0;
         raptor->stagger = 0.5;
         t.run(0.5);
         // Exact comparisons, since a single step of countdown would already change the values.
         EXPECT_EQ(raptor->cooldown, 1.0);
         EXPECT_EQ(raptor->memory, 3.0);
         EXPECT_EQ(raptor->stagger, 0.5);
         EXPECT_TRUE(raptor->model.rig->is_visible()) << "hidden only beyond 64 m";
     }},
    {"TheShadowWeaveShrinksSightButNotHearing",
     [](CreatureBehaviourTest& t) {
         struct Row {
             bool weave;
             float distance;
             float player_speed;
             bool chases;
         };
         // The raptor sees 16 m; under the weave 10.4 m. Hearing: faster than 5 m/s within 8 m.
         const std::vector<Row> rows = {
             {false, 12.0f, 0.0f, true},
             {true, 12.0f, 0.0f, false},
             {true, 9.0f, 0.0f, true},
             {true, 7.5f, 6.0f, true},
         };
         int n = 0;
         for (const Row& r : rows) {
             t.world->player->velocity = {r.player_speed, 0.0f, 0.0f};
             // The flags are replaced as a whole for every row, so nothing carries over from the
             // row before.
             engine::Variant flags = engine::Variant::object();
             flags["v7_tesatura_umbrei"] = r.weave;
             t.game->state["flags"] = flags;
             QNCreature* raptor = t.spawn("raptor", "weave_" + std::to_string(n++), {0.0f, 0.0f, r.distance});
             // Just long enough to choose a mode, so that the raptor is still close to the row's
             // distance when it is judged.
             t.run(0.05);
             EXPECT_EQ(raptor->mode == "Chase", r.chases) << "weave " << r.weave << " at " << r.distance;
             raptor->queue_free();
             t.run(creature_test::STEP);
         }
     }},
    {"AKnockDownLaysItOnItsSideWithoutCollisionUntilTheMarkPasses",
     [](CreatureBehaviourTest& t) {
         QNCreature* raptor = t.spawn("raptor", "knocked", {0.0f, 0.0f, 10.0f});
         const double now = t.tree.clock().unix_time();
         // Unlike the frozen and slow marks, this one is a moment on the tree's clock and not a
         // number of seconds left.
         raptor->set_meta("v37_knock_until", now + 2.0);
         t.run(0.1);
         EXPECT_NEAR(raptor->model.rig->rotation().z, glm::half_pi<float>(), 1e-5);
         EXPECT_EQ(raptor->get_collision_layer(), 0u);
         EXPECT_EQ(raptor->global_position().z, 10.0f) << "nothing else runs";
         // Moving the deadline into the past ends the knock-down without waiting out the 2 s. The
         // next steps must then remove the mark, restore the body's layer and stand it up again.
         raptor->set_meta("v37_knock_until", now - 1.0);
         t.run(0.05);
         EXPECT_FALSE(raptor->has_meta("v37_knock_until"));
         EXPECT_EQ(raptor->get_collision_layer(), QNCreature::BODY_LAYER);
         EXPECT_LT(std::abs(raptor->model.rig->rotation().z), 0.2f);
     }},
    {"AKnockedDownCreatureThatDiesKeepsNoCollision",
     [](CreatureBehaviourTest& t) {
         QNCreature* raptor = t.spawn("raptor", "knocked_dead", {0.0f, 0.0f, 10.0f});
         const double now = t.tree.clock().unix_time();
         raptor->set_meta("v37_knock_until", now + 0.2);
         t.run(0.05);
         // The order matters: it dies while still knocked down, and only then does the deadline
         // pass. The end of a knock-down normally gives the collision layer back, which must not
         // happen to a dead body.
         raptor->hit(1000.0);
         raptor->set_meta("v37_knock_until", now - 1.0);
         t.run(0.05);
         EXPECT_EQ(raptor->get_collision_layer(), 0u);
     }},
};

TEST_P(CreatureBehaviourTest, Rule) {
    GetParam().run(*this);
}

// GoogleTest accepts only letters, digits and underscores in these names and requires them to be
// unique, so a new case's name must keep to that. The name also selects a single rule in a test
// filter.
INSTANTIATE_TEST_SUITE_P(Cases, CreatureBehaviourTest, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<BehaviourCase>& info) { return info.param.name; });

} // namespace
