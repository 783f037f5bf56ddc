// QNV39Nexus — the divisions' table and the geometry derived from it.
#include "game/scenery/v39_nexus.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <glm/geometric.hpp>

#include "game/core/v32_profile.h"
#include "game/scenery/v32_nexus.h"

using engine::Variant;

namespace QNV39Nexus {

namespace {

// Looks up divisions in the constant table HUBS and derives their points from it on each call,
// keeping no state of its own. The geometry rests on the division's centre and two horizontal unit
// vectors, direction() outwards from the plaza and side() across it, so a changed centre moves
// gate, approach, spawns and fence together. An era without a division yields a null row, which
// the functions turn into an empty, zero or plaza result.
constexpr float SPAWN_LIFT = 0.15f;
constexpr float SPAWN_INSET = 15.0f;
constexpr float SPAWN_SPACING = 1.8f;
constexpr float APPROACH_DISTANCE = 8.0f;
constexpr float APPROACH_SPACING = 1.4f;
// A section is left out when its centre lies this far along the gate axis and this close beside it.
constexpr double FENCE_OPEN_ALONG = 33.0;
constexpr double FENCE_OPEN_SIDE = 5.0;
constexpr glm::dvec3 QUARTERMASTER{13.0, 0.0, 6.0};
constexpr double MERCHANT_REACH = 7.0;

int64_t wrap(int64_t value, int64_t count) {
    // The second remainder brings negative values into range: wrap(-1, 10) gives 9. count must be
    // positive.
    return ((value % count) + count) % count;
}

} // namespace

const Division* division(int64_t era) {
    // The table is in progression order, so an era is no index into it: HUBS[1] holds era 3.
    const auto* row = std::find_if(HUBS.begin(), HUBS.end(), [era](const Division& d) { return d.era == era; });
    return row == HUBS.end() ? nullptr : row;
}

Variant division_record(int64_t era) {
    const Division* hub = division(era);
    if (hub == nullptr) {
        return Variant::object();
    }
    return Variant{{"era", hub->era},
                   {"name", hub->name},
                   {"sector", hub->sector},
                   {"center", engine::from_vec3(hub->center)},
                   {"color", hub->color}};
}

glm::vec3 direction(int64_t era) {
    const Division* hub = division(era);
    if (hub == nullptr) {
        return glm::vec3(0.0f);
    }
    // The centre's height is left out, as it would tilt the vector and every point built from it.
    return glm::normalize(glm::vec3(hub->center.x, 0.0f, hub->center.z));
}

glm::vec3 side(int64_t era) {
    const glm::vec3 d = direction(era);
    return {d.z, 0.0f, -d.x};
}

glm::vec3 rift(int64_t era) {
    const Division* hub = division(era);
    if (hub == nullptr) {
        return glm::vec3(0.0f);
    }
    return hub->center - direction(era) * static_cast<float>(RADIUS);
}

glm::vec3 approach(int64_t era, int64_t slot) {
    if (division(era) == nullptr) {
        return glm::vec3(0.0f);
    }
    const auto k = static_cast<float>(wrap(slot, 3));
    // For era 0 the gate is at z = -74 and this line at z = -66, with slots 0, 1 and 2 at x = 1.4,
    // 0 and -1.4.
    return rift(era) - direction(era) * APPROACH_DISTANCE + side(era) * (k - 1.0f) * APPROACH_SPACING;
}

glm::vec3 spawn(int64_t era, int64_t slot) {
    const Division* hub = division(era);
    const glm::vec3 lift(0.0f, SPAWN_LIFT, 0.0f);
    if (hub == nullptr) {
        return QNV32Nexus::spawn(slot) + lift;
    }
    const auto k = static_cast<float>(wrap(slot, 10));
    // Subtracting 4.5 centres the ten places on the axis, from -8.1 to 8.1 m.
    return hub->center + lift - direction(era) * SPAWN_INSET + side(era) * (k - 4.5f) * SPAWN_SPACING;
}

int64_t hub_at(const glm::dvec3& point, double radius) {
    for (const Division& hub : HUBS) {
        const double dx = point.x - hub.center.x;
        const double dz = point.z - hub.center.z;
        // The border counts as inside. Neighbouring centres are 110 m apart, so circles of the
        // default radius cannot overlap; above 55 m the table order would decide.
        if (dx * dx + dz * dz <= radius * radius) {
            return hub.era;
        }
    }
    return CENTRAL;
}

bool merchant(const glm::dvec3& point) {
    return std::any_of(HUBS.begin(), HUBS.end(), [&point](const Division& hub) {
        return glm::distance(point, glm::dvec3(hub.center) + QUARTERMASTER) < MERCHANT_REACH;
    });
}

FenceSection fence_section(int64_t era, int index) {
    const double angle = (static_cast<double>(wrap(index, FENCE_SECTIONS)) + 0.5) * 2.0 * std::numbers::pi /
                         static_cast<double>(FENCE_SECTIONS);
    const double along = RADIUS * std::cos(angle);
    const double across = RADIUS * std::sin(angle);
    const Division* hub = division(era);
    const glm::vec3 c = hub != nullptr ? hub->center : glm::vec3(0.0f);
    const glm::vec3 at = c - direction(era) * static_cast<float>(along) + side(era) * static_cast<float>(across);
    // Sections span 5 degrees. The first two centres lie 1.57 and 4.70 m off the axis and the
    // third 7.79 m, so indexes 0, 1, 70 and 71 are left out. The test on along keeps the far side
    // of the circle closed.
    return {at, angle, along > FENCE_OPEN_ALONG && std::abs(across) < FENCE_OPEN_SIDE};
}

Scaling scaling(int64_t count) {
    const int64_t n = std::clamp<int64_t>(count, 1, 10);
    const auto steps = static_cast<double>(n - 1);
    // Four participants give 1.66 times the health, 1.18 times the damage and 2 extra enemies; the
    // extras reach their limit of 5 at seven.
    return {1.0 + 0.22 * steps, 1.0 + 0.06 * steps, std::min<int64_t>(5, std::max<int64_t>(0, n - 2))};
}

int64_t checkpoint(const Variant& account) {
    const int64_t era = engine::int_field(account, "v39_checkpoint", CENTRAL);
    return division(era) != nullptr && QNV32Profile::open_era(account, era) ? era : CENTRAL;
}

glm::vec3 restore_spawn(const Variant& account, int64_t slot) {
    const int64_t era = checkpoint(account);
    // The plaza spawn is taken directly, without the lift that spawn() would add for CENTRAL.
    return era == CENTRAL ? QNV32Nexus::spawn(slot) : spawn(era, slot);
}

} // namespace QNV39Nexus
