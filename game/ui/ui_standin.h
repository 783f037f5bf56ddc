// Stand-ins for the interface shell and its neighbours: QNUI registers with Game, keeps the title/HUD switch
// that start-up drives and one modal frame; the item preview, the online menu and the room service are the
// smallest forms the slot screen and PLAY ONLINE call.
#pragma once

#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/variant.h"
#include "engine/ui/control.h"

namespace engine {
class VBoxContainer;
}

class QNUI : public engine::Node {
public:
    QNUI() : Node("QNUI") {}
    std::string_view class_name() const override { return "QNUI"; }
    bool is_behaviour() const override { return true; }

    bool title_visible = false;
    bool hud_visible = false;
    bool pause_visible = false;
    bool skills_visible = false;
    bool ending_visible = false;

    // Closes the title screen and shows the HUD.
    void start_play();
    void show_pause() { pause_visible = true; }
    void toggle_pause() { pause_visible = !pause_visible; }
    void show_skills() { skills_visible = true; }
    void show_ending() { ending_visible = true; }

    // Stand-in modal frame: one screen at a time, a full-screen panel with the title and subtitle; returns
    // the column the screen builds its rows into.
    engine::VBoxContainer* open_modal(const std::string& title, const std::string& subtitle,
                                      const std::string& screen_id);
    void close_modal();
    // The open screen's id, "" when none.
    std::string modal_id;
    engine::NodeRef<engine::Control> modal;

protected:
    void _enter_tree() override;
};

// Stand-in 3D preview of a character until the item preview is built: keeps what it was asked to show.
class QNItemPreview : public engine::Control {
public:
    QNItemPreview() : Control("QNItemPreview") {}
    std::string_view class_name() const override { return "QNItemPreview"; }
    bool is_behaviour() const override { return true; }

    std::string model;
    engine::Variant look;
    bool frozen = false;
};

// Stand-in online menu: counts how often it was opened.
namespace QNV44OnlineUI {
void menu(QNUI& u);
int opened(const QNUI& u);
} // namespace QNV44OnlineUI

// Stand-in room service: records the connect actions it is asked for.
class V44Rooms : public engine::Node {
public:
    V44Rooms() : Node("V44Rooms") {}
    std::string_view class_name() const override { return "V44Rooms"; }
    bool is_behaviour() const override { return true; }

    struct Action {
        std::string action;
        engine::Variant data;
        int era = 0;
    };
    std::vector<Action> actions;
    void connect_action(const std::string& action, const engine::Variant& data, int era) {
        actions.push_back({action, data, era});
    }
};
