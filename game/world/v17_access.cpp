// QNV17Access — the slope, the treads and the two rails of a straight flight.
#include "game/world/v17_access.h"

#include <algorithm>
#include <cmath>

#include "engine/image/color.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/node3d.h"
#include "game/districts/v31_safety_standin.h"
#include "game/geometry/materials.h"
#include "game/geometry/v11_buildings.h"
#include "game/world/furnishing.h"

namespace QNV17Access {

namespace {

using engine::Color;

constexpr int TILE = 4;
const Color COLOUR = Color::hex("b29370");
// One step for each 0.19 m of rise, or less.
constexpr float RISER = 0.19f;
constexpr float TREAD_LIFT = 0.055f;
constexpr float TREAD_HEIGHT = 0.07f;
// How far the rails stand in from the flight's edges.
constexpr float RAIL_INSET = 0.035f;
// The rails always keep at least the middle 40 % of the flight.
constexpr float MAX_CLEARANCE = 0.3f;

// The visual treads, the last one at the finish; the slope carries the player.
void treads(engine::Node3D* root, const glm::vec3& start, const glm::vec3& d, float width, float run) {
    const int n = std::max(1, static_cast<int>(std::ceil(std::abs(d.y) / RISER)));
    const float heading = std::atan2(d.x, d.z);
    const glm::vec3 size{width - 0.04f, TREAD_HEIGHT, run / static_cast<float>(n) + 0.02f};
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i + 1) / static_cast<float>(n);
        const glm::vec3 centre = start + d * t + glm::vec3(0.0f, TREAD_LIFT, 0.0f);
        if (auto* tread = QNFurnishing::box(root, centre, size, TILE, COLOUR, false)) {
            tread->set_rotation({0.0f, heading, 0.0f});
        }
    }
}

} // namespace

std::shared_ptr<engine::ShaderMaterial> material() {
    return QNMaterials::get_mat(TILE, COLOUR, 1.0f, false, 0.0f);
}

engine::Node3D* stairs(engine::Node* parent, const glm::vec3& start, const glm::vec3& finish, float width,
                       bool collision, float turn_clearance) {
    if (parent == nullptr) {
        return nullptr;
    }
    auto* root = parent->add_new<engine::Node3D>("V17AccessibleStairs");
    const glm::vec3 d = finish - start;
    const float run = std::hypot(d.x, d.z);
    if (!std::isfinite(d.x + d.y + d.z) || !(run > 1e-4f)) {
        return root;
    }
    auto* slope = QNV11Buildings::ramp(root, start, finish, width, COLOUR, collision);
    for (const auto& child : slope->get_children()) {
        if (auto* mesh = dynamic_cast<engine::MeshInstance3D*>(child.get())) {
            mesh->material_override = material();
        }
    }
    treads(root, start, d, width, run);
    const glm::vec3 s = glm::vec3(d.z, 0.0f, -d.x) / run;
    const float k = std::clamp(turn_clearance / std::max(run, 0.01f), 0.0f, MAX_CLEARANCE);
    for (const float side : {-1.0f, 1.0f}) {
        const glm::vec3 offset = side * (width / 2.0f - RAIL_INSET) * s;
        QNV31Safety::rail(root, start + d * k + offset, start + d * (1.0f - k) + offset, collision);
    }
    return root;
}

} // namespace QNV17Access
