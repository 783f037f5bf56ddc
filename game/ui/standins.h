// Stand-in for the interface: registers with Game and keeps the title/HUD switch that start-up drives.
#pragma once

#include "engine/core/node.h"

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

protected:
    void _enter_tree() override;
};
