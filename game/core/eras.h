// eras — the six eras of the one world, as the index every per-era table and record uses, and the era a state
// stands in.
#pragma once

#include "engine/core/variant.h"

namespace eras {

inline constexpr int PREHISTORIC = 0;
inline constexpr int MEDIEVAL = 1;
inline constexpr int FUTURE = 2;
inline constexpr int ANCIENT = 3;
inline constexpr int PRESENT = 4;
inline constexpr int INDUSTRIAL = 5;
// The highest era index.
inline constexpr int LAST = INDUSTRIAL;

// The era a save state or account stands in: its `era` held within 0..LAST, the first era when it holds no
// number. Every reader and the repair of a loaded save use it, so a damaged value reads as one era everywhere.
inline int current(const engine::Variant& state) {
    return static_cast<int>(engine::clamped_int(engine::field(state, "era"), 0, LAST, 0));
}

} // namespace eras
