// Stand-in: QNV151Performance — the quality profile every budgeted feature reads, as far as the world's frame
// work and the settings screen ask: one profile record whose rate a caller may set, the profile names and the
// index of the profile in use.
#pragma once

#include <array>

namespace QNV151Performance {
struct PerformanceProfileRecord {
    // Updates per second of NPC thinking away from the player.
    double npc_hz = 15.0;
};
inline PerformanceProfileRecord profile;
inline const PerformanceProfileRecord& budget() {
    return profile;
}
// The profiles from the lightest to the richest.
inline constexpr std::array<const char*, 4> NAMES{"MINIM", "REDUS", "ECHILIBRAT", "RIDICAT"};
// The profile in use, an index into NAMES.
inline int current = 2;
} // namespace QNV151Performance
