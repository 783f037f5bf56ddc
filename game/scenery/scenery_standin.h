// Stand-in: QNScenery — the instanced prop batch, as far as the forest asks: one multi-mesh of the kind's shared
// mesh at the average of the origins with a plain colour material, added to the parent last; rocks get no
// collision bodies and mark nothing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/image/color.h"
#include "engine/scene3d/multimesh.h"
#include "engine/scene3d/multimesh_instance_3d.h"
#include "engine/scene3d/transform.h"
#include "game/geometry/visual.h"

namespace QNScenery {

inline void batch(engine::Node* parent, const std::string& kind, const std::vector<engine::Transform3D>& transforms,
                  const engine::Color& color) {
    if (parent == nullptr || transforms.empty()) {
        return;
    }
    glm::vec3 centre(0.0f);
    for (const engine::Transform3D& t : transforms) {
        centre += t.origin;
    }
    centre /= static_cast<float>(transforms.size());
    auto multimesh = std::make_shared<engine::MultiMesh>();
    multimesh->mesh = QNVisual::shape(kind);
    multimesh->set_instance_count(static_cast<int>(transforms.size()));
    for (size_t i = 0; i < transforms.size(); ++i) {
        engine::Transform3D local = transforms[i];
        local.origin -= centre;
        multimesh->set_instance_transform(static_cast<int>(i), local);
    }
    auto node = std::make_unique<engine::MultiMeshInstance3D>("Batch");
    node->multimesh = std::move(multimesh);
    node->material_override = QNVisual::mat(color);
    node->set_position(centre);
    parent->add(std::move(node));
}

} // namespace QNScenery
