// Stand-in: QNUI — registration with Game, the title/HUD switch and the one modal frame.
#include "game/ui/ui_standin.h"

#include "engine/core/scene_tree.h"
#include "engine/ui/box_container.h"
#include "engine/ui/label.h"
#include "engine/ui/panel.h"
#include "game/core/game.h"
#include "game/core/localization.h"
#include "game/world/v47_rifts.h"

// Hands this node to Game as its interface, then shows the title. The title flag is set even when
// there is no Game.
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
    // Play starts unpaused unless a rift transition is under way, in which case the pause stays
    // on. The signal goes out last, so its listeners read the new pause state.
    auto* rifts = get_tree()->autoload<V47Rifts>();
    game->paused = rifts != nullptr && rifts->transition_in_progress;
    game->changed.emit();
}

// The previous modal is closed first, which also clears modal and current_menu; setting them
// before that call would lose the new values. Without a tree or a Localization node the texts are
// set as given.
engine::VBoxContainer* QNUI::open_modal(const std::string& title, const std::string& subtitle,
                                        const std::string& screen_id) {
    close_modal();
    auto* frame = add_new<engine::Panel>("Modal");
    frame->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
    auto* body = frame->add_new<engine::VBoxContainer>("Body");
    body->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
    auto* heading = body->add_new<engine::Label>("Title");
    auto* line = body->add_new<engine::Label>("Subtitle");
    if (auto* localization = get_tree() != nullptr ? get_tree()->autoload<Localization>() : nullptr) {
        localization->set_text(heading, title);
        localization->set_text(line, subtitle);
    } else {
        heading->set_text(title);
        line->set_text(subtitle);
    }
    modal.reset(frame);
    current_menu = screen_id;
    return body;
}

void QNUI::close_modal() {
    // Hidden at once, since queue_free only schedules the removal. With no modal open, the two
    // resets below are harmless.
    if (engine::Control* open = modal.get()) {
        open->queue_free();
        open->hide();
    }
    modal.reset();
    current_menu.clear();
}
