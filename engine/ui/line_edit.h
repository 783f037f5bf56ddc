// A one-line text field: typed text with a caret, a placeholder shown while it is empty, a length limit.
// Styles "normal", "focus", "read_only"; colours "font_color", "font_placeholder_color".
#pragma once

#include "engine/ui/control.h"

namespace engine {

class LineEdit : public Control {
public:
    explicit LineEdit(std::string name = "");
    CONTROL_CLASS(LineEdit)

    const std::string& get_text() const { return text_; }
    // Cut to max_length characters; moves the caret to the end. Emits nothing.
    void set_text(std::string text);
    std::string placeholder_text;
    void set_placeholder(std::string text);
    // In characters (code points); 0: no limit.
    int max_length = 0;
    bool editable = true;
    // Shown as "•" per character.
    bool secret = false;
    // The caret, in characters from the start.
    int get_caret_column() const { return caret_; }
    void set_caret_column(int column);

    // Inserts at the caret as typed text does (limit applied), emitting text_changed.
    void insert_text_at_caret(std::string_view text);
    void clear();

    Signal<const std::string&> text_changed;
    Signal<const std::string&> text_submitted;

    glm::vec2 get_minimum_size() override;
    void draw_self(Canvas& canvas) override;

protected:
    void _gui_input(const InputEvent& event) override;

private:
    void erase_before_caret();
    size_t caret_byte() const;
    std::string text_;
    int caret_ = 0;
};

} // namespace engine
