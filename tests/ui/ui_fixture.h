// A headless tree with an 800×600 canvas and helpers that make pointer events.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/scene_tree.h"
#include "engine/input/input.h"
#include "engine/ui/gui.h"

namespace ui_test {

class UiTest : public ::testing::Test {
protected:
    UiTest() : gui(tree.service<engine::Gui>()) { gui.set_content_scale_size({800, 600}); }

    // Canvas points become window pixels: the window is 1280×720 until a display sets it.
    glm::vec2 pixel(glm::vec2 canvas) const { return canvas * glm::vec2(gui.window_size()) / gui.canvas_size(); }
    engine::InputEvent mouse(glm::vec2 canvas, bool pressed) const {
        engine::InputEvent e;
        e.kind = engine::InputKind::MouseButton;
        e.index = engine::MOUSE_LEFT;
        e.pressed = pressed;
        e.position = pixel(canvas);
        return e;
    }
    engine::InputEvent touch(glm::vec2 canvas, engine::InputKind kind, int finger) const {
        engine::InputEvent e;
        e.kind = kind;
        e.index = finger;
        e.pressed = kind != engine::InputKind::TouchUp;
        e.position = pixel(canvas);
        return e;
    }
    // A click through the tree's frame, as the window would deliver it.
    void click(glm::vec2 canvas) {
        tree.push_input(mouse(canvas, true));
        tree.push_input(mouse(canvas, false));
        tree.step(1.0 / 60.0);
    }

    engine::SceneTree tree;
    engine::Gui& gui;
};

} // namespace ui_test
