// Children inset by margins.
#include "engine/ui/margin_container.h"

#include <algorithm>

namespace engine {

MarginContainer::MarginContainer(std::string name) : Container(std::move(name)) {}

// The margins are stored only as theme overrides, so layout reads the same constants whether they
// come from here or from a theme.
void MarginContainer::set_margins(int left, int top, int right, int bottom) {
    add_theme_constant_override("margin_left", left);
    add_theme_constant_override("margin_top", top);
    add_theme_constant_override("margin_right", right);
    add_theme_constant_override("margin_bottom", bottom);
}

glm::vec2 MarginContainer::get_minimum_size() {
    glm::vec2 m(0.0f);
    for (Control* c : sorted_children()) {
        // Children share one rectangle, so the largest size counts, not the sum: 40x10 and 20x30
        // need 40x30, and margins of 5 all round make it 50x40.
        m = glm::max(m, c->get_combined_minimum_size());
    }
    return m + glm::vec2(get_theme_constant("margin_left") + get_theme_constant("margin_right"),
                         get_theme_constant("margin_top") + get_theme_constant("margin_bottom"));
}

void MarginContainer::_sort_children() {
    const glm::vec2 top_left(get_theme_constant("margin_left"), get_theme_constant("margin_top"));
    const glm::vec2 bottom_right(get_theme_constant("margin_right"), get_theme_constant("margin_bottom"));
    // Margins wider than the container leave an inner size of 0, not a negative one.
    const Rect2 inner(top_left, glm::max(get_size() - top_left - bottom_right, glm::vec2(0.0f)));
    for (Control* c : sorted_children()) {
        fit_child_in_rect(*c, inner);
    }
    sort_children.emit();
}

} // namespace engine
