// PLACEHOLDER: replaced by its owner before landing.
#include "game/world/world.h"

#include <array>
#include <string_view>

#include "game/core/records.h"
#include "game/geometry/v11_buildings_standin.h"
#include "game/world/furnishing_standin.h"
#include "game/world/v21_building_standin.h"
#include "game/world/v31_building.h"

namespace {

using records::listed;

constexpr std::array<std::string_view, 3> FURNITURE_SIZED = {"stairs", "floor_upper", "gate"};
constexpr std::array<std::string_view, 5> LOW_FURNITURE = {"campfire", "chest", "garden", "bed", "bench"};

// The footprint at rotation 0 of every id but the storey pieces, whose extent already follows the rotation.
glm::vec3 unturned_bounds(const std::string& id) {
    if (id == "glass_wall" || id == "glass_door") {
        return {3.0f, 2.5f, 0.18f};
    }
    if (id == "glass_floor" || id == "glass_roof") {
        return {3.0f, 0.18f, 3.0f};
    }
    if (listed(QNV11Buildings::IDS, id)) {
        return QNV11Buildings::bounds(id);
    }
    if (listed(QNFurnishing::HOMES, id) || listed(QNFurnishing::SMALL, id) || listed(FURNITURE_SIZED, id)) {
        return QNFurnishing::size_of(id);
    }
    if (id == "foundation" || id == "roof") {
        return {3.0f, 0.3f, 3.0f};
    }
    if (id == "bunker") {
        return {3.0f, 2.5f, 0.55f};
    }
    if (id == "tower") {
        return {3.0f, 5.0f, 12.0f};
    }
    if (listed(LOW_FURNITURE, id)) {
        return {2.0f, 1.0f, 2.0f};
    }
    if (id == "lamp") {
        return {0.7f, 3.0f, 0.7f};
    }
    return {3.0f, 2.5f, 0.3f};
}

} // namespace

engine::Node3D* QNWorld::structure_mesh(const std::string& id, const glm::vec3& position, int64_t rotation,
                                        bool /*collision*/, const engine::Variant& /*data*/) {
    if (!zone) {
        return nullptr;
    }
    auto* node = zone->add_new<engine::Node3D>(id);
    node->set_position(position);
    node->set_rotation({0.0f, static_cast<float>(rotation % 4) * 1.5707964f, 0.0f});
    return node;
}

glm::vec3 QNWorld::bounds(const std::string& id, int64_t rotation) {
    const engine::Variant row{{"id", id}, {"rotation", rotation}};
    if (id == QNV21Building::STAIRS || id == QNV21Building::ROOF) {
        return QNV21Building::extent(row);
    }
    if (id == QNV31Building::STAIRS) {
        return QNV31Building::extent(row);
    }
    const glm::vec3 size = unturned_bounds(id);
    return rotation % 2 != 0 ? glm::vec3(size.z, size.y, size.x) : size;
}
