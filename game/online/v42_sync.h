// QNV42Sync — the pose interpolator: timestamped pose samples of another player, shown a little behind the
// newest one, extrapolated briefly past it and restarted after a teleport or a long gap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include <glm/vec3.hpp>

namespace engine {
class Node3D;
}

namespace QNV42Sync {

// The render delay behind the newest sample, the longest glide past it, and how old the newest sample may be
// before the shown speed reads zero.
inline constexpr double DELAY = 0.10;
inline constexpr double MAX_EXTRAPOLATION = 0.075;
inline constexpr double STALE = 0.30;
inline constexpr size_t MAX_SAMPLES = 8;
// A move longer than this, or a gap longer than this, restarts the buffer at the new place.
inline constexpr double SNAP_DISTANCE = 12.0;
inline constexpr double SNAP_GAP = 1.0;
inline constexpr double MAX_SPEED = 24.0;

struct PoseSample {
    glm::dvec3 position{0.0};
    double yaw = 0.0;
    glm::dvec3 velocity{0.0};
    double time = 0.0; // local clock, seconds
};

// What receive keeps of one remote besides its node.
struct Track {
    std::vector<PoseSample> samples; // oldest first
    // Seconds to add to the sender's clock to get local time: the smallest offset seen.
    std::optional<double> time_offset;
    int64_t received_pose_stamp = -1;
    glm::dvec3 target{0.0};
    double yaw = 0.0;

    // A fresh start: no samples and no clock offset (a seat change, a respawn).
    void restart() {
        samples.clear();
        time_offset.reset();
    }
};

struct Shown {
    glm::dvec3 position{0.0};
    double yaw = 0.0;
    double speed = 0.0; // horizontal, m/s
};

// Takes a pose stamped with the sender's clock (ms) at local time now (s). False when dropped: no node, a
// position that is not finite, or a stamp not newer than the last one. A teleport or a long gap snaps the node.
bool receive(Track& remote, engine::Node3D* node, const glm::dvec3& pos, double yaw, int64_t stamp, double now);

// The pose to show at now, delay behind the samples; nothing without samples.
std::optional<Shown> sample(const std::vector<PoseSample>& samples, double now, double delay = DELAY,
                            double stale = STALE);

// The shortest signed turn from a to b, in (-pi, pi].
double angle_difference(double a, double b);

} // namespace QNV42Sync
