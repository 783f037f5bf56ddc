// A framed container.
#include "engine/ui/panel_container.h"

namespace engine {

// Gives its children the content rectangle of the style box "panel" and draws that box behind
// them. The minimum size is the largest child minimum plus the box's margins, the same margins
// _sort_children takes off again.
PanelContainer::PanelContainer(std::string name) : Container(std::move(name)) {
    // A visible frame takes the pointer, like a panel.
    mouse_filter = MouseFilter::Stop;
}

glm::vec2 PanelContainer::get_minimum_size() {
    glm::vec2 m(0.0f);
    for (Control* c : sorted_children()) {
        m = glm::max(m, c->get_combined_minimum_size());
    }
    return m + get_theme_stylebox("panel")->get_minimum_size();
}

void PanelContainer::_sort_children() {
    const Rect2 inner = get_theme_stylebox("panel")->content_rect(Rect2(glm::vec2(0.0f), get_size()));
    // The children share one rectangle, so they overlap instead of being placed side by side.
    for (Control* c : sorted_children()) {
        fit_child_in_rect(*c, inner);
    }
    sort_children.emit();
}

void PanelContainer::draw_self(Canvas& canvas) {
    get_theme_stylebox("panel")->draw(canvas, Rect2(glm::vec2(0.0f), get_size()));
    Control::draw_self(canvas);
}

} // namespace engine
