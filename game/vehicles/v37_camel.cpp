// QNV37Camel — the dromedary.
#include "game/vehicles/v37_camel.h"

#include <vector>

#include <glm/gtc/constants.hpp>

#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "engine/image/color.h"
#include "engine/scene3d/gltf_body.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/node3d.h"
#include "game/geometry/surface_shaders.h"
#include "game/geometry/visual.h"
#include "game/geometry/volumes.h"
#include "game/vehicles/v28_horse.h"

namespace QNV37Camel {

namespace {

using QNVolumes::Volume;
using Volumes = std::vector<Volume>;

// The body asset, read once; null (logged once) when it cannot be read.
const engine::StaticModel* body(std::string* error = nullptr) {
    // Declared before the model because the loader below writes to it. It keeps the first
    // attempt's message for later callers.
    static std::string failure;
    // Runs on the first call only. A failed read is not tried again: the null pointer stays, and
    // the error is logged just once.
    static const std::unique_ptr<engine::StaticModel> loaded = [] {
        auto model = std::make_unique<engine::StaticModel>();
        failure = engine::load_static_model(engine::asset_path(CAMEL_BODY_ASSET), *model);
        if (!failure.empty()) {
            engine::log_error(failure);
            model.reset();
        }
        return model;
    }();
    if (error != nullptr) {
        *error = failure;
    }
    return loaded.get();
}

// A bare joint without geometry. Parts hung under it are placed relative to it, so turning the
// joint swings them all.
engine::Node3D* pivot(engine::Node* parent, const char* name, const glm::vec3& at) {
    auto* node = parent->add_new<engine::Node3D>(name);
    node->set_position(at);
    return node;
}

void add_body(engine::Node3D* rig) {
    const engine::StaticModel* source = body();
    // Without the asset the camel still gets its head parts, legs, saddle and tail; only the main
    // body is left out.
    if (source == nullptr) {
        return;
    }
    engine::Node3D* mesh_root = source->instantiate(*rig, "CamelBody");
    const auto fur = fur_material();
    for (const auto& child : mesh_root->get_children()) {
        // Only direct children of the instantiated root are given the fur; a mesh nested deeper
        // would keep its own material.
        if (auto* mesh = dynamic_cast<engine::MeshInstance3D*>(child.get())) {
            mesh->material_override = fur;
        }
    }
}

void head(engine::Node3D* rig, const std::shared_ptr<engine::Material>& muzzle) {
    QNVolumes::build(rig, "SplitUpperLipMuzzle",
                     Volumes{{{-0.05f, 2.84f, -2.06f}, {0.12f, 0.12f, 0.16f}},
                             {{0.05f, 2.84f, -2.06f}, {0.12f, 0.12f, 0.16f}},
                             {{0.0f, 2.80f, -2.02f}, {0.16f, 0.09f, 0.20f}},
                             {{0.0f, 2.90f, -2.00f}, {0.18f, 0.10f, 0.18f}}},
                     muzzle);
    // Filled for both sides first, so that ears and nostrils are built by one call under one name.
    Volumes ears_and_nostrils;
    for (const float side : {-1.0f, 1.0f}) {
        ears_and_nostrils.push_back({{side * 0.13f, 3.14f, -1.56f}, {0.05f, 0.11f, 0.04f}, -0.3f});
        ears_and_nostrils.push_back({{side * 0.045f, 2.89f, -2.13f}, {0.03f, 0.02f, 0.03f}});
        QNVisual::ball(rig, {side * 0.15f, 3.08f, -1.74f}, {0.055f, 0.055f, 0.055f}, engine::Color::hex("120c09"));
        // The small light ball sits 0.018 further out than the dark eye, and slightly higher and
        // further forward, so it shows as a glint on the surface.
        QNVisual::ball(rig, {side * 0.168f, 3.092f, -1.752f}, {0.016f, 0.016f, 0.016f}, engine::Color::hex("f4f1e8"),
                       0.5f);
        for (int lash = 0; lash < 4; ++lash) {
            // Four lashes 0.02 apart, at z -1.77, -1.75, -1.73 and -1.71, each slanting outwards,
            // up and forward.
            const float z = -1.77f + static_cast<float>(lash) * 0.02f;
            QNVisual::segment(rig, {side * 0.16f, 3.11f, z}, {side * 0.19f, 3.125f, z - 0.015f}, 0.006f,
                              engine::Color::hex("2b1d12"));
        }
        // A strap on each side from the muzzle back to just ahead of the saddle. Both ends are
        // fixed in the rig.
        QNVisual::segment(rig, {side * 0.12f, 2.86f, -1.98f}, {side * 0.30f, 2.70f, -0.40f}, 0.02f,
                          engine::Color::hex("3b2616"));
    }
    QNVolumes::build(rig, "EarAndNostril", ears_and_nostrils, muzzle);
}

void legs(engine::Node3D* rig, MountModel& m, const std::shared_ptr<engine::Material>& limb) {
    for (int i = 0; i < 4; ++i) {
        const bool front = i == MountModel::LEFT_FRONT || i == MountModel::RIGHT_FRONT;
        // Indices 0 and 1 are the left legs and 2 and 3 the right ones, so the front constants of
        // MountModel must keep one index in each pair.
        const int side = i < 2 ? -1 : 1;
        engine::Node3D* leg = pivot(rig, front ? "FrontLeg" : "RearLeg",
                                    {static_cast<float>(side) * 0.35f, 1.51f, front ? -0.77f : 0.77f});
        QNVolumes::build(leg, "LongUpperLeg",
                         Volumes{{{0.0f, -0.10f, 0.0f}, {0.24f, 0.44f, front ? 0.26f : 0.34f}},
                                 {{0.0f, -0.42f, 0.0f}, {0.14f, 0.56f, 0.15f}}},
                         limb);
        // The knee hangs from the leg, so swinging the leg carries the shin and foot along. Its
        // height in the rig is 1.51 - 0.69 = 0.82, and the toes are centred 0.71 below that, at
        // 0.11.
        engine::Node3D* knee = pivot(leg, "Knee", {0.0f, -0.69f, 0.0f});
        QNVolumes::build(
            knee, "KneeAndLowerLeg",
            Volumes{{{0.0f, 0.0f, 0.0f}, {0.15f, 0.14f, 0.16f}}, {{0.0f, -0.36f, 0.0f}, {0.10f, 0.66f, 0.11f}}}, limb);
        QNVolumes::build(knee, "PaddedTwoToedFoot",
                         Volumes{{{-0.05f, -0.71f, -0.05f}, {0.11f, 0.07f, 0.20f}},
                                 {{0.05f, -0.71f, -0.05f}, {0.11f, 0.07f, 0.20f}}},
                         limb);
        // Stores both joints of this leg with its place, so that whoever animates the mount can
        // turn them without searching by name.
        m.legs[static_cast<size_t>(i)] = {leg, knee, front, side, 0.0};
    }
}

void saddle(engine::Node3D* rig, const std::shared_ptr<engine::Material>& leather) {
    for (const float side : {-1.0f, 1.0f}) {
        if (auto* blanket =
                QNVisual::box(rig, {side * 0.40f, 2.30f, 0.04f}, {0.04f, 0.62f, 0.86f}, engine::Color::hex("954630"))) {
            blanket->name = "SideBlanket";
        }
        for (int stripe = 0; stripe < 5; ++stripe) {
            // Stripes at heights 2.08 to 2.48 in steps of 0.1. They lie 0.025 further out than the
            // blanket and are slightly longer, so they are not buried in it.
            QNVisual::box(rig, {side * 0.425f, 2.08f + static_cast<float>(stripe) * 0.1f, 0.04f},
                          {0.012f, 0.03f, 0.87f}, engine::Color::hex("dbb770"));
        }
        QNVisual::segment(rig, {side * 0.38f, 2.70f, 0.04f}, {side * 0.55f, 2.08f, 0.04f}, 0.025f,
                          engine::Color::hex("483524"));
        if (auto* stirrup = QNVisual::mesh(rig, "torus", {side * 0.55f, 2.04f, 0.04f}, {0.10f, 0.10f, 0.10f},
                                           engine::Color::hex("8d8a80"))) {
            // A quarter turn about z lays the ring's own y axis along x. It hangs just under the
            // strap, which ends at height 2.08.
            stirrup->set_rotation({0.0f, 0.0f, glm::half_pi<float>()});
        }
    }
    // A low seat with a raised part 0.30 in front of its centre and another 0.30 behind, leaving
    // the rider's place between them.
    QNVolumes::build(rig, "RaisedLeatherSaddle",
                     Volumes{{{0.0f, 2.71f, 0.04f}, {0.50f, 0.10f, 0.64f}},
                             {{0.0f, 2.84f, -0.26f}, {0.22f, 0.20f, 0.10f}},
                             {{0.0f, 2.84f, 0.34f}, {0.30f, 0.18f, 0.08f}}},
                     leather);
}

void tail(engine::Node3D* rig, MountModel& m, const std::shared_ptr<engine::Material>& limb) {
    // The pivot is at the root of the tail and both volumes hang below it, so turning the pivot
    // stored in m.tail swings the tail and its tuft together.
    engine::Node3D* pivot_node = pivot(rig, "TailPivot", {0.0f, 1.94f, 1.24f});
    QNVolumes::build(
        pivot_node, "TailAndTuft",
        Volumes{{{0.0f, -0.24f, 0.05f}, {0.06f, 0.50f, 0.06f}, 0.15f}, {{0.0f, -0.56f, 0.10f}, {0.10f, 0.20f, 0.09f}}},
        limb);
    m.tail = pivot_node;
}

} // namespace

std::shared_ptr<engine::ShaderMaterial> fur_material() {
    // One material for all camels, made on first use: a parameter changed on it changes every
    // camel's coat.
    static const std::shared_ptr<engine::ShaderMaterial> fur = [] {
        auto m = std::make_shared<engine::ShaderMaterial>(SurfaceShaders::camel_fur());
        m->resource_name = "camel_fur";
        return m;
    }();
    return fur;
}

// The root carries the placement and the "Gait" node beneath it holds all the parts, so the body
// can move with the gait while the root stays put. A null parent gives back an empty model.
MountModel model(engine::Node* parent) {
    MountModel m;
    if (parent == nullptr) {
        return m;
    }
    auto* root = parent->add_new<engine::Node3D>("V37DromedaryCamel");
    root->set_meta("camel_textured", true);
    auto* rig = root->add_new<engine::Node3D>("Gait");
    m.root = root;
    m.rig = rig;
    add_body(rig);
    const auto muzzle = QNV28Horse::material("937045");
    const auto leather = QNV28Horse::material("483524");
    head(rig, muzzle);
    // Limbs and tail use the muzzle's material too, so a new colour there changes all three.
    // legs() and tail() also fill the joints in m.
    legs(rig, m, muzzle);
    saddle(rig, leather);
    tail(rig, m, muzzle);
    return m;
}

// Triggers the read if nothing has yet. An empty text means the body is available; after a
// failure, each later call gives the same message.
std::string check_body() {
    std::string error;
    body(&error);
    return error;
}

} // namespace QNV37Camel
