// QNScenery — era 0, the explorers' camp, and the old rift chamber that eras 0 and 1 share.
#include <array>
#include <memory>
#include <vector>

#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/shapes.h"
#include "engine/physics/static_body_3d.h"
#include "game/geometry/visual.h"
#include "game/scenery/scenery.h"
#include "game/scenery/scenery_content.h"
#include "game/world/world.h"

namespace QNScenery {

namespace {

const engine::Color CAVE_STONE = engine::Color::hex("3b4656");
const engine::Color CAVE_ROCK = engine::Color::hex("4a5463");
const engine::Color CRYSTAL = engine::Color::hex("5ff0f2");
const engine::Color SIGN = engine::Color::hex("f3e7bd");

constexpr std::array<ResourceRow, 8> CAMP_RESOURCES = {{
    {"wood_a", "wood", {-17.0f, 0.0f, 12.0f}, 8, 6},
    {"wood_b", "wood", {-25.0f, 0.0f, 7.0f}, 8, 6},
    {"stone_a", "stone", {-19.0f, 0.0f, 8.0f}, 5, 6},
    {"stone_b", "stone", {-12.0f, 0.0f, 14.0f}, 5, 6},
    {"metal_a", "metal", {-7.0f, 0.0f, -6.0f}, 4, 6},
    {"fiber_a", "fiber", {-25.0f, 0.0f, 17.0f}, 4, 6},
    {"food_a", "food", {-26.0f, 0.0f, 19.0f}, 3, 5},
    {"food_b", "food", {12.0f, 0.0f, -9.0f}, 3, 5},
}};

constexpr std::array<CreatureRow, 3> CAMP_CREATURES = {{
    {"triceratops", "j_herb", {-13.0f, 0.0f, -25.0f}},
    {"trex", "j_boss", {22.0f, 0.0f, 25.0f}},
    {"raptor", "j_roamer", {8.0f, 0.0f, 9.0f}},
}};

// The chamber's solids: centre (relative to the chamber for the chamber pieces, in the world for the approach
// and tunnel), size, and whether it blocks the way.
struct CavePiece {
    glm::vec3 centre;
    glm::vec3 size;
    bool blocking;
};

// Zone positions, fitted to a chamber at (29, 0, -8): the walls and roof run from x = 7.5 to 22.5,
// exactly where that chamber's side walls begin. The passage is 5.4 m wide between the walls, with
// the roof's underside at 4.375 m. The floor and roof do not block, or the way through would be
// closed.
constexpr std::array<CavePiece, 4> TUNNEL = {{
    {{18.0f, 0.07f, -8.0f}, {34.0f, 0.14f, 6.2f}, false},
    {{15.0f, 2.4f, -11.0f}, {15.0f, 4.8f, 0.6f}, true},
    {{15.0f, 2.4f, -5.0f}, {15.0f, 4.8f, 0.6f}, true},
    {{15.0f, 4.65f, -8.0f}, {15.0f, 0.55f, 6.3f}, false},
}};

// Two side walls, the back wall and the roof. There is no piece on the -x side, which leaves the
// chamber open to the tunnel. The side walls stand 6.4 m apart, and the roof's underside at 4.7 m
// dips into their 5.2 m height, so no gap shows.
constexpr std::array<CavePiece, 4> CHAMBER = {{
    {{0.0f, 2.6f, -4.3f}, {13.0f, 5.2f, 2.2f}, true},
    {{0.0f, 2.6f, 4.3f}, {13.0f, 5.2f, 2.2f}, true},
    {{5.8f, 2.6f, 0.0f}, {1.5f, 5.2f, 8.0f}, true},
    {{0.0f, 5.5f, 0.0f}, {13.0f, 1.6f, 10.5f}, false},
}};

// The rocks framing the tunnel mouth, colliding along their own triangles.
constexpr std::array<CavePiece, 3> MOUTH_ROCKS = {{
    {{8.0f, 2.4f, -11.2f}, {4.0f, 5.4f, 3.0f}, false},
    {{8.0f, 2.4f, -4.8f}, {4.0f, 5.4f, 3.0f}, false},
    {{8.0f, 5.0f, -8.0f}, {4.0f, 1.7f, 8.2f}, false},
}};

void mouth_rock(engine::Node3D& zone, const CavePiece& piece) {
    engine::MeshInstance3D* rock = QNVisual::mesh(&zone, "rock", piece.centre, piece.size, CAVE_ROCK);
    // The rock is already in the zone here, so without a surface it stays there but gets no body.
    if (rock->mesh == nullptr || rock->mesh->surface_count() == 0) {
        return;
    }
    // The body hangs under the rock, so it follows the rock's transform, and the shape can take
    // the mesh's own untransformed triangles.
    auto* body = rock->add_new<engine::StaticBody3D>("RockCollision");
    body->add_new<engine::CollisionShape3D>(
        "Shape", std::make_shared<engine::ConcavePolygonShape3D>(rock->mesh->surface(0).arrays.corners()));
}

// Six flattened boulders over the roof and a row of five glowing crystals along each side wall, the rows
// leaning in opposite senses.
void chamber_dressing(engine::Node3D& zone, const glm::vec3& p) {
    // The roof's top is at 6.3 m and the boulders reach down to 5.6, so they are sunk into it.
    // Along x they are 5.2 m wide on a 4.2 m spacing and overlap, which hides the flat slab.
    for (const float x : {-4.2f, 0.0f, 4.2f}) {
        for (const float z : {-2.6f, 2.6f}) {
            QNVisual::ball(&zone, p + glm::vec3(x, 6.5f, z), {5.2f, 1.8f, 5.0f}, CAVE_ROCK);
        }
    }
    for (const float side : {-1.0f, 1.0f}) {
        for (int k = 0; k < 5; ++k) {
            // Half the 1.3 m height sets the foot at the chamber's base level. The rows stand 2.95
            // m from the middle, just inside the wall faces at 3.2.
            const glm::vec3 at = p + glm::vec3(-4.0f + 2.0f * static_cast<float>(k), 0.65f, side * 2.95f);
            engine::MeshInstance3D* crystal = QNVisual::mesh(&zone, "cone", at, {0.4f, 1.3f, 0.4f}, CRYSTAL, 1.4f);
            // The lean is 0.3 radians, about 17°, and the sign of side reverses it between the
            // rows.
            crystal->set_rotation({0.0f, 0.0f, side * 0.3f});
        }
    }
}

} // namespace

void cave(QNWorld& w, const glm::vec3& p) {
    engine::Node3D* zone = w.zone.get();
    if (zone == nullptr) {
        return;
    }
    // The tunnel and the mouth rocks ignore p; the chamber, its dressing and the label move with
    // it. Another p would therefore part the chamber from its approach.
    for (const CavePiece& piece : TUNNEL) {
        w.solid(piece.centre, piece.size, CAVE_STONE, piece.blocking);
    }
    for (const CavePiece& piece : MOUTH_ROCKS) {
        mouth_rock(*zone, piece);
    }
    for (const CavePiece& piece : CHAMBER) {
        w.solid(p + piece.centre, piece.size, CAVE_STONE, piece.blocking);
    }
    chamber_dressing(*zone, p);
    QNVisual::label(zone, "Pietrele plutesc. Timpul nu mai curge la fel.", p + glm::vec3(0.0f, 3.7f, 0.0f), CRYSTAL,
                    22);
}

void prehistoric(QNWorld& w) {
    place(w, CAMP_RESOURCES);
    // This position is the one the tunnel's fixed coordinates are laid out for.
    cave(w, {29.0f, 0.0f, -8.0f});
    // Two metres behind the chamber's centre, well short of the back wall's face at x = 34.05.
    // Moving the cave means moving the rift too.
    w.add_rift({31.0f, 0.0f, -8.0f}, 3, "STABLE RIFT\nJurassic → Antichitate", RIFT_TURN);
    place(w, CAMP_CREATURES);
    w.station("academy", "Tabăra exploratorilor", {-29.0f, 0.0f, 23.0f});
    // The zone is needed here for the label alone; cave makes its own check, and the other content
    // goes through the world's operations.
    if (engine::Node3D* zone = w.zone.get()) {
        QNVisual::label(zone, "PEȘTERA ECOUTURILOR →", {15.0f, 2.2f, -5.0f}, SIGN, 27);
    }
}

} // namespace QNScenery
