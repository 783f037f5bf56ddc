// Stand-in world root and rift service.
#include "game/world/standins.h"

#include "game/core/game.h"

void QNWorld::_enter_tree() {
    if (Game* game = Game::get()) {
        game->world.reset(this);
    }
}

void V47Rifts::_enter_tree() {
    if (Game* game = Game::get()) {
        game->travel_requested.connect(life(), [this](int era) { from_state(era); });
    }
}
