// QNV31Building — the compact stair: its extent, its validity among the rows, its geometry and its cut in the floor
// above.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/image/color.h"
#include "engine/scene3d/node3d.h"
#include "game/world/furnishing.h"
#include "game/world/v16_building.h"
#include "game/world/v17_access.h"
#include "game/world/v31_building.h"

namespace QNV31Building {

using engine::Variant;

using QNV21Building::overlap;
using QNV21Building::row_box;
using QNV21Building::same_row;

// The row is ignored: every compact stair has the same box, whatever its rotation or other fields.
glm::vec3 extent(const Variant& /*row*/) {
    return {2.9f, 3.7f, 2.9f};
}

// Floors may come in any order, so support and landing are gathered over the whole list and judged
// at the end, while one overlapping stair or wall rejects at once. An empty list gives false.
bool valid_stair(const Variant& row, const Variant& rows) {
    if (!rows.is_object() && !rows.is_array()) {
        return false;
    }
    const glm::dvec3 p = QNV21Building::row_pos(row);
    const int64_t era = engine::int_field(row, "era", -1);
    const QNV21Building::RowBox own = row_box(row);
    const QNV21Building::RowBox inner = row_box(row, 0.12);
    bool support = false;
    bool landing = false;
    for (const Variant& other : rows) {
        if (!other.is_object() || engine::int_field(other, "era", -1) != era || same_row(row, other)) {
            continue;
        }
        const std::string id = engine::text_field(other, "id");
        if (QNV21Building::is_floor(id)) {
            const glm::dvec3 at = QNV21Building::row_pos(other);
            // Only a floor centred within 0.2 m counts; the floor of a neighbouring 3 m cell
            // cannot hold the stair.
            if (std::hypot(at.x - p.x, at.z - p.z) > 0.2) {
                continue;
            }
            const double height = QNV21Building::floor_y(other);
            support = support || std::abs(height - p.y) <= 0.16;
            // One floor must lie level with the stair's foot and another one RISE higher, each
            // within 0.16.
            landing = landing || std::abs(height - (p.y + QNV21Building::RISE)) <= 0.16;
        } else if (QNV21Building::is_stair(id)) {
            if (overlap(own, row_box(other, 0.03))) {
                return false;
            }
        } else if (QNV16Building::is_wall(id) && overlap(inner, row_box(other, 0.10))) {
            return false;
        }
    }
    return support && landing;
}

// The lower flight climbs towards -z on the left, the upper one returns on the right. Box tops
// must meet the flight ends: 1.245 + 0.08 = 1.325 at the turn and 2.57 + 0.08 = 2.65 at the top.
void stairs(engine::Node3D* node, bool collision) {
    if (node == nullptr) {
        return;
    }
    node->set_meta("v31_compact_stair", true);
    const engine::Color landing = engine::Color::hex("a58a68");
    QNV17Access::stairs(node, {-0.73f, 0.02f, 1.12f}, {-0.73f, 1.325f, -1.08f}, 1.12f, collision, 0.55f);
    QNFurnishing::box(node, {0.0f, 1.245f, -1.10f}, {2.64f, 0.16f, 0.78f}, 4, landing, collision);
    QNV17Access::stairs(node, {0.73f, 1.325f, -1.08f}, {0.73f, 2.65f, 1.12f}, 1.12f, collision, 0.55f);
    QNFurnishing::box(node, {0.73f, 2.57f, 1.24f}, {1.16f, 0.16f, 0.48f}, 4, landing, collision);
}

// Only x and z are compared, so the caller must pick the floor of the right storey. A stair
// straight under the floor's centre cuts x -1.34 to 1.34 and z -1.43 to 1.43; one 3 m aside gives
// x 1.66 to 1.5, a negative width, and so no opening.
std::optional<QNV21Building::Rect> cut(const Variant& floor, const Variant& stair) {
    const glm::dvec3 d = QNV21Building::row_pos(stair) - QNV21Building::row_pos(floor);
    const QNV21Building::Rect r{std::max(d.x - 1.34, -1.5), std::max(d.z - 1.43, -1.5), std::min(d.x + 1.34, 1.5),
                                std::min(d.z + 1.43, 1.5)};
    if (r.x1 - r.x0 <= 1e-6 || r.z1 - r.z0 <= 1e-6) {
        return std::nullopt;
    }
    return r;
}

} // namespace QNV31Building
