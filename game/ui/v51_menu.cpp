// QNV51Menu — the mode card of the mode menus.
#include "game/ui/v51_menu.h"

#include <cctype>
#include <filesystem>

#include "engine/core/assets.h"
#include "engine/image/texture.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/style_box.h"
#include "engine/ui/texture_rect.h"
#include "game/ui/ui.h"

namespace QNV51Menu {

namespace {

// Builds a mode card in the open modal: a bordered panel with a picture above a button. card asks
// card_color for one colour, derived from the title and the picture's file name, and uses it for
// both the border and the glow around the panel. The picture is optional, while the button is made
// in either case and takes over the action.
constexpr glm::vec2 BOX_SIZE{440.0f, 190.0f};
constexpr glm::vec2 PICTURE_SIZE{440.0f, 160.0f};
constexpr glm::vec2 BUTTON_SIZE{460.0f, 56.0f};
constexpr float BORDER = 3.0f;
constexpr float RADIUS = 12.0f;
constexpr float SHADOW_ALPHA = 0.23f;
constexpr float SHADOW_SIZE = 6.0f;
constexpr float MARGIN = 9.0f;
constexpr int SPACING = 6;

// Upper case for ASCII letters and the "ă" of "ARENĂ"; other letters stay as written.
std::string upper(const std::string& text) {
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // The letter takes two bytes in UTF-8, so two are compared and the extra increment skips
        // the second. At the last byte compare looks only at what is left and cannot match.
        if (text.compare(i, 2, "ă") == 0) {
            result += "Ă";
            ++i;
        } else {
            // The cast matters: toupper is undefined for the negative values a plain char can have
            // in multi-byte letters.
            result += static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
        }
    }
    return result;
}

bool holds(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

engine::TextureRect* picture(engine::Node* parent, const std::string& path) {
    auto* image = parent->add_new<engine::TextureRect>("Picture");
    const std::filesystem::path file = engine::asset_path(path);
    // Without a file the node is still made and given its minimum size, so the card keeps its
    // layout.
    if (!path.empty() && std::filesystem::is_regular_file(file)) {
        image->set_texture(engine::Texture2D::load(file));
    }
    image->set_expand_mode(engine::ExpandMode::IgnoreSize);
    image->stretch_mode = engine::StretchMode::KeepAspectCentered;
    image->mouse_filter = engine::MouseFilter::Ignore;
    image->set_custom_minimum_size(PICTURE_SIZE);
    return image;
}

} // namespace

engine::Color card_color(const std::string& title, const std::string& path) {
    const std::string heading = upper(title);
    // Only the bare name counts: "arena/battle_2.png" gives "battle_2", so folder names do not
    // affect the colour. Unlike the title it is not upper-cased, hence the lower-case words it is
    // searched for.
    const std::string file = std::filesystem::path(path).stem().string();
    if (holds(heading, "OBBY")) {
        return engine::Color::hex("46baff");
    }
    // Tested before the arena words, so "Escape Arena" turns violet, not red.
    if (holds(heading, "ESCAPE")) {
        return engine::Color::hex("bc72ff");
    }
    if (holds(heading, "ARENA") || holds(heading, "ARENĂ") || holds(file, "arena") || holds(file, "battle")) {
        return engine::Color::hex("ff4968");
    }
    return engine::Color::white();
}

void card(QNUI& ui, const std::string& title, const std::string& path, std::function<void()> action) {
    engine::VBoxContainer* body = ui.body.get();
    // With no modal body nothing is built and the action is dropped.
    if (body == nullptr) {
        return;
    }
    const engine::Color colour = card_color(title, path);
    auto* frame = body->add_new<engine::PanelContainer>("ModeCard");
    std::shared_ptr<engine::StyleBoxFlat> look = QNUI::style(engine::Color::hex("122a36"), colour, RADIUS);
    look->set_border_width_all(BORDER);
    look->shadow_color = engine::Color{colour.r, colour.g, colour.b, SHADOW_ALPHA};
    look->shadow_size = SHADOW_SIZE;
    look->set_content_margin_all(MARGIN);
    frame->add_theme_stylebox_override("panel", look);
    auto* column = frame->add_new<engine::VBoxContainer>("Column");
    column->set_custom_minimum_size(BOX_SIZE);
    column->add_theme_constant_override("separation", SPACING);
    picture(column, path);
    ui.button(column, title, std::move(action), BUTTON_SIZE, true);
}

} // namespace QNV51Menu
