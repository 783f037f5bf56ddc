// QNDetail — the leaf card, its shared wind-driven material, the shuffled foliage batches and the pebble stone.
#include <array>
#include <string>
#include <utility>

#include "engine/core/log.h"
#include "engine/image/color.h"
#include "engine/scene3d/multimesh.h"
#include "engine/scene3d/surface_builder.h"
#include "game/geometry/materials.h"
#include "game/geometry/v151_performance.h"
#include "game/scenery/detail.h"

namespace QNDetail {

namespace {

// The card's outline from the stem round its left edge to the tip and back, and its raised centre: a flat,
// slightly cupped leaf.
constexpr std::array<glm::vec3, 8> OUTLINE = {{
    {0.0f, 0.0f, 0.0f},
    {-0.12f, 0.025f, 0.16f},
    {-0.18f, 0.045f, 0.35f},
    {-0.12f, 0.040f, 0.56f},
    {0.0f, 0.03f, 0.72f},
    {0.12f, 0.040f, 0.56f},
    {0.18f, 0.045f, 0.35f},
    {0.12f, 0.025f, 0.16f},
}};
constexpr glm::vec3 CENTRE{0.0f, 0.10f, 0.35f};

// The shuffle of a batch of n cards is seeded by n alone, so one layout always thins the same way.
constexpr uint64_t SHUFFLE_FACTOR = 81;
constexpr uint64_t SHUFFLE_OFFSET = 56;

std::shared_ptr<engine::ShaderMaterial>& shared_leaves() {
    static std::shared_ptr<engine::ShaderMaterial> material;
    return material;
}

// A missing shader file must not take the scene down: the leaves then draw as a plain surface.
std::shared_ptr<engine::Shader> leaf_shader() {
    std::string error;
    std::shared_ptr<engine::Shader> shader = engine::Shader::load("leaf.glsl", &error);
    if (!shader) {
        engine::log_error(error);
        shader = engine::Shader::from_source("leaf.glsl", "void surface(inout SurfaceData s) {}\n");
    }
    shader->cull_mode = engine::CullMode::Disabled;
    return shader;
}

const std::shared_ptr<engine::ShaderMaterial>& leaf_material() {
    std::shared_ptr<engine::ShaderMaterial>& material = shared_leaves();
    if (!material) {
        material = std::make_shared<engine::ShaderMaterial>(leaf_shader());
        material->resource_name = "leaves";
        material->set_shader_parameter("wind", DEFAULT_WIND);
    }
    return material;
}

// Instance i draws transform order[i].
std::vector<int> shuffled_order(int count) {
    std::vector<int> order(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        order[static_cast<size_t>(i)] = i;
    }
    engine::Rng rng(static_cast<uint64_t>(count) * SHUFFLE_FACTOR + SHUFFLE_OFFSET);
    for (int i = count - 1; i >= 1; --i) {
        const auto j = static_cast<size_t>(rng.range_int(0, i));
        std::swap(order[static_cast<size_t>(i)], order[j]);
    }
    return order;
}

} // namespace

std::shared_ptr<engine::Mesh> leaf() {
    static const std::shared_ptr<engine::Mesh> mesh = [] {
        engine::SurfaceBuilder sb;
        sb.set_smooth_group(0);
        const auto emit = [&sb](const glm::vec3& p) {
            sb.set_uv({p.x / 0.4f + 0.5f, p.z / LEAF_LENGTH});
            sb.add_vertex(p);
        };
        for (size_t i = 0; i < OUTLINE.size(); ++i) {
            emit(CENTRE);
            emit(OUTLINE[i]);
            emit(OUTLINE[(i + 1) % OUTLINE.size()]);
        }
        sb.index();
        sb.generate_normals();
        std::shared_ptr<engine::Mesh> card_mesh = sb.commit();
        card_mesh->resource_name = "leaf_card";
        return card_mesh;
    }();
    return mesh;
}

std::shared_ptr<engine::ShaderMaterial> leaves_material() {
    return shared_leaves();
}

engine::Transform3D card(const glm::vec3& position, const glm::vec3& euler, const glm::vec3& scale) {
    return engine::Transform3D::from(position, engine::quat_from_euler(euler), scale);
}

engine::MultiMeshInstance3D* foliage(engine::Node* parent, const std::vector<engine::Transform3D>& transforms) {
    if (parent == nullptr || transforms.empty()) {
        return nullptr;
    }
    const int count = static_cast<int>(transforms.size());
    auto multimesh = std::make_shared<engine::MultiMesh>();
    multimesh->mesh = leaf();
    multimesh->set_instance_count(count);
    const std::vector<int> order = shuffled_order(count);
    for (int i = 0; i < count; ++i) {
        multimesh->set_instance_transform(i, transforms[static_cast<size_t>(order[static_cast<size_t>(i)])]);
    }
    auto batch = std::make_unique<engine::MultiMeshInstance3D>("Foliage");
    batch->multimesh = std::move(multimesh);
    batch->material_override = leaf_material();
    batch->set_meta("v151_foliage", true);
    batch->set_meta("v56_density", true);
    engine::MultiMeshInstance3D* added = parent->add(std::move(batch));
    QNV151Performance::foliage_budget(*added);
    return added;
}

std::shared_ptr<engine::ShaderMaterial> surface() {
    return QNMaterials::get_mat(2, engine::Color::hex("b4bfae"), 0.8f, true);
}

} // namespace QNDetail
