// QNV52Nexus — the wayfinding and the two co-op portals.
#include "game/scenery/v52_nexus.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/scene3d/label_3d.h"
#include "engine/scene3d/scene_walk.h"
#include "game/geometry/visual.h"
#include "game/scenery/v32_nexus.h"
#include "game/scenery/v39_nexus.h"
#include "game/scenery/v44_house.h"
#include "game/world/world.h"

using engine::Color;
using engine::Variant;

namespace {

// Signs, floor arrows and two portals are laid over an existing hub to lead players to its
// divisions and co-op runs. build first enlarges the labels already there, then adds its own
// group, so its new labels keep the sizes given here. Each division gets arrows and a sign along
// its direction from the hub centre, and coop_portal turns a row of measurements into a portal
// that is also entered in the world's interactables.
constexpr float ARROWS[] = {32.0f, 38.0f, 44.0f, 50.0f, 56.0f};
constexpr float FLOOR = 0.19f;

engine::Label3D* label(engine::Node* parent, const std::string& text, const glm::vec3& at, int size, float range,
                       const Color& colour = Color::white()) {
    engine::Label3D* l = QNVisual::label(parent, text, at, colour, size);
    l->visibility_range_end = range;
    return l;
}

// Walks the whole subtree, going on below labels too. A label of size 24 grows to 30, one of 36
// keeps its size but gets the outline, and one of 20 is left alone.
void enlarge(engine::Node& node) {
    for (const auto& c : node.get_children()) {
        if (auto* l = dynamic_cast<engine::Label3D*>(c.get());
            l != nullptr && l->font_size >= QNV52Nexus::LARGE_LABEL) {
            l->font_size = std::max(l->font_size, QNV52Nexus::LABEL_SIZE);
            l->outline_size = QNV52Nexus::LABEL_OUTLINE;
        }
        enlarge(*c);
    }
}

// Filled by position in build, so the order of the fields matters: swapping two floats would still
// compile and misplace parts.
struct CoopPortal {
    const char* name;
    glm::vec3 at;
    float jamb_x;
    glm::vec3 jamb;
    const char* title;
    float title_y;
    int title_size;
    float title_range;
    float lines_y;
    int lines_size;
    float lines_range;
    const char* type;
    bool disc;
};

void coop_portal(QNWorld& w, engine::Node* group, const CoopPortal& p) {
    auto* root = group->add_new<engine::Node3D>(p.name);
    root->set_position(p.at);
    const Color metal = Color::hex("59616e");
    const Color glow = Color::hex("6fd6ff");
    for (const float s : {-1.0f, 1.0f}) {
        QNV32Nexus::b(root, {s * p.jamb_x, 2.0f, 0.0f}, p.jamb, metal);
        // The jambs are 0.6 m deep with their face at -0.3; the strip spans -0.34 to -0.3 and so
        // lies on that face.
        QNVisual::box(root, {s * p.jamb_x, 2.0f, -0.32f}, {0.08f, 3.6f, 0.04f}, glow, 2.0f);
    }
    auto* ring = root->add_new<engine::Node3D>("Ring");
    ring->set_position({0.0f, 2.0f, 0.0f});
    // A quarter turn about x stands the flat ring upright, so its opening faces along z. The disc
    // is a child of the ring and turns with it into a thin upright sheet.
    ring->set_rotation({1.5708f, 0.0f, 0.0f});
    QNVisual::mesh(ring, "torus", {0.0f, 0.0f, 0.0f}, {3.6f, 0.2f, 3.6f}, glow, 2.0f);
    if (p.disc) {
        QNVisual::mesh(ring, "cylinder", {0.0f, 0.0f, 0.0f}, {3.4f, 0.04f, 3.4f}, glow, 1.2f, 0.3f);
    }
    label(root, p.title, {0.0f, p.title_y, 0.0f}, p.title_size, p.title_range);
    label(root, "14 CHECKPOINTS • SOLO / CO-OP", {0.0f, p.lines_y, 0.0f}, p.lines_size, p.lines_range);
    w.interactables.push_back({engine::NodeRef<engine::Node3D>(root), Variant{{"type", p.type}, {"text", p.title}}});
}

} // namespace

namespace QNV52Nexus {

void build(QNWorld& world, QNV32Nexus& hub) {
    // Has to come before the group is added: afterwards it would also raise the flood portal's
    // size 23 line to 30.
    enlarge(hub);
    auto* group = hub.add_new<engine::Node3D>("V52Wayfinding");
    for (const QNV39Nexus::Division& row : QNV39Nexus::HUBS) {
        const glm::vec3 d = QNV39Nexus::direction(row.era);
        const Color tint = Color::hex(row.color);
        const float yaw = std::atan2(d.x, d.z);
        // The bars are 2.4 m long and set 6 m apart, turned so that their long side follows d. The
        // last one at 56 m leads up to the sign at 58 m.
        for (const float along : ARROWS) {
            QNVisual::box(group, d * along + glm::vec3(0.0f, FLOOR, 0.0f), {0.09f, 0.045f, 2.4f}, tint, 2.0f)
                ->set_rotation({0.0f, yaw, 0.0f});
        }
        label(group, std::string(QNV44House::display_name(row.era)) + "\nSOLO RIFT • ONLINE HOUSE",
              d * 58.0f + glm::vec3(0.0f, 4.3f, 0.0f), 32, 80.0f, tint);
    }
    coop_portal(world, group,
                {"V52FloodPortal",
                 FLOOD_PORTAL,
                 2.3f,
                 {0.42f, 4.0f, 0.6f},
                 "FLOODED CITY • OBBY 3",
                 5.4f,
                 32,
                 70.0f,
                 4.5f,
                 23,
                 70.0f,
                 "v52_flood",
                 true});
    coop_portal(world, group,
                {"V55PrisonPortal",
                 PRISON_PORTAL,
                 2.2f,
                 {0.4f, 4.0f, 0.6f},
                 "TEMPORAL PRISON • ESCAPE 3",
                 5.1f,
                 28,
                 60.0f,
                 4.2f,
                 20,
                 50.0f,
                 "v55_escape",
                 false});
    // Five dashes at x = z = 12 to 18.4, ending short of the flood portal at (20, 20). They are
    // long in x, and a yaw of -45 degrees lays that side along the diagonal.
    for (int i = 0; i < 5; ++i) {
        const float at = 12.0f + 1.6f * static_cast<float>(i);
        QNVisual::box(group, {at, FLOOR, at}, {0.8f, 0.045f, 0.11f}, Color::hex("7effb5"), 2.0f)
            ->set_rotation({0.0f, -0.7854f, 0.0f});
    }
    label(group, "TRAINING • OPEN FIRING LANE", {0.0f, 3.0f, -20.0f}, 30, 70.0f);
    for (const float x : {-21.0f, 21.0f}) {
        // Half of the 0.8 m height is added to 0.15, so the cylinder stands on that level instead
        // of being sunk in it.
        QNVisual::mesh(group, "cylinder", {x, 0.15f + 0.4f, 5.0f}, {1.6f, 0.8f, 1.6f}, Color::hex("4b4f66"));
    }
}

} // namespace QNV52Nexus
