// QNV25IndustrialLife — the Industrial town's layout and its moving things.
#include "game/districts/v25_industrial_town.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include <glm/geometric.hpp>

#include "engine/core/scene_tree.h"
#include "engine/image/color.h"
#include "game/core/game_context.h"
#include "game/courses/v23_obby_standin.h"
#include "game/districts/v25_industrial.h"
#include "game/districts/v26_london_standin.h"
#include "game/districts/v27_industrial.h"
#include "game/districts/v28_industrial_materials.h"
#include "game/districts/v28_train.h"
#include "game/geometry/v14_architecture.h"
#include "game/geometry/v31_lod.h"
#include "game/geometry/visual.h"
#include "game/world/v17_access.h"
#include "game/world/v24_decor.h"
#include "game/world/world.h"

using engine::Color;
namespace Kit = QNV14Architecture;

namespace {

// The float twin of QNV25Industrial::GROUND; the two must stay equal for the buildings to stand on
// the town's flat.
constexpr float Y = 1.4f;
constexpr float QUARTER_TURN = static_cast<float>(M_PI / 2.0);
constexpr int TRACK_PIECES = 80;
constexpr int LAMPS_PER_SIDE = 9;
// balloon() writes the same 12 m as a literal for the starting place; balloon_at() uses this one
// for every later position.
constexpr double BALLOON_HEIGHT = 12.0;
const Color BRICK = Color::hex("9c4f3a");
const Color SOOT = Color::hex("2b2a2a");
const Color SETTS = Color::hex("5d5a55");
const Color KERB = Color::hex("8a8479");
const Color RAIL = Color::hex("3d3f44");
const Color TIE = Color::hex("5a4432");
const Color LANTERN = Color::hex("ffd98a");
const Color MARKER = Color::hex("ffc13b");
const Color FLOOR = Color::hex("7a5a3c");
const Color GLASS = Color::hex("9fc3cf");
const Color ROOF = Color::hex("4b4643");
const Color VILLAGE_WALL = Color::hex("b98a64");
const Color TOWN_WALLS[] = {Color::hex("9c4f3a"), Color::hex("8a5a44"), Color::hex("a8694c")};
constexpr float WALL = 0.26f;
constexpr float SLAB = 0.18f;
constexpr const char* FACTORY_SIGNS[] = {"FILATURA • ATELIER MECANIC", "TURNĂTORIA • MOTOARE CU ABURI",
                                         "FABRICA DE CĂRĂMIZI"};

struct Shop {
    const char* title;
    glm::vec3 at;
};
constexpr Shop SHOPS[] = {
    {"ARMURIER • ATELIER", {-65.0f, Y, -67.0f}},
    {"MAGAZIN GENERAL", {65.0f, Y, -67.0f}},
    {"FARMACIE • APOTECAR", {-65.0f, Y, -27.0f}},
};
constexpr const char* STOP_TEXTS[] = {"Inspectează locomotiva", "Inspectează corabia cu aburi",
                                      "Inspectează balonul legat"};

// Names longer than 63 characters are cut to the buffer. A pattern with one number may leave out
// b, as the surplus argument is ignored.
std::string numbered(const char* pattern, int a, int b = 0) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, a, b);
    return buffer;
}

engine::Node3D* zone_of(QNWorld& w) {
    return w.zone.get();
}

void entry(QNWorld& w, engine::Node3D* node, engine::Variant data) {
    w.interactables.push_back({engine::NodeRef<engine::Node3D>(node), std::move(data)});
}

engine::Node3D* place(engine::Node* parent, const std::string& name, const glm::vec3& at) {
    auto* node = parent->add_new<engine::Node3D>(name);
    node->set_position(at);
    return node;
}

// Heights are relative to the root at Y. The roadway spans x -9 to 9 and each pavement 12 to 26 on
// its side; the nine lamps of a side stand on it at x ±13, from z -106 to 54.
void street(QNWorld& w) {
    engine::Node3D* road = Kit::root(w, "IndustrialMainStreet", {0.0f, Y, 0.0f});
    for (float z : {-104.0f, -82.0f, -59.0f, -36.0f, -13.0f, 10.0f, 33.0f, 56.0f}) {
        Kit::block(road, {0.0f, 0.02f, z}, {18.0f, 0.04f, 22.0f}, "paving", SETTS, false);
    }
    for (int side : {-1, 1}) {
        Kit::block(road, {19.0f * side, 0.06f, -25.0f}, {14.0f, 0.12f, 178.0f}, "paving", KERB, false);
        for (int j = 0; j < LAMPS_PER_SIDE; ++j) {
            engine::Node3D* lamp =
                place(road, numbered("IndustrialGasLamp_%d_%d", side, j), {13.0f * side, 0.0f, -106.0f + 20.0f * j});
            // The post is placed by its centre, half of 3.15 up, so its foot is at 0; the lantern
            // begins at 3.05 and hides the post's top.
            QNVisual::mesh(lamp, "cylinder", {0.0f, 1.575f, 0.0f}, {0.14f, 3.15f, 0.14f}, SOOT);
            QNVisual::box(lamp, {0.0f, 3.3f, 0.0f}, {0.42f, 0.5f, 0.42f}, LANTERN, 2.2f);
        }
    }
}

void shops(QNWorld& w) {
    for (const Shop& shop : SHOPS) {
        // The title serves as node name, sign and interaction text at once.
        engine::Node3D* node = Kit::root(w, shop.title, shop.at);
        Kit::shell(node, 12.0f, 10.0f, 3.9f, "brick", BRICK);
        Kit::block(node, {0.0f, 0.55f, -2.5f}, {6.0f, 1.1f, 1.0f}, "wood", Color::hex("7a5535"));
        Kit::sign_at(node, shop.title, {0.0f, 4.6f, 5.2f});
        entry(w, node, engine::Variant{{"type", "shop"}, {"text", shop.title}});
    }
}

// The loop is an ellipse cut into 80 straight pieces, the last ending at the full turn where the
// first began. Its parent lies at the zone's origin, so the points are zone coordinates; centre
// and radii must match on_rail_band() in the era's ground rules, or plants and buildings may land
// on the rails.
void track(engine::Node3D* zone) {
    engine::Node3D* rails = place(zone, "IndustrialRailway", {0.0f, 0.0f, 0.0f});
    for (int i = 0; i < TRACK_PIECES; ++i) {
        const double a0 = 2.0 * M_PI * i / TRACK_PIECES;
        const double a1 = 2.0 * M_PI * (i + 1) / TRACK_PIECES;
        const glm::vec3 from(170.0 * std::cos(a0), 1.46, 110.0 + 24.0 * std::sin(a0));
        const glm::vec3 to(170.0 * std::cos(a1), 1.46, 110.0 + 24.0 * std::sin(a1));
        const glm::vec3 along = glm::normalize(to - from);
        // Both ends of a piece have the same height, so this level vector has length 1 and the two
        // offsets of 0.75 set the rails 1.5 m apart.
        const glm::vec3 across(-along.z, 0.0f, along.x);
        for (float side : {-0.75f, 0.75f}) {
            QNVisual::segment(rails, from + across * side, to + across * side, 0.09f, RAIL);
        }
        auto* tie = QNVisual::box(rails, from - glm::vec3(0.0f, 0.04f, 0.0f), {2.3f, 0.08f, 0.38f}, TIE);
        tie->set_rotation({0.0f, std::atan2(along.x, along.z) + QUARTER_TURN, 0.0f});
    }
}

void station(QNWorld& w) {
    engine::Node3D* node = Kit::root(w, "IndustrialRailStation", {0.0f, Y, 72.0f});
    Kit::shell(node, 19.0f, 12.0f, 4.2f, "brick", BRICK);
    Kit::sign_at(node, "GARA • EXPRESUL CU ABURI", {0.0f, 5.0f, 6.2f});
    // The platform's top is at 2.25, the train's bed beside it at 2.46.
    Kit::block(node, {0.0f, 0.65f, 10.0f}, {30.0f, 0.4f, 5.5f}, "brick", BRICK, true);
    // The platform's edge is at local z 7.25 and its top at 0.85. The flight ends at z 8.3 and
    // height 0.87, so it overlaps the platform and leaves no gap to step over.
    QNV17Access::stairs(node, {0.0f, 0.02f, 5.0f}, {0.0f, 0.87f, 8.3f}, 3.5f, true);
}

engine::Node3D* balloon(QNWorld& w) {
    engine::Node3D* node = Kit::root(w, "TetheredHotAirBalloon", {88.0f, Y + 12.0f, -28.0f});
    // The tag goes on the node that animate() moves every physics tick.
    node->set_meta(QNV31LOD::DYNAMIC, true);
    QNVisual::ball(node, {0.0f, 5.3f, 0.0f}, {6.5f, 9.0f, 6.5f}, Color::hex("c8553d"));
    QNVisual::box(node, {0.0f, 0.0f, 0.0f}, {2.0f, 0.95f, 1.7f}, Color::hex("8a6a45"));
    QNVisual::ball(node, {0.0f, 1.1f, 0.0f}, {0.5f, 0.8f, 0.5f}, Color::hex("ffb347"), 2.5f);
    for (int i = 0; i < 8; ++i) {
        const float a = static_cast<float>(M_PI / 4.0) * i;
        // Eight ropes, 45 degrees apart, run from an oval of 0.9 by 0.8 at the basket to a circle
        // of radius 2.9 under the envelope.
        QNVisual::segment(node, {0.9f * std::cos(a), 0.45f, 0.8f * std::sin(a)},
                          {2.9f * std::cos(a), 2.6f, 2.9f * std::sin(a)}, 0.03f, SOOT);
    }
    // The sign has a root of its own on the ground, so it stays still while the balloon sways.
    engine::Node3D* ground = Kit::root(w, "IndustrialBalloonTether", {88.0f, Y, -28.0f});
    Kit::sign_at(ground, "BALON LEGAT • AEROSTAT", {0.0f, 4.0f, 0.0f});
    return node;
}

// A solid slab from a to b (their centre line along its top), `width` wide and `thick` deep, under a node turned
// to lie along it.
void ramp(engine::Node3D* parent, const glm::vec3& a, const glm::vec3& b, float width, float thick) {
    const glm::vec3 run = b - a;
    // The length is taken along the slope, not over the ground, so the tilted slab still reaches
    // both points.
    const float length = glm::length(run);
    engine::Node3D* node = place(parent, "Gangway", (a + b) * 0.5f);
    // A turn about x lowers +z, so a rising slab turns by minus its slope.
    node->set_rotation({-std::atan2(run.y, std::hypot(run.x, run.z)), std::atan2(run.x, run.z), 0.0f});
    Kit::block(node, {0.0f, -thick / 2.0f, 0.0f}, {width, thick, length}, "wood", Color::hex("7a5a3c"), true);
}

void paddle_wheel(engine::Node3D* ship, float side) {
    engine::Node3D* wheel = place(ship, side < 0.0f ? "PaddleWheelWest" : "PaddleWheelEast", {side * 6.0f, 0.2f, 0.0f});
    // The cylinder stands along y; the quarter turn about z lays the hub across the ship.
    QNVisual::mesh(wheel, "cylinder", {0.0f, 0.0f, 0.0f}, {0.5f, 0.8f, 0.5f}, SOOT)
        ->set_rotation({0.0f, 0.0f, QUARTER_TURN});
    for (int i = 0; i < 8; ++i) {
        const float a = static_cast<float>(M_PI / 4.0) * i;
        auto* board = QNVisual::box(wheel, {0.0f, 1.6f * std::sin(a), 1.6f * std::cos(a)}, {0.7f, 0.12f, 0.9f},
                                    Color::hex("6b4a30"));
        board->set_rotation({a, 0.0f, 0.0f});
    }
}

// The parts meet by their numbers. The pier runs from z 236.5 to 267.5 with its top at 1.4; the
// deck begins at z 270 with its top at 1.5. Moving the port or the ship means moving the gangway
// as well.
void steamship(QNWorld& w) {
    engine::Node3D* port = Kit::root(w, "IndustrialSteamPort", {65.0f, Y, 238.0f});
    Kit::block(port, {0.0f, -0.16f, 0.0f}, {63.0f, 0.32f, 10.0f}, "white_stone", Color::hex("a8a397"), true);
    Kit::block(port, {0.0f, -0.16f, 14.0f}, {4.8f, 0.32f, 31.0f}, "wood", Color::hex("6e5238"), true);
    for (float z = 2.0f; z <= 28.0f; z += 4.0f) {
        for (float x : {-2.1f, 2.1f}) {
            // The piles reach from 4.8 below the quay level to 0.2 below it, so their heads end
            // inside the 0.32 thick pier.
            QNVisual::mesh(port, "cylinder", {x, -2.5f, z}, {0.3f, 4.6f, 0.3f}, Color::hex("4a3a2a"));
        }
    }
    Kit::sign_at(port, "PORTUL CU ABURI • CORABIA AURORA", {0.0f, 4.2f, 0.0f});
    engine::Node3D* ship = Kit::root(w, "IndustrialSteamship", {65.0f, 1.5f, 284.0f});
    QNVisual::box(ship, {0.0f, -2.4f, 0.0f}, {11.5f, 4.8f, 30.0f}, Color::hex("2d3338"));
    Kit::block(ship, {0.0f, -0.1f, 0.0f}, {9.5f, 0.2f, 28.0f}, "wood", Color::hex("8a6a48"), true);
    for (float side : {-4.5f, 4.5f}) {
        // The three side panels cover local z -9.4 to 13.4, which leaves the shoreward end of the
        // deck open for the gangway.
        for (float z : {-6.0f, 2.0f, 10.0f}) {
            Kit::block(ship, {side, 0.6f, z}, {0.12f, 1.2f, 6.8f}, "paint", Color::hex("e8e4da"), true);
        }
        paddle_wheel(ship, side);
    }
    engine::Node3D* cabin = place(ship, "SteamshipCabin", {0.0f, 0.0f, 4.0f});
    Kit::shell(cabin, 6.0f, 8.0f, 3.1f, "paint", Color::hex("efe9dc"));
    for (float z : {-3.0f, 0.5f}) {
        QNVisual::mesh(ship, "cylinder", {0.0f, 5.0f, z}, {1.1f, 4.0f, 1.1f}, Color::hex("b23a2a"));
        // The funnel is 4 m tall around y 5, so its mouth is at 7 and the smoke starts just above
        // it.
        QNV25Industrial::smoke(ship, {0.0f, 7.2f, z});
    }
    QNVisual::mesh(ship, "cylinder", {0.0f, 6.0f, -10.0f}, {0.22f, 12.0f, 0.22f}, Color::hex("6b4a30"));
    // The ends are zone coordinates, so the ramp hangs under the zone and not under the ship. It
    // starts 3.5 m inside the pier's end and finishes 0.4 m over the deck, 0.05 and 0.1 above
    // their tops.
    ramp(zone_of(w), {65.0f, 1.45f, 264.0f}, {65.0f, 1.60f, 270.4f}, 3.3f, 0.2f);
}

void engineer(QNWorld& w) {
    engine::Node3D* node = Kit::root(w, "IndustrialEngineer", {-8.0f, Y, 2.0f});
    AvatarModel figure = QNVisual::explorer(node, true);
    // The explorer's helmet and pack are hidden for the townsman; a figure without them is left as
    // it is.
    if (figure.helmet) {
        figure.helmet->set_visible(false);
    }
    if (figure.pack) {
        figure.pack->set_visible(false);
    }
    Kit::sign_at(node, "INGINERUL • MOTORUL VIITORULUI", {0.0f, 2.7f, 0.0f});
    entry(w, node, engine::Variant{{"type", "v25_industrial_quest"}, {"text", "Inginerul • Motorul viitorului"}});
}

// The index stored with each marker is the position in STOPS, the number the mission saves.
// STOP_TEXTS is read by the same index, so both lists need the same order and length.
void stops(QNWorld& w) {
    for (size_t i = 0; i < QNV25Industrial::STOPS.size(); ++i) {
        const glm::vec3 at = QNV25Industrial::STOPS[i] + glm::vec3(4.0f, 0.0f, 0.0f);
        engine::Node3D* node = place(w.zone.get(), numbered("IndustrialObjective_%d", static_cast<int>(i)), at);
        // Half a turn about x makes the cone point down at its stop.
        QNVisual::mesh(node, "cone", {0.0f, 2.5f, 0.0f}, {0.6f, 0.9f, 0.6f}, MARKER, 1.8f)
            ->set_rotation({static_cast<float>(M_PI), 0.0f, 0.0f});
        entry(w, node,
              engine::Variant{
                  {"type", "v25_industrial_stop"}, {"index", static_cast<int64_t>(i)}, {"text", STOP_TEXTS[i]}});
    }
}

// The walls of a house `top` high: sides and back whole, the front around the door.
void house_walls(engine::Node3D* home, float top, const Color& wall) {
    const float half_w = QNV25Industrial::HOUSE_WIDTH / 2.0f;
    const float half_d = QNV25Industrial::HOUSE_DEPTH / 2.0f;
    for (float side : {-1.0f, 1.0f}) {
        // The wall is drawn in by half its thickness, so its outer face is flush with the house's
        // edge.
        QNV25Industrial::b(home, {side * (half_w - WALL / 2.0f), top / 2.0f, 0.0f},
                           {WALL, top, QNV25Industrial::HOUSE_DEPTH}, "brick", wall);
    }
    QNV25Industrial::b(home, {0.0f, top / 2.0f, -half_d + WALL / 2.0f}, {QNV25Industrial::HOUSE_WIDTH, top, WALL},
                       "brick", wall);
    // Each piece beside the door takes half of what the door leaves. A front of 10 with a door of
    // 2, for example, gives pieces of 4 centred 3 from the middle, reaching from 1 to 5.
    const float jamb = (QNV25Industrial::HOUSE_WIDTH - QNV25Industrial::DOOR_WIDTH) / 2.0f;
    const float front = half_d - WALL / 2.0f;
    for (float side : {-1.0f, 1.0f}) {
        QNV25Industrial::b(home, {side * (QNV25Industrial::DOOR_WIDTH + jamb) / 2.0f, top / 2.0f, front},
                           {jamb, top, WALL}, "brick", wall);
    }
    // The piece over the door fills the rest of the height, in a two-storey house the whole upper
    // front too. The top must lie above DOOR_HEIGHT, or its height would not be positive.
    const float lintel = top - QNV25Industrial::DOOR_HEIGHT;
    QNV25Industrial::b(home, {0.0f, QNV25Industrial::DOOR_HEIGHT + lintel / 2.0f, front},
                       {QNV25Industrial::DOOR_WIDTH, lintel, WALL}, "brick", wall);
}

// The upper floor, its landing and the stairs up to it along the east wall.
void upper_floor(engine::Node3D* home) {
    // The main slab ends at x 1.8 and the stair lane starts at 2.11, so the floor stays open above
    // the flight.
    QNV25Industrial::b(home, {-1.4f, QNV25Industrial::STOREY, 0.0f}, {6.4f, SLAB, 8.65f}, "wood", FLOOR);
    QNV25Industrial::b(home, {3.16f, QNV25Industrial::STOREY, -3.72f}, {2.5f, SLAB, 1.2f}, "wood", FLOOR);
    // The flight starts at 0.12, the top of the ground floor slab, and ends over the landing. Its
    // upper height is a written number and does not follow STOREY, so a new storey height needs a
    // new value here.
    QNV17Access::stairs(home, {3.16f, 0.12f, 3.40f}, {3.16f, 3.29f, -3.37f}, 2.1f, true);
}

void windows(engine::Node3D* home, int storeys) {
    // The panes are 0.04 thick and centred 0.02 before the wall, so their backs touch its face;
    // the wall behind stays whole.
    const float front = QNV25Industrial::HOUSE_DEPTH / 2.0f + 0.02f;
    for (int k = 0; k < storeys; ++k) {
        for (float x : {-3.2f, 3.2f}) {
            QNVisual::box(home, {x, QNV25Industrial::STOREY * k + 1.6f, front}, {1.2f, 1.3f, 0.04f}, GLASS, 0.15f);
        }
    }
}

void villages(QNWorld& w) {
    for (int k = 0; k < 2; ++k) {
        for (int j = 0; j < QNV25Industrial::VILLAGE_HOUSES; ++j) {
            // Houses stand three to a row, 15 m apart, with 20 m between rows: j 4 is the middle
            // of the second row, offset by (0, 0, 20).
            const glm::vec3 at = QNV25Industrial::VILLAGES[k] + glm::vec3(15.0f * ((j % 3) - 1), 0.0f, 20.0f * (j / 3));
            QNV25Industrial::house(
                w, at, QNV25Industrial::FIRST_VILLAGE_HOUSE + QNV25Industrial::VILLAGE_HOUSES * k + j, true);
        }
    }
}

// Ten two-storey houses, five a side of the main street, facing it.
void terraces(QNWorld& w) {
    for (int side : {-1, 1}) {
        for (int row = 0; row < 5; ++row) {
            const glm::vec3 at(34.0f * side, Y, -95.0f + 23.0f * row);
            // The west side takes numbers 0 to 4 and the east side 5 to 9. Village numbers start
            // at FIRST_VILLAGE_HOUSE, which must lie above 9, since a house's name and uid come
            // from its number.
            QNV26London::terrace(QNV25Industrial::house(w, at, side < 0 ? row : row + 5), side);
        }
    }
}

void engine_bay(engine::Node3D* hall, float x) {
    QNV25Industrial::b(hall, {x, 0.55f, -4.0f}, {2.8f, 1.1f, 3.2f}, "white_stone", Color::hex("8f8a80"));
    QNV25Industrial::b(hall, {x, 1.9f, -4.6f}, {1.2f, 1.6f, 1.6f}, "metal", Color::hex("4a4d52"), false);
    engine::Node3D* flywheel = QNVisual::mesh(hall, "cylinder", {x, 2.4f, -2.9f}, {2.2f, 0.25f, 2.2f}, SOOT);
    // The quarter turn about x stands the disc upright with its axle along z; the rod then runs
    // from its hub to the middle of the metal block behind.
    flywheel->set_rotation({QUARTER_TURN, 0.0f, 0.0f});
    QNVisual::segment(hall, {x, 2.4f, -2.9f}, {x, 1.9f, -4.6f}, 0.12f, Color::hex("8a8d91"));
}
} // namespace

namespace QNV25Industrial {
// The box is made white because its look comes from the material put over it, which carries the
// colour. The collider is a separate part under the same node with the same centre and size; when
// no box could be made, none is added.
engine::MeshInstance3D* b(engine::Node* n, const glm::vec3& p, const glm::vec3& s, const std::string& kind,
                          const engine::Color& color, bool col) {
    auto* box = QNVisual::box(n, p, s, Color::white());
    if (box == nullptr) {
        return nullptr;
    }
    box->material_override = QNV28Industrial::material(kind, color);
    if (col) {
        QNVisual::collider(n, p, s);
    }
    return box;
}

// The point is the foot of the stack. The cap starts 0.01 below the stack's top so that no slit
// shows, and ends 0.21 above it; the smoke begins 0.14 higher still.
void chimney(engine::Node* n, const glm::vec3& p, float height) {
    b(n, p + glm::vec3(0.0f, height / 2.0f, 0.0f), {0.72f, height, 0.72f}, "brick", BRICK);
    b(n, p + glm::vec3(0.0f, height + 0.10f, 0.0f), {0.87f, 0.22f, 0.87f}, "brick", SOOT);
    smoke(n, p + glm::vec3(0.0f, height + 0.35f, 0.0f));
}

// The index must be unique in the town, as it makes both the node's name and the home point's uid.
// A house whose root could not be made is not registered as a home.
engine::Node3D* house(QNWorld& w, const glm::vec3& p, int64_t index, bool village) {
    const std::string name = "IndustrialHome_" + std::to_string(index);
    engine::Node3D* home = Kit::root(w, name, p);
    if (home == nullptr) {
        return nullptr;
    }
    const int storeys = village ? 1 : 2;
    const float top = STOREY * storeys;
    // The double remainder keeps the colour index in 0 to 2 for negative numbers too: -1 gives 2.
    const Color wall = village ? VILLAGE_WALL : TOWN_WALLS[((index % 3) + 3) % 3];
    b(home, {0.0f, 0.06f, 0.0f}, {HOUSE_WIDTH, 0.12f, HOUSE_DEPTH}, "wood", FLOOR);
    house_walls(home, top, wall);
    if (storeys > 1) {
        upper_floor(home);
    }
    b(home, {0.0f, top + 0.1f, 0.0f}, {HOUSE_WIDTH, 0.2f, HOUSE_DEPTH}, "wood", FLOOR);
    // The foot stands on the roof slab, which fills the 0.2 m above the walls.
    chimney(home, {-2.7f, top + 0.2f, -2.4f}, 2.0f);
    windows(home, storeys);
    QNVisual::mesh(home, "roof", {0.0f, top + 1.0f, 0.0f}, {HOUSE_WIDTH + 0.6f, 1.6f, HOUSE_DEPTH + 0.6f}, ROOF);
    home->set_meta("v48_home_floors", static_cast<int64_t>(storeys));
    QNV24Decor::interior(home, ERA, true);
    w.home_points.push_back({engine::NodeRef<engine::Node3D>(home), engine::Variant{{"id", "lodge"}, {"uid", name}}});
    return home;
}

// The vec2 holds ground coordinates, so its y is the zone's z.
engine::Node3D* factory(QNWorld& w, const glm::vec2& at, int index) {
    engine::Node3D* hall = Kit::root(w, "IndustrialFactory_" + std::to_string(index), {at.x, Y, at.y});
    if (hall == nullptr) {
        return nullptr;
    }
    Kit::shell(hall, 30.0f, 24.0f, 7.2f, "brick", BRICK);
    for (float x : {-9.0f, -3.0f, 3.0f, 9.0f}) {
        engine_bay(hall, x);
    }
    for (float x : {-10.0f, 10.0f}) {
        // The stacks grow with the index: 9, 11 and 13 m for the three factories.
        chimney(hall, {x, 7.3f, -8.0f}, 9.0f + 2.0f * static_cast<float>(index));
    }
    for (float side : {-1.0f, 1.0f}) {
        for (float z : {-6.0f, 0.0f, 6.0f}) {
            QNVisual::box(hall, {side * 15.02f, 4.2f, z}, {0.04f, 2.0f, 3.6f}, GLASS, 0.15f);
        }
    }
    // The clamp keeps the lookup inside the three signs, so a further factory would repeat the
    // last one.
    Kit::sign_at(hall, FACTORY_SIGNS[std::clamp(index, 0, 2)], {0.0f, 8.4f, 12.4f});
    return hall;
}

// Six still balls rise 0.64 m apart and swell from 0.5 to 1.4 across. The size scales only the
// balls, not their spacing, so a large value makes them overlap more.
void smoke(engine::Node* n, const glm::vec3& p, float size) {
    for (int i = 0; i < 6; ++i) {
        const glm::vec3 at =
            p + glm::vec3(0.35f * std::sin(static_cast<float>(i)), 0.64f * i, 0.24f * std::cos(static_cast<float>(i)));
        // Translucent, so it casts no shadow.
        QNVisual::mesh(n, "sphere", at, glm::vec3((0.50f + 0.18f * i) * size), Color::hex("9a9a98"), 0.0f, 0.55f);
    }
}
} // namespace QNV25Industrial

// The place depends on the time alone, so equal clocks give equal places. It sways at most 0.25 m
// along x and z and 0.22 m in height: at t 0 it is (88, 13.4, -27.75).
glm::vec3 QNV25IndustrialLife::balloon_at(double t) {
    return glm::vec3(88.0 + 0.25 * std::sin(0.23 * t),
                     QNV25Industrial::GROUND + BALLOON_HEIGHT + 0.22 * std::sin(0.37 * t),
                     -28.0 + 0.25 * std::cos(0.23 * t));
}

// Online the course's clock is used when there is one; otherwise the tree's microseconds are
// turned into seconds. Without a tree the time stands at 0.
double QNV25IndustrialLife::clock() const {
    if (game_context::online(*this)) {
        if (const auto* obby = engine::find<V23Obby>(*this)) {
            return obby->now();
        }
    }
    const engine::SceneTree* tree = get_tree();
    return tree != nullptr ? static_cast<double>(tree->clock().ticks_usec()) / 1e6 : 0.0;
}

// Both bodies are held by reference and checked each time, so one that is gone is skipped while
// the other still moves.
void QNV25IndustrialLife::animate(double t) {
    if (engine::Node3D* body = train.get()) {
        QNV28Train::tick(*body, t);
    }
    if (engine::Node3D* basket = balloon.get()) {
        basket->set_position(balloon_at(t));
    }
}

// The delta is unused: positions come from the absolute time, so a slow or skipped tick leaves no
// lasting drift.
void QNV25IndustrialLife::_physics_process(double /*delta*/) {
    animate(clock());
}

// Without a zone nothing is built. The train must exist before QNV27Industrial::build, which is
// handed it, and the train and balloon references must be filled before the closing animate()
// call, which puts both in place without waiting for the first tick.
void QNV25IndustrialLife::setup(QNWorld& w) {
    engine::Node3D* zone = w.zone.get();
    if (zone == nullptr) {
        return;
    }
    terraces(w);
    villages(w);
    for (size_t i = 0; i < QNV25Industrial::FACTORIES.size(); ++i) {
        QNV25Industrial::factory(w, QNV25Industrial::FACTORIES[i], static_cast<int>(i));
    }
    street(w);
    shops(w);
    track(zone);
    station(w);
    train = engine::NodeRef<engine::Node3D>(QNV28Train::body(zone));
    steamship(w);
    // The leading colons pick the builder function above; inside the class the plain name means
    // the member.
    balloon = engine::NodeRef<engine::Node3D>(::balloon(w));
    engineer(w);
    stops(w);
    w.add_rift({13.0f, Y, -12.0f}, 4, "FALIA STABILĂ\nIndustrială → Prezent", QUARTER_TURN);
    w.add_rift({-30.0f, Y, 8.0f}, 1, "ÎNAPOI ÎN MEDIEVAL", QUARTER_TURN);
    w.station("academy", "Atelierul de invenții", {-12.0f, Y, 6.0f});
    w.resource("v25_metal", "metal", {-18.0f, Y, 17.0f}, 6, 8);
    w.resource("v25_wood", "wood", {-18.0f, Y, 22.0f}, 8, 8);
    QNV26London::build(w);
    QNV27Industrial::build(w, train.get());
    set_physics_process(true);
    animate(clock());
}

namespace QNV25Industrial {
QNV25IndustrialLife* build(QNWorld& w) {
    if (!w.zone) {
        return nullptr;
    }
    // The node joins the zone before setup() runs, because clock() looks up the tree and the
    // course from it.
    auto* life = w.zone->add_new<QNV25IndustrialLife>();
    life->name = "V25IndustrialLife";
    life->setup(w);
    return life;
}
} // namespace QNV25Industrial
