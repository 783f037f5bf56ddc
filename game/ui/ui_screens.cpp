// QNUI — the title hand-off, the new-adventure confirmation, pause, settings, language, credits and the
// player-name editor.
#include "game/ui/ui.h"

#include "engine/core/scene_tree.h"
#include "game/core/game.h"
#include "game/ui/v16_ui_standin.h"
#include "game/world/v47_rifts.h"

void QNUI::show_title() {
    QNV16UI::title_screen(*this);
}

void QNUI::start_play() {
    if (engine::Control* surface = title.get()) {
        surface->queue_free();
        surface->hide();
    }
    title.reset();
    title_panel.reset();
    if (engine::Control* layer = hud.get()) {
        layer->show();
    }
    Game* g = game();
    if (g == nullptr) {
        return;
    }
    auto* rifts = get_tree()->autoload<V47Rifts>();
    g->paused = rifts != nullptr && rifts->transition_in_progress;
    update_hud();
}

void QNUI::confirm_new() {}

void QNUI::show_pause() {
    Game* g = game();
    if (g == nullptr || !g->started) {
        return;
    }
    open_modal("Aventura este în pauză", "", "pause");
}

void QNUI::toggle_pause() {
    if (modal) {
        clear_modal();
    } else {
        show_pause();
    }
}

void QNUI::show_settings() {}
void QNUI::show_language() {}
void QNUI::show_credits() {}
void QNUI::show_player_name() {}
