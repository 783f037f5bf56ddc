// Grids of controls.
#include "engine/ui/grid_container.h"

#include <algorithm>
#include <cmath>

namespace engine {

GridContainer::GridContainer(std::string name) : Container(std::move(name)) {}

void GridContainer::set_columns(int columns) {
    // At least one column is kept, because measure() and _sort_children() divide by this count: 0
    // or a negative number becomes 1.
    columns_ = std::max(1, columns);
    invalidate_minimum_size();
    queue_layout();
}

GridContainer::Tracks GridContainer::measure() {
    const auto children = sorted_children();
    const size_t cols = static_cast<size_t>(columns_);
    // Rounded up, so a part-filled last row counts: 7 children in 3 columns give (7 + 2) / 3 = 3
    // rows.
    const size_t rows = (children.size() + cols - 1) / cols;
    Tracks t;
    // With fewer children than columns, just the columns in use get a track, so empty ones add
    // neither width nor separation: 2 children in 5 columns give 2 widths.
    t.widths.assign(std::min(cols, children.size()), 0.0f);
    t.heights.assign(rows, 0.0f);
    t.expand_columns.assign(t.widths.size(), false);
    t.expand_rows.assign(rows, false);
    for (size_t i = 0; i < children.size(); ++i) {
        const size_t col = i % cols;
        const size_t row = i / cols;
        const glm::vec2 m = children[i]->get_combined_minimum_size();
        t.widths[col] = std::max(t.widths[col], m.x);
        t.heights[row] = std::max(t.heights[row], m.y);
        // One expanding child makes its whole column expand, and likewise its row.
        t.expand_columns[col] = t.expand_columns[col] || (children[i]->size_flags_horizontal & SIZE_EXPAND) != 0;
        t.expand_rows[row] = t.expand_rows[row] || (children[i]->size_flags_vertical & SIZE_EXPAND) != 0;
    }
    return t;
}

glm::vec2 GridContainer::get_minimum_size() {
    const Tracks t = measure();
    const float hsep = static_cast<float>(get_theme_constant("h_separation"));
    const float vsep = static_cast<float>(get_theme_constant("v_separation"));
    glm::vec2 size(0.0f);
    for (float w : t.widths) {
        size.x += w;
    }
    for (float h : t.heights) {
        size.y += h;
    }
    // Separation goes between tracks, one less than their count. The floor of 1 keeps the unsigned
    // subtraction from wrapping when the grid is empty.
    size.x += hsep * static_cast<float>(std::max<size_t>(t.widths.size(), 1) - 1);
    size.y += vsep * static_cast<float>(std::max<size_t>(t.heights.size(), 1) - 1);
    return size;
}

void GridContainer::_sort_children() {
    const auto children = sorted_children();
    Tracks t = measure();
    const float hsep = static_cast<float>(get_theme_constant("h_separation"));
    const float vsep = static_cast<float>(get_theme_constant("v_separation"));
    const glm::vec2 min = get_minimum_size();
    // A grid smaller than its minimum has no spare room: tracks keep their minimum sizes and run
    // past its edge.
    const glm::vec2 spare = glm::max(get_size() - min, glm::vec2(0.0f));
    // Spare room goes in equal parts to the expanding columns and rows.
    const auto spread = [](std::vector<float>& tracks, const std::vector<bool>& expand, float extra) {
        const auto n = static_cast<float>(std::count(expand.begin(), expand.end(), true));
        // The test on n also keeps the division below from running with no expanding track. With
        // 30 extra and two expanding columns each grows by 15, whatever its width was.
        for (size_t i = 0; i < tracks.size() && n > 0.0f; ++i) {
            if (expand[i]) {
                tracks[i] += extra / n;
            }
        }
    };
    spread(t.widths, t.expand_columns, spare.x);
    spread(t.heights, t.expand_rows, spare.y);
    const size_t cols = static_cast<size_t>(columns_);
    glm::vec2 pos(0.0f);
    for (size_t i = 0; i < children.size(); ++i) {
        const size_t col = i % cols;
        const size_t row = i / cols;
        if (col == 0) {
            pos.x = 0.0f;
            if (row > 0) {
                pos.y += t.heights[row - 1] + vsep;
            }
        }
        // Only the placed rectangle is rounded. pos keeps its fractions, so rounding errors don't
        // add up along a row.
        fit_child_in_rect(*children[i], Rect2(std::round(pos.x), std::round(pos.y), std::round(t.widths[col]),
                                              std::round(t.heights[row])));
        pos.x += t.widths[col] + hsep;
    }
    sort_children.emit();
}

} // namespace engine
