// Stand-in: QNTemples — the temples' build, which only answers whether the loading ticket lives.
#include "game/districts/temples_standin.h"

#include "game/world/world.h"

namespace QNTemples {

engine::Task<bool> build(QNWorld& world, int64_t ticket) {
    co_return world.ticket_alive(ticket);
}

} // namespace QNTemples
