// QNV61GearVisuals — the faceted kit, the palettes, the shared material, the design cache and the dressing of
// figures and weapon sockets.
#include "game/player/v61_gear_visuals.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <tuple>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "engine/core/log.h"
#include "game/items/v15_equipment_look.h"
#include "game/player/v61_gear_designs.h"

namespace QNV61GearVisuals {

namespace {

using D = QNV61GearDesigns::Element;
using QNV61GearDesigns::Mirror;
using QNV61GearDesigns::Paint;
using QNV61GearDesigns::Shape;

constexpr float PLATE_SIDE_DARKER = 0.12f;
constexpr float CRYSTAL_LOWER_DARKER = 0.15f;
constexpr float LINE_WIDTH_FILIGREE = 0.009f;
constexpr float TRIM_WIDTH = 0.012f;
constexpr float DIAMOND_WIDTH = 0.008f;
constexpr float DIAMOND_REACH = 0.04f;
// An arc is this many straight chords, so it comes to 24 triangles whatever its radius or sweep.
constexpr int ARC_STEPS = 12;

// The octagon of a plate, in units of its size, counter-clockwise seen from +z.
constexpr std::array<glm::vec2, 8> OCTAGON{
    {{-.36f, -.5f}, {.36f, -.5f}, {.5f, -.32f}, {.5f, .32f}, {.36f, .5f}, {-.36f, .5f}, {-.5f, .32f}, {-.5f, -.32f}}};

// The colours are hex strings that palette() parses anew on each call. A row is found by its
// position alone, so rows follow the rising tier levels.
struct Tier {
    const char* metal;
    const char* gold;
    const char* cloth;
    const char* gem;
};
// By LEVELS.
constexpr std::array<Tier, 5> TIERS{{{"cad5e6", "d9ac56", "202e68", "438cff"},
                                     {"8593c6", "d9ac56", "382364", "985aff"},
                                     {"30252b", "d9ac56", "68141c", "ff5d12"},
                                     {"1c314c", "d9ac56", "081025", "cb72ff"},
                                     {"e1c57d", "edd6a0", "eee2d1", "ffd36e"}}};
// Indexed just like TIERS, so both tables need one row for each tier in the same order.
constexpr std::array<Tier, 5> SIEGE{{{"35686d", "f5bf72", "173c49", "45ffe0"},
                                     {"4d4378", "f5bf72", "343056", "b484ff"},
                                     {"50343d", "f5bf72", "343056", "fc477e"},
                                     {"304c63", "f5bf72", "173c49", "b484ff"},
                                     {"8597a3", "f5bf72", "343056", "45ffe0"}}};

// The point at angle a (from +y toward +x) and radius r in the x-y plane about centre.
vec3 around(const vec3& centre, float a, float r) {
    // Sine goes to x and cosine to y, so angle 0 points up and a quarter turn points to +x. Star
    // points and arc angles both count from there.
    return centre + vec3(std::sin(a) * r, std::cos(a) * r, 0.0f);
}

std::shared_ptr<engine::Shader> shader() {
    std::string error;
    auto loaded = engine::Shader::load(std::string(SHADER), &error);
    if (!loaded) {
        engine::log_error(error);
        // If the file does not load, the error is logged and an empty surface function stands in,
        // so the gear still gets a material.
        loaded = engine::Shader::from_source(std::string(SHADER), "void surface(inout SurfaceData s) {}\n");
    }
    // Plates, ribbons and panels are single sheets: seen from behind as well.
    loaded->cull_mode = engine::CullMode::Disabled;
    return loaded;
}

// Gem falls through to the last return, where its alpha becomes GLOW_ALPHA; the other paints are
// returned as the palette has them.
Color colour_of(const Palette& p, Paint paint) {
    switch (paint) {
    case Paint::Metal:
        return p.metal;
    case Paint::Gold:
        return p.gold;
    case Paint::Cloth:
        return p.cloth;
    case Paint::Gem:
        break;
    }
    return p.gem.with_alpha(GLOW_ALPHA);
}

// draw_one mirrors anchor points, not finished vertices, so a plate or star keeps its winding on
// the -1 side. A Tri has all three corners mirrored, so its winding turns over there; the material
// draws both faces.
vec3 mirrored(const vec3& v, float s) {
    return {v.x * s, v.y, v.z};
}

// One element drawn once, its x mirrored by s and its spike or wing leaning toward lean.
void draw_one(Builder& b, const D& e, const Palette& p, const Color& colour, float s, float lean, int i) {
    // The step is added before mirroring, so repeats move outward on both sides. With at.x 0.1,
    // step.x 0.05 and i = 2, x is 0.2 for s = 1 and -0.2 for s = -1.
    const vec3 step = e.step * static_cast<float>(i);
    const vec3 at = mirrored(e.at + step, s);
    const vec3 to = mirrored(e.to + step, s);
    const float radius = e.radius + e.grow * static_cast<float>(i);
    switch (e.shape) {
    case Shape::Plate:
        plate(b, at, e.size, colour);
        break;
    case Shape::Line:
        line(b, at, to, e.width, colour);
        break;
    case Shape::Star:
        star(b, at, radius, colour);
        break;
    case Shape::Spike:
        spike(b, at, radius, colour, lean);
        break;
    case Shape::Filigree:
        filigree(b, at, e.size, colour, e.complexity);
        break;
    case Shape::Garment:
        // A garment takes cloth and gold straight from the palette, so the element's own paint has
        // no effect on it.
        garment(b, at, e.width, e.length, p.cloth, p.gold);
        break;
    case Shape::Crystal:
        crystal(b, at, e.size, colour);
        break;
    case Shape::Arc:
        arc(b, at, radius, e.from, e.until, e.width, colour);
        break;
    case Shape::Wing:
        wing(b, at, lean, colour);
        break;
    case Shape::Tri:
        tri(b, at, to, mirrored(e.third + step, s), colour);
        break;
    }
}

// Mirror::Each ignores the side passed in, so such elements are the same on both bones of a pair;
// only Mirror::Side elements tell the two apart. A repeat of 0 draws nothing.
void draw(Builder& b, const std::vector<D>& design, const Palette& p, float side) {
    for (const D& e : design) {
        const Color colour = colour_of(p, e.paint);
        for (int i = 0; i < e.repeat; ++i) {
            switch (e.mirror) {
            case Mirror::None:
                draw_one(b, e, p, colour, 1.0f, e.lean, i);
                break;
            case Mirror::Side:
                draw_one(b, e, p, colour, side, side, i);
                break;
            case Mirror::Each:
                draw_one(b, e, p, colour, -1.0f, -1.0f, i);
                draw_one(b, e, p, colour, 1.0f, 1.0f, i);
                break;
            }
        }
    }
}

// A blade taller than the hand can carry is scaled down about the grip; a uniform scale keeps the normals.
std::shared_ptr<engine::Mesh> fit_blade(std::shared_ptr<engine::Mesh> mesh) {
    // The height is that of the whole bounding box, including what lies below the grip at the
    // origin. A blade twice the limit has every position halved.
    const float height = mesh->aabb().size.y;
    if (height <= MAX_BLADE_HEIGHT) {
        return mesh;
    }
    // Only surface 0 is carried over, which is enough because build() commits one builder into one
    // mesh. The new mesh needs the shared material given again.
    engine::MeshArrays arrays = mesh->surface(0).arrays;
    for (vec3& p : arrays.positions) {
        p *= MAX_BLADE_HEIGHT / height;
    }
    return engine::Mesh::from_arrays(std::move(arrays), mat());
}

using Key = std::tuple<int64_t, std::string, int, bool>;

// Entries are never erased, so a mesh lives until the program ends and is shared by all nodes that
// show it; changing its vertices would change them all. There is no lock, so calls to make() must
// not overlap between threads.
std::map<Key, std::shared_ptr<engine::Mesh>>& cache() {
    static std::map<Key, std::shared_ptr<engine::Mesh>> meshes;
    return meshes;
}

// Expects a level already rounded by tier(), as make() passes it. Front and back go into the same
// builder, so a piece is one mesh on one node.
std::shared_ptr<engine::Mesh> build(std::string_view slot, int64_t level, int side, bool siege) {
    Builder b;
    const Palette p = palette(level, siege);
    draw(b, QNV61GearDesigns::front(slot, level), p, static_cast<float>(side));
    draw(b, QNV61GearDesigns::back(slot, level), p, static_cast<float>(side));
    // A slot with no elements stops here, before normals or a commit are asked of an empty
    // builder.
    if (b.vertex_count() == 0) {
        return nullptr;
    }
    b.generate_normals();
    std::shared_ptr<engine::Mesh> mesh = b.commit(mat());
    if (mesh && slot == "weapon") {
        mesh = fit_blade(std::move(mesh));
    }
    return mesh;
}

// Without a parent or a mesh no node is made. An earlier node of the same name is not looked for,
// so taking off old gear is up to the caller.
engine::MeshInstance3D* hang(engine::Node* parent, std::string name, std::shared_ptr<engine::Mesh> mesh) {
    if (parent == nullptr || !mesh) {
        return nullptr;
    }
    auto* node = parent->add_new<engine::MeshInstance3D>(std::move(name));
    node->mesh = std::move(mesh);
    node->visibility_range_end = VISIBLE_TO;
    node->cast_shadow = engine::ShadowCasting::Off;
    return node;
}

// Both bones of a pair, the first as the -1 side.
void attach_pair(const std::vector<engine::NodeRef<engine::Node3D>>& bones, std::string_view slot, int64_t level,
                 bool siege) {
    // A list with fewer than two bones dresses what it has, bones past the second are left alone,
    // and attach() skips a null one.
    for (size_t i = 0; i < bones.size() && i < 2; ++i) {
        attach(bones[i].get(), slot, level, i == 0 ? -1 : 1, siege);
    }
}

} // namespace

// Clamps first, then rounds to the nearest ten with halves going up: 54 gives 50, 55 gives 60, 40
// gives 50 and 95 gives 90.
int64_t tier(int64_t level) {
    const int64_t kept = std::clamp(level, LEVELS.front(), LEVELS.back());
    return (kept + 5) / 10 * 10;
}

Palette palette(int64_t level, bool siege) {
    // Level 74 becomes tier 70, and (70 - 50) / 10 picks row 2. The clamp in tier() keeps the
    // index inside the table for any level.
    const auto index = static_cast<size_t>((tier(level) - LEVELS.front()) / 10);
    const Tier& t = (siege ? SIEGE : TIERS)[index];
    return {Color::hex(t.metal), Color::hex(t.gold), Color::hex(t.cloth), Color::hex(t.gem)};
}

// Built on the first call and kept, so the shader is loaded once. All gear shares this one
// material, so a parameter set on it shows on every piece; differences between pieces must go in
// the vertex colours.
std::shared_ptr<engine::ShaderMaterial> mat() {
    static const auto material = std::make_shared<engine::ShaderMaterial>(shader());
    return material;
}

void vertex(Builder& b, const vec3& position, const Color& colour, const glm::vec2& uv) {
    // Colour and uv are set before the position because the builder gives its current values to
    // the vertex added next. Palette colours are converted to linear here, so callers pass them
    // unconverted.
    b.set_color(colour.linear());
    b.set_uv(uv);
    b.add_vertex(position);
}

// Each triangle brings three vertices of its own and shares none with its neighbours. The order of
// p, q and r sets both the winding and the uv, with r at the tip (0.5, 1).
void tri(Builder& b, const vec3& p, const vec3& q, const vec3& r, const Color& colour) {
    vertex(b, p, colour, {0.0f, 0.0f});
    vertex(b, q, colour, {1.0f, 0.0f});
    vertex(b, r, colour, {0.5f, 1.0f});
}

// The front faces -z. With size.z 0.1 the front rim lies at -0.05, its raised middle at -0.064 and
// the smaller rear face at +0.05, which gives bevelled sides. It takes 32 triangles.
void plate(Builder& b, const vec3& centre, const vec3& size, const Color& colour) {
    std::array<vec3, 8> front{};
    std::array<vec3, 8> rear{};
    for (size_t k = 0; k < OCTAGON.size(); ++k) {
        const glm::vec2 o = OCTAGON[k] * glm::vec2(size.x, size.y);
        front[k] = centre + vec3(o.x, o.y, -0.5f * size.z);
        rear[k] = centre + vec3(0.85f * o.x, 0.92f * o.y, 0.5f * size.z);
    }
    const vec3 raised = centre + vec3(0.0f, 0.0f, -0.64f * size.z);
    const vec3 flat = centre + vec3(0.0f, 0.0f, 0.5f * size.z);
    const Color sides = colour.darkened(PLATE_SIDE_DARKER);
    for (size_t k = 0; k < OCTAGON.size(); ++k) {
        const size_t n = (k + 1) % OCTAGON.size();
        // The front fan runs n to k and the rear fan k to n, so both wind counter-clockwise seen
        // from outside. Swapping one pair would turn that face's normals inward.
        tri(b, raised, front[n], front[k], colour);
        tri(b, flat, rear[k], rear[n], colour);
        tri(b, front[k], front[n], rear[n], sides);
        tri(b, front[k], rear[n], rear[k], sides);
    }
}

void line(Builder& b, const vec3& from, const vec3& to, float width, const Color& colour) {
    // The cross product with -z gives (-dy, dx, 0), so the ribbon lies flat to the front and its
    // width never runs in z.
    const vec3 across = glm::cross(to - from, vec3(0.0f, 0.0f, -1.0f));
    const float length = glm::length(across);
    // A line of no length, or one straight along z, has no direction across; it widens along x
    // instead of dividing by zero.
    const vec3 side = length > 1e-9f ? across / length * (0.5f * width) : vec3(0.5f * width, 0.0f, 0.0f);
    tri(b, from - side, from + side, to + side, colour);
    tri(b, from - side, to + side, to - side, colour);
}

void star(Builder& b, const vec3& centre, float radius, const Color& colour) {
    const Color glow = colour.with_alpha(GLOW_ALPHA);
    const vec3 middle = centre + vec3(0.0f, 0.0f, -0.32f * radius);
    constexpr int POINTS = 8;
    for (int i = 0; i < POINTS; ++i) {
        const auto point = [&](int k) {
            const float a = static_cast<float>(k) * glm::two_pi<float>() / POINTS;
            // Even points are long and odd ones short, giving four long rays along the axes.
            // Radius 0.1 gives 0.1 and 0.035. Point 8 falls on point 0 and closes the star.
            return around(centre, a, k % 2 == 0 ? radius : 0.35f * radius);
        };
        tri(b, middle, point(i), point(i + 1), glow);
    }
}

void spike(Builder& b, const vec3& base, float height, const Color& colour, float side) {
    const vec3 tip = base + vec3(side * 0.48f * height, height, -0.15f * height);
    constexpr float HALF = 0.035f;
    const std::array<vec3, 4> square{base + vec3(-HALF, 0, -HALF), base + vec3(HALF, 0, -HALF),
                                     base + vec3(HALF, 0, HALF), base + vec3(-HALF, 0, HALF)};
    for (size_t k = 0; k < square.size(); ++k) {
        tri(b, square[(k + 1) % square.size()], square[k], tip, colour);
    }
}

void filigree(Builder& b, const vec3& centre, const vec3& size, const Color& colour, int complexity) {
    // The floor of 1 avoids dividing by zero for a single row. Complexity 3 puts rows at -0.35, 0
    // and +0.35 of the height; complexity 1 leaves just the lowest.
    const float rows = static_cast<float>(std::max(1, complexity - 1));
    for (int i = 0; i < complexity; ++i) {
        const float y = centre.y - 0.35f * size.y + static_cast<float>(i) / rows * 0.7f * size.y;
        const vec3 left(centre.x - 0.4f * size.x, y, centre.z);
        const vec3 peak(centre.x, y + 0.12f * size.y, centre.z - 0.01f);
        const vec3 right(centre.x + 0.4f * size.x, y, centre.z);
        line(b, left, peak, LINE_WIDTH_FILIGREE, colour);
        line(b, peak, right, LINE_WIDTH_FILIGREE, colour);
    }
}

void garment(Builder& b, const vec3& top, float width, float length, const Color& cloth, const Color& gold) {
    const Color panel = cloth.with_alpha(CLOTH_ALPHA);
    const vec3 a = top + vec3(-width / 2.0f, 0.0f, 0.0f);
    const vec3 c = top + vec3(width / 2.0f, 0.0f, 0.0f);
    // The hem is narrower than the top and slanted. Width 0.4 and length 0.5 give a top from -0.2
    // to 0.2, and a hem from (-0.18, -0.5) to (0.12, -0.53).
    const vec3 d = top + vec3(-0.45f * width, -length, 0.08f);
    const vec3 e = top + vec3(0.30f * width, -1.06f * length, 0.06f);
    tri(b, a, c, e, panel);
    tri(b, a, e, d, panel);
    line(b, a, d, TRIM_WIDTH, gold);
    line(b, c, e, TRIM_WIDTH, gold);
    line(b, d, e, TRIM_WIDTH, gold);
    for (int i = 0; i < 4; ++i) {
        // Diamonds sit at 0.22, 0.39, 0.56 and 0.73 of the length. They lie 0.008 in front of the
        // top edge while the panel slopes back, so the cloth does not cover them.
        const vec3 m(top.x, top.y - length * (0.22f + 0.17f * static_cast<float>(i)), top.z - 0.008f);
        const std::array<vec3, 4> points{m + vec3(-DIAMOND_REACH, 0, 0), m + vec3(0, DIAMOND_REACH, 0),
                                         m + vec3(DIAMOND_REACH, 0, 0), m + vec3(0, -DIAMOND_REACH, 0)};
        for (size_t k = 0; k < points.size(); ++k) {
            line(b, points[k], points[(k + 1) % points.size()], DIAMOND_WIDTH, gold);
        }
    }
}

// An octahedron of eight triangles. Its glow alpha is set here, as in star() and arc(), so these
// shapes glow even in a paint other than Gem.
void crystal(Builder& b, const vec3& centre, const vec3& size, const Color& colour) {
    const Color upper = colour.with_alpha(GLOW_ALPHA);
    const Color lower = upper.darkened(CRYSTAL_LOWER_DARKER);
    const std::array<vec3, 4> equator{centre + vec3(-size.x / 2.0f, 0, 0), centre + vec3(0, 0, -size.z / 2.0f),
                                      centre + vec3(size.x / 2.0f, 0, 0), centre + vec3(0, 0, size.z / 2.0f)};
    const vec3 top = centre + vec3(0, size.y / 2.0f, 0);
    const vec3 bottom = centre - vec3(0, size.y / 2.0f, 0);
    for (size_t k = 0; k < equator.size(); ++k) {
        const vec3& here = equator[k];
        const vec3& next = equator[(k + 1) % equator.size()];
        tri(b, top, next, here, upper);
        tri(b, bottom, here, next, lower);
    }
}

void arc(Builder& b, const vec3& centre, float radius, float from_angle, float to_angle, float width,
         const Color& colour) {
    const Color glow = colour.with_alpha(GLOW_ALPHA);
    // The step is signed, so an end angle below the start runs the arc the other way. A sweep from
    // 0 to pi gives chords of 15 degrees.
    const float step = (to_angle - from_angle) / ARC_STEPS;
    for (int k = 0; k < ARC_STEPS; ++k) {
        line(b, around(centre, from_angle + step * static_cast<float>(k), radius),
             around(centre, from_angle + step * static_cast<float>(k + 1), radius), width, glow);
    }
}

// Four overlapping feathers of fixed size, each starting further out and lower and reaching less
// far. The first reaches 0.28 out and 0.24 up from its root, the last 0.175 and 0.105. Side -1
// turns their winding over.
void wing(Builder& b, const vec3& base, float side, const Color& colour) {
    for (int i = 0; i < 4; ++i) {
        const auto f = static_cast<float>(i);
        const vec3 p = base + vec3(side * 0.035f * f, -0.04f * f, 0.0f);
        tri(b, p, p + vec3(side * (0.28f - 0.035f * f), 0.24f - 0.045f * f, 0.025f),
            p + vec3(side * 0.08f, -0.10f, -0.045f), colour);
    }
}

std::shared_ptr<engine::Mesh> make(std::string_view slot, int64_t level, int side, bool siege) {
    // Unknown slots are turned away before the cache, so stray names do not fill it.
    if (std::find(SLOTS.begin(), SLOTS.end(), slot) == SLOTS.end()) {
        return nullptr;
    }
    // The key holds the rounded tier, so levels 55 and 64 share the mesh of 60. A side of 0 counts
    // as +1.
    const Key key{tier(level), std::string(slot), side < 0 ? -1 : 1, siege};
    auto& meshes = cache();
    if (const auto found = meshes.find(key); found != meshes.end()) {
        return found->second;
    }
    std::shared_ptr<engine::Mesh> mesh = build(slot, std::get<0>(key), std::get<2>(key), siege);
    // A null result is stored too, so a slot that yields no mesh is not built again.
    meshes.emplace(key, mesh);
    return mesh;
}

// The null check comes first, so without a bone no anchor is asked for and no mesh is built.
engine::MeshInstance3D* attach(engine::Node* bone, std::string_view slot, int64_t level, int side, bool siege) {
    if (bone == nullptr) {
        return nullptr;
    }
    return hang(QNV15Equipment::anchor(bone), std::string(NODE_PREFIX) + std::string(slot),
                make(slot, level, side, siege));
}

// Slots not named below, the weapon among them, are ignored without a message; blades go through
// weapon().
void apply_slot(AvatarModel& model, std::string_view slot, const engine::Variant& row) {
    // A level-40 siege piece, as any level below the tiers, is drawn at level 50 by make.
    const int64_t level = engine::clamped_int(engine::field(row, "required_level"), 0, LEVELS.back(), 0);
    const bool siege = engine::bool_field(row, "v83_siege");
    if (slot == "helmet") {
        attach(model.head.get(), slot, level, 1, siege);
    } else if (slot == "torso") {
        attach(model.torso.get(), slot, level, 1, siege);
        if (engine::Node3D* pack = model.pack.get()) {
            // The pack is hidden even if no torso mesh was hung, and nothing here shows it again,
            // so whoever takes the torso piece off has to.
            pack->set_visible(false);
        }
    } else if (slot == "shield") {
        attach(model.shield.get(), slot, level, 1, siege);
    } else if (slot == "pants") {
        // Trousers hang on the leg bones and boots on the knees, so the two slots move with
        // different joints.
        attach_pair(model.legs, slot, level, siege);
    } else if (slot == "boots") {
        attach_pair(model.knees, slot, level, siege);
    } else if (slot == "elbows") {
        attach_pair(model.elbows, slot, level, siege);
    } else if (slot == "gloves") {
        attach_pair(model.hands, slot, level, siege);
    }
}

// The level may be any value, as make() rounds it. With a null socket nothing is hung, though the
// blade is still built and cached.
void weapon(engine::Node* socket, int64_t level) {
    hang(socket, std::string(BLADE_NODE), make("weapon", level));
}

} // namespace QNV61GearVisuals
