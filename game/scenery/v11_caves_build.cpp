// QNV11Caves — the builder of a deep cave's interior: tiles, walls, mouth pads and stairs, lights, dressing, the
// guard, the chests, the ore and crystal nodes and the gallery cave's hanging gallery.
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene_tree.h"
#include "engine/image/color.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/shapes.h"
#include "engine/physics/static_body_3d.h"
#include "engine/scene3d/light_3d.h"
#include "engine/scene3d/node3d.h"
#include "game/geometry/v11_buildings.h"
#include "game/geometry/visual.h"
#include "game/items/v102_loot.h"
#include "game/scenery/detail.h"
#include "game/scenery/v11_caves.h"
#include "game/world/furnishing.h"
#include "game/world/terrain.h"
#include "game/world/terrain_state.h"
#include "game/world/v17_access.h"
#include "game/world/waters.h"
#include "game/world/world.h"

namespace QNV11Caves {

namespace {

using engine::Color;

const Color STONE = Color::hex("5b6170");
const Color ROCK = Color::hex("4a5463");
const Color PAD = Color::hex("6c6e73");
const Color CRYSTAL = Color::hex("6fd8ff");
const Color LIGHT = Color::hex("8fd0ff");
const Color LABEL = Color::hex("d8e6ff");
const Color GALLERY = Color::hex("7a5c3e");
constexpr int STONE_TILE = 4;

// Room heights: the gallery cave's tall room, every other tile.
constexpr float TALL_ROOM = 7.2f;
constexpr float ROOM = 4.6f;
// A world height, unlike the other constants here, which are in the cave's frame. Foundations are
// therefore base + 6 deep: 13 m for cave 0 and 11 m for cave 1.
constexpr float FOUNDATION_FLOOR = -6.0f;
constexpr float FLOOR_TOP = 0.13f;
constexpr float WALL = 0.5f;

const char* const LABELS[2] = {"PEȘTERĂ MONTANĂ", "GALERIILE TIMPULUI"};
const char* const GUARDS[3] = {"alpha_raptor", "guardian", "heavy_sentinel"};
constexpr glm::vec3 GUARD_AT[2] = {{0.0f, 0.2f, -14.0f}, {0.0f, 0.2f, -20.0f}};
// These sit on the alcove tiles that end the two tile lists, (1, -5) and (1, -6), so they depend
// on the cell sizes as well.
constexpr glm::vec3 REWARD_AT[2] = {{3.5f, 0.16f, -17.5f}, {4.0f, 0.16f, -24.0f}};
constexpr int PILLAR_PAIRS[2] = {6, 10};

// One cave being built: its frame node, index, era and grid.
struct Cave {
    QNWorld& w;
    engine::Node3D* frame;
    int index;
    int era;
    float cell;
    int end;
    std::vector<Tile> list;

    // A plain offset is enough because build() positions the frame without rotating it; a rotated
    // frame would put navigation marks and spawns in the wrong place.
    glm::vec3 world(const glm::vec3& local) const { return frame->position() + local; }
    bool has(Tile t) const {
        for (const Tile& u : list) {
            if (u == t) {
                return true;
            }
        }
        return false;
    }
};

float base(int index) {
    return static_cast<float>(BASE[index]);
}

float room_height(const Cave& c, Tile t) {
    // The extra height covers the hall's +x side and the rooms beyond, where the ramp climbs to a
    // deck more than 3 m up. Under the usual 4.6 ceiling there would be little headroom on it.
    return c.index == 1 && t.i >= 1 && t.j >= -4 && t.j <= 1 ? TALL_ROOM : ROOM;
}

void stone(engine::Node3D* parent, const glm::vec3& centre, const glm::vec3& size, const Color& colour = STONE) {
    QNFurnishing::box(parent, centre, size, STONE_TILE, colour, true);
}

// A rock mesh that collides along its own triangles.
engine::MeshInstance3D* solid_rock(engine::Node3D* parent, const glm::vec3& centre, const glm::vec3& size) {
    engine::MeshInstance3D* rock = QNVisual::mesh(parent, "rock", centre, size, ROCK);
    // Reading surface 0 below needs a mesh with at least one surface; otherwise the rock is
    // returned without a body.
    if (rock == nullptr || rock->mesh == nullptr || rock->mesh->surface_count() == 0) {
        return rock;
    }
    auto* body = rock->add_new<engine::StaticBody3D>("RockCollision");
    body->add_new<engine::CollisionShape3D>(
        "Shape", std::make_shared<engine::ConcavePolygonShape3D>(rock->mesh->surface(0).arrays.corners()));
    return rock;
}

void tile_boxes(const Cave& c, Tile t) {
    const glm::vec3 centre{static_cast<float>(t.i) * c.cell, 0.0f, static_cast<float>(t.j) * c.cell};
    const float depth = base(c.index) - FOUNDATION_FLOOR;
    // Foundation and ceiling are slightly larger than the cell so that neighbouring tiles overlap
    // instead of leaving seams. The floor slab keeps the exact cell size, and its top lies at
    // FLOOR_TOP.
    stone(c.frame, centre + glm::vec3{0.0f, -depth / 2.0f, 0.0f}, {c.cell + 0.06f, depth, c.cell + 0.06f});
    stone(c.frame, centre + glm::vec3{0.0f, FLOOR_TOP - 0.065f, 0.0f}, {c.cell, 0.13f, c.cell}, PAD);
    // The slab is centred on the room height, so its underside hangs a quarter metre lower, at
    // 4.35 in an ordinary room.
    stone(c.frame, centre + glm::vec3{0.0f, room_height(c, t), 0.0f}, {c.cell + 0.1f, 0.5f, c.cell + 0.1f});
}

bool is_mouth(const Cave& c, Tile t, int sz) {
    // Only the outward side of each end tile of the middle column is open. A side facing along x
    // passes sz = 0 and so never counts as a mouth.
    return t.i == 0 && ((sz > 0 && t.j == c.end) || (sz < 0 && t.j == -c.end));
}

void wall(const Cave& c, Tile t, int sx, int sz) {
    const float h = room_height(c, t);
    // Half a cell from the tile's centre puts the wall on the shared edge. The 0.3 m of extra
    // length lets walls meeting at a corner overlap.
    const glm::vec3 centre{(static_cast<float>(t.i) + 0.5f * static_cast<float>(sx)) * c.cell, h / 2.0f,
                           (static_cast<float>(t.j) + 0.5f * static_cast<float>(sz)) * c.cell};
    const glm::vec3 size = sx != 0 ? glm::vec3{WALL, h, c.cell + 0.3f} : glm::vec3{c.cell + 0.3f, h, WALL};
    stone(c.frame, centre, size);
    // The navigation grid and the obstacle list take world coordinates, whereas the mesh above is
    // placed in the cave's frame.
    c.w.mark_nav(c.world(centre), size);
    c.w.obstacles.push_back({c.world(centre), size, {}});
    // A fixed pattern in place of a random draw, so the same walls get rock on every build. Tile
    // (0, 3) gives 24 on its +x side and is dressed; its -x side gives 18 and is not.
    const int pick = (19 * t.i + 7 * t.j + 3 * sx + sz) % 4;
    if (pick == 0) {
        const glm::vec3 inward{-0.1f * static_cast<float>(sx), 0.0f, -0.1f * static_cast<float>(sz)};
        QNVisual::mesh(c.frame, "rock", centre + inward, size * glm::vec3{1.0f, 0.96f, 1.0f}, ROCK);
    }
}

void walls(const Cave& c) {
    constexpr int SIDES[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (const Tile& t : c.list) {
        for (const auto& side : SIDES) {
            // A wall rises only where the neighbour is missing, so tiles in the list open into
            // each other and an edge is never walled twice.
            if (!c.has({t.i + side[0], t.j + side[1]}) && !is_mouth(c, t, side[1])) {
                wall(c, t, side[0], side[1]);
            }
        }
    }
}

double surface(QNWorld& w, double x, double z) {
    engine::SceneTree* tree = w.get_tree();
    return tree != nullptr ? QNTerrain::surface_height(tree->service<QNTerrainState>(), x, z) : 0.0;
}

void mouth(const Cave& c, float s) {
    // The outer edge of the end tile, with s = 1 or -1 choosing the mouth: 57.75 m from the centre
    // in cave 0 and 42 m in cave 1.
    const float z0 = s * (static_cast<float>(c.end) * c.cell + c.cell / 2.0f);
    auto* node = c.frame->add_new<engine::Node3D>(s > 0.0f ? "V11CaveMouthFront" : "V11CaveMouthBack");
    const float depth = base(c.index) - FOUNDATION_FLOOR;
    // The 12 m pad reaches from half a metre under the end tile to 11.5 m outside it. Its top is
    // at 0.095, just below the tile's 0.13, so the two surfaces do not coincide in the overlap.
    const float pad_z = z0 + 5.5f * s;
    stone(node, {0.0f, -depth / 2.0f, pad_z}, {9.0f, depth, 12.0f});
    stone(node, {0.0f, 0.095f - 0.06f, pad_z}, {9.0f, 0.12f, 12.0f}, PAD);
    const glm::vec3 top = c.world({0.0f, 0.0f, z0 + 18.0f * s});
    // The terrain height is a world value, so the base is taken off to bring it into the cave's
    // frame. Where the surface equals the base, the stairs start at 0.05.
    const float ground = static_cast<float>(surface(c.w, top.x, top.z)) + 0.05f - base(c.index);
    // The stairs end at z0 + 11.3, 0.2 m short of the pad's outer edge, so no gap opens between
    // them.
    QNV17Access::stairs(node, {0.0f, ground, z0 + 18.0f * s}, {0.0f, 0.10f, z0 + 11.3f * s}, 4.5f, true, 1.3f);
    for (const float x : {-3.4f, 3.4f}) {
        solid_rock(node, {x, 2.6f, z0}, {3.1f, 5.8f, 4.8f});
    }
    solid_rock(node, {0.0f, 5.0f, z0}, {8.8f, 2.0f, 5.0f});
    QNVisual::label(node, LABELS[c.index], {0.0f, 4.1f, z0 + 2.2f * s}, LABEL, 30);
}

void crystals(const Cave& c) {
    for (const glm::vec3 at : {glm::vec3{-7.0f, 0.2f, 0.0f}, glm::vec3{7.0f, 0.2f, -6.0f}}) {
        auto* cluster = c.frame->add_new<engine::Node3D>("V11CrystalCluster");
        cluster->set_position(at);
        constexpr glm::vec3 CONES[4] = {
            {0.0f, 0.6f, 0.0f}, {0.45f, 0.4f, 0.2f}, {-0.35f, 0.35f, 0.3f}, {0.1f, 0.3f, -0.45f}};
        for (const glm::vec3& cone : CONES) {
            // Each cone is twice as tall as its centre is high, which stands it on the cluster's
            // origin: a centre at 0.6 makes a cone 1.2 tall.
            QNVisual::mesh(cluster, "cone", cone, {0.35f, cone.y * 2.0f, 0.35f}, CRYSTAL, 1.6f);
        }
        auto* light = cluster->add_new<engine::OmniLight3D>("CrystalLight");
        light->set_position({0.0f, 2.0f, 0.0f});
        light->light_color = LIGHT;
        light->light_energy = 0.6f;
        light->omni_range = 10.0f;
        light->shadow_enabled = false;
    }
}

void stalactites(const Cave& c) {
    const int count = static_cast<int>(c.list.size());
    for (int k = 0; k < PILLAR_PAIRS[c.index]; ++k) {
        // Stepping by 7 spreads the pairs through the list without randomness; in cave 0, k = 0
        // takes entry 4, tile (-1, 0). The list must not be empty, or the modulo divides by zero.
        const Tile t = c.list[static_cast<size_t>((7 * k + 4) % count)];
        const float x = static_cast<float>(t.i) * c.cell + (k % 2 == 0 ? -1.1f : 1.1f);
        const float z = static_cast<float>(t.j) * c.cell;
        QNVisual::segment(c.frame, {x, ROOM - 0.25f, z}, {x, 3.85f, z}, 0.5f, ROCK, true);
        QNVisual::segment(c.frame, {x, FLOOR_TOP, z + 0.6f}, {x, 0.53f, z + 0.6f}, 0.55f, ROCK, true);
    }
}

void reward_chest(const Cave& c) {
    auto* chest = c.frame->add_new<engine::Node3D>("V11CaveReward");
    chest->set_position(REWARD_AT[c.index]);
    QNDetail::build_piece(chest, "chest", true);
    // The row carries the guard's id, which claim() looks up among the enemies, so it has to match
    // the id build() gives the spawned guard.
    c.w.interactables.push_back({engine::NodeRef<engine::Node3D>(chest), reward_entry(c.index, c.era)});
}

void spawn(const Cave& c, const std::string& kind, const std::string& id, const glm::vec3& local) {
    c.w.spawn_creature(kind, id, c.world(local));
}

// A pattern with a single %d may leave b at 0, since printf-style functions ignore surplus
// arguments.
std::string numbered(const char* pattern, int a, int b = 0) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, a, b);
    return text;
}

void gallery(const Cave& c) {
    auto* node = c.frame->add_new<engine::Node3D>("V11HangingGallery");
    const glm::vec3 foot{10.0f, 0.17f, 2.0f};
    const glm::vec3 head{10.0f, 3.28f, -6.35f};
    QNV11Buildings::ramp(node, foot, head, 3.3f, GALLERY, true);
    for (const float side : {-1.62f, 1.62f}) {
        const glm::vec3 off{side, 0.0f, 0.0f};
        QNV11Buildings::railing(node, foot + off, head + off, GALLERY, true);
    }
    // Twenty treads over a run of 8.35 m lie about 0.42 m apart in z and are 0.48 deep, so each
    // overlaps the next. Starting at 1 leaves the foot to the threshold block below.
    for (int k = 1; k <= 20; ++k) {
        const glm::vec3 at = foot + (head - foot) * (static_cast<float>(k) / 20.0f);
        QNVisual::box(node, at + glm::vec3{0.0f, 0.02f, 0.0f}, {3.3f, 0.12f, 0.48f}, GALLERY.lightened(0.1f));
    }
    for (int k = 0; k < 6; ++k) {
        // Dividing by 5 for six posts puts one at each end of the ramp.
        const glm::vec3 at = foot + (head - foot) * (static_cast<float>(k) / 5.0f);
        for (const float side : {-1.8f, 1.8f}) {
            QNVisual::box(node, at + glm::vec3{side, 0.55f, 0.0f}, {0.12f, 1.1f, 0.12f}, GALLERY);
        }
    }
    // The two thresholds and the deck are given by their tops minus half their thickness: 0.15 at
    // the foot, 3.24 at the head and 3.15 for the deck. The chest at y = 3.3 stands on that deck,
    // so they must move together.
    QNV11Buildings::block(node, {10.0f, 0.15f - 0.065f, 2.1f}, {3.7f, 0.13f, 1.5f}, GALLERY);
    QNV11Buildings::block(node, {10.0f, 3.24f - 0.065f, -6.9f}, {3.7f, 0.13f, 1.2f}, GALLERY);
    QNV11Buildings::block(node, {10.0f, 3.15f - 0.11f, -10.0f}, {8.0f, 0.22f, 7.0f}, GALLERY);
    QNV102Loot::chest(c.w, numbered("v11_gallery_%d", c.era), c.world({12.0f, 3.3f, -11.0f}), "Epic",
                      "Galeria suspendată");
    QNWaters::plane(c.frame, {-13.0f, 0.19f, 2.0f}, {3.0f, 2.8f});
    for (int k = 0; k < 5; ++k) {
        // The stalks alternate between two x positions and grow from 1.0 to 1.8 m along the row.
        const glm::vec3 at{-15.0f + 0.25f * static_cast<float>(k % 2), FLOOR_TOP, 0.8f + 0.6f * static_cast<float>(k)};
        QNVisual::segment(c.frame, at, at + glm::vec3{0.0f, 1.0f + 0.2f * static_cast<float>(k), 0.0f}, 0.05f,
                          Color::hex("7c8f6a"));
    }
    spawn(c, c.era == 0 ? "fast_raptor" : "wolf", numbered("v11_deep_scout_%d", c.era), {-12.0f, 0.2f, 0.0f});
}

} // namespace

void build(QNWorld& w, int index, int era) {
    engine::Node3D* zone = w.zone.get();
    // The bounds also protect the table lookups below: GUARDS has three entries, and the per-cave
    // arrays have two.
    if (zone == nullptr || index < 0 || index > 1 || era < 0 || era > 2) {
        return;
    }
    auto* frame = zone->add_new<engine::Node3D>(index == 0 ? "V11MountainCave" : "V11GalleryCave");
    // The frame must be placed before anything else is built, because Cave::world() reads its
    // position for walls, spawns and resources. The y of a SITES entry is the world's z.
    frame->set_position({static_cast<float>(SITES[index].x), base(index), static_cast<float>(SITES[index].y)});
    const Cave c{w, frame, index, era, static_cast<float>(CELL[index]), END_ROW[index], tiles(index)};
    for (const Tile& t : c.list) {
        tile_boxes(c, t);
    }
    walls(c);
    mouth(c, -1.0f);
    mouth(c, 1.0f);
    crystals(c);
    stalactites(c);
    spawn(c, GUARDS[era], guard_id(index, era), GUARD_AT[index]);
    reward_chest(c);
    // From here the offsets are shared by both caves, so both tile lists need floor around x = -8
    // to -7 and x = 8; in cave 0 these fall on tiles (-2, 0), (-2, -1) and (2, -1).
    QNV102Loot::chest(w, side_chest_id(index, era), c.world({-7.0f, 0.18f, 0.0f}), "Rare", "Camera cristalelor");
    w.resource(numbered("v11_ore_%d_%d", index, era), "metal", c.world({-8.0f, 0.15f, -3.0f}), 4, 5);
    w.resource(numbered("v11_crystal_%d_%d", index, era), "crystal", c.world({8.0f, 0.15f, -3.0f}), 4, 4);
    if (index == 1) {
        gallery(c);
    }
}

} // namespace QNV11Caves
