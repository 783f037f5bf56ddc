// Stand-in: QNV83SiegeMap — an empty map whose create only asks the ticket.
#include "game/colosseum/v83_siege_map_standin.h"

#include "game/world/v47_rifts.h"

namespace {
const std::string STEP = "Loading era…";
}

engine::Task<bool> QNV83SiegeMap::create(QNWorld* /*world*/, int64_t ticket) {
    ++creates;
    co_return co_await V47Rifts::slice(get_tree(), ticket, STEP);
}

void QNV83SiegeMap::configure_light(engine::Environment&, engine::DirectionalLight3D&) {
    ++light_configs;
}
