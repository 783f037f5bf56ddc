// Stand-in: QNV39Nexus — the six era divisions on their circle around the hub's centre and their spawns.
#include "game/scenery/v39_nexus_standin.h"

#include <array>

#include <glm/geometric.hpp>

#include "game/core/v32_profile.h"
#include "game/scenery/v32_nexus_standin.h"

using engine::Variant;

namespace QNV39Nexus {

namespace {

// The era is the key used for lookup; it doesn't match the entry's index in the table.
struct Division {
    int era;
    const char* name;
    const char* sector;
    glm::vec3 center;
    const char* color;
};
// Each centre lies 110 from the origin, 60 degrees from its neighbours: 95.2628 squared plus 55
// squared is 110 squared. Spawning relies on no centre being at the origin.
constexpr std::array<Division, 6> HUBS{{
    {0, "NEXUS JURASIC", "NORD", {0.0f, 0.17f, -110.0f}, "72d99e"},
    {3, "NEXUS ANTIC", "NORD-VEST", {-95.2628f, 0.17f, -55.0f}, "e6bb70"},
    {1, "NEXUS MEDIEVAL", "SUD-VEST", {-95.2628f, 0.17f, 55.0f}, "b69be8"},
    {5, "NEXUS INDUSTRIAL", "SUD", {0.0f, 0.17f, 110.0f}, "e4aa78"},
    {4, "NEXUS PREZENT", "SUD-EST", {95.2628f, 0.17f, 55.0f}, "7ccedb"},
    {2, "NEXUS VIITOR", "NORD-EST", {95.2628f, 0.17f, -55.0f}, "99aaff"},
}};
constexpr float INSET = 15.0f;
constexpr float LIFT = 0.15f;
constexpr float SLOT_SPACING = 1.8f;

// The pointer refers to the constant table and stays valid; null means the era has no division.
const Division* division(int64_t era) {
    for (const auto& hub : HUBS) {
        if (hub.era == era) {
            return &hub;
        }
    }
    return nullptr;
}

} // namespace

Variant spec(int64_t era) {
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

glm::vec3 spawn(int64_t era, int64_t slot) {
    const Division* hub = division(era);
    if (hub == nullptr) {
        return QNV32Nexus::spawn(slot);
    }
    // Unit vector from the origin outwards, kept level so that the inset and the row don't change
    // height.
    const glm::vec3 d = glm::normalize(glm::vec3(hub->center.x, 0.0f, hub->center.z));
    const glm::vec3 side(d.z, 0.0f, -d.x);
    // The double remainder keeps negative slots in 0 to 9: -1 gives 9, and 12 gives 2.
    const float k = static_cast<float>(((slot % 10) + 10) % 10);
    // Ten places in a row, 15 nearer the origin than the centre. For era 0, slot 0 lands at (8.1,
    // 0.32, -95) and slot 9 at (-8.1, 0.32, -95).
    return hub->center + glm::vec3(0.0f, LIFT, 0.0f) - d * INSET + side * (k - 4.5f) * SLOT_SPACING;
}

glm::vec3 restore_spawn(const Variant& account, int64_t slot) {
    // A missing checkpoint reads as -1, which matches no division and leads to the central spawn,
    // as does an era that isn't open to the account.
    const int64_t checkpoint = engine::int_field(account, "v39_checkpoint", -1);
    if (division(checkpoint) != nullptr && QNV32Profile::open_era(account, checkpoint)) {
        return spawn(checkpoint, slot);
    }
    return QNV32Nexus::spawn(slot);
}

} // namespace QNV39Nexus
