// QNV14Architecture — the building kit: blocks, roots, signs, shells, furniture, fountains, houses, towers.
#include "game/geometry/v14_architecture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/variant.h"
#include "game/geometry/materials.h"
#include "game/geometry/v11_buildings.h"
#include "game/geometry/v14_materials.h"
#include "game/geometry/v15_architecture.h"
#include "game/geometry/visual.h"
#include "game/world/furnishing.h"
#include "game/world/waters.h"
#include "game/world/world.h"

using engine::Color;
using engine::Variant;

namespace QNV14Architecture {

// The mesh is made white, so the override alone decides its look; one material may be shared by
// several meshes, as fountain does with its stone. No collider is added here, so a caller that
// needs a solid part adds one itself.
engine::MeshInstance3D* primitive(engine::Node* parent, const std::string& shape, const glm::vec3& centre,
                                  const glm::vec3& size, std::shared_ptr<engine::Material> material) {
    auto* mesh = QNVisual::mesh(parent, shape, centre, size, Color::white());
    if (mesh != nullptr) {
        mesh->material_override = std::move(material);
    }
    return mesh;
}

namespace {

constexpr float DOOR_WIDTH = 3.0f;
// Height of the beam shell hangs from the wall top over the doorway. With the 3.6 m walls of house
// its underside is at 2.9 and the floor top at 0.13, leaving about 2.77 m to walk through.
constexpr float LINTEL = 0.7f;
constexpr float WALL = 0.28f;
// Storeys past this are not built: a tower is a landmark, not a counter a save could inflate.
constexpr int64_t MAX_TOWER_STOREYS = 64;
// Compared strictly in tower: a half width of exactly 10 still gets one desk per storey.
constexpr float SECOND_DESK_HALF_WIDTH = 10.0f;

// The pattern must hold exactly two %lld conversions, which the casts to long long match wherever
// int64_t is another type. Text beyond 127 bytes is cut off.
std::string format(const char* pattern, int64_t a, int64_t b) {
    char text[128];
    std::snprintf(text, sizeof text, pattern, static_cast<long long>(a), static_cast<long long>(b));
    return text;
}

// The position is relative to the parent, which must not be null: callers check theirs before
// coming here.
engine::Node3D* child(engine::Node* parent, const std::string& name, const glm::vec3& position) {
    auto* node = parent->add_new<engine::Node3D>(name);
    node->set_position(position);
    return node;
}

} // namespace

engine::MeshInstance3D* block(engine::Node* parent, const glm::vec3& centre, const glm::vec3& size,
                              const std::string& kind, const engine::Color& colour, bool collision) {
    return QNV14Materials::box(parent, centre, size, kind, colour, collision);
}

// Gives null while the world has no zone; house and tower then return before they build or
// register anything.
engine::Node3D* root(QNWorld& world, const std::string& title, const glm::vec3& position) {
    engine::Node3D* zone = world.zone.get();
    if (zone == nullptr) {
        return nullptr;
    }
    engine::Node3D* node = child(zone, title, position);
    node->set_meta(std::string(STRUCTURE_RANGE_TAG), Variant(static_cast<double>(STRUCTURE_RANGE)));
    return node;
}

engine::Label3D* sign_at(engine::Node* node, const std::string& text, const glm::vec3& position) {
    return QNVisual::label(node, text, position, Color::hex("e4efeb"), 28);
}

// The node's origin is the middle of the room at ground level. Wall boxes are centred on the width
// and depth lines, so half of their 0.28 m thickness stands outside the nominal size.
void shell(engine::Node* node, float width, float depth, float height, const std::string& kind,
           const engine::Color& colour) {
    if (node == nullptr) {
        return;
    }
    // Each front half runs from the jamb to the corner: at width 10 its centre is (5 + 1.5) / 2 =
    // 3.25 and its length 3.5, covering 1.5 to 5. The width must exceed DOOR_WIDTH, or that length
    // is not positive.
    const float half_gap = DOOR_WIDTH / 2.0f;
    // Spans -0.05 to 0.13 in height, so things set down at 0.15, as in house, stand just above it.
    block(node, {0.0f, 0.04f, 0.0f}, {width, 0.18f, depth}, "paving");
    for (const float s : {-1.0f, 1.0f}) {
        block(node, {s * width / 2.0f, height / 2.0f, 0.0f}, {WALL, height, depth}, kind, colour);
        // The front halves run from the corners to the doorway's jambs.
        block(node, {s * (width / 2.0f + half_gap) / 2.0f, height / 2.0f, depth / 2.0f},
              {width / 2.0f - half_gap, height, WALL}, kind, colour);
    }
    block(node, {0.0f, height / 2.0f, -depth / 2.0f}, {width, height, WALL}, kind, colour);
    block(node, {0.0f, height - LINTEL / 2.0f, depth / 2.0f}, {DOOR_WIDTH, LINTEL, WALL}, kind, colour);
    block(node, {0.0f, height + 0.04f, 0.0f}, {width + 0.5f, 0.22f, depth + 0.5f}, kind, colour);
    // Glazing sits on the outside of solid walls: windows without openings.
    for (const float s : {-1.0f, 1.0f}) {
        // The wall's outer face is 0.14 from its centre line and the pane reaches 0.1675, so the
        // glass stands proud of the wall instead of sharing its plane. It needs no collider
        // because the wall behind is solid.
        block(node, {s * (width / 2.0f + 0.15f), 0.56f * height, 0.0f}, {0.035f, 1.5f, 0.55f * depth}, "glass",
              Color::white(), false);
        // At width 10 the front panes cover 1.9 to 3.7 on either side, clear of the doorway's 1.5;
        // that holds for widths above about 8.6.
        block(node, {s * 0.28f * width, 0.56f * height, depth / 2.0f + 0.15f}, {1.8f, 1.5f, 0.035f}, "glass",
              Color::white(), false);
    }
}

engine::Node3D* furniture(engine::Node* node, const glm::vec3& position, const std::string& id) {
    if (node == nullptr) {
        return nullptr;
    }
    engine::Node3D* detail = child(node, "Furniture_" + id, position);
    detail->set_meta(std::string(DETAIL_RANGE_TAG), Variant(static_cast<double>(FURNITURE_DETAIL_RANGE)));
    QNFurnishing::make(detail, id, true);
    return detail;
}

engine::Node3D* fountain(engine::Node* node, const glm::vec3& position, const std::string& kind) {
    if (node == nullptr) {
        return nullptr;
    }
    engine::Node3D* f = child(node, "Fountain", position);
    block(f, {0.0f, 0.10f, 0.0f}, {5.0f, 0.2f, 5.0f}, kind);
    for (const float s : {-1.0f, 1.0f}) {
        block(f, {s * 2.4f, 0.4f, 0.0f}, {0.25f, 0.7f, 5.0f}, kind);
        block(f, {0.0f, 0.4f, s * 2.4f}, {5.0f, 0.7f, 0.25f}, kind);
    }
    // The water lies between the base's top at 0.2 and the rim's top at 0.75.
    QNWaters::plane(f, {0.0f, 0.53f, 0.0f}, {4.5f, 4.5f});
    const auto stone = QNV14Materials::get_mat(kind);
    primitive(f, "cylinder", {0.0f, 1.4f, 0.0f}, {1.8f, 0.3f, 1.8f}, stone);
    primitive(f, "cylinder", {0.0f, 0.85f, 0.0f}, {0.38f, 1.2f, 0.38f}, stone);
    // The cylinders bring no colliders, so this box, from 0.15 to 1.65 high, stands in for the
    // stem and the middle of the bowl; the bowl's outer edge stays passable.
    QNVisual::collider(f, {0.0f, 0.9f, 0.0f}, {0.5f, 1.5f, 0.5f});
    auto* jet = primitive(f, "cylinder", {0.0f, 1.8f, 0.0f}, {0.1f, 1.1f, 0.1f}, QNWaters::shared_material());
    if (jet != nullptr) {
        // The tag makes apply_tree skip the jet, which would otherwise risk having its water
        // material replaced by stone.
        jet->name = "FountainJet";
        jet->set_meta(std::string(WATER_SURFACE_TAG), Variant(true));
    }
    return f;
}

engine::Node3D* house(QNWorld& world, const glm::vec3& position, int64_t index, const std::string& region) {
    // This name also serves as the rest point's id and the home point's uid, so houses need
    // distinct region and index pairs to be told apart.
    const std::string name = "PresentHome_" + region + "_" + std::to_string(index);
    engine::Node3D* home = root(world, name, position);
    if (home == nullptr) {
        return nullptr;
    }
    static const char* const WALLS[] = {"f2dfc4", "c8d7da", "d6b897"};
    // Keeps the array index in 0 to 2 for negative input too: -1 % 3 is -1, and adding 3 before
    // the second remainder gives 2.
    const int64_t tone = ((index % 3) + 3) % 3;
    shell(home, 10.0f, 9.0f, 3.6f, "white_stone", Color::hex(WALLS[tone]));
    if (auto* roof = QNVisual::mesh(home, "roof", {0.0f, 4.2f, 0.0f}, {11.0f, 1.4f, 10.0f}, Color::white())) {
        QNMaterials::apply(roof, 9, Color::hex("b87450"), 0.6f, true);
    }
    furniture(home, {-3.0f, 0.15f, -2.0f}, "bed");
    furniture(home, {2.0f, 0.15f, -2.0f}, "table");
    // Shares the bed's position, so resting is offered at the bed.
    engine::Node3D* rest = child(home, "RestPoint", {-3.0f, 0.15f, -2.0f});
    world.interactables.push_back({engine::NodeRef<engine::Node3D>(rest),
                                   Variant{{"type", "rest"}, {"text", "Odihnă • locuință"}, {"id", name}}});
    world.home_points.push_back({engine::NodeRef<engine::Node3D>(home), Variant{{"id", "lodge"}, {"uid", name}}});
    return home;
}

engine::Node3D* tower(QNWorld& world, const glm::vec3& position, int64_t storeys, float half_width) {
    // Everything below uses the clamped count, so name, signs and geometry agree: 0 builds one
    // storey and 100 builds "Skyscraper_64".
    const int64_t n = std::clamp<int64_t>(storeys, 1, MAX_TOWER_STOREYS);
    const float h = half_width;
    engine::Node3D* top = root(world, "Skyscraper_" + std::to_string(n), position);
    if (top == nullptr) {
        return nullptr;
    }
    QNV11Buildings::levels(top, n, h, Color::hex("d4dce0"), true, false);
    // Must come before the furnishings are added: apply_tree repaints each mesh not yet drawn by
    // the world-space shader, and would turn such furniture to stone.
    QNV14Materials::apply_tree(top, "white_stone");
    QNV15Architecture::modern_floors(top);

    // Height of the top slab, 32 m for ten storeys. The glass parapet around it is solid and rises
    // to 1.25 m above this height.
    const float roof = QNV11Buildings::FLOOR * static_cast<float>(n);
    for (const float s : {-1.0f, 1.0f}) {
        block(top, {s * h, roof + 0.65f, 0.0f}, {0.12f, 1.2f, 2.0f * h}, "glass");
        block(top, {0.0f, roof + 0.65f, s * h}, {2.0f * h, 1.2f, 0.12f}, "glass");
    }
    block(top, {-h + 3.0f, roof + 0.8f, 0.0f}, {3.0f, 1.4f, 2.0f}, "paint", Color::hex("758993"));

    for (int64_t k = 0; k < n; ++k) {
        const float y = QNV11Buildings::FLOOR * static_cast<float>(k);
        for (const float s : {-1.0f, 1.0f}) {
            // Two panes per side wall: with h = 8 each is 7.45 long and centred at 4 or -4, which
            // leaves a 0.55 m strip of wall between them.
            for (const float z : {-h / 2.0f, h / 2.0f}) {
                block(top, {s * (h + 0.025f), y + 1.9f, z}, {0.05f, 1.32f, h - 0.55f}, "glass", Color::white(), false);
            }
        }
        QNV15Architecture::office(top, {-h + 3.0f, y + 0.15f, -h + 3.0f});
        // Only the wide towers take a second desk: the 10-storey one keeps one, the 16-storey one two.
        if (h > SECOND_DESK_HALF_WIDTH) {
            QNV15Architecture::office(top, {-h + 3.0f, y + 0.15f, 0.0f});
        }
        // Storeys 0, 3, 6 and so on get a bookshelf, four in a ten-storey tower.
        if (k % 3 == 0) {
            furniture(top, {-h + 3.0f, y + 0.15f, h - 3.0f}, "bookshelf");
        }
        sign_at(top, format("ETAJ %lld / %lld  •  SCĂRI →", k + 1, n), {0.0f, y + 2.5f, -h + 0.22f});
    }
    const std::string title = n == 16 ? "ORION" : "ATLAS";
    sign_at(top, "TURNUL " + title + " • " + std::to_string(n) + " ETAJE", {0.0f, 4.6f, h + 0.3f});
    // The uid is read back from the node, so it follows the name the node really carries.
    world.home_points.push_back(
        {engine::NodeRef<engine::Node3D>(top), Variant{{"id", "tower_high"}, {"uid", top->name}}});
    return top;
}

} // namespace QNV14Architecture
