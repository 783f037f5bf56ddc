// QNV24Decor — household items (baths, basins, a bucket, toilets, a sink, showers, beds, a lantern), the interior
// sets every home gets by era and number of floors, and one furnished showcase home per era. The items are
// furniture of the catalogue as well, built and sized through it.
#pragma once

#include <array>
#include <string_view>

#include <glm/vec3.hpp>

#include "engine/image/color.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/node3d.h"

class QNWorld;

namespace QNV24Decor {

inline constexpr std::array<std::string_view, 13> IDS = {
    "v24_basin_primitive", "v24_bucket",      "v24_bath_stone", "v24_bath_wood", "v24_latrine",  "v24_sink",   "v24_wc",
    "v24_shower",          "v24_shower_tech", "v24_bed_reed",   "v24_bed_linen", "v24_bed_tech", "v24_lantern"};

// The showcase's sites: era 4's, every other era's, and the fallback when the first lies below the sea.
inline constexpr glm::vec3 PRESENT_SITE{-92.0f, 0.0f, 81.0f};
inline constexpr glm::vec3 SITE{32.0f, 0.0f, 46.0f};
inline constexpr glm::vec3 DRY_SITE{38.0f, 0.0f, 42.0f};
inline constexpr const char* SHOWCASE = "V24DecorHome";
inline constexpr const char* FURNITURE = "V48HouseFurniture";
inline constexpr const char* SHOWCASE_LABEL = "LOCUINȚĂ • DECORURI V24";
// Meshes of the showcase are drawn up to this distance.
inline constexpr float SHOWCASE_RANGE = 65.0f;
inline constexpr float FLOOR_HEIGHT = 3.2f;
// Items stand this far above their level's floor.
inline constexpr float FLOOR_LIFT = 0.09f;

// The footprint (width, height, depth); builds nothing, so the server reaches it through the catalogue.
inline glm::vec3 size_of(std::string_view id) {
    if (id.starts_with("v24_bed_")) {
        return {1.1f, 0.7f, 2.1f};
    }
    if (id == "v24_bath_stone" || id == "v24_bath_wood") {
        return {2.0f, 0.7f, 1.0f};
    }
    if (id == "v24_shower" || id == "v24_shower_tech") {
        return {1.2f, 2.3f, 1.2f};
    }
    if (id == "v24_lantern") {
        return {0.3f, 0.55f, 0.3f};
    }
    return {0.72f, 1.2f, 0.72f};
}

// A kit box of the colour, with a collider of the same size when asked.
engine::MeshInstance3D* box(engine::Node* node, const glm::vec3& position, const glm::vec3& size,
                            const engine::Color& colour, bool collision = true);
// Builds the decor item into the node and returns the node.
engine::Node3D* make(engine::Node3D* node, std::string_view id, bool collision = true);
// Furnishes the home with its era's bath corner, bed, table and chair on the levels its floors give.
void interior(engine::Node3D* home, int era, bool collision);
// Builds the current era's furnished showcase home in the zone; null without a zone.
engine::Node3D* showcase(QNWorld& world);

} // namespace QNV24Decor
