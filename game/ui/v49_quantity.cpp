// QNV49Quantity — the touch quantity stepper.
#include "game/ui/v49_quantity.h"

#include <array>
#include <memory>
#include <string>

#include "engine/ui/button.h"
#include "engine/ui/option_button.h"

namespace {

// Wraps an existing number box in a row of touch controls and drives its value from there. attach
// swaps the row into the box's place, setup locks the box and builds the two buttons, and
// add_chooser adds the step list. A press goes through hold, which steps once and records a
// direction; _process repeats the step while that direction is non-zero, and let_go clears it.
constexpr glm::vec2 BOX_SIZE{180.0f, 64.0f};
constexpr glm::vec2 BUTTON_SIZE{80.0f, 72.0f};
constexpr glm::vec2 CHOOSER_SIZE{110.0f, 54.0f};
constexpr int BOX_TEXT = 24;
constexpr int BUTTON_TEXT = 30;
constexpr std::array<int, 4> STEPS{1, 10, 100, 1000};

} // namespace

QNV49Quantity* QNV49Quantity::attach(engine::SpinBox& box) {
    engine::Node* parent = box.get_parent();
    if (parent == nullptr) {
        return nullptr;
    }
    // The index is read before the removal, because the box has no place in the parent afterwards;
    // the new row is then moved to it.
    const size_t place = box.get_index();
    std::unique_ptr<engine::Node> taken = parent->remove_child(&box);
    auto* row = parent->add_new<QNV49Quantity>();
    parent->move_child(row, place);
    row->add_child(std::move(taken));
    row->setup(box);
    row->add_chooser();
    return row;
}

void QNV49Quantity::setup(engine::SpinBox& box) {
    spin = &box;
    size_flags_horizontal = engine::SIZE_EXPAND_FILL;
    // Must be read before the box is locked below: the other way round it would be false for every
    // box and both buttons would be disabled.
    enabled = box.is_editable();
    box.set_editable(false);
    box.mouse_filter = engine::MouseFilter::Ignore;
    box.set_custom_minimum_size(BOX_SIZE);
    box.size_flags_horizontal = engine::SIZE_EXPAND_FILL;
    if (engine::LineEdit* field = box.get_line_edit()) {
        field->add_theme_font_size_override("font_size", BOX_TEXT);
        field->mouse_filter = engine::MouseFilter::Ignore;
    }
    // Skipped when attach has already moved the box into this row; it serves a direct call with a
    // box that still sits under another parent.
    if (box.get_parent() != this) {
        std::unique_ptr<engine::Node> taken = box.get_parent()->remove_child(&box);
        add_child(std::move(taken));
    }
    minus = add_button("−", -1);
    move_child(minus.get(), 0);
    plus = add_button("+", 1);
    move_child(plus.get(), box.get_index() + 1);
    set_process(true);
}

engine::Button* QNV49Quantity::add_button(const char* text, int sign) {
    auto* button = add_new<engine::Button>(sign < 0 ? "Minus" : "Plus");
    button->set_text(text);
    button->set_custom_minimum_size(BUTTON_SIZE);
    button->add_theme_font_size_override("font_size", BUTTON_TEXT);
    button->set_disabled(!enabled);
    button->button_down.connect([this, sign] { hold(sign); });
    button->button_up.connect([this] { let_go(); });
    button->mouse_exited.connect([this] { let_go(); });
    button->gui_input.connect([this, button](const engine::InputEvent& event) {
        const bool drag = event.kind == engine::InputKind::TouchDrag || event.kind == engine::InputKind::MouseMotion;
        if (drag && !button->has_point(event.position)) {
            let_go();
        }
    });
    return button;
}

void QNV49Quantity::add_chooser() {
    auto* steps = add_new<engine::OptionButton>("Step");
    steps->set_custom_minimum_size(CHOOSER_SIZE);
    for (const int amount : STEPS) {
        steps->add_item("± " + std::to_string(amount), amount);
    }
    const engine::SpinBox* box = spin.get();
    const bool asking_price = box != nullptr && box->get_prefix() == ASKING_PRICE;
    steps->select(asking_price ? 1 : 0);
    step_size = asking_price ? 10.0 : 1.0;
    // Each item's id is the amount itself, so the id of the chosen row is directly the new step.
    steps->item_selected.connect([this, steps](int index) { step_size = steps->get_item_id(index); });
    chooser = steps;
}

void QNV49Quantity::step(int sign) {
    engine::SpinBox* box = spin.get();
    if (box == nullptr || !enabled) {
        return;
    }
    // The box's range clamps the value to its bounds.
    box->set_value(box->get_value() + sign * step_size);
}

void QNV49Quantity::hold(int sign) {
    direction = sign;
    elapsed = 0.0;
    step(sign);
}

void QNV49Quantity::let_go() {
    direction = 0;
}

void QNV49Quantity::_process(double delta) {
    if (direction == 0) {
        return;
    }
    elapsed += delta;
    // A press sets elapsed to 0, so the first repeat comes after 0.45 s; taking off 0.08 leaves
    // about 0.37, and the next is due 0.08 s later. One frame makes at most one step, however long
    // it was.
    if (elapsed > FIRST_REPEAT) {
        step(direction);
        elapsed -= REPEAT;
    }
}
