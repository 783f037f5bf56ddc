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

    // Closes the title screen and shows the HUD.
    void start_play();

protected:
    void _enter_tree() override;
};
