// Stand-in: QNV35UI — the panel for meeting other players, as far as the interact action asks it: it opens
// nothing unless a player is set near; and the social HUD's icon buttons as far as other overlays place theirs: a
// plain small button keeping its icon file and tooltip, set in its slot of a row at the top right.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "engine/ui/button.h"
#include "engine/ui/control.h"

class QNV35UI : public engine::Node {
    BEHAVIOUR_CLASS(QNV35UI, engine::Node)

    bool player_near = false;
    int selections = 0;

    bool select_nearest() {
        selections += player_near ? 1 : 0;
        return player_near;
    }

    static constexpr float ICON_SIZE = 52.0f;
    static constexpr float ICON_GAP = 8.0f;
    // An icon button under parent; the icon file and the tooltip are kept as its metas.
    static engine::Button* icon(engine::Node& parent, const std::string& file, const std::string& tooltip,
                                std::function<void()> action) {
        auto* button = parent.add_new<engine::Button>();
        button->set_meta("icon", file);
        button->set_meta("tooltip", tooltip);
        button->set_custom_minimum_size({ICON_SIZE, ICON_SIZE});
        button->pressed.connect(std::move(action));
        return button;
    }
    // Puts an icon button in its slot of the row beside the map control (slot 0 rightmost).
    static void position_icons(engine::Control& button, int slot) {
        auto* row = dynamic_cast<engine::Control*>(button.get_parent());
        const float width = row != nullptr ? row->get_size().x : 0.0f;
        const float left = width - static_cast<float>(slot + 1) * (ICON_SIZE + ICON_GAP);
        button.set_position({left, ICON_GAP});
        button.set_size({ICON_SIZE, ICON_SIZE});
    }
};
