// Stand-in interface.
#include "game/ui/standins.h"

#include "engine/core/scene_tree.h"
#include "game/core/game.h"
#include "game/world/standins.h"

// Registers the node as the ui of Game when it enters the tree, then swaps title for HUD on
// start_play, keeping the game paused during a rift transition.
void QNUI::_enter_tree() {
    if (Game* game = Game::get()) {
        game->ui.reset(this);
    }
    title_visible = true;
}

void QNUI::start_play() {
    title_visible = false;
    hud_visible = true;
    Game* game = Game::get();
    if (game == nullptr) {
        return;
    }
    auto* rifts = get_tree()->autoload<V47Rifts>();
    game->paused = rifts != nullptr && rifts->transition_in_progress;
    game->changed.emit();
}
