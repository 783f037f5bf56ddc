// A container drawn with the style box "panel"; children fill its content rectangle.
#pragma once

#include "engine/ui/container.h"

namespace engine {

class PanelContainer : public Container {
public:
    explicit PanelContainer(std::string name = "");
    CONTROL_CLASS(PanelContainer)

    glm::vec2 get_minimum_size() override;
    void draw_self(Canvas& canvas) override;

protected:
    void _sort_children() override;
};

} // namespace engine
