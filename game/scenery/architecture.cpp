// QNArchitecture — the large home shells: walls, floors with their landings, the stair flights, rooms, windows,
// the walkable roof over the open well, the open door and the castle's battlements.
#include "game/scenery/architecture.h"

#include "engine/image/color.h"
#include "game/geometry/v11_buildings.h"
#include "game/geometry/visual.h"
#include "game/world/furnishing.h"
#include "game/world/v17_access.h"

namespace QNArchitecture {

namespace {

using engine::Color;
using QNFurnishing::box;

// The atlas tiles a shell is dressed in.
struct Look {
    int wall;
    int floor;
    Color glass;
};

Look look_of(const std::string& id) {
    if (id == "castle") {
        return {8, 4, Color::hex("4a3426")};
    }
    if (id == "bunkerhome") {
        return {12, 12, Color::hex("8c9aa6")};
    }
    return {9, 4, Color::hex("8c9aa6")};
}

const Color WHITE = Color::white();
const Color RAIL = Color::hex("7a5b3e");
constexpr int FRAME_TILE = 4;
constexpr int GLASS_TILE = 7;
// The outer walls' centre line and thickness.
constexpr float WALL = 6.3f;
constexpr float THICK = 0.35f;
// The entrance in the middle of the front: 4 m wide, 2.8 m high.
constexpr float ENTRANCE = 4.0f;
constexpr float ENTRANCE_HEIGHT = 2.8f;
// Rooms' walls stand this high on their floor.
constexpr float ROOM_WALL = 2.7f;

void outer_walls(engine::Node3D* node, float h, int tile, bool collision) {
    for (const float s : {-1.0f, 1.0f}) {
        box(node, {s * WALL, h / 2.0f, 0.0f}, {THICK, h, 12.8f}, tile, WHITE, collision);
        // The two front pieces leave the entrance between them.
        box(node, {s * 4.12f, h / 2.0f, WALL}, {4.25f, h, THICK}, tile, WHITE, collision);
    }
    box(node, {0.0f, h / 2.0f, -WALL}, {12.8f, h, THICK}, tile, WHITE, collision);
    box(node, {0.0f, (ENTRANCE_HEIGHT + h) / 2.0f, WALL}, {ENTRANCE, h - ENTRANCE_HEIGHT, THICK}, tile, WHITE,
        collision);
}

// The floor of an upper storey: the slab on the -x side and a landing at each end of the well.
void upper_floor(engine::Node3D* node, float y, int tile, bool collision) {
    box(node, {-1.7f, y + 0.04f, 0.0f}, {8.8f, 0.16f, 12.1f}, tile, WHITE, collision);
    for (const float s : {-1.0f, 1.0f}) {
        box(node, {4.5f, y + 0.04f, s * 4.65f}, {3.5f, 0.16f, 3.0f}, tile, WHITE, collision);
    }
}

// Two rooms on the -x side, each open to the hall beside the partition between them.
void rooms(engine::Node3D* node, float floor_top, int tile, bool collision) {
    const float mid = floor_top + ROOM_WALL / 2.0f;
    box(node, {-3.65f, mid, 0.0f}, {5.0f, ROOM_WALL, 0.20f}, tile, WHITE, collision);
    for (const float s : {-1.0f, 1.0f}) {
        box(node, {-1.05f, mid, s * 3.9f}, {0.2f, ROOM_WALL, 3.8f}, tile, WHITE, collision);
    }
}

// A framed pane on the outside of the front wall; decoration only.
void window(engine::Node3D* node, float x, float y, const Color& glass) {
    const float face = WALL + THICK / 2.0f;
    box(node, {x, y, face + 0.02f}, {1.15f, 1.20f, 0.04f}, GLASS_TILE, glass);
    for (const float s : {-1.0f, 1.0f}) {
        box(node, {x + s * 0.625f, y, face + 0.05f}, {0.10f, 1.40f, 0.08f}, FRAME_TILE);
        box(node, {x, y + s * 0.65f, face + 0.05f}, {1.35f, 0.10f, 0.08f}, FRAME_TILE);
    }
}

// The roof around the open well, with low guards along the opening's two open edges.
void roof(engine::Node3D* node, float h, int tile, bool collision) {
    box(node, {-1.95f, h + 0.14f, 0.0f}, {9.3f, 0.28f, 13.2f}, tile, WHITE, collision);
    for (const float s : {-1.0f, 1.0f}) {
        box(node, {4.65f, h + 0.14f, s * 5.0f}, {3.9f, 0.28f, 3.2f}, tile, WHITE, collision);
    }
    const float guard = h + 0.28f + 0.325f;
    box(node, {2.65f, guard, 0.0f}, {0.08f, 0.65f, 5.9f}, FRAME_TILE, RAIL);
    box(node, {4.65f, guard, 3.45f}, {3.9f, 0.65f, 0.08f}, FRAME_TILE, RAIL);
}

void entrance_door(engine::Node3D* node, bool collision) {
    auto* entrance = node->add_new<engine::Node3D>("HomeDoor");
    entrance->set_position({0.0f, 0.0f, 6.42f});
    QNFurnishing::door(entrance, collision, true);
    if (auto* leaf = dynamic_cast<engine::Node3D*>(entrance->find_child("DoorLeaf", false))) {
        leaf->set_rotation({0.0f, QNFurnishing::OPEN_TURN, 0.0f});
    }
    entrance->set_meta("door_open", true);
}

// Merlons on the roof's front and back edges, corner turrets and a flag; nothing of it is solid.
void battlements(engine::Node3D* node, float h) {
    const float top = h + 0.28f;
    for (int k = 0; k < 7; ++k) {
        const float x = -5.8f + 1.9f * static_cast<float>(k);
        for (const float s : {-1.0f, 1.0f}) {
            box(node, {x, top + 0.4f, s * 6.4f}, {0.9f, 0.8f, 0.4f}, 8);
        }
    }
    const Color cap = Color::hex("5b3b32");
    for (const float sx : {-1.0f, 1.0f}) {
        for (const float sz : {-1.0f, 1.0f}) {
            const float tall = h + 1.4f;
            box(node, {sx * 6.5f, tall / 2.0f, sz * 6.0f}, {1.2f, tall, 1.2f}, 8);
            QNVisual::mesh(node, "cone", {sx * 6.5f, tall + 0.8f, sz * 6.0f}, {1.7f, 1.6f, 1.7f}, cap);
        }
    }
    box(node, {0.0f, top + 1.5f, 6.3f}, {0.1f, 3.0f, 0.1f}, FRAME_TILE, Color::hex("6b4a30"));
    box(node, {0.65f, top + 2.55f, 6.3f}, {1.2f, 0.75f, 0.05f}, FRAME_TILE, Color::hex("c4282b"));
}

} // namespace

int floors_of(const std::string& id) {
    return id == "castle" ? 3 : 2;
}

void stair_flight(engine::Node3D* node, float y, bool collision) {
    if (node == nullptr) {
        return;
    }
    auto* flight = node->add_new<engine::Node3D>("HomeStairFlight");
    flight->set_position({4.35f, y, 0.0f});
    QNV17Access::stairs(flight, {0.0f, 0.035f, 3.18f}, {0.0f, 3.32f, -3.18f}, 2.4f, collision);
    QNV11Buildings::railing(node, {2.73f, y + 3.25f, -2.65f}, {2.73f, y + 3.25f, 2.65f}, RAIL, collision);
}

void make(engine::Node3D* node, const std::string& id, bool collision) {
    if (node == nullptr) {
        return;
    }
    const int floors = floors_of(id);
    const Look look = look_of(id);
    const float h = FLOOR * static_cast<float>(floors);
    node->set_meta("v48_home_floors", floors);
    box(node, {0.0f, 0.02f, 0.0f}, {13.0f, 0.08f, 13.0f}, look.floor, WHITE, collision);
    outer_walls(node, h, look.wall, collision);
    for (int f = 0; f < floors; ++f) {
        const float y = FLOOR * static_cast<float>(f);
        if (f > 0) {
            upper_floor(node, y, look.floor, collision);
        }
        if (f < floors - 1) {
            stair_flight(node, y, collision);
        }
        rooms(node, f > 0 ? y + 0.12f : 0.06f, look.wall, collision);
        for (const float s : {-1.0f, 1.0f}) {
            window(node, s * 3.51f, y + 1.75f, look.glass);
        }
        if (f > 0) {
            box(node, {0.0f, y - 0.09f, WALL + THICK / 2.0f + 0.13f}, {13.0f, 0.18f, 0.26f}, look.wall);
        }
    }
    // The last flight climbs through the roof's opening.
    stair_flight(node, h - FLOOR, collision);
    roof(node, h, look.floor, collision);
    entrance_door(node, collision);
    if (id == "castle") {
        battlements(node, h);
    }
}

} // namespace QNArchitecture
