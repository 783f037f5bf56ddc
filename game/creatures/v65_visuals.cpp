// QNV65Visuals — the chrono fox's body, dye and armour.
#include "game/creatures/v65_visuals.h"

#include <glm/gtc/constants.hpp>

#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/surface_builder.h"
#include "game/geometry/visual.h"
#include "game/player/v61_gear_visuals.h"

using engine::Color;
using glm::vec3;
namespace G = QNV61GearVisuals;

namespace QNV65Visuals {

namespace {

constexpr int SPINE_PLATES = 6;
constexpr float SPINE_STEP = 0.22f;

Color glow() {
    return Color::hex("62ffe8").with_alpha(G::GLOW_ALPHA);
}

// Gathers all the pieces in one builder, so the armour becomes a single mesh under a single
// material and each piece carries its own colour in the builder call. The pieces for the two sides
// come from mirroring x with s.
std::shared_ptr<engine::Mesh> armour_mesh() {
    G::Builder b;
    G::plate(b, {0.0f, 1.32f, 0.05f}, {0.64f, 0.16f, 0.62f}, Color::hex("172b4f"));
    for (const float s : {-1.0f, 1.0f}) {
        G::crystal(b, {0.29f * s, 1.45f, -0.02f}, {0.12f, 0.34f, 0.12f}, glow());
        G::line(b, {0.20f * s, 1.42f, -0.62f}, {0.29f * s, 1.32f, 0.64f}, 0.03f, glow());
        G::arc(b, {0.25f * s, 1.19f, 0.18f}, 0.20f, 0.0f, glm::two_pi<float>(), 0.025f, glow());
    }
    for (int i = 0; i < SPINE_PLATES; ++i) {
        // The six plates run along the back from z = -0.60 (i = 0) to z = -0.60 + 0.22 * 5 = 0.50
        // (i = 5). A plate is 0.17 long against a step of 0.22, which leaves a gap of 0.05 between
        // neighbours.
        const float z = -0.60f + SPINE_STEP * static_cast<float>(i);
        G::plate(b, {0.0f, 1.40f, z}, {0.40f, 0.10f, 0.17f}, Color::hex("142947"));
        G::line(b, {-0.18f, 1.46f, z}, {0.18f, 1.46f, z}, 0.027f, glow());
    }
    b.generate_normals();
    return b.commit(G::mat());
}

// Every mesh under the node drawn in the fox coat takes the violet copy; the ivory and black accents stay.
void dye(engine::Node* node) {
    // Meshes are recognised by material identity, not by name or colour: this works as long as
    // coat("fox") hands out the same shared object that the kit put on the body.
    const std::shared_ptr<engine::Material> fur = QNV16Wildlife::coat("fox");
    for (const auto& child : node->get_children()) {
        if (auto* mesh = dynamic_cast<engine::MeshInstance3D*>(child.get());
            mesh != nullptr && mesh->material_override == fur) {
            mesh->material_override = violet_coat();
        }
        // The recursion reaches meshes at any depth below the node; the node passed in is itself
        // not tested.
        dye(child.get());
    }
}

} // namespace

std::shared_ptr<engine::Material> violet_coat() {
    // Built on the first call and kept in a function static, so later calls return the same
    // object. The colour is set on a duplicate because the fox coat is shared: changing it in
    // place would dye the ordinary foxes too.
    static const std::shared_ptr<engine::Material> violet = [] {
        std::shared_ptr<engine::Material> copy = QNV16Wildlife::coat("fox")->duplicate();
        if (auto* shader = dynamic_cast<engine::ShaderMaterial*>(copy.get())) {
            shader->set_shader_parameter("colour", Color::hex("664381"));
        }
        copy->resource_name = "coat:chrono_fox";
        return copy;
    }();
    return violet;
}

AnimalModel fox(engine::Node* parent) {
    AnimalModel model = QNV16Wildlife::create(parent, "fox");
    engine::Node3D* rig = model.rig.get();
    // Without a rig there is nothing to scale or clothe, and the model goes back as the kit made
    // it.
    if (rig == nullptr) {
        return model;
    }
    // The scale sits on the rig, so everything hung below it grows as well and the armour can be
    // written in the kit's own measures: its main plate at y = 1.32 ends up at 1.32 * 1.35 =
    // 1.782.
    rig->set_scale(vec3(FOX_SCALE));
    dye(rig);
    auto* armour = rig->add_new<engine::MeshInstance3D>(FOX_ARMOR);
    armour->mesh = armour_mesh();
    // Head and tail are each tested before use, so a model lacking one of them still gets the rest
    // of the outfit.
    if (engine::Node3D* head = model.head.get()) {
        for (const float s : {-1.0f, 1.0f}) {
            QNVisual::mesh(head, "cone", {0.16f * s, 0.29f, 0.015f}, {0.15f, 0.34f, 0.13f}, Color::hex("a76ee9"),
                           0.25f);
            QNVisual::ball(head, {0.18f * s, 0.066f, -0.263f}, {0.042f, 0.036f, 0.026f}, Color::hex("61ffe5"), 1.2f);
        }
    }
    if (engine::Node3D* tail = model.tail.get()) {
        QNVisual::ball(tail, {0.16f, -0.30f, 0.86f}, {0.17f, 0.20f, 0.35f}, Color::hex("81fff0"), 0.8f);
    }
    return model;
}

} // namespace QNV65Visuals
