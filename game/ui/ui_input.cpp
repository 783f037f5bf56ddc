// QNUI — routing of touch fingers, the keys and the gamepad buttons the interface reads itself.
#include "game/ui/ui.h"

#include "engine/ui/base_button.h"

void QNUI::_input(const engine::InputEvent& event) {
    route(event);
    engine::CanvasLayer::_input(event);
}

bool QNUI::route(const engine::InputEvent& /*event*/) {
    return false;
}

glm::vec2 QNUI::stick_vector() {
    return {0.0f, 0.0f};
}

void QNUI::reset_touch() {
    attack_held = false;
    stick_id = -1;
    look_id = -1;
    touch_buttons.clear();
    menu_touches.clear();
}

engine::BaseButton* QNUI::touch_button_at(glm::vec2 /*point*/) {
    return nullptr;
}
