// The touch quantity stepper: wrapping a number box in place, the hold-repeat, the bounds, a box that was not
// editable, the step chooser's start and a finger dragged off a held button.
#include <string>

#include <gtest/gtest.h>

#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/option_button.h"
#include "engine/ui/spin_box.h"
#include "game/ui/v49_quantity.h"
#include "tests/ui/ui_fixture.h"

namespace {

// Puts a SpinBox between two labels, lets QNV49Quantity wrap it, and then works the row through
// pointer input at the buttons' centres or by calling it directly. The box holds the value
// throughout, so results are read from it and not from the row. Time passes only through tree
// steps of 1/60 s, which makes the hold-repeat countable. Tests that wrap several boxes remove the
// whole column between cases.
class QuantityTest : public ui_test::UiTest {
protected:
    engine::VBoxContainer* column = nullptr;
    engine::SpinBox* box = nullptr;

    // Bounds come before the value, and the prefix and editable flag before attach, so the row
    // meets a fully configured box. The step at the end lays everything out; before it, centre()
    // would have no settled rectangles to aim at.
    QNV49Quantity* wrap(double value, double maximum, bool editable = true, const std::string& prefix = "") {
        column = tree.root()->add_new<engine::VBoxContainer>("Column");
        column->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
        column->add_new<engine::Label>("Above");
        box = column->add_new<engine::SpinBox>("Amount");
        column->add_new<engine::Label>("Below");
        box->set_min(1.0);
        box->set_max(maximum);
        box->set_value(value);
        box->set_prefix(prefix);
        box->set_editable(editable);
        QNV49Quantity* row = QNV49Quantity::attach(*box);
        tree.step(1.0 / 60.0);
        return row;
    }
    glm::vec2 centre(engine::Control* control) { return control->get_global_rect().center(); }
    void frames(double seconds) {
        // Adding a half rounds to the nearest frame, so a product that lands just under 12 still
        // gives 12 frames and not 11.
        for (int i = 0; i < static_cast<int>(seconds * 60.0 + 0.5); ++i) {
            tree.step(1.0 / 60.0);
        }
    }
};

TEST_F(QuantityTest, TheRowTakesTheBoxPlaceAndReadsMinusBoxPlusChooser) {
    QNV49Quantity* row = wrap(3.0, 50.0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->get_parent(), column);
    EXPECT_EQ(row->get_index(), 1u);
    EXPECT_EQ(box->get_parent(), row);
    ASSERT_EQ(row->get_child_count(), 4u);
    EXPECT_EQ(row->get_child(0), row->minus.get());
    EXPECT_EQ(row->get_child(1), box);
    EXPECT_EQ(row->get_child(2), row->plus.get());
    EXPECT_EQ(row->get_child(3), row->chooser.get());
    // The box was wrapped as editable, yet typing and pointer input on it are both off afterwards;
    // the value changes through the row's controls.
    EXPECT_FALSE(box->get_line_edit()->editable);
    EXPECT_EQ(box->mouse_filter, engine::MouseFilter::Ignore);
    EXPECT_EQ(box->get_custom_minimum_size(), glm::vec2(180.0f, 64.0f));
    EXPECT_EQ(row->minus->get_custom_minimum_size(), glm::vec2(80.0f, 72.0f));
    EXPECT_EQ(row->chooser->get_item_count(), 4);
    EXPECT_EQ(row->chooser->get_item_text(3), "± 1000");
    EXPECT_EQ(box->get_max(), 50.0);
}

TEST_F(QuantityTest, HoldingAButtonStepsOnceAndThenRepeatsWithinTheBounds) {
    struct Case {
        const char* what;
        double value;
        double maximum;
        bool plus;
        double seconds;
        double low;
        double high;
    };
    // The press steps at once, so a 0.2 s tap takes 1 to 2, and at 0.5 s the first repeat has made
    // it 3. A full second must give 7 to 9 steps, which leaves the repeat interval a little room.
    // From 8 with a maximum of 10 the value stops at 10.
    const Case cases[] = {
        {"one second of plus from 1", 1.0, 9999.0, true, 1.0, 8.0, 10.0},
        {"a short tap steps once", 1.0, 9999.0, true, 0.2, 2.0, 2.0},
        {"the first repeat waits .45 s", 1.0, 9999.0, true, 0.5, 3.0, 3.0},
        {"at the maximum", 10.0, 10.0, true, 1.0, 10.0, 10.0},
        {"near the maximum", 8.0, 10.0, true, 1.0, 10.0, 10.0},
        {"minus stops at the minimum", 3.0, 9999.0, false, 1.0, 1.0, 1.0},
    };
    for (const Case& c : cases) {
        QNV49Quantity* row = wrap(c.value, c.maximum);
        engine::Button* button = c.plus ? row->plus.get() : row->minus.get();
        tree.push_input(mouse(centre(button), true));
        frames(c.seconds);
        tree.push_input(mouse(centre(button), false));
        tree.step(1.0 / 60.0);
        EXPECT_GE(box->get_value(), c.low) << c.what;
        EXPECT_LE(box->get_value(), c.high) << c.what;
        const double after = box->get_value();
        // Half a second is longer than the 0.45 s wait before the first repeat, so a hold that
        // survived the release would show up here.
        frames(0.5);
        EXPECT_EQ(box->get_value(), after) << c.what << ": the release stops the repeat";
        // Freeing is deferred until the step below. Without both, the next case would lay its
        // column over this one and the pointer could reach the wrong button.
        column->queue_free();
        tree.step(1.0 / 60.0);
    }
}

TEST_F(QuantityTest, ABoxNotEditableWhenWrappedGivesDisabledButtonsAndNoSteps) {
    QNV49Quantity* row = wrap(5.0, 100.0, false);
    EXPECT_FALSE(row->enabled);
    EXPECT_TRUE(row->minus->is_disabled());
    EXPECT_TRUE(row->plus->is_disabled());
    // Called directly, past the disabled buttons, so the row itself has to refuse both a single
    // step and a hold.
    row->step(1);
    row->hold(1);
    frames(1.0);
    EXPECT_EQ(box->get_value(), 5.0);
}

TEST_F(QuantityTest, TheChooserStartsOnTenOnlyForAnAskingPriceAndSetsTheStep) {
    struct Case {
        const char* prefix;
        int selected;
        double step;
    };
    // The trailing space counts: "Asking price: " selects entry 1 with a step of 10, while the
    // same words without the space start at entry 0 with a step of 1.
    for (const Case& c : {Case{"Asking price: ", 1, 10.0}, Case{"Asking price:", 0, 1.0}, Case{"", 0, 1.0},
                          Case{"Quantity: ", 0, 1.0}}) {
        QNV49Quantity* row = wrap(100.0, 9999.0, true, c.prefix);
        EXPECT_EQ(row->chooser->get_selected(), c.selected) << c.prefix;
        EXPECT_EQ(row->step_size, c.step) << c.prefix;
        // Entry 3 is the ± 1000 choice, so one step from 100 gives 1100 whichever entry was
        // selected at the start.
        row->chooser->pick(3);
        row->step(1);
        EXPECT_EQ(box->get_value(), 1100.0) << c.prefix;
        column->queue_free();
        tree.step(1.0 / 60.0);
    }
}

TEST_F(QuantityTest, DraggingTheFingerOffAHeldButtonStopsTheRepeat) {
    QNV49Quantity* row = wrap(1.0, 9999.0);
    const glm::vec2 on = centre(row->plus.get());
    tree.push_input(touch(on, engine::InputKind::TouchDown, 0));
    tree.step(1.0 / 60.0);
    EXPECT_EQ(row->direction, 1);
    // 200 px down is well clear of a button with a minimum height of 72. The finger is never
    // lifted, so the drag alone must set direction back to 0, and the value stays at the 2 reached
    // by the first press.
    tree.push_input(touch(on + glm::vec2(0.0f, 200.0f), engine::InputKind::TouchDrag, 0));
    tree.step(1.0 / 60.0);
    EXPECT_EQ(row->direction, 0);
    frames(1.0);
    EXPECT_EQ(box->get_value(), 2.0);
}

} // namespace
