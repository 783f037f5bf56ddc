// QNV15Architecture — the Roman colosseum, forum and baths, and the civic quarter of the present-day city, as the
// district builders place them; their people, rest points and street enemies join the world's lists.
#include "game/geometry/v15_architecture.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/variant.h"
#include "engine/image/color.h"
#include "engine/scene3d/node3d.h"
#include "game/districts/ancient_standin.h"
#include "game/districts/present_standin.h"
#include "game/geometry/v11_buildings.h"
#include "game/geometry/v14_architecture.h"
#include "game/geometry/v14_materials.h"
#include "game/geometry/visual.h"
#include "game/world/waters.h"
#include "game/world/world.h"

namespace QNV15Architecture {

namespace {

using engine::Color;
using QNV14Architecture::block;

constexpr float PI = 3.14159265f;

// ---------------------------------------------------------------------------------------------------------
// Colosseum

constexpr int BAYS = 48;
// Half axes of the ellipse the bay centres stand on, 45 by 37 across. The 0.822 in seating() is
// their ratio, 18.5 / 22.5, and its 0.178 is the rest to 1, so changing one axis calls for new
// factors there.
constexpr float WALL_X = 22.5f;
constexpr float WALL_Z = 18.5f;
// Height from one wall level to the next. The gate beam at 3.25 and the cornice at 7.0 in
// outer_wall() are written out as numbers and do not follow it.
constexpr float STOREY = 3.4f;
// The last of seven rows has radius 20.58 and its step ends at 21.2, short of the piers, which
// begin at 22.0 on the x axis. An eighth would end at 22.38, inside them.
constexpr int SEAT_ROWS = 7;

// The half step keeps bay centres off the axes. With 7.5° per bay, bay 0 stands at 3.75°, and bays
// 11 and 12 at 86.25° and 93.75°, the pair that forms one gate.
float bay_angle(int i) {
    return (static_cast<float>(i) + 0.5f) * 2.0f * PI / static_cast<float>(BAYS);
}
// The two bays at each end of the z axis are the gates.
bool gate(float a) {
    // cos 86.25° is 0.065 and passes, cos 78.75° is 0.195 and does not, so the limit picks exactly
    // two neighbours at each end.
    return std::abs(std::cos(a)) < 0.17f;
}
// Bays near the ends of the z axis, where the ellipse curves least, are wider.
float bay_span(float a) {
    // Neighbouring centres lie about 22.5 · 2π / 48 = 2.95 apart at the ends of the z axis and
    // 2.42 at the ends of the x axis. The wide span starts with the bay at 56.25° (cos 0.556); the
    // one at 48.75° (0.659) is still narrow.
    return std::abs(std::cos(a)) < 0.6f ? 2.95f : 2.58f;
}
// The ramps run up to the wall at the ends of the x axis, so the bays there carry no seats.
bool seated(float a) {
    // sin 3.75° is 0.065 and sin 11.25° is 0.195, so two bays drop out at each end of the x axis.
    // With the four gate bays also left out, 40 of the 48 carry seats.
    return !gate(a) && std::abs(std::sin(a)) > 0.13f;
}

// A block turned about x by the angle, its collider turned with it; both stay direct children of the parent so
// that the batching merges the block with its like.
void turned_block(engine::Node* parent, const glm::vec3& centre, const glm::vec3& size, float angle,
                  const std::string& kind) {
    // Collision is off here because the collider is made separately below and given the same turn.
    if (auto* mesh = block(parent, centre, size, kind, Color::white(), false)) {
        mesh->set_rotation({angle, 0.0f, 0.0f});
    }
    if (auto* body = QNVisual::collider(parent, centre, size)) {
        body->set_rotation({angle, 0.0f, 0.0f});
    }
}

// One level of a bay that is not an open gate: piers, beam, arch, parapet and, upstairs, a glass pane.
void bay_level(engine::Node* bay, float span, int level) {
    // Heights below count from the level's base, 0 or 3.4. In the bay's own frame x points
    // outwards and z runs along the wall, so the span is laid along z.
    const float y = STOREY * static_cast<float>(level);
    for (const float side : {-1.0f, 1.0f}) {
        // The piers leave an opening of about 2.0 in a wide bay and 1.69 in a narrow one.
        block(bay, {0.0f, y + 1.55f, side * 0.42f * span}, {1.0f, 3.1f, 0.48f}, "limestone");
    }
    block(bay, {0.0f, y + 3.25f, 0.0f}, {1.3f, 0.32f, span + 0.25f}, "white_stone");
    // The block centres lie at equal angles on a half circle of radius 0.95, centred 1.86 above
    // the level's base. The middle one, j = 3, has t = π/2: it sits unturned at the crown, 2.81
    // up, and its top at 3.02 stays under the beam's lower face at 3.09.
    for (int j = 0; j < 7; ++j) {
        const float t = (static_cast<float>(j) + 0.5f) * PI / 7.0f;
        turned_block(bay, {0.0f, y + 1.86f + 0.95f * std::sin(t), 0.95f * std::cos(t)}, {1.03f, 0.42f, 0.48f},
                     t - PI / 2.0f, "limestone");
    }
    block(bay, {0.0f, y + 0.45f, 0.0f}, {0.9f, 0.9f, span + 0.12f}, "limestone");
    if (level == 1) {
        block(bay, {0.05f, y + 1.7f, 0.0f}, {0.12f, 1.8f, span - 0.42f}, "glass", Color::hex("b1a99a"));
    }
}

void outer_wall(engine::Node3D* root) {
    for (int i = 0; i < BAYS; ++i) {
        const float a = bay_angle(i);
        const float span = bay_span(a);
        auto* bay = root->add_new<engine::Node3D>("ColosseumBay_" + std::to_string(i));
        bay->set_position({WALL_X * std::cos(a), 0.0f, WALL_Z * std::sin(a)});
        // Turning by -a about y carries local x to (cos a, 0, sin a) and local z to (-sin a, 0,
        // cos a), which is what lets bay_level() build every bay alike.
        bay->set_rotation({0.0f, -a, 0.0f});
        if (gate(a)) {
            // A gate keeps only the beam of its ground level, with the size and height used in
            // bay_level(), so the upper level still rests on something while the passage stays
            // open.
            block(bay, {0.0f, 3.25f, 0.0f}, {1.3f, 0.32f, span + 0.25f}, "white_stone");
        } else {
            bay_level(bay, span, 0);
        }
        bay_level(bay, span, 1);
        block(bay, {0.0f, 7.0f, 0.0f}, {1.55f, 0.48f, span + 0.25f}, "white_stone");
    }
}

// The tiers of a bay in one node turned like the bay, so that its steps and its seats merge into a batch each:
// row r's node would stand at (R cos a, 0, 0.822 R sin a), which is (R cos² a + 0.822 R sin² a, 0,
// -0.178 R sin a cos a) in the turned node.
void seating(engine::Node3D* root) {
    for (int i = 0; i < BAYS; ++i) {
        const float a = bay_angle(i);
        if (!seated(a)) {
            continue;
        }
        auto* tiers = root->add_new<engine::Node3D>("ColosseumTiers_" + std::to_string(i));
        // The node stays at the root's origin and only turns; the distance from the centre is in
        // each row's own offset.
        tiers->set_rotation({0.0f, -a, 0.0f});
        const float c = std::cos(a);
        const float s = std::sin(a);
        for (int r = 0; r < SEAT_ROWS; ++r) {
            // Row 0 has radius 13.5 and rise 0.30, row 6 has 20.58 and 3.18. Steps are 1.24 deep
            // at a spacing of 1.18, so each runs slightly into the next and no gap opens between
            // rows.
            const float radius = 13.5f + 1.18f * static_cast<float>(r);
            const float rise = 0.30f + 0.48f * static_cast<float>(r);
            const glm::vec3 row(radius * (c * c + 0.822f * s * s), 0.0f, -0.178f * radius * s * c);
            // Each step is solid from the ground up, hence its centre at half the rise. Its width
            // of 0.14 R + 0.25 exceeds the 2πR / 48, about 0.131 R, between bays, so adjoining
            // bays close up.
            block(tiers, row + glm::vec3(0.0f, rise / 2.0f, 0.0f), {1.24f, rise, 0.14f * radius + 0.25f}, "limestone",
                  Color::hex("d7c4a2"));
            // The seat rests on the step, with its centre half its own height above it. Shifted
            // 0.19 outwards, it leaves 0.46 of the step free in front for walking.
            block(tiers, row + glm::vec3(0.19f, rise + 0.16f, 0.0f), {0.7f, 0.32f, 0.14f * radius + 0.22f}, "marble",
                  Color::hex("e8d9bd"));
        }
    }
}

void ramps(engine::Node3D* root) {
    for (const float s : {-1.0f, 1.0f}) {
        // A climb of 3.52 over a run of 9, about 21°. The upper end at 21.0 stops short of the
        // wall at 22.5.
        QNV11Buildings::ramp(root, {12.0f * s, 0.18f, 0.0f}, {21.0f * s, 3.7f, 0.0f}, 3.5f, Color::hex("d7c9ac"));
        for (const float edge : {-1.7f, 1.7f}) {
            QNV11Buildings::railing(root, {12.0f * s, 0.18f, edge}, {21.0f * s, 3.7f, edge}, Color::hex("bfad8c"));
        }
    }
}

// ---------------------------------------------------------------------------------------------------------
// Forum and baths

void forum(QNWorld& world) {
    // Without a root nothing of the forum is built, but ancient() still places its people.
    engine::Node3D* root = QNAncient::root(world, "RomanForum", {-120.0f, 0.0f, 196.0f});
    if (root == nullptr) {
        return;
    }
    foundation(root, 34.0f, 23.0f);
    // The paving's top lies at 0.15, the height at which the fountain and furniture stand.
    block(root, {0.0f, 0.05f, 0.0f}, {34.0f, 0.2f, 23.0f}, "paving");
    // No column stands at x = 0: the middle gap is 10 wide, the others 5.
    for (const float x : {-15.0f, -10.0f, -5.0f, 5.0f, 10.0f, 15.0f}) {
        QNAncient::column(root, {x, 0.0f, -9.0f}, 4.8);
    }
    block(root, {0.0f, 5.4f, -9.0f}, {34.0f, 0.55f, 3.2f}, "marble");
    statue(root, {-12.0f, 0.14f, 5.0f}, 0);
    statue(root, {12.0f, 0.14f, 5.0f}, 2);
    QNV14Architecture::fountain(root, {0.0f, 0.15f, 0.0f}, "marble");
    for (const float x : {-9.0f, 9.0f}) {
        QNV14Architecture::furniture(root, {x, 0.15f, -4.0f}, "bench");
        QNV14Architecture::furniture(root, {x, 0.15f, 7.0f}, "table");
    }
    QNV14Architecture::sign_at(root, "FORUM • NEGUSTORI ȘI CRONICI", {0.0f, 6.4f, -8.8f});
}

void thermae(QNWorld& world) {
    engine::Node3D* root = QNAncient::root(world, "RomanThermae", {0.0f, 0.0f, 195.0f});
    if (root == nullptr) {
        return;
    }
    foundation(root, 25.0f, 22.0f);
    QNV14Architecture::shell(root, 25.0f, 22.0f, 5.5f, "marble", Color::hex("e2dbca"));
    block(root, {0.0f, 0.18f, -2.0f}, {10.0f, 0.3f, 8.0f}, "mosaic");
    // The rim tops out at 0.79. Each pair is longer than the basin is wide, so the walls overlap
    // at the corners; the inner faces lie 4.95 and 3.95 from the pool's centre.
    for (const float s : {-1.0f, 1.0f}) {
        block(root, {5.1f * s, 0.44f, -2.0f}, {0.3f, 0.7f, 8.5f}, "marble");
        block(root, {0.0f, 0.44f, -2.0f + 4.1f * s}, {10.5f, 0.7f, 0.3f}, "marble");
    }
    // The water stops 0.05 short of the inner faces and 0.20 below the rim. The mosaic's top is at
    // 0.33, so it stands 0.26 deep.
    if (auto* pool = QNWaters::plane(root, {0.0f, 0.59f, -2.0f}, {9.8f, 7.8f})) {
        pool->name = "ThermaePool";
    }
    for (const float x : {-9.0f, 9.0f}) {
        QNV14Architecture::furniture(root, {x, 0.14f, -4.0f}, "bench");
        statue(root, {x, 0.14f, 5.0f}, 1);
        QNAncient::column(root, {x, 0.0f, -8.0f}, 4.7);
    }
    // An empty node that only marks the resting place. The root owns it; the world's list refers
    // to it through a NodeRef.
    auto* rest = root->add_new<engine::Node3D>("ThermaeRest");
    rest->set_position({0.0f, 0.15f, 7.0f});
    world.interactables.push_back(
        {engine::NodeRef<engine::Node3D>(rest),
         engine::Variant{{"type", "rest"}, {"id", "roman_thermae"}, {"text", "Băile termale • odihnă"}}});
    QNV14Architecture::sign_at(root, "THERMAE • BĂI ROMANE", {0.0f, 6.2f, 11.2f});
}

// ---------------------------------------------------------------------------------------------------------
// Civic quarter

constexpr std::array<const char*, 5> WARDS = {"RECEPȚIE", "CONSULTAȚII", "SALON", "CHIRURGIE", "RECUPERARE"};
constexpr float HOSPITAL_HALF = 11.0f;

void hospital(QNWorld& world) {
    engine::Node3D* root =
        QNV14Architecture::root(world, "MeridianHospital", QNPresent::ground(world, {24.0f, 0.0f, 81.0f}));
    if (root == nullptr) {
        return;
    }
    foundation(root, 23.0f, 23.0f);
    // The ward list sets the number of storeys, so a new entry brings its own floor, furniture and
    // sign and lifts the roof parapet with it.
    QNV11Buildings::levels(root, static_cast<int64_t>(WARDS.size()), HOSPITAL_HALF, Color::hex("dee7e5"), true, false);
    // Both passes run on the bare storeys, before beds, desks and signs go in, so those keep their
    // own materials. The floor finish comes second, over the white stone.
    QNV14Materials::apply_tree(root, "white_stone");
    modern_floors(root);
    for (size_t k = 0; k < WARDS.size(); ++k) {
        const float y = QNV11Buildings::FLOOR * static_cast<float>(k);
        for (const float z : {-6.0f, 1.0f}) {
            QNV14Architecture::furniture(root, {-7.0f, y + 0.15f, z}, "bed");
            block(root, {-5.8f, y + 1.25f, z - 0.4f}, {0.15f, 2.4f, 0.15f}, "paint", Color::hex("8dabb7"), false);
            block(root, {-5.8f, y + 2.3f, z - 0.4f}, {0.35f, 0.5f, 0.2f}, "glass", Color::hex("bed7dd"), false);
        }
        office(root, {-2.0f, y + 0.15f, -6.0f});
        char sign[96];
        // Storeys are counted from 1 on the signs: k = 0 gives "ETAJ 1 • RECEPȚIE". snprintf cuts
        // a longer name at the buffer's end.
        std::snprintf(sign, sizeof sign, "ETAJ %zu • %s", k + 1, WARDS[k]);
        QNV14Architecture::sign_at(root, sign, {0.0f, y + 2.6f, -10.8f});
    }
    // The parapet is 1.2 high, so a centre 0.6 above the fifth storey's top puts its foot exactly
    // there.
    const float roof = QNV11Buildings::FLOOR * static_cast<float>(WARDS.size()) + 0.6f;
    for (const float s : {-1.0f, 1.0f}) {
        block(root, {HOSPITAL_HALF * s, roof, 0.0f}, {0.2f, 1.2f, 2.0f * HOSPITAL_HALF}, "paint");
        block(root, {0.0f, roof, HOSPITAL_HALF * s}, {2.0f * HOSPITAL_HALF, 1.2f, 0.2f}, "paint");
    }
    QNV14Architecture::sign_at(root, "+ SPITALUL MERIDIAN +", {0.0f, 5.8f, 11.3f});
    // People are placed in world coordinates, not the root's: (19, 88) is 5 to the left of the
    // hospital's centre and 7 in front of it, inside the footprint.
    QNPresent::npc(world, "Dr. Elena • Urgențe", {19.0f, 0.0f, 88.0f}, "present_pharmacy", "", true);
}

void civic_road(QNWorld& world) {
    engine::Node3D* root = QNV14Architecture::root(world, "CivicDistrict", glm::vec3(0.0f));
    if (root == nullptr) {
        return;
    }
    // The root stands at the origin, so these are world coordinates. The two roads meet at (-48,
    // 105).
    QNPresent::road(root, {-48.0f, 0.0f, 105.0f}, {91.0f, 0.0f, 105.0f}, 7.0);
    QNPresent::road(root, {-48.0f, 0.0f, 61.0f}, {-48.0f, 0.0f, 105.0f}, 7.0);
}

void heliport(QNWorld& world) {
    engine::Node3D* root =
        QNV14Architecture::root(world, "MeridianHeliport", QNPresent::ground(world, {74.0f, 0.0f, 81.0f}));
    if (root == nullptr) {
        return;
    }
    foundation(root, 28.0f, 25.0f);
    block(root, {0.0f, 0.04f, 0.0f}, {28.0f, 0.18f, 25.0f}, "asphalt");
    // The two bars and the crossbar between them form the H. The slab's top is at 0.13 and the
    // paint is 0.03 thick, so a centre at 0.145 lays it flush on the asphalt, without a collider.
    for (const float s : {-1.0f, 1.0f}) {
        block(root, {3.0f * s, 0.145f, 0.0f}, {0.65f, 0.03f, 8.0f}, "paint", Color::white(), false);
    }
    block(root, {0.0f, 0.145f, 0.0f}, {6.0f, 0.03f, 0.65f}, "paint", Color::white(), false);
    for (int i = 0; i < 24; ++i) {
        const float b = 2.0f * PI * static_cast<float>(i) / 24.0f;
        // Turned by b, the stripe's long side follows the circle. The stripes are 2.5 long but
        // only 2π · 9 / 24 = 2.36 apart, so the ring closes.
        auto* stripe = block(root, {9.0f * std::sin(b), 0.15f, 9.0f * std::cos(b)}, {2.5f, 0.03f, 0.35f}, "paint",
                             Color::hex("e8d080"), false);
        if (stripe != nullptr) {
            stripe->set_rotation({0.0f, b, 0.0f});
        }
    }
    helicopter(root, {0.0f, 0.15f, 0.0f});
    QNV14Architecture::sign_at(root, "HELIPORT • SALVARE", {-9.0f, 2.4f, 11.0f});
}

// One shop: `point` is world (x, z), `awning` a hex colour, and `root` serves both as the node's
// name and as an argument for the keeper's npc entry.
struct Shop {
    const char* root;
    glm::vec2 point;
    const char* sign;
    const char* awning;
    const char* furniture;
    const char* keeper;
    bool female;
};
constexpr std::array<Shop, 2> SHOPS = {{
    {"MeridianShops", {-24.0f, 81.0f}, "MAGAZINE • ECHIPAMENT", "4c8494", "bookshelf", "Adrian • Magazin", false},
    {"MeridianFastFood", {-75.0f, 86.0f}, "MERIDIAN • FAST FOOD", "bf5545", "table", "Sofia • Bucătărie", true},
}};

void shop(QNWorld& world, const Shop& s) {
    const glm::vec3 point(s.point.x, 0.0f, s.point.y);
    engine::Node3D* root = QNV14Architecture::root(world, s.root, QNPresent::ground(world, point));
    if (root == nullptr) {
        return;
    }
    foundation(root, 17.0f, 14.0f);
    QNV14Architecture::shell(root, 17.0f, 14.0f, 4.0f, "white_stone", Color::white());
    QNV14Architecture::sign_at(root, s.sign, {0.0f, 4.8f, 7.3f});
    // The awning starts at the front wall, z = 7, and juts out by 2.
    block(root, {0.0f, 3.25f, 8.0f}, {17.0f, 0.22f, 2.0f}, "paint", Color::hex(s.awning));
    for (const float x : {-5.0f, 5.0f}) {
        QNV14Architecture::furniture(root, {x, 0.15f, -3.0f}, s.furniture);
        QNV14Architecture::furniture(root, {x, 0.15f, 2.0f}, "chair");
    }
    // The keeper is placed from the shop's world point, 3 in front of its centre. A shop without a
    // root returns earlier and gets no keeper.
    NodeEntry& keeper =
        QNPresent::npc(world, s.keeper, point + glm::vec3(0.0f, 0.0f, 3.0f), "v8_shop", s.root, s.female);
    keeper.data["shop"] = 0;
}

struct StreetEnemy {
    const char* kind;
    glm::vec2 point;
};
// In this order: the ids follow the spawn registry's size, which the era's fixed builder order keeps the same.
constexpr std::array<StreetEnemy, 5> STREET_ENEMIES = {{
    {"thief", {-118.0f, 54.0f}},
    {"thug", {112.0f, 75.0f}},
    {"mafia", {206.0f, 223.0f}},
    {"thief", {-97.0f, 129.0f}},
    {"mafia", {279.0f, 201.0f}},
}};

void street_enemies(QNWorld& world) {
    for (const StreetEnemy& e : STREET_ENEMIES) {
        // Kinds repeat in the table, so they could not tell the creatures apart. The size is read
        // afresh for each spawn.
        const std::string id = "v15_city_enemy_" + std::to_string(world.spawn_registry.size());
        world.spawn_creature(e.kind, id, QNPresent::ground(world, {e.point.x, 0.0f, e.point.y}));
    }
}

} // namespace

// Not called by ancient(), so the caller raises it separately and must allow for a null result.
engine::Node3D* colosseum(QNWorld& world) {
    engine::Node3D* root = QNAncient::root(world, "RomanColosseum", {-62.0f, 0.0f, 132.0f});
    if (root == nullptr) {
        return nullptr;
    }
    block(root, {0.0f, 0.04f, 0.0f}, {46.0f, 0.16f, 39.0f}, "sandstone", Color::hex("e1ccb0"));
    outer_wall(root);
    seating(root);
    ramps(root);
    // The pairs stand outside the wall, which crosses the z axis at 18.5, and flank the gates,
    // whose two bays reach to about x = ±2.95.
    for (const float z : {-20.0f, 20.0f}) {
        statue(root, {-5.0f, 0.0f, z}, 0);
        statue(root, {5.0f, 0.0f, z}, 2);
    }
    QNV14Architecture::sign_at(root, "COLOSSEUM • ROMA", {0.0f, 8.3f, 19.0f});
    return root;
}

void ancient(QNWorld& world) {
    forum(world);
    thermae(world);
    QNAncient::npc(world, "Senatorul Aelius", {-129.0f, 0.0f, 201.0f}, "rome");
    QNAncient::npc(world, "Daria • Sculptoriță", {-112.0f, 0.0f, 200.0f}, "rome", "", true);
    QNAncient::npc(world, "Medicul Galen", {0.0f, 0.0f, 203.0f}, "rome");
}

// The order matters beyond looks: street_enemies() takes its ids from the spawn registry's size,
// so anything that registers a spawn ahead of it shifts them.
void present(QNWorld& world) {
    hospital(world);
    civic_road(world);
    heliport(world);
    for (const Shop& s : SHOPS) {
        shop(world, s);
    }
    NodeEntry& homeless = QNPresent::npc(world, "Ion • Caută un adăpost", {-38.0f, 0.0f, 75.0f});
    homeless.data["dialogue"] = "Am rămas fără locuință. Centrul de lângă spital oferă hrană și ajutor. Vorbește cu "
                                "doctorița și cu paznicul orașului.";
    street_enemies(world);
}

} // namespace QNV15Architecture
