// QNV16Combat — the blade meshes and the swim pose.
#include "game/player/v16_combat.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/scene3d/surface_builder.h"
#include "game/geometry/v14_materials.h"
#include "game/geometry/visual.h"

namespace QNV16Combat {

namespace {

using glm::vec2;
using glm::vec3;

// Both material helpers ask QNV14Materials by kind and colour: steel goes to the blades, wood to
// the shafts.
std::shared_ptr<engine::Material> steel() {
    return QNV14Materials::get_mat("paint", engine::Color::hex("a5b6bc"));
}

std::shared_ptr<engine::Material> dark_wood() {
    return QNV14Materials::get_mat("wood", engine::Color::hex("69503b"));
}

// The white passed to segment does not decide the look, since the override puts dark_wood() on the
// rod. A null rod is skipped.
void shaft(engine::Node* node, const vec3& a, const vec3& b, float r) {
    if (engine::MeshInstance3D* rod = QNVisual::segment(node, a, b, r, engine::Color::white())) {
        rod->material_override = dark_wood();
    }
}

// Twice the signed area: positive when the outline runs counter-clockwise seen from +z.
float winding(const std::vector<vec2>& points) {
    // Shoelace sum, left unhalved because blade() needs only its sign. The unit square walked
    // (0,0), (1,0), (1,1), (0,1) gives 2, and walked backwards gives -2.
    float sum = 0.0f;
    for (size_t i = 0; i < points.size(); ++i) {
        const vec2& a = points[i];
        const vec2& b = points[(i + 1) % points.size()];
        sum += a.x * b.y - b.x * a.y;
    }
    return sum;
}

void set_rotation(const engine::NodeRef<engine::Node3D>& joint, const vec3& euler) {
    if (engine::Node3D* n = joint.get()) {
        n->set_rotation(euler);
    }
}

// Reads the rotation back first so that yaw and roll survive; set_rotation() replaces all three
// angles.
void set_pitch(const engine::NodeRef<engine::Node3D>& joint, float x) {
    if (engine::Node3D* n = joint.get()) {
        vec3 r = n->rotation();
        r.x = x;
        n->set_rotation(r);
    }
}

// An index past the end yields an empty reference, which the setters above skip, so a model with
// fewer limbs can still be posed.
engine::NodeRef<engine::Node3D> side(const std::vector<engine::NodeRef<engine::Node3D>>& pair, size_t i) {
    return i < pair.size() ? pair[i] : engine::NodeRef<engine::Node3D>();
}

} // namespace

// Exact match against the two ids in THROWN; "scythe" gives false.
bool thrown(std::string_view id) {
    return std::find(THROWN.begin(), THROWN.end(), id) != THROWN.end();
}

engine::MeshInstance3D* blade(engine::Node* node, const std::vector<glm::vec2>& outline, float thickness,
                              std::shared_ptr<engine::Material> material) {
    if (node == nullptr || outline.size() < 3) {
        return nullptr;
    }
    // The faces below look outward for a counter-clockwise outline (front faces count counter-clockwise);
    // a clockwise one is walked the other way round from the same first point.
    std::vector<vec2> points = outline;
    // The knife outline in weapon() climbs its left edge first, sums to about -0.083 and is
    // reversed here. Starting at begin() + 1 keeps point 0 as the hub of the fan. A sum of exactly
    // zero is left as it is.
    if (winding(points) < 0.0f) {
        std::reverse(points.begin() + 1, points.end());
    }
    const float half = thickness * 0.5f;
    engine::SurfaceBuilder sb;
    auto corner = [&](size_t i, bool back) {
        sb.set_uv(points[i]);
        sb.add_vertex({points[i].x, points[i].y, back ? half : -half});
    };
    const size_t count = points.size();
    // One triangle per face for each i, n - 2 on either side. The face at -half takes i + 1 before
    // i, the one at +half i before i + 1, so the two look in opposite directions.
    for (size_t i = 1; i + 1 < count; ++i) {
        corner(0, false);
        corner(i + 1, false);
        corner(i, false);
        corner(0, true);
        corner(i, true);
        corner(i + 1, true);
    }
    // Each outline edge becomes two rim triangles, and j wraps to 0 to close the last edge. Five
    // points give 6 face and 10 rim triangles, 16 in all.
    for (size_t i = 0; i < count; ++i) {
        const size_t j = (i + 1) % count;
        corner(i, false);
        corner(j, false);
        corner(i, true);
        corner(j, false);
        corner(j, true);
        corner(i, true);
    }
    sb.index();
    sb.generate_normals();
    auto mesh = std::make_unique<engine::MeshInstance3D>("Blade");
    mesh->mesh = sb.commit();
    mesh->material_override = std::move(material);
    // The parent takes ownership here; the returned pointer only refers to the mesh.
    return node->add(std::move(mesh));
}

// Only adds children and removes none, so a second call on the same node puts a second weapon over
// the first.
void weapon(engine::Node* node, std::string_view id) {
    if (node == nullptr) {
        return;
    }
    // The blade's root, y 0.95 to 1.06, lies within the shaft, which ends at 1.12, so the two meet
    // without a gap.
    if (id == "scythe") {
        shaft(node, {0, -0.65f, 0}, {0, 1.12f, 0}, 0.05f);
        blade(node,
              {{-0.02f, 1.06f},
               {0.32f, 1.19f},
               {0.72f, 1.15f},
               {1.03f, 0.94f},
               {1.13f, 0.64f},
               {0.83f, 0.93f},
               {0.39f, 0.99f},
               {0.0f, 0.95f}},
              0.04f, steel());
        QNVisual::segment(node, {0, 0.18f, 0}, {0.18f, 0.23f, 0}, 0.035f, engine::Color::hex("8e7954"));
        return;
    }
    if (id == "throwing_axe") {
        shaft(node, {0, -0.28f, 0}, {0, 0.45f, 0}, 0.045f);
        blade(node, {{-0.02f, 0.36f}, {0.27f, 0.53f}, {0.35f, 0.21f}, {0.08f, 0.22f}, {0.0f, 0.28f}}, 0.055f, steel());
        return;
    }
    // No id is tested here, so an unknown one also gets the knife. Handle and blade overlap from y
    // 0.03 to 0.05, and the guard sits over that join.
    shaft(node, {0, -0.16f, 0}, {0, 0.05f, 0}, 0.04f);
    blade(node, {{-0.05f, 0.03f}, {-0.06f, 0.30f}, {0.0f, 0.50f}, {0.06f, 0.30f}, {0.05f, 0.03f}}, 0.025f, steel());
    QNVisual::box(node, {0, 0.045f, 0}, {0.17f, 0.028f, 0.045f}, engine::Color::hex("818e94"));
}

// Sets absolute angles and heights, so calling it every frame does not add up. The hips keep their
// x and z and only drop to 0.72.
void swim_pose(AvatarModel& m, double time, float motion) {
    set_pitch(m.hips, -1.05f);
    if (engine::Node3D* hips = m.hips.get()) {
        hips->set_position({hips->position().x, 0.72f, hips->position().z});
    }
    set_pitch(m.torso, -0.15f);
    set_pitch(m.head, 0.75f);
    for (size_t i = 0; i < 2; ++i) {
        // Two radians a second make one stroke last about 3.14 s; the added pi puts the second
        // side half a stroke behind.
        const float phase = static_cast<float>(2.0 * time) + static_cast<float>(i) * glm::pi<float>();
        const float sign = i == 0 ? 1.0f : -1.0f;
        // sign mirrors the roll so that both arms spread outwards, between 0.13 and 0.83 radians.
        set_rotation(side(m.arms, i), {0.35f + 0.75f * std::sin(phase), 0, sign * (0.48f + 0.35f * std::cos(phase))});
        set_pitch(side(m.elbows, i), 0.55f);
        // The 0.25 keeps a slight kick when motion is 0: the swing is 0.045 radians at rest and
        // 0.225 at full motion.
        set_pitch(side(m.legs, i), 0.18f * std::sin(phase) * (0.25f + motion));
        set_pitch(side(m.knees, i), -0.15f);
    }
    // Nothing in this function shows the socket or shield again, so leaving the water has to
    // restore them elsewhere.
    if (engine::Node3D* socket = m.socket.get()) {
        socket->set_visible(false);
    }
    if (engine::Node3D* shield = m.shield.get()) {
        shield->set_visible(false);
    }
}

} // namespace QNV16Combat
