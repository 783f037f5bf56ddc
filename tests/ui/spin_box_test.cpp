// Number boxes: the shown text, the value a submitted text sets, and a box that is not editable.
#include <string>

#include <gtest/gtest.h>

#include "engine/ui/spin_box.h"

namespace {

// Feeds submitted texts to a fresh number box holding 5 in the range 1 to 100, then checks both
// the value and the text shown. Numbers are clamped to the range, and text that is no number
// leaves the value at 5.
TEST(SpinBox, ShowsPrefixValueAndSuffixAndTakesSubmittedNumbersWithinItsRange) {
    struct Case {
        const char* what;
        bool editable;
        const char* typed;
        double value;
        const char* shown;
    };
    const Case cases[] = {
        {"a plain number", true, "42", 42.0, "Preț: 42 ◈"},
        {"with its prefix and suffix", true, "Preț: 17 ◈", 17.0, "Preț: 17 ◈"},
        {"above the maximum", true, "5000", 100.0, "Preț: 100 ◈"},
        {"below the minimum", true, "-3", 1.0, "Preț: 1 ◈"},
        {"not a number", true, "mult", 5.0, "Preț: 5 ◈"},
        {"not editable", false, "42", 5.0, "Preț: 5 ◈"},
    };
    for (const Case& c : cases) {
        engine::SpinBox box;
        box.set_min(1.0);
        box.set_max(100.0);
        box.set_value(5.0);
        box.set_prefix("Preț: ");
        box.set_suffix(" ◈");
        box.set_editable(c.editable);
        engine::LineEdit* field = box.get_line_edit();
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->editable, c.editable) << c.what;
        // Emitting the signal directly bypasses typing, so the box itself has to ignore the
        // submission when it is not editable.
        field->text_submitted.emit(c.typed);
        EXPECT_EQ(box.get_value(), c.value) << c.what;
        EXPECT_EQ(field->get_text(), c.shown) << c.what;
    }
}

} // namespace
