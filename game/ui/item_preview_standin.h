// Stand-in: QNItemPreview — the 3D item preview widget: keeps what it was asked to show, joins the preview group
// the interface offers menu events to, and takes those events only when a test says so.
#pragma once

#include <string>

#include "engine/core/input_event.h"
#include "engine/core/variant.h"
#include "engine/ui/control.h"

class QNItemPreview : public engine::Control {
    BEHAVIOUR_CLASS(QNItemPreview, engine::Control)

    std::string model;
    engine::Variant look;
    bool frozen = false;
    // Whether the preview takes the events offered to it, and how many it was offered.
    bool takes_events = false;
    int offered = 0;

    bool handle_preview_event(const engine::InputEvent& /*event*/) {
        ++offered;
        return takes_events;
    }

protected:
    void _enter_tree() override {
        engine::Control::_enter_tree();
        add_to_group("v21_previews");
    }
};
