// Stand-in: QNOnline — registration as the online node of Game.
#include "game/online/online_standin.h"

#include "game/core/game.h"

void QNOnline::_enter_tree() {
    if (Game* game = Game::get()) {
        game->online.reset(this);
    }
}
