// QNVisual — the kit's caches, primitives, rods, labels, colliders and creature rigs.
#include "game/geometry/visual.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <unordered_map>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/scene_tree.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/shapes.h"
#include "engine/scene3d/surface_builder.h"
#include "game/core/localization.h"
#include "game/player/avatar.h"
#include "game/ui/v46_loading.h"

namespace QNVisual {

namespace {

using MaterialKey = std::tuple<float, float, float, float, float, float>;

// Process-wide: materials and meshes are resources, shared by every tree. Materials are dropped at every
// era load; the primitive meshes live as long as the process.
struct Caches {
    std::map<MaterialKey, std::shared_ptr<engine::StandardMaterial>> materials;
    std::unordered_map<std::string, std::shared_ptr<engine::Mesh>> meshes;
};

// The caches are built on the first call, so their use does not depend on the order in which
// static objects are initialised.
Caches& caches() {
    static Caches c;
    return c;
}

// Falls back to the current tree because parts are often added to a parent that is not itself in a
// tree yet. The answer can still be null, so callers test it before use.
engine::SceneTree* tree_of(const engine::Node* node) {
    if (node != nullptr && node->get_tree() != nullptr) {
        return node->get_tree();
    }
    return engine::SceneTree::current();
}

// Box, sphere, cylinder and cone are one unit across and high, so a node's scale is directly the
// part's size. A scale of 0.5 on the sphere of radius 0.5 gives a ball 0.5 wide, not one of radius
// 0.5. The cone's tip is at +Y, which the rotations in the builders below rely on. An unknown kind
// gives null.
std::shared_ptr<engine::Mesh> make_shape(const std::string& kind) {
    if (kind == "box") {
        return engine::Mesh::box(glm::vec3(1.0f));
    }
    if (kind == "sphere") {
        return engine::Mesh::sphere(0.5f, 1.0f, 20, 12);
    }
    if (kind == "cylinder") {
        return engine::Mesh::cylinder(0.5f, 0.5f, 1.0f, 14, 1, true, true);
    }
    if (kind == "cone") {
        return engine::Mesh::cylinder(0.0f, 0.5f, 1.0f, 14, 1, true, true);
    }
    if (kind == "torus") {
        return engine::Mesh::torus(0.86f, 1.0f, 28, 6);
    }
    if (kind == "roof") {
        return engine::Mesh::prism(glm::vec3(1.0f), 0.5f);
    }
    if (kind == "rock") {
        return organic_rock();
    }
    return nullptr;
}

constexpr float PI = glm::pi<float>();

engine::Node3D* pivot(engine::Node* parent, const glm::vec3& position, std::string name) {
    auto* p = parent->add_new<engine::Node3D>(std::move(name));
    p->set_position(position);
    return p;
}

engine::Color hex(std::string_view code) {
    return engine::Color::hex(code);
}

void build_robot(engine::Node3D* root, CreatureRig& out) {
    QNAvatar::form(root, {{0.74f, 0.22f, 0.20f}, {1.01f, 0.42f, 0.32f}, {1.55f, 0.46f, 0.33f}, {1.72f, 0.28f, 0.25f}},
                   "#879da3");
    ball(root, {0.0f, 1.18f, -0.31f}, {0.72f, 0.48f, 0.14f}, hex("#b1c4c6"));
    ball(root, {0.0f, 2.0f, 0.0f}, {0.68f, 0.50f, 0.59f}, hex("#485e69"));
    mesh(root, "sphere", {0.0f, 2.02f, -0.34f}, {0.52f, 0.23f, 0.12f}, hex("#54dce9"), 1.4f);
    mesh(root, "sphere", {0.0f, 1.4f, -0.29f}, glm::vec3(0.23f), hex("#68e2ed"), 1.3f);
    // The two passes mirror x: -1 builds the left part and 1 the right one.
    for (const float s : {-1.0f, 1.0f}) {
        ball(root, {0.48f * s, 1.52f, 0.0f}, {0.23f, 0.24f, 0.33f}, hex("#c0cdd0"));
        segment(root, {0.52f * s, 1.43f, 0.0f}, {0.69f * s, 0.85f, -0.12f}, 0.17f, hex("#687c82"));
        ball(root, {0.69f * s, 0.8f, -0.12f}, {0.24f, 0.18f, 0.24f}, hex("#b8c5c6"));
    }
    for (const float s : {-1.0f, 1.0f}) {
        // The pivot sits at hip height and the leg's parts hang below it at negative y, so turning
        // the pivot swings the whole leg from the hip. The foot's lowest point is 0.9 - 0.77 -
        // 0.095 = 0.035, just above the ground.
        auto* leg = pivot(root, {0.25f * s, 0.9f, 0.0f}, s < 0 ? "LegL" : "LegR");
        ball(leg, {0.0f, -0.37f, 0.0f}, {0.30f, 0.72f, 0.34f}, hex("#456278"));
        ball(leg, {0.0f, -0.77f, -0.1f}, {0.36f, 0.19f, 0.55f}, hex("#b5cbd2"));
        out.legs.emplace_back(leg);
    }
}

// A wing membrane: two triangles drawn from both sides with a private copy of the colour material, so that
// the shared one keeps culling its back faces.
void membrane(engine::Node3D* wing, float s) {
    engine::SurfaceBuilder sb;
    const glm::vec3 root(0.0f);
    const glm::vec3 tip(2.35f * s, 0.45f, 0.25f);
    const glm::vec3 trail(1.5f * s, -0.1f, 1.55f);
    const glm::vec3 inner(0.0f, 0.0f, 0.9f);
    // The triangles root-tip-trail and root-trail-inner share the edge from root to trail.
    // Mirroring x with s reverses their winding, so with back faces culled the two wings would
    // show opposite sides.
    for (const glm::vec3& p : {root, tip, trail, root, trail, inner}) {
        sb.add_vertex(p);
    }
    sb.generate_normals();
    auto node = std::make_unique<engine::MeshInstance3D>("Membrane");
    node->mesh = sb.commit();
    auto two_sided = mat(hex("#d38b52"))->copy();
    two_sided->cull_mode = engine::CullMode::Disabled;
    node->material_override = two_sided;
    wing->add(std::move(node));
}

// Builds a body facing -Z, with the head at negative z and the tail at positive z. The kind picks
// the colour, the stance and the extras; a kind that matches none of the names gets the default
// green and stands on two legs.
void build_beast(engine::Node3D* root, const std::string& kind, CreatureRig& out) {
    const bool quad = kind == "triceratops" || kind == "dragon";
    engine::Color c = hex("#6b9554");
    if (kind == "trex") {
        c = hex("#667e4d");
    } else if (kind == "triceratops") {
        c = hex("#7c9b8c");
    } else if (kind == "dragon") {
        c = hex("#b85f44");
    }
    ball(root, {0.0f, 1.02f, 0.12f}, {quad ? 1.3f : 0.83f, 0.91f, 1.5f}, c);
    segment(root, {0.0f, 1.25f, -0.3f}, {0.0f, 1.82f, -0.85f}, 0.47f, c);
    ball(root, {0.0f, 1.77f, -0.96f}, {0.55f, 0.47f, 0.86f}, c.lightened(0.12f));
    ball(root, {0.0f, 1.64f, -1.33f}, {0.50f, 0.18f, 0.70f}, c.lightened(0.10f));
    // The hinge is at the back of the mouth and the jaw reaches forward from it. The fangs below
    // are its children, so they move with it when it turns.
    auto* jaw = pivot(root, {0.0f, 1.52f, -1.06f}, "Jaw");
    ball(jaw, {0.0f, -0.06f, -0.28f}, {0.43f, 0.16f, 0.68f}, c.darkened(0.34f));
    out.jaw = jaw;
    for (const float s : {-1.0f, 1.0f}) {
        ball(root, {0.262f * s, 1.89f, -1.09f}, {0.07f, 0.09f, 0.11f}, hex("#f5dd77"));
        ball(root, {0.292f * s, 1.89f, -1.12f}, {0.026f, 0.065f, 0.037f}, hex("#152b2b"));
    }
    for (const float s : {-1.0f, 1.0f}) {
        for (int t = 0; t < 3; ++t) {
            auto* fang = mesh(jaw, "cone", {0.24f * s, -0.01f, -0.12f - 0.18f * static_cast<float>(t)},
                              {0.07f, 0.20f, 0.07f}, hex("#eee6c8"));
            // Half a turn about Z points the cone's tip down instead of up.
            fang->set_rotation({0.0f, 0.0f, PI});
        }
    }
    // Four-legged kinds get a rear and a front position on each side, the others one. The rig's
    // legs therefore come as left rear, left front, right rear, right front, or just left, right.
    // Both left legs of a four-legged body are given the name LegL, so the list's order, not the
    // name, tells them apart.
    const std::vector<float> leg_z = quad ? std::vector<float>{0.60f, -0.45f} : std::vector<float>{0.22f};
    for (const float s : {-1.0f, 1.0f}) {
        for (const float z : leg_z) {
            auto* leg = pivot(root, {(quad ? 0.49f : 0.33f) * s, 0.9f, z}, s < 0 ? "LegL" : "LegR");
            // Thigh and shin meet at the same knee point (0, -0.43, 0.2); moving one end without
            // the other opens a gap.
            segment(leg, glm::vec3(0.0f), {0.0f, -0.43f, 0.2f}, 0.24f, c);
            segment(leg, {0.0f, -0.43f, 0.2f}, {0.0f, -0.77f, -0.03f}, 0.14f, c);
            ball(leg, {0.0f, -0.79f, -0.16f}, {0.25f, 0.16f, 0.47f}, c);
            for (const float x : {-0.115f, 0.115f}) {
                auto* claw = mesh(leg, "cone", {x, -0.79f, -0.41f}, {0.09f, 0.18f, 0.10f}, hex("#d0c4a1"));
                // About 86 degrees back around X lays the cone nearly flat, its tip pointing
                // forward along -Z and very slightly up.
                claw->set_rotation({-0.48f * PI, 0.0f, 0.0f});
            }
            out.legs.emplace_back(leg);
        }
    }
    // The short arms hang directly on the root and are not entered in the rig, unlike the legs.
    if (!quad) {
        for (const float s : {-1.0f, 1.0f}) {
            segment(root, {0.33f * s, 1.4f, -0.4f}, {0.4f * s, 1.04f, -0.77f}, 0.14f, c);
        }
    }
    // Both tail pieces are cones tapering towards their second point. The second starts at z 1.42,
    // before the first ends at 1.45, so the wide base of one covers the thin tip of the other.
    segment(root, {0.0f, 1.08f, 0.64f}, {0.0f, 0.92f, 1.45f}, 0.43f, c, true);
    segment(root, {0.0f, 0.92f, 1.42f}, {0.0f, 0.74f, 2.4f}, 0.23f, c, true);
    // The ridge of six spikes follows the back downwards to the tail: from y 1.58, z -0.28 for the
    // first to y 1.255, z 1.42 for the last.
    for (int i = 0; i < 6; ++i) {
        const float f = static_cast<float>(i);
        mesh(root, "cone", {0.0f, 1.58f - 0.065f * f, -0.28f + 0.34f * f}, {0.16f, 0.22f, 0.18f}, c.darkened(0.25f));
    }
    for (const float s : {-1.0f, 1.0f}) {
        for (int i = 0; i < 3; ++i) {
            ball(root, {0.47f * s, 1.15f, 0.08f + 0.4f * static_cast<float>(i)}, {0.10f, 0.08f, 0.24f},
                 c.darkened(0.18f));
        }
    }
    if (kind == "triceratops") {
        ball(root, {0.0f, 1.75f, -0.63f}, {1.13f, 1.07f, 0.20f}, c.darkened(0.13f));
        for (const float s : {-1.0f, 1.0f}) {
            segment(root, {0.25f * s, 1.98f, -1.0f}, {0.33f * s, 2.14f, -1.8f}, 0.17f, hex("#e8d9b2"), true);
        }
        segment(root, {0.0f, 1.85f, -1.42f}, {0.0f, 2.11f, -1.6f}, 0.14f, hex("#e8d9b2"), true);
    }
    if (kind == "dragon") {
        for (const float s : {-1.0f, 1.0f}) {
            // The membrane and the rod along its front edge are both in the pivot's space and flap
            // together. The rod ends at the same (2.35 * s, 0.45, 0.25) as the membrane's tip, so
            // the two must be changed together. The horns belong to the root and stay still.
            auto* wing = pivot(root, {0.42f * s, 1.53f, 0.0f}, s < 0 ? "WingL" : "WingR");
            out.wings.emplace_back(wing);
            membrane(wing, s);
            segment(wing, glm::vec3(0.0f), {2.35f * s, 0.45f, 0.25f}, 0.1f, c);
            segment(root, {0.21f * s, 1.98f, -0.8f}, {0.38f * s, 2.45f, -0.53f}, 0.2f, hex("#e6cd9a"), true);
        }
    }
}

} // namespace

// Returns one shared material for equal arguments, so changing the result changes every mesh that
// uses it; take a copy first, as membrane does.
std::shared_ptr<engine::StandardMaterial> mat(const engine::Color& color, float glow, float alpha) {
    auto& materials = caches().materials;
    // The colour's own alpha is part of the key although the albedo takes the separate alpha
    // argument instead. Two colours that differ only in their alpha thus get two materials. Floats
    // are compared exactly, so a slightly different shade is a new entry as well.
    const MaterialKey key{color.r, color.g, color.b, color.a, glow, alpha};
    if (const auto it = materials.find(key); it != materials.end()) {
        return it->second;
    }
    auto m = std::make_shared<engine::StandardMaterial>();
    m->albedo_color = color.with_alpha(alpha);
    m->roughness = 0.85f;
    if (glow > 0.0f) {
        m->emission_enabled = true;
        m->emission = color;
        m->emission_energy_multiplier = glow;
    }
    // See-through materials are drawn unlit and from both sides, so the far wall of a closed shape
    // shows through the near one.
    if (alpha < 1.0f) {
        m->transparency = engine::Transparency::Alpha;
        m->unshaded = true;
        m->cull_mode = engine::CullMode::Disabled;
    }
    materials.emplace(key, m);
    return m;
}

std::shared_ptr<engine::Mesh> shape(const std::string& kind) {
    auto& meshes = caches().meshes;
    if (const auto it = meshes.find(kind); it != meshes.end()) {
        return it->second;
    }
    // A null for an unknown kind is cached too, so the next request for it returns null from the
    // map without trying again.
    auto m = make_shape(kind);
    meshes.emplace(kind, m);
    return m;
}

engine::MeshInstance3D* mesh(engine::Node* parent, const std::string& kind, const glm::vec3& position,
                             const glm::vec3& size, const engine::Color& color, float glow, float alpha) {
    if (parent == nullptr) {
        return nullptr;
    }
    // Long synchronous builders would freeze the loading screen; each new mesh gives it a chance to redraw.
    if (engine::SceneTree* tree = tree_of(parent)) {
        if (auto* loading = tree->find<V46Loading>(); loading != nullptr && loading->loading_era) {
            loading->pulse();
        }
    }
    auto node = std::make_unique<engine::MeshInstance3D>();
    node->mesh = shape(kind);
    node->material_override = mat(color, glow, alpha);
    node->set_position(position);
    node->set_scale(size);
    // The parent takes ownership here; the returned pointer is only valid while the node exists.
    auto* raw = parent->add(std::move(node));
    // Glowing and see-through parts cast no shadow, such as the robot's visor with its glow of
    // 1.4.
    if (alpha < 1.0f || glow > 0.0f) {
        raw->cast_shadow = engine::ShadowCasting::Off;
    }
    return raw;
}

engine::MeshInstance3D* box(engine::Node* parent, const glm::vec3& position, const glm::vec3& size,
                            const engine::Color& color, float glow) {
    return mesh(parent, "box", position, size, color, glow);
}

engine::MeshInstance3D* ball(engine::Node* parent, const glm::vec3& position, const glm::vec3& size,
                             const engine::Color& color, float glow) {
    return mesh(parent, "sphere", position, size, color, glow);
}

// Stretches a unit cylinder or cone between two points: centred halfway, scaled to the distance
// along Y, then turned. Since the shape's radius is 0.5, r ends up as the rod's full width, not
// its radius. A cone has its base at a and its tip at b, so the order of the ends matters.
engine::MeshInstance3D* segment(engine::Node* parent, const glm::vec3& a, const glm::vec3& b, float r,
                                const engine::Color& color, bool cone) {
    const glm::vec3 delta = b - a;
    const float length = glm::length(delta);
    auto* node = mesh(parent, cone ? "cone" : "cylinder", (a + b) * 0.5f, {r, length, r}, color);
    // Written as a negated comparison so that a NaN length also stops here, before the division.
    if (node == nullptr || !(length > 1e-6f)) {
        return node; // coinciding ends: a rod of no length, unturned
    }
    const glm::vec3 d = delta / length;
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    // Close to vertical the cross product with the up axis nearly vanishes and gives no dependable
    // axis, so within about 2.6 degrees the rod is left upright, or flipped when it points down,
    // which matters for a cone. Otherwise, for a thigh from (0, 0, 0) to (0, -0.43, 0.2), d.y is
    // about -0.907 and the rod turns about 155 degrees around +X.
    if (std::abs(d.y) < 0.999f) {
        // The shortest arc from the up axis onto the rod's direction.
        node->set_quaternion(
            glm::angleAxis(std::acos(std::clamp(d.y, -1.0f, 1.0f)), glm::normalize(glm::cross(up, d))));
    } else if (d.y < 0.0f) {
        node->set_rotation({0.0f, 0.0f, PI});
    }
    return node;
}

engine::StaticBody3D* collider(engine::Node* parent, const glm::vec3& position, const glm::vec3& size) {
    if (parent == nullptr) {
        return nullptr;
    }
    auto body = std::make_unique<engine::StaticBody3D>("Collider");
    body->set_position(position);
    // The size goes into the box shape itself, not into the node's scale as it does in mesh.
    body->add_new<engine::CollisionShape3D>("Shape", std::make_shared<engine::BoxShape3D>(size));
    return parent->add(std::move(body));
}

engine::Label3D* label(engine::Node* parent, const std::string& text, const glm::vec3& position,
                       const engine::Color& color, int font_size) {
    if (parent == nullptr) {
        return nullptr;
    }
    auto node = std::make_unique<engine::Label3D>("Label");
    // The text is set on the node directly as well, so the label still reads correctly when the
    // tree has no Localization.
    node->text = text;
    node->font_size = font_size;
    node->pixel_size = 0.011f;
    node->modulate = color;
    node->outline_size = 7;
    node->billboard = engine::BillboardMode::Enabled;
    node->visibility_range_end = 40.0f;
    node->set_position(position);
    auto* added = parent->add(std::move(node));
    // The translator remembers the source text and re-renders the label when the language changes.
    const engine::SceneTree* tree = tree_of(parent);
    if (auto* localization = engine::find<Localization>(tree)) {
        localization->set_text(added, text);
    }
    return added;
}

AvatarModel explorer(engine::Node* parent, bool npc) {
    return QNAvatar::create(parent, npc, false);
}

// Returns handles to parts that the tree owns. A null parent gives an empty rig, and only some
// kinds fill every part: the robot has no jaw or wings, and only the dragon has wings. Anything
// but "robot" is built as a beast.
CreatureRig creature(engine::Node* parent, const std::string& kind) {
    CreatureRig out;
    if (parent == nullptr) {
        return out;
    }
    auto* root = parent->add_new<engine::Node3D>("Creature");
    out.rig = root;
    if (kind == "robot") {
        build_robot(root, out);
    } else {
        build_beast(root, kind, out);
    }
    return out;
}

// Pushes the points of a sphere in or out along their own direction. The bump depends on position
// alone, so corners shared by neighbouring triangles move together and the surface stays closed,
// and each call gives the same rock.
std::shared_ptr<engine::Mesh> organic_rock() {
    // This pointer has to outlive the loops below, because arrays refers into the mesh it holds.
    const auto base = engine::Mesh::sphere(0.5f, 1.0f, 16, 9);
    const engine::MeshArrays& arrays = base->surface(0).arrays;
    engine::SurfaceBuilder sb;
    sb.set_smooth_group(0);
    auto emit = [&](const glm::vec3& corner) {
        // The sphere's seam repeats its first column with rounding noise (and -0); snapping makes the two
        // columns one, so the merge joins them and the rock has no visible seam.
        const glm::vec3 v = glm::round(corner * 1e5f) / 1e5f + glm::vec3(0.0f);
        // The two waves add at most 0.13 + 0.07, so the factor stays between 0.8 and 1.2 and the
        // radius between 0.4 and 0.6. At the top point (0, 0.5, 0) the first wave is zero and the
        // second gives about 0.053, so that point rises to about 0.526.
        const float bump = 1.0f + 0.13f * std::sin(13.0f * v.x + 7.0f * v.z) * std::cos(11.0f * v.y) +
                           0.07f * std::sin(15.0f * v.z - 8.0f * v.y);
        // The texture position comes from the point before the bump: u runs once around the Y
        // axis, w from 0 at the top to 1 at the bottom. The point (0.5, 0, 0) gets (0.5, 0.5). The
        // clamp keeps rounding from pushing acos outside its range, which would give NaN.
        const float u = std::atan2(v.z, v.x) / glm::two_pi<float>() + 0.5f;
        const float w = std::acos(std::clamp(2.0f * v.y, -1.0f, 1.0f)) / PI;
        sb.set_uv({u, w});
        sb.add_vertex(v * bump);
    };
    if (arrays.indexed()) {
        for (const uint32_t i : arrays.indices) {
            emit(arrays.positions[i]);
        }
    } else {
        for (const glm::vec3& v : arrays.positions) {
            emit(v);
        }
    }
    // Equal corners are merged before the normals are computed, so the normals are worked out on
    // the joined surface.
    sb.index();
    sb.generate_normals();
    return sb.commit();
}

void clear_cache() {
    // Only the cache's references go. Nodes that hold a material keep it alive, but a later mat
    // call with the same arguments makes a new object, so old and new parts no longer share one.
    caches().materials.clear();
}

size_t material_count() {
    return caches().materials.size();
}
size_t mesh_count() {
    // Counts a cached null for an unknown kind as well.
    return caches().meshes.size();
}

} // namespace QNVisual
