// QNV48DetailLOD — distance hiding of small details.
#include "game/player/v48_detail_lod.h"

#include <cmath>

#include "engine/core/variant.h"
#include "game/player/player.h"
#include "game/world/world.h"

void QNV48DetailLOD::_ready() {
    set_process(true);
}

void QNV48DetailLOD::_process(double delta) {
    // A non-finite delta counts as zero; minus infinity would otherwise leave the clock at plus
    // infinity and no check would run again.
    check_clock -= std::isfinite(delta) ? delta : 0.0;
    const QNWorld* world = nullptr;
    for (engine::Node* up = get_parent(); up != nullptr && world == nullptr; up = up->get_parent()) {
        world = dynamic_cast<const QNWorld*>(up);
    }
    if (check_clock > 0.0 || world == nullptr || !world->player) {
        return;
    }
    check_clock = CHECK_PERIOD;
    const double d = glm::length(global_position() - world->player->global_position());
    // Between 60 and 70 m the former state stands: at 65 m a near group stays shown and a far one
    // stays hidden, so standing on one border causes no flicker.
    if (near && d > LEAVE) {
        near = false;
    } else if (!near && d < ENTER) {
        near = true;
    }
    set_visible(near && !(has_meta(OCCUPIED) && engine::to_bool(get_meta(OCCUPIED))));
}
