// A value between a minimum and a maximum, snapped to a step; progress bars and sliders are ranges.
#pragma once

#include "engine/ui/control.h"

namespace engine {

class Range : public Control {
public:
    explicit Range(std::string name);
    NODE_CLASS(Range)

    double get_min() const { return min_; }
    double get_max() const { return max_; }
    double get_value() const { return value_; }
    double get_step() const { return step_; }
    void set_min(double v);
    void set_max(double v);
    // Clamped to min..max and snapped to the step (a step of 0 leaves it as given); emits value_changed when
    // the stored value changes.
    void set_value(double v);
    void set_step(double v);
    // (value − min) / (max − min), 0 when the range is empty.
    double get_as_ratio() const;

    Signal<double> value_changed;

private:
    double clamped(double v) const;
    double min_ = 0.0;
    double max_ = 100.0;
    double step_ = 0.01;
    double value_ = 0.0;
};

} // namespace engine
