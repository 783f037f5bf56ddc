// Text labels.
#include "engine/ui/label.h"

#include <algorithm>
#include <cmath>

namespace engine {

Label::Label(std::string name, std::string text) : Control(std::move(name)), text_(std::move(text)) {
    // Overrides the Control setting, so a label over a button lets pointer events through unless
    // the owner changes it.
    mouse_filter = MouseFilter::Ignore;
}

void Label::set_text(std::string text) {
    // Unchanged text keeps the broken lines and causes no layout or redraw, so calling this every
    // frame with the same string is cheap.
    if (text == text_) {
        return;
    }
    text_ = std::move(text);
    lines_.valid = false;
    update_minimum_size();
    queue_redraw();
}

void Label::set_horizontal_alignment(HorizontalAlignment a) {
    horizontal_alignment = a;
    queue_redraw();
}

void Label::set_vertical_alignment(VerticalAlignment a) {
    vertical_alignment = a;
    queue_redraw();
}

void Label::set_autowrap_mode(AutowrapMode mode) {
    autowrap_ = mode;
    lines_.valid = false;
    update_minimum_size();
}

void Label::set_clip_text(bool on) {
    clip_text_ = on;
    update_minimum_size();
}

float Label::get_line_height() {
    const auto font = get_theme_font();
    return font ? font->get_height(get_theme_font_size()) : 0.0f;
}

const std::vector<TextLine>& Label::lines_for(float width) {
    return lines_for(width, get_theme_font(), get_theme_font_size());
}

// Breaks the text again only when width, font or size differ from the last call. The text and the
// wrap mode are not compared, so whatever changes them must clear lines_.valid. The returned
// reference points into the cache, and a later call with other arguments replaces its contents.
const std::vector<TextLine>& Label::lines_for(float width, std::shared_ptr<const Font> font, int size) {
    if (!lines_.valid || lines_.width != width || lines_.font != font || lines_.size != size) {
        lines_.lines = font ? font->break_lines(text_, size, width, autowrap_) : std::vector<TextLine>();
        lines_.width = width;
        // The font is moved from here, so this has to stay below break_lines(), which still uses
        // it.
        lines_.font = std::move(font);
        lines_.size = size;
        lines_.valid = true;
    }
    return lines_.lines;
}

std::vector<std::string> Label::get_lines() {
    std::vector<std::string> out;
    for (const TextLine& l : lines_for(get_size().x)) {
        out.emplace_back(text_.substr(l.begin, l.end - l.begin));
    }
    return out;
}

int Label::get_line_count() {
    return static_cast<int>(lines_for(get_size().x).size());
}

glm::vec2 Label::get_minimum_size() {
    const auto font = get_theme_font();
    const glm::vec2 style = get_theme_stylebox("normal")->get_minimum_size();
    if (!font) {
        return style;
    }
    const int size = get_theme_font_size();
    const float line = font->get_height(size);
    if (autowrap_ != AutowrapMode::Off) {
        // As wide as the parent makes it; as tall as the lines at the current width (one line before then).
        const float width = wrap_width_ - style.x;
        const size_t count = width > 0.0f ? lines_for(width).size() : 1;
        return style + glm::vec2(0.0f, line * static_cast<float>(std::max<size_t>(1, count)));
    }
    // Without wrapping the width does not matter; 0 is passed here and in draw_self() so both
    // share one cache entry.
    const auto& lines = lines_for(0.0f);
    float widest = 0.0f;
    for (const TextLine& l : lines) {
        widest = std::max(widest, l.width);
    }
    // At least one line is counted, so a label with no lines keeps its height.
    const float height = line * static_cast<float>(std::max<size_t>(1, lines.size()));
    // The width is rounded up so that a fraction is not lost: 41.3 asks for 42.
    return style + glm::vec2(clip_text_ ? 0.0f : std::ceil(widest), clip_text_ ? line : height);
}

void Label::_size_changing(glm::vec2 from, glm::vec2 to) {
    // Only a new width can change the wrapping. Ignoring height changes also keeps the taller or
    // shorter size that results from this layout from asking for another one.
    if (autowrap_ != AutowrapMode::Off && from.x != to.x) {
        wrap_width_ = to.x;
        invalidate_minimum_size();
        queue_layout();
    }
}

void Label::draw_self(Canvas& canvas) {
    const auto font = get_theme_font();
    const glm::vec2 size = get_size();
    const auto style = get_theme_stylebox("normal");
    style->draw(canvas, Rect2(glm::vec2(0.0f), size));
    if (font && !text_.empty()) {
        const int font_size = get_theme_font_size();
        const Color color = get_theme_color("font_color");
        const Color outline_color = get_theme_color("font_outline_color");
        const int outline = get_theme_constant("outline_size");
        const Rect2 inner = style->content_rect(Rect2(glm::vec2(0.0f), size));
        const auto& lines = lines_for(autowrap_ != AutowrapMode::Off ? inner.size.x : 0.0f, font, font_size);
        const float line = font->get_height(font_size);
        const float ascent = font->get_ascent(font_size);
        const float total = line * static_cast<float>(lines.size());
        float y = inner.position.y;
        if (vertical_alignment == VerticalAlignment::Center) {
            // With an inner height of 50 and two lines of 20 the text starts 5 down. Text taller
            // than the space gives a negative offset and sticks out at both ends.
            y += std::floor((inner.size.y - total) * 0.5f);
        } else if (vertical_alignment == VerticalAlignment::Bottom) {
            y += inner.size.y - total;
        }
        if (clip_text_) {
            canvas.push_clip(Rect2(glm::vec2(0.0f), size));
        }
        // One shaping cache per line, matched by index.
        shaped_.resize(lines.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            const TextLine& l = lines[i];
            // draw_string() is given the baseline, hence the ascent added to the line's top.
            canvas.draw_string(shaped_[i], font, glm::vec2(inner.position.x, y + ascent),
                               std::string_view(text_).substr(l.begin, l.end - l.begin), horizontal_alignment,
                               inner.size.x, font_size, color, outline, outline_color);
            y += line;
        }
        if (clip_text_) {
            canvas.pop_clip();
        }
    }
    Control::draw_self(canvas);
}

} // namespace engine
