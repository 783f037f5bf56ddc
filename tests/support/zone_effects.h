// Test helper: the rising texts and bursts of the world root's zone, oldest first, read from the nodes they show.
#pragma once

#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/scene3d/label_3d.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "game/world/world.h"

namespace testing_env {

struct FloatingText {
    std::string text;
    glm::vec3 pos{0.0f};
};

inline std::vector<FloatingText> floating_texts(const QNWorld& world) {
    std::vector<FloatingText> out;
    if (const engine::Node3D* zone = world.zone.get()) {
        for (const auto& child : zone->get_children()) {
            if (const auto* label = dynamic_cast<const engine::Label3D*>(child.get());
                label != nullptr && label->name == "FloatingText") {
                out.push_back({label->text, label->position()});
            }
        }
    }
    return out;
}

struct Burst {
    glm::vec3 pos{0.0f};
    size_t count = 0;
};

// Where each burst's particles start (they all start at its position) and how many it shows.
inline std::vector<Burst> bursts(const QNWorld& world) {
    std::vector<Burst> out;
    if (const engine::Node3D* zone = world.zone.get()) {
        for (const auto& child : zone->get_children()) {
            if (child->name != "Burst") {
                continue;
            }
            Burst burst;
            for (const auto& part : child->get_children()) {
                if (const auto* cube = dynamic_cast<const engine::MeshInstance3D*>(part.get())) {
                    burst.pos = cube->position();
                    ++burst.count;
                }
            }
            out.push_back(burst);
        }
    }
    return out;
}

} // namespace testing_env
