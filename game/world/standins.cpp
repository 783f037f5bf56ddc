// Stand-in world root and rift service.
#include "game/world/standins.h"

#include "game/core/game.h"
#include "game/core/records.h"

// The game must exist before this node enters the tree; without one, no travel request is
// connected on this entry.
void V47Rifts::_enter_tree() {
    if (Game* game = Game::get()) {
        game->travel_requested.connect(life(), [this](int era) { from_state(era); });
    }
}

namespace QNV18Catalog {
glm::vec3 ground(int64_t, double x, double z) {
    return {static_cast<float>(x), 0.08f, static_cast<float>(z)};
}
} // namespace QNV18Catalog

namespace QNV25Industrial {

namespace {
constexpr int64_t SCHEMA = 25;
constexpr int64_t PRESENT = 4;
constexpr int64_t FUTURE = 2;

bool beyond_industrial(const engine::Variant& era) {
    if (!engine::is_number(era)) {
        return false;
    }
    // The fallback of -1 matches neither era.
    const int64_t value = engine::to_int(era, -1);
    return value == PRESENT || value == FUTURE;
}
} // namespace

void migrate(engine::Variant& s) {
    if (!s.is_object() || engine::int_field(s, "v25_progress_schema") == SCHEMA) {
        return;
    }
    bool reached = beyond_industrial(engine::field(s, "era"));
    // One match is enough, and later entries cannot undo it.
    for (const auto& era : engine::field(s, "visited")) {
        reached = reached || beyond_industrial(era);
    }
    // The flag is only ever set to true here; a state that reached neither era keeps whatever it
    // had.
    if (reached) {
        records::object_at(s, "flags")["v25_industrial_complete"] = true;
    }
    // Stamped even when nothing was marked, so a later visit to those eras does not set the flag
    // through this function.
    s["v25_progress_schema"] = SCHEMA;
}

} // namespace QNV25Industrial
