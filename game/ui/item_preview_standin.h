// Stand-in: QNItemPreview — the 3D item preview widget: keeps what it was asked to show, joins the preview group
// the interface offers menu events to, and takes those events only when a test says so; an item's model is a
// plain named node.
#pragma once

#include <string>
#include <vector>

#include "engine/core/input_event.h"
#include "engine/core/variant.h"
#include "engine/scene3d/node3d.h"
#include "engine/ui/control.h"
#include "game/core/handoffs_standin.h"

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

    // The item ids whose 3D model was asked for; the model is a plain node named after the item.
    static inline std::vector<std::string> made;
    void make_object(engine::Node* node, const std::string& id) {
        standin_record(made, id);
        if (node != nullptr) {
            node->add_new<engine::Node3D>("Item_" + id);
        }
    }

protected:
    void _enter_tree() override {
        engine::Control::_enter_tree();
        add_to_group("v21_previews");
    }
};
