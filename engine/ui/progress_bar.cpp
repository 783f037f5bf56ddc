// Progress bars.
#include "engine/ui/progress_bar.h"

#include <cmath>
#include <string>

namespace engine {

// Draws the background, then the fill, then the centred percentage, with the fill's width and the
// number both taken from get_as_ratio.
ProgressBar::ProgressBar(std::string name) : Range(std::move(name)) {}

glm::vec2 ProgressBar::get_minimum_size() {
    glm::vec2 m =
        glm::max(get_theme_stylebox("background")->get_minimum_size(), get_theme_stylebox("fill")->get_minimum_size());
    if (show_percentage) {
        if (const auto font = get_theme_font()) {
            // Measures the widest text the bar shows, not the current one, so the minimum size
            // stays the same while the value moves.
            const glm::vec2 text = font->get_string_size("100%", get_theme_font_size());
            m = glm::max(m, glm::vec2(std::ceil(text.x), text.y));
        }
    }
    return m;
}

Rect2 ProgressBar::fill_rect() {
    const glm::vec2 size = get_size();
    const float ratio = static_cast<float>(get_as_ratio());
    // Rounded to whole units: a width of 200 at a ratio of 0.333 gives 67.
    return {glm::vec2(0.0f), glm::vec2(std::round(size.x * ratio), size.y)};
}

void ProgressBar::draw_self(Canvas& canvas) {
    const glm::vec2 size = get_size();
    get_theme_stylebox("background")->draw(canvas, Rect2(glm::vec2(0.0f), size));
    const Rect2 fill = fill_rect();
    // Without this test an empty bar would still show a stub as wide as the fill's margins.
    if (fill.size.x > 0.0f) {
        // The fill keeps its rounded ends even when short: never narrower than its own margins.
        const auto style = get_theme_stylebox("fill");
        Rect2 r = fill;
        r.size.x = std::max(r.size.x, style->get_minimum_size().x);
        style->draw(canvas, r);
    }
    if (show_percentage) {
        if (const auto font = get_theme_font()) {
            const int font_size = get_theme_font_size();
            const std::string text = std::to_string(static_cast<int>(std::lround(get_as_ratio() * 100.0))) + "%";
            // Centres the line of text, then goes down to its baseline: height 24, font height 19
            // and ascent 15 give floor(2.5) + 15 = 17.
            const float baseline =
                std::floor((size.y - font->get_height(font_size)) * 0.5f) + font->get_ascent(font_size);
            canvas.draw_string(font, glm::vec2(0.0f, baseline), text, HorizontalAlignment::Center, size.x, font_size,
                               get_theme_color("font_color"));
        }
    }
    Control::draw_self(canvas);
}

uint64_t ProgressBar::layout_fingerprint() const {
    // show_percentage changes the minimum size and is a plain field with no setter, so its state
    // goes into the fingerprint.
    return mix(Range::layout_fingerprint(), static_cast<uint64_t>(show_percentage));
}

} // namespace engine
