// QNV8HUD — the solo economy's HUD layer: the radar, the coin strip (coins and bullion; it opens the legendary
// abilities), the button that casts the selected legendary power or spell, and the health panel of a boss close by.
// QNV8Radar — a small round radar redrawn five times a second: the fair's and the magic world's places, the portal
// guardian, the Nexus divisions, the party and the player's heading.
#pragma once

#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/image/color.h"
#include "engine/ui/button.h"
#include "engine/ui/control.h"
#include "engine/ui/label.h"
#include "engine/ui/panel.h"
#include "engine/ui/progress_bar.h"
#include "engine/ui/texture_rect.h"

class QNV8Radar : public engine::Control {
    BEHAVIOUR_CLASS(QNV8Radar, engine::Control)

    static constexpr float SIZE = 128.0f;
    static constexpr double PERIOD = 0.2;
    static constexpr float SCALE = 0.8f;
    static constexpr float DISC = 62.0f;
    static constexpr float REACH = 53.0f;
    static constexpr float DIVISION_PULL = 52.0f;
    static constexpr float DIVISION_RIM = 54.0f;
    static constexpr float PARTY_PULL = 50.0f;
    static constexpr float PARTY_RIM = 51.0f;
    static constexpr float ICON = 14.0f;
    static constexpr float BOSS_ICON = 18.0f;
    static constexpr float HEADING = 13.0f;
    static constexpr const char* LOCKED = "697184";

    // One thing drawn: a disc, its ring, an icon, a dot or the heading line, at a point of the radar.
    struct Mark {
        enum class Kind { Disc, Ring, Icon, Dot, Line } kind;
        glm::vec2 at{0.0f};
        float size = 0.0f;
        engine::Color color = engine::Color::white();
        std::string icon{};
        glm::vec2 to{0.0f};
    };
    // What the last redraw drew, in order.
    std::vector<Mark> marks;
    double clock = 0.0;

    // The radar point of a horizontal offset from the player; pulled in to rim when farther than pull.
    static glm::vec2 point(float dx, float dz);
    static glm::vec2 pulled(glm::vec2 p, float pull, float rim);
    // Collects the marks from the world as it stands.
    void collect();

protected:
    void _ready() override;
    void _process(double delta) override;
    void _draw(engine::Canvas& canvas) override;
};

class QNV8HUD : public engine::Control {
    BEHAVIOUR_CLASS(QNV8HUD, engine::Control)

    static constexpr const char* CAPTION = "PUTERE";
    static constexpr const char* STRIP_TIP = "Monede, lingouri și abilități legendare";
    static constexpr const char* STRIP_TEXT = "%d             %d";
    static constexpr const char* BOSS_LINE = "%s • FAZA %d  •  %d / %d";
    static constexpr double BOSS_RANGE = 34.0;
    static constexpr glm::vec2 STRIP_SIZE{320.0f, 38.0f};
    static constexpr glm::vec2 POWER_SIZE{78.0f, 60.0f};
    static constexpr glm::vec2 BOSS_SIZE{350.0f, 54.0f};

    engine::NodeRef<QNV8Radar> radar;
    engine::NodeRef<engine::Button> strip;
    engine::NodeRef<engine::Button> power;
    engine::NodeRef<engine::TextureRect> power_icon;
    engine::NodeRef<engine::Panel> boss;
    engine::NodeRef<engine::Label> boss_name;
    engine::NodeRef<engine::ProgressBar> boss_bar;

    // Places and fills everything for the safe area and the state as they stand.
    void refresh();

protected:
    void _ready() override;
    void _process(double /*delta*/) override { refresh(); }

private:
    void build_strip();
    void build_power();
    void build_boss();
    void refresh_strip();
    void refresh_power();
    void refresh_boss();
    void press();
    std::string power_icon_id_;
};
