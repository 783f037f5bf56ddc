// QNWildlife — the fallback furred body and its fur material.
#include "game/creatures/wildlife.h"

#include <map>

#include "engine/image/color.h"
#include "engine/scene3d/node3d.h"
#include "game/geometry/materials.h"
#include "game/geometry/surface_shaders.h"
#include "game/geometry/visual.h"

namespace QNWildlife {

namespace {

// Fur lives for the process, like the kit's coats.
struct Furs {
    // One shader serves every fur material; it is made when the first fur is asked for.
    std::shared_ptr<engine::Shader> shader;
    std::map<std::string, std::shared_ptr<engine::ShaderMaterial>, std::less<>> materials;
};

Furs& furs() {
    static Furs f;
    return f;
}

engine::Color hex(std::string_view code) {
    return engine::Color::hex(code);
}

engine::Node3D* node_at(engine::Node* parent, const glm::vec3& position, const char* name) {
    auto* n = parent->add_new<engine::Node3D>(name);
    n->set_position(position);
    return n;
}

// The leg is one rigid piece below a single pivot at y = 0.89, with no knee, so only the list of
// legs grows. s chooses the side and z tells front from hind.
void leg(engine::Node3D* rig, float s, float z, const std::shared_ptr<engine::Material>& skin, AnimalModel& out) {
    auto* leg = node_at(rig, {s * 0.29f, 0.89f, z}, "Leg");
    part(leg, {0.0f, -0.31f, 0.0f}, {0.20f, 0.69f, 0.29f}, skin);
    part(leg, {0.0f, -0.11f, 0.04f}, {0.25f, 0.40f, 0.38f}, skin);
    part(leg, {0.0f, -0.76f, -0.09f}, {0.24f, 0.20f, 0.37f}, skin);
    const auto claw = QNMaterials::get_mat(8, hex("c7b897"));
    for (const float c : {-1.0f, 0.0f, 1.0f}) {
        part(leg, {c * 0.065f, -0.77f, -0.26f}, {0.035f, 0.055f, 0.11f}, claw);
    }
    out.legs.emplace_back(leg);
}

// Builds the body from stretched balls around pivots for head, legs and tail. The model returned
// carries the rig, the four legs and the tail; its other fields keep their defaults, so callers
// should test them before use.
AnimalModel fallback(engine::Node* parent, const std::string& kind) {
    AnimalModel out;
    auto* rig = parent->add_new<engine::Node3D>("Animal");
    out.rig = rig;
    const std::shared_ptr<engine::Material> skin = fur(kind);
    part(rig, {0.0f, 1.0f, 0.12f}, {0.75f, 0.65f, 1.65f}, skin);
    part(rig, {0.0f, 1.21f, -0.5f}, {0.65f, 0.85f, 0.75f}, skin);
    auto* head = node_at(rig, {0.0f, 1.35f, -0.94f}, "Head");
    part(head, {0.0f, 0.0f, 0.0f}, {0.53f, 0.55f, 0.64f}, skin);
    part(head, {0.0f, -0.12f, -0.32f}, {0.36f, 0.27f, 0.35f}, skin);
    QNVisual::ball(head, {0.0f, -0.075f, -0.50f}, {0.18f, 0.11f, 0.10f}, hex("25170f"));
    for (const float s : {-1.0f, 1.0f}) {
        part(head, {s * 0.24f, 0.24f, 0.02f}, {0.20f, 0.22f, 0.14f}, skin);
        QNVisual::ball(head, {s * 0.23f, 0.065f, -0.255f}, {0.095f, 0.085f, 0.065f}, hex("ebcb78"));
        QNVisual::ball(head, {s * 0.235f, 0.065f, -0.285f}, {0.032f, 0.065f, 0.027f}, hex("16130c"));
        // Front before hind, first for s = -1 and then for s = 1: the legs are stored in the same
        // order as in the bear form's body.
        leg(rig, s, -0.52f, skin, out);
        leg(rig, s, 0.62f, skin, out);
    }
    auto* tail = node_at(rig, {0.0f, 1.0f, 0.90f}, "Tail");
    for (int i = 0; i < 6; ++i) {
        const float f = static_cast<float>(i);
        // Six overlapping pieces, each 0.14 further back and 0.045 lower than the one before. The
        // last, f = 5, sits at y = -0.225 and z = 0.80 from the tail pivot, so the tail droops as
        // it goes back.
        part(tail, {0.0f, -f * 0.045f, 0.10f + f * 0.14f}, {0.105f, 0.12f, 0.20f}, skin);
    }
    out.tail = tail;
    return out;
}

} // namespace

engine::MeshInstance3D* part(engine::Node* root, const glm::vec3& position, const glm::vec3& size,
                             const std::shared_ptr<engine::Material>& material) {
    // White is only a placeholder colour, since the material set below overrides it. A null mesh
    // is passed on to the caller.
    auto* mesh = QNVisual::ball(root, position, size, engine::Color::white());
    if (mesh != nullptr) {
        mesh->material_override = material;
    }
    return mesh;
}

std::shared_ptr<engine::ShaderMaterial> fur(const std::string& kind) {
    Furs& f = furs();
    // The same kind gets the same material object each time, so changing a parameter on the result
    // recolours every animal wearing that fur.
    if (const auto it = f.materials.find(kind); it != f.materials.end()) {
        return it->second;
    }
    if (!f.shader) {
        f.shader = SurfaceShaders::coat_fur();
    }
    auto m = std::make_shared<engine::ShaderMaterial>(f.shader);
    m->set_shader_parameter(
        "atlas",
        engine::TextureParam{QNMaterials::atlas(), engine::Sampler{.linear = true, .mipmaps = true, .repeat = false}});
    // The colour does not depend on kind: materials of different kinds are separate objects that
    // start out looking alike and differ in their resource name.
    m->set_shader_parameter("colour", hex("df872e"));
    m->resource_name = "fur:" + kind;
    f.materials.emplace(kind, m);
    return m;
}

AnimalModel create(engine::Node* parent, const std::string& kind) {
    // With no parent there is nothing to attach to, and the caller gets an empty model whose rig
    // has not been set.
    if (parent == nullptr) {
        return {};
    }
    // The kit is asked first; the plain body above serves only the kinds it does not know.
    if (QNV16Wildlife::is_kind(kind)) {
        return QNV16Wildlife::create(parent, kind);
    }
    return fallback(parent, kind);
}

} // namespace QNWildlife
