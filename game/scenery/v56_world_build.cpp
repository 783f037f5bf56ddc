// QNV56World — the Castle of the Watch and the Medieval road's treads, paving and signs.
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/core/scene_tree.h"
#include "engine/core/variant.h"
#include "engine/image/color.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/shapes.h"
#include "engine/physics/static_body_3d.h"
#include "engine/scene3d/label_3d.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/surface_builder.h"
#include "game/geometry/v11_buildings.h"
#include "game/geometry/v14_architecture.h"
#include "game/geometry/v14_materials.h"
#include "game/geometry/visual.h"
#include "game/quests/v29_quests.h"
#include "game/scenery/v56_world.h"
#include "game/world/terrain.h"
#include "game/world/terrain_state.h"
#include "game/world/v17_access.h"
#include "game/world/world.h"

namespace QNV56World {

namespace {

using engine::Color;

// Assembles era 1's castle and its approach road out of blocks, storeys, ramps and stairs that
// other modules supply. Control starts in build, which runs castle, the quest markers and road,
// then stores the route as zone meta. Castle parts are placed in the castle root's own coordinates
// with the courtyard floor at y = 0, while the road takes world coordinates from ROUTE. Storeys
// have to exist before open_stair_landings runs, because it finds landings by the size of the
// children already present.
const Color PALE = Color::hex("d4d2cb");
const Color TOWER = Color::hex("b9b6ad");
const Color WOOD = Color::hex("6b4a2b");
const Color BANNER = Color::hex("2f4f9a");
const Color EMBLEM = Color::hex("e0b84a");
const Color PAVING_GREY = Color::hex("c8c8c4");
const Color SIGN = Color::hex("f0e6c8");

constexpr float PAVING_WIDTH = 4.4f;
constexpr float PAVING_PIECE = 0.65f;
constexpr float PAVING_LIFT = 0.075f;
// Texture advance per piece, whatever the piece's real length, so v grows with the piece count and
// not with metres.
constexpr float PAVING_V = 0.24f;
constexpr float WALL_HEIGHT = 6.4f;

glm::vec3 fv(const glm::dvec3& p) {
    return glm::vec3(p);
}

engine::MeshInstance3D* masonry(engine::Node* parent, const glm::vec3& centre, const glm::vec3& size,
                                bool collision = true) {
    return QNV14Architecture::block(parent, centre, size, "medieval_stone", PALE, collision);
}

// The triangle a, b, c facing up.
void up_triangle(engine::SurfaceBuilder& sb, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
                 const std::array<glm::vec2, 3>& uv) {
    // The sign of y tells which way a, b, c wind. When it is negative, b and c swap places so that
    // the face still points up; the uv is picked with the same index and stays with its corner.
    const glm::vec3 n = glm::cross(b - a, c - a);
    sb.set_normal(glm::vec3(0.0f, 1.0f, 0.0f));
    const bool front = n.y >= 0.0f;
    const std::array<int, 3> order = front ? std::array<int, 3>{0, 1, 2} : std::array<int, 3>{0, 2, 1};
    const std::array<glm::vec3, 3> p{a, b, c};
    for (const int k : order) {
        sb.set_uv(uv[static_cast<size_t>(k)]);
        sb.add_vertex(p[static_cast<size_t>(k)]);
    }
}

bool near(float a, float b) {
    return std::abs(a - b) < 0.01f;
}

// A landing is known only by its dimensions, each within 1 cm. If the staircase is ever built in
// another size, nothing matches and its landings stay untrimmed.
bool sized(const glm::vec3& s, float depth) {
    return near(s.x, 5.15f) && near(s.y, 0.18f) && near(s.z, depth);
}

// The landing of that depth trimmed: its new depth and centre.
struct Trim {
    float depth;
    float to;
    // An absolute centre in the coordinates of the node's parent, not an offset.
    float z;
};
constexpr Trim TRIMS[2] = {{1.8f, 0.3f, -3.0f}, {2.0f, 0.75f, 3.1f}};

const Trim* trim_of(const glm::vec3& size) {
    for (const Trim& t : TRIMS) {
        if (sized(size, t.depth)) {
            return &t;
        }
    }
    return nullptr;
}

void place_trimmed(engine::Node3D* node, const Trim& t) {
    glm::vec3 p = node->position();
    // Mesh and body both go through this step, which keeps the visible landing and its collider
    // together.
    node->set_position({p.x, p.y - 0.02f, t.z});
}

void trim_collider(engine::StaticBody3D* body) {
    for (const auto& child : body->get_children()) {
        auto* shape = dynamic_cast<engine::CollisionShape3D*>(child.get());
        auto box = shape != nullptr ? std::dynamic_pointer_cast<engine::BoxShape3D>(shape->get_shape()) : nullptr;
        const Trim* t = box != nullptr ? trim_of(box->get_size()) : nullptr;
        if (t != nullptr) {
            const glm::vec3 s = box->get_size();
            // A new box replaces the old one instead of resizing it, so any other holder of the
            // shared shape keeps its size. The body is moved, not the shape inside it.
            shape->set_shape(std::make_shared<engine::BoxShape3D>(glm::vec3{s.x, s.y, t->to}));
            place_trimmed(body, *t);
            return;
        }
    }
}

engine::Label3D* sign(engine::Node* parent, const char* text, const glm::vec3& at, int size, float range = 0.0f) {
    engine::Label3D* label = QNVisual::label(parent, text, at, SIGN, size);
    if (label != nullptr && range > 0.0f) {
        label->visibility_range_end = range;
    }
    return label;
}

// Positions are multiples of the half size less 0.3: with half 4.2 the factor is 3.9, so {-0.6,
// 1.0} lands at x = -2.34, z = 3.9. A block 0.85 high centred 0.43 above top starts 5 mm over it.
void merlons(engine::Node3D* tower, float half, float top) {
    constexpr std::array<glm::vec2, 6> AT{
        {{-0.6f, 1.0f}, {0.6f, 1.0f}, {1.0f, 0.0f}, {-1.0f, 0.0f}, {0.0f, -1.0f}, {0.6f, -1.0f}}};
    for (const glm::vec2& a : AT) {
        masonry(tower, {a.x * (half - 0.3f), top + 0.43f, a.y * (half - 0.3f)}, {0.55f, 0.85f, 0.9f}, false);
    }
}

void corner_tower(engine::Node3D* root, float x, float z) {
    auto* tower = root->add_new<engine::Node3D>("WatchTower");
    tower->set_position({x, 0.0f, z});
    QNV11Buildings::levels(tower, 3, 4.2f, TOWER, true, true);
    // Has to follow levels, since only landings that are already children of the tower can be
    // trimmed.
    open_stair_landings(tower);
    QNV11Buildings::ramp(tower, {0.0f, -0.19f, 6.2f}, {0.0f, 0.14f, 3.4f}, 2.6f, TOWER, true);
    merlons(tower, 4.2f, 3.0f * QNV11Buildings::FLOOR + 0.2f);
}

// A pitched roof: a prism of the size along z, its ridge on top, colliding along its triangles.
void pitched_roof(engine::Node3D* parent, const glm::vec3& centre, const glm::vec3& size) {
    const float hx = size.x / 2.0f;
    const float hy = size.y / 2.0f;
    const float hz = size.z / 2.0f;
    const std::array<glm::vec3, 3> front{glm::vec3{-hx, -hy, hz}, glm::vec3{hx, -hy, hz}, glm::vec3{0.0f, hy, hz}};
    // Two slopes of two triangles and two gables of one make 18 vertices; the underside gets no
    // face.
    std::vector<glm::vec3> faces;
    const auto back = [&](const glm::vec3& p) { return glm::vec3{p.x, p.y, -hz}; };
    const auto quad = [&](const glm::vec3& a, const glm::vec3& b) {
        // The corner order decides the normals computed below. As passed here they point outward;
        // swapping a and b would turn a slope inside out.
        faces.insert(faces.end(), {a, b, back(b), a, back(b), back(a)});
    };
    quad(front[0], front[2]);
    quad(front[2], front[1]);
    faces.insert(faces.end(), {front[0], front[1], front[2], back(front[0]), back(front[2]), back(front[1])});
    engine::SurfaceBuilder sb;
    sb.set_smooth_group(-1);
    for (size_t i = 0; i < faces.size(); i += 3) {
        const glm::vec3 n = glm::normalize(glm::cross(faces[i + 1] - faces[i], faces[i + 2] - faces[i]));
        for (size_t k = 0; k < 3; ++k) {
            sb.set_normal(n);
            sb.set_uv({faces[i + k].x + faces[i + k].z, faces[i + k].y});
            sb.add_vertex(faces[i + k]);
        }
    }
    auto* roof = parent->add_new<engine::MeshInstance3D>("KeepRoof");
    roof->mesh = sb.commit();
    roof->material_override = QNV14Materials::get_mat("brick", Color::hex("8a4a3a"));
    roof->set_position(centre);
    auto* body = roof->add_new<engine::StaticBody3D>("KeepRoofCollision");
    // Mesh and collider use the same vertices, so they agree exactly, and as a child of the roof
    // the body follows its position.
    body->add_new<engine::CollisionShape3D>("Shape", std::make_shared<engine::ConcavePolygonShape3D>(faces));
}

void keep(engine::Node3D* root) {
    auto* node = root->add_new<engine::Node3D>("WatchKeep");
    node->set_position({0.0f, 0.04f, -8.0f});
    QNV11Buildings::levels(node, 2, 7.5f, TOWER, true, true);
    open_stair_landings(node);
    QNV11Buildings::ramp(node, {0.0f, -0.19f, 9.5f}, {0.0f, 0.14f, 6.5f}, 2.6f, TOWER, true);
    // Centred at y = 8.0 and 3 m high, the roof spans 6.5 to 9.5; across x it covers -7.2 to 3.8,
    // off the keep's centre.
    pitched_roof(node, {-1.7f, 8.0f, 0.0f}, {11.0f, 3.0f, 15.5f});
    QNV14Architecture::furniture(node, {-4.0f, 0.15f, -3.0f}, "bookshelf");
    QNV14Architecture::furniture(node, {-3.0f, 0.15f, 3.0f}, "table");
}

void rack(engine::Node3D* root, float x) {
    // The centre height is half of 1.36, so the single collider stands on y = 0 and fills the
    // whole frame, gaps between the posts included.
    const glm::vec3 at{x, 0.68f, 8.0f};
    QNVisual::collider(root, at, {4.0f, 1.36f, 1.2f});
    QNVisual::box(root, at + glm::vec3{0.0f, -0.62f, 0.0f}, {4.0f, 0.12f, 1.2f}, WOOD);
    QNVisual::box(root, at + glm::vec3{0.0f, 0.6f, 0.0f}, {4.0f, 0.12f, 0.2f}, WOOD);
    for (const float px : {-1.8f, 0.0f, 1.8f}) {
        QNVisual::box(root, at + glm::vec3{px, 0.0f, 0.0f}, {0.14f, 1.36f, 0.14f}, WOOD.darkened(0.1f));
    }
}

void dressing(engine::Node3D* root) {
    rack(root, -12.0f);
    rack(root, 12.0f);
    for (const float x : {-4.6f, 4.6f}) {
        // The gate wall's outer face is at z = 23.325. The banner starts at 23.37 and the emblem
        // at 23.43, the banner's own front, so neither sinks into what is behind it.
        QNVisual::box(root, {x, 4.2f, 23.4f}, {1.4f, 2.8f, 0.06f}, BANNER);
        QNVisual::box(root, {x, 4.5f, 23.45f}, {0.6f, 0.6f, 0.04f}, EMBLEM, 0.3f);
    }
    QNV14Architecture::fountain(root, {0.0f, 0.0f, 11.0f}, "medieval_stone");
}

void curtain(engine::Node3D* root) {
    const float y = WALL_HEIGHT / 2.0f;
    for (const float s : {-1.0f, 1.0f}) {
        masonry(root, {s * 21.0f, y, 0.0f}, {0.65f, WALL_HEIGHT, 31.5f});
        // Each piece covers x from 3.0 to 13.8, which leaves a 6 m gateway and ends where a corner
        // tower of half size 4.2 at x = 18 begins.
        masonry(root, {s * 8.4f, y, 23.0f}, {10.8f, WALL_HEIGHT, 0.65f});
    }
    masonry(root, {0.0f, y, -23.0f}, {27.6f, WALL_HEIGHT, 0.65f});
    // Closes the gateway from y = 4.7 up to the wall top at 6.4, so the passage below is 4.7 m
    // high.
    masonry(root, {0.0f, 5.55f, 23.0f}, {6.0f, 1.7f, 0.7f});
}

void castle(QNWorld& w) {
    engine::Node3D* root = QNV14Architecture::root(w, "V56CastleOfTheWatch", fv(CASTLE));
    if (root == nullptr) {
        return;
    }
    root->set_meta("v32_permanent_shell", true);
    // Half the thickness below zero puts the slab's top at y = 0, the level the walls stand on.
    masonry(root, {0.0f, -0.17f, 0.0f}, {42.0f, 0.34f, 46.0f});
    // The stairs reach out to z = 28, within the 29 m half depth that reserved keeps clear;
    // anything placed further out needs that rectangle enlarged.
    QNV17Access::stairs(root, {0.0f, -0.19f, 28.0f}, {0.0f, 0.03f, 19.0f}, 3.6f, true, 2.0f);
    curtain(root);
    for (const float x : {-18.0f, 18.0f}) {
        for (const float z : {-20.0f, 20.0f}) {
            corner_tower(root, x, z);
        }
    }
    keep(root);
    dressing(root);
    sign(root, CASTLE_SIGN, {0.0f, 8.4f, 24.0f}, 28);
}

void road(QNWorld& w) {
    auto* node = w.zone->add_new<engine::Node3D>("V56MountainCastleApproach");
    constexpr glm::vec3 DOWN{0.0f, -0.05f, 0.0f};
    for (size_t i = 0; i + 1 < ROUTE.size(); ++i) {
        const glm::vec3 a = fv(ROUTE[i]) + DOWN;
        const glm::vec3 b = fv(ROUTE[i + 1]) + DOWN;
        // Six points give five segments, and only the last, from the plateau to the doorway, comes
        // here. It is narrower, has no paving strip, and ends 0.11 m above its route point, at
        // 13.31.
        if (i + 2 == ROUTE.size()) {
            QNV17Access::stairs(node, a, b + glm::vec3{0.0f, 0.16f, 0.0f}, 2.8f, true, 4.0f);
        } else {
            QNV17Access::stairs(node, a, b, 4.4f, false, 4.0f);
            grounded_paving(node, a, b);
        }
        // The slab's top is level with b. At 4.6 m square it is a little wider than the 4.4 m
        // strips and covers the corner where two of them meet at a turn.
        QNVisual::box(node, b + glm::vec3{0.0f, -0.06f, 0.0f}, {4.6f, 0.12f, 4.6f}, PAVING_GREY);
    }
    sign(node, ROAD_SIGN, fv(ROUTE[0]) + glm::vec3{0.0f, 2.5f, 0.0f}, 22, 30.0f);
}

} // namespace

engine::Variant route_points() {
    engine::Variant points = engine::Variant::array();
    for (const glm::dvec3& p : ROUTE) {
        points.push_back(engine::from_vec3(fv(p)));
    }
    return points;
}

engine::MeshInstance3D* grounded_paving(engine::Node3D* parent, const glm::vec3& a, const glm::vec3& b) {
    engine::SceneTree* tree = parent != nullptr ? parent->get_tree() : nullptr;
    const glm::vec2 along{b.x - a.x, b.z - a.z};
    // Points that share x and z are refused too, because a zero direction cannot be normalized.
    if (tree == nullptr || glm::length(along) <= 0.0f) {
        return nullptr;
    }
    QNTerrainState& terrain = tree->service<QNTerrainState>();
    const glm::vec2 dir = glm::normalize(along);
    const glm::vec2 side = glm::vec2{-dir.y, dir.x} * (PAVING_WIDTH / 2.0f);
    // Counted along the slope: a level 20 m stretch gives ceil(30.77) = 31 pieces of about 0.645
    // m. The minimum of one keeps the division in corner valid.
    const int n = std::max(1, static_cast<int>(std::ceil(glm::length(b - a) / PAVING_PIECE)));
    const auto corner = [&](int k, float s) {
        const glm::vec2 q = glm::vec2{a.x, a.z} + along * (static_cast<float>(k) / static_cast<float>(n)) + side * s;
        // The heights of a and b are not used here. The same x and z sample the terrain and become
        // vertex coordinates, so the parent has to stand unrotated at the world origin.
        return glm::vec3{q.x, static_cast<float>(QNTerrain::surface_height(terrain, q.x, q.y)) + PAVING_LIFT, q.y};
    };
    engine::SurfaceBuilder sb;
    sb.set_smooth_group(-1);
    for (int k = 0; k < n; ++k) {
        const float v0 = PAVING_V * static_cast<float>(k);
        const float v1 = v0 + PAVING_V;
        // The far corners of one piece are computed exactly like the near corners of the next, so
        // the strip has no gaps.
        const glm::vec3 l0 = corner(k, -1.0f), r0 = corner(k, 1.0f), l1 = corner(k + 1, -1.0f),
                        r1 = corner(k + 1, 1.0f);
        up_triangle(sb, l0, r0, r1, {glm::vec2{0.0f, v0}, glm::vec2{1.0f, v0}, glm::vec2{1.0f, v1}});
        up_triangle(sb, l0, r1, l1, {glm::vec2{0.0f, v0}, glm::vec2{1.0f, v1}, glm::vec2{0.0f, v1}});
    }
    auto* mesh = parent->add_new<engine::MeshInstance3D>("V56ContinuousGroundedPaving");
    mesh->mesh = sb.commit();
    mesh->material_override = QNV14Materials::get_mat("paving", PAVING_GREY);
    mesh->cast_shadow = engine::ShadowCasting::Off;
    return mesh;
}

void open_stair_landings(engine::Node3D* root) {
    if (root == nullptr) {
        return;
    }
    // Only direct children are visited. A landing's mesh and its body are separate siblings, and
    // each is trimmed by its own branch.
    for (const auto& child : root->get_children()) {
        if (auto* body = dynamic_cast<engine::StaticBody3D*>(child.get())) {
            trim_collider(body);
        } else if (auto* mesh = dynamic_cast<engine::MeshInstance3D*>(child.get())) {
            // The mesh's scale is read as its size in metres, which holds for a unit box.
            if (const Trim* t = trim_of(mesh->scale()); t != nullptr) {
                const glm::vec3 s = mesh->scale();
                mesh->set_scale({s.x, s.y, t->to});
                place_trimmed(mesh, *t);
            }
        }
    }
}

void build(QNWorld& w) {
    // Both the road and the route meta are attached to the zone, so without one nothing is built.
    // A repeated call adds another approach node to the same zone.
    if (w.zone == nullptr) {
        return;
    }
    castle(w);
    QNV29Quests::markers(w, "castle");
    road(w);
    w.zone->set_meta(ROUTE_META, route_points());
}

} // namespace QNV56World
