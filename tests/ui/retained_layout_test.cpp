// The retained layout: after each kind of change the rectangles are those a fresh screen gets with the change
// made before its first frame, the controls the change cannot reach are not laid out again, and a frame in
// which nothing changed does no layout work at all.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "engine/core/scene_tree.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/gui.h"
#include "engine/ui/label.h"
#include "engine/ui/panel_container.h"

using namespace engine;

namespace {

// Two framed columns side by side: the left holds labels A1 and A2, the right label B1 and button B2.
struct Screen {
    Screen() : gui(tree.service<Gui>()) {
        gui.set_content_scale_size({800, 600});
        root = tree.root()->add_new<Control>("Root");
        root->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        auto* row = root->add_new<HBoxContainer>("Row");
        row->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        for (const char* side : {"A", "B"}) {
            auto* panel = row->add_new<PanelContainer>(std::string("Panel") + side);
            auto* column = panel->add_new<VBoxContainer>(std::string("Column") + side);
            column->add_new<Label>(std::string(side) + "1", std::string("first ") + side);
            if (side[0] == 'A') {
                column->add_new<Label>("A2", "second A");
            } else {
                column->add_new<Button>("B2", "press");
            }
        }
    }
    template <typename T = Control> T* get(const std::string& name) const {
        auto* found = dynamic_cast<T*>(root->find_child(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void frame() {
        canvas.clear();
        gui.record(canvas);
    }
    // Every shown control's rectangle (global) by name. A hidden one keeps where it last was, which a fresh
    // screen cannot know.
    std::map<std::string, Rect2> rects() const {
        std::map<std::string, Rect2> out;
        const std::function<void(Node*)> walk = [&](Node* n) {
            if (auto* c = dynamic_cast<Control*>(n); c != nullptr && c->is_visible_in_tree()) {
                out[c->name] = c->get_global_rect();
            }
            for (size_t i = 0; i < n->get_child_count(); ++i) {
                walk(n->get_child(i));
            }
        };
        walk(root);
        return out;
    }
    struct Work {
        uint64_t passes;
        uint64_t minimums;
    };
    std::map<std::string, Work> work() const {
        std::map<std::string, Work> out;
        const std::function<void(Node*)> walk = [&](Node* n) {
            if (auto* c = dynamic_cast<Control*>(n)) {
                out[c->name] = {c->layout_passes(), c->minimum_size_computations()};
            }
            for (size_t i = 0; i < n->get_child_count(); ++i) {
                walk(n->get_child(i));
            }
        };
        walk(root);
        return out;
    }

    SceneTree tree;
    Gui& gui;
    Canvas canvas;
    Control* root = nullptr;
};

std::shared_ptr<Theme> big_labels() {
    auto t = std::make_shared<Theme>();
    t->set_font_size("font_size", "Label", 30);
    return t;
}

struct Change {
    const char* what;
    std::function<void(Screen&)> make;
    // Controls the change cannot reach: neither placed again nor measured again.
    std::vector<std::string> untouched;
};

const std::vector<Change>& changes() {
    static const std::vector<Change> table = {
        {"a longer text",
         [](Screen& s) { s.get<Label>("A1")->set_text("a much longer first line of A"); },
         {"B1", "B2", "ColumnB"}},
        {"a text with a second line", [](Screen& s) { s.get<Label>("B1")->set_text("two\nlines"); }, {"A1", "A2"}},
        {"a font size override",
         [](Screen& s) { s.get<Label>("A2")->add_theme_font_size_override("font_size", 28); },
         {"B1", "B2"}},
        // Made before any screen: giving it to a control is the only change.
        {"a theme on one column", [theme = big_labels()](Screen& s) { s.get("PanelA")->theme = theme; }, {}},
        {"a theme's value changed",
         [](Screen& s) {
             auto t = big_labels();
             s.get("PanelB")->theme = t;
             s.frame();
             t->set_font_size("font_size", "Label", 12);
         },
         {}},
        {"a child added",
         [](Screen& s) { s.get("ColumnB")->add_new<Label>("B3", "third B"); },
         {"A1", "A2", "ColumnA"}},
        {"a child removed", [](Screen& s) { s.get("ColumnA")->remove_child(s.get("A2")); }, {"B1", "B2", "ColumnB"}},
        {"a child moved", [](Screen& s) { s.get("ColumnA")->move_child(s.get("A2"), 0); }, {"B1", "B2", "ColumnB"}},
        {"a child hidden", [](Screen& s) { s.get("A1")->hide(); }, {"B1", "B2", "ColumnB"}},
        {"a custom minimum size",
         [](Screen& s) {
             s.get("B2")->set_custom_minimum_size({200, 90});
         },
         {"A1", "A2", "ColumnA"}},
        {"size flags written directly",
         [](Screen& s) { s.get("PanelA")->size_flags_horizontal = SIZE_EXPAND_FILL; },
         {"B1", "B2", "ColumnB"}},
        {"offsets", [](Screen& s) { s.get("Row")->set_offset(SIDE_TOP, 40); }, {}},
        {"the view size",
         [](Screen& s) {
             s.gui.set_content_scale_size({1000, 700});
         },
         {}},
        {"the window size",
         [](Screen& s) {
             s.gui.set_content_scale_size({0, 0});
             s.tree.set_view_size({640, 480});
         },
         {}},
    };
    return table;
}

} // namespace

TEST(RetainedLayout, EachChangeLaysOutWhatItReachesAndComesOutAsAFreshScreen) {
    for (const Change& change : changes()) {
        SCOPED_TRACE(change.what);
        Screen live;
        live.frame();
        const auto before = live.work();
        change.make(live);
        live.frame();
        const auto after = live.work();

        Screen fresh;
        change.make(fresh);
        fresh.frame();
        EXPECT_EQ(live.rects(), fresh.rects());
        EXPECT_NE(live.rects(), Screen().rects()) << "the change shows";
        for (const std::string& name : change.untouched) {
            EXPECT_EQ(after.at(name).passes, before.at(name).passes) << name << " placed again";
            EXPECT_EQ(after.at(name).minimums, before.at(name).minimums) << name << " measured again";
        }
    }
}

TEST(RetainedLayout, AChangedLabelIsMeasuredAndPlacedAgain) {
    Screen s;
    s.frame();
    const auto before = s.work();
    s.get<Label>("A1")->set_text("a much longer first line of A");
    s.frame();
    const auto after = s.work();
    for (const char* name : {"A1", "ColumnA", "PanelA", "Row"}) {
        EXPECT_GT(after.at(name).minimums, before.at(name).minimums) << name;
    }
    EXPECT_GT(after.at("A1").passes, before.at("A1").passes);
    // The right column moves over as the left one widens: placed again, its children are not.
    EXPECT_GT(after.at("PanelB").passes, before.at("PanelB").passes);
}

TEST(RetainedLayout, ASteadyFrameDoesNoLayoutWork) {
    Screen s;
    s.frame();
    s.frame(); // a public field's first fingerprint may still settle
    const auto rects = s.rects();
    const auto before = s.work();
    const size_t commands = s.canvas.commands().size();
    for (int i = 0; i < 3; ++i) {
        s.frame();
    }
    const auto after = s.work();
    for (const auto& [name, work] : before) {
        EXPECT_EQ(after.at(name).passes, work.passes) << name;
        EXPECT_EQ(after.at(name).minimums, work.minimums) << name;
    }
    EXPECT_EQ(s.rects(), rects);
    EXPECT_EQ(s.canvas.commands().size(), commands);
}
