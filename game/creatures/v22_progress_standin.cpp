// Stand-in: QNV22Progress — the save hook's form and spell keys.
#include "game/creatures/v22_progress_standin.h"

#include "game/core/game.h"
#include "game/core/records.h"

namespace QNV22Progress {
void ensure(Game& game) {
    records::ensure_key(game.state, "v22_forms", engine::Variant::array());
    records::ensure_key(game.state, "v22_form", "");
    records::ensure_key(game.state, "v22_spells", engine::Variant::array());
}
} // namespace QNV22Progress
