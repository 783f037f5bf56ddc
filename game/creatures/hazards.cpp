// QNHazards — the plant and snake bodies, their motion, and the atlas re-texturing of animals.
#include "game/creatures/hazards.h"

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "engine/image/color.h"
#include "engine/scene3d/material.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/node3d.h"
#include "game/creatures/wildlife.h"
#include "game/geometry/materials.h"
#include "game/geometry/visual.h"
#include "game/scenery/detail.h"

namespace QNHazards {

namespace {

constexpr float PI = glm::pi<float>();

engine::Color hex(std::string_view code) {
    return engine::Color::hex(code);
}

// The atlas tile with a tint, by the mesh's own texture coordinates.
std::shared_ptr<engine::ShaderMaterial> atlas(int tile, std::string_view tint, float uv_scale = 1.0f) {
    return QNMaterials::get_mat(tile, hex(tint), uv_scale, false, QNMaterials::metallic_of(tile));
}

engine::MeshInstance3D* atlas_ball(engine::Node* parent, const glm::vec3& position, const glm::vec3& size, int tile,
                                   std::string_view tint) {
    return QNWildlife::part(parent, position, size, atlas(tile, tint));
}

engine::Node3D* pivot(engine::Node* parent, const glm::vec3& position, const char* name) {
    auto* p = parent->add_new<engine::Node3D>(name);
    p->set_position(position);
    return p;
}

// The rig carries leaves, stalk and thorns directly, while petals, fangs and jaw hang under the
// mouth pivot. Pitching the mouth therefore carries the whole head, and the jaw adds its own pitch
// on top. Only the mouth and jaw are handed out, because animate moves nothing else on this body.
AnimalModel plant(engine::Node* parent) {
    AnimalModel out;
    auto* rig = parent->add_new<engine::Node3D>("Carnivore");
    out.rig = rig;
    out.segments.emplace();
    for (int i = 0; i < 5; ++i) {
        auto* leaf = rig->add_new<engine::MeshInstance3D>("Leaf");
        leaf->mesh = QNDetail::leaf();
        leaf->material_override = atlas(0, "789c41");
        leaf->set_position({0.0f, 0.12f, 0.0f});
        // Five leaves share one base point and differ only in yaw, a fifth of a turn apart: leaf 1
        // stands at 72 degrees, leaf 4 at 288.
        leaf->set_rotation({-0.35f, static_cast<float>(i) * glm::two_pi<float>() / 5.0f, 0.0f});
        leaf->set_scale({2.8f, 2.8f, 3.0f});
    }
    for (int i = 0; i < 5; ++i) {
        const float f = static_cast<float>(i);
        // Both ends come from the same curve, at f and at f + 1, so each piece starts exactly
        // where the one below ended. The last one ends at about x 0.09, y 1.7, just under the
        // mouth pivot at y 1.78; a changed step height must move that pivot too.
        QNVisual::segment(rig, {std::sin(f * 0.5f) * 0.15f, f * 0.34f, 0.0f},
                          {std::sin((f + 1.0f) * 0.5f) * 0.15f, (f + 1.0f) * 0.34f, 0.0f}, 0.19f, hex("3b7435"));
    }
    auto* mouth = pivot(rig, {0.14f, 1.78f, -0.1f}, "Mouth");
    atlas_ball(mouth, {0.0f, 0.0f, 0.07f}, {1.0f, 0.6f, 0.75f}, 14, "fe8062");
    QNVisual::ball(mouth, {0.0f, 0.16f, -0.08f}, {0.8f, 0.20f, 0.72f}, hex("441622"));
    for (int i = 0; i < 10; ++i) {
        // One angle places a petal and a fang together, 36 degrees apart from the next pair. The
        // fangs sit on a smaller, slightly flattened ring inside the petals.
        const float a = static_cast<float>(i) * glm::two_pi<float>() / 10.0f;
        auto* petal =
            atlas_ball(mouth, {std::cos(a) * 0.64f, 0.03f, std::sin(a) * 0.64f}, {0.55f, 0.20f, 0.85f}, 14, "ffb398");
        // The petal is longest along z, and a yaw of a quarter turn minus a lays that axis along
        // its radius. At a = 0 the petal sits on +x and the quarter turn aims z there.
        petal->set_rotation({0.0f, -a + PI / 2.0f, 0.0f}); // points outward
        QNVisual::mesh(mouth, "cone", {std::cos(a) * 0.43f, 0.31f, std::sin(a) * 0.39f}, {0.085f, 0.35f, 0.085f},
                       hex("f6e6bd"));
    }
    for (int i = 0; i < 10; ++i) {
        const float f = static_cast<float>(i);
        // Thorns alternate sides as they climb, with even ones to the left and odd ones to the
        // right. Their roots run from y 0.2 to about 1.5 and each tip ends 0.16 higher than its
        // root.
        const float side = i % 2 == 0 ? -1.0f : 1.0f;
        QNVisual::segment(rig, {0.12f, f * 0.145f + 0.2f, 0.0f}, {0.55f * side, f * 0.145f + 0.36f, 0.1f}, 0.13f,
                          hex("cfdb8f"), true);
    }
    // The pivot is the hinge at the back of the mouth. Jaw and teeth are placed at negative z from
    // it, so a pitch swings their front end; centring them on the pivot would make the jaw spin in
    // place.
    auto* jaw = pivot(mouth, {0.0f, 0.03f, 0.28f}, "Jaw");
    atlas_ball(jaw, {0.0f, 0.15f, -0.29f}, {1.0f, 0.26f, 0.8f}, 14, "ff967c");
    for (int i = 0; i < 7; ++i) {
        // Seven teeth spread over the front arc from 27 to 153 degrees in steps of 21. Tooth 3
        // lands on 90 degrees, which is x 0 and the foremost z.
        const float a = 0.15f * PI + static_cast<float>(i) * 0.7f * PI / 6.0f;
        auto* tooth = QNVisual::mesh(jaw, "cone", {std::cos(a) * 0.4f, 0.02f, -0.28f - std::sin(a) * 0.37f},
                                     {0.07f, 0.25f, 0.07f}, hex("faf0ce"));
        tooth->set_rotation({0.0f, 0.0f, PI}); // point down
    }
    out.mouth = mouth;
    out.jaw = jaw;
    return out;
}

AnimalModel snake(engine::Node* parent) {
    AnimalModel out;
    auto* rig = parent->add_new<engine::Node3D>("Snake");
    out.rig = rig;
    // Only the body balls go into this list, ordered from neck to tail, and animate uses the index
    // as the distance along the body. Head, eyes, fangs and tongue are left out and stay still.
    auto& segments = out.segments.emplace();
    for (int i = 0; i < 17; ++i) {
        const float f = static_cast<float>(i);
        // The body tapers evenly from a radius of 0.24 at the neck to 0.048 at the seventeenth
        // ball; dividing by 20 instead of 17 keeps the tail from shrinking to nothing.
        const float r = 0.24f * (1.0f - f / 20.0f);
        segments.emplace_back(atlas_ball(rig, {0.0f, 0.17f, 0.13f * f}, {1.5f * r, r, 0.25f}, 11, "a5b870"));
    }
    atlas_ball(rig, {0.0f, 0.26f, -0.24f}, {0.43f, 0.25f, 0.52f}, 11, "b6b069");
    for (const float s : {-1.0f, 1.0f}) {
        QNVisual::ball(rig, {s * 0.19f, 0.34f, -0.35f}, {0.07f, 0.05f, 0.055f}, hex("ffd44b"));
        QNVisual::ball(rig, {s * 0.197f, 0.345f, -0.377f}, {0.017f, 0.047f, 0.015f}, hex("121a0b"));
        QNVisual::segment(rig, {s * 0.045f, 0.2f, -0.47f}, {s * 0.07f, 0.12f, -0.56f}, 0.035f, hex("f7edd0"), true);
    }
    QNVisual::segment(rig, {0.0f, 0.18f, -0.46f}, {0.0f, 0.17f, -0.73f}, 0.024f, hex("c5434a"));
    return out;
}

// Rewrites x alone, so the yaw and roll the node already has survive. A null node is skipped,
// which lets animate run on a model without a mouth or jaw.
void set_pitch(engine::Node3D* node, float pitch) {
    if (node != nullptr) {
        glm::vec3 r = node->rotation();
        r.x = pitch;
        node->set_rotation(r);
    }
}

struct Retexture {
    int tile;
    const char* tint;
};

Retexture retexture_of(const std::string& kind) {
    if (kind == "robot") {
        return {12, "bbd8df"};
    }
    if (kind == "drone") {
        return {12, "bab9a0"};
    }
    if (kind == "wolf" || kind == "deer" || kind == "boar") {
        return {10, "bab9a0"};
    }
    if (kind == "dragon") {
        return {11, "d87c54"};
    }
    // Every kind not named above, the snake and unknown names included, gets this tile and the
    // neutral tint.
    return {11, "bab9a0"};
}

// The visual kit's colour materials are standard materials without a texture; atlas and coat materials are
// shader materials, so a second pass leaves them alone.
const engine::StandardMaterial* plain_colour(const engine::MeshInstance3D& mesh) {
    // The cast gives null both for a mesh without an override and for a shader material, so
    // neither counts as plain colour.
    const auto* m = dynamic_cast<const engine::StandardMaterial*>(mesh.material_override.get());
    return m != nullptr && !m->albedo_texture ? m : nullptr;
}

void retexture(engine::Node* node, const std::shared_ptr<engine::ShaderMaterial>& material) {
    for (const auto& child : node->get_children()) {
        auto* mesh = dynamic_cast<engine::MeshInstance3D*>(child.get());
        const engine::StandardMaterial* colour = mesh != nullptr ? plain_colour(*mesh) : nullptr;
        if (colour == nullptr) {
            // Nodes that are no mesh, and meshes with another material, are only passed through to
            // reach the plain meshes below them.
            retexture(child.get(), material);
            continue;
        }
        const engine::Color c = colour->albedo_color;
        // Blue is not tested, so yellow counts as pale as well as white: (0.9, 0.8, 0.2) is kept,
        // while a red of (0.8, 0.3, 0.3) is not.
        const bool pale = c.r > 0.7f && c.g > 0.65f;
        // Size is the length of the scale vector, not its largest side. A uniform scale of 0.10
        // gives 0.173 and keeps its colour; 0.11 gives 0.19 and is re-textured.
        if (!pale && glm::length(mesh->scale()) >= 0.18f) {
            mesh->material_override = material;
        }
    }
}

} // namespace

AnimalModel create(engine::Node* parent, const std::string& kind) {
    if (parent == nullptr) {
        // The empty model has no parts and no segment list, and animate passes over it without
        // effect.
        return {};
    }
    return kind == "carnivore" ? plant(parent) : snake(parent);
}

void animate(AnimalModel& model, const std::string& kind, float t, float attack) {
    const bool attacking = attack >= 0.0f;
    // Half a sine wave over the attack: 0 at the start, 1 at 0.5 and 0 again at 1, so the strike
    // fades in and out without a jump.
    const float strike = attacking ? std::sin(attack * PI) : 0.0f;
    if (kind == "carnivore") {
        // The maw hangs open, gapes wider at mid-strike and flaps slowly at rest.
        set_pitch(model.mouth.get(), std::sin(t * 0.5f) * 0.12f + strike * 0.42f);
        // A more negative pitch opens the jaw wider. It moves between -0.58 and -0.82 at rest and
        // reaches -1.15 at mid-strike.
        set_pitch(model.jaw.get(), attacking ? -0.7f - strike * 0.45f : -0.7f - std::sin(t) * 0.12f);
        return;
    }
    if (!model.segments) {
        return;
    }
    // A sideways wave from head to tail, growing toward the tail.
    const auto& segments = *model.segments;
    for (size_t i = 0; i < segments.size(); ++i) {
        if (engine::MeshInstance3D* segment = segments[i].get()) {
            const float f = static_cast<float>(i);
            glm::vec3 p = segment->position();
            // The offset is computed from t afresh, never added to the old x, so errors cannot
            // build up. Segment 0 stays at 0, which keeps the neck joined to the still head, and
            // segment 16 swings about 0.15 each way. A lag of 0.63 per segment puts roughly ten
            // segments in one full wave.
            p.x = std::sin(t * 1.8f - f * 0.63f) * 0.16f * f / 17.0f;
            segment->set_position(p);
        }
    }
}

void texture_animal(engine::Node* node, const std::string& kind) {
    if (node == nullptr) {
        return;
    }
    const Retexture r = retexture_of(kind);
    // One material is made here and shared by all the meshes it replaces, so a later change to it
    // would show on the whole animal.
    retexture(node, atlas(r.tile, r.tint, 1.5f));
}

} // namespace QNHazards
