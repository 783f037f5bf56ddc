// Stand-in: QNUI — the interface shell: registers with Game, the title/HUD switch and one modal frame.
#pragma once

#include <string>

#include "engine/core/node.h"
#include "engine/ui/control.h"

namespace engine {
class VBoxContainer;
}

class QNUI : public engine::Node {
    BEHAVIOUR_CLASS(QNUI, engine::Node)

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
    std::string current_menu;
    engine::NodeRef<engine::Control> modal;

protected:
    void _enter_tree() override;
};
