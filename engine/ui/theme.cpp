// Theme tables and the engine's default look.
#include "engine/ui/theme.h"

#include <atomic>

namespace engine {

namespace {

// Stores theme values in one map per kind, keyed by name and control type, and builds the engine's
// default look. Setters go through put, which replaces an existing entry and then moves the shared
// generation counter; getters go through find_in and report a missing entry as an empty optional
// or a null pointer. The counter is shared by all themes, so a change to one of them moves it for
// everyone.
template <typename Map, typename T> void put(Map& map, const std::string& name, const std::string& type, T value) {
    map[{name, type}] = std::move(value);
    Theme::changed();
}

template <typename Map> auto find_in(const Map& map, const std::string& name, const std::string& type) {
    // The match is exact on both strings; there is no fallback to another type here. The result
    // points into the map, and the getters copy from it before returning.
    const auto it = map.find({name, type});
    return it == map.end() ? nullptr : &it->second;
}

std::shared_ptr<StyleBoxFlat> flat(const Color& fill, float margin_x, float margin_y, float radius = 3.0f) {
    auto s = std::make_shared<StyleBoxFlat>();
    s->bg_color = fill;
    s->set_corner_radius_all(radius);
    // In the order of Side: left, top, right, bottom. Being set explicitly, these margins replace
    // the border width as the default, even when they are 0.
    s->content_margin = {margin_x, margin_y, margin_x, margin_y};
    return s;
}

std::shared_ptr<StyleBoxFlat> bordered(const Color& fill, const Color& border, float margin_x, float margin_y) {
    auto s = flat(fill, margin_x, margin_y);
    s->border_color = border;
    // The border does not add to the margins: with margins 8 and 4 the minimum size stays 16 by 8,
    // as for a box from flat.
    s->set_border_width_all(2.0f);
    return s;
}

std::shared_ptr<Theme> make_default() {
    auto t = std::make_shared<Theme>();
    t->default_font = default_font();
    t->default_font_size = 16;
    const Color text(0.875f, 0.875f, 0.875f);
    const Color dark(0.1f, 0.1f, 0.1f, 0.6f);
    const Color accent(0.44f, 0.73f, 0.98f);

    t->set_color("font_color", "Label", Color::white());
    t->set_color("font_outline_color", "Label", Color::black());
    t->set_constant("outline_size", "Label", 0);

    // The button's boxes all use margins 8 and 4, so changing from one to another does not change
    // the room they need.
    t->set_stylebox("normal", "Button", flat(dark, 8, 4));
    t->set_stylebox("hover", "Button", flat(Color(0.225f, 0.225f, 0.225f, 0.6f), 8, 4));
    t->set_stylebox("pressed", "Button", flat(Color(0.0f, 0.0f, 0.0f, 0.6f), 8, 4));
    t->set_stylebox("disabled", "Button", flat(Color(0.1f, 0.1f, 0.1f, 0.3f), 8, 4));
    // The fill is fully transparent, so this box shows only its accent border.
    t->set_stylebox("focus", "Button", bordered(Color(0, 0, 0, 0), accent, 8, 4));
    t->set_color("font_color", "Button", text);
    t->set_color("font_hover_color", "Button", Color(0.95f, 0.95f, 0.95f));
    t->set_color("font_pressed_color", "Button", Color::white());
    t->set_color("font_hover_pressed_color", "Button", Color::white());
    t->set_color("font_disabled_color", "Button", text.with_alpha(0.5f));
    t->set_color("font_outline_color", "Button", Color::black());
    t->set_constant("outline_size", "Button", 0);
    t->set_constant("h_separation", "Button", 4);

    t->set_stylebox("panel", "Panel", flat(dark, 0, 0, 0));
    // With zero margins the content rectangle is the whole box, so children reach the edges of a
    // PanelContainer.
    t->set_stylebox("panel", "PanelContainer", flat(dark, 0, 0, 0));
    // Margins of 4 around a border of 2 leave 2 units between the border and the content.
    t->set_stylebox("panel", "PopupPanel", bordered(Color(0.13f, 0.13f, 0.13f, 0.95f), Color(0.3f, 0.3f, 0.3f), 4, 4));
    t->set_stylebox("panel", "TooltipPanel",
                    bordered(Color(0.1f, 0.1f, 0.1f, 0.92f), Color(0.35f, 0.35f, 0.35f), 6, 4));
    t->set_color("font_color", "TooltipLabel", text);
    t->set_font_size("font_size", "TooltipLabel", 14);

    t->set_stylebox("normal", "LineEdit", flat(dark, 8, 4));
    t->set_stylebox("focus", "LineEdit", bordered(dark, accent, 8, 4));
    t->set_stylebox("read_only", "LineEdit", flat(Color(0.1f, 0.1f, 0.1f, 0.3f), 8, 4));
    t->set_color("font_color", "LineEdit", text);
    t->set_color("font_placeholder_color", "LineEdit", text.with_alpha(0.6f));
    t->set_color("caret_color", "LineEdit", text.with_alpha(0.95f));

    t->set_stylebox("background", "ProgressBar", flat(dark, 0, 0, 3));
    // Zero margins mean that a short fill is not widened: ProgressBar takes the larger of its
    // width and 0.
    t->set_stylebox("fill", "ProgressBar", flat(accent, 0, 0, 3));
    t->set_color("font_color", "ProgressBar", text);

    t->set_constant("separation", "BoxContainer", 4);
    t->set_constant("h_separation", "GridContainer", 4);
    t->set_constant("v_separation", "GridContainer", 4);
    for (const char* side : {"margin_left", "margin_top", "margin_right", "margin_bottom"}) {
        t->set_constant(side, "MarginContainer", 0);
    }
    return t;
}

} // namespace

namespace {
// Starts at 1, so a stored 0 does not match it at first.
std::atomic<uint64_t> theme_generation{1};
} // namespace

uint64_t Theme::generation() {
    return theme_generation.load(std::memory_order_relaxed);
}

void Theme::changed() {
    // The atomic add loses no count when threads change themes together, but relaxed order does
    // not order the writes to the maps.
    theme_generation.fetch_add(1, std::memory_order_relaxed);
}

std::shared_ptr<const Theme> Theme::engine_default() {
    // Built once, on the first call, even if several threads arrive together. Building runs the
    // ordinary setters, so that call also moves the generation. make_default must not call
    // engine_default, which would enter this initialisation again.
    static const std::shared_ptr<const Theme> theme = make_default();
    return theme;
}

void Theme::set_color(const std::string& name, const std::string& type, const Color& c) {
    put(colors_, name, type, c);
}
void Theme::set_constant(const std::string& name, const std::string& type, int v) {
    put(constants_, name, type, v);
}
void Theme::set_font(const std::string& name, const std::string& type, std::shared_ptr<const Font> f) {
    put(fonts_, name, type, std::move(f));
}
void Theme::set_font_size(const std::string& name, const std::string& type, int size) {
    put(font_sizes_, name, type, size);
}
void Theme::set_stylebox(const std::string& name, const std::string& type, std::shared_ptr<const StyleBox> s) {
    // The theme shares the style box with its owner. Editing the box later does not pass through
    // put, so the generation moves only if Theme::changed is called.
    put(styles_, name, type, std::move(s));
}

std::optional<Color> Theme::color(const std::string& name, const std::string& type) const {
    const auto* v = find_in(colors_, name, type);
    return v ? std::optional<Color>(*v) : std::nullopt;
}
std::optional<int> Theme::constant(const std::string& name, const std::string& type) const {
    const auto* v = find_in(constants_, name, type);
    // The optional tells a stored 0, such as the default "outline_size", from a missing entry.
    return v ? std::optional<int>(*v) : std::nullopt;
}
std::shared_ptr<const Font> Theme::font(const std::string& name, const std::string& type) const {
    const auto* v = find_in(fonts_, name, type);
    return v ? *v : nullptr;
}
std::optional<int> Theme::font_size(const std::string& name, const std::string& type) const {
    const auto* v = find_in(font_sizes_, name, type);
    return v ? std::optional<int>(*v) : std::nullopt;
}
std::shared_ptr<const StyleBox> Theme::stylebox(const std::string& name, const std::string& type) const {
    const auto* v = find_in(styles_, name, type);
    // A stored null pointer and a missing entry look the same to the caller.
    return v ? *v : nullptr;
}

} // namespace engine
