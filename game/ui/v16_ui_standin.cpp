// Stand-in: QNV16UI — a plain title surface with the hand-off buttons; the profile is only recorded.
#include "game/ui/v16_ui_standin.h"

#include "engine/ui/panel.h"
#include "game/ui/ui.h"

namespace QNV16UI {

void title_screen(QNUI& ui) {
    if (engine::Control* layer = ui.hud.get()) {
        layer->hide();
    }
    if (engine::Control* old = ui.title.get()) {
        old->queue_free();
        old->hide();
    }
    engine::Control* root = ui.root.get();
    if (root == nullptr) {
        return;
    }
    auto* surface = root->add_new<engine::Control>("Title");
    surface->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
    ui.title = surface;
    engine::Control* front = ui.panel(surface, {42.0f, 18.0f}, {510.0f, 534.0f});
    ui.title_panel = front;
    ui.layout_hud();
}

void profile(QNUI& ui, const std::string& tab) {
    ui.opened.push_back("v16_profile:" + tab);
}

} // namespace QNV16UI
