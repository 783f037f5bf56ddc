// QNUI — the HUD's readouts, the notices on the toast line, the hit flash and the objective line.
#include "game/ui/ui.h"

#include <algorithm>

#include "engine/ui/color_rect.h"
#include "engine/ui/label.h"
#include "game/core/localization.h"

void QNUI::_process(double delta) {
    update_frame(delta);
}

void QNUI::update_frame(double delta) {
    toast_time = std::max(0.0, toast_time - delta);
    if (engine::Label* line = toast.get()) {
        line->set_visible(toast_time > 0.0);
    }
}

void QNUI::update_hud() {}

void QNUI::notify(const std::string& text, const std::string& colour) {
    engine::Label* line = toast.get();
    if (line == nullptr) {
        return;
    }
    if (Localization* localization = Localization::get()) {
        localization->set_text(line, text);
    } else {
        line->set_text(text);
    }
    line->add_theme_color_override("font_color", engine::Color::hex(colour));
    toast_time = 4.8;
    line->show();
}

void QNUI::damage_flash() {
    if (engine::ColorRect* cover = flash.get()) {
        cover->color = {0.9f, 0.08f, 0.04f, 0.23f};
    }
}

std::string QNUI::resolve_objective() {
    return "";
}

void QNUI::refresh_objective() {}
