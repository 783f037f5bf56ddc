// The one animation of every human figure, read off its joint pivots, and the two-bone reach of an arm.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "game/creatures/v102_combat.h"
#include "game/creatures/v11_magic.h"
#include "game/player/avatar.h"
#include "tests/support/game_tree.h"
#include "tests/support/vec_near.h"

namespace {

using engine::Node3D;
using glm::vec3;

// Poses a figure through animate or solve_arm and reads the result back off its joint pivots, as
// local rotations for the animation and as world positions for the reach. The animation is built
// in layers, with walk, air, aim or swing, guard and roll written over one another, so many cases
// switch on several at once to see which one wins. Pose needs the game tree because weapon ids
// find their pose through look aliases in the data, while Reach works in a bare scene tree. A
// pivot keeps its rotation between calls, so tests that check whether something was written set it
// to a known value first.
constexpr float PI = glm::pi<float>();

using testing_env::expect_near;

// A figure in a game tree, whose data gives the weapons' look aliases.
class Pose : public testing_env::GameTreeTest {
protected:
    // The wrapper is needed because a fatal assertion inside the base SetUp only returns from that
    // function. The count of 15 joints is asserted before the tests index into arms, legs and
    // elbows.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GameTreeTest::SetUp());
        m = QNAvatar::create(tree.root()->add_new<Node3D>("parent"), false, false);
        ASSERT_EQ(m.proxies.size(), 15u);
    }
    float hips() const { return m.hips->position().y; }
    AvatarModel m;
};

// Expected pose for one time and motion; index 0 is the left side and 1 the right. The rows fit a
// swing of motion * sin(t) times a fixed reach: at t 1 and motion 0.5 that is 0.420735, which
// gives a left leg of 0.56 * 0.420735 = 0.235612 and a right knee of -0.94 * 0.420735 = -0.395491.
struct Gait {
    float t;
    float motion;
    float hips;
    float hips_roll;
    vec3 torso;
    float legs[2];
    float knees[2];
    float arms[2]; // x; z is 0.04 on the left, -0.04 on the right
    float forearms[2];
};

// Left leg and right arm swing together; each knee bends only while its leg swings back.
const Gait GAITS[] = {
    {PI / 2,
     1.0f,
     0.996674f,
     0.025f,
     {-0.045f, 0.07f, 0},
     {0.56f, -0.56f},
     {0, -0.94f},
     {-0.336f, 0.336f},
     {0.62f, 0.2f}},
    {3 * PI / 2,
     1.0f,
     0.999501f,
     -0.025f,
     {-0.045f, -0.07f, 0},
     {-0.56f, 0.56f},
     {-0.94f, 0},
     {0.336f, -0.336f},
     {0.2f, 0.62f}},
    {1.0f,
     0.5f,
     0.981593f,
     0.010518f,
     {-0.0225f, 0.029451f, 0},
     {0.235612f, -0.235612f},
     {0, -0.395491f},
     {-0.141367f, 0.141367f},
     {0.376709f, 0.2f}},
    // Standing: the hips only bob, the forearms hang at 0.20.
    {2.0f, 0.0f, 0.972114f, 0, vec3(0), {0, 0}, {0, 0}, {0, 0}, {0.2f, 0.2f}},
};

} // namespace

TEST_F(Pose, WalkCycle) {
    // Set once, outside the loop: animate must leave the head alone, so the same turn has to
    // survive all the gaits.
    const vec3 head_turn(0.1f, 0.4f, 0);
    m.head->set_rotation(head_turn);
    for (const Gait& g : GAITS) {
        SCOPED_TRACE(testing::Message() << "t " << g.t << " motion " << g.motion);
        // The forearms' y and z and the torso's sideways place are the callers'; its forward offset is not.
        for (int i = 0; i < 2; ++i) {
            m.elbows[i]->set_rotation({0.3f, 0.4f, 0.2f});
        }
        const vec3 torso_at = m.torso->position();
        m.torso->set_position({torso_at.x, torso_at.y, 0.1f});
        // A phase of -1 means that no attack is running; phases from 0 up would lay a swing or an
        // aim over the arms.
        QNAvatar::animate(m, g.t, g.motion, -1.0f, 0, false, false, "");
        EXPECT_NEAR(hips(), g.hips, 1e-5f);
        expect_near(m.hips->rotation(), {0, 0, g.hips_roll});
        expect_near(m.torso->rotation(), g.torso);
        // Compared exactly, because the offset is set to zero and not eased back from the 0.1
        // given above.
        EXPECT_EQ(m.torso->position().z, 0.0f);
        for (int i = 0; i < 2; ++i) {
            expect_near(m.legs[i]->rotation(), {g.legs[i], 0, 0});
            expect_near(m.knees[i]->rotation(), {g.knees[i], 0, 0});
            expect_near(m.arms[i]->rotation(), {g.arms[i], 0, i == 0 ? 0.04f : -0.04f});
            expect_near(m.elbows[i]->rotation(), {g.forearms[i], 0.4f, 0.2f});
        }
        expect_near(m.shield->rotation(), {-0.45f, 0, 0});
        expect_near(m.head->rotation(), head_turn);
    }
}

TEST_F(Pose, AnimateSynchronisesTheSkeleton) {
    // Attack, guard and air are on together so that a layer written after the copy to the skeleton
    // would show up as a difference between pivot and bone.
    QNAvatar::animate(m, 1.3f, 1.0f, 0.4f, 0, true, false, "bow", true);
    for (size_t i = 0; i < m.proxies.size(); ++i) {
        const int bone = m.bone_indices[i];
        expect_near(m.skeleton->bone_pose_position(bone), m.proxies[i]->position());
        // A quaternion and its negative are the same rotation, so the absolute dot product is
        // compared with 1 instead of the components.
        EXPECT_NEAR(std::abs(glm::dot(m.skeleton->bone_pose_rotation(bone), m.proxies[i]->quaternion())), 1.0f, 1e-5f);
    }
}

TEST_F(Pose, AirborneLegsAndArms) {
    // The same moment as the first gait row. The legs are replaced, with the left going from 0.56
    // to 0.5, but the arms keep their walking swing of 0.336 and are only spread, from 0.04 to
    // 0.3.
    QNAvatar::animate(m, PI / 2, 1.0f, -1.0f, 0, false, false, "", true);
    EXPECT_NEAR(m.legs[0]->rotation().x, 0.5f, 1e-4f);
    EXPECT_NEAR(m.knees[0]->rotation().x, -0.8f, 1e-4f);
    EXPECT_NEAR(m.legs[1]->rotation().x, -0.25f, 1e-4f);
    expect_near(m.arms[0]->rotation(), {-0.336f, 0, 0.3f});
    expect_near(m.arms[1]->rotation(), {0.336f, 0, -0.3f});
}

TEST_F(Pose, GuardAndRollLowerTheHipsFromTheWalkingHeight) {
    struct Case {
        bool blocking;
        bool dodging;
        float drop;
        float knees[2];
    };
    // The drops add up, 0.08 + 0.30 = 0.38, whereas the knees do not: with both flags on, the
    // roll's angles replace the guard's.
    for (const Case c : {Case{true, false, 0.08f, {-0.25f, -0.25f}}, Case{false, true, 0.30f, {-1.25f, -0.8f}},
                         Case{true, true, 0.38f, {-1.25f, -0.8f}}}) {
        SCOPED_TRACE(testing::Message() << "blocking " << c.blocking << " dodging " << c.dodging);
        // Walking height is taken at the same time and motion as the posed call, so the hips' bob
        // cancels out and only the drop is left.
        QNAvatar::animate(m, 0.7f, 0.8f);
        const float walking = hips();
        QNAvatar::animate(m, 0.7f, 0.8f, 0.5f, 1, c.blocking, c.dodging);
        EXPECT_NEAR(hips(), walking - c.drop, 1e-5f);
        EXPECT_NEAR(m.knees[0]->rotation().x, c.knees[0], 1e-4f);
        EXPECT_NEAR(m.knees[1]->rotation().x, c.knees[1], 1e-4f);
        if (c.blocking) {
            expect_near(m.arms[0]->rotation(), {1.22f, -0.45f, -0.4f});
            EXPECT_NEAR(m.elbows[0]->rotation().x, 0.8f, 1e-4f);
            EXPECT_NEAR(m.arms[1]->rotation().x, 0.7f, 1e-4f);
        }
        // The roll's forward pitch holds with the guard up as well, since the guard takes over the
        // arms and not the torso.
        if (c.dodging) {
            EXPECT_NEAR(m.torso->rotation().x, -0.9f, 1e-4f);
        }
    }
}

// Later steps overwrite earlier ones: the aim of a ranged weapon lies over the airborne arms, and the guard
// over the aim.
struct Layered {
    const char* what;
    bool blocking;
    bool air;
    vec3 arms[2];
    float forearms[2];
};

TEST_F(Pose, GuardAndAimAreLaidInTurn) {
    // The two blocking cases expect the same arms, which shows that the guard hides both the aim
    // and the spread of the air pose. Without the guard the left arm is at the bow's 1.23, not at
    // the walking -0.336.
    const Layered cases[] = {
        {"blocking", true, false, {{1.22f, -0.45f, -0.4f}, {0.7f, 0, 0}}, {0.8f, 0.12f}},
        {"airborne", false, true, {{1.23f, 0.3f, 0.2f}, {1.28f, 0, 0}}, {0.55f, 0.12f}},
        {"airborne and blocking", true, true, {{1.22f, -0.45f, -0.4f}, {0.7f, 0, 0}}, {0.8f, 0.12f}},
    };
    for (const Layered& c : cases) {
        SCOPED_TRACE(c.what);
        QNAvatar::animate(m, PI / 2, 1.0f, 0.5f, 0, c.blocking, false, "bow", c.air);
        for (int i = 0; i < 2; ++i) {
            expect_near(m.arms[i]->rotation(), c.arms[i]);
            EXPECT_NEAR(m.elbows[i]->rotation().x, c.forearms[i], 1e-4f);
        }
        // The layers replace only the joints they pose, so the airborne legs stay even where the
        // guard has taken over the arms.
        if (c.air) {
            EXPECT_NEAR(m.legs[0]->rotation().x, 0.5f, 1e-4f);
        }
    }
}

// Which pose family a weapon id reaches, through its look alias (the game data's or the built-in one).
struct Family {
    const char* id;
    bool melee;
    // Tells the two kinds of aim apart: 0.55 for ids that end up as a bow, 0.25 for the others. It
    // is not read when melee is true.
    float left_forearm; // of the two-handed aim while attacking; 0 for the melee family
};

// Derives from Pose to get the game data, without which ids such as era0_common and era0_rare
// would have no alias to lead them to the melee or the bow pose.
class WeaponFamily : public Pose, public ::testing::WithParamInterface<Family> {};

TEST_P(WeaponFamily, AttackPosesByTheAlias) {
    const Family& f = GetParam();
    // Cleared first, so that the grip found afterwards must have been written by this call.
    m.socket->set_rotation(vec3(0));
    QNAvatar::animate(m, 0.3f, 0.6f, 0.5f, 2, false, false, f.id, false, true, true);
    if (f.melee) {
        // The swing's mid-attack elbow and the melee grip.
        EXPECT_NEAR(m.elbows[1]->rotation().x, 0.48f - 0.28f, 1e-4f);
        // The grip is compared with the constant itself, so changing the grip does not need a
        // change here.
        expect_near(m.socket->rotation(), QNV102Combat::GRIP);
        // Not the aim of ranged weapons.
        EXPECT_LT(m.arms[1]->rotation().x, 1.0f);
    } else {
        expect_near(m.arms[1]->rotation(), {1.28f, 0, 0});
        EXPECT_NEAR(m.elbows[1]->rotation().x, 0.12f, 1e-4f);
        expect_near(m.arms[0]->rotation(), {1.23f, 0.3f, 0.2f});
        EXPECT_NEAR(m.elbows[0]->rotation().x, f.left_forearm, 1e-4f);
    }
}

INSTANTIATE_TEST_SUITE_P(Weapons, WeaponFamily,
                         ::testing::Values(Family{"sword", true, 0}, Family{"axe", true, 0}, Family{"mace", true, 0},
                                           Family{"titan_hammer", true, 0}, Family{"scythe", true, 0},
                                           Family{"dragon_sword", true, 0}, Family{"era0_common", true, 0},
                                           Family{"plasma_cannon", false, 0.25f}, Family{"bow", false, 0.55f},
                                           Family{"era0_rare", false, 0.55f}, Family{"", false, 0.25f}),
                         [](const auto& info) {
                             // gtest refuses an empty parameter name, so an empty id gets a spoken
                             // one. The other ids consist of letters, digits and underscores,
                             // which gtest accepts as they are.
                             const std::string id = info.param.id;
                             return id.empty() ? std::string("bare_hands") : id;
                         });

// The red staff holds the socket tilted back whatever the phase; a sword does not.
TEST_F(Pose, RedStaffTakesTheStaffPose) {
    const glm::vec3 red_socket{-0.30f, 0.0f, 0.08f};
    QNAvatar::animate(m, 0.3f, 0.0f, -1.0f, 0, false, false, "sword");
    // Checks first that a sword does not already put the socket there; otherwise the staff's match
    // below would prove nothing.
    EXPECT_GT(glm::distance(m.socket->rotation(), red_socket), 1e-3f);
    QNAvatar::animate(m, 0.3f, 0.0f, -1.0f, 0, false, false, "red_staff");
    EXPECT_LT(glm::distance(m.socket->rotation(), red_socket), 1e-5f);
}

TEST_F(Pose, AnAstralBladeRestsLowAndSwingsByItsAlias) {
    struct Case {
        const char* what;
        float phase;
        bool blocking;
        bool dodging;
        // True only when nothing else is going on. An attack, a guard or a roll brings the
        // ordinary melee grip back.
        bool lowered;
    };
    const Case cases[] = {
        {"at rest", -1.0f, false, false, true},
        {"attacking", 0.5f, false, false, false},
        {"blocking", -1.0f, true, false, false},
        {"dodging", -1.0f, false, true, false},
    };
    // The blade's data gives it the sword's look, so it swings by the melee pose like a sword.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Three cases in a row expect the same grip, so without the reset a call that wrote
        // nothing would pass on the previous case's rotation.
        m.socket->set_rotation(vec3(0));
        QNAvatar::animate(m, 0.3f, 1.0f, c.phase, 0, c.blocking, c.dodging, "v61_astral_blade_50");
        if (c.lowered) {
            expect_near(m.socket->rotation(), {-0.25f, 0, -0.20f});
            expect_near(m.arms[1]->rotation(), {0.18f, 0, -0.28f});
            expect_near(m.elbows[1]->rotation(), {0.12f, 0, 0});
        } else {
            expect_near(m.socket->rotation(), QNV102Combat::GRIP);
        }
    }
}

namespace {

// The right arm of a fresh figure, with the shoulder, forearm and hand pivots as the reach sees them.
class Reach : public ::testing::Test {
protected:
    void SetUp() override {
        m = QNAvatar::create(tree.root()->add_new<Node3D>("parent"), false, false);
        ASSERT_EQ(m.arms.size(), 2u);
    }
    vec3 shoulder(int i) const { return m.arms[i]->global_position(); }
    vec3 elbow(int i) const { return m.elbows[i]->global_position(); }
    vec3 hand(int i) const { return m.hands[i]->global_position(); }
    // The greatest reach in world units, upper arm plus forearm. Bending the arm does not change
    // it, but the rig's scale does, so it has to be measured at the scale in use.
    float length(int i) const { return glm::length(elbow(i) - shoulder(i)) + glm::length(hand(i) - elbow(i)); }

    engine::SceneTree tree;
    AvatarModel m;
};

// Keeping the target relative to the shoulder makes the distances independent of where the
// figure's shoulders sit. The pole is a direction, not a point, and names the side to which the
// elbow should bend.
struct Target {
    int side;
    vec3 offset; // from the shoulder
    vec3 pole;
};

} // namespace

TEST_F(Reach, AReachableTargetIsReachedWithTheElbowTowardThePole) {
    const Target targets[] = {
        {1, {0.1f, -0.1f, -0.35f}, {1, 0, 0}},
        {1, {-0.2f, 0.05f, -0.3f}, {0, -1, 0}},
        {0, {0.05f, -0.2f, -0.25f}, {-1, -1, 0}},
        {0, {0.0f, 0.3f, -0.1f}, {0, 0, 1}},
    };
    for (const Target& t : targets) {
        SCOPED_TRACE(testing::Message() << "side " << t.side << " offset " << t.offset.x << "," << t.offset.y << ","
                                        << t.offset.z);
        const vec3 target = shoulder(t.side) + t.offset;
        QNHumanoid::solve_arm(m, t.side, target, t.pole);
        expect_near(hand(t.side), target, 1e-4f);
        const vec3 axis = glm::normalize(t.offset);
        const vec3 out = elbow(t.side) - shoulder(t.side);
        // Only the part of the pole square to the reach can steer the elbow, so the part along the
        // axis is taken out of both vectors. For the offset (-0.2, 0.05, -0.3) with the pole
        // straight down, about (-0.08, -0.98, -0.11) remains; a positive dot product puts the
        // elbow on that side.
        const vec3 pole_side = t.pole - axis * glm::dot(t.pole, axis);
        EXPECT_GT(glm::dot(out - axis * glm::dot(out, axis), pole_side), 0.0f);
    }
}

TEST_F(Reach, AFigureTurnedAndScaledReachesItsWorldTarget) {
    m.rig->set_rotation({0, 1.1f, 0});
    m.rig->set_scale(vec3(1.6f));
    m.rig->set_position({4, 0, -2});
    // Read after the rig has been turned, scaled and moved, because target and pole are in world
    // space while the solver has to write local rotations.
    const vec3 target = shoulder(1) + vec3(0.3f, -0.4f, -0.5f);
    QNHumanoid::solve_arm(m, 1, target, {0, -1, 0});
    expect_near(hand(1), target, 1e-3f);
}

TEST_F(Reach, AFarTargetStraightensTheArmAlongItsLine) {
    // Measured before solving. The target lies about 2.29 away, and the hand has to stop 0.012
    // short of full length, which keeps a slight bend in the elbow.
    const float full = length(1);
    const vec3 target = shoulder(1) + vec3(0.5f, -1.0f, -2.0f);
    QNHumanoid::solve_arm(m, 1, target, {1, 0, 0});
    const vec3 reached = hand(1) - shoulder(1);
    EXPECT_NEAR(glm::length(reached), full - 0.012f, 1e-4f);
    expect_near(glm::normalize(reached), glm::normalize(target - shoulder(1)));
}

TEST_F(Reach, ANearTargetIsTakenAsEightCentimetresAway) {
    const vec3 line = glm::normalize(vec3(0.2f, -0.1f, -1.0f));
    // The distance is raised from 0.03 to 0.08 while the direction is kept, so the hand passes the
    // target along the same line.
    QNHumanoid::solve_arm(m, 1, shoulder(1) + line * 0.03f, {0, -1, 0});
    expect_near(hand(1) - shoulder(1), line * 0.08f);
}

TEST_F(Reach, APoleAlongTheReachBendsTheElbowStraightDown) {
    // Level and sloped lines: the elbow goes down, square to the line.
    for (const vec3& line : {vec3(0, 0, -1), glm::normalize(vec3(0, -0.5f, -1))}) {
        SCOPED_TRACE(testing::Message() << "line " << line.y << "," << line.z);
        const vec3 target = shoulder(1) + line * 0.35f;
        // With the pole on the line of reach nothing is left of it once the part along the line is
        // removed, so the bend must come from the downward fallback.
        QNHumanoid::solve_arm(m, 1, target, line);
        expect_near(hand(1), target);
        const vec3 out = elbow(1) - shoulder(1);
        const vec3 bend = out - line * glm::dot(out, line);
        // The direction down, made square to the line. For the sloped line (0, -0.447, -0.894)
        // this gives (0, -0.8, 0.4), which leans away from straight down; for the level line it
        // stays (0, -1, 0).
        const vec3 down = vec3(0, -1, 0) - line * glm::dot(vec3(0, -1, 0), line);
        // Makes sure that there is a real bend before normalising, since the direction of a vector
        // near zero would be noise.
        EXPECT_GT(glm::length(bend), 0.01f);
        expect_near(glm::normalize(bend), glm::normalize(down));
    }
}

TEST_F(Reach, AReachWithNothingToSolveLeavesTheArmAsItIs) {
    struct Case {
        const char* what;
        float scale;
        vec3 offset; // of the target from the shoulder
        vec3 pole;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {"a target on the shoulder", 1.0f, vec3(0), {0, -1, 0}},
        {"an arm too short to straighten", 0.01f, {0, -0.002f, -0.002f}, {0, -1, 0}},
        {"a target not a number", 1.0f, {nan, 0, -0.3f}, {0, -1, 0}},
        {"a target at infinity", 1.0f, {0, -inf, -0.3f}, {0, -1, 0}},
        {"a pole not a number", 1.0f, {0.1f, -0.1f, -0.3f}, {0, nan, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m.rig->set_scale(vec3(c.scale));
        // A pose away from rest, so that a solver which reset the arm instead of leaving it would
        // be noticed too.
        m.arms[1]->set_rotation({0.3f, 0.1f, 0});
        m.elbows[1]->set_rotation({0.5f, 0, 0});
        const glm::quat upper = m.arms[1]->quaternion();
        const glm::quat fore = m.elbows[1]->quaternion();
        QNHumanoid::solve_arm(m, 1, shoulder(1) + c.offset, c.pole);
        // Exact equality is meant: the solver has to give up before writing either joint. A
        // rotation that had picked up a NaN would fail here as well, since NaN equals nothing.
        EXPECT_EQ(m.arms[1]->quaternion(), upper);
        EXPECT_EQ(m.elbows[1]->quaternion(), fore);
    }
}
