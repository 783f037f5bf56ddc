// Fuzzes the Nexus pose rules with moves a client might push: points near the divisions' gates and fences, at
// the map's edge, far away, and NaN or infinite in any coordinate, for accounts with any set of open eras.
// Nothing may crash, a non-finite move is never valid, and no pose inside a locked division ever passes.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>

#include "engine/core/variant.h"
#include "fuzz/fuzz_bytes.h"
#include "game/core/v32_profile.h"
#include "game/scenery/v39_nexus.h"

using engine::Variant;
using fuzz_support::Bytes;

namespace {

constexpr int MAX_MOVES = 24;

[[noreturn]] void fail(const char* what, const glm::dvec3& from, const glm::dvec3& to) {
    std::fprintf(stderr, "nexus_pose_fuzz: %s\nfrom (%g, %g, %g) to (%g, %g, %g)\n", what, from.x, from.y, from.z, to.x,
                 to.y, to.z);
    std::abort();
}

double special(Bytes& in) {
    static constexpr double SPECIAL[] = {0.0,
                                         36.0,
                                         -74.0,
                                         219.0,
                                         -219.0001,
                                         1e300,
                                         -1e300,
                                         std::numeric_limits<double>::denorm_min(),
                                         std::numeric_limits<double>::infinity(),
                                         -std::numeric_limits<double>::infinity(),
                                         std::numeric_limits<double>::quiet_NaN()};
    return in.pick(SPECIAL);
}

// Around a division (its centre, gate or a fence point), or anywhere on the map, or a special value.
glm::dvec3 point(Bytes& in) {
    const auto& hub = QNV39Nexus::HUBS[in.byte() % QNV39Nexus::HUBS.size()];
    glm::dvec3 base(0.0);
    switch (in.byte() % 4) {
    case 0:
        base = glm::dvec3(hub.center);
        break;
    case 1:
        base = glm::dvec3(QNV39Nexus::rift(hub.era));
        break;
    case 2:
        base = glm::dvec3(QNV39Nexus::fence_section(hub.era, in.byte()).center);
        break;
    default:
        break;
    }
    const auto jitter = [&in] {
        return in.byte() < 230 ? (static_cast<double>(in.word() % 20001) - 10000.0) / 100.0 : special(in);
    };
    return base + glm::dvec3(jitter(), jitter() / 10.0, jitter());
}

bool finite(const glm::dvec3& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Bytes in(data, size);
    Variant account{{"discovered_rifts", Variant::array()}};
    const uint8_t open = in.byte();
    for (int64_t era = 0; era < 6; ++era) {
        if ((open >> era) & 1) {
            account["discovered_rifts"].push_back(era);
        }
    }
    std::optional<glm::dvec3> last;
    if (in.byte() % 2 == 0) {
        last = point(in);
    }
    for (int move = 0; move < MAX_MOVES && !in.empty(); ++move) {
        const glm::dvec3 from = last.value_or(point(in));
        const glm::dvec3 to = point(in);
        const bool crossing = QNV39Nexus::crossing_valid(from, to);
        if (crossing && (!finite(from) || !finite(to))) {
            fail("a non-finite move crossed", from, to);
        }
        const bool valid = QNV39Nexus::pose_valid(account, last, to);
        if (valid) {
            const int64_t era = QNV39Nexus::hub_at(to, QNV39Nexus::ACCESS_RADIUS);
            if (!finite(to) || (era != QNV39Nexus::CENTRAL && !QNV32Profile::open_era(account, era))) {
                fail("a pose inside a locked division passed", last.value_or(to), to);
            }
            last = to;
        }
    }
    return 0;
}
