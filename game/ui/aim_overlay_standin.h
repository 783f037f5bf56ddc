// Stand-in: QNAimOverlay — the HUD's aim reticle layer: an empty full-screen surface that ignores the pointer.
#pragma once

#include "engine/ui/control.h"

class QNAimOverlay : public engine::Control {
    BEHAVIOUR_CLASS(QNAimOverlay, engine::Control)

protected:
    void _ready() override {
        set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
        mouse_filter = engine::MouseFilter::Ignore;
    }
};
