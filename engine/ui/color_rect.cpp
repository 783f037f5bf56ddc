// Plain colour rectangles.
#include "engine/ui/color_rect.h"

namespace engine {

// Paints the control's whole rectangle in one colour, then lets Control run the custom drawing.
ColorRect::ColorRect(std::string name, Color c) : Control(std::move(name)), color(c) {}

void ColorRect::draw_self(Canvas& canvas) {
    canvas.draw_rect(Rect2(glm::vec2(0.0f), get_size()), color);
    Control::draw_self(canvas);
}

} // namespace engine
