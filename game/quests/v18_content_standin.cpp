// Stand-in: QNV18Content — the save hook's expedition keys.
#include "game/quests/v18_content_standin.h"

#include "game/core/game.h"
#include "game/core/records.h"

void QNV18Content::ensure(Game& game) {
    records::ensure_key(game.state, "v18_quests", engine::Variant::object());
    records::ensure_key(game.state, "v18_tracking", "");
}
