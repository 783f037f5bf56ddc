// QNV30Menu — the title screen's moving backdrop: the looping menu video under a dark shade and a header that
// names the six eras on a grid of cards; it places the shell's title panel below the header. QNV27Menu adds it.
#pragma once

#include <string>
#include <vector>

#include "engine/ui/control.h"

namespace engine {
class GridContainer;
class Panel;
class PanelContainer;
class VideoPlayer;
} // namespace engine
class QNUI;

class QNV30Menu : public engine::Control {
    BEHAVIOUR_CLASS(QNV30Menu, engine::Control)

    // The name the shell's layout finds the backdrop under inside the title control.
    static constexpr const char* NODE_NAME = "V30MenuDesign";
    static constexpr const char* VIDEO = "assets/video/menu_v29.ogv";
    static constexpr const char* HEADING = "ALEGE-ȚI DESTINUL • ȘASE EPOCI";
    struct Era {
        const char* title;
        const char* figure;
    };
    static const std::vector<Era> ERAS;

    engine::NodeRef<engine::VideoPlayer> video;
    engine::NodeRef<engine::Panel> header;
    engine::NodeRef<engine::GridContainer> grid;
    std::vector<engine::NodeRef<engine::PanelContainer>> cards;

    // Builds the backdrop over `parent`, which also gets the video and the shade.
    void setup(engine::Control& parent);
    // Places video, header, grid and cards for the parent's size, then the title panel.
    void layout();
    // The shell's title panel below the header, inside the safe area.
    void place_panel(QNUI& ui);
    float header_height() const;
    // The video plays only while the backdrop is visible.
    void sync_visibility();

private:
    glm::vec2 parent_size() const;
    QNUI* shell() const;
    void make_card(const Era& era);
};

namespace QNV27Menu {
// Creates the backdrop, adds it to `parent` and sets it up.
QNV30Menu* background(engine::Control& parent);
} // namespace QNV27Menu
