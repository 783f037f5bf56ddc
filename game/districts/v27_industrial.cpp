// QNV27Industrial — the shop street, the brass, the name board, the cranes and the steamer's rails.
#include "game/districts/v27_industrial.h"

#include <cmath>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/scene3d/label_3d.h"
#include "game/districts/v25_industrial_town.h"
#include "game/geometry/v14_architecture.h"
#include "game/geometry/visual.h"
#include "game/world/world.h"

using engine::Color;

namespace {

// Turned about y by this, a node whose front faces +z faces +x; by the negative, -x.
constexpr float QUARTER_TURN = static_cast<float>(M_PI / 2.0);
constexpr float AWNING_TILT = 0.17f;
constexpr int AWNING_STRIPS = 12;
constexpr int BENCHES = 9;
const Color GLASS = Color::hex("9fc3cf");
const Color FRAME = Color::hex("3c2f28");
const Color FASCIA = Color::hex("23402f");
const Color CANVAS_A = Color::hex("b23a2a");
const Color CANVAS_B = Color::hex("efe6d2");
const Color IRON = Color::hex("2b2a2a");
const Color BRASS = Color::hex("c9a24a");
const Color SETTS = Color::hex("6b6760");

engine::Node3D* place(engine::Node* parent, const std::string& name, const glm::vec3& at) {
    auto* node = parent->add_new<engine::Node3D>(name);
    node->set_position(at);
    return node;
}

// Builds one window centred on `x`. The glass spans 0 to 2.7 in height, and three bars split its
// 2.1 width into four panes of 0.525. The bars sit at z = 0.05 so that they stand out in front of
// the glass instead of vanishing into it.
void shop_window(engine::Node3D* front, float x) {
    QNV27Industrial::block(front, {x, 1.35f, 0.0f}, {2.1f, 2.7f, 0.06f}, "glass", GLASS);
    for (float bar : {-0.525f, 0.0f, 0.525f}) {
        QNV27Industrial::block(front, {x + bar, 1.35f, 0.05f}, {0.06f, 2.7f, 0.06f}, "wood", FRAME);
    }
    for (float edge : {-1.08f, 1.08f}) {
        QNV27Industrial::block(front, {x + edge, 1.35f, 0.0f}, {0.12f, 2.8f, 0.14f}, "wood", FRAME);
    }
}

// The front faces its local +z; the passage between the windows is 3.2 m wide.
void shop_front(engine::Node3D* street, int side, int i) {
    // Rows start at z = -95 and step by 23, so i = 4 stands at z = -3. Side -1 is at x = -29.3 and
    // turns to face +x, side 1 mirrors it, and both look onto the street.
    engine::Node3D* front = place(street, "V27ShopFront_" + std::to_string(side) + "_" + std::to_string(i),
                                  {29.3f * side, 1.5f, -95.0f + 23.0f * i});
    front->set_rotation({0.0f, side < 0 ? QUARTER_TURN : -QUARTER_TURN, 0.0f});
    for (float x : {-2.65f, 2.65f}) {
        shop_window(front, x);
    }
    QNV27Industrial::block(front, {0.0f, 3.0f, 0.05f}, {7.5f, 0.6f, 0.12f}, "paint", FASCIA);
    // `i` indexes SIGNS directly, so it must stay within its five entries; both sides of the
    // street show the same five names. The fascia's face is at z = 0.11, and the sign at 0.16
    // clears it.
    QNV14Architecture::sign_at(front, QNV27Industrial::SIGNS[i], {0.0f, 3.0f, 0.16f});
    engine::Node3D* awning = place(front, "Awning", {0.0f, 3.4f, 0.1f});
    // A positive turn about x lowers the +z end: over its 2.5 depth the canvas drops about 0.42
    // away from the wall.
    awning->set_rotation({AWNING_TILT, 0.0f, 0.0f});
    for (int k = 0; k < AWNING_STRIPS; ++k) {
        // Centres the strips on the front: k = 0 gives -3.3 and k = 11 gives 3.3, so with a width
        // of 0.6 they cover -3.6 to 3.6, where the poles stand.
        const float x = 0.6f * (k - (AWNING_STRIPS - 1) / 2.0f);
        QNVisual::box(awning, {x, 0.0f, 1.25f}, {0.6f, 0.04f, 2.5f}, k % 2 == 0 ? CANVAS_A : CANVAS_B);
    }
    QNV27Industrial::block(front, {0.0f, -0.05f, 1.7f}, {8.0f, 0.18f, 3.4f}, "paving", SETTS);
    for (float x : {-3.6f, 3.6f}) {
        QNVisual::mesh(front, "cylinder", {x, 1.575f, 2.5f}, {0.1f, 3.15f, 0.1f}, IRON);
    }
}

void bench(engine::Node3D* street, int i) {
    engine::Node3D* node = place(street, "V27Bench_" + std::to_string(i), {18.0f, 1.5f, -95.0f + 18.0f * i});
    QNV27Industrial::block(node, {0.0f, 0.65f, 0.0f}, {2.2f, 0.08f, 0.6f}, "wood", Color::hex("7a5535"));
    // The backrest is on the +z edge and the bench is never turned, so a sitter looks towards -z,
    // along the street.
    QNV27Industrial::block(node, {0.0f, 1.0f, 0.28f}, {2.2f, 0.5f, 0.06f}, "wood", Color::hex("7a5535"));
    for (float x : {-0.95f, 0.95f}) {
        QNV27Industrial::block(node, {x, 0.33f, 0.0f}, {0.08f, 0.66f, 0.55f}, "metal", IRON);
    }
}

// Positions are local to the train, so the brass travels with it. The quarter turn about x stands
// each flat ring upright, its thin side along z, to circle the body at height 1.7.
void brass(engine::Node3D* train) {
    for (float z : {-6.7f, -5.3f, -3.9f, -2.5f}) {
        QNVisual::mesh(train, "torus", {0.0f, 1.7f, z}, {1.86f, 0.12f, 1.86f}, BRASS)
            ->set_rotation({QUARTER_TURN, 0.0f, 0.0f});
    }
    for (float side : {-0.9f, 0.9f}) {
        for (float z : {-6.5f, -4.8f, -3.1f}) {
            QNVisual::ball(train, {side, 1.7f, z}, glm::vec3(0.08f), BRASS);
        }
    }
}

// Hangs on the zone, not the street root, so `ranges` doesn't shorten its view distance; the
// cranes are likewise left out.
void name_board(engine::Node3D* zone) {
    engine::Node3D* node = place(zone, "V27StationBoard", {0.0f, 1.4f, 66.0f});
    QNV27Industrial::block(node, {0.0f, 4.9f, 0.0f}, {13.0f, 0.85f, 0.35f}, "paint", FASCIA);
    QNV14Architecture::sign_at(node, QNV27Industrial::BOARD, {0.0f, 4.9f, 0.2f});
}

void crane(engine::Node3D* zone, int side) {
    const float s = static_cast<float>(side);
    engine::Node3D* node = place(zone, "V27DockCrane_" + std::to_string(side), {65.0f + 24.0f * s, 1.4f, 237.0f});
    QNV27Industrial::block(node, {0.0f, 0.45f, 0.0f}, {3.4f, 0.9f, 3.4f}, "brick", Color::hex("8a4a36"));
    QNV27Industrial::block(node, {0.0f, 4.45f, 0.0f}, {0.3f, 7.1f, 0.3f}, "metal", IRON);
    const glm::vec3 top(0.0f, 8.0f, 0.0f);
    // The jib reaches back towards x = 65, between the cranes: side 1 stands at x = 89 with its
    // tip at 81, side -1 at 41 with its tip at 49.
    const glm::vec3 tip(-8.0f * s, 7.8f, 4.0f);
    QNVisual::segment(node, top, tip, 0.2f, IRON);
    QNVisual::segment(node, {0.0f, 4.0f, 0.0f}, glm::mix(top, tip, 0.5f), 0.12f, IRON);
    // Shares the tip's x and z so the cable hangs plumb. The crate is 1.0 high around y = 1.4, and
    // the cable ends on its top at 1.9.
    const glm::vec3 crate(tip.x, 0.9f + 0.5f, tip.z);
    QNVisual::segment(node, tip, crate + glm::vec3(0.0f, 0.5f, 0.0f), 0.03f, IRON);
    QNV27Industrial::block(node, crate, {1.5f, 1.0f, 1.5f}, "wood", Color::hex("8a6a48"));
}

void ship_rails(engine::Node3D* ship) {
    for (float x : {-4.5f, 4.5f}) {
        // Whole steps of 2 are exact in float, so the post at z = 12 is included: 13 a side. A
        // step such as 0.1 could miss the last one.
        for (float z = -12.0f; z <= 12.0f; z += 2.0f) {
            QNV27Industrial::block(ship, {x, 0.625f, z}, {0.08f, 1.25f, 0.08f}, "paint", Color::hex("e8e4da"));
        }
        QNV27Industrial::block(ship, {x, 1.25f, 0.0f}, {0.1f, 0.08f, 24.0f}, "paint", Color::hex("e8e4da"));
    }
    for (float z : {-3.0f, 0.5f}) {
        QNV27Industrial::block(ship, {0.0f, 6.85f, z}, {1.35f, 0.35f, 1.35f}, "metal", IRON);
    }
}

// Meshes under the street root stop at the street's range, its signs at theirs.
void ranges(engine::Node* root) {
    // Walks the tree with its own stack instead of recursion; the visiting order doesn't matter,
    // since each node is set independently.
    std::vector<engine::Node*> stack{root};
    while (!stack.empty()) {
        engine::Node* n = stack.back();
        stack.pop_back();
        if (auto* sign = dynamic_cast<engine::Label3D*>(n)) {
            sign->visibility_range_end = QNV27Industrial::SIGN_RANGE;
        } else if (auto* mesh = dynamic_cast<engine::MeshInstance3D*>(n)) {
            mesh->visibility_range_end = QNV27Industrial::STREET_RANGE;
        }
        for (const auto& child : n->get_children()) {
            stack.push_back(child.get());
        }
    }
}

} // namespace

namespace QNV27Industrial {

engine::MeshInstance3D* block(engine::Node* n, const glm::vec3& p, const glm::vec3& s, const std::string& kind,
                              const engine::Color& c) {
    return QNV25Industrial::b(n, p, s, kind, c, false);
}

// Without a zone it returns before touching the train, so no brass is added either. It doesn't
// look for an earlier street, so a second call would add the detail again.
engine::Node3D* build(QNWorld& w, engine::Node3D* train) {
    engine::Node3D* zone = w.zone.get();
    if (zone == nullptr) {
        return nullptr;
    }
    engine::Node3D* street = place(zone, STREET, {0.0f, 0.0f, 0.0f});
    for (int side : {-1, 1}) {
        for (int i = 0; i < 5; ++i) {
            shop_front(street, side, i);
        }
    }
    for (int i = 0; i < BENCHES; ++i) {
        bench(street, i);
    }
    if (train != nullptr) {
        brass(train);
    }
    name_board(zone);
    for (int side : {-1, 1}) {
        crane(zone, side);
    }
    // The steamer must already stand in the zone when this runs. A failed lookup gives null, which
    // the cast passes on, and the rails are skipped.
    if (auto* ship = dynamic_cast<engine::Node3D*>(zone->find_child("IndustrialSteamship", false))) {
        ship_rails(ship);
    }
    // Must follow the shop fronts and benches, because it only reaches nodes already under the
    // street.
    ranges(street);
    return street;
}

} // namespace QNV27Industrial
