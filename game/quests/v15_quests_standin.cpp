// Stand-in: QNV15Quests — the save hook's quest keys.
#include "game/quests/v15_quests_standin.h"

#include "game/core/game.h"
#include "game/core/records.h"

using engine::Variant;
using records::ensure_key;

// Passes four quest keys of the save to ensure_key, each with its own default: empty object, three
// zero counters, empty list, empty string.
void QNV15Quests::ensure(Game& game) {
    ensure_key(game.state, "v15_quests", Variant::object());
    ensure_key(game.state, "v15_stats", Variant{{"kills", 0}, {"crafted", 0}, {"upgrades", 0}});
    ensure_key(game.state, "v15_achievements", Variant::array());
    ensure_key(game.state, "v15_tracking", "");
}
