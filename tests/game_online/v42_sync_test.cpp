// The pose interpolator on hand-made clocks: which samples are kept, when the buffer restarts, and what is shown
// between, past and long after the newest sample.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/scene3d/node3d.h"
#include "game/online/v42_sync.h"

namespace {

namespace S = QNV42Sync;

struct Pose {
    int64_t stamp; // sender ms
    double now;    // local s
    glm::dvec3 pos;
    // The return value expected from receive; false marks a pose that must add no sample.
    bool kept = true;
};

// One run of the interpolator: the poses go in by order of arrival, then a single sample is taken
// at the given local time and compared with what should be shown.
struct Case {
    const char* name;
    std::vector<Pose> poses;
    double at; // the sampling time
    glm::dvec3 shown;
    double speed;
    size_t samples;
    // Only the jump and the long gap expect the node to be moved. The very first sample leaves it
    // at the origin, even though that pose is at x = 2.
    glm::vec3 node{0.0f}; // where the node was left (moved only by a restart)
};

constexpr glm::dvec3 O{0.0, 0.0, 0.0};
const double NAN_X = std::numeric_limits<double>::quiet_NaN();

class V42SyncTest : public ::testing::TestWithParam<Case> {};

TEST_P(V42SyncTest, KeepsAndShowsTheSamples) {
    const Case& c = GetParam();
    engine::Node3D node;
    S::Track track;
    for (size_t i = 0; i < c.poses.size(); ++i) {
        const Pose& p = c.poses[i];
        // The order matters: receive compares each pose with what the track already holds, so a
        // late or repeated stamp is only recognisable after the newer one has gone in.
        EXPECT_EQ(S::receive(track, &node, p.pos, 0.0, p.stamp, p.now), p.kept) << "pose " << i;
    }
    EXPECT_EQ(track.samples.size(), c.samples);
    const auto shown = S::sample(track.samples, c.at);
    // An assertion that ends the test, because the lines after it read through the optional.
    ASSERT_TRUE(shown.has_value());
    EXPECT_NEAR(shown->position.x, c.shown.x, 1e-9);
    EXPECT_NEAR(shown->position.z, c.shown.z, 1e-9);
    EXPECT_NEAR(shown->speed, c.speed, 1e-9);
    EXPECT_EQ(node.global_position(), c.node);
}

// Playback runs 0.1 s behind the local clock: at 1.15 the time shown is 1.05, halfway between
// samples at 1.0 and 1.1, so a move to 0.3 shows 0.15. Speed is blended as well: the first sample
// has 0 and the second 0.3 / 0.1 = 3, giving 1.5. The 11 m move would be 110 m/s, is capped at 24
// and shows 12. Past the newest sample the position runs on for at most 0.075 s: 0.3 + 3 * 0.075 =
// 0.525.
INSTANTIATE_TEST_SUITE_P(
    Poses, V42SyncTest,
    ::testing::Values(Case{.name = "a first sample stands still",
                           .poses = {{1000, 1.0, {2, 0, 0}}},
                           .at = 1.05,
                           .shown = {2, 0, 0},
                           .speed = 0.0,
                           .samples = 1},
                      Case{.name = "a repeated stamp is dropped",
                           .poses = {{1000, 1.0, O}, {1000, 1.05, {1, 0, 0}, false}},
                           .at = 1.2,
                           .shown = O,
                           .speed = 0.0,
                           .samples = 1},
                      Case{.name = "an older stamp is dropped",
                           .poses = {{1000, 1.0, O}, {1100, 1.1, {0.3, 0, 0}}, {1050, 1.12, {9, 0, 0}, false}},
                           .at = 1.15,
                           .shown = {0.15, 0, 0},
                           .speed = 1.5,
                           .samples = 2},
                      Case{.name = "an 11 m move slides",
                           .poses = {{1000, 1.0, O}, {1100, 1.1, {11, 0, 0}}},
                           .at = 1.15,
                           .shown = {5.5, 0, 0},
                           .speed = 12.0,
                           .samples = 2},
                      Case{.name = "a 13 m move jumps at once",
                           .poses = {{1000, 1.0, O}, {1100, 1.1, {13, 0, 0}}},
                           .at = 1.15,
                           .shown = {13, 0, 0},
                           .speed = 0.0,
                           .samples = 1,
                           .node = {13, 0, 0}},
                      Case{.name = "a gap over a second restarts",
                           .poses = {{1000, 1.0, O}, {2100, 2.1, {1, 0, 0}}},
                           .at = 2.15,
                           .shown = {1, 0, 0},
                           .speed = 0.0,
                           .samples = 1,
                           .node = {1, 0, 0}},
                      Case{.name = "0.2 s past the newest at 3 m/s glides 0.075 s on",
                           .poses = {{1000, 1.0, O}, {1100, 1.1, {0.3, 0, 0}}},
                           .at = 1.3,
                           .shown = {0.525, 0, 0},
                           .speed = 3.0,
                           .samples = 2},
                      Case{.name = "0.3 s past the newest stays and stops",
                           .poses = {{1000, 1.0, O}, {1100, 1.1, {0.3, 0, 0}}},
                           .at = 1.1 + S::STALE,
                           .shown = {0.525, 0, 0},
                           .speed = 0.0,
                           .samples = 2},
                      Case{.name = "a speed over 24 m/s is capped",
                           .poses = {{1000, 1.0, O}, {1100, 1.1, {5, 0, 0}}},
                           .at = 1.3,
                           .shown = {5 + 24 * 0.075, 0, 0},
                           .speed = 24.0,
                           .samples = 2},
                      Case{.name = "a sample closer than 15 ms gives no velocity",
                           .poses = {{1000, 1.0, O}, {1010, 1.01, {0.1, 0, 0}}},
                           .at = 1.2,
                           .shown = {0.1, 0, 0},
                           .speed = 0.0,
                           .samples = 2},
                      Case{.name = "a pose that is not finite is dropped",
                           .poses = {{1000, 1.0, O}, {1100, 1.1, {NAN_X, 0, 0}, false}},
                           .at = 1.3,
                           .shown = O,
                           .speed = 0.0,
                           .samples = 1},
                      Case{.name = "before the oldest sample the oldest is shown",
                           .poses = {{1000, 1.0, {1, 0, 0}}, {1100, 1.1, {2, 0, 0}}},
                           .at = 1.0,
                           .shown = {1, 0, 0},
                           .speed = 0.0,
                           .samples = 2}),
    [](const ::testing::TestParamInfo<Case>& info) {
        // GoogleTest takes only letters, digits and underscores in a parameter name, and names
        // must be unique within the suite. "an 11 m move slides" becomes "an_11_m_move_slides", so
        // two cases must differ in more than punctuation.
        std::string name = info.param.name;
        for (char& ch : name) {
            // The cast is needed because isalnum is undefined for a negative char.
            if (!std::isalnum(static_cast<unsigned char>(ch))) {
                ch = '_';
            }
        }
        return name;
    });

// The offset is the local time minus the sender's time, and the smallest one seen is kept. It is
// updated before the stamp check, so a pose that is refused as too old can still improve the
// clock.
TEST(V42SyncClock, AnOlderPoseMayStillLowerTheOffset) {
    engine::Node3D node;
    S::Track track;
    ASSERT_TRUE(S::receive(track, &node, O, 0.0, 2000, 10.0));
    ASSERT_TRUE(track.time_offset.has_value());
    // 10.0 s local minus 2000 ms is 8.0.
    EXPECT_DOUBLE_EQ(*track.time_offset, 8.0);
    // 9.0 - 1.5 = 7.5 is smaller than 8.0 and is taken, although stamp 1500 is behind 2000 and the
    // pose itself is dropped.
    EXPECT_FALSE(S::receive(track, &node, O, 0.0, 1500, 9.0));
    EXPECT_DOUBLE_EQ(*track.time_offset, 7.5);
    EXPECT_EQ(track.received_pose_stamp, 2000);
    // 12.0 - 1.8 = 10.2, above 7.5, so this one changes neither the offset nor the samples.
    EXPECT_FALSE(S::receive(track, &node, O, 0.0, 1800, 12.0)) << "a larger offset is not taken";
    EXPECT_DOUBLE_EQ(*track.time_offset, 7.5);
}

TEST(V42SyncClock, SamplesAreAtLeastAMillisecondApartAndTheNewestEightKept) {
    engine::Node3D node;
    S::Track track;
    ASSERT_TRUE(S::receive(track, &node, O, 0.0, 1000, 5.0));
    // Sent 1 ms later but read with a smaller offset: it would land on the first one's time.
    ASSERT_TRUE(S::receive(track, &node, {0.01, 0, 0}, 0.0, 1001, 5.0));
    // The second pose lowers the offset from 4.0 to 5.0 - 1.001 = 3.999, which puts it at 1.001 +
    // 3.999 = 5.0, the time of the first. It is moved on to 5.001, so neighbouring samples keep a
    // time span above zero to interpolate over.
    EXPECT_NEAR(track.samples[1].time, track.samples[0].time + 0.001, 1e-9);
    // Ten more poses make twelve in all. With eight kept, those numbered 0 to 3 fall off the front
    // and 4 to 11 remain, which the two position checks below rely on.
    for (int i = 2; i < 12; ++i) {
        ASSERT_TRUE(S::receive(track, &node, {0.1 * i, 0, 0}, 0.5, 1000 + 50 * i, 5.0 + 0.05 * i));
    }
    ASSERT_EQ(track.samples.size(), S::MAX_SAMPLES);
    EXPECT_DOUBLE_EQ(track.samples.front().position.x, 0.1 * 4);
    EXPECT_DOUBLE_EQ(track.samples.back().position.x, 0.1 * 11);
    // The target and yaw of the track follow the latest pose received, not the delayed one that
    // sample would show.
    EXPECT_EQ(track.target, glm::dvec3(1.1, 0, 0));
    EXPECT_DOUBLE_EQ(track.yaw, 0.5);
}

TEST(V42SyncClock, NoNodeNoSampleAndYawTurnsTheShortWay) {
    S::Track track;
    // Without a node the pose is refused and nothing is buffered, so the sampling that follows has
    // an empty list and returns no value.
    EXPECT_FALSE(S::receive(track, nullptr, O, 0.0, 1000, 1.0));
    EXPECT_FALSE(S::sample(track.samples, 1.0).has_value());

    engine::Node3D node;
    ASSERT_TRUE(S::receive(track, &node, O, 3.0, 1000, 1.0));
    ASSERT_TRUE(S::receive(track, &node, O, -3.0, 1100, 1.1));
    // At 1.15 the time shown is halfway between the two samples. From 3.0 to -3.0 the short way is
    // 2 * pi - 6, about 0.28, and its middle is pi; a plain average would give 0 and turn the
    // figure right round.
    const auto mid = S::sample(track.samples, 1.15);
    ASSERT_TRUE(mid.has_value());
    const double pi = 3.14159265358979323846;
    // The half turn may come out as pi or as -pi. Adding a full turn before fmod brings both to
    // pi, since fmod keeps the sign of its first argument.
    EXPECT_NEAR(std::fmod(mid->yaw + 2 * pi, 2 * pi), pi, 1e-9) << "across the half turn, not through zero";
}

} // namespace
