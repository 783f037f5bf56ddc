// QNWorld — the piece builder: the family that builds each recipe id, the local pieces (foundation, palisade
// wall and defense, roof, bunker wall), and the footprint of every id.
#include "game/world/world.h"

#include <array>
#include <string_view>

#include "engine/image/color.h"
#include "game/core/eras.h"
#include "game/core/game_context.h"
#include "game/core/records.h"
#include "game/geometry/v11_buildings.h"
#include "game/geometry/visual.h"
#include "game/scenery/detail.h"
#include "game/world/construction.h"
#include "game/world/furnishing.h"
#include "game/world/v16_building.h"
#include "game/world/v21_building.h"
#include "game/world/v25_building.h"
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

using engine::Color;

const Color WOOD = Color::hex("ab8254");

// A box of the colour, and with collision a collider of the same place and size.
void solid_box(engine::Node3D* node, const glm::vec3& centre, const glm::vec3& size, const Color& colour,
               bool collision, float glow = 0.0f) {
    QNVisual::box(node, centre, size, colour, glow);
    if (collision) {
        QNVisual::collider(node, centre, size);
    }
}

void foundation(engine::Node3D* node, bool collision) {
    QNVisual::box(node, {0.0f, 0.12f, 0.0f}, {3.0f, 0.24f, 3.0f}, Color::hex("9d794f"));
    for (int i = 0; i < 5; ++i) {
        QNVisual::box(node, {0.58f * static_cast<float>(i) - 1.16f, 0.25f, 0.0f}, {0.54f, 0.03f, 2.95f}, WOOD);
    }
    if (collision) {
        QNVisual::collider(node, {0.0f, 0.12f, 0.0f}, {3.0f, 0.24f, 3.0f});
    }
}

// The palisade: seven posts on two rails; the defense is taller and sharpened.
void palisade(engine::Node3D* node, bool defense, bool collision) {
    const float h = defense ? 2.8f : 2.5f;
    for (int i = 0; i < 7; ++i) {
        const float x = 0.42f * static_cast<float>(i) - 1.26f;
        // Alternate posts a shade lighter, so that the row does not read as one plank.
        QNVisual::box(node, {x, h / 2.0f, 0.0f}, {0.39f, h, 0.22f}, i % 2 != 0 ? WOOD.lightened(0.04f) : WOOD);
        if (defense) {
            QNVisual::mesh(node, "cone", {x, h + 0.2f, 0.0f}, {0.39f, 0.4f, 0.24f}, WOOD);
        }
    }
    for (const float y : {0.6f, 2.0f}) {
        QNVisual::box(node, {0.0f, y, -0.15f}, {3.0f, 0.18f, 0.13f}, Color::hex("795839"));
    }
    if (collision) {
        QNVisual::collider(node, {0.0f, h / 2.0f, 0.0f}, {3.0f, h, 0.28f});
    }
}

// The roof's slab collider lies at the storey height, under the pitched shape.
void roof(engine::Node3D* node, bool collision) {
    QNVisual::mesh(node, "roof", {0.0f, 3.0f, 0.0f}, {3.25f, 1.0f, 3.25f}, Color::hex("a18b59"));
    if (collision) {
        QNVisual::collider(node, {0.0f, 2.65f, 0.0f}, {3.25f, 0.25f, 3.25f});
    }
}

void bunker(engine::Node3D* node, bool collision) {
    solid_box(node, {0.0f, 1.4f, 0.0f}, {3.0f, 2.8f, 0.55f}, Color::hex("647f89"), collision);
    for (const float x : {-1.2f, 1.2f}) {
        QNVisual::box(node, {x, 1.4f, -0.34f}, {0.2f, 2.8f, 0.2f}, Color::hex("a8bfc4"));
    }
    QNVisual::box(node, {0.0f, 2.2f, -0.29f}, {2.4f, 0.09f, 0.02f}, Color::hex("83dddf"), 0.5f);
}

// The pieces the world builds itself; false for any other id.
bool local_piece(engine::Node3D* node, const std::string& id, bool collision) {
    if (id == "foundation") {
        foundation(node, collision);
    } else if (id == "wall" || id == "defense") {
        palisade(node, id == "defense", collision);
    } else if (id == "roof") {
        roof(node, collision);
    } else if (id == "bunker") {
        bunker(node, collision);
    } else {
        return false;
    }
    return true;
}

// The storey pieces; false for any other id. An upper floor opens holes over the stairs among the zone's rows.
bool storey_piece(QNWorld& world, engine::Node3D* node, const std::string& id, const glm::vec3& position,
                  int64_t rotation, bool collision, const engine::Variant& data) {
    if (id == QNV21Building::STAIRS || id == "stairs") {
        QNV21Building::make_stairs(node, collision);
    } else if (id == QNV21Building::ROOF) {
        QNV21Building::make_roof(node, data, collision);
    } else if (id == "floor_upper") {
        const Game* game = game_context::game_of(world);
        const int64_t era = game != nullptr ? eras::current(game->state) : 0;
        const engine::Variant row{
            {"id", id}, {"era", era}, {"pos", engine::from_vec3(position)}, {"rotation", rotation}};
        QNV21Building::make_floor(node, row, QNV21Building::rows(world), collision);
    } else {
        return false;
    }
    return true;
}

} // namespace

engine::Node3D* QNWorld::structure_mesh(const std::string& id, const glm::vec3& position, int64_t rotation,
                                        bool collision, const engine::Variant& data) {
    if (!zone) {
        return nullptr;
    }
    const bool module = listed(QNV11Buildings::IDS, id);
    auto* node = zone->add_new<engine::Node3D>(module ? "V11_" + id : id);
    node->set_position(position);
    node->set_rotation(
        {0.0f, static_cast<float>(static_cast<double>((rotation % 4 + 4) % 4) * construction::QUARTER), 0.0f});
    if (id == QNV31Building::STAIRS || listed(QNV31Building::PARTS, id)) {
        // The level-of-detail system keeps these pieces in full up to this distance.
        node->set_meta("structure_range", 360.0);
        if (id == QNV31Building::STAIRS) {
            QNV31Building::stairs(node, collision);
        } else {
            QNV31Building::part(node, id, collision);
        }
    } else if (storey_piece(*this, node, id, position, rotation, collision, data)) {
    } else if (listed(QNV25Building::IDS, id)) {
        QNV25Building::make(node, id, collision);
    } else if (QNV16Building::is_glass(id)) {
        QNV16Building::make(node, id, collision);
    } else if (module) {
        QNV11Buildings::make(node, id, collision);
    } else if (listed(QNFurnishing::HOMES, id) || listed(QNFurnishing::SMALL, id) || id == "gate" || id == "door") {
        QNFurnishing::make(node, id, collision);
    } else if (!local_piece(node, id, collision)) {
        QNDetail::build_piece(node, id, collision);
    }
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
