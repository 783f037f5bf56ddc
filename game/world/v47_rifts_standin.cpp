// Stand-in: V47Rifts — following the travel requests of Game.
#include "game/world/v47_rifts_standin.h"

#include "game/core/game.h"

void V47Rifts::_enter_tree() {
    if (Game* game = Game::get()) {
        game->travel_requested.connect(life(), [this](int era) { from_state(era); });
    }
}
