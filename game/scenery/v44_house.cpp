// QNV44House — the hall, its console and the room points.
#include "game/scenery/v44_house.h"

#include <cmath>
#include <string>

#include "engine/image/color.h"
#include "game/geometry/visual.h"
#include "game/scenery/v32_nexus.h"
#include "game/scenery/v39_nexus.h"
#include "game/world/world.h"

using engine::Color;

namespace QNV44House {

namespace {

// Each division's hall is placed from the division's centre and its two axes, then built from
// boxes in house-local space with the door at -z. position gives the centre in world space, and
// both entry and build start from it, so moving the hall moves its arrival point as well. The
// console inside is entered in the world's interactables with its era, which ties a use of it to
// the right division.
struct Name {
    int64_t era;
    std::string_view text;
};
constexpr Name NAMES[] = {{0, "Prehistoric"}, {3, "Ancient"}, {1, "Medieval"},
                          {5, "Industrial"},  {4, "Present"}, {2, "Future"}};

constexpr float ALONG = 3.0f;
constexpr float ASIDE = 19.0f;
constexpr float DOOR_AHEAD = 7.0f;
constexpr float DARKEN = 0.3f;

// Scales the three channels and fixes alpha at 1, so walls stay opaque in a dark shade of the
// division's tint: a channel of 0.8 becomes 0.24.
Color darkened(const Color& c) {
    return Color(c.r * DARKEN, c.g * DARKEN, c.b * DARKEN, 1.0f);
}

engine::Label3D* label(engine::Node* parent, const std::string& text, const glm::vec3& at, int size, float range,
                       const Color& colour = Color::white()) {
    engine::Label3D* l = QNVisual::label(parent, text, at, colour, size);
    l->visibility_range_end = range;
    return l;
}

} // namespace

// Matches on the era number, not on the place in the table, where era 3 comes second. An unknown
// era gives an empty view; the other views point at literals and stay valid.
std::string_view display_name(int64_t era) {
    for (const Name& n : NAMES) {
        if (n.era == era) {
            return n.text;
        }
    }
    return "";
}

// With the centre at (100, 0, 0), d = (0, 0, 1) and side = (1, 0, 0) this gives (81, 0, 3), and
// entry gives (81, 0, -4). An era without a division gives the origin.
glm::vec3 position(int64_t era) {
    const QNV39Nexus::Division* d = QNV39Nexus::division(era);
    if (d == nullptr) {
        return glm::vec3(0.0f);
    }
    return d->center + QNV39Nexus::direction(era) * ALONG - QNV39Nexus::side(era) * ASIDE;
}

glm::vec3 entry(int64_t era) {
    return position(era) - QNV39Nexus::direction(era) * DOOR_AHEAD;
}

engine::Node3D* build(QNWorld& world, engine::Node* parent, int64_t era) {
    const QNV39Nexus::Division* division = QNV39Nexus::division(era);
    // The cast may come before the null test because dynamic_cast of a null pointer gives null.
    auto* parent3d = dynamic_cast<engine::Node3D*>(parent);
    if (division == nullptr || parent == nullptr) {
        return nullptr;
    }
    const glm::vec3 d = QNV39Nexus::direction(era);
    auto* root = parent->add_new<engine::Node3D>("OnlineHouse_" + std::to_string(era));
    // position is in world space, so the parent's origin is taken off. Only the offset is undone,
    // which is right for a parent that is neither turned nor scaled, like the division root.
    const glm::vec3 origin = parent3d != nullptr ? parent3d->global_position() : glm::vec3(0.0f);
    root->set_position(position(era) - origin);
    // House-local +z runs along d, so the door wall at -z faces the gate.
    root->set_rotation({0.0f, std::atan2(d.x, d.z), 0.0f});
    const Color tint = Color::hex(division->color);
    const Color wall = darkened(tint);
    QNV32Nexus::b(root, {0.0f, -0.1f, 0.0f}, {12.0f, 0.5f, 12.0f}, wall);
    for (const float x : {-6.0f, 6.0f}) {
        QNV32Nexus::b(root, {x, 3.0f, 0.0f}, {0.4f, 6.0f, 12.0f}, wall);
    }
    QNV32Nexus::b(root, {0.0f, 3.0f, 6.0f}, {12.0f, 6.0f, 0.4f}, wall);
    // The pieces cover x from -6 to -3 and from 3 to 6, leaving a doorway 6 m wide.
    for (const float x : {-4.5f, 4.5f}) {
        QNV32Nexus::b(root, {x, 3.0f, -6.0f}, {3.0f, 6.0f, 0.4f}, wall);
    }
    QNV32Nexus::b(root, {0.0f, 6.2f, 0.0f}, {13.0f, 0.5f, 13.0f}, wall);
    for (const float x : {-3.0f, 3.0f}) {
        // The wall's outer face is at z = -6.2, and the strips start there and stand 0.1 m proud
        // of it, so they are not buried in the wall.
        QNVisual::box(root, {x, 3.0f, -6.25f}, {0.2f, 6.0f, 0.1f}, tint, 2.0f);
    }
    QNVisual::box(root, {0.0f, 5.6f, -6.25f}, {6.2f, 0.3f, 0.1f}, tint, 2.0f);
    label(root, "ONLINE HOUSE — " + std::string(display_name(era)), {0.0f, 8.0f, 0.0f}, 36, 70.0f);
    label(root, "MULTIPLAYER • ROOMS 1–10", {0.0f, 6.9f, 0.0f}, 17, 50.0f);
    auto* console = root->add_new<engine::Node3D>("OnlineConsole");
    console->set_position({0.0f, 0.0f, 1.5f});
    QNV32Nexus::b(console, {0.0f, 1.2f, 0.0f}, {4.0f, 2.4f, 1.0f}, Color::hex("20243a"));
    QNVisual::box(console, {0.0f, 1.6f, -0.52f}, {3.4f, 1.2f, 0.04f}, tint, 1.6f);
    label(console, "PLAY ONLINE", {0.0f, 2.9f, 0.0f}, 22, 40.0f);
    world.interactables.push_back(
        {engine::NodeRef<engine::Node3D>(console),
         engine::Variant{{"type", "v44_house"}, {"era", era}, {"text", "ONLINE HOUSE — PLAY ONLINE"}}});
    return root;
}

} // namespace QNV44House
