// QNV30Menu — the title screen's moving backdrop: the looping menu video under a dark shade and a header that
// names the six eras on a grid of cards, each with its era's figure turning in a small off-screen view; it
// places the shell's title panel below the header. QNV27Menu adds it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/control.h"

namespace engine {
class GridContainer;
class Node3D;
class OffscreenView;
class TextureRect;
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
    // The figures turn at this rate (rad/s) from this yaw, redrawn at most once per interval (seconds).
    static constexpr float TURN_RATE = 0.42f;
    static constexpr float START_YAW = 0.45f;
    static constexpr double REDRAW_INTERVAL = 0.05;

    // Builds an era's figure (its kind from ERAS) under the holder; figures come from layers above the
    // interface, so the composition root installs it. Without one the cards show their empty worlds.
    using FigureBuilder = std::function<void(engine::Node3D& holder, const std::string& figure)>;
    static inline FigureBuilder build_figure;

    // One card's showcase: its off-screen view, the holder that turns, and the picture control showing it.
    struct Showcase {
        engine::NodeRef<engine::OffscreenView> view;
        engine::NodeRef<engine::Node3D> holder;
        engine::NodeRef<engine::TextureRect> picture;
    };
    std::vector<Showcase> showcases;
    // Seconds the figures have turned, and since their last redraw.
    double clock = 0.0;
    double redraw = 0.0;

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
    // The video plays and the figures turn only while the backdrop is visible; shown again, each figure is
    // drawn once.
    void sync_visibility();

protected:
    void _process(double delta) override;

private:
    glm::vec2 parent_size() const;
    QNUI* shell() const;
    void make_card(const Era& era);
    Showcase make_showcase(engine::TextureRect& picture, const std::string& figure);
};

namespace QNV27Menu {
// Creates the backdrop, adds it to `parent` and sets it up.
QNV30Menu* background(engine::Control& parent);
} // namespace QNV27Menu
