// QNV25Building — whether a balcony has a floor to hang from, the same rule for the local preview and the server.
#include <array>
#include <cmath>
#include <string_view>

#include "game/core/eras.h"
#include "game/core/records.h"
#include "game/world/terrain_state.h"
#include "game/world/v16_building.h"
#include "game/world/v18_catalog.h"
#include "game/world/v25_building.h"

namespace QNV25Building {

namespace {

// A balcony hangs clear of the ground: more than this above the era's ground point.
constexpr double CLEARANCE = 1.0;
// The floor behind meets the balcony's top within this, in height and horizontally.
constexpr double MEET = 0.16;
constexpr double SLAB = 0.24;
constexpr std::array<std::string_view, 4> HOLDERS = {"foundation", "floor_upper", "glass_floor", "v25_balcony"};

// The point one cell behind a balcony of that turn: turn 0 faces -z, so its floor lies at +z.
glm::dvec3 behind(const glm::dvec3& p, int64_t rotation) {
    static constexpr std::array<glm::dvec3, 4> BACK = {glm::dvec3{0.0, 0.0, 3.0}, glm::dvec3{3.0, 0.0, 0.0},
                                                       glm::dvec3{0.0, 0.0, -3.0}, glm::dvec3{-3.0, 0.0, 0.0}};
    return p + BACK[static_cast<size_t>(((rotation % 4) + 4) % 4)];
}

// The stored [x, y, z] when it is three finite numbers.
bool position(const engine::Variant& row, glm::dvec3& out) {
    const engine::Variant& pos = engine::field(row, "pos");
    if (!pos.is_array() || pos.size() != 3) {
        return false;
    }
    for (int k = 0; k < 3; ++k) {
        if (!engine::is_number(pos[static_cast<size_t>(k)])) {
            return false;
        }
        out[k] = engine::to_float(pos[static_cast<size_t>(k)]);
    }
    return true;
}

bool holds(const engine::Variant& other, int64_t era, const glm::dvec3& back, double top) {
    glm::dvec3 q;
    if (!other.is_object() || engine::int_field(other, "era", -1) != era || !position(other, q)) {
        return false;
    }
    const std::string id = engine::text_field(other, "id");
    return records::listed(HOLDERS, id) && std::abs(q.y + QNV16Building::top(id) - top) <= MEET &&
           std::hypot(q.x - back.x, q.z - back.z) <= MEET;
}

} // namespace

bool supported_balcony(const QNTerrainState& terrain, const engine::Variant& row, const engine::Variant& rows) {
    glm::dvec3 p;
    const int64_t era = engine::int_field(row, "era", -1);
    if (!position(row, p) || era < 0 || era > eras::LAST) {
        return false;
    }
    if (p.y <= QNV18Catalog::ground(terrain, era, p.x, p.z).y + CLEARANCE) {
        return false;
    }
    if (!rows.is_object() && !rows.is_array()) {
        return false;
    }
    const glm::dvec3 back = behind(p, engine::int_field(row, "rotation"));
    for (const engine::Variant& other : rows) {
        if (holds(other, era, back, p.y + SLAB)) {
            return true;
        }
    }
    return false;
}

} // namespace QNV25Building
