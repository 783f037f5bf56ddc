// Stand-in: QNV16Progress — the save hook's pet levels and feat counters.
#include "game/items/v16_progress_standin.h"

#include "game/core/game.h"
#include "game/core/records.h"

using engine::Variant;

namespace QNV16Progress {
void ensure(Game& game) {
    records::ensure_key(game.state, "v16_pet_levels", Variant::object());
    records::ensure_key(game.state, "v16_stats",
                        Variant{{"gear_drops", 0},
                                {"bosses", 0},
                                {"parries", 0},
                                {"dodges", 0},
                                {"blocks", 0},
                                {"thrown_hits", 0},
                                {"swim_meters", 0}});
}
} // namespace QNV16Progress
