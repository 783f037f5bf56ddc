// Walkable ships with their gangways, and the airliner models.
#include "game/geometry/v14_architecture.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/constants.hpp>

#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/shapes.h"
#include "engine/physics/static_body_3d.h"
#include "engine/scene3d/surface_builder.h"
#include "game/geometry/bridges.h"
#include "game/geometry/materials.h"
#include "game/geometry/v11_buildings.h"
#include "game/geometry/v14_materials.h"
#include "game/geometry/v15_architecture.h"
#include "game/geometry/visual.h"
#include "game/world/world.h"

namespace QNV14Architecture {

namespace {

using engine::Color;

// A quarter turn in radians, which lays an upright cylinder on its side.
constexpr float QUARTER = glm::half_pi<float>();
// The stern's boarding gap and the gangway laid through it.
constexpr float STERN_GAP = 3.0f;
// Narrower than STERN_GAP, so a gangway centred on the ship leaves 0.1 m free on each side between
// the stern bulwarks.
constexpr float GANGWAY_WIDTH = 2.8f;
constexpr float GANGWAY_CLEARANCE = 0.12f;

// Metres, with the length along z. The stern lies at -length / 2, but the stem reaches 0.53 *
// length, so the built outline is a little longer than the field says: a yacht of 23 runs from
// -11.5 to about 12.2.
struct Hull {
    float width;
    float length;
};

// A kind that is neither yacht nor cargo gets the tanker's size. sign_of and ship fall through in
// the same way, so a new kind needs a branch in all three.
Hull hull_of(const std::string& kind) {
    if (kind == "yacht") {
        return {8.0f, 23.0f};
    }
    if (kind == "cargo") {
        return {12.0f, 34.0f};
    }
    return {14.0f, 40.0f};
}

// The ancient flag wins over the kind here, while hull_of still sizes an ancient ship by its kind.
std::string sign_of(const std::string& kind, bool ancient) {
    if (ancient) {
        return "CORABIA NEGUSTORILOR";
    }
    if (kind == "yacht") {
        return "IAHT • AURORA";
    }
    if (kind == "cargo") {
        return "NAVĂ DE MARFĂ • MERIDIAN";
    }
    return "PETROLIER • ORION";
}

// A visual primitive of the kit in a world-space material.
engine::MeshInstance3D* shaped(engine::Node* parent, const std::string& shape, const glm::vec3& centre,
                               const glm::vec3& size, const std::string& kind, const Color& tint,
                               const glm::vec3& turn = glm::vec3(0.0f)) {
    // The primitive is made white because its material is replaced two lines on; the colour has to
    // come in through the tint given to get_mat. A null mesh is passed on to the caller.
    auto* mesh = QNVisual::mesh(parent, shape, centre, size, Color::white());
    if (mesh != nullptr) {
        mesh->material_override = QNV14Materials::get_mat(kind, tint);
        mesh->set_rotation(turn);
    }
    return mesh;
}

// The parent takes ownership of the node; the returned pointer is only for further setup.
engine::MeshInstance3D* mesh_node(engine::Node* parent, const char* name, std::shared_ptr<engine::Mesh> mesh,
                                  const std::shared_ptr<engine::Material>& material) {
    auto node = std::make_unique<engine::MeshInstance3D>();
    node->name = name;
    node->mesh = std::move(mesh);
    node->material_override = material;
    return parent->add(std::move(node));
}

// The hull lofted from the deck outline down to the keel outline, each face wound to face outwards.
void hull(engine::Node* ship, float w, float l, const std::string& kind, const Color& tint) {
    // Both outlines list their five corners in the same order, so an index pairs a deck corner
    // with the keel corner under it. The keel is drawn in to 0.6 of the width and lies 4 m down,
    // rising to 3 m below the stem. Only the side strips between the outlines are built; the top
    // is closed by the main deck block and bow_deck.
    const std::array<glm::vec3, 5> deck = {glm::vec3(-w / 2.0f, 0.0f, -l / 2.0f), glm::vec3(w / 2.0f, 0.0f, -l / 2.0f),
                                           glm::vec3(w / 2.0f, 0.0f, 0.32f * l), glm::vec3(0.0f, 0.0f, 0.53f * l),
                                           glm::vec3(-w / 2.0f, 0.0f, 0.32f * l)};
    const std::array<glm::vec3, 5> keel = {glm::vec3(-0.3f * w, -4.0f, -0.40f * l),
                                           glm::vec3(0.3f * w, -4.0f, -0.40f * l),
                                           glm::vec3(0.3f * w, -4.0f, 0.25f * l), glm::vec3(0.0f, -3.0f, 0.43f * l),
                                           glm::vec3(-0.3f * w, -4.0f, 0.25f * l)};
    engine::SurfaceBuilder sb;
    const auto corner = [&sb](const glm::vec3& p) {
        sb.set_uv({p.x, p.y});
        sb.add_vertex(p);
    };
    for (size_t i = 0; i < deck.size(); ++i) {
        // Wraps from the last corner to the first, which closes the ring with the fifth panel.
        const size_t j = (i + 1) % deck.size();
        // (deck i, keel i, deck i + 1) and (deck i + 1, keel i, keel i + 1), counter-clockwise from outside.
        for (const glm::vec3& p : {deck[i], deck[j], keel[i], deck[j], keel[j], keel[i]}) {
            corner(p);
        }
    }
    sb.generate_normals();
    auto* node = mesh_node(ship, "Hull", sb.commit(), QNV14Materials::get_mat(kind, tint));
    node->set_position({0.0f, 0.0f, 0.0f});
}

// The pointed bow between the main deck's shoulder and the stem, walkable through its own triangle collider.
void bow_deck(engine::Node* ship, float w, float l, const std::string& kind) {
    // These are the deck outline's shoulder and stem corners from hull. Change them together, or a
    // gap opens between the bow deck and the hull's upper edge.
    const glm::vec3 left(-w / 2.0f, 0.0f, 0.32f * l);
    const glm::vec3 right(w / 2.0f, 0.0f, 0.32f * l);
    const glm::vec3 stem(0.0f, 0.0f, 0.53f * l);
    engine::SurfaceBuilder sb;
    sb.set_normal({0.0f, 1.0f, 0.0f});
    // This order turns the triangle's face upwards, matching the normal set above; swapping two
    // corners would turn it down.
    for (const glm::vec3& p : {left, stem, right}) {
        sb.set_uv({p.x, p.z});
        sb.add_vertex(p);
    }
    auto* bow = mesh_node(ship, "WalkableBow", sb.commit(), QNV14Materials::get_mat(kind));
    // The body hangs under the mesh, which stays at the ship's origin, so the same three points
    // serve both the drawing and the collision.
    auto* body = bow->add_new<engine::StaticBody3D>("BowCollision");
    body->add_new<engine::CollisionShape3D>(
        "Shape", std::make_shared<engine::ConcavePolygonShape3D>(std::vector<glm::vec3>{left, stem, right}));
}

void bulwarks(engine::Node* ship, float w, float l, const std::string& kind, bool ancient) {
    const Color side = Color::hex(ancient ? "a8875d" : "c7d2cf");
    for (const float s : {-1.0f, 1.0f}) {
        // A rail bar 1 m above the bow deck, from the shoulder to the stem.
        if (auto* rail = QNV11Buildings::ramp(ship, {s * (w / 2.0f - 0.15f), 1.0f, 0.32f * l}, {0.0f, 1.0f, 0.52f * l},
                                              0.13f, Color::hex("a1adb2"))) {
            QNV14Materials::apply_tree(rail, kind);
        }
        // The wall covers the main deck's length, from -0.5 l to 0.32 l, and the sloping rail
        // takes over at the shoulder.
        block(ship, {s * (w / 2.0f - 0.15f), 0.65f, -0.09f * l}, {0.12f, 1.3f, 0.82f * l}, kind, side);
        // Two stern pieces leave STERN_GAP open in the middle. At w = 14 each is 5.5 wide and
        // centred 4.25 out, so it runs from 1.5 to 7, the ship's side.
        block(ship, {s * (w + STERN_GAP) / 4.0f, 0.65f, -l / 2.0f + 0.2f}, {(w - STERN_GAP) / 2.0f, 1.3f, 0.12f}, kind,
              side);
    }
}

void ancient_rig(engine::Node* ship, float w) {
    // Centred at half its height, so the 12 m mast stands on the deck at y = 0.
    shaped(ship, "cylinder", {0.0f, 6.0f, 0.0f}, {0.45f, 12.0f, 0.45f}, "wood", Color::white());
    QNVisual::collider(ship, {0.0f, 6.0f, 0.0f}, {0.5f, 12.0f, 0.5f});
    QNV15Architecture::sail(ship, 0.85f * w);
    for (const float s : {-1.0f, 1.0f}) {
        // Five oars a side, from just inside the bulwark to 2 m beyond the hull, dipping to y = -1
        // and swept 2 m towards the stern. Their z positions are fixed and don't scale with the
        // ship's length.
        for (const float z : {-7.0f, -4.0f, -1.0f, 2.0f, 5.0f}) {
            QNVisual::segment(ship, {s * 0.45f * w, 0.3f, z}, {s * (w / 2.0f + 2.0f), -1.0f, z - 2.0f}, 0.09f,
                              Color::hex("8c633b"));
        }
    }
}

void containers(engine::Node* ship) {
    // With a width of 3.5 the rows start 1.45 m from the centre line, which leaves a 2.9 m aisle;
    // the 5 m boxes stand 6 m apart, so there is a 1 m passage between them.
    for (const float x : {-3.2f, 3.2f}) {
        for (const float z : {-7.0f, -1.0f, 5.0f}) {
            block(ship, {x, 1.4f, z}, {3.5f, 2.8f, 5.0f}, "paint", Color::hex(z < 0.0f ? "b4784e" : "5c99a8"));
        }
    }
}

void tanks(engine::Node* ship) {
    for (const float z : {-8.0f, 1.0f, 10.0f}) {
        shaped(ship, "cylinder", {0.0f, 1.8f, z}, {6.5f, 3.6f, 6.5f}, "paint", Color::hex("cccfcc"));
        QNVisual::collider(ship, {0.0f, 1.8f, z}, {6.4f, 3.6f, 6.4f});
    }
    // The pipes run outside the tanks: these reach 3.25 m from the centre line, the pipes begin at
    // about 4.07.
    for (const float x : {-4.2f, 4.2f}) {
        block(ship, {x, 0.55f, 0.0f}, {0.25f, 0.3f, 30.0f}, "paint", Color::hex("c59951"), false);
    }
}

void cabin(engine::Node* ship, const std::string& kind, float w, float l) {
    const bool yacht = kind == "yacht";
    auto* room = ship->add_new<engine::Node3D>("Cabin");
    // The yacht's cabin sits on the centre line, while the others stand aft and to the +x side,
    // out of the way of the cargo or tanks amidships.
    room->set_position(yacht ? glm::vec3(0.0f, 0.0f, 2.0f) : glm::vec3(w / 2.0f - 2.5f, 0.0f, -0.37f * l));
    shell(room, yacht ? 5.6f : 4.8f, yacht ? 5.0f : 3.4f, 3.3f, "paint");
    furniture(room, {-1.7f, 0.15f, -0.8f}, "chair");
    furniture(room, {1.3f, 0.15f, -0.8f}, "table");
    if (!yacht) {
        block(room, {0.0f, 4.0f, 0.0f}, {5.0f, 2.0f, 3.0f}, "paint");
    }
}

// The gangway from the shore to the stern's boarding gap, a straight slope: an arched deck would make the short
// gangway of the tanker too steep to walk back up.
void gangway(QNWorld& world, const glm::vec3& p, const std::string& kind, float l, bool ancient) {
    // The root is placed at the world origin because both ends below are world coordinates. The
    // gangway is therefore no child of the ship and won't follow if the ship is moved.
    engine::Node3D* node = root(world, "Gangway_" + kind, {0.0f, 0.0f, 0.0f});
    if (node == nullptr) {
        return;
    }
    const glm::vec3 shore = ancient ? glm::vec3(p.x, 3.15f, 258.0f) : glm::vec3(p.x, 2.16f, 263.0f);
    // The end lies 0.6 m inside the stern, past the bulwark line at 0.2 m, so that the walker
    // steps onto the deck and not into the gap.
    const glm::vec3 stern = p + glm::vec3(0.0f, 0.12f, -l / 2.0f + 0.6f);
    QNBridges::build(node, shore, stern, GANGWAY_WIDTH, GANGWAY_CLEARANCE, false);
}

} // namespace

// Builds the ship in local coordinates under one node, with the deck surface at y = 0 and the bow
// towards +z. Nothing is built when the root can't be made, and the result is then null.
engine::Node3D* ship(QNWorld& world, const glm::vec3& position, const std::string& kind, int64_t /*index*/,
                     bool ancient) {
    engine::Node3D* node = root(world, "Ship_" + kind, position);
    if (node == nullptr) {
        return nullptr;
    }
    const auto [w, l] = hull_of(kind);
    const std::string kit = ancient ? "wood" : "paint";
    hull(node, w, l, kit, Color::hex(ancient ? "6c4634" : "728c9a"));
    // The plate's top is at y = 0 and it ends at 0.32 l, exactly where bow_deck begins, so the two
    // surfaces meet without a step.
    block(node, {0.0f, -0.10f, -0.09f * l}, {w, 0.2f, 0.82f * l}, ancient || kind == "yacht" ? "wood" : "paint");
    bow_deck(node, w, l, kit);
    bulwarks(node, w, l, kit, ancient);
    if (ancient) {
        ancient_rig(node, w);
    } else {
        if (kind == "cargo") {
            containers(node);
        } else if (kind != "yacht") {
            tanks(node);
        }
        cabin(node, kind, w, l);
    }
    sign_at(node, sign_of(kind, ancient), {0.0f, 4.0f, -l / 2.0f});
    // Takes the world position, not the node, since the gangway is laid in world space.
    gangway(world, position, kind, l, ancient);
    QNV15Architecture::ship_details(node, w, l, ancient);
    return node;
}

// The position is relative to the parent, and the index only goes into the node's name. The tail
// fin stands at +z, so the nose points to -z.
engine::Node3D* plane_model(engine::Node* parent, const glm::vec3& position, int64_t index) {
    if (parent == nullptr) {
        return nullptr;
    }
    auto* plane = parent->add_new<engine::Node3D>("Aircraft_" + std::to_string(index));
    plane->set_position(position);
    shaped(plane, "sphere", {0.0f, 2.0f, 0.0f}, {2.8f, 2.8f, 16.0f}, "paint", Color::white());
    QNV15Architecture::aircraft_wings(plane);
    block(plane, {0.0f, 3.6f, 6.2f}, {0.24f, 3.2f, 2.2f}, "paint", Color::hex("76adb9"));
    for (const float s : {-1.0f, 1.0f}) {
        for (const float z : {-5.0f, -3.0f, -1.0f, 1.0f, 3.0f}) {
            block(plane, {s * 1.3f, 2.35f, z}, {0.09f, 0.45f, 0.65f}, "glass", Color::white(), false);
        }
        // The turn about x lays the cylinder along z, in line with the fuselage; the wheels below
        // turn about z instead, which puts their axles across it.
        shaped(plane, "cylinder", {s * 4.8f, 0.8f, 1.0f}, {1.3f, 2.5f, 1.3f}, "paint", Color::hex("7296a8"),
               {QUARTER, 0.0f, 0.0f});
        for (const float z : {-4.0f, 4.0f}) {
            auto* wheel = QNVisual::mesh(plane, "cylinder", {s * 0.8f, 0.4f, z}, {0.65f, 0.24f, 0.65f}, Color::white());
            if (wheel != nullptr) {
                wheel->set_rotation({0.0f, 0.0f, QUARTER});
                QNMaterials::apply(wheel, 2, Color::hex("242a2d"), 2.0f, true);
            }
        }
    }
    QNV15Architecture::aircraft_details(plane);
    // One box stands in for the fuselage. It is 2 m shorter than the 16 m body, so the tapered
    // tips reach 1 m past it at each end.
    QNVisual::collider(plane, {0.0f, 2.0f, 0.0f}, {2.5f, 2.7f, 14.0f});
    return plane;
}

} // namespace QNV14Architecture
