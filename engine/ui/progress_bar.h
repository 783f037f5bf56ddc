// A bar filled by its value's share of the range: style boxes "background" and "fill", and the percentage
// as text unless switched off.
#pragma once

#include "engine/ui/range.h"

namespace engine {

class ProgressBar : public Range {
public:
    explicit ProgressBar(std::string name = "");
    CONTROL_CLASS(ProgressBar)

    bool show_percentage = true;
    // The filled part's rectangle in local units.
    Rect2 fill_rect();
    glm::vec2 get_minimum_size() override;
    void draw_self(Canvas& canvas) override;

protected:
    uint64_t layout_fingerprint() const override;
};

} // namespace engine
