// QNV35Vehicle — the car body's lofts, glass and arches, its parts, the seated poses and the traffic car.
#include "game/vehicles/v35_vehicle.h"

#include <cmath>
#include <map>
#include <sstream>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/shapes.h"
#include "engine/scene3d/surface_builder.h"
#include "game/geometry/batching.h"
#include "game/geometry/visual.h"
#include "game/player/avatar.h"
#include "game/player/v48_visual.h"
#include "game/vehicles/v33_vehicle.h"
#include "game/vehicles/v41_facing.h"

namespace QNV35Vehicle {
namespace {

// Points per ring. It has to stay even: the cabin opening leaves out the quads below RING / 2,
// which run from angle 0 to pi, the upper half of the ring.
constexpr int RING = 16;
constexpr float EXPONENT = 0.42f;
// Both the node's name and the switch that opens the cabin: a loft under another title stays
// closed even with the same sections.
constexpr const char* OPEN_BODY = "CurvedBody";
// The cabin opening of the body: the upper half of the rings is left open between sections within this span.
constexpr float CABIN_FRONT = -0.95f;
constexpr float CABIN_BACK = 1.65f;
// Equal to the height of the wheel centres set in sides(), so each arch is concentric with its
// wheel; move one and the other has to follow.
constexpr float ARCH_HEIGHT = 0.36f;
constexpr float ARCH_INNER = 0.40f;
constexpr float ARCH_OUTER = 0.46f;
constexpr int ARCH_SEGMENTS = 12;
// traffic() picks from this list with a literal % 4, so a change in its length has to be made
// there too.
const std::array<const char*, 4> TRAFFIC_PAINTS = {"c8cdd2", "2b2f36", "a8322d", "3d6e9e"};

// Keyed by the colour text as given, so the same colour in upper and lower case makes two entries.
// Cars of one colour share the material: changing it repaints them all.
std::map<std::string, std::shared_ptr<engine::StandardMaterial>>& paints() {
    static std::map<std::string, std::shared_ptr<engine::StandardMaterial>> cache;
    return cache;
}

// Holds the lofts under key() and the arch under the bare "WheelArch". A loft key with sections
// contains '|', so the two cannot collide.
std::map<std::string, std::shared_ptr<engine::Mesh>>& meshes() {
    static std::map<std::string, std::shared_ptr<engine::Mesh>> cache;
    return cache;
}

// Culling is off because a pane is a single quad that has to show from inside the cabin as well as
// from the street.
std::shared_ptr<engine::StandardMaterial> clear_material(const engine::Color& color) {
    auto m = std::make_shared<engine::StandardMaterial>();
    m->albedo_color = color;
    m->roughness = 0.18f;
    m->metallic = 0.2f;
    m->transparency = engine::Transparency::Alpha;
    m->cull_mode = engine::CullMode::Disabled;
    return m;
}

// Pushes a sine or cosine towards 1 to square off the ellipse: at 45 degrees 0.707 becomes about
// 0.86, so the corners bulge out. The power is taken of the absolute value and the sign put back,
// because a negative base with a fractional exponent gives NaN.
float super(float c) {
    return std::copysign(std::pow(std::abs(c), EXPONENT), c);
}

// Point i of the ring, starting at +x and rising over the top. The modulo makes point 16 exactly
// point 0, so the last quad closes on identical vertices and leaves no seam.
glm::vec3 ring_point(const Section& s, int i) {
    const float a = glm::two_pi<float>() * static_cast<float>(i % RING) / RING;
    return {super(std::cos(a)) * s.y, s.z + super(std::sin(a)) * s.w, s.x};
}

// The title is part of the key because it decides whether the cabin is cut out. The colour is not:
// paint is set on the instance, so one mesh serves cars of different colours.
std::string key(const std::string& title, const std::vector<Section>& sections) {
    std::ostringstream text;
    text << title;
    for (const Section& s : sections) {
        text << '|' << s.x << ',' << s.y << ',' << s.z << ',' << s.w;
    }
    return text.str();
}

bool opening(const std::string& title, const Section& a, const Section& b, int i) {
    const auto within = [](const Section& s) { return s.x >= CABIN_FRONT && s.x <= CABIN_BACK; };
    return title == OPEN_BODY && i < RING / 2 && within(a) && within(b);
}

void triangle(engine::SurfaceBuilder& out, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
    out.add_vertex(a);
    out.add_vertex(b);
    out.add_vertex(c);
}

// A fan over the end section, facing away from the neighbouring section at z `inner`.
void cap(engine::SurfaceBuilder& out, const Section& s, float inner, int group) {
    // A smoothing group of its own keeps the normals of the flat end from blending with those of
    // the side walls, so the rim stays a crisp edge.
    out.set_smooth_group(group);
    const glm::vec3 centre(0.0f, s.z, s.x);
    // The ring runs counter-clockwise seen from +z, so an end facing -z needs its points swapped
    // to turn its front outwards.
    const bool toward_plus = s.x > inner;
    for (int i = 0; i < RING; ++i) {
        const glm::vec3 p = ring_point(s, i), q = ring_point(s, i + 1);
        toward_plus ? triangle(out, centre, p, q) : triangle(out, centre, q, p);
    }
}

// Joins neighbouring rings with 16 quads each and closes both ends. Sections must run steadily
// along z, either way. A list of fewer than two sections gives a mesh without triangles.
std::shared_ptr<engine::Mesh> build_loft(const std::string& title, const std::vector<Section>& sections) {
    engine::SurfaceBuilder out;
    out.set_smooth_group(0);
    for (size_t k = 0; k + 1 < sections.size(); ++k) {
        const Section& s0 = sections[k];
        const Section& s1 = sections[k + 1];
        // The winding follows the direction of the list, so the front faces point outwards whether
        // the sections run from front to back or from back to front.
        const bool ascending = s1.x > s0.x;
        for (int i = 0; i < RING; ++i) {
            if (opening(title, s0, s1, i)) {
                continue;
            }
            const glm::vec3 a = ring_point(s0, i), b = ring_point(s0, i + 1);
            const glm::vec3 c = ring_point(s1, i + 1), d = ring_point(s1, i);
            if (ascending) {
                triangle(out, a, b, c);
                triangle(out, a, c, d);
            } else {
                triangle(out, a, c, b);
                triangle(out, a, d, c);
            }
        }
    }
    // The caps need a neighbouring section to tell which way is out; the check also keeps
    // sections[1] and size() - 2 in range.
    if (sections.size() >= 2) {
        cap(out, sections.front(), sections[1].x, 1);
        cap(out, sections.back(), sections[sections.size() - 2].x, 2);
    }
    // Normals come after all triangles, since smoothing needs every face that meets at a vertex;
    // indexing then merges the vertices that came out equal.
    out.generate_normals();
    out.index();
    return out.commit();
}

engine::Node3D* anchor(engine::Node3D* n, const char* name, const glm::vec3& at) {
    auto* node = n->add_new<engine::Node3D>(name);
    node->set_position(at);
    return node;
}

// Body trim that takes the "paint" kind unless the caller names another.
void part(engine::Node3D* n, const glm::vec3& p, const glm::vec3& s, const char* color, const char* kind = "paint") {
    QNV33Vehicle::b(n, p, s, color, kind);
}

void body(engine::Node3D* n, const std::string& color) {
    part(n, {0.0f, 0.30f, 0.0f}, {1.70f, 0.08f, 4.40f}, "23272c", "paint");
    // Sections run from the nose at negative z to the tail. With centre 0.74 and half-height 0.40,
    // the one at z -0.90 spans heights 0.34 to 1.14. Moving the two middle sections outside
    // CABIN_FRONT and CABIN_BACK would close the cabin.
    loft(n, OPEN_BODY,
         {{-2.34f, 0.78f, 0.66f, 0.20f},
          {-2.10f, 0.92f, 0.70f, 0.34f},
          {-0.90f, 0.93f, 0.74f, 0.40f},
          {1.60f, 0.93f, 0.76f, 0.40f},
          {2.12f, 0.91f, 0.76f, 0.34f},
          {2.34f, 0.80f, 0.74f, 0.22f}},
         color);
    // The top is at 1.88 + 0.07 = 1.95, the height traffic() divides by. The end sections have
    // their underside at 1.83, where the upper edges of the windshield and rear window meet it.
    loft(n, "RoundedRoof",
         {{-0.73f, 0.66f, 1.89f, 0.06f},
          {-0.45f, 0.72f, 1.88f, 0.07f},
          {0.95f, 0.72f, 1.88f, 0.07f},
          {1.19f, 0.66f, 1.89f, 0.06f}},
         color);
}

void windows(engine::Node3D* n) {
    glass(n, "Windshield", {-0.83f, 1.01f, -1.16f}, {0.83f, 1.01f, -1.16f}, {0.68f, 1.83f, -0.69f},
          {-0.68f, 1.83f, -0.69f});
    glass(n, "RearWindow", {0.83f, 1.05f, 1.67f}, {-0.83f, 1.05f, 1.67f}, {-0.67f, 1.83f, 1.17f},
          {0.67f, 1.83f, 1.17f});
    for (const float side : {-1.0f, 1.0f}) {
        // The panes lean inwards: the lower edge stands at 0.86 and the upper one at 0.86 * 0.86,
        // about 0.74, close to the roof's half-width of 0.72.
        const float x = 0.86f * side;
        glass(n, "FrontSideWindow", {x, 1.12f, -1.02f}, {x, 1.12f, 0.30f}, {x * 0.86f, 1.80f, 0.30f},
              {x * 0.86f, 1.80f, -0.66f});
        glass(n, "RearSideWindow", {x, 1.12f, 0.38f}, {x, 1.12f, 1.55f}, {x * 0.86f, 1.80f, 1.13f},
              {x * 0.86f, 1.80f, 0.38f});
        part(n, {x * 0.93f, 1.46f, 0.34f}, {0.05f, 0.70f, 0.07f}, "1b1e22");
        QNV33Vehicle::b(n, {0.76f * side, 1.42f, -0.93f}, {0.05f, 0.82f, 0.06f}, "1b1e22");
        QNV33Vehicle::b(n, {0.75f * side, 1.44f, 1.42f}, {0.05f, 0.80f, 0.06f}, "1b1e22");
    }
}

void sides(engine::Node3D* n, const std::string& color, std::vector<Wheel>& wheels) {
    for (const float side : {-1.0f, 1.0f}) {
        QNV33Vehicle::b(n, {0.895f * side, 0.78f, -0.35f}, {0.03f, 0.52f, 1.25f}, color);
        QNV33Vehicle::b(n, {0.895f * side, 0.78f, 0.85f}, {0.03f, 0.52f, 1.10f}, color);
        QNV33Vehicle::b(n, {0.92f * side, 0.95f, -0.05f}, {0.03f, 0.04f, 0.16f}, "b9c0c6", "paint");
        QNV33Vehicle::b(n, {0.92f * side, 0.95f, 1.05f}, {0.03f, 0.04f, 0.16f}, "b9c0c6", "paint");
        QNV33Vehicle::b(n, {1.01f * side, 1.28f, -0.90f}, {0.16f, 0.11f, 0.06f}, color);
        QNV33Vehicle::b(n, {0.56f * side, 0.76f, -2.23f}, {0.30f, 0.10f, 0.05f}, "f4f1d8", "paint");
        QNV33Vehicle::b(n, {0.56f * side, 0.76f, 2.23f}, {0.30f, 0.10f, 0.05f}, "c2181b", "paint");
        // Wheels are appended left front, left rear, right front, right rear; negative z is the
        // front, which the last argument of wheel() marks.
        for (const float z : {-1.47f, 1.47f}) {
            QNV33Vehicle::wheel(n, {0.88f * side, 0.36f, z}, 0.35f, wheels, z < 0.0f);
            arch(n, side, z, color);
        }
    }
}

void cabin(engine::Node3D* n) {
    for (const float x : {-0.38f, 0.38f}) {
        // Four seats in two rows. The backrest and headrest sit behind the cushion, at larger z,
        // since the car faces -z.
        for (const float z : {0.20f, 1.01f}) {
            QNV33Vehicle::b(n, {x, 0.62f, z}, {0.50f, 0.12f, 0.50f}, "2f3338", "linen");
            QNV33Vehicle::b(n, {x, 0.98f, z + 0.25f}, {0.48f, 0.62f, 0.10f}, "2f3338", "linen");
            QNV33Vehicle::b(n, {x, 1.38f, z + 0.27f}, {0.26f, 0.16f, 0.08f}, "2f3338", "linen");
        }
    }
    QNV33Vehicle::b(n, {0.0f, 0.70f, -2.33f}, {1.00f, 0.22f, 0.04f}, "15181b", "paint");
    QNV33Vehicle::b(n, {0.0f, 1.02f, -0.62f}, {1.60f, 0.20f, 0.36f}, "24282d");
    QNV33Vehicle::b(n, {0.0f, 1.15f, -0.70f}, {0.30f, 0.14f, 0.02f}, "0d3b4f", "paint");
    QNV33Vehicle::b(n, {-0.38f, 1.06f, -0.42f}, {0.04f, 0.04f, 0.28f}, "1b1e22", "paint");
    auto* steering = n->add_new<engine::Node3D>("SteeringWheel");
    steering->set_position({-0.38f, 1.14f, -0.29f});
    steering->set_rotation({1.20f, 0.0f, 0.0f});
    QNVisual::mesh(steering, "torus", {}, {0.22f, 0.04f, 0.22f}, engine::Color::hex("15181b"));
    // pose() finds these three by name and reads the seat's position as one in the model frame, so
    // they must stay direct children of n. The grips lie 0.16 either side of the steering wheel's
    // centre at x -0.38.
    anchor(n, "SeatAnchor", SEAT);
    anchor(n, "GripLeft", {-0.54f, 1.14f, -0.29f});
    anchor(n, "GripRight", {-0.22f, 1.14f, -0.29f});
    QNV48Visual::car_interior(n);
}

// The head's height above the hips, measured in the rig's own frame.
float head_offset(const AvatarModel& model) {
    const engine::Node3D* rig = model.rig.get();
    const engine::Node3D* head = model.head.get();
    const engine::Node3D* hips = model.hips.get();
    if (rig == nullptr || head == nullptr || hips == nullptr) {
        return 0.0f;
    }
    const engine::Transform3D inverse = rig->global_transform().affine_inverse();
    return (inverse.xform(head->global_position()) - inverse.xform(hips->global_position())).y;
}

// Sets only the position, carrying local through the frame's rotation and scale; the node's own
// rotation is left as it is.
void place(engine::Node3D& node, engine::Node3D& frame, const glm::vec3& local) {
    node.set_global_position(frame.global_transform().xform(local));
}

void set_feet(AvatarModel& model, float angle) {
    // The feet are proxies 5 and 8. Each index is checked by itself, so a model with a shorter
    // list or an empty reference simply keeps that foot as it was.
    for (const size_t i : {size_t{5}, size_t{8}}) {
        if (engine::Node3D* foot = i < model.proxies.size() ? model.proxies[i].get() : nullptr) {
            foot->set_rotation({angle, 0.0f, 0.0f});
        }
    }
}

// The index is also the slot in the visibility list that hide_gear() saves and restore() reads, so
// the order has to stay the same for both.
engine::Node3D* gear(AvatarModel& model, int i) {
    switch (i) {
    case 0:
        return model.pack.get();
    case 1:
        return model.helmet.get();
    case 2:
        return model.shield.get();
    default:
        return model.socket.get();
    }
}

constexpr int GEAR = 4;

} // namespace

std::shared_ptr<engine::StandardMaterial> material(const std::string& color) {
    auto& found = paints()[color];
    if (!found) {
        found = std::make_shared<engine::StandardMaterial>();
        found->albedo_color = engine::Color::hex(color);
        found->metallic = 0.55f;
        found->roughness = 0.30f;
    }
    return found;
}

engine::MeshInstance3D* loft(engine::Node* n, const std::string& title, const std::vector<Section>& sections,
                             const std::string& color) {
    if (n == nullptr) {
        return nullptr;
    }
    // A reference into the map: a new key starts as a null pointer, and the mesh built below is
    // stored straight into the cache.
    auto& mesh = meshes()[key(title, sections)];
    if (!mesh) {
        mesh = build_loft(title, sections);
    }
    auto* instance = n->add_new<engine::MeshInstance3D>(title);
    instance->mesh = mesh;
    instance->material_override = material(color);
    return instance;
}

engine::MeshInstance3D* glass(engine::Node* node, const std::string& name, const glm::vec3& a, const glm::vec3& b,
                              const glm::vec3& c, const glm::vec3& d) {
    // One material for all panes, held here and not in paints(), so neither material_count() nor
    // clear_cache() touches it.
    static const auto pane = clear_material(engine::Color(0.47f, 0.67f, 0.73f, 0.18f));
    if (node == nullptr) {
        return nullptr;
    }
    engine::MeshArrays arrays;
    arrays.positions = {a, b, c, d};
    // One flat normal for the four corners, from the edges at a. The points a, b and d must not
    // lie on a line, or the cross product is zero and normalizing it gives no valid direction.
    arrays.normals.assign(4, glm::normalize(glm::cross(b - a, d - a)));
    arrays.uvs = {{0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}};
    arrays.indices = {0, 1, 2, 0, 2, 3};
    auto* quad = node->add_new<engine::MeshInstance3D>(name);
    quad->mesh = engine::Mesh::from_arrays(std::move(arrays));
    quad->material_override = pane;
    return quad;
}

engine::MeshInstance3D* arch(engine::Node* n, float side, float z, const std::string& color) {
    if (n == nullptr) {
        return nullptr;
    }
    const float x = side * 0.92f;
    // The ribbon is built around the origin in the plane x = 0 and knows neither side nor z, so
    // one mesh serves all four wheels and only the instance's position differs.
    auto& mesh = meshes()["WheelArch"];
    if (!mesh) {
        engine::SurfaceBuilder out;
        for (int i = 0; i < ARCH_SEGMENTS; ++i) {
            // Twelve steps of 15 degrees, from behind the wheel at +z over the top to the front at
            // -z.
            const float a0 = glm::pi<float>() * static_cast<float>(i) / ARCH_SEGMENTS;
            const float a1 = glm::pi<float>() * static_cast<float>(i + 1) / ARCH_SEGMENTS;
            const auto at = [](float r, float a) { return glm::vec3(0.0f, r * std::sin(a), r * std::cos(a)); };
            // Both windings: the ribbon is seen from outside the car and from the wheel well.
            triangle(out, at(ARCH_INNER, a0), at(ARCH_OUTER, a0), at(ARCH_OUTER, a1));
            triangle(out, at(ARCH_INNER, a0), at(ARCH_OUTER, a1), at(ARCH_INNER, a1));
            // The back faces get another smoothing group: they share positions with the front
            // ones, and averaging the opposite normals would cancel them out.
            out.set_smooth_group(1);
            triangle(out, at(ARCH_INNER, a0), at(ARCH_OUTER, a1), at(ARCH_OUTER, a0));
            triangle(out, at(ARCH_INNER, a0), at(ARCH_INNER, a1), at(ARCH_OUTER, a1));
            out.set_smooth_group(0);
        }
        out.generate_normals();
        out.index();
        mesh = out.commit();
    }
    auto* instance = n->add_new<engine::MeshInstance3D>("WheelArch");
    instance->mesh = mesh;
    instance->material_override = material(color);
    instance->set_position({x, ARCH_HEIGHT, z});
    return instance;
}

// Appends to wheels without clearing it, so a list used for a second car would hold eight. A null
// n leaves it unchanged.
void car(engine::Node3D* n, std::vector<Wheel>& wheels, const std::string& color) {
    if (n == nullptr) {
        return;
    }
    body(n, color);
    windows(n);
    sides(n, color, wheels);
    cabin(n);
}

void hide_gear(AvatarModel& model) {
    engine::Node3D* rig = model.rig.get();
    if (rig == nullptr) {
        return;
    }
    // Saves only while the mark is absent. Posing again would otherwise record the already hidden
    // gear as hidden, and restore() could not bring it back.
    if (!rig->has_meta(HIDDEN_MARK)) {
        engine::Variant saved = engine::Variant::array();
        for (int i = 0; i < GEAR; ++i) {
            const engine::Node3D* piece = gear(model, i);
            saved.push_back(piece != nullptr && piece->is_visible());
        }
        rig->set_meta(HIDDEN_MARK, saved);
    }
    for (int i = 0; i < GEAR; ++i) {
        if (engine::Node3D* piece = gear(model, i)) {
            piece->hide();
        }
    }
}

// Angles are in radians about x. The car poses pass 1.42, -2.20 and 0.78, which add up to 0, so
// the foot's turn cancels those of the leg and knee. The hips keep their x and z.
void sit(AvatarModel& model, float legs, float knees, float feet) {
    if (engine::Node3D* hips = model.hips.get()) {
        hips->set_position({hips->position().x, HIPS, hips->position().z});
    }
    for (auto& leg : model.legs) {
        if (engine::Node3D* node = leg.get()) {
            node->set_rotation({legs, 0.0f, 0.0f});
        }
    }
    for (auto& knee : model.knees) {
        if (engine::Node3D* node = knee.get()) {
            node->set_rotation({knees, 0.0f, 0.0f});
        }
    }
    set_feet(model, feet);
}

void pose(AvatarModel& model, engine::Node3D& node, engine::Node3D& frame) {
    const auto* seat = dynamic_cast<engine::Node3D*>(frame.find_child("SeatAnchor"));
    const glm::vec3 anchor_at = seat != nullptr ? seat->position() : SEAT;
    // Lowers the pelvis when the head would come within 0.20 of the roof lining: with the head
    // 0.60 above the hips, the limit is ROOF_INNER - 0.80. Shorter figures keep the anchor's
    // height.
    const float pelvis = std::min(anchor_at.y, ROOF_INNER - 0.20f - head_offset(model));
    // sit() puts the hips at HIPS above the node, so the node's origin goes that much below the
    // wanted pelvis height.
    glm::vec3 at{anchor_at.x, pelvis - HIPS, anchor_at.z};
    if (model.female) {
        at.z += 0.015f;
    }
    place(node, frame, at);
    QNV41Facing::seated(model, frame);
    sit(model, 1.42f, -2.20f, 0.78f);
    if (engine::Node3D* torso = model.torso.get()) {
        torso->set_rotation({0.03f, 0.0f, 0.0f});
    }
    hide_gear(model);
    // Normalized because the frame may be scaled, as the traffic models are; only the direction is
    // wanted.
    const glm::vec3 x_axis = glm::normalize(frame.global_transform().basis[0]);
    const char* grips[2] = {"GripLeft", "GripRight"};
    for (int side = 0; side < 2; ++side) {
        if (const auto* grip = dynamic_cast<engine::Node3D*>(frame.find_child(grips[side]))) {
            // The grips are world positions, so the arms are solved after the node is placed and
            // the torso leaned. Each side passes the direction pointing away from the body's
            // middle; a missing grip leaves its arm as it was.
            QNHumanoid::solve_arm(model, side, grip->global_position(), side == 0 ? -x_axis : x_axis);
        }
    }
    QNHumanoid::sync(model);
}

void passenger_pose(AvatarModel& model, engine::Node3D& node, engine::Node3D& frame, int seat_index) {
    // The seat's origin is used as it stands, without the roof limit of the driver's pose. The
    // arms get fixed angles, as there are no grips to reach, and the torso keeps its rotation.
    place(node, frame, passenger_origin(seat_index));
    QNV41Facing::seated(model, frame);
    sit(model, 1.42f, -2.20f, 0.78f);
    for (auto& arm : model.arms) {
        if (engine::Node3D* n = arm.get()) {
            n->set_rotation({0.35f, 0.0f, 0.0f});
        }
    }
    for (auto& elbow : model.elbows) {
        if (engine::Node3D* n = elbow.get()) {
            n->set_rotation({0.70f, 0.0f, 0.0f});
        }
    }
    hide_gear(model);
    QNHumanoid::sync(model);
}

void restore(AvatarModel& model) {
    // Comes before the mark is checked, so the feet are straightened even when no gear was hidden.
    // Hips, legs, knees and arms are not reset here.
    set_feet(model, 0.0f);
    engine::Node3D* rig = model.rig.get();
    if (rig == nullptr || !rig->has_meta(HIDDEN_MARK)) {
        return;
    }
    const engine::Variant saved = rig->get_meta(HIDDEN_MARK);
    for (int i = 0; i < GEAR; ++i) {
        const auto index = static_cast<size_t>(i);
        if (engine::Node3D* piece = gear(model, i); piece != nullptr && saved.is_array() && index < saved.size()) {
            piece->set_visible(engine::to_bool(saved[index], true));
        }
    }
    // Dropping the mark lets the next hide_gear() save the visibility afresh.
    rig->remove_meta(HIDDEN_MARK);
}

TrafficVehicleRecord traffic(engine::Node* manager, const std::string& kind, int index) {
    TrafficVehicleRecord record;
    if (manager == nullptr) {
        return record;
    }
    // A compact is 3.9 long, 1.9 wide and 1.92 high; an suv is 4.7, 2.0 and 2.0; other kinds are
    // 4.7, 1.9 and 1.92.
    const float length = kind == "compact" ? 3.9f : 4.7f;
    const float width = kind == "suv" ? 2.0f : 1.9f;
    const float height = kind == "suv" ? 2.0f : 1.92f;
    auto* body = manager->add_new<engine::CharacterBody3D>("Vehicle_" + kind + std::to_string(index));
    body->set_collision_layer(1);
    body->set_collision_mask(1 | 2);
    auto* model = body->add_new<engine::Node3D>("Body");
    // Only the visible model is scaled, not the physics body, so the box below takes the real
    // measures. A compact is squeezed to 3.9 / 4.7, about 0.83 of the length.
    model->set_scale({width / 1.92f, height / 1.95f, length / 4.7f});
    car(model, record.wheels, TRAFFIC_PAINTS[static_cast<size_t>(std::abs(index) % 4)]);
    engine::Transform3D centre;
    // Half the height up, so the bottom of the box lies at the body's origin.
    centre.origin = {0.0f, height / 2.0f, 0.0f};
    body->add_shape(std::make_shared<engine::BoxShape3D>(glm::vec3(width, height, length)), centre);
    QNV48Visual::driver(model, index);
    // Gathered after car() has filled the wheel list; before that there would be no steer nodes to
    // hand over.
    std::vector<engine::Node*> steering;
    for (const Wheel& wheel : record.wheels) {
        steering.push_back(wheel.steer.get());
    }
    QNBatching::optimize_now(model, steering);
    record.node = body;
    record.kind = kind;
    record.length = length;
    record.width = width;
    return record;
}

size_t material_count() {
    return paints().size();
}

size_t mesh_count() {
    return meshes().size();
}

// Cars already built keep their meshes and paints through their own shared pointers; later ones
// get new copies and no longer share with them.
void clear_cache() {
    paints().clear();
    meshes().clear();
}

} // namespace QNV35Vehicle
