// QNV39Nexus — the gate crossing, era access and the server's check of poses on the Nexus.
#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "addons/network/v7_network.h"
#include "engine/core/finite.h"
#include "engine/core/scene_tree.h"
#include "game/core/v26_maps.h"
#include "game/core/v32_profile.h"
#include "game/online/v33_social_standin.h"
#include "game/scenery/v39_nexus.h"

using engine::Variant;

namespace QNV39Nexus {

namespace {

// Shorter moves never count as crossing anything.
constexpr double STILL_SQUARED = 0.000001;
// Tolerance on t, which is 0 at the start of a move and 1 at its end. A move that starts or ends
// right on the circle still gets that meeting point tested despite rounding.
constexpr double T_SLACK = 0.00001;
// Where a crossing point must lie relative to the division's centre: near the circle on the gate side, close to
// the gate's axis, between the floor and the ring's top, and (1 m above it) inside the gate ring.
constexpr double GATE_DEPTH = RADIUS - 0.6;
constexpr double FLOOR_SLACK = -0.5;
constexpr double CEILING = 7.0;
constexpr double BODY_LIFT = 1.0;
constexpr double RING_HEIGHT = 2.8;
constexpr double RING_REACH = 3.78;

// Splits the point's offset from the centre into distance against the division's direction (f),
// sideways offset (s) and height (h). A NaN in any of them fails the comparisons, so the answer is
// then false.
bool through_gate(const Division& hub, const glm::dvec3& at) {
    const glm::dvec3 d(direction(hub.era));
    const glm::dvec3 across(side(hub.era));
    const glm::dvec3 rel = at - glm::dvec3(hub.center);
    const double f = -(rel.x * d.x + rel.z * d.z);
    const double s = rel.x * across.x + rel.z * across.z;
    const double h = rel.y;
    // The ring test narrows the gate near the floor. At h = 0 the body point is 1.8 below the
    // ring's middle, so s can reach about 3.32; at h = 1.8 the full 3.78 is left, within
    // GATE_HALF_WIDTH.
    return f >= GATE_DEPTH && std::abs(s) <= GATE_HALF_WIDTH && h >= FLOOR_SLACK && h <= CEILING &&
           std::hypot(s, h + BODY_LIFT - RING_HEIGHT) <= RING_REACH;
}

// Every place where the move meets the division's circle lies in its gate.
bool crosses_through_gate(const Division& hub, const glm::dvec3& from, const glm::dvec3& to) {
    // Puts from + t * (to - from) into the circle's equation in plan view, which gives a quadratic
    // in t. Height plays no part until through_gate. The caller must have ruled out still moves,
    // since a = 0 would divide by zero below.
    const double dx = to.x - from.x;
    const double dz = to.z - from.z;
    const double ox = from.x - hub.center.x;
    const double oz = from.z - hub.center.z;
    const double a = dx * dx + dz * dz;
    const double b = 2.0 * (ox * dx + oz * dz);
    const double c = ox * ox + oz * oz - RADIUS * RADIUS;
    const double disc = b * b - 4.0 * a * c;
    // Huge coordinates can overflow to infinity or NaN. NaN would slip past the next comparison,
    // so the move is refused here.
    if (!std::isfinite(disc)) {
        return false;
    }
    // The line misses the circle altogether, so this division's boundary isn't touched.
    if (disc < 0.0) {
        return true;
    }
    const double root = std::sqrt(disc);
    // Both roots count: a long step may enter through the gate and leave through the far side, and
    // that second point must refuse it.
    for (const double t : {(-b - root) / (2.0 * a), (-b + root) / (2.0 * a)}) {
        if (!std::isfinite(t)) {
            return false;
        }
        // This meeting point lies before or beyond the move. A step wholly inside the circle has
        // one root below 0 and one above 1, so it passes.
        if (t < -T_SLACK || t > 1.0 + T_SLACK) {
            continue;
        }
        const double clamped = std::clamp(t, 0.0, 1.0);
        if (!through_gate(hub, from + (to - from) * clamped)) {
            return false;
        }
    }
    return true;
}

// Gives nothing when the network, the row or a finite three-part position is missing, so callers
// must choose a fallback.
std::optional<glm::dvec3> row_position(const engine::SceneTree& tree, int peer) {
    const auto* network = tree.find<V7Network>();
    if (network == nullptr) {
        return std::nullopt;
    }
    const auto row = network->players.find(peer);
    if (row == network->players.end()) {
        return std::nullopt;
    }
    const Variant& p = engine::field(row->second, "position");
    if (!p.is_array() || p.size() != 3) {
        return std::nullopt;
    }
    const glm::dvec3 at(engine::to_float(p[0], NAN), engine::to_float(p[1], NAN), engine::to_float(p[2], NAN));
    return engine::finite(at) ? std::optional(at) : std::nullopt;
}

} // namespace

bool crossing_valid(const glm::dvec3& from, const glm::dvec3& to) {
    if (!engine::finite(from) || !engine::finite(to)) {
        return false;
    }
    const double dx = to.x - from.x;
    const double dz = to.z - from.z;
    if (dx * dx + dz * dz < STILL_SQUARED) {
        return true;
    }
    // One step may be long enough to meet several circles, so a single bad crossing refuses it.
    for (const Division& hub : HUBS) {
        if (!crosses_through_gate(hub, from, to)) {
            return false;
        }
    }
    return true;
}

bool access(const Variant& account, const glm::dvec3& point) {
    if (!engine::finite(point)) {
        return false;
    }
    const int64_t era = hub_at(point, ACCESS_RADIUS);
    return era == CENTRAL || QNV32Profile::open_era(account, era);
}

// Without a last position the point is compared with itself: the move has no length and passes,
// leaving the era lock to decide.
bool pose_valid(const Variant& account, const std::optional<glm::dvec3>& last, const glm::dvec3& point) {
    if (!engine::finite(point) || !(std::abs(point.x) <= MAP_LIMIT) || !(std::abs(point.z) <= MAP_LIMIT)) {
        return false;
    }
    return access(account, point) && crossing_valid(last.value_or(point), point);
}

bool position_valid(engine::SceneTree& tree, int peer, const glm::dvec3& point) {
    if (QNV26Maps::peer_key(QNV26Maps::session(tree), peer) != "nexus") {
        return true;
    }
    auto* social = tree.find<V33Social>();
    const Variant* account = social != nullptr ? social->account(peer) : nullptr;
    // A missing account is judged as an empty one, so a peer not yet known gets no unlocks of its
    // own.
    return pose_valid(account != nullptr ? *account : Variant::object(), row_position(tree, peer), point);
}

int64_t count(engine::SceneTree& tree, int64_t era) {
    const auto* network = tree.find<V7Network>();
    if (network == nullptr || division(era) == nullptr) {
        return 0;
    }
    const QNV26Maps::Session session = QNV26Maps::session(tree);
    int64_t players = 0;
    for (const auto& [peer, row] : network->players) {
        if (QNV26Maps::peer_key(session, peer) == "nexus" &&
            hub_at(row_position(tree, peer).value_or(glm::dvec3(NAN)), RADIUS) == era) {
            ++players;
        }
    }
    return players;
}

} // namespace QNV39Nexus
