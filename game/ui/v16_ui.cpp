// QNV16UI — the card and text kit.
#include "game/ui/v16_ui.h"

#include <cmath>
#include <cstdio>

#include "engine/image/texture.h"
#include "engine/ui/box_container.h"
#include "engine/ui/label.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/style_box.h"
#include "engine/ui/texture_rect.h"
#include "game/ui/ui.h"

namespace QNV16UI {

namespace {

constexpr float CARD_RADIUS = 10.0f;
constexpr float CARD_MARGIN_X = 10.0f;
constexpr float CARD_MARGIN_Y = 6.0f;
constexpr int CARD_SPACING = 6;
constexpr int METRIC_ICON = 32;
constexpr int METRIC_VALUE_SIZE = 22;
constexpr int METRIC_TITLE_SIZE = 12;

std::string value_text(const engine::Variant& value) {
    if (value.is_string()) {
        return engine::to_text(value);
    }
    const double number = engine::to_float(value);
    if (number == std::floor(number) && std::fabs(number) < 1e15) {
        return std::to_string(static_cast<int64_t>(number));
    }
    char text[32];
    std::snprintf(text, sizeof text, "%g", number);
    return text;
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
    image->set_expand_mode(engine::ExpandMode::IgnoreSize);
    image->stretch_mode = engine::StretchMode::KeepAspectCentered;
    image->set_custom_minimum_size({static_cast<float>(size), static_cast<float>(size)});
    return image;
}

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

} // namespace QNV16UI
