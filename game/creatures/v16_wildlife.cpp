// QNV16Wildlife — the kit's meshes and coats, the quadruped, crocodile and spider bodies, and their animation.
#include "game/creatures/v16_wildlife.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "engine/image/color.h"
#include "engine/scene3d/surface_builder.h"
#include "game/geometry/batching.h"
#include "game/geometry/surface_shaders.h"
#include "game/geometry/visual.h"

namespace QNV16Wildlife {

namespace {

// Builds animals as trees of generated meshes and poses them afterwards. create picks one of three
// body builders; each opens a rig with new_rig, hangs lofts, tubes and ellipsoid parts on it or on
// joint pivots, records those joints in an AnimalModel and batches the rig last. animate then
// works from that record alone, so the order in which legs are recorded decides the gait. Coats
// and the sphere mesh are shared by all bodies through one static Kit. Bodies face -z with y up,
// and mirrored parts are made by a sign s of -1 for the left and 1 for the right.
constexpr float PI = glm::pi<float>();
using Material = std::shared_ptr<engine::Material>;

// One line of the coat table: colour, pattern and detail go to the shader unchanged as parameters
// of those names, and kind is the lookup key. Pattern 0 means no pattern.
struct CoatRow {
    std::string_view kind;
    std::string_view colour;
    int pattern;
    float detail;
};

// Pattern 1 stripes across the body, 2 rings round the legs, 3 scales. The accent coats (mane, ivory, black)
// dress manes and inner ears, horns and teeth, noses, pupils and hooves.
constexpr std::array<CoatRow, 16> COATS = {{
    {"tiger", "a57547", 1, 0.25f},
    {"tiger_leg", "a57547", 2, 0.25f},
    {"lion", "b69665", 0, 1.0f},
    {"mane", "594431", 0, 1.0f},
    {"bear", "69503c", 0, 1.0f},
    {"bison", "5b4939", 0, 0.25f},
    {"dog", "ab8d67", 0, 0.25f},
    {"cat", "8c9897", 0, 0.25f},
    {"fox", "b6774e", 0, 0.25f},
    {"deer", "a4825e", 0, 1.0f},
    {"boar", "706251", 0, 0.25f},
    {"crocodile", "536448", 3, 1.0f},
    {"spider", "403b38", 0, 0.25f},
    {"spider_queen", "3e3331", 0, 0.25f},
    {"ivory", "d6cbb4", 0, 0.25f},
    {"black", "202522", 0, 0.25f},
}};
// Used when no row matches. The material is still cached and named under the requested kind, so
// two different unknown kinds get two materials of the same colour.
constexpr CoatRow OTHER_COAT{"", "95856d", 0, 0.25f};

// Coats live for the process (never emptied at an era load), so their identity holds for every consumer.
struct Kit {
    // Made with the first coat and shared by every later one; the coats differ only in their
    // parameters.
    std::shared_ptr<engine::Shader> shader;
    // The transparent comparator lets a lookup take any string type that compares with the key. An
    // entry stays until the process ends.
    std::map<std::string, std::shared_ptr<engine::ShaderMaterial>, std::less<>> coats;
    std::shared_ptr<engine::Mesh> sphere;
};

// The static is built at the first call, so its state does not depend on the order in which files
// are initialised.
Kit& kit() {
    static Kit k;
    return k;
}

// The node takes ownership of the new instance and the returned pointer only borrows it. A null
// mesh is accepted: the instance still exists and can be placed, with nothing to draw, which is
// what a loft of fewer than two sections yields.
engine::MeshInstance3D* add_mesh(engine::Node* node, std::shared_ptr<engine::Mesh> mesh, const Material& material,
                                 const char* name) {
    auto instance = std::make_unique<engine::MeshInstance3D>(name);
    instance->mesh = std::move(mesh);
    instance->material_override = material;
    return node->add(std::move(instance));
}

// Joins consecutive rings of `sides` points, each ring turning counter-clockwise about the direction in which
// the rings advance, so that front faces look outward. The seam reuses each ring's first point exactly, so the
// smoothing joins across it.
template <typename Point> std::shared_ptr<engine::Mesh> rings_mesh(size_t count, int sides, Point point) {
    engine::SurfaceBuilder sb;
    sb.set_smooth_group(0);
    // Counts at least two rings so that the v coordinate never divides by zero. With seven rings,
    // v runs from 0 at the first to 6/6 = 1 at the last.
    const float last = static_cast<float>(std::max<size_t>(count, 2) - 1);
    // k may equal sides: u then reaches 1 while the position wraps to point 0. Computing the angle
    // for k = sides instead would give a slightly different float position, and the seam would no
    // longer join.
    auto corner = [&](size_t ring, int k) {
        sb.set_uv({static_cast<float>(k) / static_cast<float>(sides), static_cast<float>(ring) / last});
        sb.add_vertex(point(ring, k % sides));
    };
    // Each pair of neighbouring rings gives sides quads of two triangles. A seven-section loft
    // with 16 sides makes 6 * 16 * 2 = 192 triangles. The corner order sets which side is the
    // front, so both triangles must keep the same turn.
    for (size_t i = 0; i + 1 < count; ++i) {
        for (int k = 0; k < sides; ++k) {
            corner(i, k);
            corner(i, k + 1);
            corner(i + 1, k);
            corner(i, k + 1);
            corner(i + 1, k + 1);
            corner(i + 1, k);
        }
    }
    // Fewer than two rings produce no triangle; add_mesh accepts the null result.
    if (sb.vertex_count() == 0) {
        return nullptr;
    }
    sb.index();
    sb.generate_normals();
    return sb.commit();
}

// Angle in radians of point k on a ring, starting at the first axis: k = 4 of 16 gives a quarter
// turn.
float angle_of(int k, int sides) {
    return glm::two_pi<float>() * static_cast<float>(k) / static_cast<float>(sides);
}

// The two axes of a tube's ring at a point with that tangent: across the world's up, or across world x where
// the tangent is exactly vertical.
std::pair<glm::vec3, glm::vec3> ring_axes(glm::vec3 tangent) {
    if (glm::length(tangent) <= 0.0f) {
        tangent = {0.0f, 0.0f, 1.0f}; // coinciding points: any ring will do
    }
    tangent = glm::normalize(tangent);
    glm::vec3 first = glm::cross(tangent, glm::vec3(0.0f, 1.0f, 0.0f));
    // Crossing a vertical tangent with world up gives a zero vector. Crossing (0, 1, 0) with world
    // x instead gives (0, 0, -1), a usable axis.
    if (glm::length(first) < 1e-6f) {
        first = glm::cross(tangent, glm::vec3(1.0f, 0.0f, 0.0f));
    }
    first = glm::normalize(first);
    // The pair and the tangent form a right-handed set, which makes the ring turn
    // counter-clockwise about the tangent as rings_mesh requires. Swapping the two axes would turn
    // the tube inside out.
    return {first, glm::cross(tangent, first)};
}

engine::Color hex(std::string_view code) {
    return engine::Color::hex(code);
}

Material plain(std::string_view code, float glow = 0.0f) {
    return QNVisual::mat(hex(code), glow);
}

// Each builder calls this as its last step, once every part hangs on its pivot, so that the pass
// sees the whole animal.
void batch(engine::Node3D* rig) {
    QNBatching::optimize_now(rig);
}

// Proportions of the shared quadruped body.
struct Build {
    std::string kind;
    bool bulky = false;
    bool cat = false;
    bool hooved = false;
    float chest = 0.33f;
    float hip = 0.28f;
    Material body;
};

// A kind named in none of the three lists, such as dog or fox, gets the slim build with paws and a
// plain snout. An unknown kind passes through the same way and gets the neutral coat.
Build build_of(const std::string& kind) {
    Build b;
    b.kind = kind;
    b.bulky = kind == "bear" || kind == "bison" || kind == "boar";
    b.cat = kind == "lion" || kind == "tiger" || kind == "cat";
    b.hooved = kind == "bison" || kind == "deer" || kind == "boar";
    b.chest = b.bulky ? 0.46f : 0.33f;
    b.hip = b.bulky ? 0.39f : 0.28f;
    b.body = coat(kind);
    return b;
}

// Lofts the trunk from chest to rump. The first and last sections are only 0.03 wide, which nearly
// closes the loft's open ends. A bear's second section is 0.46 * 0.85 = 0.391 in half-width, a
// deer's 0.33 * 0.85 = 0.2805.
void body(engine::Node3D* rig, const Build& b) {
    const bool k = b.bulky;
    loft(rig,
         {{-0.91f, 1.04f, 0.03f, 0.05f},
          {-0.68f, 1.12f, b.chest * 0.85f, k ? 0.44f : 0.32f},
          {-0.32f, 1.13f, b.chest, k ? 0.49f : 0.34f},
          {0.15f, 1.09f, b.chest * 0.89f, k ? 0.42f : 0.28f},
          {0.59f, 1.06f, b.hip, k ? 0.39f : 0.30f},
          {0.89f, 1.02f, b.hip * 0.6f, 0.25f},
          {1.0f, 1.0f, 0.03f, 0.05f}},
         b.body);
}

// Adds what sets the deer, lion and bison apart; other kinds get nothing here. Pieces hung on head
// nod with it, while those on rig, such as the bison's hump, stay with the trunk.
void extras(engine::Node3D* rig, engine::Node3D* head, const Build& b) {
    if (b.kind == "deer") {
        // The neck: it spans 1.43 - 0.53 = 0.90 to 1.96 in height and so bridges the trunk at
        // about 1.1 and the deer's raised head pivot at 1.70.
        part(rig, {0.0f, 1.43f, -0.62f}, {0.42f, 1.06f, 0.49f}, b.body);
        for (const float s : {-1.0f, 1.0f}) {
            tube(head, {{s * 0.16f, 0.18f, 0.0f}, {s * 0.28f, 0.62f, 0.15f}, {s * 0.43f, 0.96f, 0.22f}},
                 {0.055f, 0.038f, 0.005f}, coat("ivory"));
            // Three tines climb the antler beam, their roots moving outward with it: x is 0.22,
            // 0.285 and 0.35 at heights 0.38, 0.56 and 0.74. Moving the beam means moving these
            // too.
            for (int j = 0; j < 3; ++j) {
                const float f = static_cast<float>(j);
                tube(head,
                     {{s * (0.22f + f * 0.065f), 0.38f + f * 0.18f, 0.10f},
                      {s * (0.43f + f * 0.055f), 0.61f + f * 0.18f, -0.12f}},
                     {0.035f, 0.002f}, coat("ivory"));
            }
        }
    } else if (b.kind == "lion") {
        loft(head,
             {{-0.14f, 0.0f, 0.28f, 0.29f},
              {0.06f, 0.0f, 0.37f, 0.38f},
              {0.26f, 0.01f, 0.35f, 0.37f},
              {0.46f, -0.02f, 0.21f, 0.25f}},
             coat("mane"));
        for (int j = 0; j < 5; ++j) {
            // Centres the five tufts on the middle line: j = 0 to 4 gives f = -2 to 2 and x from
            // -0.22 to 0.22 at the roots.
            const float f = static_cast<float>(j - 2);
            tube(head, {{f * 0.11f, -0.18f, 0.17f}, {f * 0.10f, -0.47f, 0.26f}}, {0.08f, 0.007f}, coat("mane"));
        }
    } else if (b.kind == "bison") {
        part(rig, {0.0f, 1.40f, -0.44f}, {1.02f, 0.8f, 1.33f}, b.body);
        part(rig, {0.0f, 1.04f, -0.78f}, {0.75f, 0.86f, 0.72f}, coat("mane"));
        for (const float s : {-1.0f, 1.0f}) {
            tube(head,
                 {{s * 0.22f, 0.18f, 0.05f},
                  {s * 0.43f, 0.24f, 0.03f},
                  {s * 0.53f, 0.45f, 0.05f},
                  {s * 0.49f, 0.54f, 0.08f}},
                 {0.085f, 0.062f, 0.033f, 0.004f}, coat("ivory"));
        }
        for (int j = 0; j < 7; ++j) {
            const float f = static_cast<float>(j - 3);
            tube(head, {{f * 0.055f, -0.14f, 0.0f}, {f * 0.04f, -0.58f, -0.08f}}, {0.055f, 0.004f}, coat("mane"));
        }
    }
}

// Everything below is placed relative to the head pivot, so the height chosen here moves the face,
// horns and jaw together. The jaw is a child of the head: a nod carries it along, and animate's
// jaw pitch adds to that.
void head_of(engine::Node3D* rig, const Build& b, AnimalModel& out) {
    const float height = b.kind == "bison" ? 1.01f : (b.kind == "deer" ? 1.70f : 1.32f);
    auto* head = pivot(rig, {0.0f, height, -0.96f});
    head->name = "Head";
    extras(rig, head, b);
    loft(head,
         {{-0.39f, -0.07f, 0.08f, 0.08f},
          {-0.23f, 0.0f, 0.20f, 0.20f},
          {0.01f, 0.03f, b.bulky ? 0.26f : 0.23f, 0.25f},
          {0.22f, 0.025f, 0.10f, 0.13f}},
         b.body);
    if (b.cat) {
        loft(head,
             {{-0.44f, -0.13f, 0.045f, 0.034f},
              {-0.38f, -0.105f, 0.115f, 0.07f},
              {-0.23f, -0.09f, 0.14f, 0.095f},
              {-0.17f, -0.075f, 0.08f, 0.06f}},
             coat("ivory"));
    } else {
        const bool short_snout = b.kind == "bear" || b.kind == "bison";
        part(head, {0.0f, -0.09f, -0.35f}, {0.26f, 0.21f, short_snout ? 0.28f : 0.43f}, b.body);
    }
    // The nose has to follow the muzzle's length. A cat's muzzle starts at -0.44, so the nose sits
    // at -0.445; a long snout reaches -0.35 - 0.215 = -0.565, and the nose sits at -0.54.
    part(head, {0.0f, -0.05f, b.cat ? -0.445f : -0.54f}, {0.095f, 0.057f, 0.073f}, coat("black"));
    auto* jaw = pivot(head, {0.0f, -0.16f, -0.18f});
    jaw->name = "Jaw";
    part(jaw, {0.0f, 0.0f, -0.10f}, {0.25f, 0.105f, 0.28f}, b.cat ? coat("ivory") : b.body);
    for (const float s : {-1.0f, 1.0f}) {
        part(head, {s * 0.18f, 0.17f, 0.065f}, b.cat ? glm::vec3(0.11f, 0.10f, 0.065f) : glm::vec3(0.16f, 0.23f, 0.12f),
             b.body);
        part(head, {s * 0.18f, 0.177f, 0.026f}, {0.065f, 0.058f, 0.012f}, coat("mane"));
        part(head, {s * 0.17f, 0.065f, -0.237f}, {0.047f, 0.041f, 0.025f}, plain("b8a65d"));
        // The pupil must reach further forward than the eye or it would vanish inside it: its
        // front is at -0.252 - 0.0055 = -0.2575, the eye's at -0.237 - 0.0125 = -0.2495.
        part(head, {s * 0.17f, 0.065f, -0.252f}, {0.012f, 0.029f, 0.011f}, coat("black"));
        part(head, {s * 0.17f, 0.095f, -0.239f}, {0.084f, 0.025f, 0.045f}, b.body);
        if (b.kind == "boar") {
            tube(head, {{s * 0.17f, -0.09f, -0.34f}, {s * 0.26f, -0.04f, -0.42f}, {s * 0.24f, 0.08f, -0.46f}},
                 {0.055f, 0.035f, 0.001f}, coat("ivory"));
        }
    }
    out.head = head;
    out.jaw = jaw;
}

// Builds one two-joint leg. The knee pivot is a child of the hip, so a hip swing carries the lower
// leg and the knee's own bend comes on top.
void leg(engine::Node3D* rig, const Build& b, float s, bool front, AnimalModel& out) {
    // The tiger's trunk pattern stripes across the body, so its legs need the coat with rings
    // instead.
    const Material skin = b.kind == "tiger" ? coat("tiger_leg") : b.body;
    const glm::vec3 at =
        front ? glm::vec3(s * b.chest * 0.77f, 1.03f, -0.56f) : glm::vec3(s * b.hip * 0.76f, 1.03f, 0.63f);
    auto* hip = pivot(rig, at);
    hip->name = "Leg";
    part(hip, {0.0f, -0.20f, 0.03f}, {b.bulky ? 0.36f : 0.25f, 0.61f, front ? 0.35f : 0.46f}, skin);
    auto* knee = pivot(hip, {0.0f, -0.43f, front ? -0.025f : 0.15f});
    knee->name = "Knee";
    tube(knee, {{0.0f, 0.0f, 0.0f}, {0.0f, -0.25f, 0.03f}, {0.0f, -0.44f, -0.04f}},
         {b.bulky ? 0.11f : 0.08f, b.bulky ? 0.07f : 0.055f, 0.055f}, skin);
    part(knee, {0.0f, -0.48f, -0.10f}, {b.bulky ? 0.24f : 0.20f, 0.17f, 0.34f}, b.hooved ? coat("black") : skin);
    if (b.cat) {
        for (const float t : {-1.0f, 0.0f, 1.0f}) {
            part(knee, {t * 0.055f, -0.49f, -0.23f}, {0.064f, 0.095f, 0.085f}, coat("ivory"));
        }
    }
    // Hip and knee are recorded together, which keeps knees[i] the knee of legs[i]; animate relies
    // on the shared index.
    out.legs.emplace_back(hip);
    out.knees.emplace_back(knee);
}

// The pivot lies at z 0.85, inside the trunk, which ends at 1.0, so the root stays covered while
// the tail swings about y.
void tail(engine::Node3D* rig, const Build& b, AnimalModel& out) {
    auto* t = pivot(rig, {0.0f, 1.1f, 0.85f});
    t->name = "Tail";
    tube(t,
         {{0.0f, 0.0f, 0.0f},
          {0.0f, -0.08f, 0.28f},
          {0.05f, -0.17f, 0.58f},
          {0.13f, -0.32f, 0.82f},
          {0.18f, -0.37f, 0.96f}},
         {0.08f, 0.07f, 0.055f, 0.04f, 0.02f}, b.body);
    if (b.kind == "lion" || b.kind == "bison") {
        // The tuft sits exactly on the tube's last point; if the tail's curve changes, this
        // position must change with it.
        part(t, {0.18f, -0.37f, 0.96f}, {0.12f, 0.19f, 0.24f}, coat("mane"));
    } else if (b.kind == "fox") {
        part(t, {0.06f, -0.14f, 0.53f}, {0.25f, 0.30f, 0.75f}, b.body);
        part(t, {0.17f, -0.30f, 0.88f}, {0.16f, 0.19f, 0.32f}, coat("ivory"));
    }
    out.tail = t;
}

// Gives the model what animate depends on: the rig, the v16 mark that tells callers to use
// animate, and the kind from which it picks amplitude, base height and the spider gait. The parent
// must not be null, so the builders test it first.
engine::Node3D* new_rig(engine::Node* parent, const std::string& kind, AnimalModel& out) {
    auto* rig = pivot(parent, glm::vec3(0.0f));
    rig->name = "Animal";
    out.rig = rig;
    out.v16 = true;
    out.kind = kind;
    return rig;
}

AnimalModel quadruped(engine::Node* parent, const std::string& kind) {
    AnimalModel out;
    if (parent == nullptr) {
        // Returns a model without a rig, which animate ignores.
        return out;
    }
    const Build b = build_of(kind);
    auto* rig = new_rig(parent, kind, out);
    body(rig, b);
    head_of(rig, b, out);
    // This nesting records left front, left hind, right front, right hind. TROT in animate is
    // written for that order, so changing the loops would change the gait.
    for (const float s : {-1.0f, 1.0f}) {
        leg(rig, b, s, true, out);
        leg(rig, b, s, false, out);
    }
    tail(rig, b, out);
    batch(rig);
    return out;
}

bool is_spider(std::string_view kind) {
    return kind == "spider" || kind == "spider_queen";
}

} // namespace

// An exact, case-sensitive match. A name that fails here still gets a quadruped body from create.
bool is_kind(std::string_view kind) {
    return std::find(KINDS.begin(), KINDS.end(), kind) != KINDS.end();
}

// Returns the cached material or builds and stores it at the first request. As every animal of the
// kind shares the object, setting a parameter on it changes them all, including those already
// standing.
std::shared_ptr<engine::ShaderMaterial> coat(const std::string& kind) {
    Kit& k = kit();
    if (const auto it = k.coats.find(kind); it != k.coats.end()) {
        return it->second;
    }
    if (!k.shader) {
        k.shader = SurfaceShaders::coat();
    }
    const auto row = std::find_if(COATS.begin(), COATS.end(), [&](const CoatRow& r) { return r.kind == kind; });
    const CoatRow& c = row != COATS.end() ? *row : OTHER_COAT;
    auto m = std::make_shared<engine::ShaderMaterial>(k.shader);
    m->set_shader_parameter("colour", hex(c.colour));
    m->set_shader_parameter("pattern", c.pattern);
    m->set_shader_parameter("detail", c.detail);
    m->resource_name = "coat:" + kind;
    k.coats.emplace(kind, m);
    return m;
}

std::shared_ptr<engine::Mesh> unit_sphere() {
    Kit& k = kit();
    if (!k.sphere) {
        // With a diameter of 1 on each axis, a node's scale equals the full extents of the
        // ellipsoid. part relies on this when it passes size straight to set_scale.
        k.sphere = engine::Mesh::sphere(0.5f, 1.0f, 16, 8);
    }
    return k.sphere;
}

engine::MeshInstance3D* part(engine::Node* node, const glm::vec3& position, const glm::vec3& size,
                             const Material& material) {
    if (node == nullptr) {
        return nullptr;
    }
    auto* mesh = add_mesh(node, unit_sphere(), material, "Part");
    mesh->set_position(position);
    mesh->set_scale(size);
    return mesh;
}

engine::MeshInstance3D* surface(engine::Node* node, const std::vector<glm::vec3>& vertices,
                                const std::vector<int>& indices, const Material& material) {
    if (node == nullptr) {
        return nullptr;
    }
    engine::SurfaceBuilder sb;
    sb.set_smooth_group(0);
    const auto inside = [&](int i) { return i >= 0 && static_cast<size_t>(i) < vertices.size(); };
    // Comparing i + 2 with the size, rather than subtracting from it, avoids unsigned wrap-around
    // on an empty list. One or two leftover indices at the end are ignored.
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        if (!inside(indices[i]) || !inside(indices[i + 1]) || !inside(indices[i + 2])) {
            continue;
        }
        for (size_t c = i; c < i + 3; ++c) {
            const glm::vec3& p = vertices[static_cast<size_t>(indices[c])];
            // Projects the texture flat, with x + z as the horizontal coordinate, so that faces
            // turned towards x and towards z both get a changing u.
            sb.set_uv({p.x + p.z, p.y});
            sb.add_vertex(p);
        }
    }
    std::shared_ptr<engine::Mesh> mesh;
    // When every triangle was dropped the mesh stays null, yet the caller still gets a node.
    if (sb.vertex_count() > 0) {
        sb.generate_normals();
        sb.index();
        mesh = sb.commit();
    }
    return add_mesh(node, std::move(mesh), material, "Surface");
}

// Turns each section into an ellipse about the z axis. With 16 sides, k = 0 lies at +x and k = 4
// on top, at centre + half_height. Sections listed with falling z would reverse the winding and
// show the inside.
engine::MeshInstance3D* loft(engine::Node* node, const std::vector<Section>& sections, const Material& material,
                             int sides) {
    if (node == nullptr) {
        return nullptr;
    }
    // Fewer than three points enclose no area.
    sides = std::max(sides, 3);
    auto mesh = rings_mesh(sections.size(), sides, [&](size_t ring, int k) {
        const Section& s = sections[ring];
        const float a = angle_of(k, sides);
        return glm::vec3(std::cos(a) * s.half_width, s.centre + std::sin(a) * s.half_height, s.z);
    });
    return add_mesh(node, std::move(mesh), material, "Loft");
}

// Places a circle at each point, square to the line's local direction. At an inner point that
// direction runs from the previous to the next point, so the ring splits the bend between both
// stretches.
engine::MeshInstance3D* tube(engine::Node* node, const std::vector<glm::vec3>& points, const std::vector<float>& radii,
                             const Material& material, int sides) {
    if (node == nullptr) {
        return nullptr;
    }
    sides = std::max(sides, 3);
    const size_t n = points.size();
    std::vector<std::pair<glm::vec3, glm::vec3>> axes;
    axes.reserve(n);
    for (size_t j = 0; j < n; ++j) {
        // The point itself stands in for a missing neighbour at either end.
        const glm::vec3& previous = points[j > 0 ? j - 1 : j];
        const glm::vec3& next = points[j + 1 < n ? j + 1 : j];
        axes.push_back(ring_axes(next - previous));
    }
    auto mesh = rings_mesh(n, sides, [&](size_t ring, int k) {
        const float a = angle_of(k, sides);
        // A radius list shorter than the points repeats its last value; an empty list shrinks the
        // tube to a line of no width.
        const float r = radii.empty() ? 0.0f : radii[std::min(ring, radii.size() - 1)];
        return points[ring] + (axes[ring].first * std::cos(a) + axes[ring].second * std::sin(a)) * r;
    });
    return add_mesh(node, std::move(mesh), material, "Tube");
}

engine::Node3D* pivot(engine::Node* node, const glm::vec3& position) {
    if (node == nullptr) {
        return nullptr;
    }
    auto* p = node->add_new<engine::Node3D>("Pivot");
    p->set_position(position);
    return p;
}

// Sets absolute angles from t, motion and attack, so the same input gives the same pose and
// nothing builds up between calls. motion is not clamped here. Each joint reference is tested
// because a model may lack the part or its node may be gone.
void animate(AnimalModel& model, float t, float motion, float attack) {
    engine::Node3D* rig = model.rig.get();
    if (rig == nullptr) {
        return;
    }
    const bool spider = is_spider(model.kind);
    const float amplitude = model.kind == "bear" || model.kind == "bison" ? 0.27f : 0.34f;
    // Four legs trot (left front with right hind); any other count alternates by index.
    constexpr float TROT[4] = {0.0f, PI, PI, 0.0f};
    const bool trot = model.legs.size() == 4;
    for (size_t i = 0; i < model.legs.size(); ++i) {
        // At t = pi / 2 the left front leg has sine 1 and swings 0.34 forward, while the left hind
        // leg, half a stride later, swings 0.34 back.
        const float phase = t + (trot ? TROT[i] : static_cast<float>(i) * PI);
        if (engine::Node3D* leg = model.legs[i].get()) {
            if (spider) {
                // Spider legs reach sideways, so they swing about y and lift about z. A front pair
                // (indices 0 and 4) shares its phase, but the same turn about y moves the right
                // foot forward and the left one back.
                leg->set_rotation({0.0f, std::sin(phase) * 0.14f * motion, std::cos(phase) * 0.13f * motion});
            } else {
                glm::vec3 r = leg->rotation();
                r.x = std::sin(phase) * amplitude * motion;
                leg->set_rotation(r);
            }
        }
        // Crocodile and spider bodies record no knees, so the index test skips this step for them.
        engine::Node3D* knee = !spider && i < model.knees.size() ? model.knees[i].get() : nullptr;
        if (knee != nullptr) {
            // Bends only in the half stride while the leg swings back.
            glm::vec3 r = knee->rotation();
            r.x = -std::max(0.0f, -std::sin(phase)) * 0.38f * motion;
            knee->set_rotation(r);
        }
    }
    // Where the head is the rig itself, nodding it would tilt the whole animal.
    if (engine::Node3D* head = model.head.get(); head != nullptr && head != rig) {
        glm::vec3 r = head->rotation();
        // Blends a slow idle nod into a quicker one in step with the gait: motion 0 leaves just
        // the first term, motion 1 just the second.
        r.x = std::sin(t * 0.5f) * 0.018f * (1.0f - motion) + std::sin(t * 2.0f) * 0.015f * motion;
        head->set_rotation(r);
    }
    if (engine::Node3D* tail = model.tail.get()) {
        glm::vec3 r = tail->rotation();
        r.y = std::sin(t * 0.55f) * 0.16f;
        tail->set_rotation(r);
    }
    if (engine::Node3D* jaw = model.jaw.get()) {
        glm::vec3 r = jaw->rotation();
        r.x = std::sin(t * 0.6f) * 0.015f + (attack >= 0.0f ? std::sin(attack * PI) * 0.25f : 0.0f);
        jaw->set_rotation(r);
    }
    // Lowers each body so that its feet meet the ground. For a quadruped, hip 1.03 - knee 0.43 -
    // paw 0.48 - half a paw 0.085 = 0.035, and -0.03 leaves 0.005.
    const float base = model.kind == "crocodile" ? -0.05f : (spider ? -0.105f : -0.03f);
    glm::vec3 p = rig->position();
    // The offset is in the body's own units, so it is multiplied by the rig's scale: at scale 0.94
    // a base of -0.03 becomes -0.0282. Taking the absolute sine gives two rises per stride. Any
    // height set elsewhere is overwritten, while x and z are kept.
    p.y = (base + std::abs(std::sin(t)) * 0.012f * motion) * rig->scale().y;
    rig->set_position(p);
}

AnimalModel create(engine::Node* parent, const std::string& kind) {
    if (kind == "crocodile") {
        return crocodile(parent);
    }
    if (is_spider(kind)) {
        return spider(parent, kind);
    }
    return quadruped(parent, kind);
}

AnimalModel crocodile(engine::Node* parent) {
    AnimalModel out;
    if (parent == nullptr) {
        return out;
    }
    const Material skin = coat("crocodile");
    auto* rig = new_rig(parent, "crocodile", out);
    // Names the rig as the head, which keeps animate from nodding it.
    out.head = rig;
    loft(rig,
         {{-1.17f, 0.33f, 0.20f, 0.12f},
          {-0.71f, 0.35f, 0.39f, 0.23f},
          {0.0f, 0.36f, 0.43f, 0.25f},
          {0.70f, 0.34f, 0.35f, 0.22f},
          {1.13f, 0.31f, 0.18f, 0.14f}},
         skin);
    loft(rig,
         {{-2.05f, 0.31f, 0.10f, 0.035f},
          {-1.87f, 0.34f, 0.22f, 0.06f},
          {-1.41f, 0.36f, 0.27f, 0.11f},
          {-1.02f, 0.38f, 0.25f, 0.15f}},
         skin);
    // The lower jaw has its own pivot at z -1.10. Its loft therefore spans -2.07 to -1.02 on the
    // rig and lies under the upper snout, which spans -2.05 to -1.02.
    auto* jaw = pivot(rig, {0.0f, 0.25f, -1.10f});
    jaw->name = "Jaw";
    loft(jaw,
         {{-0.97f, 0.01f, 0.08f, 0.025f},
          {-0.76f, 0.0f, 0.21f, 0.05f},
          {-0.17f, 0.0f, 0.25f, 0.06f},
          {0.08f, 0.04f, 0.18f, 0.04f}},
         skin);
    out.jaw = jaw;
    for (const float s : {-1.0f, 1.0f}) {
        part(rig, {s * 0.217f, 0.489f, -1.208f}, {0.08f, 0.063f, 0.07f}, plain("c0b464"));
        part(rig, {s * 0.218f, 0.514f, -1.24f}, {0.025f, 0.027f, 0.019f}, coat("black"));
        // Front before hind within each side gives the same leg order as the quadruped, so the
        // crocodile trots as well.
        for (const float z : {-0.59f, 0.66f}) {
            auto* leg = pivot(rig, {s * 0.31f, 0.29f, z});
            leg->name = "Leg";
            const glm::vec3 foot(s * 0.39f, -0.19f, -0.05f);
            tube(leg, {{0.0f, 0.0f, 0.0f}, {s * 0.26f, -0.06f, 0.07f}, foot}, {0.13f, 0.095f, 0.05f}, skin);
            for (int i = 0; i < 3; ++i) {
                // The claws start at the point where the leg tube ends and hang on the same pivot,
                // so foot and claws swing as one.
                tube(leg, {foot, {s * (0.35f + static_cast<float>(i) * 0.05f), -0.23f, -0.24f}}, {0.035f, 0.008f},
                     skin);
            }
            out.legs.emplace_back(leg);
        }
        for (int j = 0; j < 7; ++j) {
            const float f = static_cast<float>(j);
            // Seven teeth a side run from z -1.88 to -1.22 and move out from x 0.17 to 0.23 as the
            // snout widens.
            auto* tooth = QNVisual::mesh(rig, "cone", {s * (0.17f + f * 0.01f), 0.30f, -1.88f + f * 0.11f},
                                         {0.035f, 0.085f, 0.035f}, hex("dbd2b3"));
            tooth->set_rotation({PI, 0.0f, 0.0f}); // points hang from the upper jaw line
        }
    }
    for (const float x : {-0.21f, 0.0f, 0.21f}) {
        for (int j = 0; j < 12; ++j) {
            auto* scute = QNVisual::mesh(rig, "cone", {x, 0.58f, -0.67f + static_cast<float>(j) * 0.14f},
                                         {0.115f, 0.12f, 0.15f}, engine::Color::white());
            // Replaces the white passed above with the shared coat, so the scutes match the hide.
            scute->material_override = skin;
        }
    }
    auto* t = pivot(rig, {0.0f, 0.31f, 1.0f});
    t->name = "Tail";
    tube(t,
         {{0.0f, 0.0f, 0.0f},
          {0.0f, -0.02f, 0.49f},
          {0.06f, -0.06f, 1.08f},
          {0.14f, -0.10f, 1.63f},
          {0.21f, -0.12f, 1.91f}},
         {0.21f, 0.16f, 0.105f, 0.049f, 0.004f}, skin);
    out.tail = t;
    batch(rig);
    return out;
}

// Records four left legs and then four right ones, front to back. With eight legs animate
// alternates by index, which puts neighbours on one side half a stride apart. Knees, jaw and tail
// stay empty, and animate skips them.
AnimalModel spider(engine::Node* parent, const std::string& kind) {
    AnimalModel out;
    if (parent == nullptr) {
        return out;
    }
    const Material skin = coat(kind);
    auto* rig = new_rig(parent, kind, out);
    out.head = rig;
    part(rig, {0.0f, 0.75f, 0.42f}, {1.2f, 0.94f, 1.4f}, skin);
    part(rig, {0.0f, 0.70f, -0.40f}, {0.76f, 0.62f, 0.9f}, skin);
    for (const float s : {-1.0f, 1.0f}) {
        for (int j = 0; j < 4; ++j) {
            const float f = static_cast<float>(j);
            auto* leg = pivot(rig, {s * 0.27f, 0.64f, -0.66f + f * 0.30f});
            leg->name = "Leg";
            // A high knee; the feet fan forward for the front pair and backward for the rear pair.
            tube(leg,
                 {{0.0f, 0.0f, 0.0f}, {s * 0.78f, 0.31f, (f - 1.5f) * 0.35f}, {s * 1.35f, -0.52f, (f - 1.5f) * 0.55f}},
                 {0.095f, 0.057f, 0.008f}, skin);
            out.legs.emplace_back(leg);
        }
        for (int j = 0; j < 3; ++j) {
            const float f = static_cast<float>(j);
            part(rig, {s * (0.10f + f * 0.085f), 0.81f - f * 0.06f, -0.79f}, {0.07f, 0.075f, 0.065f},
                 plain("b29466", 0.25f));
        }
        tube(rig, {{s * 0.16f, 0.52f, -0.76f}, {s * 0.20f, 0.31f, -0.99f}, {s * 0.08f, 0.26f, -1.03f}},
             {0.07f, 0.04f, 0.005f}, coat("ivory"));
    }
    if (kind == "spider_queen") {
        for (int j = 0; j < 3; ++j) {
            part(rig, {0.0f, 1.19f, 0.09f + static_cast<float>(j) * 0.20f}, {0.11f, 0.025f, 0.22f}, plain("a88552"));
        }
    }
    batch(rig);
    return out;
}

} // namespace QNV16Wildlife
