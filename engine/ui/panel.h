// A background drawn with the style box "panel"; it places nothing.
#pragma once

#include "engine/ui/control.h"

namespace engine {

class Panel : public Control {
public:
    explicit Panel(std::string name = "");
    std::string_view class_name() const override { return "Panel"; }
    std::string_view theme_type() const override { return "Panel"; }

    void draw_self(Canvas& canvas) override;
};

} // namespace engine
