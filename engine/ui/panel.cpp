// Panels.
#include "engine/ui/panel.h"

namespace engine {

Panel::Panel(std::string name) : Control(std::move(name)) {}

void Panel::draw_self(Canvas& canvas) {
    // Drawn first, so that whatever Control::draw_self() draws lands on top of the background.
    get_theme_stylebox("panel")->draw(canvas, Rect2(glm::vec2(0.0f), get_size()));
    Control::draw_self(canvas);
}

} // namespace engine
