// Stand-in progression keys until the XP curve is built.
#include "game/items/v47_progress.h"

#include "game/core/records.h"

namespace QNV47Progress {

void ensure(engine::Variant& state) {
    using engine::Variant;
    records::ensure_key(state, "v47_progress_schema", 0);
    records::ensure_key(state, "v47_legacy_xp", 0);
    records::ensure_key(state, "v47_stats", Variant::object());
    records::ensure_key(state, "v47_pvp_pairs", Variant::object());
    records::ensure_key(state, "v47_reward_receipts", Variant::array());
}

} // namespace QNV47Progress
