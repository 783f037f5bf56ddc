// QNV29Content — the era dispatcher, the builders' shortcuts and the 1920 aerodrome with its biplanes and
// zeppelin.
#include <cmath>
#include <string>

#include <glm/geometric.hpp>

#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/node3d.h"
#include "game/core/eras.h"
#include "game/districts/v25_industrial_town.h"
#include "game/districts/v29_content.h"
#include "game/districts/v29_paris_standin.h"
#include "game/districts/v29_tesla_standin.h"
#include "game/districts/v30_titanic_standin.h"
#include "game/geometry/v14_architecture.h"
#include "game/geometry/visual.h"
#include "game/quests/v29_quests.h"
#include "game/scenery/v56_world.h"
#include "game/world/world.h"

using engine::Color;

namespace QNV29Content {

namespace {
// Assembles the 1920 aerodrome from boxes, rods and balls, and picks which landmarks an era gets.
// build() calls airport() for the Industrial era, and airport() makes one root and hangs the
// paving, hangars, three biplanes, zeppelin and tower under it. Positions are local to the parent
// node, with y = 0 as the ground the wheels and mooring ropes reach. Solid walls go through b()
// with its last argument true; shapes drawn through QNVisual or line() are meant for show.
constexpr float PI = static_cast<float>(M_PI);
const Color CANVAS = Color::hex("c9b98f");
const Color WOOD = Color::hex("7b5a3a");
const Color DARK = Color::hex("2a2b2e");
const Color BRASS = Color::hex("b8923f");
const Color ENVELOPE = Color::hex("b9bcc0");
const Color HOOP = Color::hex("8f9296");
const Color BRICK = Color::hex("8e4a36");

engine::Node3D* node_at(engine::Node* parent, const std::string& name, const glm::vec3& p) {
    auto* node = parent->add_new<engine::Node3D>(name);
    node->set_position(p);
    return node;
}

void wings(engine::Node3D* plane) {
    for (float y : {1.1f, 2.55f}) {
        QNVisual::box(plane, {0.0f, y, -0.9f}, {8.6f, 0.14f, 1.55f}, CANVAS);
        // Dividing by 22 puts the first and last of the 23 ribs exactly at -4.2 and 4.2. The 0.08
        // lift leaves them 0.025 proud of the 0.14 thick wing.
        for (int i = 0; i < 23; ++i) {
            const float x = -4.2f + 8.4f * i / 22.0f;
            QNVisual::box(plane, {x, y + 0.08f, -0.9f}, {0.04f, 0.03f, 1.5f}, WOOD);
        }
    }
    // The struts run from 1.15 to 2.5, while the gap between the wings is 1.17 to 2.48, so their
    // ends are buried in the canvas. The thin wire crosses from the lower rear to the upper front.
    for (float x : {-3.45f, -1.05f, 1.05f, 3.45f}) {
        QNVisual::segment(plane, {x, 1.15f, -0.4f}, {x, 2.5f, -0.4f}, 0.06f, WOOD);
        QNVisual::segment(plane, {x, 1.15f, -1.4f}, {x, 2.5f, -1.4f}, 0.06f, WOOD);
        QNVisual::segment(plane, {x, 1.15f, -0.4f}, {x, 2.5f, -1.4f}, 0.015f, DARK);
    }
}

void engine_and_tail(engine::Node3D* plane) {
    auto* radial = QNVisual::mesh(plane, "cylinder", {0.0f, 1.25f, -2.65f}, {0.95f, 0.3f, 0.95f}, DARK);
    radial->set_rotation({PI / 2.0f, 0.0f, 0.0f});
    // Nine cylinders stand 40 degrees apart; reaching 0.55 from the centre, they show beyond the
    // crankcase disc's 0.475 radius.
    for (int i = 0; i < 9; ++i) {
        const float a = 2.0f * PI * i / 9.0f;
        QNVisual::segment(plane, {0.0f, 1.25f, -2.65f}, {0.55f * std::cos(a), 1.25f + 0.55f * std::sin(a), -2.65f},
                          0.12f, BRASS);
    }
    QNVisual::box(plane, {0.0f, 1.25f, -2.9f}, {2.3f, 0.16f, 0.06f}, WOOD);
    QNVisual::ball(plane, {0.0f, 1.25f, -2.95f}, {0.3f, 0.3f, 0.3f}, BRASS);
    // The halves are 1.85 wide and centred at 0.92, so they overlap by 0.01 in the middle and
    // leave no slit.
    for (float side : {-1.0f, 1.0f}) {
        QNVisual::box(plane, {side * 0.92f, 1.3f, 2.6f}, {1.85f, 0.08f, 0.85f}, CANVAS);
    }
    QNVisual::box(plane, {0.0f, 1.75f, 2.7f}, {0.08f, 1.0f, 0.8f}, CANVAS);
    QNVisual::segment(plane, {0.0f, 1.0f, 2.6f}, {0.0f, 0.15f, 2.95f}, 0.05f, WOOD);
}
} // namespace

engine::MeshInstance3D* b(engine::Node* n, const glm::vec3& p, const glm::vec3& s, const std::string& kind,
                          const engine::Color& color, bool col) {
    return QNV25Industrial::b(n, p, s, kind, color, col);
}

engine::MeshInstance3D* line(engine::Node* n, const glm::vec3& a, const glm::vec3& z, float r, const engine::Color& c) {
    // Callers give a radius, while segment() is passed the full thickness, hence the doubling.
    return QNVisual::segment(n, a, z, 2.0f * r, c);
}

engine::Node3D* root(QNWorld& w, const std::string& name, const glm::vec3& p) {
    return QNV14Architecture::root(w, name, p);
}

engine::Node3D* plane(engine::Node* parent, const glm::vec3& p, int index) {
    engine::Node3D* plane = node_at(parent, "Biplane1920_" + std::to_string(index), p);
    QNVisual::box(plane, {0.0f, 1.25f, 0.0f}, {0.87f, 0.8f, 5.7f}, CANVAS);
    QNVisual::box(plane, {0.0f, 1.72f, -0.2f}, {0.6f, 0.18f, 0.9f}, DARK);
    QNVisual::box(plane, {0.0f, 1.85f, -0.7f}, {0.55f, 0.25f, 0.04f}, Color::hex("bcd7e6"), 0.2f);
    wings(plane);
    for (float x : {-0.88f, 0.88f}) {
        // The axle height equals the wheel radius, 0.335, so the tyres touch y = 0 and p has to be
        // a point on the ground.
        auto* wheel = QNVisual::mesh(plane, "cylinder", {x, 0.335f, -1.3f}, {0.67f, 0.12f, 0.67f}, DARK);
        wheel->set_rotation({0.0f, 0.0f, PI / 2.0f});
        line(plane, {x, 0.335f, -1.3f}, {0.3f * x, 0.9f, -1.0f}, 0.03f, WOOD);
    }
    engine_and_tail(plane);
    return plane;
}

engine::Node3D* zeppelin(engine::Node* parent, const glm::vec3& p) {
    engine::Node3D* ship = node_at(parent, "Zeppelin1920", p);
    QNVisual::ball(ship, {0.0f, 18.0f, 0.0f}, {11.0f, 10.0f, 48.0f}, ENVELOPE);
    for (int i = -9; i <= 9; ++i) {
        const float z = 2.3f * i;
        // Shrinks the hoop with the ellipsoid's cross-section, whose half-length is 24: at i = 9,
        // z is 20.7 and k about 0.51, a half-width near 2.8. The floor of 0.04 keeps the root real
        // and the hoop from vanishing if hoops are placed nearer the tips. The radii 5.55 and 5.05
        // lie 0.05 outside the envelope, so the rods stay visible.
        const float k = std::sqrt(std::max(0.04f, 1.0f - (z / 24.0f) * (z / 24.0f)));
        for (int j = 0; j < 16; ++j) {
            const float a0 = 2.0f * PI * j / 16.0f;
            const float a1 = 2.0f * PI * (j + 1) / 16.0f;
            line(ship, {5.55f * k * std::cos(a0), 18.0f + 5.05f * k * std::sin(a0), z},
                 {5.55f * k * std::cos(a1), 18.0f + 5.05f * k * std::sin(a1), z}, 0.04f, HOOP);
        }
    }
    // Two crossed slabs pass right through the hull and make four fins. At z = 19 the envelope is
    // about 3.4 by 3.1 in half-size, so roughly one unit sticks out on each side.
    QNVisual::box(ship, {0.0f, 18.0f, 19.0f}, {9.0f, 0.2f, 3.5f}, HOOP);
    QNVisual::box(ship, {0.0f, 18.0f, 19.0f}, {0.2f, 8.0f, 3.5f}, HOOP);
    for (float side : {-3.9f, 3.9f}) {
        QNVisual::ball(ship, {side, 13.6f, 3.0f}, {0.9f, 0.9f, 2.2f}, DARK);
        line(ship, {side, 13.6f, 3.0f}, {side * 0.5f, 14.6f, 3.0f}, 0.06f, DARK);
    }
    QNVisual::box(ship, {0.0f, 11.3f, -2.0f}, {2.7f, 1.75f, 7.6f}, Color::hex("6d6a63"));
    for (float side : {-1.36f, 1.36f}) {
        for (int i = 0; i < 6; ++i) {
            QNVisual::box(ship, {side, 11.5f, -4.8f + 1.1f * i}, {0.04f, 0.5f, 0.6f}, Color::hex("ffe6a8"), 0.6f);
        }
        // Reuses the window offset as a sign and scale: 1.36 becomes about 3.8 at the hull and 5.0
        // on the ground.
        line(ship, {side * 2.8f, 17.0f, -17.0f}, {side * 3.7f, 0.0f, -15.0f}, 0.03f, DARK);
    }
    return ship;
}

engine::Node3D* airport(QNWorld& w) {
    const glm::vec3 at(QNV29Quests::AIR);
    engine::Node3D* field = root(w, "V29Aerodrome", at);
    // Without a root there is nothing to build on, and the quest markers are not placed either.
    if (field == nullptr) {
        return nullptr;
    }
    // The apron's top is exactly y = 0. The runway rises to 0.03 and the dashes to 0.04, which
    // keeps the stacked surfaces from flickering against each other.
    b(field, {0.0f, -0.065f, 0.0f}, {105.0f, 0.13f, 95.0f}, "paving", Color::hex("7b776e"), false);
    b(field, {5.0f, 0.015f, -3.0f}, {16.0f, 0.03f, 78.0f}, "paving", Color::hex("45433f"), false);
    for (float z = -35.0f; z <= 35.0f; z += 8.0f) {
        QNVisual::box(field, {5.0f, 0.035f, z}, {0.35f, 0.01f, 3.5f}, Color::hex("eeeadc"));
    }
    for (float z = -35.0f; z <= 35.0f; z += 7.0f) {
        // The runway spans x from -3 to 13, so the lamps stand one unit outside its edges.
        for (float x : {-4.0f, 14.0f}) {
            QNVisual::ball(field, {x, 0.12f, z}, {0.22f, 0.22f, 0.22f}, Color::hex("ffcc66"), 2.0f);
        }
    }
    for (float hx : {-30.0f, 30.0f}) {
        // Back and side walls leave the +z end open. The biplanes at z = -20 stand 6 in front of
        // the hangar's centre, still inside its side walls.
        engine::Node3D* hangar = node_at(field, hx < 0.0f ? "V29HangarWest" : "V29HangarEast", {hx, 0.0f, -26.0f});
        b(hangar, {0.0f, 4.0f, -11.5f}, {19.0f, 8.0f, 0.25f}, "brick", BRICK, true);
        for (float sx : {-9.5f, 9.5f}) {
            b(hangar, {sx, 4.0f, 0.0f}, {0.25f, 8.0f, 23.0f}, "brick", BRICK, true);
        }
        b(hangar, {0.0f, 8.1f, 0.0f}, {19.5f, 0.2f, 23.5f}, "metal", Color::hex("6f7377"), false);
        for (float tz : {-8.0f, 0.0f, 8.0f}) {
            line(hangar, {-9.5f, 7.9f, tz}, {0.0f, 7.0f, tz}, 0.08f);
            line(hangar, {0.0f, 7.0f, tz}, {9.5f, 7.9f, tz}, 0.08f);
        }
    }
    plane(field, {4.0f, 0.0f, -5.0f}, 0);
    plane(field, {-30.0f, 0.0f, -20.0f}, 1);
    plane(field, {30.0f, 0.0f, -20.0f}, 2);
    zeppelin(field, {16.0f, 0.0f, -24.0f});
    b(field, {-43.0f, 5.0f, 27.0f}, {6.0f, 10.0f, 6.0f}, "brick", BRICK, true);
    QNVisual::box(field, {-43.0f, 10.9f, 27.0f}, {8.0f, 1.8f, 8.0f}, Color::hex("a9c9d6"), 0.25f);
    line(field, {-41.0f, 11.8f, 25.5f}, {-41.0f, 14.5f, 25.5f}, 0.04f);
    line(field, {-45.0f, 11.8f, 28.5f}, {-45.0f, 14.0f, 28.5f}, 0.04f);
    line(field, {-43.0f, 11.8f, 27.0f}, {-43.0f, 17.0f, 27.0f}, 0.06f);
    for (int i = 0; i < 7; ++i) {
        QNVisual::mesh(field, "cylinder", {-22.0f + 0.85f * i, 0.6f, 4.0f}, {0.7f, 1.2f, 0.7f}, Color::hex("8b2f23"));
    }
    b(field, {17.0f, 0.8f, -26.0f}, {2.5f, 1.6f, 1.6f}, "metal", Color::hex("5c6166"), false);
    QNV14Architecture::sign_at(field, "AERODROM • FALIA AVIATORILOR 1920", {8.0f, 4.0f, 39.0f});
    QNV29Quests::markers(w, "air");
    return field;
}

void build(QNWorld& w, int era) {
    // An era other than these two builds nothing. The aerodrome's result is not checked, so the
    // other Industrial landmarks are built even if its root failed.
    if (era == eras::MEDIEVAL) {
        QNV56World::build(w);
    } else if (era == eras::INDUSTRIAL) {
        airport(w);
        QNV29Paris::build(w);
        QNV29Tesla::build(w);
        QNV30Titanic::build(w);
    }
}

} // namespace QNV29Content
