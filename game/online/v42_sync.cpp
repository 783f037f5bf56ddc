// QNV42Sync — receiving timestamped poses into a short buffer and sampling it at a fixed delay.
#include "game/online/v42_sync.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/scene3d/node3d.h"

namespace QNV42Sync {

namespace {

// Places poses sent by a remote peer on the local clock and plays them back slightly in the past.
// receive estimates the clock offset, drops old poses and appends the rest to the track's buffer
// with a derived velocity. sample then reads that buffer at now minus delay, blending two
// neighbours or running on briefly from the newest. Both rely on sample times that strictly
// increase, which receive ensures by spacing them at least MIN_STEP apart.
constexpr double MIN_STEP = 0.001;
// An earlier sample gives the velocity when it is this far apart in time and space.
constexpr double VELOCITY_MIN_AGE = 0.015;
constexpr double VELOCITY_MAX_AGE = 0.8;
constexpr double VELOCITY_MIN_DISTANCE = 0.015;
constexpr double PI = 3.14159265358979323846;

bool finite(const glm::dvec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

double horizontal(const glm::dvec3& v) {
    return std::hypot(v.x, v.z);
}

// Walks back from the newest sample to the first one far enough away in time and space, so tiny
// gaps don't blow jitter up into speed. A move of 0.5 over 0.05 s gives 10 per second; anything
// above MAX_SPEED is scaled down with its direction kept. Without a match the velocity is zero.
glm::dvec3 velocity_towards(const std::vector<PoseSample>& samples, const glm::dvec3& pos, double time) {
    for (auto it = samples.rbegin(); it != samples.rend(); ++it) {
        const double elapsed = time - it->time;
        if (elapsed > VELOCITY_MIN_AGE && elapsed < VELOCITY_MAX_AGE &&
            glm::length(pos - it->position) > VELOCITY_MIN_DISTANCE) {
            glm::dvec3 velocity = (pos - it->position) / elapsed;
            const double speed = glm::length(velocity);
            if (speed > MAX_SPEED) {
                velocity *= MAX_SPEED / speed;
            }
            return velocity;
        }
    }
    return glm::dvec3(0.0);
}

} // namespace

// The shortest signed turn from a to b, in (-PI, PI]. From 3.0 to -3.0 the raw -6.0 becomes about
// 0.283, so blending crosses the wrap instead of spinning back.
double angle_difference(double a, double b) {
    double d = std::fmod(b - a, 2.0 * PI);
    if (d > PI) {
        d -= 2.0 * PI;
    } else if (d <= -PI) {
        d += 2.0 * PI;
    }
    return d;
}

bool receive(Track& remote, engine::Node3D* node, const glm::dvec3& pos, double yaw, int64_t stamp, double now) {
    if (node == nullptr || !finite(pos)) {
        return false;
    }
    const double sent = static_cast<double>(stamp) / 1000.0;
    const double offset = now - sent;
    // An old or repeated pose still tells how far behind the sender's clock runs.
    remote.time_offset = remote.time_offset ? std::min(*remote.time_offset, offset) : offset;
    if (stamp <= remote.received_pose_stamp) {
        return false;
    }
    remote.received_pose_stamp = stamp;
    double time = sent + *remote.time_offset;
    if (!remote.samples.empty()) {
        const PoseSample& newest = remote.samples.back();
        // A falling offset can put a later pose before the newest one. With the newest at 100.300,
        // a pose mapped to 100.290 is moved to 100.301.
        time = std::max(time, newest.time + MIN_STEP);
        // After a jump or a long silence the old samples go, so playback doesn't glide across the
        // gap and the new sample starts with zero velocity.
        if (glm::length(pos - newest.position) > SNAP_DISTANCE || time - newest.time > SNAP_GAP) {
            remote.samples.clear();
            node->set_global_position(glm::vec3(pos));
        }
    }
    // The velocity is worked out before the push, so the pose is compared with earlier samples
    // only.
    remote.samples.push_back({pos, yaw, velocity_towards(remote.samples, pos, time), time});
    if (remote.samples.size() > MAX_SAMPLES) {
        remote.samples.erase(remote.samples.begin(),
                             remote.samples.begin() + static_cast<std::ptrdiff_t>(remote.samples.size() - MAX_SAMPLES));
    }
    remote.target = pos;
    remote.yaw = yaw;
    return true;
}

std::optional<Shown> sample(const std::vector<PoseSample>& samples, double now, double delay, double stale) {
    if (samples.empty()) {
        return std::nullopt;
    }
    const double render = now - delay;
    for (size_t i = 0; i + 1 < samples.size(); ++i) {
        const PoseSample& a = samples[i];
        const PoseSample& b = samples[i + 1];
        if (b.time < render) {
            continue;
        }
        // With a at 10.0, b at 10.1 and render at 10.025, w is 0.25. A render time before the
        // first sample clamps w to 0 and shows the oldest pose.
        const double w = std::clamp((render - a.time) / std::max(MIN_STEP, b.time - a.time), 0.0, 1.0);
        const glm::dvec3 velocity = a.velocity + (b.velocity - a.velocity) * w;
        return Shown{a.position + (b.position - a.position) * w, a.yaw + angle_difference(a.yaw, b.yaw) * w,
                     horizontal(velocity)};
    }
    const PoseSample& newest = samples.back();
    const double ahead = std::clamp(render - newest.time, 0.0, MAX_EXTRAPOLATION);
    // Staleness is measured from now, not from the delayed render time. It zeroes only the
    // reported speed; the position stays at its capped extrapolation.
    const double speed = now - newest.time >= stale ? 0.0 : horizontal(newest.velocity);
    return Shown{newest.position + newest.velocity * ahead, newest.yaw, speed};
}

} // namespace QNV42Sync
