// QNReleaseHarbor — the quay, pier, port house, warehouse, cargo, tower and the walkable ship of a harbour.
#include "game/scenery/release_harbor.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/variant.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/shapes.h"
#include "engine/physics/static_body_3d.h"
#include "engine/scene3d/light_3d.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/surface_builder.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/records.h"
#include "game/geometry/materials.h"
#include "game/geometry/v11_buildings.h"
#include "game/geometry/visual.h"
#include "game/items/v102_loot.h"
#include "game/scenery/detail.h"
#include "game/scenery/v101_world.h"
#include "game/world/furnishing.h"
#include "game/world/terrain.h"
#include "game/world/world.h"

namespace QNReleaseHarbor {

namespace {

using engine::Color;
using engine::Variant;
using QNTerrain::L;
using QNTerrain::S;

constexpr double PI = 3.14159265358979323846;
constexpr int TIMBER_TILE = 4;
// The port house's lamp is gone this far beyond the start of its fade.
constexpr float LAMP_FADE = 6.0f;
// Float copies of the header's doubles, for building vectors without a cast each time.
constexpr float QUAY = static_cast<float>(QUAY_Y);
constexpr float DECK_Y = static_cast<float>(DECK);

// The bay rule's shape: the shelf drops to the basin between these z; full weight within FULL_DX of the
// centre line from z FULL_Z on, none beyond EDGE_DX or below SHORE_Z.
constexpr double DROP_FROM = 266.0;
constexpr double DROP_TO = 278.0;
constexpr double FULL_DX = 37.0;
constexpr double EDGE_DX = 54.0;
constexpr double SHORE_Z = 238.0;
constexpr double FULL_Z = 250.0;

// A collidable timber box.
engine::MeshInstance3D* timber(engine::Node3D* parent, const glm::vec3& at, const glm::vec3& size, const Color& c) {
    return QNFurnishing::box(parent, at, size, TIMBER_TILE, c, true);
}

// Adds a named node under the parent, which owns it. The position is relative to that parent.
engine::Node3D* child(engine::Node3D* parent, const std::string& name, const glm::vec3& at) {
    auto* node = parent->add_new<engine::Node3D>(name);
    node->set_position(at);
    return node;
}

void quay(engine::Node3D* root, float x, const Color& wood) {
    // The centre lies half a thickness below QUAY, so the top is exactly at QUAY. The slab covers
    // x ± 16 and z 256 to 288.
    timber(root, {x, QUAY - 0.12f, 272.0f}, {32.0f, 0.24f, 32.0f}, wood);
    auto* ramp = child(root, "QuayRamp", glm::vec3(0.0f));
    // The ramp ends at z = 257, 1 m inside the slab's edge, and 0.01 m above it, so the two
    // surfaces overlap without a gap or coinciding faces.
    QNV11Buildings::ramp(ramp, {x, 1.90f, 252.0f}, {x, QUAY + 0.01f, 257.0f}, 4.6f, wood, true);
    for (const float side : {-1.0f, 1.0f}) {
        for (int k = 0; k < 5; ++k) {
            const float z = 260.0f + 7.0f * static_cast<float>(k);
            // Piles stand at z = 260, 267, ... 288 and reach from -6.3 to 2.3 in height. They are
            // solid, while the bollard and its rope ring are plain meshes.
            timber(root, {x + 15.0f * side, -2.0f, z}, {0.38f, 8.6f, 0.38f}, wood.darkened(0.2f));
            QNVisual::mesh(root, "cylinder", {x + 14.7f * side, QUAY + 0.2f, z}, {0.34f, 0.4f, 0.34f},
                           Color::hex("3c3a36"));
            QNVisual::mesh(root, "torus", {x + 14.7f * side, QUAY + 0.3f, z}, {0.5f, 0.1f, 0.5f}, Color::hex("c8b48a"));
        }
    }
}

void pier(engine::Node3D* root, float x, const Color& wood) {
    // Runs from z = 283.85 to 303.15, so it overlaps the quay by 4.15 m, with both tops at QUAY.
    timber(root, {x, QUAY - 0.10f, 293.5f}, {4.6f, 0.20f, 19.3f}, wood);
    for (const float side : {-1.0f, 1.0f}) {
        // Steps of 3 are exact in float, so the loop reliably includes z = 300 and gives six piles
        // a side.
        for (float z = 285.0f; z <= 300.0f; z += 3.0f) {
            timber(root, {x + 2.15f * side, -2.5f, z}, {0.25f, 10.0f, 0.25f}, wood.darkened(0.2f));
            // The last pile starts no rail. The five bars run from z - 0.2 to z + 2.8, so
            // neighbours meet end to end and the last stops at 299.8.
            if (z < 299.0f) {
                timber(root, {x + 2.18f * side, QUAY + 1.0f, z + 1.3f}, {0.12f, 0.12f, 3.0f}, wood);
            }
        }
        // The first pair of lamps, at z = 277, stands on the quay, before the pier begins.
        for (const float z : {277.0f, 288.0f, 297.0f}) {
            QNVisual::mesh(root, "cylinder", {x + 2.22f * side, QUAY + 1.5f, z}, {0.12f, 3.0f, 0.12f},
                           Color::hex("3f4245"));
            QNVisual::ball(root, {x + 2.22f * side, QUAY + 3.1f, z}, glm::vec3(0.34f), Color::hex("ffe7a6"), 1.8f);
        }
    }
}

void warehouse(engine::Node3D* root, float x, const Color& wood) {
    // The crates below are placed relative to this node; with y = 0.6 and a side of 1.2 they rest
    // on its zero height, the quay's top.
    auto* store = child(root, "HarbourWarehouse", {x + 10.0f, QUAY, 259.0f});
    QNFurnishing::home(store, "home", true);
    for (int j = 0; j < 3; ++j) {
        timber(store, {-2.0f + 2.0f * static_cast<float>(j), 0.6f, -2.0f}, glm::vec3(1.2f), wood.lightened(0.1f));
    }
}

void cargo(engine::Node3D* root, float x, const Color& wood) {
    for (int i = 0; i < 7; ++i) {
        // Rows of three, 2 m apart in x and 4 m in z: item 6 is column 0 of row 2, at x + 8 and z
        // = 280. The crate's centre is half its side above the quay.
        const glm::vec3 at{x + 8.0f + 2.0f * static_cast<float>(i % 3), QUAY + 0.475f,
                           272.0f + 4.0f * static_cast<float>(i / 3)};
        timber(root, at, glm::vec3(0.95f), wood.lightened(0.15f));
        // The barrel is 0.85 high, so 0.05 below the crate's centre puts its base on the quay as
        // well. It has no collider of its own.
        QNVisual::mesh(root, "cylinder", at + glm::vec3(0.0f, -0.05f, 1.0f), {0.7f, 0.85f, 0.7f}, Color::hex("6e4a2c"));
    }
}

// The walkable boarding ramp, the masts with their sails and shrouds, and the deck's rails.
void rigging(engine::Node3D* ship, const Look& l, int era) {
    for (const float mx : {-3.0f, 3.8f}) {
        QNVisual::mesh(ship, "cylinder", {mx, 9.5f, 0.0f}, {0.35f, 11.0f, 0.35f}, l.timber.darkened(0.25f));
        // The mesh alone does not stop anyone, so the mast gets a matching collider from 4 to 15 m
        // above the ship's origin.
        QNVisual::collider(ship, {mx, 9.5f, 0.0f}, {0.35f, 11.0f, 0.35f});
        QNVisual::segment(ship, {mx, 12.3f, -3.5f}, {mx, 12.3f, 3.5f}, 0.18f, l.timber.darkened(0.25f));
        sail(ship, {mx, 10.0f, -0.12f}, era);
        for (const float s : {-1.0f, 1.0f}) {
            QNVisual::segment(ship, {mx, 14.8f, 0.0f}, {mx + 4.0f * s, 4.5f, 3.5f * s}, 0.04f, Color::hex("4a3c2c"));
        }
    }
    for (const float side : {-1.0f, 1.0f}) {
        for (int k = 0; k <= 11; ++k) {
            const float u = -12.0f + 2.0f * static_cast<float>(k);
            // The boarding gap on the -z side, where the ramp lands.
            const bool gap_post = side < 0.0f && (u == -6.0f || u == -4.0f);
            // A bar runs from u to u + 2, so dropping those that start at -8, -6 and -4 opens the
            // rail from -8 to -2. The posts at -6 and -4 go too; those at -8 and -2 stay as the
            // ends of the gap.
            const bool gap_bar = side < 0.0f && u >= -8.0f && u < -2.0f;
            const float z = side * static_cast<float>(width_at(u));
            if (!gap_post) {
                timber(ship, {u, 4.85f, z}, {0.1f, 1.1f, 0.1f}, l.timber);
            }
            if (!gap_bar) {
                const float v = u + 2.0f;
                // Each end takes the hull's half-width at its own u, so the straight bars follow
                // the curve of the deck.
                QNVisual::segment(ship, {u, 5.35f, z}, {v, 5.35f, side * static_cast<float>(width_at(v))}, 0.08f,
                                  l.timber.lightened(0.1f));
            }
        }
    }
}

// Places the ship's chests at world positions, as origin + at, so the origin must be the ship
// node's own position.
void chests(QNWorld& w, int era, const glm::vec3& origin) {
    Game* game = game_context::game_of(w);
    for (const ShipChest& c : CHESTS) {
        const std::string id = chest_id(era, c.place);
        // The chest call comes first in the condition, so it is made even without a game. When it
        // returns false the loot list is left alone, which keeps this code from overwriting the
        // last row of some other chest.
        if (!QNV102Loot::chest(w, id, origin + c.at, "Legendary", c.name) || game == nullptr) {
            continue;
        }
        // The row was just created: it is the last one.
        Variant& rows = records::list_at(game->state, "loot");
        Variant& row = rows.back();
        // The stern chest loses its gear and gets set amounts of two items; the hold chest's gear
        // is replaced by one armour. Chests in other places keep the contents they were created
        // with.
        if (std::string(c.place) == "stern") {
            row["gear"] = Variant::array();
            Variant& items = records::object_at(row, "items");
            items["temporal_core"] = 1;
            items["crystal"] = 24;
        } else if (std::string(c.place) == "hold") {
            row["gear"] = Variant::array({Variant("dragon_armor")});
        }
        // Comes after the edits, so the refresh works from the finished row.
        w.refresh_loot();
    }
}

} // namespace

// The prefix starts the uid or id of the port house's door, bed, chest and furniture, such as
// "v11_port_bed" in era 0. Changing it changes all of those identities.
Look look(int era) {
    if (era == 0) {
        return {"PORTUL EXPEDIȚIEI", "v11_port_", Color::hex("987344"), Color::hex("d4c9a3")};
    }
    return {"PORTUL MARITIM", "release102_med_port_", Color::hex("957959"), Color::hex("e1d8b8")};
}

// Era 0 and "stern" give "release102_ship_0_stern".
std::string chest_id(int era, const std::string& place) {
    return "release102_ship_" + std::to_string(era) + "_" + place;
}

// Every era but 0 gets the second centre, with no sign that an era has no harbour. Callers that
// care about later eras test for them, as reserved and terrain_height do.
double center_x(int era) {
    return era == 0 ? 162.0 : -82.0;
}

// Covers a strip around the centre line that is open towards +z.
bool reserved(const glm::vec3& p, int era) {
    return era < 2 && std::abs(p.x - center_x(era)) < RESERVE_HALF && p.z > RESERVE_Z;
}

// Blends the harbour's bay into the given height and returns that height unchanged outside the
// bay's reach. In era 0 the centre is 162, so x = 220 is 58 away, past the 54 m edge, and stays as
// it was.
double terrain_height(double x, double z, double old, int era) {
    if (era > 1 || z < SHORE_Z) {
        return old;
    }
    const double dx = std::abs(x - center_x(era));
    if (dx > EDGE_DX) {
        return old;
    }
    const double bay = L(SHELF, BASIN, S(DROP_FROM, DROP_TO, z));
    // The weight is a product of one factor across the bay and one along it, so if either is zero
    // the old ground remains.
    const double weight = (1.0 - S(FULL_DX, EDGE_DX, dx)) * S(SHORE_Z, FULL_Z, z);
    return L(old, bay, weight);
}

// The y is the sea level, so heights in the ship's own space are heights above the water. The ship
// node and the world positions of its chests both come from here.
glm::vec3 ship_origin(int era) {
    return {static_cast<float>(center_x(era) + SHIP_DX), static_cast<float>(SEA), static_cast<float>(SHIP_Z)};
}

// Half the deck's width at u along the ship: 0.45 at bow and stern, 0.45 + 3.85 = 4.30 midway.
// Deck, sides and rails share it, so they stay aligned when the curve changes.
double width_at(double u) {
    // The clamp also matters for the maths: beyond the ends the sine would turn negative, and a
    // negative base with the power 0.6 gives NaN.
    const double t = std::clamp((u - BOW_U) / (STERN_U - BOW_U), 0.0, 1.0);
    return 0.45 + 3.85 * std::pow(std::sin(t * PI), 0.6);
}

void build(QNWorld& w, int era) {
    engine::Node3D* zone = w.zone.get();
    if (zone == nullptr) {
        return;
    }
    const Look l = look(era);
    const auto x = static_cast<float>(center_x(era));
    auto* root = zone->add_new<engine::Node3D>("ReleaseHarbor_" + std::to_string(era));
    quay(root, x, l.timber);
    pier(root, x, l.timber);
    house(w, root, {x - 9.0f, QUAY, 260.0f}, l.label, era);
    warehouse(root, x, l.timber);
    cargo(root, x, l.timber);
    QNV101World::watch_tower(w, {x - 23.0f, 0.0f, 255.0f});

    const glm::vec3 origin = ship_origin(era);
    auto* ship = child(root, "ReleaseShip", origin);
    hull(ship, l.timber);
    // The ramp hangs under the root, not the ship, so its points are zone coordinates. It starts
    // on the pier at z = 298, just above its top.
    auto* boarding = child(root, "BoardingRamp", glm::vec3(0.0f));
    QNV11Buildings::ramp(boarding, {x, QUAY + 0.02f, 298.0f}, {x, 2.32f, 301.8f}, 3.6f, l.timber, true);
    rigging(ship, l, era);
    cabin(w, ship, era, l.timber);
    chests(w, era, origin);
    QNVisual::label(root, l.label, {x, 7.0f, 272.0f}, Color::hex("ffe7b0"), 42);
    QNVisual::label(ship, DECK_LABEL, {-6.0f, 6.5f, -2.0f}, Color::hex("ffe7b0"), 30);
}

engine::Node3D* house(QNWorld& w, engine::Node3D* root, const glm::vec3& p, const std::string& /*title*/, int era) {
    const std::string prefix = look(era).prefix;
    auto* home = child(root, "PortHouse", p);
    QNFurnishing::home(home, "home", true);
    // The cast gives null when the home has no such child, and then no door interactable is added.
    if (auto* door = dynamic_cast<engine::Node3D*>(home->find_child("HomeDoor", false))) {
        w.interactables.push_back(
            {engine::NodeRef<engine::Node3D>(door),
             Variant{{"type", "furniture"}, {"id", "door"}, {"uid", prefix + "home_door"}, {"text", DOOR_TEXT}}});
    }
    auto* bed = child(home, "PortBed", {-2.6f, 0.09f, -2.1f});
    QNDetail::build_piece(bed, "bed", true);
    w.interactables.push_back(
        {engine::NodeRef<engine::Node3D>(bed), Variant{{"type", "rest"}, {"id", prefix + "bed"}, {"text", BED_TEXT}}});
    for (const auto& [id, at] :
         {std::pair{"table", glm::vec3(1.4f, 0.09f, 0.0f)}, std::pair{"bookshelf", glm::vec3(2.7f, 0.09f, -2.8f)}}) {
        // The id serves as node name, furniture kind and end of the uid, so "table" in era 0 is
        // registered as "v11_port_table".
        QNFurnishing::register_item(w, QNFurnishing::make(child(home, id, at), id, true), id, prefix + id);
    }
    auto* chest = child(home, "PortChest", {-2.6f, 0.09f, 0.8f});
    QNDetail::build_piece(chest, "chest", true);
    w.interactables.push_back({engine::NodeRef<engine::Node3D>(chest),
                               Variant{{"type", "chest"}, {"id", prefix + "chest"}, {"text", CHEST_TEXT}}});
    QNFurnishing::register_item(w,
                                QNFurnishing::make(child(home, "workbench", {1.5f, 0.09f, -2.8f}), "workbench", true),
                                "workbench", prefix + "workbench");
    auto* lamp = home->add_new<engine::OmniLight3D>("PortLamp");
    lamp->set_position({0.0f, 2.7f, 0.0f});
    lamp->light_color = Color::hex("ffcd8a");
    lamp->light_energy = 0.55f;
    lamp->omni_range = 6.0f;
    lamp->shadow_enabled = false;
    lamp->distance_fade_enabled = true;
    // The light starts to fade at 18 m and is gone at 18 + 6 = 24 m.
    lamp->distance_fade_begin = 18.0f;
    lamp->distance_fade_length = LAMP_FADE;
    w.home_points.push_back({engine::NodeRef<engine::Node3D>(home), Variant{{"id", "home"}, {"uid", prefix + "home"}}});
    return home;
}

// Builds the deck and the sides from one outline, so their edges meet. The deck is also the
// collision surface; the sides are drawn only.
void hull(engine::Node3D* ship, const Color& timber_colour) {
    std::vector<glm::vec3> outline;
    // Fifteen points 2 m apart go along the -z side, and the next loop returns along +z. Together
    // they form a closed ring of 30 points with blunt ends 0.9 m wide.
    for (int k = 0; k < 15; ++k) {
        const double u = BOW_U + 2.0 * k;
        outline.emplace_back(u, DECK_Y, -width_at(u));
    }
    for (int k = 14; k >= 0; --k) {
        const double u = BOW_U + 2.0 * k;
        outline.emplace_back(u, DECK_Y, width_at(u));
    }
    const glm::vec3 centre{0.0f, DECK_Y, 0.0f};
    std::vector<glm::vec3> faces;
    // A fan of 30 triangles around the centre; the modulo joins the last point to the first.
    for (size_t k = 0; k < outline.size(); ++k) {
        glm::vec3 a = outline[k];
        glm::vec3 b = outline[(k + 1) % outline.size()];
        // Front faces up.
        if ((a - centre).z * (b - centre).x - (a - centre).x * (b - centre).z < 0.0f) {
            std::swap(a, b);
        }
        faces.insert(faces.end(), {centre, a, b});
    }
    engine::SurfaceBuilder deck;
    deck.set_normal({0.0f, 1.0f, 0.0f});
    for (const glm::vec3& p : faces) {
        deck.set_uv({p.x * 0.5f, p.z * 0.5f});
        deck.add_vertex(p);
    }
    auto* walk = ship->add_new<engine::MeshInstance3D>("ShipDeck");
    walk->mesh = deck.commit();
    walk->material_override = QNMaterials::get_mat(TIMBER_TILE, timber_colour);
    auto* body = walk->add_new<engine::StaticBody3D>("DeckCollision");
    // The collision uses the same triangles as the drawn deck, so a change to the outline reaches
    // both.
    body->add_new<engine::CollisionShape3D>("Shape", std::make_shared<engine::ConcavePolygonShape3D>(faces));

    // The curved side in three bands from the keel line up to the outline, visual only.
    engine::SurfaceBuilder side;
    const auto band = [](const glm::vec3& p, float t) {
        // The keel line is the outline drawn in to 0.89 of its length and 0.20 of its width at y =
        // -1.65. t runs from 0 there to 1 at the deck: a half-width of 4.30 becomes 0.86 at the
        // keel and about 2.01 at t = 1/3.
        const glm::vec3 keel{0.89f * p.x, -1.65f, 0.20f * p.z};
        return keel + (p - keel) * t;
    };
    for (int b = 0; b < 3; ++b) {
        const float t0 = static_cast<float>(b) / 3.0f;
        const float t1 = static_cast<float>(b + 1) / 3.0f;
        for (size_t k = 0; k < outline.size(); ++k) {
            const glm::vec3& p = outline[k];
            const glm::vec3& q = outline[(k + 1) % outline.size()];
            for (const glm::vec3& v : {band(p, t0), band(q, t0), band(q, t1), band(p, t0), band(q, t1), band(p, t1)}) {
                side.set_uv({v.x * 0.5f, v.y * 0.5f});
                side.add_vertex(v);
            }
            // The same two triangles with reversed winding, so the side shows from within as well
            // as from outside.
            for (const glm::vec3& v : {band(p, t0), band(q, t1), band(q, t0), band(p, t0), band(p, t1), band(q, t1)}) {
                side.set_uv({v.x * 0.5f, v.y * 0.5f});
                side.add_vertex(v);
            }
        }
    }
    side.generate_normals();
    auto* sides = ship->add_new<engine::MeshInstance3D>("ShipSides");
    sides->mesh = side.commit();
    sides->material_override = QNMaterials::get_mat(TIMBER_TILE, timber_colour.darkened(0.3f));
    for (const float s : {-1.0f, 1.0f}) {
        for (int k = 0; k < 13; ++k) {
            const float u = -13.0f + 2.0f * static_cast<float>(k);
            // The side narrows from full width at the deck to 0.20 at the keel, so 0.76 of the
            // width is about 0.7 of the way up. The trim strip therefore lies close to the planks.
            QNVisual::segment(ship, {u, 2.5f, s * 0.76f * static_cast<float>(width_at(u))},
                              {u + 2.0f, 2.5f, s * 0.76f * static_cast<float>(width_at(u + 2.0f))}, 0.14f,
                              timber_colour.darkened(0.4f));
        }
    }
}

// Builds a curved cloth of 6 × 4 cells around `at`, 4.5 high and narrowing from 5.8 at the foot to
// 5.0 at the top.
void sail(engine::Node3D* ship, const glm::vec3& at, int era) {
    const auto corner = [&at](int gx, int gy) {
        const float u = static_cast<float>(gx) / 6.0f;
        const float v = static_cast<float>(gy) / 4.0f;
        const auto pi = static_cast<float>(PI);
        // The two sines are zero along the edges and one in the middle, so the border stays flat
        // and the centre bulges 0.8 towards -z.
        return at + glm::vec3((u - 0.5f) * (5.8f - 0.8f * v), (v - 0.5f) * 4.5f,
                              -std::sin(u * pi) * std::sin(v * pi) * 0.8f);
    };
    engine::SurfaceBuilder sb;
    for (int gx = 0; gx < 6; ++gx) {
        for (int gy = 0; gy < 4; ++gy) {
            const glm::vec3 a = corner(gx, gy);
            const glm::vec3 b = corner(gx + 1, gy);
            const glm::vec3 c = corner(gx + 1, gy + 1);
            const glm::vec3 d = corner(gx, gy + 1);
            // Both faces.
            for (const glm::vec3& p : {a, b, c, a, c, d, a, c, b, a, d, c}) {
                sb.set_uv({p.x, p.y});
                sb.add_vertex(p);
            }
        }
    }
    sb.generate_normals();
    auto* cloth = ship->add_new<engine::MeshInstance3D>("Sail");
    cloth->mesh = sb.commit();
    cloth->material_override = QNVisual::mat(look(era).sail);
}

void cabin(QNWorld& /*w*/, engine::Node3D* ship, int /*era*/, const Color& wood) {
    // Wall positions below are relative to this node, whose zero height is the deck.
    auto* room = child(ship, "ShipCabin", {7.0f, DECK_Y, 0.0f});
    const Color wall = wood.lightened(0.08f);
    for (const float s : {-1.0f, 1.0f}) {
        timber(room, {3.0f * s, 1.45f, 0.0f}, {0.15f, 2.9f, 4.95f}, wall);
        // The panels cover x from 1 to 3 on each side, which leaves a doorway 2 m wide in the -z
        // wall.
        timber(room, {2.0f * s, 1.45f, -2.4f}, {2.0f, 2.9f, 0.15f}, wall);
    }
    timber(room, {0.0f, 1.45f, 2.4f}, {6.0f, 2.9f, 0.15f}, wall);
    // The lintel spans 2.3 to 2.9 in height, so the doorway is 2.3 m high and the wall's top edge
    // stays level.
    timber(room, {0.0f, 2.6f, -2.4f}, {2.0f, 0.6f, 0.15f}, wall);
    // The roof's underside is at 2.86, 0.04 below the wall tops, so no slit shows. It also juts
    // out past the walls on all sides.
    timber(room, {0.0f, 2.96f, 0.0f}, {6.4f, 0.20f, 5.4f}, wood.darkened(0.15f));
    QNVisual::box(room, {0.0f, 0.02f, 0.0f}, {2.4f, 0.02f, 1.7f}, Color::hex("8a3b2e"));
    // Made but not registered with the world, unlike the port house's bookshelf.
    QNFurnishing::make(child(room, "CabinBookshelf", {-1.8f, 0.01f, 1.95f}), "bookshelf", true);
}

} // namespace QNReleaseHarbor
