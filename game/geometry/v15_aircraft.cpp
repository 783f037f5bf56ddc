// Helicopters, aircraft wings and dressing, prisms, sails, ship and vehicle dressing.
#include "game/geometry/v15_architecture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "engine/scene3d/surface_builder.h"
#include "game/creatures/wildlife.h"
#include "game/geometry/v14_architecture.h"
#include "game/geometry/v14_materials.h"
#include "game/geometry/visual.h"

namespace QNV15Architecture {

namespace {

using engine::Color;

// Builds helicopters, airliner wings and fittings, sails and the trim of ships and long vehicles
// out of simple shapes added under a parent node. Boxes, cylinders and rings come from the shared
// kits, while prism and sail write their own triangles. Positions are local to the parent, and the
// code treats x as sideways, y as up and -z as the front. Mirrored pairs come from loops over a
// side of -1 and 1. The public builders do nothing on a null parent, and the nodes they add belong
// to that parent.
constexpr float QUARTER = glm::half_pi<float>();

std::shared_ptr<engine::ShaderMaterial> paint(const char* hex) {
    return QNV14Materials::get_mat("paint", Color::hex(hex));
}

// A visual primitive of the kit in the world-space material, turned by the Euler angles.
engine::MeshInstance3D* shaped(engine::Node* parent, const std::string& shape, const glm::vec3& centre,
                               const glm::vec3& size, const std::shared_ptr<engine::Material>& material,
                               const glm::vec3& turn = glm::vec3(0.0f)) {
    auto* mesh = QNVisual::mesh(parent, shape, centre, size, Color::white());
    if (mesh != nullptr) {
        mesh->material_override = material;
        mesh->set_rotation(turn);
    }
    return mesh;
}

// The final false turns collision off, so this dressing never blocks movement.
engine::MeshInstance3D* visual_block(engine::Node* parent, const glm::vec3& centre, const glm::vec3& size,
                                     const std::string& kind, const char* hex) {
    return QNV14Architecture::block(parent, centre, size, kind, Color::hex(hex), false);
}

// The outline for one side of the airliner: the right side's (σ = 1) points as given, the left side's mirrored
// and in reverse order so that it runs the same way round.
std::vector<glm::vec2> side_outline(const std::vector<glm::vec2>& right, float side) {
    std::vector<glm::vec2> out;
    out.reserve(right.size());
    for (const glm::vec2& q : right) {
        out.push_back({side * q.x, q.y});
    }
    if (side < 0.0f) {
        std::reverse(out.begin(), out.end());
    }
    return out;
}

// Adds the triangle a, b, c, counter-clockwise seen from the side its normal points to.
void triangle(engine::SurfaceBuilder& sb, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
              const glm::vec3& normal) {
    sb.set_normal(normal);
    // The cross product tells which way a, b, c already faces; if it opposes the normal, b and c
    // are swapped. Callers may therefore pass corners in either order, as long as the normal is
    // right.
    const bool front = glm::dot(glm::cross(b - a, c - a), normal) >= 0.0f;
    for (const glm::vec3& p : front ? std::array{a, b, c} : std::array{a, c, b}) {
        // Texture coordinates are the x and z position, a projection from above, so they don't
        // vary with height along a wall.
        sb.set_uv({p.x, p.z});
        sb.add_vertex(p);
    }
}

} // namespace

engine::Node3D* helicopter(engine::Node* parent, const glm::vec3& position) {
    if (parent == nullptr) {
        return nullptr;
    }
    auto* heli = parent->add_new<engine::Node3D>("RescueHelicopter");
    heli->set_position(position);
    const auto red = paint("c94e42");
    const auto glass = QNV14Materials::get_mat("glass");
    QNWildlife::part(heli, {0.0f, 1.8f, -0.4f}, {2.65f, 2.8f, 5.0f}, red);
    QNWildlife::part(heli, {0.0f, 2.03f, -2.1f}, {2.28f, 1.65f, 1.72f}, glass);
    QNWildlife::part(heli, {0.0f, 1.94f, 3.4f}, {0.65f, 0.65f, 5.3f}, red);
    for (const float s : {-1.0f, 1.0f}) {
        QNV14Architecture::block(heli, {1.25f * s, 0.3f, 0.0f}, {0.13f, 0.16f, 5.2f}, "paint", Color::hex("73818a"));
        // Struts from the skid up to the cabin's belly, and a window and a cross on the flank.
        for (const float z : {-1.5f, 1.2f}) {
            visual_block(heli, {1.05f * s, 0.62f, z}, {0.1f, 0.6f, 0.1f}, "paint", "73818a");
        }
        visual_block(heli, {1.3f * s, 2.1f, -0.6f}, {0.05f, 0.7f, 1.3f}, "glass", "ffffff");
        // Two blocks at one centre with height and depth exchanged, 0.8 by 0.22 and 0.22 by 0.8,
        // form the cross. At x = 1.33 it sits just outside the cabin's half width of 1.325.
        visual_block(heli, {1.33f * s, 1.55f, 0.9f}, {0.04f, 0.8f, 0.22f}, "paint", "ffffff");
        visual_block(heli, {1.33f * s, 1.55f, 0.9f}, {0.04f, 0.22f, 0.8f}, "paint", "ffffff");
    }
    shaped(heli, "cylinder", {0.0f, 3.45f, 0.0f}, {0.22f, 0.5f, 0.22f}, paint("303c43"));
    // The two crossed blades hang at the origin of their own node, so turning this node spins both
    // about the mast without moving the hull.
    auto* rotor = heli->add_new<engine::Node3D>("MainRotor");
    rotor->set_position({0.0f, 3.9f, 0.0f});
    visual_block(rotor, {0.0f, 0.0f, 0.0f}, {12.0f, 0.06f, 0.32f}, "paint", "303c43");
    visual_block(rotor, {0.0f, 0.0f, 0.0f}, {0.32f, 0.06f, 12.0f}, "paint", "303c43");
    visual_block(heli, {0.0f, 2.6f, 5.9f}, {0.12f, 1.4f, 0.9f}, "paint", "c94e42");
    // The cylinder is 0.05 thick along y; a quarter turn about z lays that axis along x, so the
    // disc stands upright beside the tail fin.
    shaped(heli, "cylinder", {0.22f, 2.7f, 6.0f}, {1.3f, 0.05f, 1.3f}, paint("303c43"), {0.0f, 0.0f, QUARTER});
    // One box around the cabin, from 0.3 to 3.1 in height and from -2.75 to 1.95 in z. The rotor
    // and most of the tail boom stay outside it.
    QNVisual::collider(heli, {0.0f, 1.7f, -0.4f}, {2.5f, 2.8f, 4.7f});
    return heli;
}

void vehicle_details(engine::Node* vehicle, float width, float length, float /*height*/, const Color& colour,
                     const std::string& kind) {
    // Only the long vehicles carry this dressing; the others have their own from the traffic builder.
    if (vehicle == nullptr || (kind != "bus" && kind != "truck")) {
        return;
    }
    const float w = width;
    const float l = length;
    const auto body = QNV14Materials::get_mat("paint", colour);
    const auto part = [&](const glm::vec3& centre, const glm::vec3& size, const Color& tint) {
        QNV14Architecture::block(vehicle, centre, size, "paint", tint, false);
    };
    for (const float s : {-1.0f, 1.0f}) {
        // The offset 0.13 exceeds half the box's width of 0.24 by 0.01, so the box stands just
        // clear of the flank: at a width of 2.5 it reaches from 1.26 to 1.50.
        part({s * (w / 2.0f + 0.13f), 1.40f, -0.20f * l}, {0.24f, 0.15f, 0.34f}, colour);
        for (const float z : {-0.15f, 0.20f}) {
            part({s * (w / 2.0f + 0.025f), 1.04f, z * l}, {0.04f, 0.07f, 0.24f}, Color::hex("c6ccca"));
        }
        for (const float e : {-1.0f, 1.0f}) {
            // Rings in the body colour around the wheel positions, at 0.32 of the length from the
            // middle; the quarter turn makes their axis run along x like an axle.
            shaped(vehicle, "torus", {s * 0.49f * w, 0.39f, e * 0.32f * l}, {0.43f, 0.12f, 0.43f}, body,
                   {0.0f, 0.0f, QUARTER});
        }
        // These five posts stand one metre apart whatever the length, unlike the other parts,
        // which scale with it, so the body has to be longer than 4 m to carry them.
        for (int z = -2; z <= 2; ++z) {
            part({s * (w / 2.0f + 0.03f), 1.9f, static_cast<float>(z)}, {0.06f, 0.85f, 0.06f}, colour);
        }
    }
    for (const float e : {-1.0f, 1.0f}) {
        part({0.0f, 0.53f, e * (l / 2.0f + 0.03f)}, {0.94f * w, 0.16f, 0.15f}, Color::hex("47545b"));
        // The bumper's outer face lies at l / 2 + 0.105 and this plate begins at l / 2 + 0.1075,
        // so the plate stands slightly further out than the bumper.
        part({0.0f, 0.72f, e * (l / 2.0f + 0.115f)}, {0.48f, 0.13f, 0.015f}, Color::hex("e8e1c7"));
    }
    // Slats at the front end only. A step of 0.045 with a thickness of 0.02 leaves gaps of 0.025
    // between them.
    for (int i = 0; i < 4; ++i) {
        part({0.0f, 0.90f + 0.045f * static_cast<float>(i), -l / 2.0f - 0.04f}, {0.38f * w, 0.02f, 0.045f},
             Color::hex("303a42"));
    }
}

void aircraft_wings(engine::Node* aircraft) {
    if (aircraft == nullptr) {
        return;
    }
    const auto white = QNV14Materials::get_mat("paint");
    // Each point is an x and z pair for the right side, listed from the front of the root out to
    // the tip and back. Keep this direction when editing: it is what makes prism's wall normals
    // point outward.
    const std::vector<glm::vec2> wing = {{1.1f, -1.7f}, {9.3f, 1.1f}, {9.3f, 2.4f}, {1.1f, 2.7f}};
    const std::vector<glm::vec2> tail = {{0.6f, 5.1f}, {3.7f, 6.1f}, {3.7f, 7.0f}, {0.6f, 7.0f}};
    for (const float s : {-1.0f, 1.0f}) {
        prism(aircraft, side_outline(wing, s), {0.0f, 1.6f, 0.0f}, 0.23f, white);
        prism(aircraft, side_outline(tail, s), {0.0f, 2.0f, 0.0f}, 0.16f, white);
    }
}

void aircraft_details(engine::Node* aircraft) {
    if (aircraft == nullptr) {
        return;
    }
    QNWildlife::part(aircraft, {0.0f, 2.52f, -6.0f}, {2.2f, 1.25f, 2.0f}, QNV14Materials::get_mat("glass"));
    for (const float s : {-1.0f, 1.0f}) {
        if (auto* winglet = visual_block(aircraft, {s * 8.9f, 2.25f, 0.9f}, {0.12f, 1.6f, 1.5f}, "paint", "527f9d")) {
            // The sign follows the side, so both winglets lean inward at the top by 0.25 radians,
            // about 14 degrees. They stand at x = 8.9, just inside the wing tip that
            // aircraft_wings puts at 9.3.
            winglet->set_rotation({0.0f, 0.0f, s * 0.25f});
        }
        for (int z = -5; z <= 4; ++z) {
            visual_block(aircraft, {s * 1.37f, 2.42f, static_cast<float>(z)}, {0.05f, 0.28f, 0.32f}, "glass", "ffffff");
        }
        visual_block(aircraft, {s * 1.35f, 1.65f, -0.2f}, {0.06f, 0.13f, 11.0f}, "paint", "4d889f");
        for (const float z : {-4.0f, 4.0f}) {
            visual_block(aircraft, {s * 0.8f, 0.85f, z}, {0.12f, 0.9f, 0.12f}, "paint", "69757a");
        }
        const glm::vec3 fan(s * 4.8f, 0.8f, -0.3f);
        // The quarter turn about x points the thin axis of the disc along z, the direction of
        // flight.
        shaped(aircraft, "cylinder", fan, {1.09f, 0.09f, 1.09f}, paint("202e38"), {QUARTER, 0.0f, 0.0f});
        for (int j = 0; j < 8; ++j) {
            // The blades sit 0.06 ahead of the disc's centre. Its face is at 0.045 and the blades
            // reach to 0.085, so they show in front of it and don't vanish inside.
            if (auto* blade = visual_block(aircraft, fan + glm::vec3(0.0f, 0.0f, -0.06f), {0.82f, 0.045f, 0.05f},
                                           "paint", "94a3aa")) {
                // Each blade runs through the hub and covers both directions, so eight of them
                // need only half a turn, in steps of 22.5 degrees. Spread over a full turn, the
                // fifth would lie on the first.
                blade->set_rotation({0.0f, 0.0f, static_cast<float>(j) * glm::pi<float>() / 8.0f});
            }
        }
    }
}

// Extrudes an outline of x and z points by height, half above and half below the centre. The
// outline must run so that the wall normals face out, and the whole of it must be visible from its
// first point, as a convex shape is, because the caps are fans. The four-point wing gives 8 wall
// triangles and 8 cap triangles. Fewer than three points give no node.
engine::MeshInstance3D* prism(engine::Node* parent, const std::vector<glm::vec2>& outline, const glm::vec3& centre,
                              float height, const std::shared_ptr<engine::Material>& material) {
    if (parent == nullptr || outline.size() < 3) {
        return nullptr;
    }
    const float top = height / 2.0f;
    const auto at = [](const glm::vec2& q, float y) { return glm::vec3(q.x, y, q.y); };
    engine::SurfaceBuilder sb;
    sb.set_smooth_group(-1);
    const size_t m = outline.size();
    for (size_t i = 0; i < m; ++i) {
        const glm::vec2 a = outline[i];
        const glm::vec2 b = outline[(i + 1) % m];
        const glm::vec2 e = b - a;
        // A repeated point makes an edge without length, and normalizing its zero vector would
        // yield invalid normals.
        if (glm::length(e) <= 0.0f) {
            continue;
        }
        // The edge turned by a quarter. The wing's leading edge (8.2, 2.8) gives a normal along
        // (2.8, 0, -8.2), which points forward and away from the wing.
        const glm::vec3 n = glm::normalize(glm::vec3(e.y, 0.0f, -e.x));
        triangle(sb, at(a, -top), at(b, -top), at(b, top), n);
        triangle(sb, at(a, -top), at(b, top), at(a, top), n);
    }
    // The caps as fans from the first point, each triangle in both windings.
    for (size_t i = 1; i + 1 < m; ++i) {
        for (const float y : {top, -top}) {
            const glm::vec3 a = at(outline[0], y);
            const glm::vec3 b = at(outline[i], y);
            const glm::vec3 c = at(outline[i + 1], y);
            const glm::vec3 n(0.0f, y > 0.0f ? 1.0f : -1.0f, 0.0f);
            triangle(sb, a, b, c, n);
            // The opposite normal makes triangle reverse the winding, so the cap is also drawn
            // when seen from within.
            triangle(sb, a, b, c, -n);
        }
    }
    auto node = std::make_unique<engine::MeshInstance3D>();
    node->name = "Prism";
    node->mesh = sb.commit();
    node->material_override = material;
    node->set_position(centre);
    return parent->add(std::move(node));
}

void sail(engine::Node* ship, float width) {
    if (ship == nullptr) {
        return;
    }
    constexpr int COLUMNS = 13;
    constexpr int ROWS = 9;
    const auto point = [width](int c, int r) {
        const float u = static_cast<float>(c) / static_cast<float>(COLUMNS - 1);
        const float v = static_cast<float>(r) / static_cast<float>(ROWS - 1);
        const float pi = glm::pi<float>();
        // The sail is 0.90 of the width at its foot, y = 5.5, and the full width at its head, y =
        // 10.5. The product of sines is zero along all four edges and one in the middle, so the
        // cloth bulges from z = 0.18 to 1.28 while its border stays flat.
        return glm::vec3((u - 0.5f) * width * (0.90f + 0.1f * v), 5.5f + 5.0f * v,
                         0.18f + 1.1f * std::sin(pi * u) * std::sin(pi * v));
    };
    const auto uv = [](int c, int r) {
        return glm::vec2(static_cast<float>(c) / static_cast<float>(COLUMNS - 1),
                         static_cast<float>(r) / static_cast<float>(ROWS - 1));
    };
    engine::SurfaceBuilder sb;
    // Each winding its own smoothing group, so that the two faces keep opposite normals.
    for (const int side : {0, 1}) {
        sb.set_smooth_group(side);
        for (int c = 0; c + 1 < COLUMNS; ++c) {
            for (int r = 0; r + 1 < ROWS; ++r) {
                const std::array<std::array<int, 2>, 6> front = {
                    {{c, r}, {c + 1, r}, {c + 1, r + 1}, {c, r}, {c + 1, r + 1}, {c, r + 1}}};
                for (int k = 0; k < 6; ++k) {
                    // The second winding swaps the last two corners of each triangle.
                    const int pick = side == 0 ? k : (k % 3 == 0 ? k : (k % 3 == 1 ? k + 1 : k - 1));
                    const auto [pc, pr] = front.at(static_cast<size_t>(pick));
                    sb.set_uv(uv(pc, pr));
                    sb.add_vertex(point(pc, pr));
                }
            }
        }
    }
    // No normals were set above, so they are derived here from the finished triangles; this must
    // come after the last vertex and before commit.
    sb.generate_normals();
    auto node = std::make_unique<engine::MeshInstance3D>();
    node->name = "Sail";
    node->mesh = sb.commit();
    node->material_override = QNV14Materials::get_mat("linen");
    ship->add(std::move(node));
    for (const float s : {-1.0f, 1.0f}) {
        // The ropes follow the sail's side edges, from half the width at the head to 0.45 of it at
        // the foot. These numbers repeat those in point and must change with them.
        QNVisual::segment(ship, {s * width / 2.0f, 10.5f, 0.18f}, {s * 0.45f * width, 5.5f, 0.18f}, 0.035f,
                          Color::hex("b1a580"));
    }
}

void ship_details(engine::Node* ship, float width, float length, bool ancient) {
    if (ship == nullptr) {
        return;
    }
    const std::string kind = ancient ? "wood" : "paint";
    const auto ring = QNV14Materials::get_mat(kind, Color::hex(ancient ? "a97744" : "d4723f"));
    // The casts drop the fraction, so a length of 30 gives -10 and 9, and the loop places fittings
    // at -10, -6, -2, 2 and 6. On a very short ship both ends become 0 and none are placed.
    const int first = -static_cast<int>(0.35f * length);
    const int last = static_cast<int>(0.3f * length);
    for (const float s : {-1.0f, 1.0f}) {
        for (int z = first; z < last; z += 4) {
            const auto fz = static_cast<float>(z);
            shaped(ship, "torus", {s * (width / 2.0f + 0.09f), 0.8f, fz}, {0.34f, 0.1f, 0.34f}, ring,
                   {0.0f, 0.0f, QUARTER});
            visual_block(ship, {s * (width / 2.0f - 0.15f), 0.75f, fz}, {0.13f, 1.5f, 0.13f}, kind, "c7ccca");
        }
    }
    if (ancient) {
        for (const float s : {-1.0f, 1.0f}) {
            QNVisual::segment(ship, {0.0f, 10.0f, 0.0f}, {s * 0.42f * width, 0.6f, 0.30f * length}, 0.045f,
                              Color::hex("c0ac78"));
        }
        // An ancient ship ends with its two stays; the pole and the parts derived from its
        // position belong to the other kind alone.
        return;
    }
    const glm::vec3 pole(0.3f * width, 4.5f, -0.35f * length);
    visual_block(ship, pole, {0.09f, 5.3f, 0.09f}, "paint", "b4bdbf");
    // The pole reaches from 1.85 to 7.15, so 2.4 above its centre puts the yard at 6.9, a little
    // below the top.
    const glm::vec3 yard = pole + glm::vec3(0.0f, 2.4f, 0.0f);
    visual_block(ship, yard, {2.3f, 0.12f, 0.10f}, "paint", "ffffff");
    visual_block(ship, yard + glm::vec3(0.4f, 1.7f, 0.0f), {0.8f, 0.5f, 0.035f}, "paint", "648ea1");
}

} // namespace QNV15Architecture
