// Stand-in: QNV55EscapeContent — the prison's corridor points and an empty map; V55Escape's requests and solo attacks.
#include "game/raids/v55_escape_content_standin.h"

#include <algorithm>

#include "engine/scene3d/node3d.h"
#include "game/core/game_context.h"
#include "game/core/handoffs_standin.h"
#include "game/player/player.h"
#include "game/raids/coop_respawn_standin.h"
#include "game/raids/v55_escape_standin.h"
#include "game/world/v42_surface.h"
#include "game/world/world.h"

namespace QNV55EscapeContent {

namespace {
const std::string STEP = "Preparing Temporal Prison…";
}

// The corridor runs straight along x, so only the index moves the point: segment 6 ends at (24.6,
// 1.35, 0).
glm::vec3 car(int64_t index) {
    return {static_cast<float>(4.1 * static_cast<double>(index)), static_cast<float>(ROOF), 0.0f};
}

glm::vec3 checkpoint(int64_t index) {
    if (index <= 0) {
        return START;
    }
    // Three segments make one room: index 2 gives segment 6 and the point (24.6, 1.52, 0), level
    // with START. Anything above 14 lands at segment 42.
    return car(3 * std::clamp<int64_t>(index, 1, 14)) + glm::vec3(0.0f, 0.17f, 0.0f);
}

engine::Task<bool> build(QNWorld& w, int64_t ticket) {
    w.zone->add_new<engine::Node3D>("TemporalPrison");
    // The task resumes after the loading step still using w by reference, so the world must
    // outlive it.
    co_return co_await w._load_step(ticket, STEP);
}

} // namespace QNV55EscapeContent

bool V55Escape::request(const std::string& kind, const engine::Variant& data) {
    standin_record(sent, kind);
    last_data = data;
    if (kind != "v55_respawn") {
        return true;
    }
    // Online the server's rule answers; the stand-in only keeps the kind.
    const Game* game = game_context::game_of(*this);
    // The two cases share a branch but answer differently: false without a game, true while
    // connected.
    if (game == nullptr || game_context::connected(*game)) {
        return game != nullptr;
    }
    const engine::Variant& run = engine::field(game->state, "v55_escape");
    // A run without a usable checkpoint falls back to 0, which checkpoint() turns into START.
    const int64_t checkpoint = engine::clamped_int(engine::field(run, "checkpoint"), 0, 14, 0);
    return QNCoopRespawn::solo(*this, QNV55EscapeContent::checkpoint(checkpoint));
}
