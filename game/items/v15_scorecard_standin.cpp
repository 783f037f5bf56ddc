// Stand-in: QNV15Scorecard — the earned list read from the save and a counted card write.
#include "game/items/v15_scorecard_standin.h"

#include "game/core/game.h"
#include "game/core/records.h"

namespace QNV15Scorecard {

engine::Variant earned(Game& game) {
    return records::list_at(game.state, "v15_achievements");
}

bool save_card(Game&) {
    ++cards_written;
    return true;
}

} // namespace QNV15Scorecard
