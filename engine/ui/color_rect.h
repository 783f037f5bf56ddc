// A rectangle of one colour.
#pragma once

#include "engine/ui/control.h"

namespace engine {

class ColorRect : public Control {
public:
    explicit ColorRect(std::string name = "", Color c = Color::white());
    CONTROL_CLASS(ColorRect)

    Color color = Color::white();
    void draw_self(Canvas& canvas) override;
};

} // namespace engine
