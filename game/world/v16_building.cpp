// QNV16Building — the glass pieces: the one shared glass material, panes, painted frames, and the glass wall,
// floor, roof and door.
#include "game/world/v16_building.h"

#include "engine/image/color.h"
#include "engine/scene3d/material.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/node3d.h"
#include "game/geometry/v14_architecture.h"
#include "game/geometry/visual.h"
#include "game/world/furnishing.h"

namespace QNV16Building {

namespace {

// A wall pane in its frame: two jambs, a sill and a head.
void wall(engine::Node3D* node, bool collision) {
    pane(node, {0.0f, 1.25f, 0.0f}, {2.84f, 2.38f, 0.12f}, collision);
    for (const float x : {-1.46f, 1.46f}) {
        frame(node, {x, 1.25f, 0.0f}, {0.08f, 2.5f, 0.18f}, collision);
    }
    for (const float y : {0.04f, 2.46f}) {
        frame(node, {0.0f, y, 0.0f}, {3.0f, 0.08f, 0.18f}, collision);
    }
}

// A floor or roof pane at height y, framed on its four edges.
void slab(engine::Node3D* node, float y, bool collision) {
    pane(node, {0.0f, y, 0.0f}, {2.84f, 0.14f, 2.84f}, collision);
    for (const float x : {-1.46f, 1.46f}) {
        frame(node, {x, y, 0.0f}, {0.08f, 0.18f, 3.0f}, collision);
    }
    for (const float z : {-1.46f, 1.46f}) {
        frame(node, {0.0f, y, z}, {3.0f, 0.18f, 0.08f}, collision);
    }
}

// The furniture door with its leaf panel glazed; the handle, narrower than a metre, keeps its own material.
void door(engine::Node3D* node, bool collision) {
    QNFurnishing::make(node, "door", collision);
    engine::Node* leaf = node->find_child("DoorLeaf", false);
    if (leaf == nullptr) {
        return;
    }
    for (const auto& child : leaf->get_children()) {
        auto* mesh = dynamic_cast<engine::MeshInstance3D*>(child.get());
        if (mesh != nullptr && mesh->scale().x > 1.0f) {
            mesh->material_override = glass();
            mesh->cast_shadow = engine::ShadowCasting::Off;
        }
    }
}

} // namespace

std::shared_ptr<engine::StandardMaterial> glass() {
    static const std::shared_ptr<engine::StandardMaterial> material = [] {
        auto m = std::make_shared<engine::StandardMaterial>();
        m->albedo_color = engine::Color(0.38f, 0.68f, 0.77f, 0.25f);
        m->transparency = engine::Transparency::Alpha;
        m->cull_mode = engine::CullMode::Disabled;
        m->roughness = 0.12f;
        m->metallic = 0.18f;
        return m;
    }();
    return material;
}

engine::MeshInstance3D* pane(engine::Node* node, const glm::vec3& centre, const glm::vec3& size, bool collision) {
    auto* mesh = QNVisual::box(node, centre, size, engine::Color::white());
    if (mesh == nullptr) {
        return nullptr;
    }
    mesh->material_override = glass();
    mesh->cast_shadow = engine::ShadowCasting::Off;
    if (collision) {
        QNVisual::collider(node, centre, size);
    }
    return mesh;
}

engine::Node* frame(engine::Node* node, const glm::vec3& centre, const glm::vec3& size, bool collision) {
    return QNV14Architecture::block(node, centre, size, "paint", engine::Color::hex("697e85"), collision);
}

void make(engine::Node3D* node, const std::string& id, bool collision) {
    if (node == nullptr) {
        return;
    }
    if (id == "glass_wall") {
        wall(node, collision);
    } else if (id == "glass_floor") {
        slab(node, 0.12f, collision);
    } else if (id == "glass_roof") {
        slab(node, 2.65f, collision);
    } else if (id == "glass_door") {
        door(node, collision);
    }
}

} // namespace QNV16Building
