// Stand-in: QNV46Elevator — the lifts, as far as a transfer resets the player's fall (measured from the current
// height again) and a jump leaves a lifting cabin; no cabin moves.
#pragma once

#include <map>

#include "engine/core/variant.h"
#include "game/player/player.h"

namespace QNV46Elevator {
// Server: each peer's lift state as a request backs it up and puts it back; no cabin keeps any yet.
inline std::map<int, engine::Variant> peer_states;
inline engine::Variant snapshot(int peer) {
    const auto found = peer_states.find(peer);
    return found != peer_states.end() ? found->second : engine::Variant();
}
inline void restore(int peer, const engine::Variant& saved) {
    if (saved.is_null()) {
        peer_states.erase(peer);
    } else {
        peer_states[peer] = saved;
    }
}
inline void reset_fall(QNPlayer& player) {
    player.set_meta("v37_fall_peak", static_cast<double>(player.position().y));
}
// Drops the cabin state (the tag a cabin would set).
inline void clear_local(QNPlayer& player) {
    player.remove_meta("v46_cabin");
}
// The cabins' own step for the player; there are no cabins yet.
inline void local_update(QNPlayer& /*player*/) {}
// Trips cancelled by a jump out of the cabin.
inline int cancelled_trips = 0;
// A jump press in a lifting cabin: the cabin state goes, the trip is counted as cancelled and a normal jump is
// asked with the ground grace. False when the player was not lifting.
inline bool jump(QNPlayer& player) {
    if (!player.has_meta("v33_lifting")) {
        return false;
    }
    player.remove_meta("v33_lifting");
    clear_local(player);
    ++cancelled_trips;
    player.coyote_time = 0.12f;
    player.jump_requested = true;
    return true;
}
} // namespace QNV46Elevator
