// Melee timing and weapon poses: the moment of impact, the swing's key poses at the segment ends, the guard, the
// bow string drawn to the nock, and the blade trail's short life.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "engine/scene3d/transform.h"
#include "game/creatures/v102_combat.h"
#include "game/geometry/visual.h"
#include "game/player/avatar.h"
#include "tests/support/game_tree.h"
#include "tests/support/vec_near.h"

namespace {

using engine::Node3D;
using glm::vec3;

using testing_env::expect_near;

// Compares the rotations and not the angles, since different Euler angles can describe the same
// turn. The dot product's absolute value is used because q and -q are one rotation; with 1e-5 to
// spare, the two may differ by about 0.009 rad.
void expect_turned(const Node3D& n, const vec3& euler) {
    EXPECT_NEAR(std::abs(glm::dot(n.quaternion(), engine::quat_from_euler(euler))), 1.0f, 1e-5f)
        << "rotation " << n.rotation().x << " " << n.rotation().y << " " << n.rotation().z;
}

TEST(ImpactPhase, ABowShotIgnoresTheHeavyFlag) {
    struct Case {
        bool heavy;
        bool bow;
        float phase;
    };
    for (const Case c :
         {Case{false, false, 0.50f}, Case{true, false, 0.56f}, Case{false, true, 0.64f}, Case{true, true, 0.64f}}) {
        EXPECT_FLOAT_EQ(QNV102Combat::impact_phase(c.heavy, c.bow), c.phase) << c.heavy << c.bow;
    }
}

class MeleePose : public testing_env::GameTreeTest {
protected:
    AvatarModel m;
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GameTreeTest::SetUp());
        m = QNAvatar::create(tree.root()->add_new<Node3D>("parent"));
    }
};

const vec3 GUARD{0.70f, 0, -0.10f};

// One row of expected rotations for arms[1]: wind_up is reached at phase 0.24, hit at the impact
// phase and follow at 0.76.
struct Swing {
    const char* what;
    int combo;
    bool heavy;
    vec3 wind_up;
    vec3 hit;
    vec3 follow;
};

// The heavy row has combo 1 but poses of its own, so it also shows that heavy takes precedence
// over the combo number.
const Swing SWINGS[] = {
    {"combo 0", 0, false, {0.50f, -0.75f, -1.10f}, {-0.18f, 0.06f, -0.10f}, {1.05f, 0.90f, 1.15f}},
    {"combo 1", 1, false, {1.18f, 0.80f, 1.10f}, {-0.18f, -0.10f, 0.08f}, {0.35f, -0.85f, -1.0f}},
    {"combo 2", 2, false, {0.35f, -1.25f, -0.8f}, {-0.18f, 0, -0.30f}, {0.35f, 1.2f, 0.65f}},
    {"heavy", 1, true, {2.65f, -0.10f, -0.25f}, {-0.18f, 0.05f, -0.12f}, {0.10f, 0.10f, 0.08f}},
};

TEST_F(MeleePose, EachSegmentStartsOnItsKeyPose) {
    for (const Swing& s : SWINGS) {
        SCOPED_TRACE(s.what);
        const float impact = QNV102Combat::impact_phase(s.heavy);
        struct Key {
            float phase;
            vec3 pose;
        };
        // Exactly 0.24 already begins the wind-up to hit; exactly 0.76 begins the return.
        for (const Key k :
             {Key{0.0f, GUARD}, Key{0.24f, s.wind_up}, Key{impact, s.hit}, Key{0.76f, s.follow}, Key{1.0f, GUARD}}) {
            SCOPED_TRACE(k.phase);
            QNV102Combat::melee_pose(m, k.phase, s.combo, s.heavy);
            expect_turned(*m.arms[1].get(), k.pose);
        }
        // Between keys the arm is on its way, eased: a quarter in, less than a quarter of the angle.
        QNV102Combat::melee_pose(m, 0.06f, s.combo, s.heavy);
        // The angle covered since the guard. Phase 0.06 is a quarter of the way to 0.24, where a
        // linear blend would give exactly a quarter of the whole angle; the eased start has to
        // stay below that.
        const float turned = glm::angle(glm::inverse(engine::quat_from_euler(GUARD)) * m.arms[1]->quaternion());
        const float whole =
            glm::angle(glm::inverse(engine::quat_from_euler(GUARD)) * engine::quat_from_euler(s.wind_up));
        EXPECT_GT(turned, 0.0f);
        EXPECT_LT(turned, whole * 0.25f);
    }
}

TEST_F(MeleePose, TheBodyFollowsTheSwing) {
    const float p = 0.3f;
    // At 0.3 the wave is about 0.809, so the elbow is expected at 0.48 - 0.28 * 0.809 = 0.253 and
    // the torso turn at (-0.48 + 0.33) * 0.809 = -0.121, mirrored for a light combo 1.
    const float wave = std::sin(glm::pi<float>() * p);
    struct Case {
        int combo;
        bool heavy;
        float turn_sign;
        float roll_sign;
        float pitch;
    };
    for (const Case c : {Case{0, false, 1, 1, 0}, Case{1, false, -1, -1, 0}, Case{2, false, 1, 1, 0},
                         Case{1, true, 1, 1, -0.24f * wave}}) {
        SCOPED_TRACE(testing::Message() << "combo " << c.combo << " heavy " << c.heavy);
        m.torso->set_rotation(vec3(0));
        // The ready flag is on, yet the elbow is measured from 0.48: the 0.54 of a ready figure
        // belongs to the guard pose and not to a swing.
        QNV102Combat::melee_pose(m, p, c.combo, c.heavy, true);
        EXPECT_NEAR(m.elbows[1]->rotation().x, 0.48f - 0.28f * wave, 1e-5f);
        EXPECT_NEAR(m.torso->rotation().y, c.turn_sign * (-0.48f + 1.1f * p) * wave, 1e-5f);
        EXPECT_NEAR(m.torso->rotation().x, c.pitch, 1e-5f);
        EXPECT_NEAR(m.torso->position().z, -0.26f * wave, 1e-5f);
        expect_near(m.hands[1]->rotation(), {0, 0, c.roll_sign * 0.18f * wave});
        expect_near(m.socket->rotation(), QNV102Combat::GRIP);
    }
}

TEST_F(MeleePose, ANegativePhaseIsTheGuard) {
    struct Case {
        bool ready;
        float motion;
        float elbow;
    };
    for (const Case c : {Case{true, 0.0f, 0.54f}, Case{false, 0.0f, 0.48f}, Case{false, 1.0f, 0.48f}}) {
        SCOPED_TRACE(testing::Message() << "ready " << c.ready << " motion " << c.motion);
        // Socket, hand and torso are put out of place first, so the checks below pass only if the
        // guard pose writes them back.
        m.socket->set_rotation(vec3(0));
        m.hands[1]->set_rotation({0.4f, 0, 0});
        m.torso->set_position({0, m.torso->position().y, 0.2f});
        QNV102Combat::melee_pose(m, -1.0f, 0, false, c.ready, c.motion);
        expect_near(m.arms[1]->rotation(), GUARD + vec3(std::sin(3.0f * c.motion) * 0.06f, 0, 0));
        expect_near(m.elbows[1]->rotation(), {c.elbow, 0, 0});
        expect_near(m.hands[1]->rotation(), vec3(0));
        expect_near(m.socket->rotation(), QNV102Combat::GRIP);
        EXPECT_EQ(m.torso->position().z, 0.0f);
    }
}

TEST_F(MeleePose, TheBowStringIsDrawnToTheNockOnlyWithTwoStrings) {
    QNAvatar::weapon(m, "bow");
    ASSERT_EQ(m.bow_strings.size(), 2u);
    for (const float amount : {0.0f, 0.5f, 1.0f, 3.0f}) {
        SCOPED_TRACE(amount);
        QNV102Combat::bow_draw(m, amount);
        // The pull is capped at 1, so an amount of 3 gives the same nock as 1, at z 0.44. With 0
        // the nock lies level with the tips at 0.06 and the string is straight.
        const vec3 nock(0, 0, 0.06f + 0.38f * std::min(amount, 1.0f));
        for (size_t i = 0; i < 2; ++i) {
            const vec3 tip(0, i == 0 ? -0.64f : 0.64f, 0.06f);
            const Node3D& string = *m.bow_strings[i].get();
            expect_near(string.position(), (tip + nock) * 0.5f);
            // The string's length goes into its y scale: at full draw the tip is 0.64 off and the
            // nock 0.38 back, which makes about 0.744.
            expect_near(string.scale(), {0.009f, glm::length(nock - tip), 0.009f});
            expect_near(string.quaternion() * vec3(0, 1, 0), glm::normalize(nock - tip));
        }
        EXPECT_NEAR(m.bow_arrow->position().z, nock.z - 0.06f, 1e-5f);
    }
    // One string, or none: nothing moves.
    const vec3 before = m.bow_strings[0]->position();
    const float arrow_before = m.bow_arrow->position().z;
    auto upper = m.bow_strings[1];
    m.bow_strings.pop_back();
    // After the last draw the arrow is at 0.38; a draw of 0.1 would take it to 0.038, so a
    // movement would show here.
    QNV102Combat::bow_draw(m, 0.1f);
    expect_near(m.bow_strings[0]->position(), before);
    EXPECT_EQ(m.bow_arrow->position().z, arrow_before);
    m.bow_strings.clear();
    QNV102Combat::bow_draw(m, 0.1f);
    EXPECT_EQ(m.bow_arrow->position().z, arrow_before);
}

TEST_F(MeleePose, ATrailSegmentLivesBrieflyAndShortOnesAreNotDrawn) {
    QNWorld* world = testing_env::add_idle_world(tree);
    world->zone.reset(world->add_new<Node3D>("Zone"));
    Node3D* zone = world->zone.get();
    // A piece of 0.04 or a null world gives a null pointer, so a caller must check the result. The
    // child count below shows that nothing was left in the zone.
    EXPECT_EQ(QNV102Combat::trail(world, {0, 1, 0}, {0.04f, 1, 0}), nullptr);
    EXPECT_EQ(QNV102Combat::trail(nullptr, {0, 1, 0}, {1, 1, 0}), nullptr);
    EXPECT_EQ(zone->get_child_count(), 0u);
    engine::MeshInstance3D* segment = QNV102Combat::trail(world, {0, 1, 0}, {0, 1, 0.5f});
    ASSERT_NE(segment, nullptr);
    EXPECT_EQ(segment->get_parent(), zone);
    EXPECT_EQ(segment->material_override, QNVisual::mat(engine::Color::hex("d6f4eb"), 0.45f, 0.48f));
    EXPECT_EQ(segment->cast_shadow, engine::ShadowCasting::Off);
    expect_near(segment->scale(), {0.028f, 0.5f, 0.028f});
    // A raw pointer would dangle once the segment is freed; the reference turns null instead,
    // which is what the last check reads.
    const engine::NodeRef<engine::Node> ref(segment);
    tree.step(0.05);
    EXPECT_NE(ref.get(), nullptr) << "still fading";
    // Brings the total to 0.10 s, past the life of 0.085 s. The step of zero after it adds no time
    // but gives the tree one more pass before the node has to be gone.
    tree.step(0.05);
    tree.step(0.0);
    EXPECT_EQ(ref.get(), nullptr) << "gone after 0.085 s";
}

} // namespace
