// Stand-in: QNV52FloodContent — the flood route's checkpoints and an empty map; V52Flood's requests and solo attacks.
#include "game/raids/v52_flood_content_standin.h"

#include <algorithm>
#include <cmath>

#include "engine/scene3d/node3d.h"
#include "game/core/game_context.h"
#include "game/core/handoffs_standin.h"
#include "game/player/player.h"
#include "game/raids/coop_respawn_standin.h"
#include "game/raids/v52_flood_standin.h"
#include "game/world/v42_surface.h"
#include "game/world/v47_rifts.h"
#include "game/world/world.h"

namespace QNV52FloodContent {

namespace {
const std::string STEP = "Loading era…";
}

// Wrecks stand 4.1 m apart along x at one height, while z swings by at most 8.25 m to either side.
// Wreck 0 lies at (0, 3.55, 0).
glm::vec3 car(int64_t index) {
    const double i = static_cast<double>(index);
    return {static_cast<float>(4.1 * i), static_cast<float>(ROOF),
            static_cast<float>(8.0 * std::sin(0.38 * i) + 0.25 * std::sin(1.87 * i))};
}

glm::vec3 checkpoint(int64_t index) {
    if (index <= 0) {
        return START;
    }
    // Index 5 gives wreck 15, so x = 61.5 and y = 3.72, the height of START; index 20 is held to
    // 14, which is wreck 42.
    return car(3 * std::clamp<int64_t>(index, 1, 14)) + glm::vec3(0.0f, 0.17f, 0.0f);
}

engine::Task<bool> build(QNWorld& w, int64_t ticket) {
    // The node joins the zone before the wait, so a false answer still leaves it there.
    w.zone->add_new<engine::Node3D>("V52FloodedCity");
    co_return co_await V47Rifts::slice(w.get_tree(), ticket, STEP);
}

} // namespace QNV52FloodContent

bool V52Flood::request(const std::string& kind) {
    standin_record(sent, kind);
    if (kind != "v52_respawn") {
        return true;
    }
    // Online the server's rule answers; the stand-in only keeps the kind.
    const Game* game = game_context::game_of(*this);
    // Without a game the request fails; while connected it counts as sent and the player is not
    // moved here.
    if (game == nullptr || game_context::connected(*game)) {
        return game != nullptr;
    }
    const engine::Variant& run = engine::field(game->state, "v52_flood");
    const int64_t checkpoint = engine::clamped_int(engine::field(run, "checkpoint"), 0, 14, 0);
    return QNCoopRespawn::solo(*this, QNV52FloodContent::checkpoint(checkpoint));
}
