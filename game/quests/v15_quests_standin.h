// Stand-ins for the quest services' ensure hooks: their top-level keys with neutral defaults.
#pragma once

class Game;

namespace QNV15Quests {
void ensure(Game& game);
}
namespace QNV18Content {
void ensure(Game& game);
}
