// Stand-in: QNV16UI — a plain title surface with the hand-off buttons; the profile is only recorded.
#include "game/ui/v16_ui_standin.h"

#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/panel.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/scroll_container.h"
#include "engine/ui/style_box.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/handoffs_standin.h"
#include "game/ui/ui.h"

namespace QNV16UI {

namespace {

constexpr glm::vec2 PANEL_SIZE{510.0f, 534.0f};

void add_buttons(QNUI& ui, engine::Node* column) {
    Game* game = game_context::game_of(ui);
    const bool saved = game != nullptr && game->has_save();
    engine::Button* resume = ui.button(
        column, "CONTINUĂ AVENTURA",
        [&ui] {
            if (Game* g = game_context::game_of(ui); g != nullptr && g->load_game()) {
                ui.start_play();
            }
        },
        {450.0f, 54.0f}, true);
    resume->set_disabled(!saved);
    ui.button(column, "AVENTURĂ NOUĂ",
              [&ui] {
                  if (Game* g = game_context::game_of(ui); g != nullptr && g->has_save()) {
                      ui.confirm_new();
                  } else {
                      ui.begin_new_adventure();
                  }
              },
              {450.0f, 50.0f});
    auto* shortcuts = column->add_new<engine::GridContainer>("Shortcuts");
    shortcuts->set_columns(2);
    const std::pair<const char*, std::function<void()>> rows[] = {
        {"PERSONAJ", [&ui] { profile(ui, "equipment"); }}, {"NUME", [&ui] { ui.show_player_name(); }},
        {"SETĂRI", [&ui] { ui.show_settings(); }},         {"SCORECARD", [&ui] { profile(ui, "score"); }},
        {"LANGUAGE", [&ui] { ui.show_language(); }},
    };
    for (const auto& [caption, action] : rows) {
        engine::Button* shortcut = ui.button(shortcuts, caption, action, {150.0f, 47.0f});
        shortcut->size_flags_horizontal = engine::SIZE_EXPAND_FILL;
        shortcut->add_theme_font_size_override("font_size", 15);
    }
    ui.label(column, QNUI::version_line(), 13, QNUI::MUTED);
    ui.label(column, QNUI::AUTHOR_CREDIT, 13, QNUI::MUTED);
}

} // namespace

void title_screen(QNUI& ui) {
    if (engine::Control* layer = ui.hud.get()) {
        layer->hide();
    }
    if (engine::Control* old = ui.title.get()) {
        old->queue_free();
        old->hide();
    }
    engine::Control* root = ui.root.get();
    if (root == nullptr) {
        return;
    }
    auto* surface = root->add_new<engine::Control>("Title");
    surface->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
    ui.title = surface;
    engine::Panel* front = ui.panel(surface, {42.0f, 18.0f}, PANEL_SIZE);
    front->name = "TitlePanel";
    front->add_theme_stylebox_override(
        "panel", QNUI::style(engine::Color{0.025f, 0.08f, 0.12f, 0.68f}, engine::Color::hex("6d9895"), 18.0f));
    ui.title_panel = front;
    auto* scroll = front->add_new<engine::ScrollContainer>("Scroll");
    QNUI::set_rect(scroll, {20.0f, 12.0f}, PANEL_SIZE - glm::vec2(40.0f, 24.0f));
    scroll->horizontal_scroll_mode = engine::ScrollMode::Disabled;
    auto* column = scroll->add_new<engine::VBoxContainer>("Column");
    column->size_flags_horizontal = engine::SIZE_EXPAND_FILL;
    column->add_theme_constant_override("separation", 7);
    ui.label(column, "VELMORN", 34);
    ui.label(column, "Șase epoci. Un singur destin.", 19, QNUI::GOLD);
    add_buttons(ui, column);
    ui.layout_hud();
}

void profile(QNUI& ui, const std::string& tab) {
    standin_record(ui.opened, "v16_profile:" + tab);
}

} // namespace QNV16UI
