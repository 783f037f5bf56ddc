// QNScenery's content rows, shared by the three small eras' builders: resources and creatures as their tables
// give them, placed through the world's own operations.
#pragma once

#include <cstdint>
#include <span>

#include <glm/vec3.hpp>

#include "game/world/world.h"

namespace QNScenery {

// A gatherable resource: id, item, position, amount per gather and charges.
struct ResourceRow {
    const char* id;
    const char* item;
    glm::vec3 pos;
    int64_t amount;
    int64_t charges;
};

// A creature: kind, id and position; the world's spawn grounds it and may hand it to the ambient population.
struct CreatureRow {
    const char* kind;
    const char* id;
    glm::vec3 pos;
};

inline void place(QNWorld& w, std::span<const ResourceRow> rows) {
    for (const ResourceRow& r : rows) {
        w.resource(r.id, r.item, r.pos, r.amount, r.charges);
    }
}

inline void place(QNWorld& w, std::span<const CreatureRow> rows) {
    for (const CreatureRow& c : rows) {
        w.spawn_creature(c.kind, c.id, c.pos);
    }
}

// A rift standing a quarter turn round, as every rift of the small eras does.
inline constexpr double RIFT_TURN = 1.5707963267948966;

} // namespace QNScenery
