// Style box margins and the flat box's drawing.
#include "engine/ui/style_box.h"

#include "engine/ui/canvas.h"

namespace engine {

// Resolves the margins of a style box and derives its minimum size and content rectangle from
// them.
float StyleBox::get_margin(Side side) const {
    return content_margin[side] >= 0.0f ? content_margin[side] : default_margin(side);
}

glm::vec2 StyleBox::get_minimum_size() const {
    return {get_margin(SIDE_LEFT) + get_margin(SIDE_RIGHT), get_margin(SIDE_TOP) + get_margin(SIDE_BOTTOM)};
}

Rect2 StyleBox::content_rect(const Rect2& rect) const {
    const glm::vec2 top_left(get_margin(SIDE_LEFT), get_margin(SIDE_TOP));
    // A box smaller than its margins leaves a content size of 0, not a negative one. Margins of 8
    // and 4 turn 100 by 40 into 84 by 32.
    return {rect.position + top_left, glm::max(rect.size - get_minimum_size(), glm::vec2(0.0f))};
}

void StyleBoxFlat::draw(Canvas& canvas, const Rect2& rect) const {
    canvas.draw_style_box(*this, rect);
}

} // namespace engine
