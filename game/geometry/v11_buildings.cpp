// QNV11Buildings — walking surfaces, railings, storey stacks, the pyramids and the placeable modules.
#include "game/geometry/v11_buildings.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>

#include "engine/core/scene_tree.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/physics_space.h"
#include "engine/physics/shapes.h"
#include "engine/physics/static_body_3d.h"
#include "game/core/eras.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/v26_maps.h"
#include "game/geometry/materials.h"
#include "game/geometry/v14_materials.h"
#include "game/geometry/visual.h"
#include "game/player/player.h"
#include "game/scenery/v11_caves.h"
#include "game/scenery/v56_medieval.h"
#include "game/world/terrain.h"
#include "game/world/waters.h"
#include "game/world/world.h"

namespace QNV11Buildings {

namespace {

using engine::Color;

// The stone tile of the atlas the walls wear, and its scale in world space.
constexpr int WALL_TILE = 8;
constexpr float WALL_UV = 0.45f;
// A stack taller than this is no building any caller makes; the bound keeps a wild count cheap.
constexpr int64_t MAX_STOREYS = 64;
// The placeable area: the map's playable half-extents less a 5 m margin (325 by 309).
constexpr float MODULE_LIMIT_X = static_cast<float>(QNTerrain::LIMIT_X) - 5.0f;
constexpr float MODULE_LIMIT_Z = static_cast<float>(QNTerrain::LIMIT_Z) - 5.0f;
// The arena pyramid's site, kept clear of modules.
constexpr float ARENA_X = 228.0f;
constexpr float ARENA_Z = -28.0f;
// Static world geometry (1) and creatures (3).
constexpr uint32_t FREE_VOLUME_MASK = 5;

// The axes of a slab laid from start to end: x to the right seen from start, y its normal, z along it.
// A vertical line has no side; x is then taken as the world's.
glm::mat3 along(const glm::vec3& start, const glm::vec3& end) {
    const glm::vec3 d = end - start;
    const float length = glm::length(d);
    // Coincident points have no direction; the z axis stands in, which avoids dividing by zero.
    const glm::vec3 f = length > 1e-6f ? d / length : glm::vec3(0.0f, 0.0f, 1.0f);
    glm::vec3 r{f.z, 0.0f, -f.x};
    r = glm::length(r) > 1e-6f ? glm::normalize(r) : glm::vec3(1.0f, 0.0f, 0.0f);
    // For any line that is not vertical this normal points upward, whichever way the line runs. A
    // level line along +z gives the identity; a direction of (0, 0.6, 0.8) gives the normal (0,
    // 0.8, -0.6).
    const glm::vec3 u = glm::normalize(glm::cross(f, r));
    return glm::mat3(r, u, f);
}

struct Ramp {
    engine::Node3D* node;
    engine::MeshInstance3D* mesh;
};

// Lays a 0.14 thick slab whose centre line joins start and end, so its upper face lies 0.07 above
// that line. From (0, 0, 0) to (0, 3, 4) the node sits at (0, 1.5, 2) and the slab is 5 long. The
// block is made under the turned node, so mesh and collider share the slope.
Ramp lay_ramp(engine::Node* parent, const glm::vec3& start, const glm::vec3& end, float width, const Color& colour,
              bool collision, const char* name = "Ramp") {
    if (parent == nullptr) {
        return {nullptr, nullptr};
    }
    auto* node = parent->add_new<engine::Node3D>(name);
    node->set_position((start + end) * 0.5f);
    node->set_basis(along(start, end));
    auto* mesh = block(node, glm::vec3(0.0f), {width, 0.14f, glm::distance(start, end)}, colour, collision);
    return {node, mesh};
}

// Accepts null because block and lay_ramp return a null mesh when nothing was built.
void paint(engine::MeshInstance3D* mesh, const std::shared_ptr<engine::ShaderMaterial>& material) {
    if (mesh != nullptr) {
        mesh->material_override = material;
    }
}

// A glazed pane, solid like the walls around it.
void glass(engine::Node* parent, const glm::vec3& centre, const glm::vec3& size, bool collision) {
    QNV14Materials::box(parent, centre, size, "glass", Color::white(), collision);
}

// The walls, pillars and glazing of storey k, its floor at y.
void storey_walls(engine::Node* parent, int64_t k, float y, float half, const Color& c, bool collision) {
    // Each side wall is layered by height above y: sill from 0 to 1.2, glass from 1.2 to 2.6,
    // lintel from 2.6 to 3.2. Changing one height means moving its neighbours too.
    for (const float sx : {-1.0f, 1.0f}) {
        const float x = sx * half;
        block(parent, {x, y + 0.6f, 0.0f}, {0.35f, 1.2f, 2.0f * half}, c, collision);
        block(parent, {x, y + 2.9f, 0.0f}, {0.35f, 0.6f, 2.0f * half}, c, collision);
        for (const float z : {-half, 0.0f, half}) {
            block(parent, {x, y + 1.6f, z}, {0.45f, 3.2f, 0.45f}, c, collision);
        }
        glass(parent, {x, y + 1.9f, 0.0f}, {0.12f, 1.4f, 2.0f * half - 0.5f}, collision);
    }
    for (const float sz : {-1.0f, 1.0f}) {
        const float z = sz * half;
        for (const float sx : {-1.0f, 1.0f}) {
            // The two pieces run from 1.7 out to half, leaving a bay 3.4 wide in the middle. With
            // half 6.5 each is 4.8 wide, centred at 4.1. The lintel is 3.5 wide so that it
            // overlaps both.
            block(parent, {sx * (half + 1.7f) / 2.0f, y + 1.6f, z}, {half - 1.7f, 3.2f, 0.35f}, c, collision);
        }
        block(parent, {0.0f, y + 3.0f, z}, {3.5f, 0.4f, 0.35f}, c, collision);
        // The ground storey keeps its doorways; above it the bays are windows.
        if (k > 0) {
            block(parent, {0.0f, y + 0.6f, z}, {3.5f, 1.2f, 0.35f}, c, collision);
            glass(parent, {0.0f, y + 1.95f, z}, {3.35f, 1.5f, 0.14f}, collision);
        }
    }
}

void parapet(engine::Node* parent, float h, float half, const Color& c, bool collision) {
    for (const float s : {-1.0f, 1.0f}) {
        block(parent, {s * half, h + 0.55f, 0.0f}, {0.4f, 1.1f, 2.0f * half}, c, collision);
        block(parent, {0.0f, h + 0.55f, s * half}, {2.0f * half, 1.1f, 0.4f}, c, collision);
    }
    const int m = static_cast<int>(std::floor(half));
    // Merlons are 1 wide at a spacing of 2, so gaps equal merlons. Half 6.5 gives m = 6 and places
    // them at -5, -3, -1, 1, 3 and 5; the front and back rows then drop -1 and 1.
    for (int j = -m + 1; j < m; j += 2) {
        const auto fj = static_cast<float>(j);
        for (const float s : {-1.0f, 1.0f}) {
            block(parent, {s * half, h + 0.65f, fj}, {0.6f, 1.1f, 1.0f}, c, collision);
            // None over the doorway bays.
            if (std::abs(j) > 2) {
                block(parent, {fj, h + 0.65f, s * half}, {1.0f, 1.1f, 0.6f}, c, collision);
            }
        }
    }
}

// The local player stands on era 1's world map, where storey stacks are built medieval.
bool medieval(const engine::Node* parent) {
    const Game* game = parent != nullptr ? game_context::game_of(*parent) : nullptr;
    if (game == nullptr) {
        game = engine::find<Game>();
    }
    // Without a game the answer is false, and levels builds its own storeys.
    return game != nullptr && QNV26Maps::local_key(*game) == "world" && eras::current(game->state) == 1;
}

// Here half is half the side of the base and rise is the height of one tier.
struct Pyramid {
    float half;
    float rise;
    Color colour;
};

void tier(engine::Node* parent, const Pyramid& p, int k, bool aztec, bool collision) {
    // Each tier steps in by 2 on every side. Over six tiers the aztec base of 18 shrinks to 8 and
    // the classic base of 14 to 4, both above the cut-off.
    const float r = p.half - 2.0f * static_cast<float>(k);
    if (r < 3.0f) {
        return;
    }
    const float y = static_cast<float>(k) * p.rise;
    const float mid = y + p.rise / 2.0f;
    // The terrace slab is 0.2 thick, so this centre puts its upper face level with the foot of the
    // next tier.
    const float top = y + p.rise - 0.1f;
    const Color& c = p.colour;
    const Color terrace = c.lightened(0.1f);
    for (const float s : {-1.0f, 1.0f}) {
        block(parent, {s * r, mid, 0.0f}, {0.6f, p.rise, 2.0f * r}, c, collision);
        for (const float sx : {-1.0f, 1.0f}) {
            // These pieces start 1.8 from the middle, leaving a doorway 3.6 wide that the block
            // further down fills on closed faces.
            block(parent, {sx * (r + 1.8f) / 2.0f, mid, s * r}, {r - 1.8f, p.rise, 0.6f}, c, collision);
        }
        // Doorways stay open on the lowest tier, on the front of tier 1 (classic) or of every tier (aztec).
        const bool open_front = s > 0.0f && (aztec || k == 1);
        if (k > 0 && !open_front) {
            block(parent, {0.0f, mid, s * r}, {3.6f, p.rise, 0.6f}, c, collision);
        }
        // On the classic pyramid's tier 5 the left terrace is left out, because the last ramp
        // climbs there at x = -3 and the slab would cover it.
        if (aztec || k != 5 || s > 0.0f) {
            block(parent, {s * (r - 1.0f), top, 0.0f}, {2.6f, 0.2f, 2.0f * r}, terrace, collision);
        }
        if (s > 0.0f && (aztec || k <= 1)) {
            for (const float sx : {-1.0f, 1.0f}) {
                // Each half runs from 2.7 to r - 2, which keeps a gap 5.4 wide in the front
                // terrace. On the aztec pyramid the 4.8 wide outer stair passes through it on
                // every tier.
                block(parent, {sx * (r + 0.7f) / 2.0f, top, r - 1.0f}, {r - 4.7f, 0.2f, 2.6f}, terrace, collision);
            }
        } else {
            block(parent, {0.0f, top, s * (r - 1.0f)}, {std::max(1.0f, 2.0f * r - 4.0f), 0.2f, 2.6f}, terrace,
                  collision);
        }
    }
}

void aztec_access(engine::Node* parent, const Color& c, bool collision) {
    const glm::vec3 start{0.0f, 0.13f, 20.0f};
    const glm::vec3 end{0.0f, 9.7f, 6.9f};
    ramp(parent, start, end, 4.8f, c.lightened(0.15f), collision);
    for (const float s : {-1.0f, 1.0f}) {
        const glm::vec3 side{s * 2.34f, 0.0f, 0.0f};
        railing(parent, start + side, end + side, c, collision);
    }
    // The 48 treads are looks only and carry no collider; bodies walk on the ramp beneath. They
    // lie about 0.28 apart in depth and are 0.32 deep, so no gap shows between them.
    for (int j = 0; j <= 47; ++j) {
        const glm::vec3 at = start + (end - start) * (static_cast<float>(j) / 47.0f);
        block(parent, at + glm::vec3(0.0f, 0.03f, 0.0f), {4.8f, 0.10f, 0.32f}, c.lightened(0.17f), false);
    }
}

void classic_access(engine::Node* parent, const Color& c, bool collision) {
    // An inner stack of three storeys without a parapet forms the core. The ramp below starts at
    // 9.72 and leads on to the summit at 12.6.
    levels(parent, 3, 5.2f, c.darkened(0.15f), collision, false);
    for (const float sx : {-1.0f, 1.0f}) {
        for (const float sz : {-1.0f, 1.0f}) {
            // These walls and the cross walls below divide the ground tier's space around the core
            // into rooms.
            block(parent, {sx * 9.8f, 1.5f, sz * 8.8f}, {0.3f, 3.0f, 6.0f}, c, collision);
        }
        block(parent, {sx * 8.8f, 1.5f, 0.0f}, {4.0f, 3.0f, 0.3f}, c, collision);
    }
    const glm::vec3 start{-3.0f, 9.72f, 3.0f};
    const glm::vec3 end{-3.0f, 12.7f, -3.0f};
    ramp(parent, start, end, 1.9f, c, collision);
    for (const float s : {-1.0f, 1.0f}) {
        const glm::vec3 side{s * 0.9f, 0.0f, 0.0f};
        railing(parent, start + side, end + side, c, collision);
    }
}

// The footprint of the module turned by the rotation: x and z swap on odd quarter turns.
glm::vec3 turned(std::string_view id, int64_t rotation) {
    const glm::vec3 size = bounds(id);
    // The test is for non-zero rather than for 1, because a negative odd rotation leaves a
    // remainder of -1.
    return rotation % 2 != 0 ? glm::vec3(size.z, size.y, size.x) : size;
}

double flat(const glm::vec3& a, const glm::vec3& b) {
    return std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.z) - b.z);
}

// The nine ground samples lie on firm, even, dry ground, and the position stands at its level.
bool ground_fits(engine::SceneTree& tree, const glm::vec3& p, const glm::vec3& size) {
    QNTerrainState& terrain = tree.service<QNTerrainState>();
    double high = -1e30;
    double low = 1e30;
    // Samples lie at 0.46 of the size from the centre, just inside the edges: a side of 13 is
    // sampled at -5.98, 0 and 5.98.
    for (const double fx : {-0.46, 0.0, 0.46}) {
        for (const double fz : {-0.46, 0.0, 0.46}) {
            const double x = p.x + fx * size.x;
            const double z = p.z + fz * size.z;
            const double h = QNTerrain::surface_height(terrain, x, z);
            // The finite test is needed on its own, since NaN would pass the comparison. Ground
            // must also stand at least 0.35 above the water at that point.
            if (!std::isfinite(h) || h < QNWaters::water_level(tree, {x, h, z}) + 0.35) {
                return false;
            }
            high = std::max(high, h);
            low = std::min(low, h);
        }
    }
    // With samples from 2.0 to 2.4 the spread of 0.4 passes and p.y may lie from 2.35 to 2.7. The
    // spread limit of 0.55 guarantees that this range is never empty.
    return high - low <= 0.55 && p.y >= high - 0.05 && p.y <= low + 0.7;
}

bool volume_free(QNWorld& world, const glm::vec3& p, const glm::vec3& size) {
    engine::PhysicsSpace* space = engine::service<engine::PhysicsSpace>(world);
    // Without a physics space there is nothing to query, and the volume counts as free.
    if (space == nullptr) {
        return true;
    }
    engine::ShapeQuery query;
    // The box is slightly smaller than the footprint, so a neighbour that merely touches is no
    // hit. With the lift below, its underside is 0.25 above p.y, clear of the ground that
    // ground_fits accepted at its samples.
    query.shape = std::make_shared<engine::BoxShape3D>(glm::vec3(size.x - 0.15f, size.y - 0.1f, size.z - 0.15f));
    query.transform.origin = p + glm::vec3(0.0f, size.y / 2.0f + 0.20f, 0.0f);
    query.collision_mask = FREE_VOLUME_MASK;
    return space->intersect_shape(query, 1).empty();
}

bool overlaps_structure(const QNWorld& world, const glm::vec3& p, const glm::vec3& size) {
    return std::any_of(world.structures.begin(), world.structures.end(), [&](const StructureEntry& entry) {
        const engine::Node3D* node = entry.node.get();
        // An entry whose node has been freed no longer occupies its place.
        if (node == nullptr) {
            return false;
        }
        const glm::vec3 other =
            QNWorld::bounds(engine::text_field(entry.data, "id"), engine::int_field(entry.data, "rotation"));
        const glm::vec3 q = node->position();
        // Height is ignored, so one module cannot stand on another. The strict comparison lets
        // edges touch: two footprints 13 wide may stand exactly 13 apart.
        return std::abs(q.x - p.x) < (size.x + other.x) / 2.0f && std::abs(q.z - p.z) < (size.z + other.z) / 2.0f;
    });
}

// A box that walks block: tall, standing on the scanned node's ground storey, and thinner than a tower.
bool ground_wall(const glm::vec3& size, const glm::vec3& local) {
    // A storey's sill, 1.2 tall with its foot at 0, counts; its side lintel, only 0.6 tall, and
    // the 0.18 floor slabs do not, so ways under and over them stay open.
    return size.y >= 0.7f && local.y - size.y / 2.0f < 1.9f && std::min(size.x, size.z) < 1.0f;
}

void mark_body(QNWorld& world, const engine::StaticBody3D& body, const engine::Transform3D& to_scanned) {
    const glm::mat3 axes = body.global_transform().basis;
    // Normalising removes any scale and leaves pure directions for the extents below.
    const glm::vec3 a = glm::normalize(axes[0]);
    const glm::vec3 c = glm::normalize(axes[2]);
    for (const auto& child : body.get_children()) {
        const auto* shape = dynamic_cast<const engine::CollisionShape3D*>(child.get());
        const auto* box =
            shape != nullptr ? dynamic_cast<const engine::BoxShape3D*>(shape->get_shape().get()) : nullptr;
        if (box == nullptr) {
            continue;
        }
        const glm::vec3 size = box->get_size();
        const glm::vec3 at = shape->global_position();
        if (ground_wall(size, to_scanned.xform(at))) {
            // The marked area is the axis-aligned rectangle around the turned box. A wall of 0.35
            // by 13 turned a quarter becomes 13 by 0.35; at 45 degrees it becomes about 9.4 by
            // 9.4, more than the wall itself covers.
            world.mark_nav(at, {std::abs(a.x) * size.x + std::abs(c.x) * size.z, size.y,
                                std::abs(a.z) * size.x + std::abs(c.z) * size.z});
        }
    }
}

void scan(QNWorld& world, const engine::Node3D& scanned) {
    // Heights are judged in the frame of the node being scanned. Each nested node is scanned with
    // its own inverse, so its contents are measured from its own origin.
    const engine::Transform3D to_scanned = scanned.global_transform().affine_inverse();
    for (const auto& child : scanned.get_children()) {
        // The static body test comes first, and a body is not searched for further nodes; only its
        // direct shapes are marked.
        if (const auto* body = dynamic_cast<const engine::StaticBody3D*>(child.get())) {
            mark_body(world, *body, to_scanned);
        } else if (const auto* node = dynamic_cast<const engine::Node3D*>(child.get())) {
            scan(world, *node);
        }
    }
}

} // namespace

// The basic piece of everything built here: a tinted stone box given by its centre, not its foot.
// The collider is added to the parent with the same centre and size, so it follows the parent's
// transform. Where no mesh is made, no collider is made either.
engine::MeshInstance3D* block(engine::Node* parent, const glm::vec3& centre, const glm::vec3& size, const Color& colour,
                              bool collision) {
    engine::MeshInstance3D* mesh = QNVisual::box(parent, centre, size, colour);
    if (mesh == nullptr) {
        return nullptr;
    }
    QNMaterials::apply(mesh, WALL_TILE, colour, WALL_UV, true);
    if (collision) {
        QNVisual::collider(parent, centre, size);
    }
    return mesh;
}

engine::Node3D* ramp(engine::Node* parent, const glm::vec3& start, const glm::vec3& end, float width,
                     const Color& colour, bool collision) {
    return lay_ramp(parent, start, end, width, colour, collision).node;
}

// Builds upright posts, two sloping rails and, if asked, one guard collider between two foot
// points. The returned node holds only the posts; guard and rails are its siblings under parent,
// so moving or freeing that node leaves them in place.
engine::Node3D* railing(engine::Node* parent, const glm::vec3& start, const glm::vec3& end, const Color& colour,
                        bool collision) {
    if (parent == nullptr) {
        return nullptr;
    }
    const glm::vec3 d = end - start;
    const float h = std::hypot(d.x, d.z);
    const glm::vec3 mid = (start + end) * 0.5f;
    auto* posts = parent->add_new<engine::Node3D>("SafetyRailing");
    posts->set_position(mid);
    // The posts' node is turned about the vertical only, which keeps the posts plumb on a slope;
    // the climb goes into each post's own height instead.
    posts->set_rotation({0.0f, std::atan2(d.x, d.z), 0.0f});
    if (collision) {
        // One thin wall along the slope guards the whole railing.
        auto* guard = parent->add_new<engine::Node3D>("RailingGuard");
        guard->set_position(mid + glm::vec3(0.0f, 0.60f, 0.0f));
        guard->set_basis(along(start, end));
        QNVisual::collider(guard, glm::vec3(0.0f), {0.15f, 1.18f, glm::length(d) + 0.1f});
    }
    const auto material = QNV14Materials::get_mat("paint", colour.darkened(0.30f));
    // Rounding up keeps post spacing at 1.15 or less: a run of 5.68 gives n = 5, six posts 1.136
    // apart. The minimum of 1 keeps the division below valid when the rail has no horizontal
    // length.
    const int n = std::max(1, static_cast<int>(std::ceil(h / 1.15f)));
    for (int i = 0; i <= n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n);
        paint(
            block(posts, {0.0f, -d.y / 2.0f + t * d.y + 0.65f, -h / 2.0f + t * h}, {0.16f, 1.3f, 0.16f}, colour, false),
            material);
    }
    const glm::vec3 top{0.0f, 1.23f, 0.0f};
    // At 1.23 the 0.14 thick handrail ends at 1.30 on the level, flush with the post tops.
    paint(lay_ramp(parent, start + top, end + top, 0.18f, colour, false, "Handrail").mesh, material);
    const glm::vec3 middle{0.0f, 0.65f, 0.0f};
    paint(lay_ramp(parent, start + middle, end + middle, 0.10f, colour, false, "MiddleRail").mesh, material);
    return posts;
}

// Lays a floor in four pieces around a stairwell 5.4 wide and 7.5 deep centred on well_x. With
// half 6.5 and well_x 3.4, the left piece spans -6.5 to 0.7, the right one 6.1 to 6.5, and the end
// pieces are 2.75 deep.
void floor_open(engine::Node* parent, float y, float half, float well_x, const Color& colour, bool collision) {
    const auto piece = [&](const glm::vec3& centre, const glm::vec3& size) {
        // A stack too narrow for its well leaves the missing piece out.
        if (size.x > 0.0f && size.z > 0.0f) {
            block(parent, centre, size, colour, collision);
        }
    };
    piece({(-half + well_x - 2.7f) / 2.0f, y, 0.0f}, {well_x - 2.7f + half, 0.18f, 2.0f * half});
    piece({(well_x + 2.7f + half) / 2.0f, y, 0.0f}, {half - well_x - 2.7f, 0.18f, 2.0f * half});
    for (const float s : {-1.0f, 1.0f}) {
        piece({well_x, y, s * (half + 3.75f) / 2.0f}, {5.4f, 0.18f, half - 3.75f});
    }
}

// Two flights of ten 0.16 steps climb 3.2 in all. The first goes up on the left towards -z to a
// landing at y + 1.6; the second returns on the right towards +z to the landing at y + 3.2. The
// dimensions must fit the well cut by floor_open.
void staircase(engine::Node* parent, float y, float well_x, const Color& colour, bool collision, float width) {
    const Color rail = colour.darkened(0.22f);
    const float offset = width / 2.0f - 0.04f;
    for (const float s : {-1.0f, 1.0f}) {
        const float x = well_x + s * 1.25f;
        const float base = s < 0.0f ? y : y + 1.6f;
        for (int k = 0; k < 10; ++k) {
            const float top = base + 0.16f * static_cast<float>(k + 1);
            const float z = -s * (2.7f - 0.54f * static_cast<float>(k));
            // Treads are 0.57 deep at a spacing of 0.54, so they overlap slightly, and they have
            // no collider.
            block(parent, {x, top - 0.09f, z}, {width - 0.03f, 0.18f, 0.57f}, colour, false);
        }
        // The player walks on the slope under the treads.
        const glm::vec3 start{x, base, -s * 2.98f};
        const glm::vec3 end{x, base + 1.6f, s * 2.7f};
        ramp(parent, start, end, width, colour, collision);
        const glm::vec3 outer{s * offset, 0.0f, 0.0f};
        railing(parent, start + outer, end + outer, rail, collision);
        // The inner rail stops short of both turns, so a body turning on a landing never meets it.
        const auto at_depth = [&](float z) {
            // Finds the slope's height at a given depth, so the shortened rail stays parallel to
            // the flight.
            const float t = (z - start.z) / (end.z - start.z);
            return glm::vec3(x - s * offset, start.y + t * (end.y - start.y), z);
        };
        railing(parent, at_depth(-s * 2.2f), at_depth(s * 2.2f), rail, false);
    }
    block(parent, {well_x, y + 1.6f, -2.875f}, {5.15f, 0.18f, 1.8f}, colour, collision);
    block(parent, {well_x, y + 3.2f, 3.1f}, {5.15f, 0.18f, 2.0f}, colour, collision);
    railing(parent, {well_x - 2.32f, y + 1.6f, -3.52f}, {well_x + 2.32f, y + 1.6f, -3.52f}, colour, collision);
    // These rails guard the long sides of the well on the upper floor and the one after them
    // closes its -z end. The +z end stays open as the way off the stair.
    for (const float s : {-1.0f, 1.0f}) {
        railing(parent, {well_x + s * 2.34f, y + 3.2f, -3.55f}, {well_x + s * 2.34f, y + 3.2f, 2.65f}, colour,
                collision);
    }
    railing(parent, {well_x - 2.34f, y + 3.2f, -3.57f}, {well_x + 2.34f, y + 3.2f, -3.57f}, colour, collision);
}

void levels(engine::Node* root, int64_t count, float half, const Color& colour, bool collision, bool roof) {
    if (root == nullptr) {
        return;
    }
    if (medieval(root)) {
        // The medieval builder takes over the whole stack and receives the count as given, before
        // the clamp below.
        QNV56Medieval::levels(root, count, half, colour, collision, roof);
        return;
    }
    // A negative count becomes 0, which still lays the ground slab and, with roof set, a parapet
    // around it.
    count = std::clamp<int64_t>(count, 0, MAX_STOREYS);
    // The well keeps to the right side: its edge at well_x + 2.7 leaves a strip of floor 0.4 wide
    // before the wall.
    const float well_x = half - 3.1f;
    block(root, {0.0f, 0.02f, 0.0f}, {2.0f * half, 0.22f, 2.0f * half}, colour, collision);
    for (int64_t k = 0; k < count; ++k) {
        const float y = FLOOR * static_cast<float>(k);
        storey_walls(root, k, y, half, colour, collision);
        // This floor is also the storey's ceiling. The topmost one has a well too, so the last
        // stair comes out on the roof.
        floor_open(root, y + FLOOR, half, well_x, colour.lightened(0.10f), collision);
        staircase(root, y + 0.12f, well_x, colour.lightened(0.17f), collision, 2.2f);
        if (k > 0) {
            block(root, {-half + 2.0f, y + 0.5f, -half + 2.0f}, {1.5f, 1.0f, 1.5f}, colour.darkened(0.15f), collision);
        }
    }
    if (roof) {
        parapet(root, FLOOR * static_cast<float>(count), half, colour, collision);
    }
    // Records the clamped number of storeys, not the number asked for.
    root->set_meta("v11_floors", count);
}

void pyramid(engine::Node* parent, bool collision, bool aztec) {
    if (parent == nullptr) {
        return;
    }
    const Pyramid p = aztec ? Pyramid{18.0f, 1.6f, Color::hex("817350")} : Pyramid{14.0f, 2.1f, Color::hex("ab9870")};
    for (int k = 0; k < 6; ++k) {
        tier(parent, p, k, aztec, collision);
    }
    block(parent, {0.0f, 0.04f, 0.0f}, {2.0f * p.half, 0.2f, 2.0f * p.half}, p.colour, collision);
    const Color summit = p.colour.lightened(0.12f);
    if (aztec) {
        // The summit is laid in three pieces. This one ends at z = 6.6 and the two below fill the
        // front corners, leaving a notch 5.4 wide where the outer stair arrives at z = 6.9.
        block(parent, {0.0f, 9.52f, -0.7f}, {16.0f, 0.18f, 14.6f}, summit, collision);
        for (const float s : {-1.0f, 1.0f}) {
            block(parent, {s * 5.35f, 9.52f, 7.3f}, {5.3f, 0.18f, 1.4f}, summit, collision);
        }
        aztec_access(parent, p.colour, collision);
    } else {
        // The slab covers x from -2 to 4 only; the strip left of it stays open for the ramp at x =
        // -3.
        block(parent, {1.0f, 12.52f, 0.0f}, {6.0f, 0.18f, 8.0f}, summit, collision);
        classic_access(parent, p.colour, collision);
    }
}

void make(engine::Node3D* root, std::string_view id, bool collision) {
    if (root == nullptr) {
        return;
    }
    if (id == "castle5") {
        levels(root, 5, 10.3f, Color::hex("939b94"), collision, true);
        for (const float x : {-9.0f, 9.0f}) {
            for (const float z : {-9.0f, 9.0f}) {
                block(root, {x, 8.0f, z}, {1.6f, 16.0f, 1.6f}, Color::hex("666f69"), collision);
                // The cone spans 16 to 18, so it sits exactly on its tower of 16.
                QNVisual::mesh(root, "cone", {x, 17.0f, z}, {2.8f, 2.0f, 2.8f}, Color::hex("865044"));
            }
        }
    } else if (id == "pyramid_rooms") {
        pyramid(root, collision);
    } else {
        // Any other id gets this four-storey tower rather than an error.
        levels(root, 4, 6.5f, Color::hex("7c8d91"), collision, true);
    }
}

bool placement(QNWorld& world, std::string_view id, const glm::vec3& p, int64_t rotation) {
    engine::SceneTree* tree = world.get_tree();
    // Non-finite coordinates are refused first, because NaN would slip through the comparisons
    // below.
    if (tree == nullptr || !std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
        return false;
    }
    const glm::vec3 size = turned(id, rotation);
    // The whole footprint must fit, not just its centre: a side of 13 allows x up to 318.5.
    if (std::abs(p.x) + size.x / 2.0f > MODULE_LIMIT_X || std::abs(p.z) + size.z / 2.0f > MODULE_LIMIT_Z) {
        return false;
    }
    // The player must be clear of the module by 1 beyond half its longer side, 7.5 for a side of
    // 13. The distance is horizontal, so standing above or below does not help.
    if (const QNPlayer* body = world.player.get();
        body != nullptr && flat(body->global_position(), p) < std::max(size.x, size.z) / 2.0f + 1.0f) {
        return false;
    }
    const Game* game = game_context::game_of(world);
    const int era = game != nullptr ? eras::current(game->state) : 0;
    if (QNV11Caves::reserve_position(era, p) || flat(p, {ARENA_X, 0.0f, ARENA_Z}) < size.x / 2.0f + 24.0f) {
        return false;
    }
    // The checks run left to right and stop at the first failure, so the physics query is made
    // only for ground that fits.
    return ground_fits(*tree, p, size) && volume_free(world, p, size) && !overlaps_structure(world, p, size);
}

// Call this once the module stands in its final place, since walls are marked at their world
// positions. A null or non-3D root marks nothing.
void mark_ground_walls(QNWorld& world, engine::Node* module_root) {
    if (const auto* root = dynamic_cast<const engine::Node3D*>(module_root)) {
        scan(world, *root);
    }
}

} // namespace QNV11Buildings
