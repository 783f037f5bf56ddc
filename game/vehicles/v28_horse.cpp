// QNV28Horse — the volume horse and the mounts' gait.
#include "game/vehicles/v28_horse.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include <glm/gtc/constants.hpp>

#include "engine/image/color.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/node3d.h"
#include "game/geometry/surface_shaders.h"
#include "game/geometry/visual.h"
#include "game/geometry/volumes.h"

namespace QNV28Horse {

namespace {

using QNVolumes::Volume;
using Volumes = std::vector<Volume>;

// Builds a saddled horse as a tree of nodes and poses a mount model from its speed. model creates
// a root with a rig below it, hangs body, mane, tail, legs and saddle on the rig, and records the
// moving joints in a MountModel. animate later takes that record, advances its phase and turns the
// same joints. Coat and hair materials come from one store shared by all horses, kept here with
// the shader they use.
struct Coats {
    std::shared_ptr<engine::Shader> shader;
    std::map<std::string, std::shared_ptr<engine::ShaderMaterial>> materials;
};

// The store is created at the first call and then shared by material, material_count and
// clear_materials.
Coats& coats() {
    static Coats c;
    return c;
}

// These materials come from QNVisual and are not entered in the coat store, so material_count does
// not include them.
std::shared_ptr<engine::Material> plain(const char* hex) {
    return QNVisual::mat(engine::Color::hex(hex));
}

// The colour darkened by 15 %, as hexadecimal text.
std::string darker(const std::string& hex) {
    const engine::Color c = engine::Color::hex(hex).darkened(0.15f);
    // Six digits and the closing zero take seven characters. The clamp in byte keeps each channel
    // to two digits, so the text fits; a channel of 0.5 gives 127.5, rounds to 128 and prints as
    // 80.
    char text[8];
    const auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    std::snprintf(text, sizeof(text), "%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b));
    return text;
}

// Makes the joint that later parts hang from: turning this node swings its children about the
// point at. The parent must not be null.
engine::Node3D* pivot(engine::Node* parent, const char* name, const glm::vec3& at) {
    auto* node = parent->add_new<engine::Node3D>(name);
    node->set_position(at);
    return node;
}

// The horse faces -z, so a more negative z lies nearer the head. The volumes of one build call
// share one material, which is why the dark muzzle is a separate call.
void body(engine::Node* rig, const std::shared_ptr<engine::Material>& coat,
          const std::shared_ptr<engine::Material>& dark) {
    QNVolumes::build(rig, "BarrelChestAndFlanks",
                     Volumes{
                         {{0.0f, 1.46f, 0.0f}, {0.82f, 0.86f, 1.80f}},           // barrel
                         {{0.0f, 1.52f, -0.62f}, {0.78f, 0.90f, 0.70f}},         // chest
                         {{0.0f, 1.50f, 0.66f}, {0.80f, 0.84f, 0.72f}},          // haunches
                         {{0.0f, 1.62f, 0.78f}, {0.66f, 0.42f, 0.50f}},          // croup
                         {{0.0f, 1.66f, -0.52f}, {0.70f, 0.46f, 0.58f}},         // withers and shoulders
                         {{0.0f, 1.90f, -0.84f}, {0.40f, 0.86f, 0.46f}, 0.62f},  // lower neck
                         {{0.0f, 2.20f, -1.00f}, {0.30f, 0.62f, 0.36f}, 0.42f},  // upper neck
                         {{0.0f, 2.41f, -1.10f}, {0.30f, 0.34f, 0.42f}},         // poll and cheeks
                         {{0.0f, 2.30f, -1.32f}, {0.24f, 0.26f, 0.52f}, -0.55f}, // face
                     },
                     coat);
    QNVolumes::build(rig, "MuzzleAndNostrils",
                     Volumes{{{0.0f, 2.17f, -1.48f}, {0.22f, 0.20f, 0.24f}},
                             {{-0.06f, 2.17f, -1.59f}, {0.05f, 0.05f, 0.04f}},
                             {{0.06f, 2.17f, -1.59f}, {0.05f, 0.05f, 0.04f}}},
                     dark);
    for (const float side : {-1.0f, 1.0f}) {
        auto* ear = QNVisual::segment(rig, {side * 0.09f, 2.63f, -1.08f}, {side * 0.14f, 2.79f, -1.06f}, 0.07f,
                                      engine::Color::white(), true);
        if (ear != nullptr) {
            // The override replaces the white passed to segment, so the ears wear the same coat as
            // the body.
            ear->material_override = coat;
        }
        QNVisual::ball(rig, {side * 0.15f, 2.45f, -1.24f}, {0.06f, 0.06f, 0.06f}, engine::Color::hex("120c09"));
        // The small pale ball sits slightly further out and forward than the dark eye, so that it
        // shows on the eye's surface.
        QNVisual::ball(rig, {side * 0.165f, 2.465f, -1.25f}, {0.018f, 0.018f, 0.018f}, engine::Color::hex("f4f1e8"),
                       0.5f);
        QNVisual::segment(rig, {side * 0.12f, 2.18f, -1.42f}, {side * 0.24f, 1.80f, -0.55f}, 0.02f,
                          engine::Color::hex("2a1a12"));
    }
}

void mane_and_tail(engine::Node* rig, MountModel& m, const std::shared_ptr<engine::Material>& hair) {
    Volumes mane;
    for (int i = 0; i < 19; ++i) {
        // t runs from 0 to 1 along the neck, so the mane starts at height 2.69 by the head and
        // ends at 1.67 by the withers; the middle piece, i = 9, sits at height 2.18 and z -0.78.
        const float t = static_cast<float>(i) / 18.0f;
        mane.push_back({{0.0f, 2.69f - t * 1.02f, -1.06f + t * 0.56f}, {0.10f, 0.26f, 0.16f}, 0.5f - t * 0.3f});
    }
    QNVolumes::build(rig, "LayeredMane", mane, hair);
    engine::Node3D* tail = pivot(rig, "TailPivot", {0.0f, 1.74f, 0.99f});
    Volumes strands;
    for (int i = 0; i < 13; ++i) {
        const float t = static_cast<float>(i) / 12.0f;
        // The sine scatters the strands up to 0.05 to either side without a random source, so each
        // horse gets the same tail.
        const float x = std::sin(static_cast<float>(i) * 2.1f) * 0.05f;
        strands.push_back({{x, -0.10f - t * 0.78f, 0.10f + t * 0.16f}, {0.12f - t * 0.04f, 0.30f, 0.10f}, 0.25f});
    }
    // The strands are built under the pivot and not under the rig, so the turn animate gives the
    // tail carries them along.
    QNVolumes::build(tail, "TailStrands", strands, hair);
    m.tail = tail;
}

void legs(engine::Node* rig, MountModel& m, const std::shared_ptr<engine::Material>& coat,
          const std::shared_ptr<engine::Material>& dark) {
    const auto hoof = plain("282620");
    const auto band = plain("d8cfbd");
    // The loop index is the leg's place in m.legs, and animate pairs that place with the same
    // place in leg_offsets. Changing the order here changes which legs move together.
    for (int i = 0; i < 4; ++i) {
        const bool front = i == MountModel::LEFT_FRONT || i == MountModel::RIGHT_FRONT;
        const int side = i < 2 ? -1 : 1;
        engine::Node3D* leg = pivot(rig, front ? "FrontLeg" : "RearLeg",
                                    {static_cast<float>(side) * 0.29f, 1.23f, front ? -0.64f : 0.64f});
        QNVolumes::build(leg, front ? "Shoulder" : "Haunch",
                         Volumes{{{0.0f, -0.12f, 0.0f}, {0.26f, 0.62f, front ? 0.30f : 0.40f}},
                                 {{0.0f, -0.36f, 0.0f}, {0.17f, 0.30f, 0.19f}}},
                         coat);
        // The knee is a child of the leg, so a swing at the hip takes the lower leg with it and
        // the knee's own bend is added on top. At rest the hoof's centre is 1.23 - 0.46 - 0.65 =
        // 0.12 above the root.
        engine::Node3D* knee = pivot(leg, "Knee", {0.0f, -0.46f, front ? 0.0f : 0.07f});
        QNVolumes::build(
            knee, "CannonAndFetlock",
            Volumes{{{0.0f, -0.28f, 0.0f}, {0.11f, 0.58f, 0.12f}}, {{0.0f, -0.56f, 0.0f}, {0.13f, 0.12f, 0.14f}}},
            dark);
        QNVolumes::build(knee, "PaleBand", Volumes{{{0.0f, -0.60f, 0.0f}, {0.14f, 0.06f, 0.15f}}}, band);
        QNVolumes::build(knee, "Hoof", Volumes{{{0.0f, -0.65f, -0.01f}, {0.15f, 0.10f, 0.17f}}}, hoof);
        // The offset starts at 0 and is filled in by animate, since it depends on the gait.
        m.legs[static_cast<size_t>(i)] = {leg, knee, front, side, 0.0};
    }
}

void saddle(engine::Node* rig) {
    if (auto* blanket =
            QNVisual::box(rig, {0.0f, 1.86f, -0.05f}, {0.92f, 0.04f, 0.80f}, engine::Color::hex("284d5b"))) {
        blanket->name = "SaddleBlanket";
    }
    QNVolumes::build(rig, "LeatherSaddle",
                     Volumes{{{0.0f, 1.92f, -0.05f}, {0.52f, 0.10f, 0.62f}},
                             {{0.0f, 2.00f, -0.33f}, {0.24f, 0.16f, 0.10f}},
                             {{0.0f, 2.01f, 0.24f}, {0.34f, 0.14f, 0.08f}}},
                     plain("493024"));
    for (const float side : {-1.0f, 1.0f}) {
        QNVisual::segment(rig, {side * 0.30f, 1.90f, -0.05f}, {side * 0.42f, 1.45f, -0.05f}, 0.025f,
                          engine::Color::hex("493024"));
        // The ring hangs at the lower end of the strap: both are at x 0.42, with the strap ending
        // at height 1.45 and the ring centred at 1.41.
        if (auto* stirrup = QNVisual::mesh(rig, "torus", {side * 0.42f, 1.41f, -0.05f}, {0.10f, 0.10f, 0.10f},
                                           engine::Color::hex("8d8a80"))) {
            stirrup->set_rotation({0.0f, 0.0f, glm::half_pi<float>()});
        }
    }
}

// Every mesh of the model, to the draw range.
void limit_range(engine::Node* node) {
    // A node that draws nothing is passed over, but its children are still visited, so meshes
    // below the pivots get the range as well.
    if (auto* mesh = dynamic_cast<engine::GeometryInstance3D*>(node)) {
        mesh->visibility_range_end = DRAW_RANGE;
    }
    for (const auto& child : node->get_children()) {
        limit_range(child.get());
    }
}

// Walk, trot and idle share one size of movement; a gallop has its own.
double amplitude(Gait gait, double galloping, double otherwise) {
    return gait == Gait::Gallop ? galloping : otherwise;
}

} // namespace

Gait gait_of(double speed) {
    // The comparisons are strict and run from fast to slow: exactly 7.3 is still a trot, 4.2 a
    // walk and 0.1 idle. A negative speed is idle too, so a backward speed must be passed as its
    // size.
    if (speed > 7.3) {
        return Gait::Gallop;
    }
    if (speed > 4.2) {
        return Gait::Trot;
    }
    return speed > 0.1 ? Gait::Walk : Gait::Idle;
}

double phase_rate(Gait gait) {
    switch (gait) {
    case Gait::Gallop:
        return 10.0;
    case Gait::Trot:
        return 8.0;
    case Gait::Walk:
        return 5.5;
    case Gait::Idle:
        break;
    }
    // Idle leaves the switch and lands here, so the phase keeps running at a standstill and the
    // tail goes on swaying.
    return 2.5;
}

std::array<double, 4> leg_offsets(Gait gait) {
    const double pi = glm::pi<double>();
    if (gait == Gait::Gallop) {
        // Legs 0 and 2 move almost together, and 1 and 3 follow nearly half a cycle later.
        return {0.0, 2.7, 0.25, 3.0};
    }
    if (gait == Gait::Trot) {
        // Legs 0 and 3 swing in step, and 1 and 2 are half a cycle behind them.
        return {0.0, pi, pi, 0.0};
    }
    // Walk and idle spread the four legs a quarter cycle apart.
    return {0.0, pi / 2.0, pi, 3.0 * pi / 2.0};
}

std::shared_ptr<engine::ShaderMaterial> material(const std::string& color) {
    Coats& c = coats();
    // The key is the text itself, so the same colour in upper and lower case gives two materials.
    // The result is shared, and a parameter changed on it shows on each mesh that uses it.
    if (const auto it = c.materials.find(color); it != c.materials.end()) {
        return it->second;
    }
    if (!c.shader) {
        c.shader = SurfaceShaders::mount_coat();
    }
    auto m = std::make_shared<engine::ShaderMaterial>(c.shader);
    m->set_shader_parameter("colour", engine::Color::hex(color));
    m->resource_name = "coat:" + color;
    c.materials.emplace(color, m);
    return m;
}

size_t material_count() {
    return coats().materials.size();
}

void clear_materials() {
    // Drops the store's own references and keeps the shader. A material still held by a mesh lives
    // on, while the next request for its colour makes a new one.
    coats().materials.clear();
}

MountModel model(engine::Node* parent, const std::string& coat) {
    MountModel m;
    if (parent == nullptr) {
        return m;
    }
    auto* root = parent->add_new<engine::Node3D>("V28AnatomicalHorse");
    // The rig is separate from the root so that animate can bob and roll the horse while the
    // root's position stays with whoever places the mount.
    auto* rig = root->add_new<engine::Node3D>("Gait");
    m.root = root;
    m.rig = rig;
    const auto skin = material(coat);
    const auto dark = material(darker(coat));
    body(rig, skin, dark);
    mane_and_tail(rig, m, material("211d1a"));
    legs(rig, m, skin, dark);
    saddle(rig);
    // Must come after the last part is added, because it reaches the meshes that exist at this
    // moment.
    limit_range(root);
    return m;
}

void animate(MountModel& m, double dt, double speed) {
    const Gait gait = gait_of(speed);
    // Reaches 1 at 7 m/s, just below the gallop, so a gallop is posed at full size. At 3.5 m/s it
    // is 0.5, and the legs swing at most 0.5 * 0.45 = 0.225 radians.
    const double moving = std::clamp(speed / 7.0, 0.0, 1.0);
    m.phase += dt * phase_rate(gait);
    const std::array<double, 4> offsets = leg_offsets(gait);
    const double swing = amplitude(gait, 0.83, 0.45);
    const double bend = amplitude(gait, 1.0, 0.58);
    for (size_t i = 0; i < m.legs.size(); ++i) {
        MountLeg& leg = m.legs[i];
        leg.offset = offsets[i];
        const double at = m.phase + offsets[i];
        // A joint that is missing is skipped, so the empty record that model returns without a
        // parent can be passed here.
        if (engine::Node3D* pivot = leg.leg.get()) {
            pivot->set_rotation({static_cast<float>(std::sin(at) * moving * swing), 0.0f, 0.0f});
        }
        if (engine::Node3D* knee = leg.knee.get()) {
            // The inner max cuts off half of the wave, so the knee bends one way and is straight
            // for the rest of the cycle. The added 0.65 makes it run ahead of the leg's swing.
            knee->set_rotation({static_cast<float>(-std::max(0.0, -std::sin(at + 0.65)) * moving * bend), 0.0f, 0.0f});
        }
    }
    if (engine::Node3D* rig = m.rig.get()) {
        const glm::vec3 at = rig->position();
        // The absolute value gives two rises per cycle. The height is set and not added, so it
        // cannot drift, but any other height given to the rig is overwritten.
        const double rise = std::abs(std::sin(m.phase)) * moving * amplitude(gait, 0.13, 0.035);
        rig->set_position({at.x, static_cast<float>(rise), at.z});
        const glm::vec3 turn = rig->rotation();
        // Half the phase makes one roll from side to side last two cycles of the legs.
        rig->set_rotation({turn.x, turn.y, static_cast<float>(std::sin(m.phase / 2.0) * moving * 0.018)});
    }
    if (engine::Node3D* tail = m.tail.get()) {
        // The sideways sway is not scaled by moving, so it continues when the mount stands; the
        // lift of the tail grows with speed.
        tail->set_rotation(
            {static_cast<float>(-moving * 0.15), static_cast<float>(std::sin(m.phase * 0.35) * 0.13), 0.0f});
    }
}

} // namespace QNV28Horse
