/*
 * Passes each jump press to one handler: the lift first, then a ridden vehicle, and otherwise the
 * ordinary jump. touch() claims a finger for the jump button and sends its press through the same
 * request().
 */
#include "game/player/v29_jump.h"

#include "engine/core/scene_tree.h"
#include "engine/ui/button.h"
#include "game/core/game.h"
#include "game/player/player.h"
#include "game/player/v31_motion.h"
#include "game/ui/ui.h"
#include "game/vehicles/v33_present.h"
#include "game/vehicles/v34_driving.h"
#include "game/vehicles/v46_elevator.h"
#include "game/world/world.h"

namespace QNV29Jump {

void request(QNPlayer& player) {
    // A true result means the lift used the press, so it must not also start a jump.
    if (QNV46Elevator::jump(player)) {
        return;
    }
    const QNWorld* w = QNWorld::of(player);
    if (auto* vehicles = w != nullptr ? dynamic_cast<QNV33Present*>(w->v33_present.get()) : nullptr;
        vehicles != nullptr && vehicles->riding()) {
        QNV34Driving::request(player);
        return;
    }
    QNV31Motion::request(player);
}

bool touch(QNUI& ui, const engine::InputEvent& event, glm::vec2 point) {
    const Game* game = ui.get_tree()->find<Game>();
    const auto found = ui.controls.find("jump");
    engine::Button* jump = found != ui.controls.end() ? found->second.get() : nullptr;
    // Fingers already holding the stick or the look control are refused, so they keep their role
    // even when they touch the button.
    if (event.kind != engine::InputKind::TouchDown || ui.modal || game == nullptr || !game->started || game->paused ||
        jump == nullptr || !jump->is_visible_in_tree() || jump->is_disabled() || event.index == ui.stick_id ||
        event.index == ui.look_id || !jump->get_global_rect().grown(REACH).has_point(point)) {
        return false;
    }
    ui.touch_buttons[event.index] = jump;
    ui.show_held(jump, true);
    const QNWorld* world = QNWorld::of(ui);
    if (QNPlayer* player = world != nullptr ? world->player.get() : nullptr) {
        request(*player);
    }
    // The finger counts as claimed even when there is no player to jump.
    return true;
}

} // namespace QNV29Jump
