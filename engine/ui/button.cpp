// Buttons with a caption and an icon.
#include "engine/ui/button.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Draws a caption and an icon on top of the press handling it inherits. The draw mode picks both
// the style box and the font colour, while the minimum size comes from text, icon and the normal
// style. Drawing goes from background to focus frame, icon and then text, with the icon taking its
// room from the left of the text area. Changes to text, icon or clipping ask for a new minimum
// size, because each can alter it.
Button::Button(std::string name, std::string text) : BaseButton(std::move(name)), text_(std::move(text)) {}

void Button::set_text(std::string text) {
    if (text == text_) {
        return;
    }
    text_ = std::move(text);
    update_minimum_size();
    queue_redraw();
}

void Button::set_icon(std::shared_ptr<Texture2D> icon) {
    icon_ = std::move(icon);
    update_minimum_size();
}

void Button::set_clip_text(bool on) {
    clip_text_ = on;
    update_minimum_size();
}

std::shared_ptr<const StyleBox> Button::current_style() {
    switch (get_draw_mode()) {
    case DrawMode::Disabled:
        return get_theme_stylebox("disabled");
    case DrawMode::Pressed:
    // Hovering does not change the box of a pressed button; only the font colour tells the two
    // modes apart.
    case DrawMode::HoverPressed:
        return get_theme_stylebox("pressed");
    case DrawMode::Hover:
        return get_theme_stylebox("hover");
    case DrawMode::Normal:
        break;
    }
    return get_theme_stylebox("normal");
}

Color Button::current_font_color() {
    switch (get_draw_mode()) {
    case DrawMode::Disabled:
        return get_theme_color("font_disabled_color");
    case DrawMode::Pressed:
        return get_theme_color("font_pressed_color");
    case DrawMode::HoverPressed:
        return get_theme_color("font_hover_pressed_color");
    case DrawMode::Hover:
        return get_theme_color("font_hover_color");
    case DrawMode::Normal:
        break;
    }
    return get_theme_color("font_color");
}

glm::vec2 Button::get_minimum_size() {
    const auto font = get_theme_font();
    const int size = get_theme_font_size();
    glm::vec2 content(0.0f);
    if (font && !text_.empty()) {
        content = font->get_string_size(text_, size);
        // Clipped text asks for no width, so the button may become narrower than its caption, but
        // it still reserves the line height. Otherwise the width is rounded up so that a fraction
        // of a pixel is not lost.
        content.x = clip_text_ ? 0.0f : std::ceil(content.x);
    } else if (font) {
        // An empty caption still reserves one line, so a button keeps its height when its text is
        // cleared.
        content.y = font->get_height(size);
    }
    // An expanding icon is scaled to the button when drawn, so it adds nothing to the minimum.
    if (icon_ && !expand_icon) {
        const float gap = text_.empty() ? 0.0f : static_cast<float>(get_theme_constant("h_separation"));
        content.x += static_cast<float>(icon_->width()) + gap;
        content.y = std::max(content.y, static_cast<float>(icon_->height()));
    }
    // Measured with the normal style in every draw mode, so hovering or pressing does not change
    // the minimum size.
    return content + get_theme_stylebox("normal")->get_minimum_size();
}

void Button::draw_self(Canvas& canvas) {
    const glm::vec2 size = get_size();
    const Rect2 whole(glm::vec2(0.0f), size);
    const auto style = current_style();
    if (!flat) {
        style->draw(canvas, whole);
    }
    if (has_focus()) {
        get_theme_stylebox("focus")->draw(canvas, whole);
    }
    // Taken from the style even when flat skips drawing it, so the content keeps the same margins.
    const Rect2 inner = style->content_rect(whole);
    float text_left = inner.position.x;
    float text_width = inner.size.x;
    if (icon_) {
        glm::vec2 icon_size(static_cast<float>(icon_->width()), static_cast<float>(icon_->height()));
        // Scales to the full inner height and keeps the proportions: a 32x16 icon in a height of
        // 24 becomes 48x24. The height test avoids a division by zero.
        if (expand_icon && icon_size.y > 0.0f) {
            icon_size *= inner.size.y / icon_size.y;
        }
        const float x =
            text_.empty() ? inner.position.x + std::floor((inner.size.x - icon_size.x) * 0.5f) : inner.position.x;
        const float y = inner.position.y + std::floor((inner.size.y - icon_size.y) * 0.5f);
        const Color tint = is_disabled() ? Color(1, 1, 1, 0.4f) : Color::white();
        canvas.draw_texture_rect(icon_, Rect2(x, y, icon_size.x, icon_size.y), tint);
        const float used = icon_size.x + static_cast<float>(get_theme_constant("h_separation"));
        text_left += used;
        text_width -= used;
    }
    const auto font = get_theme_font();
    if (font && !text_.empty()) {
        const int font_size = get_theme_font_size();
        // Centres the line box, then steps down to the baseline: inner top 4, inner height 24,
        // font height 18 and ascent 14 give 4 + 3 + 14 = 21.
        const float baseline = inner.position.y + std::floor((inner.size.y - font->get_height(font_size)) * 0.5f) +
                               font->get_ascent(font_size);
        // Only the caption is clipped, as the icon is already drawn. The pop below tests the same
        // flag, so pushes and pops stay paired.
        if (clip_text_) {
            canvas.push_clip(inner);
        }
        canvas.draw_string(shaped_, font, glm::vec2(text_left, baseline), text_, alignment, text_width, font_size,
                           current_font_color(), get_theme_constant("outline_size"),
                           get_theme_color("font_outline_color"));
        if (clip_text_) {
            canvas.pop_clip();
        }
    }
    Control::draw_self(canvas);
}

uint64_t Button::layout_fingerprint() const {
    // expand_icon decides whether the icon counts in the minimum size, so a change to it has to
    // alter the fingerprint.
    return mix(BaseButton::layout_fingerprint(), static_cast<uint64_t>(expand_icon));
}

} // namespace engine
