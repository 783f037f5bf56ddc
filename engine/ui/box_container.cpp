// Rows and columns of controls.
#include "engine/ui/box_container.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Lays children out along one main axis, with these two helpers picking the main or cross
// component so that rows and columns share the same code. The minimum size is the sum of the
// children's minimums plus gaps on the main axis, and their largest on the cross axis. Sorting
// starts from those same minimums, hands spare room to expanding children, then places everyone in
// order. The alignment matters only when no child is left stretching.
float along(glm::vec2 v, bool vertical) {
    return vertical ? v.y : v.x;
}
float across(glm::vec2 v, bool vertical) {
    return vertical ? v.x : v.y;
}

} // namespace

BoxContainer::BoxContainer(std::string name, bool vertical) : Container(std::move(name)), vertical_(vertical) {}

glm::vec2 BoxContainer::get_minimum_size() {
    const auto children = sorted_children();
    const float separation = static_cast<float>(get_theme_constant("separation"));
    float main = 0.0f;
    float cross = 0.0f;
    for (Control* c : children) {
        const glm::vec2 m = c->get_combined_minimum_size();
        main += along(m, vertical_);
        cross = std::max(cross, across(m, vertical_));
    }
    // With no children, size() - 1 would wrap around to a huge unsigned number.
    if (!children.empty()) {
        main += separation * static_cast<float>(children.size() - 1);
    }
    return vertical_ ? glm::vec2(cross, main) : glm::vec2(main, cross);
}

void BoxContainer::_sort_children() {
    const auto children = sorted_children();
    if (children.empty()) {
        sort_children.emit();
        return;
    }
    const glm::vec2 size = get_size();
    const float separation = static_cast<float>(get_theme_constant("separation"));
    const float available = along(size, vertical_) - separation * static_cast<float>(children.size() - 1);

    std::vector<float> sizes(children.size());
    std::vector<bool> stretching(children.size());
    float fixed = 0.0f;
    float ratio_sum = 0.0f;
    for (size_t i = 0; i < children.size(); ++i) {
        // Every child starts at its minimum; expanding children whose ratios sum to 0 stay there,
        // since the sharing loop is then skipped.
        sizes[i] = along(children[i]->get_combined_minimum_size(), vertical_);
        const int flags = vertical_ ? children[i]->size_flags_vertical : children[i]->size_flags_horizontal;
        stretching[i] = (flags & SIZE_EXPAND) != 0;
        if (stretching[i]) {
            ratio_sum += std::max(0.0f, children[i]->size_flags_stretch_ratio);
        } else {
            fixed += sizes[i];
        }
    }
    // Expanding children share what the others leave by their ratios; one whose share is below its minimum
    // keeps the minimum and leaves the sharing, and the rest share again.
    bool changed = true;
    // With 100 pixels, no separation, equal ratios and minimums of 70 and 10, each share is 50.
    // The first child falls short, is fixed at 70 and leaves; the next pass gives the second all
    // of the remaining 30. Each repeat removes one child, so the loop ends.
    while (changed && ratio_sum > 0.0f) {
        changed = false;
        // When the fixed children already overflow the box the pool is 0, and expanding children
        // fall back to their minimums.
        const float pool = std::max(0.0f, available - fixed);
        for (size_t i = 0; i < children.size(); ++i) {
            if (!stretching[i]) {
                continue;
            }
            const float share = pool * std::max(0.0f, children[i]->size_flags_stretch_ratio) / ratio_sum;
            const float min = along(children[i]->get_combined_minimum_size(), vertical_);
            if (share < min) {
                stretching[i] = false;
                sizes[i] = min;
                fixed += min;
                ratio_sum -= std::max(0.0f, children[i]->size_flags_stretch_ratio);
                changed = true;
                // Pool and ratio sum have both changed, so shares already given in this pass are
                // out of date and the pass starts over.
                break;
            }
            sizes[i] = share;
        }
    }
    float used = separation * static_cast<float>(children.size() - 1);
    for (float s : sizes) {
        used += s;
    }
    float pos = 0.0f;
    // Tested after the sharing, so children that fell back to their minimum no longer count as
    // stretching.
    const bool any_stretch = std::any_of(stretching.begin(), stretching.end(), [](bool b) { return b; });
    if (!any_stretch) {
        const float spare = std::max(0.0f, along(size, vertical_) - used);
        pos = alignment == BoxAlignment::Center ? std::floor(spare * 0.5f)
              : alignment == BoxAlignment::End  ? spare
                                                : 0.0f;
    }
    for (size_t i = 0; i < children.size(); ++i) {
        // Rounding both edges, not the size, stops errors from adding up. Three children of 33.33
        // in 100 pixels get edges 0, 33, 67 and 100, so widths of 33, 34 and 33.
        const float extent = std::round(pos + sizes[i]) - std::round(pos);
        const Rect2 slot =
            vertical_ ? Rect2(0.0f, std::round(pos), size.x, extent) : Rect2(std::round(pos), 0.0f, extent, size.y);
        fit_child_in_rect(*children[i], slot);
        pos += sizes[i] + separation;
    }
    sort_children.emit();
}

uint64_t BoxContainer::layout_fingerprint() const {
    // The alignment is a public field with no setter to react to a change, so its value is mixed
    // in for a change to show in the fingerprint.
    return mix(Container::layout_fingerprint(), static_cast<uint64_t>(alignment));
}

} // namespace engine
