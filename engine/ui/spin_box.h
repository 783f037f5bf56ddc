// A number box: a range shown as prefix + value + suffix in a one-line text field that fills the box. Typing a
// number and submitting it sets the value (clamped and snapped by the range); a box that is not editable keeps
// its text field read-only.
#pragma once

#include <string>

#include "engine/ui/line_edit.h"
#include "engine/ui/range.h"

namespace engine {

class SpinBox : public Range {
public:
    explicit SpinBox(std::string name = "");
    CONTROL_CLASS(SpinBox)

    const std::string& get_prefix() const { return prefix_; }
    void set_prefix(std::string prefix);
    const std::string& get_suffix() const { return suffix_; }
    void set_suffix(std::string suffix);
    bool is_editable() const { return editable_; }
    void set_editable(bool on);
    LineEdit* get_line_edit() const { return text_.get(); }

    glm::vec2 get_minimum_size() override;

private:
    void show_value();
    void submit(const std::string& typed);
    std::string prefix_;
    std::string suffix_;
    bool editable_ = true;
    NodeRef<LineEdit> text_;
};

} // namespace engine
