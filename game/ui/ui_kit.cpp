// QNUI — the widget kit every menu is built with, and the one modal frame.
#include "game/ui/ui.h"

#include "engine/core/scene_tree.h"
#include "engine/image/texture.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/label.h"
#include "engine/ui/panel.h"
#include "engine/ui/progress_bar.h"
#include "engine/ui/scroll_container.h"
#include "engine/ui/style_box.h"
#include "engine/ui/texture_rect.h"
#include "game/core/game.h"
#include "game/core/localization.h"
#include "game/world/v47_rifts.h"

namespace {

void show_text(engine::Node* node, const std::string& text) {
    Localization* localization = Localization::get();
    if (localization != nullptr) {
        localization->set_text(node, text);
    } else if (auto* line = dynamic_cast<engine::Label*>(node)) {
        line->set_text(text);
    } else if (auto* press = dynamic_cast<engine::Button*>(node)) {
        press->set_text(text);
    }
}

} // namespace

std::shared_ptr<engine::StyleBoxFlat> QNUI::style(const engine::Color& colour, const engine::Color& border,
                                                  float radius) {
    auto box = std::make_shared<engine::StyleBoxFlat>();
    box->bg_color = colour;
    box->border_color = border;
    box->set_border_width_all(border.a > 0.0f ? 1.0f : 0.0f);
    box->set_corner_radius_all(radius);
    return box;
}

engine::Label* QNUI::label(engine::Node* parent, const std::string& text, int font_size, const engine::Color& colour) {
    auto* line = parent->add_new<engine::Label>();
    show_text(line, text);
    line->add_theme_font_size_override("font_size", font_size + 1);
    line->add_theme_color_override("font_color", colour);
    line->mouse_filter = engine::MouseFilter::Ignore;
    return line;
}

engine::Label* QNUI::fixed_label(engine::Node* parent, const std::string& text, glm::vec2 position, glm::vec2 size,
                                 int font_size, const engine::Color& colour) {
    engine::Label* line = label(parent, text, font_size, colour);
    set_rect(line, position, size);
    return line;
}

engine::Button* QNUI::button(engine::Node* parent, const std::string& text, std::function<void()> action,
                             glm::vec2 minimum, bool primary) {
    auto* press = parent->add_new<engine::Button>();
    show_text(press, text);
    press->set_custom_minimum_size(minimum);
    press->set_meta("primary", primary);
    press->pressed.connect(press->life(), [action = std::move(action)] {
        if (action) {
            action();
        }
    });
    return press;
}

engine::Panel* QNUI::panel(engine::Node* parent, glm::vec2 position, glm::vec2 size) {
    auto* box = parent->add_new<engine::Panel>();
    box->mouse_filter = engine::MouseFilter::Ignore;
    set_rect(box, position, size);
    return box;
}

engine::ProgressBar* QNUI::bar(engine::Node* parent, glm::vec2 position, glm::vec2 size, const engine::Color& fill) {
    auto* meter = parent->add_new<engine::ProgressBar>();
    meter->show_percentage = false;
    meter->add_theme_stylebox_override("fill", style(fill, engine::Color{0, 0, 0, 0}, 3.0f));
    set_rect(meter, position, size);
    return meter;
}

engine::HBoxContainer* QNUI::item_row(const std::string& /*id*/, const std::string& name,
                                      const std::string& description) {
    auto* row = body->add_new<engine::HBoxContainer>();
    auto* text = row->add_new<engine::VBoxContainer>();
    text->size_flags_horizontal = engine::SIZE_EXPAND_FILL;
    label(text, name, 19);
    label(text, description, 15, MUTED);
    return row;
}

std::shared_ptr<engine::Texture2D> QNUI::icon_texture(const std::string& /*id*/) {
    return nullptr;
}

engine::TextureRect* QNUI::icon_control(engine::Node* parent, const std::string& id, glm::vec2 position,
                                        glm::vec2 size) {
    auto* image = parent->add_new<engine::TextureRect>();
    image->set_texture(icon_texture(id));
    image->mouse_filter = engine::MouseFilter::Ignore;
    set_rect(image, position, size);
    return image;
}

void QNUI::open_modal(const std::string& heading, const std::string& subtitle, const std::string& id) {
    clear_modal();
    if (Game* g = game()) {
        g->paused = true;
    }
    current_menu = id;
    auto* surface = (root ? static_cast<engine::Node*>(root.get()) : this)->add_new<engine::Control>("Modal");
    surface->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
    modal = surface;
    auto* frame = surface->add_new<engine::Panel>("Panel");
    frame->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
    modal_panel = frame;
    auto* column = frame->add_new<engine::VBoxContainer>("Column");
    column->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
    auto* header = column->add_new<engine::HBoxContainer>("Header");
    label(header, heading, 25)->size_flags_horizontal = engine::SIZE_EXPAND_FILL;
    button(header, "ÎNCHIDE ×", [this] { clear_modal(); }, {115.0f, 47.0f});
    label(column, subtitle, 17, MUTED);
    auto* scroll = column->add_new<engine::ScrollContainer>("Scroll");
    scroll->size_flags_vertical = engine::SIZE_EXPAND_FILL;
    auto* rows = scroll->add_new<engine::VBoxContainer>("Body");
    rows->size_flags_horizontal = engine::SIZE_EXPAND_FILL;
    body = rows;
    layout_hud();
}

void QNUI::clear_modal() {
    if (engine::Control* open = modal.get()) {
        open->hide();
        open->queue_free();
    }
    modal.reset();
    modal_panel.reset();
    body.reset();
    current_menu.clear();
    reset_touch();
    if (Game* g = game()) {
        auto* rifts = get_tree() != nullptr ? get_tree()->autoload<V47Rifts>() : nullptr;
        g->paused = rifts != nullptr && rifts->transition_in_progress;
    }
}
