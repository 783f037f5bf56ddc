// Stand-in: QNV151Performance — the quality profile every budgeted feature reads, as far as the world's frame
// work asks: one profile record whose rate a caller may set.
#pragma once

namespace QNV151Performance {
struct PerformanceProfileRecord {
    // Updates per second of NPC thinking away from the player.
    double npc_hz = 15.0;
};
inline PerformanceProfileRecord profile;
inline const PerformanceProfileRecord& budget() {
    return profile;
}
} // namespace QNV151Performance
