// Children fill the container less the theme constants "margin_left", "margin_top", "margin_right" and
// "margin_bottom".
#pragma once

#include "engine/ui/container.h"

namespace engine {

class MarginContainer : public Container {
public:
    explicit MarginContainer(std::string name = "");
    CONTROL_CLASS(MarginContainer)

    // Sets all four margin constants as overrides.
    void set_margins(int left, int top, int right, int bottom);
    glm::vec2 get_minimum_size() override;

protected:
    void _sort_children() override;
};

} // namespace engine
