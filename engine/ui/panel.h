// A background drawn with the style box "panel"; it places nothing.
#pragma once

#include "engine/ui/control.h"

namespace engine {

class Panel : public Control {
public:
    explicit Panel(std::string name = "");
    CONTROL_CLASS(Panel)

    void draw_self(Canvas& canvas) override;
};

} // namespace engine
