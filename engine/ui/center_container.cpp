// Children centred at their minimum size.
#include "engine/ui/center_container.h"

#include <cmath>

namespace engine {

// Gives each visible child its minimum size and centres it, while asking for the largest child's
// size on each axis itself.
CenterContainer::CenterContainer(std::string name) : Container(std::move(name)) {}

glm::vec2 CenterContainer::get_minimum_size() {
    if (use_top_left) {
        return glm::vec2(0.0f);
    }
    glm::vec2 m(0.0f);
    for (Control* c : sorted_children()) {
        m = glm::max(m, c->get_combined_minimum_size());
    }
    return m;
}

void CenterContainer::_sort_children() {
    const glm::vec2 size = get_size();
    for (Control* c : sorted_children()) {
        const glm::vec2 m = c->get_combined_minimum_size();
        // In a width of 100 a child of 31 starts at 34. With use_top_left it starts at -15,
        // centred on the container's corner.
        const glm::vec2 at = use_top_left ? -glm::floor(m * 0.5f) : glm::floor((size - m) * 0.5f);
        fit_child_in_rect(*c, Rect2(at, m));
    }
    sort_children.emit();
}

uint64_t CenterContainer::layout_fingerprint() const {
    // Lets a direct write to use_top_left be noticed.
    return mix(Container::layout_fingerprint(), static_cast<uint64_t>(use_top_left));
}

} // namespace engine
