// The number of creatures the player has defeated in solo play. It only grows: the `dead` list it began from
// loses an id each time the population revives that creature, so nothing that counts defeats may read its
// length.
#pragma once

#include <algorithm>
#include <cstdint>

#include "engine/core/variant.h"
#include "game/core/records.h"

namespace defeat_count {

inline constexpr const char* KEY = "defeats";

// The count held by a state; a state from before the count starts from the defeats its `dead` list still holds.
inline int64_t of(const engine::Variant& state) {
    const engine::Variant& dead = engine::field(state, "dead");
    const int64_t listed =
        dead.is_array() ? std::min<int64_t>(static_cast<int64_t>(dead.size()), records::MAX_COUNTER) : 0;
    return engine::clamped_int(engine::field(state, KEY), 0, records::MAX_COUNTER, listed);
}

// One more defeat, stopping at the counters' bound.
inline void add_one(engine::Variant& state) {
    state[KEY] = std::min(of(state) + 1, records::MAX_COUNTER);
}

// Writes the count into a state that holds one or holds defeats, so that a loaded older save keeps its count
// from now on; a fresh state, whose empty list reads as no defeats, is left as it is until its first defeat.
inline void ensure(engine::Variant& state) {
    const engine::Variant& dead = engine::field(state, "dead");
    if (engine::has_field(state, KEY) || (dead.is_array() && !dead.empty())) {
        state[KEY] = of(state);
    }
}

} // namespace defeat_count
