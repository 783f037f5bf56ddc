// Number boxes.
#include "engine/ui/spin_box.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace engine {

// Couples a Range to a text field in both directions: submitted text goes through submit to
// set_value, and value_changed writes the formatted value back through show_value. The prefix and
// suffix exist only in the text, so changing them just rewrites it.
SpinBox::SpinBox(std::string name) : Range(std::move(name)) {
    set_step(1.0);
    auto* field = add_new<LineEdit>("Text");
    field->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    field->text_submitted.connect([this](const std::string& typed) { submit(typed); });
    text_ = field;
    value_changed.connect([this](double) { show_value(); });
    show_value();
}

void SpinBox::set_prefix(std::string prefix) {
    prefix_ = std::move(prefix);
    show_value();
}

void SpinBox::set_suffix(std::string suffix) {
    suffix_ = std::move(suffix);
    show_value();
}

void SpinBox::set_editable(bool on) {
    editable_ = on;
    if (LineEdit* field = text_.get()) {
        field->editable = on;
    }
}

glm::vec2 SpinBox::get_minimum_size() {
    LineEdit* field = text_.get();
    return field != nullptr ? field->get_combined_minimum_size() : glm::vec2(0.0f);
}

void SpinBox::show_value() {
    LineEdit* field = text_.get();
    // The field is held by a NodeRef, so each use checks that it is still there.
    if (field == nullptr) {
        return;
    }
    char number[64];
    const double value = get_value();
    if (value == std::floor(value)) {
        // Whole numbers avoid %g, which would show 1000000 as 1e+06.
        std::snprintf(number, sizeof number, "%.0f", value);
    } else {
        std::snprintf(number, sizeof number, "%g", value);
    }
    field->set_text(prefix_ + number + suffix_);
}

// The typed text may keep the prefix and suffix; anything that is not a number leaves the value as it was.
void SpinBox::submit(const std::string& typed) {
    std::string text = typed;
    if (!prefix_.empty() && text.starts_with(prefix_)) {
        text.erase(0, prefix_.size());
    }
    if (!suffix_.empty() && text.ends_with(suffix_)) {
        text.erase(text.size() - suffix_.size());
    }
    char* end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    // strtod leaves end at the start when it reads no number. It also accepts "inf" and "nan",
    // which set_value would turn into the minimum.
    if (editable_ && end != text.c_str() && std::isfinite(number)) {
        set_value(number);
    }
    // Needed even after set_value, which emits nothing when the value is unchanged: rejected or
    // clamped text must still be replaced.
    show_value();
}

} // namespace engine
