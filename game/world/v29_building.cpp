// QNV29Building — the migration of rows saved under the older, taller storey.
#include "game/world/v29_building.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "game/world/v21_building.h"

namespace QNV29Building {

using engine::Variant;

namespace {

// The walking surface of the same era's foundation nearest to the row, closer than 18 m.
std::optional<double> base_of(const Variant& rows, const Variant& row) {
    const int64_t era = engine::int_field(row, "era", -1);
    const glm::dvec3 p = QNV21Building::row_pos(row);
    std::optional<double> base;
    double best = 18.0;
    for (const Variant& other : rows) {
        if (!other.is_object() || engine::text_field(other, "id") != "foundation" ||
            engine::int_field(other, "era", -1) != era) {
            continue;
        }
        const glm::dvec3 at = QNV21Building::row_pos(other);
        const double distance = std::hypot(at.x - p.x, at.z - p.z);
        // Distance is horizontal, so a foundation's height plays no part in the choice. The strict
        // comparison leaves out one exactly 18 m away and keeps the first of two equally near.
        if (distance < best) {
            best = distance;
            base = at.y + 0.24;
        }
    }
    return base;
}

} // namespace

void migrate(Variant& rows) {
    if (!rows.is_array()) {
        return;
    }
    for (Variant& row : rows) {
        if (!row.is_object() || row.contains("v29_height")) {
            continue;
        }
        const std::string id = engine::text_field(row, "id");
        // Foundations are never moved, so bases stay the same whatever order the rows are lowered
        // in.
        const std::optional<double> base = base_of(rows, row);
        auto pos = row.find("pos");
        if (base && id != "foundation" && pos != row.end() && pos->is_array() && pos->size() == 3 &&
            engine::is_number((*pos)[1])) {
            const double y = engine::to_float((*pos)[1]);
            // Brings each piece to its storey's walking surface before counting. With a base of
            // 0.24, a roof at 5.915 becomes 3.315, which is level 1, and drops by 0.425 to 5.49;
            // uncorrected it would round to level 2.
            const double effective = y + (id == "v25_balcony" ? 0.24 : 0.0) - (id == "roof_full" ? 2.60 : 0.0);
            const double level = std::max(0.0, std::round((effective - *base) / OLD_RISE));
            (*pos)[1] = y - (OLD_RISE - QNV21Building::RISE) * level;
        }
        // Rows that could not be moved are marked too, so a foundation added later does not shift
        // them.
        row["v29_height"] = true;
    }
}

} // namespace QNV29Building
