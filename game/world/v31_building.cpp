// QNV31Building — the half wall, archway, pillar and brace, in textured boxes of the furnishing kit with
// diagonal timbers of the visual kit.
#include "game/world/v31_building.h"

#include <glm/vec3.hpp>

#include "engine/image/color.h"
#include "engine/scene3d/node3d.h"
#include "game/geometry/visual.h"
#include "game/world/furnishing.h"

namespace QNV31Building {

namespace {

using engine::Color;

constexpr int TILE = 4;
const Color TIMBER = Color::hex("946d4a");

void timber(engine::Node3D* node, const glm::vec3& centre, const glm::vec3& size, bool collision) {
    QNFurnishing::box(node, centre, size, TILE, TIMBER, collision);
}

// The posts span x 1.04 to 1.50 on either side, so the piece fills a 3 m cell and leaves an
// opening 2.08 wide.
void archway(engine::Node3D* node, bool collision) {
    for (const float side : {-1.0f, 1.0f}) {
        timber(node, {1.27f * side, 1.25f, 0.0f}, {0.46f, 2.5f, 0.3f}, collision);
        // The diagonal starts just inside the post and ends at 2.32, inside the lintel that spans
        // 2.26 to 2.50, so neither end shows a gap. It is not given the collision flag.
        QNVisual::segment(node, {1.05f * side, 2.00f, 0.0f}, {0.65f * side, 2.32f, 0.0f}, 0.11f, Color::hex("63472f"));
    }
    timber(node, {0.0f, 2.38f, 0.0f}, {3.0f, 0.24f, 0.3f}, collision);
}

// The beam's underside lies at 2.35, so struts ending at 2.4 run into it.
void brace(engine::Node3D* node, bool collision) {
    timber(node, {0.0f, 2.45f, 0.0f}, {3.0f, 0.2f, 0.25f}, collision);
    for (const float side : {-1.0f, 1.0f}) {
        QNVisual::segment(node, {1.45f * side, 1.7f, 0.0f}, {0.5f * side, 2.4f, 0.0f}, 0.075f, Color::hex("755337"));
    }
}

} // namespace

// Any id other than the three tested builds the brace, so a new part needs its own branch ahead of
// the last one.
void part(engine::Node3D* node, const std::string& id, bool collision) {
    if (node == nullptr) {
        return;
    }
    if (id == "v31_halfwall") {
        timber(node, {0.0f, 0.57f, 0.0f}, {3.0f, 1.14f, 0.23f}, collision);
    } else if (id == "v31_archway") {
        archway(node, collision);
    } else if (id == "v31_pillar") {
        timber(node, {0.0f, 1.25f, 0.0f}, {0.30f, 2.5f, 0.30f}, collision);
    } else {
        brace(node, collision);
    }
}

} // namespace QNV31Building
