// Stand-in: QNV44Solo — the pose check, the record of the last solo place and the safe place of an era.
#include "game/online/v44_solo_standin.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/records.h"
#include "game/online/online.h"
#include "game/world/v18_catalog.h"

namespace QNV44Solo {

bool valid_pose(int64_t era, const engine::Variant& position) {
    // Shape and element types are settled before the numbers are read, so the conversions below
    // only see three numbers.
    if (era < 0 || era > 5 || !position.is_array() || position.size() != 3) {
        return false;
    }
    for (const auto& c : position) {
        if (!engine::is_number(c)) {
            return false;
        }
    }
    const double x = engine::to_float(position[0]);
    const double y = engine::to_float(position[1]);
    const double z = engine::to_float(position[2]);
    // No separate finiteness test is needed: a comparison with NaN is false, and an infinity of
    // either sign breaks one of the bounds.
    return std::fabs(x) < 450.0 && std::fabs(z) < 450.0 && y >= -5.0 && y < 120.0;
}

void remember(const Game& game, engine::Variant& s) {
    const auto* node = dynamic_cast<const QNOnline*>(game.online.get());
    // Works from the state alone and leaves it unchanged when any condition fails; the object test
    // comes before the map field is read.
    if (game_context::connected(game) || (node != nullptr && node->in_session) || !s.is_object() ||
        engine::text_field(s, "v32_map", "world") != "world") {
        return;
    }
    const int64_t era = engine::int_field(s, "era", -1);
    const engine::Variant& position = engine::field(s, "position");
    if (!valid_pose(era, position)) {
        return;
    }
    const engine::Variant place{{"era", era}, {"position", position}};
    s["v44_last_solo"] = place;
    // The era number as text is the key, so era 2 is stored under "2", the same form target looks
    // up.
    records::object_at(s, "v44_solo_places")[std::to_string(era)] = place;
}

glm::vec3 target(const Game& game, const engine::Variant& s, int64_t era) {
    // Where a remembered place is missing or fails the pose test, the era's start beside the village.
    constexpr double FALLBACK_X = -21.0;
    constexpr double FALLBACK_Z = 15.0;
    engine::SceneTree* tree = game.get_tree();
    // Only the era's own entry is consulted, not v44_last_solo. A gap at any level of the lookup
    // ends in a value that valid_pose refuses, which leaves the fallback in place.
    const engine::Variant& remembered =
        engine::field(engine::field(engine::field(s, "v44_solo_places"), std::to_string(era)), "position");
    glm::vec3 place = QNV18Catalog::ground(tree, era, FALLBACK_X, FALLBACK_Z) + glm::vec3(0.0f, 0.2f, 0.0f);
    if (valid_pose(era, remembered)) {
        place = engine::to_vec3(remembered);
    }
    // The ground is looked up again at the chosen x and z, since a remembered place may stand on
    // other terrain than the fallback. With ground at 2.0, a y of 1.0 becomes 2.15.
    place.y = std::max(place.y, QNV18Catalog::ground(tree, era, place.x, place.z).y + 0.15f);
    return place;
}

} // namespace QNV44Solo
