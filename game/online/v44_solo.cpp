// QNV44Solo — the solo places: the keys a state needs, the pose check, remembering and the safe place of an era.
#include "game/online/v44_solo.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "game/core/eras.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/records.h"
#include "game/online/online.h"
#include "game/player/player.h"
#include "game/world/v18_catalog.h"
#include "game/world/world.h"

namespace QNV44Solo {

namespace {

// Both sides of the x and z limits are exclusive, while the height range includes its lower end: y
// = -5 passes, y = 120 fails.
constexpr double HALF_EXTENT = 450.0;
constexpr double LOWEST = -5.0;
constexpr double HIGHEST = 120.0;
// The raise lifts only the fallback point. It is larger than ABOVE_GROUND, so the final ground
// clamp in target leaves an untouched fallback where it is.
constexpr float FALLBACK_RAISE = 0.2f;
constexpr float ABOVE_GROUND = 0.15f;

// A null, a value of another type and {} all count as empty, so callers move on to their next
// source in each case.
bool empty_record(const engine::Variant& v) {
    return !v.is_object() || v.empty();
}

engine::Variant default_position() {
    return engine::Variant::array({DEFAULT_X, DEFAULT_Y, DEFAULT_Z});
}

bool session_open(const Game& game) {
    // The cast gives null when there is no online node or it is of another type; the connection
    // test then decides alone.
    const auto* online = dynamic_cast<const QNOnline*>(game.online.get());
    return game_context::connected(game) || (online != nullptr && online->in_session);
}

} // namespace

void ensure(engine::Variant& s) {
    if (!s.is_object()) {
        return;
    }
    if (!engine::field(s, "v44_solo_places").is_object()) {
        s["v44_solo_places"] = engine::Variant::object();
    }
    // A filled record is kept as it is, which makes repeated calls harmless to a place stored by
    // remember.
    if (!empty_record(engine::field(s, "v44_last_solo"))) {
        return;
    }
    const engine::Variant& last_world = engine::field(s, "v32_last_world");
    // The source is chosen as a whole: a last world record without a position gets the default
    // position, not the one stored in s. Nothing is checked here; target runs valid_pose before it
    // uses the place.
    const engine::Variant& from = empty_record(last_world) ? s : last_world;
    const engine::Variant& position = engine::field(from, "position");
    s["v44_last_solo"] = engine::Variant{{"era", engine::int_field(from, "era")},
                                         {"position", position.is_null() ? default_position() : position}};
}

glm::dvec3 vector(const engine::Variant& value) {
    constexpr double INF = std::numeric_limits<double>::infinity();
    if (!value.is_array() || value.size() != 3) {
        return {INF, INF, INF};
    }
    for (const auto& c : value) {
        if (!engine::is_number(c)) {
            return {INF, INF, INF};
        }
    }
    return {engine::to_float(value[0]), engine::to_float(value[1]), engine::to_float(value[2])};
}

bool valid_pose(int64_t era, const engine::Variant& position) {
    const glm::dvec3 p = vector(position);
    return era >= 0 && era <= eras::LAST && std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) &&
           std::fabs(p.x) < HALF_EXTENT && std::fabs(p.z) < HALF_EXTENT && p.y >= LOWEST && p.y < HIGHEST;
}

void remember(const Game& game, engine::Variant& s) {
    // The keys are added before the tests below, so a state gains them even when no place is
    // stored.
    ensure(s);
    if (!s.is_object() || session_open(game) || engine::text_field(s, "v32_map", "world") != "world") {
        return;
    }
    // A state without an era gets -1, which valid_pose refuses, so nothing is stored under a
    // made-up era.
    const int64_t era = engine::int_field(s, "era", -1);
    engine::Variant position = engine::has_field(s, "position") ? engine::field(s, "position") : default_position();
    const auto* world = QNWorld::of(game);
    // The loaded world is tested apart from the state's own map field, because a player on another
    // map has coordinates that mean nothing on the world map. In that case the state's position
    // stands.
    if (world != nullptr && world->map_key == "world" && world->player) {
        position = engine::from_vec3(world->player->position());
    }
    if (!valid_pose(era, position)) {
        return;
    }
    const engine::Variant place{{"era", era}, {"position", position}};
    s["v44_last_solo"] = place;
    records::object_at(s, "v44_solo_places")[std::to_string(era)] = place;
}

glm::vec3 target(const Game& game, const engine::Variant& state, int64_t era) {
    // Only the keys the solo places are made of, with what `ensure` would add.
    engine::Variant s = engine::Variant::object();
    for (const char* key : {"v44_solo_places", "v44_last_solo", "v32_last_world", "era", "position"}) {
        if (engine::has_field(state, key)) {
            s[key] = engine::field(state, key);
        }
    }
    ensure(s);
    engine::SceneTree* tree = game.get_tree();
    const engine::Variant& places = engine::field(s, "v44_solo_places");
    const engine::Variant& last = engine::field(s, "v44_last_solo");
    // Points into s, which must not change after ensure while this is in use.
    const engine::Variant* remembered = nullptr;
    // A record of the era's own wins even when its position turns out invalid; the result is then
    // the fallback, not the last solo place.
    if (const engine::Variant& own = engine::field(places, std::to_string(era)); !empty_record(own)) {
        remembered = &engine::field(own, "position");
    } else if (!empty_record(last) && engine::int_field(last, "era", -1) == era) {
        remembered = &engine::field(last, "position");
    }
    glm::vec3 place = QNV18Catalog::ground(tree, era, DEFAULT_X, DEFAULT_Z) + glm::vec3(0.0f, FALLBACK_RAISE, 0.0f);
    if (remembered != nullptr && valid_pose(era, *remembered)) {
        place = glm::vec3(vector(*remembered));
    }
    // Only raises: with ground at 4.0, a remembered y of 1.0 becomes 4.15 and a y of 10.0 stays.
    place.y = std::max(place.y, QNV18Catalog::ground(tree, era, place.x, place.z).y + ABOVE_GROUND);
    return place;
}

} // namespace QNV44Solo
