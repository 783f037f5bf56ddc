// Ranges.
#include "engine/ui/range.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Keeps a value inside its bounds: a change of minimum, maximum or step sends the stored value
// through set_value again, which emits only when the result differs.
Range::Range(std::string name) : Control(std::move(name)) {}

double Range::clamped(double v) const {
    if (!std::isfinite(v)) {
        v = min_;
    }
    if (step_ > 0.0) {
        // Steps count from min_, and clamping comes last: with 0..10 and step 4, 10 snaps to 12
        // and is cut back to 10.
        v = min_ + std::round((v - min_) / step_) * step_;
    }
    // std::clamp needs ordered bounds; if min_ is above max_, the value becomes min_.
    return std::clamp(v, min_, std::max(min_, max_));
}

void Range::set_min(double v) {
    if (std::isfinite(v)) {
        min_ = v;
        set_value(value_);
        queue_redraw();
    }
}

void Range::set_max(double v) {
    if (std::isfinite(v)) {
        max_ = v;
        set_value(value_);
        queue_redraw();
    }
}

void Range::set_step(double v) {
    if (std::isfinite(v) && v >= 0.0) {
        step_ = v;
        set_value(value_);
    }
}

void Range::set_value(double v) {
    const double next = clamped(v);
    if (next == value_) {
        return;
    }
    value_ = next;
    queue_redraw();
    value_changed.emit(value_);
}

double Range::get_as_ratio() const {
    return max_ > min_ ? (value_ - min_) / (max_ - min_) : 0.0;
}

} // namespace engine
