// Stand-ins for the item, economy and progression services that start-up calls: the extra item tables and
// the ensure hooks. Each hook only adds its top-level keys with neutral defaults; the real ones replace them.
#pragma once

#include "engine/core/variant.h"

class Game;

namespace QNEconomy {
void ensure(Game& game);
}
namespace QNProgression {
void ensure(Game& game);
}
namespace QNV15Equipment {
void ensure(Game& game);
}
namespace QNV151Progress {
void ensure(Game& game);
}
namespace QNV16Progress {
void ensure(Game& game);
}
// Item tables installed into the game data at start (none yet).
namespace QNV38Items {
void install(engine::Variant& data);
}
