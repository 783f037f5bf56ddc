// Stand-in: QNEconomy — the solo coins and bullion, as far as the fresh save's keys go, whether a legendary
// item is owned, whether the solo economy is open (not online or connecting), the relics taken (recorded only) and the
// archivist's seal quests as a caller sets them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/variant.h"
#include "game/core/handoffs_standin.h"

class Game;

namespace QNEconomy {
inline constexpr const char* SOLO_ONLY = "Economia și progresia V8 sunt disponibile în aventura solo.";
// Adds the bullion record with neutral defaults and keeps the coins at 0 or more.
void ensure(Game& game);
// The solo economy is open: false while online or connecting.
bool open(const Game& game);
// Same as open, saying the solo-only notice when it is not.
bool solo(Game& game);
// Whether the solo shop's owned list of the save (under "v8") holds the id.
inline bool owns(const engine::Variant& state, const std::string& id) {
    const engine::Variant& owned = engine::field(engine::field(state, "v8"), "owned");
    if (!owned.is_array()) {
        return false;
    }
    for (const auto& item : owned) {
        if (engine::to_text(item) == id) {
            return true;
        }
    }
    return false;
}
// The indices of the relics asked for, in order.
inline std::vector<int64_t> relics;
inline void relic(int64_t index) {
    standin_record(relics, index);
}
// The archivist's seal quests: whether all five are done (the portal is ready), the current one (0 to 4) and
// its text, all set by a caller.
inline bool seals_done = false;
inline int64_t seal_quest = 0;
inline std::vector<std::string> seal_texts;
inline bool portal_ready(const engine::Variant& /*state*/) {
    return seals_done;
}
inline int64_t active_quest(const engine::Variant& /*state*/) {
    return seal_quest;
}
inline std::string quest_description(int64_t index) {
    return index >= 0 && static_cast<size_t>(index) < seal_texts.size() ? seal_texts[static_cast<size_t>(index)] : "";
}
} // namespace QNEconomy
