// Stand-in for the shape-shift and spell progress hook: its keys with neutral defaults.
#pragma once

class Game;

namespace QNV22Progress {
void ensure(Game& game);
}
