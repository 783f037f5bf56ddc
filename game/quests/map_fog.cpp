/*
 * Maps a world point to a fog cell and appends the unexplored cells around it to the save, using a
 * set of the listed cells to skip duplicates.
 */
#include "game/quests/map_fog.h"

#include <cmath>
#include <string>
#include <unordered_set>

#include "game/core/eras.h"
#include "game/core/records.h"

namespace QNMapFog {

size_t reveal(engine::Variant& state, const glm::vec3& p) {
    if (!std::isfinite(p.x) || !std::isfinite(p.z)) {
        return 0;
    }
    const std::string era = std::to_string(eras::current(state));
    engine::Variant& cells = records::list_at(records::object_at(state, "explored"), era);
    std::unordered_set<int64_t> known;
    for (const engine::Variant& cell : cells) {
        known.insert(engine::to_int(cell, -1));
    }
    // Floor keeps a point just west of the origin at -1, where a plain cast would give 0. The
    // point (0, 0) gives column 42, row 41 and so cell 3527.
    const auto cx = static_cast<int64_t>(std::floor((p.x - ORIGIN_X) / CELL_SIZE));
    const auto cy = static_cast<int64_t>(std::floor((p.z - ORIGIN_Z) / CELL_SIZE));
    size_t added = 0;
    for (int dy = -REACH; dy <= REACH; ++dy) {
        for (int dx = -REACH; dx <= REACH; ++dx) {
            const int64_t x = cx + dx;
            const int64_t y = cy + dy;
            // Columns are checked before numbering, since column 85 would become the next row's
            // first cell.
            if (x < 0 || x >= COLUMNS || y < 0 || y >= ROWS || std::sqrt(dx * dx + dy * dy) > RADIUS) {
                continue;
            }
            const int64_t cell = y * COLUMNS + x;
            if (known.insert(cell).second) {
                cells.push_back(cell);
                ++added;
            }
        }
    }
    return added;
}

} // namespace QNMapFog
