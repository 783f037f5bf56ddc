// One-line text fields.
#include "engine/ui/line_edit.h"

#include <algorithm>
#include <cmath>

#include "engine/core/utf8.h"

namespace engine {

namespace {

constexpr int32_t KEYCODE_RETURN = '\r';
constexpr int32_t KEYCODE_BACKSPACE = '\b';
constexpr int32_t KEYCODE_DELETE = 127;
constexpr int32_t KEYCODE_RIGHT = 0x4000004F;
constexpr int32_t KEYCODE_LEFT = 0x40000050;
constexpr int32_t KEYCODE_HOME = 0x4000004A;
constexpr int32_t KEYCODE_END = 0x4000004D;
constexpr int32_t KEYCODE_KP_ENTER = 0x40000058;
// Room for about this many average characters when nothing else sets the width.
constexpr float MIN_CHARACTERS = 4.0f;

// Counts code points, not bytes, so a two-byte "é" gives one bullet and caret columns match the
// bullets shown.
std::string masked(std::string_view text) {
    std::string out;
    for (size_t i = 0, n = utf8::length(text); i < n; ++i) {
        out += "•";
    }
    return out;
}

} // namespace

LineEdit::LineEdit(std::string name) : Control(std::move(name)) {
    focus_mode = FocusMode::All;
}

void LineEdit::set_text(std::string text) {
    if (max_length > 0) {
        text = std::string(utf8::prefix(text, static_cast<size_t>(max_length)));
    }
    text_ = std::move(text);
    // Measured on text_ after the cut, since the parameter has been moved from.
    caret_ = static_cast<int>(utf8::length(text_));
    queue_redraw();
}

void LineEdit::set_placeholder(std::string text) {
    placeholder_text = std::move(text);
    queue_redraw();
}

void LineEdit::set_caret_column(int column) {
    caret_ = std::clamp(column, 0, static_cast<int>(utf8::length(text_)));
}

// caret_ counts code points while std::string works in bytes: in "éa" column 1 is byte 2. Edits to
// text_ go through this conversion.
size_t LineEdit::caret_byte() const {
    return utf8::byte_of(text_, static_cast<size_t>(caret_));
}

// Filters the text, cuts it to the room left, then inserts it. If nothing remains, neither the
// caret nor the signal is touched.
void LineEdit::insert_text_at_caret(std::string_view text) {
    std::string clean;
    for (const utf8::CodePoint& cp : utf8::decode(text)) {
        if (cp.value >= 0x20 && cp.value != 0x7F) { // one line: no control characters
            utf8::append(clean, cp.value);
        }
    }
    size_t room = clean.size();
    if (max_length > 0) {
        const size_t have = utf8::length(text_);
        // The text can already exceed the limit if max_length was lowered later. Testing first
        // keeps the unsigned subtraction from wrapping: 7 characters with a limit of 5 leave 0.
        const size_t free = have >= static_cast<size_t>(max_length) ? 0 : static_cast<size_t>(max_length) - have;
        // Turns the free characters into a byte count, so the cut falls between characters and
        // never inside one.
        room = utf8::byte_of(clean, free);
    }
    if (room == 0) {
        return;
    }
    text_.insert(caret_byte(), clean.substr(0, room));
    // Moves the caret past the inserted part; caret_byte() above needed the old position.
    caret_ += static_cast<int>(utf8::length(clean.substr(0, room)));
    queue_redraw();
    text_changed.emit(text_);
}

void LineEdit::erase_before_caret() {
    if (caret_ == 0) {
        return;
    }
    const size_t end = caret_byte();
    // Stepping back before erasing gives both byte ends of the character while text_ is still
    // whole. For "aé" with the caret at 2, end is 3 and begin is 1, so two bytes go.
    --caret_;
    const size_t begin = caret_byte();
    text_.erase(begin, end - begin);
    queue_redraw();
    text_changed.emit(text_);
}

// Unlike set_text(), this emits text_changed, but only if there was text to remove.
void LineEdit::clear() {
    const bool had = !text_.empty();
    text_.clear();
    caret_ = 0;
    if (had) {
        text_changed.emit(text_);
    }
}

void LineEdit::_gui_input(const InputEvent& event) {
    // A press takes focus even when the field is not editable; the events handled further down
    // need that focus.
    if ((event.kind == InputKind::MouseButton || event.kind == InputKind::TouchDown) && event.pressed) {
        grab_focus();
        accept_event();
        return;
    }
    if (!has_focus()) {
        return;
    }
    if (event.kind == InputKind::TextInput) {
        if (editable) {
            insert_text_at_caret(event.text);
        }
        // Accepted even when read-only, so typing into a focused field does not go on to other
        // handlers.
        accept_event();
        return;
    }
    if (event.kind != InputKind::Key || !event.pressed) {
        return;
    }
    switch (event.logical_key) {
    case KEYCODE_RETURN:
    case KEYCODE_KP_ENTER:
        // Submitting leaves the text in place and does not depend on editable.
        text_submitted.emit(text_);
        break;
    case KEYCODE_BACKSPACE:
        if (editable) {
            erase_before_caret();
        }
        break;
    case KEYCODE_DELETE:
        if (editable && caret_ < static_cast<int>(utf8::length(text_))) {
            // Delete is a step right followed by a backspace: in "abc" with the caret at 1, it
            // goes to 2, "b" is erased and it is back at 1. The check above stops the step at the
            // end of the text.
            ++caret_;
            erase_before_caret();
        }
        break;
    case KEYCODE_LEFT:
        // set_caret_column() clamps, so the arrow keys need no checks at either end.
        set_caret_column(caret_ - 1);
        break;
    case KEYCODE_RIGHT:
        set_caret_column(caret_ + 1);
        break;
    case KEYCODE_HOME:
        set_caret_column(0);
        break;
    case KEYCODE_END:
        set_caret_column(static_cast<int>(utf8::length(text_)));
        break;
    default:
        // Returns instead of breaking, so keys the field does not use stay unaccepted.
        return;
    }
    accept_event();
}

glm::vec2 LineEdit::get_minimum_size() {
    const glm::vec2 style = get_theme_stylebox("normal")->get_minimum_size();
    const auto font = get_theme_font();
    if (!font) {
        return style;
    }
    const int size = get_theme_font_size();
    return style + glm::vec2(std::ceil(font->get_string_size("M", size).x * MIN_CHARACTERS), font->get_height(size));
}

void LineEdit::draw_self(Canvas& canvas) {
    const Rect2 whole(glm::vec2(0.0f), get_size());
    // Read-only wins over focus when both apply.
    const auto style = get_theme_stylebox(!editable ? "read_only" : has_focus() ? "focus" : "normal");
    style->draw(canvas, whole);
    const auto font = get_theme_font();
    if (font) {
        const int size = get_theme_font_size();
        const Rect2 inner = style->content_rect(whole);
        const float baseline =
            inner.position.y + std::floor((inner.size.y - font->get_height(size)) * 0.5f) + font->get_ascent(size);
        const bool empty = text_.empty();
        // The placeholder is shown as it is, even in a secret field.
        const std::string shown = empty ? placeholder_text : secret ? masked(text_) : text_;
        canvas.push_clip(inner);
        canvas.draw_string(font, glm::vec2(inner.position.x, baseline), shown, HorizontalAlignment::Left, -1.0f, size,
                           get_theme_color(empty ? "font_placeholder_color" : "font_color"));
        if (has_focus() && editable) {
            // Measures the text as displayed, bullets included; the real characters' widths would
            // put the caret in the wrong place.
            const std::string before = secret ? masked(utf8::prefix(text_, static_cast<size_t>(caret_)))
                                              : std::string(utf8::prefix(text_, static_cast<size_t>(caret_)));
            const float x = inner.position.x + font->get_string_size(before, size).x;
            canvas.draw_rect(Rect2(x, baseline - font->get_ascent(size), 1.0f, font->get_height(size)),
                             get_theme_color("caret_color"));
        }
        canvas.pop_clip();
    }
    Control::draw_self(canvas);
}

} // namespace engine
