// Stand-in: QNV151Progress — the save hook's rift records.
#include "game/items/v151_progress_standin.h"

#include "game/core/game.h"
#include "game/core/records.h"

void QNV151Progress::ensure(Game& game) {
    records::ensure_key(game.state, "v151_rifts", engine::Variant::object());
}
