// A grid of `columns` columns filled row by row, spaced by "h_separation" and "v_separation". A column is as
// wide as its widest child; expanding columns and rows share the spare room.
#pragma once

#include "engine/ui/container.h"

namespace engine {

class GridContainer : public Container {
public:
    explicit GridContainer(std::string name = "");
    CONTROL_CLASS(GridContainer)

    void set_columns(int columns);
    int columns() const { return columns_; }
    glm::vec2 get_minimum_size() override;

protected:
    void _sort_children() override;

private:
    struct Tracks {
        std::vector<float> widths;
        std::vector<float> heights;
        std::vector<bool> expand_columns;
        std::vector<bool> expand_rows;
    };
    Tracks measure();
    int columns_ = 1;
};

} // namespace engine
