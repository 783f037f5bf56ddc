// Pressing controls: by text from a test, by mouse and touch through the frame, mouse filters, canvas
// layers, focus and keyboard.
#include <gtest/gtest.h>

#include <map>

#include "engine/ui/button.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/panel.h"
#include "engine/ui/scroll_container.h"
#include "ui_fixture.h"

using namespace engine;

namespace {

// Feeds made-up mouse, touch, key and wheel events to the interface and checks which control took
// them. The button helper places a button whose press appends its text to a shared list, so one
// comparison shows which buttons fired, how often and in what order. The result of gui.input tells
// whether a control took the event. Nodes freed with queue_free go away at the next tree step, so
// tests that free controls step the tree before sending more events.
class Pointer : public ui_test::UiTest {
protected:
    Button* button(Node* parent, const std::string& text, Rect2 rect) {
        auto* b = parent->add_new<Button>("b", text);
        b->set_position(rect.position);
        b->set_size(rect.size);
        b->pressed.connect([this, text] { presses.push_back(text); });
        return b;
    }
    std::vector<std::string> presses;
};

} // namespace

TEST_F(Pointer, TestsFindAButtonByItsTextAndPressIt) {
    auto* menu = tree.root()->add_new<Control>("menu");
    button(menu, "JOC NOU", Rect2(0, 0, 120, 48));
    Button* load = button(menu, "ÎNCARCĂ", Rect2(0, 60, 120, 48));
    Button* hidden = button(menu, "ASCUNS", Rect2(0, 120, 120, 48));
    hidden->hide();
    ASSERT_EQ(find_button_by_text(tree.root(), "ÎNCARCĂ"), load);
    // A hidden button is reported like one that does not exist.
    EXPECT_EQ(find_button_by_text(tree.root(), "ASCUNS"), nullptr);
    EXPECT_EQ(find_button_by_text(tree.root(), "LIPSĂ"), nullptr);
    load->press();
    load->set_disabled(true);
    // The disabled button ignores this press, so the list keeps a single entry.
    load->press();
    EXPECT_EQ(presses, std::vector<std::string>{"ÎNCARCĂ"});
}

TEST_F(Pointer, ToggleButtonsFlipAndReportTheirState) {
    Button* b = button(tree.root(), "ALERGARE", Rect2(0, 0, 100, 40));
    b->toggle_mode = true;
    std::vector<bool> states;
    b->toggled.connect([&](bool on) { states.push_back(on); });
    b->press();
    b->press();
    b->set_pressed(true);
    b->set_pressed(true);
    b->set_pressed_no_signal(false);
    // The two presses give true and false, and set_pressed(true) gives true again. Setting the
    // same state twice reports once, and the last call changes the state silently.
    EXPECT_EQ(states, (std::vector<bool>{true, false, true}));
    EXPECT_FALSE(b->is_pressed());
    // Only press() counts as a press; setting the state from code does not.
    EXPECT_EQ(presses.size(), 2u);
}

TEST_F(Pointer, AClickThroughTheFramePressesTheButtonUnderThePointer) {
    button(tree.root(), "A", Rect2(10, 10, 100, 40));
    button(tree.root(), "B", Rect2(10, 60, 100, 40));
    // B is clicked first although it was added second, so the recorded order follows the pointer
    // and not the tree.
    click({50, 80});
    click({50, 30});
    click({500, 500}); // nothing there
    EXPECT_EQ(presses, (std::vector<std::string>{"B", "A"}));
}

TEST_F(Pointer, ReleasingOutsideTheButtonCancelsThePress) {
    Button* b = button(tree.root(), "A", Rect2(10, 10, 100, 40));
    int downs = 0;
    int ups = 0;
    b->button_down.connect([&] { ++downs; });
    b->button_up.connect([&] { ++ups; });
    EXPECT_TRUE(gui.input(mouse({50, 30}, true)));
    EXPECT_TRUE(b->is_held());
    EXPECT_TRUE(gui.input(mouse({400, 300}, false))); // the release still goes to the button
    EXPECT_EQ(downs, 1);
    // The button hears about the release even though it does not count as a press, so anything
    // started on button_down can be ended on button_up.
    EXPECT_EQ(ups, 1);
    EXPECT_TRUE(presses.empty());
}

TEST_F(Pointer, FingersPressButtonsIndependently) {
    button(tree.root(), "ATAC", Rect2(600, 400, 100, 100));
    button(tree.root(), "SALT", Rect2(600, 200, 100, 100));
    gui.input(touch({650, 450}, InputKind::TouchDown, 0));
    gui.input(touch({650, 250}, InputKind::TouchDown, 1));
    // The second finger lifts while the first still holds ATAC. Each finger keeps the button it
    // went down on, so SALT fires alone and ATAC waits for its own release.
    gui.input(touch({650, 250}, InputKind::TouchUp, 1));
    EXPECT_EQ(presses, std::vector<std::string>{"SALT"});
    gui.input(touch({650, 450}, InputKind::TouchUp, 0));
    EXPECT_EQ(presses, (std::vector<std::string>{"SALT", "ATAC"}));
    // SDL's mouse copy of a touch is not a second press.
    InputEvent copy = mouse({650, 450}, true);
    copy.device = -1;
    EXPECT_FALSE(gui.input(copy));
}

TEST_F(Pointer, MouseFiltersDecideWhoTakesThePointer) {
    button(tree.root(), "UNDER", Rect2(0, 0, 200, 200));
    // Added after the button with the same rectangle, so it lies on top.
    auto* cover = tree.root()->add_new<ColorRect>("cover", Color(0, 0, 0, 0.5f));
    cover->set_position({0, 0});
    cover->set_size({200, 200});
    int seen = 0;
    cover->gui_input.connect([&](const InputEvent&) { ++seen; });

    cover->mouse_filter = MouseFilter::Stop; // a modal shade: nothing under it can be pressed
    click({100, 100});
    EXPECT_TRUE(presses.empty());
    // One click is two events, the press and the release.
    EXPECT_EQ(seen, 2);
    EXPECT_TRUE(gui.last_input_handled());

    cover->mouse_filter = MouseFilter::Ignore;
    click({100, 100});
    EXPECT_EQ(presses, std::vector<std::string>{"UNDER"});
    // Unchanged: a control set to Ignore is passed over and hears nothing.
    EXPECT_EQ(seen, 2);

    // Pass: the cover sees the event, then its parent does; a sibling underneath does not.
    cover->mouse_filter = MouseFilter::Pass;
    auto* parent = tree.root()->add_new<Control>("parent");
    // Added last, so the parent and its child lie over both the cover and the button.
    parent->set_size({300, 300});
    parent->mouse_filter = MouseFilter::Ignore;
    auto* child = parent->add_new<Control>("child");
    child->set_size({100, 100});
    child->mouse_filter = MouseFilter::Pass;
    parent->mouse_filter = MouseFilter::Stop;
    int parent_seen = 0;
    parent->gui_input.connect([&](const InputEvent&) { ++parent_seen; });
    EXPECT_TRUE(gui.input(mouse({50, 50}, true)));
    // The press reaches the child first, which passes it on, and the parent stops it there.
    EXPECT_EQ(parent_seen, 1);
    // Pass still makes the child the control found at this point. The second point is outside its
    // 100 × 100, so the parent is found.
    EXPECT_EQ(gui.control_at({50, 50}), child);
    EXPECT_EQ(gui.control_at({250, 250}), parent);
}

TEST_F(Pointer, HigherCanvasLayersTakeThePointerFirstAndHiddenOnesNone) {
    auto* low = tree.root()->add_new<CanvasLayer>("low");
    low->layer = 1;
    auto* high = tree.root()->add_new<CanvasLayer>("high");
    high->layer = 200;
    // Added in the reverse order of their layers: the layer number decides, not the tree.
    button(high, "LOADING", Rect2(0, 0, 300, 300));
    // Puts the high layer first among the root's children. By tree order alone the low layer would
    // now be on top, so only the numbers 200 and 1 can explain the result.
    tree.root()->move_child(high, 0);
    button(low, "HUD", Rect2(0, 0, 300, 300));
    click({100, 100});
    // With the upper layer hidden, the same click reaches the button below it.
    high->visible = false;
    click({100, 100});
    EXPECT_EQ(presses, (std::vector<std::string>{"LOADING", "HUD"}));
}

TEST_F(Pointer, LayerOffsetAndScaleMapThePointer) {
    auto* layer = tree.root()->add_new<CanvasLayer>("layer");
    // The pointer maps back as (position - offset) / scale: (150 - 100) / 2 = 25 and (260 - 100) /
    // 2 = 80. The 50 unit button covers 100 to 200 across and 50 to 150 down on screen.
    layer->offset = {100, 50};
    layer->scale = 2.0f;
    button(layer, "X", Rect2(0, 0, 50, 50));
    click({150, 100}); // local (25, 25)
    click({260, 160}); // local (80, 55): outside
    EXPECT_EQ(presses, std::vector<std::string>{"X"});
}

TEST_F(Pointer, ClickFocusesFocusableControlsAndKeysGoToTheFocusOwner) {
    auto* edit = tree.root()->add_new<LineEdit>("name");
    edit->set_position({0, 0});
    edit->set_size({200, 40});
    // The limit counts characters and not bytes: the five kept from "Ștefan!" take six bytes,
    // because Ș needs two.
    edit->max_length = 5;
    Button* b = button(tree.root(), "OK", Rect2(0, 100, 100, 40));
    b->focus_mode = FocusMode::None;
    click({50, 20});
    ASSERT_TRUE(edit->has_focus());
    std::vector<std::string> changes;
    // Connected after the click, so the list holds typing only. Input cut at the limit is reported
    // once, with the text that was kept.
    edit->text_changed.connect([&](const std::string& t) { changes.push_back(t); });
    InputEvent text;
    text.kind = InputKind::TextInput;
    text.text = "Ștefan!";
    EXPECT_TRUE(gui.input(text));
    EXPECT_EQ(edit->get_text(), "Ștefa");
    InputEvent back;
    back.kind = InputKind::Key;
    back.pressed = true;
    back.logical_key = '\b';
    gui.input(back);
    EXPECT_EQ(edit->get_text(), "Ștef");
    EXPECT_EQ(changes, (std::vector<std::string>{"Ștefa", "Ștef"}));

    click({50, 120}); // a button that never takes focus leaves it where it is
    EXPECT_TRUE(edit->has_focus());
    EXPECT_EQ(presses, std::vector<std::string>{"OK"});
    edit->hide();
    // A hidden control cannot go on receiving keys, so hiding the focus owner leaves no owner.
    EXPECT_EQ(gui.focus_owner(), nullptr);
}

TEST_F(Pointer, TabMovesFocusAndEnterPressesTheFocusedButton) {
    Button* a = button(tree.root(), "A", Rect2(0, 0, 100, 40));
    Button* b = button(tree.root(), "B", Rect2(0, 50, 100, 40));
    a->grab_focus();
    InputEvent tab;
    tab.kind = InputKind::Key;
    tab.pressed = true;
    tab.logical_key = '\t';
    gui.input(tab);
    EXPECT_TRUE(b->has_focus());
    // From the last button Tab goes round to the first.
    gui.input(tab);
    EXPECT_TRUE(a->has_focus());
    // The copy keeps the kind and the pressed flag, so just the key differs. The key going down is
    // enough to press the button; no release is sent.
    InputEvent enter = tab;
    enter.logical_key = '\r';
    gui.input(enter);
    EXPECT_EQ(presses, std::vector<std::string>{"A"});
}

TEST_F(Pointer, WheelScrollsTheScrollContainerUnderThePointer) {
    auto* scroll = tree.root()->add_new<ScrollContainer>("scroll");
    scroll->set_size({200, 200});
    auto* content = scroll->add_new<Control>("content");
    // The content is 800 units taller than the view, which leaves room to scroll.
    content->set_custom_minimum_size({100, 1000});
    InputEvent wheel;
    wheel.kind = InputKind::MouseWheel;
    wheel.position = pixel({100, 100});
    // A negative y turns the wheel down, and two notches move the content by two wheel steps.
    wheel.relative = {0, -2};
    EXPECT_TRUE(gui.input(wheel));
    EXPECT_EQ(scroll->get_scroll_vertical(), 2 * scroll->wheel_step);
}

TEST_F(Pointer, AClickWhereTwoControlsOverlapGoesToTheTopMost) {
    struct Case {
        const char* name;
        bool siblings_under_one_control;
    };
    // The same clicks run for buttons directly under the root and for buttons inside one control,
    // since stacking must hold in both places.
    for (const Case& c : {Case{.name = "top-level controls", .siblings_under_one_control = false},
                          Case{.name = "children of one control", .siblings_under_one_control = true}}) {
        SCOPED_TRACE(c.name);
        // The list belongs to the fixture and still holds the first pass's presses.
        presses.clear();
        Node* parent = tree.root();
        if (c.siblings_under_one_control) {
            auto* panel = tree.root()->add_new<Control>("panel");
            panel->set_size({400, 300});
            // Keeps the panel itself from taking clicks while its children still get them.
            panel->mouse_filter = MouseFilter::Ignore;
            parent = panel;
        }
        Button* under = button(parent, "UNDER", Rect2(0, 0, 200, 100));
        Button* over = button(parent, "OVER", Rect2(100, 50, 200, 100));
        // The buttons share x 100 to 200 and y 50 to 100, which contains (150, 75); (50, 25) lies
        // in UNDER alone.
        click({150, 75}); // where both are
        click({50, 25});  // the lower one alone
        // The last child is drawn on top, so moving UNDER to the end must change who gets the same
        // click.
        parent->move_child(under, parent->get_child_count() - 1);
        click({150, 75}); // drawn last now, so on top
        EXPECT_EQ(presses, (std::vector<std::string>{"OVER", "UNDER", "UNDER"}));
        for (Node* done : {static_cast<Node*>(under), static_cast<Node*>(over)}) {
            done->queue_free();
        }
        // The root itself must stay, since the fixture and the next pass use it.
        if (parent != tree.root()) {
            parent->queue_free();
        }
        // Carries out the queued frees. Without it the first pass's buttons would still be there
        // for the second pass's clicks.
        tree.step(1.0 / 60.0);
    }
}

TEST_F(Pointer, AReleaseEndsThePressSoTheNextMotionGoesWhereThePointerIs) {
    auto* a = tree.root()->add_new<Control>("a");
    a->set_size({100, 100});
    a->mouse_filter = MouseFilter::Stop;
    auto* b = tree.root()->add_new<Control>("b");
    b->set_position({200, 0});
    b->set_size({100, 100});
    b->mouse_filter = MouseFilter::Stop;
    std::map<std::string, int> motions;
    for (Control* c : {a, b}) {
        // The name is copied into the handler because the loop variable is gone when it runs.
        // Presses and releases add 0, so only motion is counted.
        c->gui_input.connect([&motions, name = c->name](const InputEvent& e) {
            motions[name] += e.kind == InputKind::MouseMotion ? 1 : 0;
        });
    }
    InputEvent motion;
    motion.kind = InputKind::MouseMotion;
    // The point lies over b throughout; whether a button is held decides who gets the motion.
    motion.position = pixel({250, 50});
    gui.input(mouse({50, 50}, true));
    EXPECT_TRUE(gui.input(motion)) << "while held, the motion goes to the control it went down on";
    EXPECT_EQ(motions["a"], 1);
    // The release ends a's hold, so the same motion event now goes to b.
    gui.input(mouse({50, 50}, false));
    EXPECT_TRUE(gui.input(motion));
    EXPECT_EQ(motions["a"], 1);
    EXPECT_EQ(motions["b"], 1);
}

TEST_F(Pointer, FreeingTheHeldButtonDropsItsRelease) {
    Button* b = button(tree.root(), "A", Rect2(0, 0, 100, 40));
    gui.input(mouse({50, 20}, true));
    b->queue_free();
    // The step frees the button while the mouse is still down, so b must not be used after this.
    tree.step(1.0 / 60.0);
    // The interface has to forget the freed control: the release finds no one to take it and
    // returns false.
    EXPECT_FALSE(gui.input(mouse({50, 20}, false)));
    EXPECT_TRUE(presses.empty());
}

TEST_F(Pointer, APausedTreeRoutesOnlyToControlsThatProcessWhilePaused) {
    auto* hud = tree.root()->add_new<CanvasLayer>("hud");
    button(hud, "ATAC", Rect2(0, 0, 100, 100));
    auto* menu = tree.root()->add_new<CanvasLayer>("menu");
    menu->layer = 10;
    // Set on the layer and inherited by the button in it. The hud keeps its default mode, which
    // stops with the tree.
    menu->set_process_mode(ProcessMode::Always);
    button(menu, "ÎNCHIDE ×", Rect2(200, 0, 100, 100));
    tree.paused = true;
    // Dropped, not kept for later: ATAC appears in the list only after the click that follows
    // unpausing.
    click({50, 50});
    click({250, 50});
    EXPECT_EQ(presses, std::vector<std::string>{"ÎNCHIDE ×"});
    tree.paused = false;
    click({50, 50});
    EXPECT_EQ(presses, (std::vector<std::string>{"ÎNCHIDE ×", "ATAC"}));
}

namespace {

// A game control with callbacks of its own that do not call the engine's.
class OwnCallbacks : public Button {
public:
    OwnCallbacks() : Button("own", "PLAY ONLINE") {}
    int entered = 0;

protected:
    // Replaces the base callback without calling it, so pointer input must not rely on a subclass
    // passing tree callbacks on. The count proves that the override ran.
    void _enter_tree() override { ++entered; }
    void _exit_tree() override {}
};

} // namespace

TEST_F(Pointer, SubclassesWithTheirOwnTreeCallbacksStillTakeThePointer) {
    auto* b = tree.root()->add_new<OwnCallbacks>();
    b->set_size({450, 62});
    b->pressed.connect([this] { presses.push_back("online"); });
    click({100, 30});
    EXPECT_EQ(b->entered, 1);
    EXPECT_EQ(presses, std::vector<std::string>{"online"});
    tree.root()->remove_child(b);
    // Once out of the tree, the control must no longer be found under the pointer, although its
    // _exit_tree does nothing.
    EXPECT_EQ(gui.control_at({100, 30}), nullptr);
}
