// Stand-in: QNWorld — registration as the world of Game.
#include "game/world/world_standin.h"

#include "game/core/game.h"

void QNWorld::_enter_tree() {
    if (Game* game = Game::get()) {
        game->world.reset(this);
    }
}
