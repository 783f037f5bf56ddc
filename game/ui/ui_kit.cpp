// QNUI — the widget kit every menu is built with, and the one modal frame.
#include "game/ui/ui.h"

#include <algorithm>
#include <cctype>

#include "engine/core/assets.h"
#include "engine/core/scene_tree.h"
#include "engine/image/texture.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/label.h"
#include "engine/ui/panel.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/progress_bar.h"
#include "engine/ui/scroll_container.h"
#include "engine/ui/style_box.h"
#include "engine/ui/texture_rect.h"
#include "game/core/game.h"
#include "game/core/localization.h"
#include "game/core/v73_platform.h"
#include "game/items/economy_visuals.h"
#include "game/items/v15_equipment.h"
#include "game/player/player.h"
#include "game/ui/item_preview.h"
#include "game/world/v47_rifts.h"
#include "game/world/world.h"

// With a Localization present, the text goes through it whatever the node is. Without one, labels
// and buttons get the text as given, and other nodes are left alone.
void QNUI::show_text(engine::Node* node, const std::string& text) {
    if (node == nullptr) {
        return;
    }
    if (Localization* localization = engine::find<Localization>()) {
        localization->set_text(node, text);
    } else if (auto* line = dynamic_cast<engine::Label*>(node)) {
        line->set_text(text);
    } else if (auto* press = dynamic_cast<engine::Button*>(node)) {
        press->set_text(text);
    }
}

std::shared_ptr<engine::StyleBoxFlat> QNUI::style(const engine::Color& colour, const engine::Color& border,
                                                  float radius) {
    auto box = std::make_shared<engine::StyleBoxFlat>();
    box->bg_color = colour;
    box->border_color = border;
    // A border colour with zero alpha also means no border width, so callers leave a border out by
    // passing a transparent colour.
    box->set_border_width_all(border.a > 0.0f ? 1.0f : 0.0f);
    box->set_corner_radius_all(radius);
    box->content_margin = {16.0f, 10.0f, 16.0f, 10.0f};
    return box;
}

engine::Label* QNUI::label(engine::Node* parent, const std::string& text, int font_size, const engine::Color& colour) {
    auto* line = parent->add_new<engine::Label>();
    show_text(line, text);
    // Labels come out one unit larger than asked: a font_size of 17 is set as 18.
    line->add_theme_font_size_override("font_size", font_size + 1);
    line->add_theme_color_override("font_color", colour);
    line->mouse_filter = engine::MouseFilter::Ignore;
    // Inside a container the label takes the free width and wraps. Elsewhere it stays on the lines
    // it was given, and the caller sets its rectangle, as fixed_label does.
    if (dynamic_cast<engine::Container*>(parent) != nullptr) {
        line->set_autowrap_mode(engine::AutowrapMode::Word);
        line->size_flags_horizontal = engine::SIZE_EXPAND_FILL;
    }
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
    press->tooltip_text = text;
    const float root_width = root ? root->get_size().x : minimum.x;
    // Keeps a wide button within a narrow screen: a minimum of 420 on a root of 400 becomes 304,
    // since 96 units are left free. The limit itself never falls below 120, and the height is not
    // changed.
    press->set_custom_minimum_size({std::min(minimum.x, std::max(120.0f, root_width - 96.0f)), minimum.y});
    // The width may have been cut below what the caption needs; the tooltip still holds the whole
    // text.
    press->set_clip_text(true);
    press->focus_mode = engine::FocusMode::None;
    // Which of the two looks the button has, readable without comparing styles.
    press->set_meta("primary", primary);
    press->add_theme_font_size_override("font_size", 19);
    const engine::Color caption = primary ? INK : TEXT;
    press->add_theme_color_override("font_color", caption);
    press->add_theme_color_override("font_pressed_color", caption);
    press->add_theme_color_override("font_hover_color", TEXT);
    press->add_theme_color_override("font_hover_pressed_color", TEXT);
    press->add_theme_stylebox_override(
        "normal", primary ? style(ACCENT) : style(engine::Color::hex("233947"), engine::Color::hex("45616a")));
    press->add_theme_stylebox_override("hover", style(engine::Color::hex("395664"), ACCENT));
    press->add_theme_stylebox_override("pressed", style(engine::Color::hex("5baea8"), ACCENT));
    press->add_theme_stylebox_override("disabled", style(engine::Color::hex("26353e")));
    press->pressed.connect(press->life(), [this, action = std::move(action)] {
        // The sound comes before the action, which may close the menu this button is in.
        if (Game* g = game()) {
            g->sound("UI", -23.0);
        }
        // Calling an empty std::function throws, so a button made without an action only plays its
        // sound.
        if (action) {
            action();
        }
    });
    return press;
}

engine::Panel* QNUI::panel(engine::Node* parent, glm::vec2 position, glm::vec2 size) {
    auto* box = parent->add_new<engine::Panel>();
    box->mouse_filter = engine::MouseFilter::Ignore;
    box->add_theme_stylebox_override("panel", style({0.04f, 0.1f, 0.15f, 0.86f}, {0.5f, 0.8f, 0.8f, 0.2f}, 12.0f));
    set_rect(box, position, size);
    return box;
}

engine::ProgressBar* QNUI::bar(engine::Node* parent, glm::vec2 position, glm::vec2 size, const engine::Color& fill) {
    auto* meter = parent->add_new<engine::ProgressBar>();
    meter->show_percentage = false;
    // style gives its boxes content margins of 16 and 10; they are taken off here so that they add
    // nothing to a thin bar.
    auto flat = [](std::shared_ptr<engine::StyleBoxFlat> box) {
        box->set_content_margin_all(0.0f);
        return box;
    };
    meter->add_theme_stylebox_override("background", flat(style(engine::Color::hex("263d44"), {0, 0, 0, 0}, 3.0f)));
    meter->add_theme_stylebox_override("fill", flat(style(fill, {0, 0, 0, 0}, 3.0f)));
    set_rect(meter, position, size);
    // Containers settle their children at the end of the frame; the bar keeps its own size through that.
    call_deferred(
        [ref = engine::NodeRef<engine::ProgressBar>(meter), position, size] { set_rect(ref.get(), position, size); });
    return meter;
}

// Adds a framed row with picture, name and description to the open menu and returns the inner row,
// so the caller can append a button at its end. Null when no menu body exists.
engine::HBoxContainer* QNUI::item_row(const std::string& id, const std::string& name, const std::string& description) {
    engine::VBoxContainer* rows = body.get();
    if (rows == nullptr) {
        return nullptr;
    }
    auto* frame = rows->add_new<engine::PanelContainer>("ItemRow");
    frame->add_theme_stylebox_override("panel",
                                       style(engine::Color::hex("1d3440"), engine::Color::hex("34555e"), 10.0f));
    auto* row = frame->add_new<engine::HBoxContainer>();
    row->add_theme_constant_override("separation", 12);
    auto* preview = row->add_new<QNItemPreview>();
    preview->setup(id, 84.0f);
    auto* text = row->add_new<engine::VBoxContainer>();
    // The text column takes the width that the picture and any appended button leave over, but
    // keeps at least 110 units.
    text->size_flags_horizontal = engine::SIZE_EXPAND_FILL;
    text->set_custom_minimum_size({110.0f, 0.0f});
    label(text, name, 19);
    label(text, description, 15, MUTED);
    return row;
}

bool QNUI::large_menu(const std::string& id) {
    return id == "v16_profile" || id == "v19_equipment" || id == "v21_preview" || id == "arsenal" ||
           id == "v16_catalog";
}

// Finds the picture for an id by trying, in order, the v16 folder, the icons folder under a
// possibly replaced name, and the quest icon, which is returned without checking that it exists.
std::filesystem::path QNUI::icon_path(const std::string& requested) {
    const std::filesystem::path fallback = engine::asset_path("assets/ui/icons/quest.svg");
    // Ids reach the icon lookup from the server's profile (inventory keys, loot, looks).
    if (!QNItemPreview::plain_id(requested)) {
        // The id becomes part of file names below, so one that is not plain is turned away before
        // any path is built from it.
        return fallback;
    }
    std::string id = requested;
    if (const std::string slot = engine::text_field(engine::field(QNV15Equipment::catalog(), id), "slot");
        !slot.empty()) {
        // From here on the slot stands in for the item, so pieces of equipment with the same slot
        // share one picture.
        id = slot;
    }
    const std::filesystem::path own = engine::asset_path("assets/ui/v16/" + id + ".svg");
    if (std::filesystem::is_regular_file(own)) {
        return own;
    }
    if (const Game* g = engine::find<Game>()) {
        // Reached only when the v16 folder has no file. Weapons and armours can borrow the picture
        // of another id; an armour without a visual_alias keeps its own.
        if (engine::has_field(engine::field(g->data, "weapons"), id)) {
            id = QNEconomy::visual_weapon(g->data, id);
        } else if (const engine::Variant& armour = engine::field(engine::field(g->data, "armors"), id);
                   armour.is_object()) {
            id = engine::text_field(armour, "visual_alias", id);
        }
    }
    // An .svg is preferred when both kinds exist.
    for (const char* kind : {".svg", ".png"}) {
        const std::filesystem::path file = engine::asset_path("assets/ui/icons/" + id + kind);
        if (std::filesystem::is_regular_file(file)) {
            return file;
        }
    }
    return fallback;
}

// Cached under the id asked for, not the file found, so two ids that share a picture are loaded
// once each. The entry stays as first loaded, even if the data that icon_path consults changes
// later.
std::shared_ptr<engine::Texture2D> QNUI::icon_texture(const std::string& id) {
    if (auto known = icons.find(id); known != icons.end()) {
        return known->second;
    }
    std::shared_ptr<engine::Texture2D> texture = engine::Texture2D::load(icon_path(id));
    icons[id] = texture;
    return texture;
}

engine::TextureRect* QNUI::icon_control(engine::Node* parent, const std::string& id, glm::vec2 position,
                                        glm::vec2 size) {
    auto* image = parent->add_new<engine::TextureRect>();
    image->set_texture(icon_texture(id));
    image->set_expand_mode(engine::ExpandMode::IgnoreSize);
    image->stretch_mode = engine::StretchMode::KeepAspectCentered;
    image->mouse_filter = engine::MouseFilter::Ignore;
    set_rect(image, position, size);
    return image;
}

void QNUI::open_modal(const std::string& heading, const std::string& subtitle, const std::string& id) {
    // Has to come first: it lifts the pause, empties current_menu and drops the fingers, so the
    // lines below would be undone if it ran after them.
    clear_modal();
    if (Game* g = game()) {
        g->paused = true;
    }
    current_menu = id;
    engine::Control* surface_parent = root.get();
    if (surface_parent == nullptr) {
        return;
    }
    auto* surface = surface_parent->add_new<engine::Control>("Modal");
    surface->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
    surface->mouse_filter = engine::MouseFilter::Ignore;
    modal = surface;
    // The shade takes every pointer press, so nothing under the menu can be pressed.
    auto* shade = surface->add_new<engine::ColorRect>("Shade", engine::Color{0.015f, 0.04f, 0.07f, 0.8f});
    shade->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
    shade->mouse_filter = engine::MouseFilter::Stop;
    auto* frame = surface->add_new<engine::Panel>("Panel");
    frame->add_theme_stylebox_override("panel",
                                       style(engine::Color::hex("122a38"), engine::Color::hex("4c7c83"), 18.0f));
    const glm::vec2 area = surface_parent->get_size();
    // On an area of 1280 × 720 the frame is 910 × 672; on one 800 wide it is 760, leaving 20 units
    // free on each side.
    set_rect(frame, {20.0f, 24.0f}, {std::min(910.0f, area.x - 40.0f), area.y - 48.0f});
    modal_panel = frame;
    auto* column = frame->add_new<engine::VBoxContainer>("Column");
    column->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
    column->set_offset(engine::SIDE_LEFT, 16.0f);
    column->set_offset(engine::SIDE_TOP, 12.0f);
    column->set_offset(engine::SIDE_RIGHT, -16.0f);
    column->set_offset(engine::SIDE_BOTTOM, -12.0f);
    column->add_theme_constant_override("separation", 13);
    auto* header = column->add_new<engine::HBoxContainer>("Header");
    label(header, heading, 25);
    button(header, "ÎNCHIDE ×", [this] { clear_modal(); }, {115.0f, 47.0f});
    label(column, subtitle, 17, MUTED);
    auto* scroll = column->add_new<engine::ScrollContainer>("Scroll");
    // The header and subtitle keep their own height and the scroll area takes the rest, so the
    // close button stays in view however long the page is.
    scroll->size_flags_vertical = engine::SIZE_EXPAND_FILL;
    // With no sideways scrolling, the rows are held to the frame's width and long labels wrap.
    scroll->horizontal_scroll_mode = engine::ScrollMode::Disabled;
    auto* rows = scroll->add_new<engine::VBoxContainer>("Body");
    rows->size_flags_horizontal = engine::SIZE_EXPAND_FILL;
    rows->add_theme_constant_override("separation", 13);
    // Menu pages and item_row add their content here. Set last, so a body exists only once its
    // frame is complete.
    body = rows;
    layout_hud();
}

// Also runs with nothing open, since open_modal calls it to start clean; every handle is therefore
// tested before use.
void QNUI::clear_modal() {
    if (engine::Control* list = selection_overlay.get()) {
        list->hide();
        list->queue_free();
    }
    selection_overlay.reset();
    hide_screen_keyboard();
    // Freed at the end of the frame (its own close button may be the caller); hidden at once, so a menu opened
    // right after is the only one shown and pressed.
    if (engine::Control* open = modal.get()) {
        open->hide();
        open->queue_free();
    }
    // The old nodes live until the end of the frame, so the handles are dropped now: from here
    // menu_surface and item_row no longer see the closed menu.
    modal.reset();
    modal_panel.reset();
    body.reset();
    current_menu.clear();
    reset_touch();
    if (Game* g = game()) {
        auto* rifts = engine::find<V47Rifts>(get_tree());
        // Closing a menu resumes the game, except during a rift transition, which keeps it paused
        // until the transition is over.
        g->paused = rifts != nullptr && rifts->transition_in_progress;
    }
    attack_held = false;
    stick_id = -1;
    look_id = -1;
    if (QNPlayer* p = player()) {
        p->touch_move = glm::vec2(0.0f);
    }
}
