// QNV49Quantity — a touch stepper wrapped in place around a number box: large "−" and "+" buttons that step
// once on a press and repeat while held, and a chooser of the step (1, 10, 100, 1000). The box becomes
// read-only, so its value changes only through the buttons, never beyond the box's own bounds.
#pragma once

#include "engine/core/input_event.h"
#include "engine/ui/box_container.h"
#include "engine/ui/spin_box.h"

namespace engine {
class Button;
class OptionButton;
} // namespace engine

class QNV49Quantity : public engine::HBoxContainer {
    BEHAVIOUR_CLASS(QNV49Quantity, engine::HBoxContainer)

    static constexpr double FIRST_REPEAT = 0.45;
    static constexpr double REPEAT = 0.08;
    // The prefix of the asking-price box, which starts on the step of 10.
    static constexpr const char* ASKING_PRICE = "Asking price: ";

    engine::NodeRef<engine::SpinBox> spin;
    engine::NodeRef<engine::Button> minus;
    engine::NodeRef<engine::Button> plus;
    engine::NodeRef<engine::OptionButton> chooser;
    // The box's editable flag when it was wrapped.
    bool enabled = true;
    // The held button's sign, 0 for none.
    int direction = 0;
    // Seconds since the press or the last repeat.
    double elapsed = 0.0;
    double step_size = 1.0;

    // Takes the box out of its parent and puts the stepper row, holding it, at the box's place.
    static QNV49Quantity* attach(engine::SpinBox& box);
    void setup(engine::SpinBox& box);
    // value = clamp(value + sign × step, min, max), only while the box exists and the row is enabled.
    void step(int sign);
    void hold(int sign);
    void let_go();

protected:
    void _process(double delta) override;

private:
    engine::Button* add_button(const char* text, int sign);
    void add_chooser();
};
