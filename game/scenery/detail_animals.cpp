// QNDetail — the bodies of the non-human creature kinds: the hazard maker's plant and snake, the shared creature
// body with teeth and flank scales (the robot bare), the hovering drone, and the four-legged wolf, deer and boar.
// Heads face -z; bodies stand on y = 0 at their natural size.
#include <cmath>
#include <string>

#include <glm/gtc/constants.hpp>

#include "engine/image/color.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "game/creatures/hazards.h"
#include "game/geometry/visual.h"
#include "game/scenery/detail.h"

namespace QNDetail {

namespace {

// Turns a creature kind into a hierarchy of primitive meshes and hands back an AnimalModel, whose
// node handles point at the parts built to move. animal() picks the builder: hazard kinds go to
// QNHazards, the drone and the three quadrupeds are assembled here, and the rest get QNVisual's
// creature body with added detail. The builders hang their meshes below one rig node under the
// parent, so moving the rig moves the whole body. Nothing is kept between calls; the nodes belong
// to the scene tree.
constexpr float PI = glm::pi<float>();

engine::Color hex(const char* code) {
    return engine::Color::hex(code);
}

// A joint node: parts added to it use coordinates relative to the joint, so turning the node
// swings them about that point.
engine::Node3D* pivot(engine::Node* parent, const glm::vec3& at, const char* name) {
    auto* p = parent->add_new<engine::Node3D>(name);
    p->set_position(at);
    return p;
}

// The shared creature body, with seven teeth and eight flank scales a side unless it is the robot.
AnimalModel shared_body(engine::Node* parent, const std::string& kind) {
    // The rig handles are copied before the early return below, so the robot, or a body without a
    // rig, still yields a filled-in model.
    const CreatureRig body = QNVisual::creature(parent, kind);
    AnimalModel model;
    model.rig = body.rig;
    model.legs = body.legs;
    model.wings = body.wings;
    model.jaw = body.jaw;
    model.kind = kind;
    engine::Node3D* rig = body.rig.get();
    if (rig == nullptr || kind == "robot") {
        return model;
    }
    // Teeth and scales are children of the rig, not of the jaw, so turning the jaw does not carry
    // them along.
    for (const float side : {-1.0f, 1.0f}) {
        for (int i = 0; i < 7; ++i) {
            // The teeth run forward from z = -0.91 to -1.33, since the head faces -z.
            auto* tooth = QNVisual::mesh(rig, "cone", {0.2f * side, 1.59f, -0.91f - 0.07f * static_cast<float>(i)},
                                         {0.045f, 0.11f, 0.045f}, hex("f4f1e4"));
            tooth->name = "Tooth";
            tooth->set_rotation({0.0f, 0.0f, PI}); // pointing down
        }
        for (int i = 0; i < 8; ++i) {
            const auto f = static_cast<float>(i);
            // The sine staggers the row's height within 0.15 of y = 1.05 while it runs back from z
            // = -0.3 to 0.61.
            auto* scale = QNVisual::ball(rig, {0.37f * side, 1.05f + 0.15f * std::sin(1.8f * f), -0.3f + 0.13f * f},
                                         {0.06f, 0.12f, 0.14f}, hex("2f4a26"));
            scale->name = "Scale";
        }
    }
    return model;
}

// Sets just the rig and the kind; legs, wings, jaw and tail stay at their defaults, so code that
// animates a model must cope with their absence.
AnimalModel drone(engine::Node* parent) {
    AnimalModel model;
    model.kind = "drone";
    auto* rig = parent->add_new<engine::Node3D>("Drone");
    model.rig = rig;
    // The hover height is built into the parts at y = 1.8, which leaves the rig's origin on the
    // ground like the other bodies'.
    QNVisual::ball(rig, {0.0f, 1.8f, 0.0f}, {0.8f, 0.32f, 0.8f}, hex("4c5560"));
    QNVisual::ball(rig, {0.0f, 1.8f, -0.4f}, {0.18f, 0.12f, 0.08f}, hex("4ff3ff"), 1.4f);
    for (const float side : {-1.0f, 1.0f}) {
        const glm::vec3 root(0.35f * side, 1.8f, 0.0f);
        // The arm runs outward from x = 0.35 to 1.2 on its side, and the ring sits 0.05 above its
        // end.
        const glm::vec3 tip = root + glm::vec3(0.85f * side, 0.0f, 0.0f);
        QNVisual::segment(rig, root, tip, 0.07f, hex("39414a"));
        QNVisual::mesh(rig, "torus", tip + glm::vec3(0.0f, 0.05f, 0.0f), {0.32f, 0.08f, 0.32f}, hex("2a3038"));
    }
    return model;
}

// What sets the three quadrupeds apart in proportion; head_lift raises the head parts but not the
// trunk, and the colour points at a string literal, so copies stay valid.
struct Quadruped {
    const char* colour;
    float body_width;
    float head_lift;
    float tail_length;
};

Quadruped quadruped_of(const std::string& kind) {
    if (kind == "deer") {
        return {"8a6240", 0.68f, 0.24f, 0.2f};
    }
    if (kind == "boar") {
        return {"4a3526", 0.9f, 0.0f, 0.2f};
    }
    // The wolf's row doubles as the fallback for any other kind.
    return {"80807c", 0.68f, 0.0f, 0.62f};
}

// Upper leg, lower leg and paw or hoof below the pivot; a wolf's paw carries a claw.
void leg(engine::Node3D* pivot_node, const engine::Color& colour, bool claw) {
    const glm::vec3 knee(0.0f, -0.38f, 0.08f);
    // Measured from a pivot at y = 0.91, the ankle ends at y = 0.13 and the paw's centre at 0.08;
    // changing the pivot height or these offsets alone lifts the feet off the ground or sinks
    // them.
    const glm::vec3 ankle(0.0f, -0.78f, -0.01f);
    QNVisual::segment(pivot_node, glm::vec3(0.0f), knee, 0.17f, colour);
    QNVisual::segment(pivot_node, knee, ankle, 0.11f, colour);
    QNVisual::ball(pivot_node, ankle + glm::vec3(0.0f, -0.05f, -0.04f), {0.15f, 0.1f, 0.2f}, colour.darkened(0.35f));
    if (claw) {
        auto* c = QNVisual::mesh(pivot_node, "cone", ankle + glm::vec3(0.0f, -0.06f, -0.16f), {0.05f, 0.09f, 0.05f},
                                 hex("d8d2c0"));
        // A quarter turn back about x swings the cone's tip from +y to -z, the way the animal
        // faces.
        c->set_rotation({-0.5f * PI, 0.0f, 0.0f});
    }
}

// Builds trunk, head, legs and tail in rig space from one set of proportions; legs and tail get
// pivots and are recorded in the model, while the head is fixed to the rig.
AnimalModel four_legged(engine::Node* parent, const std::string& kind) {
    const Quadruped look = quadruped_of(kind);
    const engine::Color c = hex(look.colour);
    AnimalModel model;
    model.kind = kind;
    auto* rig = parent->add_new<engine::Node3D>("Animal");
    model.rig = rig;
    QNVisual::ball(rig, {0.0f, 0.92f, 0.1f}, {look.body_width, 0.62f, 1.3f}, c);
    const float lift = look.head_lift;
    QNVisual::ball(rig, {0.0f, 1.0f, -0.42f}, {look.body_width * 0.9f, 0.6f, 0.55f}, c.lightened(0.05f));
    QNVisual::ball(rig, {0.0f, 1.22f + lift, -0.72f}, {0.34f, 0.3f, 0.38f}, c);
    QNVisual::ball(rig, {0.0f, 1.15f + lift, -0.95f}, {0.2f, 0.16f, 0.3f}, c.lightened(0.1f));
    QNVisual::ball(rig, {0.0f, 1.14f + lift, -1.05f}, {0.22f, 0.14f, 0.12f}, c.lightened(0.15f)); // blunt muzzle
    QNVisual::ball(rig, {0.0f, 1.17f + lift, -1.11f}, {0.07f, 0.05f, 0.05f}, hex("1c1a18"));      // nose
    for (int i = 0; i < 3; ++i) {
        QNVisual::mesh(rig, "cone", {0.0f, 1.24f, -0.15f + 0.28f * static_cast<float>(i)}, {0.12f, 0.14f, 0.14f},
                       c.darkened(0.2f));
    }
    for (const float side : {-1.0f, 1.0f}) {
        QNVisual::mesh(rig, "cone", {0.11f * side, 1.42f + lift, -0.68f}, {0.08f, 0.16f, 0.05f}, c.darkened(0.1f));
        QNVisual::ball(rig, {0.13f * side, 1.27f + lift, -0.86f}, {0.04f, 0.04f, 0.04f}, hex("161412"));
        if (kind == "deer") {
            const glm::vec3 base(0.08f * side, 1.4f + lift, -0.74f);
            const glm::vec3 top = base + glm::vec3(0.18f * side, 0.42f, 0.05f);
            QNVisual::segment(rig, base, top, 0.035f, hex("d9c8a4"));
            for (int t = 0; t < 3; ++t) {
                // The tines branch off at 0.4, 0.7 and 1.0 of the antler's length, the last one at
                // its very tip.
                const glm::vec3 from = base + (top - base) * (0.4f + 0.3f * static_cast<float>(t));
                QNVisual::segment(rig, from, from + glm::vec3(0.05f * side, 0.16f, -0.08f), 0.025f, hex("d9c8a4"),
                                  true);
            }
        } else if (kind == "boar") {
            // The tusks leave out the head lift, which is 0 for the boar; giving the boar a lift
            // would need it added here too.
            QNVisual::segment(rig, {0.07f * side, 1.08f, -1.02f}, {0.1f * side, 1.2f, -1.14f}, 0.03f, hex("efe6cf"),
                              true);
        }
    }
    // Left (-x) before right, front before back along each side.
    for (const float side : {-1.0f, 1.0f}) {
        for (const float z : {-0.39f, 0.51f}) {
            // The resulting order in model.legs is 0 left front, 1 left back, 2 right front, 3
            // right back; the node names tell the sides apart but not front from back.
            engine::Node3D* p = pivot(rig, {0.24f * side, 0.91f, z}, side < 0.0f ? "LegL" : "LegR");
            leg(p, c, kind == "wolf");
            model.legs.emplace_back(p);
        }
    }
    engine::Node3D* tail = pivot(rig, {0.0f, 1.1f, 0.69f}, "Tail");
    // The direction is close to unit length, so tail_length is nearly the real length: the wolf's
    // 0.62 ends about 0.28 below and 0.55 behind the pivot.
    QNVisual::segment(tail, glm::vec3(0.0f), look.tail_length * glm::vec3(0.0f, -0.45f, 0.89f), 0.1f, c, true);
    model.tail = tail;
    return model;
}

} // namespace

AnimalModel animal(engine::Node* parent, const std::string& kind) {
    if (parent == nullptr) {
        return {};
    }
    // The alias is resolved before the dispatch, so a medicbot gets the bare robot body and its
    // model's kind reads "robot".
    const std::string body = kind == "medicbot" ? "robot" : kind;
    if (body == "carnivore" || body == "snake") {
        return QNHazards::create(parent, body);
    }
    if (body == "drone") {
        return drone(parent);
    }
    if (body == "wolf" || body == "deer" || body == "boar") {
        return four_legged(parent, body);
    }
    // Any kind not matched above lands here, so a new kind needs its own branch before this line
    // unless the shared body suits it.
    return shared_body(parent, body);
}

} // namespace QNDetail
