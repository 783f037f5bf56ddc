// Stand-in online node.
#include "game/online/standins.h"

#include "game/core/game.h"

// Resets Game's online to this node; does nothing without a Game.
void QNOnline::_enter_tree() {
    if (Game* game = Game::get()) {
        game->online.reset(this);
    }
}
