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
    build_status(layer);
    build_quest(layer);
    resources = fixed_label(layer, "", {22.0f, 192.0f}, {320.0f, 54.0f}, 16);
    event_text = fixed_label(layer, "", {354.0f, 145.0f}, {200.0f, 52.0f}, 18, GOLD);
    direction = fixed_label(layer, "", {0.0f, 77.0f}, {100.0f, 65.0f}, 15, GOLD);
    prompt = fixed_label(layer, "", {28.0f, 0.0f}, {200.0f, 44.0f}, 18);
    engine::Panel* base = panel(layer, {54.0f, 0.0f}, {176.0f, 176.0f});
    base->name = "StickBase";
    stick_base = base;
    engine::Panel* handle = panel(base, {58.0f, 58.0f}, {60.0f, 60.0f});
    handle->name = "Knob";
    knob = handle;
    for (const char* name : {"bag", "arsenal", "mana", "pause", "map", "sprint", "build", "food", "swap", "jump",
                             "dodge", "spells", "heavy", "attack", "interact", "block", "reload"}) {
        engine::Button* control = button(layer, "", nullptr);
        control->name = name;
        controls[name] = control;
    }
    attack_button = controls["attack"];
    interact_button = controls["interact"];
    block_button = controls["block"];
    build_building_bar(layer);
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

void QNUI::build_status(engine::Control* layer) {
    engine::Panel* box = panel(layer, {18.0f, 18.0f}, {320.0f, 168.0f});
    box->name = "StatusPanel";
    status_panel = box;
    era = fixed_label(box, "JURASSIC AGE", {16.0f, 7.0f}, {270.0f, 22.0f}, 16, ACCENT);
    stats = fixed_label(box, "", {16.0f, 31.0f}, {270.0f, 23.0f}, 18);
    hp = bar(box, {16.0f, 61.0f}, {288.0f, 18.0f}, engine::Color::hex("72e7a1"));
    icon_control(box, "mana", {14.0f, 78.0f}, {26.0f, 26.0f});
    mana_bar = bar(box, {42.0f, 84.0f}, {262.0f, 16.0f}, engine::Color::hex("b171ef"));
    mana_label = fixed_label(box, "100 / 100", {42.0f, 82.0f}, {262.0f, 22.0f}, 16);
    stamina_bar = bar(box, {16.0f, 109.0f}, {288.0f, 7.0f}, engine::Color::hex("dda96b"));
    xp = bar(box, {16.0f, 123.0f}, {288.0f, 4.0f}, GOLD);
    weapon_icon = icon_control(box, "sword", {14.0f, 134.0f}, {28.0f, 28.0f});
    weapon_label = fixed_label(box, "", {48.0f, 137.0f}, {256.0f, 23.0f}, 16, GOLD);
}

void QNUI::build_quest(engine::Control* layer) {
    engine::Panel* box = panel(layer, {352.0f, 18.0f}, {180.0f, 120.0f});
    box->name = "QuestPanel";
    quest_panel = box;
    quest_icon = icon_control(box, "quest", {12.0f, 7.0f}, {22.0f, 22.0f});
    fixed_label(box, "OBIECTIV", {40.0f, 8.0f}, {150.0f, 20.0f}, 13, GOLD);
    objective = fixed_label(box, "", {14.0f, 29.0f}, {152.0f, 76.0f}, 17);
}

void QNUI::build_building_bar(engine::Control* layer) {
    engine::Panel* box = panel(layer, {24.0f, 0.0f}, {652.0f, 120.0f});
    box->name = "BuildBar";
    box->hide();
    build_bar = box;
    build_text = fixed_label(box, "", {14.0f, 8.0f}, {620.0f, 50.0f}, 17);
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
