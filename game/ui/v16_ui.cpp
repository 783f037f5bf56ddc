// QNV16UI — the card and text kit.
#include "game/ui/v16_ui.h"

#include <cmath>
#include <cstdio>

#include "engine/image/texture.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/label.h"
#include "engine/ui/panel.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/scroll_container.h"
#include "engine/ui/style_box.h"
#include "engine/ui/texture_rect.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/ui/ui.h"
#include "game/ui/v16_profile.h"
#include "game/ui/v30_menu.h"

namespace QNV16UI {

namespace {

constexpr float CARD_RADIUS = 10.0f;
constexpr float CARD_MARGIN_X = 10.0f;
constexpr float CARD_MARGIN_Y = 6.0f;
constexpr int CARD_SPACING = 6;
constexpr int METRIC_ICON = 32;
constexpr int METRIC_VALUE_SIZE = 22;
constexpr int METRIC_TITLE_SIZE = 12;
constexpr glm::vec2 TITLE_PANEL{510.0f, 534.0f};
constexpr int SHORTCUT_ICON = 24;

std::string value_text(const engine::Variant& value) {
    if (value.is_string()) {
        return engine::to_text(value);
    }
    const double number = engine::to_float(value);
    // The 1e15 limit keeps the cast to int64_t in range. NaN fails the first comparison and
    // infinity the second, so both fall through to the %g branch.
    if (number == std::floor(number) && std::fabs(number) < 1e15) {
        return std::to_string(static_cast<int64_t>(number));
    }
    char text[32];
    std::snprintf(text, sizeof text, "%g", number);
    return text;
}

// The action is a plain function pointer, so the lambdas in the table can't capture anything; the
// shell is handed to them when the button is pressed.
struct Shortcut {
    const char* caption;
    const char* icon;
    void (*open)(QNUI&);
};

const Shortcut SHORTCUTS[] = {
    {"PERSONAJ", "torso", [](QNUI& ui) { profile(ui, "equipment"); }},
    {"NUME", "level", [](QNUI& ui) { ui.show_player_name(); }},
    {"SETĂRI", "settings", [](QNUI& ui) { ui.show_settings(); }},
    {"SCORECARD", "score", [](QNUI& ui) { profile(ui, "score"); }},
    {"LANGUAGE", "settings", [](QNUI& ui) { ui.show_language(); }},
};

// The save is checked once here to enable or disable the continue button. The callbacks look the
// game up again when pressed instead of keeping this pointer.
void add_play_buttons(QNUI& ui, engine::Node* column) {
    Game* game = game_context::game_of(ui);
    const bool saved = game != nullptr && game->has_save();
    engine::Button* resume = ui.button(
        column, "CONTINUĂ AVENTURA",
        [&ui] {
            // A failed load keeps the title up.
            if (Game* g = game_context::game_of(ui); g != nullptr && g->load_game()) {
                ui.start_play();
            }
        },
        {450.0f, 54.0f}, true);
    resume->set_disabled(!saved);
    ui.button(column, "AVENTURĂ NOUĂ",
              [&ui] {
                  // An existing save leads to the confirmation first. With no save, or with no
                  // game found, the new adventure begins at once.
                  if (Game* g = game_context::game_of(ui); g != nullptr && g->has_save()) {
                      ui.confirm_new();
                  } else {
                      ui.begin_new_adventure();
                  }
              },
              {450.0f, 50.0f});
}

void add_shortcuts(QNUI& ui, engine::Node* column) {
    auto* grid = column->add_new<engine::GridContainer>("Shortcuts");
    grid->set_columns(2);
    for (const Shortcut& row : SHORTCUTS) {
        // The function pointer is copied into the closure, so the callback doesn't refer to the
        // loop variable.
        engine::Button* shortcut = ui.button(grid, row.caption, [&ui, open = row.open] { open(ui); }, {150.0f, 47.0f});
        shortcut->size_flags_horizontal = engine::SIZE_EXPAND_FILL;
        shortcut->add_theme_font_size_override("font_size", 15);
        shortcut->set_icon(engine::Texture2D::load(QNUI::icon_path(row.icon), SHORTCUT_ICON, SHORTCUT_ICON));
    }
}

} // namespace

const std::map<std::string, engine::Color> COLORS = {
    {"Common", engine::Color::hex("a7babd")},    {"Rare", engine::Color::hex("6eafff")},
    {"Epic", engine::Color::hex("c29afa")},      {"Mythic", engine::Color::hex("ed857d")},
    {"Legendary", engine::Color::hex("efc876")},
};

engine::TextureRect* icon(QNUI& ui, engine::Node* parent, const std::string& id, int size) {
    auto* image = parent->add_new<engine::TextureRect>("Icon");
    image->set_texture(ui.icon_texture(id));
    // The control's size is set by the custom minimum below and by its container, not by the pixel
    // size of the texture.
    image->set_expand_mode(engine::ExpandMode::IgnoreSize);
    image->stretch_mode = engine::StretchMode::KeepAspectCentered;
    image->set_custom_minimum_size({static_cast<float>(size), static_cast<float>(size)});
    return image;
}

// Two nested nodes make the card: the frame carries the border, colour and margins, and the column
// inside it stacks the content. The library's detail card reaches the frame through get_parent(),
// so no other node may be put between the two.
engine::VBoxContainer* card(QNUI& /*ui*/, engine::Node* parent, const engine::Color& color) {
    auto* frame = parent->add_new<engine::PanelContainer>("Card");
    frame->size_flags_horizontal = engine::SIZE_EXPAND_FILL;
    std::shared_ptr<engine::StyleBoxFlat> look = QNUI::style(engine::Color::hex("172f3c"), color, CARD_RADIUS);
    look->content_margin = {CARD_MARGIN_X, CARD_MARGIN_Y, CARD_MARGIN_X, CARD_MARGIN_Y};
    frame->add_theme_stylebox_override("panel", look);
    auto* column = frame->add_new<engine::VBoxContainer>("Column");
    column->add_theme_constant_override("separation", CARD_SPACING);
    return column;
}

engine::Label* txt(QNUI& ui, engine::Node* parent, const std::string& text, int size, const engine::Color& color) {
    engine::Label* line = ui.label(parent, text, size, color);
    line->set_autowrap_mode(engine::AutowrapMode::WordSmart);
    return line;
}

void metric(QNUI& ui, engine::Node* parent, const std::string& id, const std::string& title,
            const engine::Variant& value) {
    engine::VBoxContainer* tile = card(ui, parent);
    auto* row = tile->add_new<engine::HBoxContainer>("Row");
    icon(ui, row, id, METRIC_ICON);
    txt(ui, row, value_text(value), METRIC_VALUE_SIZE, QNUI::GOLD);
    txt(ui, tile, title, METRIC_TITLE_SIZE, QNUI::MUTED);
}

// Replaces whatever title is up: the HUD is hidden, the old title dropped, then a new tree is
// built under the root and laid out. Calling it again leaves one visible title.
void title_screen(QNUI& ui) {
    if (engine::Control* layer = ui.hud.get()) {
        layer->hide();
    }
    if (engine::Control* old = ui.title.get()) {
        // queue_free() deletes the node later, not at this call, so hide() is needed to take the
        // old title off the screen at once.
        old->queue_free();
        old->hide();
    }
    engine::Control* root = ui.root.get();
    // Without a root there is nowhere to build, but by now the HUD has been hidden and the old
    // title released.
    if (root == nullptr) {
        return;
    }
    auto* surface = root->add_new<engine::Control>("Title");
    surface->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
    // Kept in the shell so that the next call finds this title and removes it.
    ui.title = surface;
    // The backdrop comes before the panel because later siblings are drawn over earlier ones.
    QNV30Menu* backdrop = QNV27Menu::background(*surface);
    engine::Panel* front = ui.panel(surface, {32.0f, 18.0f}, TITLE_PANEL);
    front->name = "TitlePanel";
    front->add_theme_stylebox_override(
        "panel", QNUI::style(engine::Color{0.025f, 0.08f, 0.12f, 0.68f}, engine::Color::hex("6d9895"), 18.0f));
    // Stored before layout_hud() and place_panel() run at the end, since those calls are given the
    // shell and not the panel.
    ui.title_panel = front;
    auto* scroll = front->add_new<engine::ScrollContainer>("Scroll");
    scroll->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
    // With full-rect anchors the offsets are insets from the edges, hence the negative right and
    // bottom values. In a panel of 510 × 534 the scroll area is 470 × 510, which leaves room for
    // the play buttons, 450 wide.
    scroll->set_offset(engine::SIDE_LEFT, 20.0f);
    scroll->set_offset(engine::SIDE_TOP, 12.0f);
    scroll->set_offset(engine::SIDE_RIGHT, -20.0f);
    scroll->set_offset(engine::SIDE_BOTTOM, -12.0f);
    // With sideways scrolling off, the column is held to the width of the scroll area, so long
    // labels wrap and extra content scrolls vertically.
    scroll->horizontal_scroll_mode = engine::ScrollMode::Disabled;
    auto* column = scroll->add_new<engine::VBoxContainer>("Column");
    column->size_flags_horizontal = engine::SIZE_EXPAND_FILL;
    column->add_theme_constant_override("separation", 7);
    txt(ui, column, "VELMORN", 34);
    txt(ui, column, "Șase epoci. Un singur destin.", 19, QNUI::GOLD);
    add_play_buttons(ui, column);
    add_shortcuts(ui, column);
    txt(ui, column, QNUI::version_line(), 13, QNUI::MUTED);
    txt(ui, column, QNUI::AUTHOR_CREDIT, 13, QNUI::MUTED);
    ui.layout_hud();
    backdrop->place_panel(ui);
}

} // namespace QNV16UI
