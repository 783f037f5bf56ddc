// QNUI — the shell: creation, the logical resolution, the safe area and the placement of the HUD.
#include "game/ui/ui.h"

#include <cmath>

#include "engine/core/scene_tree.h"
#include "engine/ui/button.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/gui.h"
#include "engine/ui/label.h"
#include "engine/ui/panel.h"
#include "engine/ui/progress_bar.h"
#include "engine/ui/texture_rect.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/creatures/v62_spell_selector_standin.h"
#include "game/world/world.h"

Game* QNUI::game() const {
    return game_context::game_of(*this);
}

QNWorld* QNUI::world() const {
    Game* g = game();
    return g != nullptr ? dynamic_cast<QNWorld*>(g->world.get()) : nullptr;
}

QNPlayer* QNUI::player() const {
    QNWorld* w = world();
    return w != nullptr ? w->player.get() : nullptr;
}

void QNUI::_enter_tree() {
    if (Game* g = game()) {
        g->ui.reset(this);
    }
    build_shell();
    set_process(true);
    set_process_input(true);
    if (Game* g = game()) {
        g->changed.connect(life(), [this] { update_hud(); });
        g->notice.connect(life(), [this](const std::string& text, const std::string& colour) { notify(text, colour); });
    }
    resize_view();
    show_title();
    update_hud();
}

void QNUI::build_shell() {
    auto* surface = add_new<engine::Control>("Root");
    surface->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
    surface->mouse_filter = engine::MouseFilter::Ignore;
    root = surface;
    auto* layer = surface->add_new<engine::Control>("HUD");
    layer->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
    layer->mouse_filter = engine::MouseFilter::Ignore;
    hud = layer;
    for (const char* name : {"bag", "arsenal", "mana", "pause", "map", "sprint", "build", "food", "swap", "jump",
                             "dodge", "spells", "heavy", "attack", "interact", "block", "reload"}) {
        controls[name] = layer->add_new<engine::Button>(name);
    }
    attack_button = controls["attack"];
    interact_button = controls["interact"];
    block_button = controls["block"];
    auto* line = surface->add_new<engine::Label>("Toast");
    line->hide();
    toast = line;
    auto* cover = surface->add_new<engine::ColorRect>("Flash", engine::Color{0.95f, 0.69f, 0.35f, 0.0f});
    cover->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
    cover->mouse_filter = engine::MouseFilter::Ignore;
    flash = cover;
    auto* selector = add_new<QNV62SpellSelector>();
    selector->setup(*this);
    spell_selector = selector;
}

engine::Rect2 QNUI::safe_rect() {
    engine::Control* surface = root.get();
    return surface != nullptr ? engine::Rect2{{0.0f, 0.0f}, surface->get_size()} : engine::Rect2{};
}

void QNUI::set_rect(engine::Control* control, glm::vec2 position, glm::vec2 size) {
    if (control == nullptr) {
        return;
    }
    control->set_anchors_preset(engine::LayoutPreset::TopLeft);
    control->set_position(position);
    control->set_custom_minimum_size(size);
    control->set_size(size);
}

void QNUI::layout_hud() {}

void QNUI::fit_controls(engine::Node* node, float width) {
    if (node == nullptr) {
        return;
    }
    for (const auto& child : node->get_children()) {
        if (auto* control = dynamic_cast<engine::Control*>(child.get())) {
            const glm::vec2 minimum = control->get_custom_minimum_size();
            if (minimum.x > width) {
                control->set_custom_minimum_size({width, minimum.y});
            }
        }
        fit_controls(child.get(), width);
    }
}

void QNUI::resize_view() {}
