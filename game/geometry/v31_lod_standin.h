// Stand-in: QNV31LOD — the level-of-detail grouping, as far as the era scenery asks: the zone's new children go
// under one named root, keeping where they stand, and the root is marked as a complete structure; no silhouette
// is made.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/scene3d/node3d.h"
#include "game/world/world.h"

namespace QNV31LOD {
// The meta a complete structure's root carries.
inline constexpr const char* COMPLETE = "v31_complete_structure";

// A root named after the title at the position in the world's zone, holding every zone child that is not among
// the previous ones; null without a zone.
inline engine::Node3D* group(QNWorld& world, const std::vector<engine::Node*>& previous, const std::string& title,
                             const glm::vec3& position) {
    engine::Node3D* zone = world.zone.get();
    if (zone == nullptr) {
        return nullptr;
    }
    std::vector<engine::Node*> fresh;
    for (const auto& child : zone->get_children()) {
        if (std::find(previous.begin(), previous.end(), child.get()) == previous.end()) {
            fresh.push_back(child.get());
        }
    }
    auto* root = zone->add_new<engine::Node3D>(title);
    root->set_position(position);
    root->set_meta(COMPLETE, true);
    for (engine::Node* child : fresh) {
        auto* spatial = dynamic_cast<engine::Node3D*>(child);
        const engine::Transform3D at = spatial != nullptr ? spatial->global_transform() : engine::Transform3D{};
        root->add_child(zone->remove_child(child));
        if (spatial != nullptr) {
            spatial->set_global_transform(at);
        }
    }
    return root;
}
} // namespace QNV31LOD
