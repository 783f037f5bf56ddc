// Stand-in: QNV29Jump — the jump router, as far as a jump press asks the step for a jump and the HUD's jump
// button claims a finger before the interface routes it.
#pragma once

#include <glm/vec2.hpp>

#include "engine/core/input_event.h"
#include "engine/core/scene_tree.h"
#include "engine/ui/button.h"
#include "game/core/game.h"
#include "game/player/player.h"
#include "game/ui/ui.h"
#include "game/world/world.h"

namespace QNV29Jump {
inline void request(QNPlayer& player) {
    player.jump_requested = true;
}

// A finger landing on the jump button, or up to 18 outside it, jumps at once, even while another steers.
inline bool touch(QNUI& ui, const engine::InputEvent& event, glm::vec2 point) {
    constexpr float REACH = 18.0f;
    Game* game = ui.get_tree()->autoload<Game>();
    const auto found = ui.controls.find("jump");
    engine::Button* jump = found != ui.controls.end() ? found->second.get() : nullptr;
    if (event.kind != engine::InputKind::TouchDown || ui.modal || game == nullptr || !game->started || game->paused ||
        jump == nullptr || !jump->is_visible_in_tree() || jump->is_disabled() || event.index == ui.stick_id ||
        event.index == ui.look_id || !jump->get_global_rect().grown(REACH).has_point(point)) {
        return false;
    }
    ui.touch_buttons[event.index] = jump;
    ui.show_held(jump, true);
    auto* world = QNWorld::of(*game);
    if (QNPlayer* player = world != nullptr ? world->player.get() : nullptr) {
        request(*player);
    }
    return true;
}
} // namespace QNV29Jump
