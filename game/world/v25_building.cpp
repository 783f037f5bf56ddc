// QNV25Building — the balcony and the wooden window, in textured boxes of the furnishing kit.
#include "game/world/v25_building.h"

#include <glm/vec3.hpp>

#include "engine/image/color.h"
#include "engine/scene3d/node3d.h"
#include "game/geometry/v11_buildings.h"
#include "game/geometry/visual.h"
#include "game/world/furnishing.h"

namespace QNV25Building {

namespace {

using engine::Color;

constexpr int TILE = 4;

// The floor with railings on three sides and two struts below; the open side at +z meets the floor it hangs
// from.
void balcony(engine::Node3D* node, bool collision) {
    QNFurnishing::box(node, {0.0f, 0.12f, 0.0f}, {3.0f, 0.24f, 3.0f}, TILE, Color::hex("a38461"), collision);
    const Color rail = Color::hex("94724f");
    for (const float x : {-1.42f, 1.42f}) {
        QNV11Buildings::railing(node, {x, 0.24f, -1.42f}, {x, 0.24f, 1.42f}, rail, collision);
    }
    QNV11Buildings::railing(node, {-1.42f, 0.24f, -1.42f}, {1.42f, 0.24f, -1.42f}, rail, collision);
    for (const float x : {-1.28f, 1.28f}) {
        QNVisual::segment(node, {x, -0.70f, 1.35f}, {x, 0.07f, -0.70f}, 0.085f, Color::hex("735b40"));
    }
}

// A window opening in a timber wall, with open shutters; mullion and shutters are not solid.
void wood_window(engine::Node3D* node, bool collision) {
    const Color timber = Color::hex("96734e");
    const Color trim = Color::hex("b59970");
    QNFurnishing::box(node, {0.0f, 0.40f, 0.0f}, {3.0f, 0.8f, 0.24f}, TILE, timber, collision);
    QNFurnishing::box(node, {0.0f, 2.27f, 0.0f}, {3.0f, 0.46f, 0.24f}, TILE, timber, collision);
    for (const float x : {-1.20f, 1.20f}) {
        QNFurnishing::box(node, {x, 1.45f, 0.0f}, {0.60f, 1.35f, 0.24f}, TILE, timber, collision);
    }
    for (const float y : {0.90f, 2.05f}) {
        QNFurnishing::box(node, {0.0f, y, -0.035f}, {1.88f, 0.11f, 0.30f}, TILE, trim, collision);
    }
    QNFurnishing::box(node, {0.0f, 1.48f, -0.04f}, {0.07f, 1.12f, 0.07f}, TILE, trim);
    for (const float side : {-1.0f, 1.0f}) {
        auto* shutter =
            QNFurnishing::box(node, {1.11f * side, 1.48f, -0.32f}, {0.47f, 1.02f, 0.06f}, TILE, Color::hex("75633e"));
        if (shutter != nullptr) {
            shutter->set_rotation({0.0f, 0.7f * side, 0.0f});
        }
    }
}

} // namespace

void make(engine::Node3D* node, const std::string& id, bool collision) {
    if (node == nullptr) {
        return;
    }
    if (id == "v25_balcony") {
        balcony(node, collision);
    } else if (id == "v25_wood_window") {
        wood_window(node, collision);
    }
}

} // namespace QNV25Building
