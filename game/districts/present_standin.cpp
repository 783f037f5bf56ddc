// Stand-in: QNPresent — the ground, plain local NPCs and flat roads for the civic landmarks; the city holds only its
// townspeople.
#include "game/districts/present_standin.h"

#include <cmath>
#include <string>

#include <glm/geometric.hpp>

#include "engine/core/scene_tree.h"
#include "engine/core/variant.h"
#include "engine/image/color.h"
#include "game/creatures/v35_population.h"
#include "game/districts/ancient_standin.h"
#include "game/geometry/visual.h"
#include "game/world/terrain.h"
#include "game/world/terrain_state.h"
#include "game/world/world.h"

namespace QNPresent {

// A dead ticket is caught before the townspeople are built, so a stale load adds nobody to the
// world.
engine::Task<bool> build(QNWorld& world, int64_t ticket) {
    if (!world.ticket_alive(ticket)) {
        co_return false;
    }
    QNV35Population::build(world);
    co_return true;
}

// Without a tree the surface counts as 0 and the point comes back at y 0.13; its own y is not
// used.
glm::vec3 ground(QNWorld& world, const glm::vec3& point) {
    engine::SceneTree* tree = world.get_tree();
    const double surface =
        tree != nullptr ? QNTerrain::surface_height(tree->service<QNTerrainState>(), point.x, point.z) : 0.0;
    return {point.x, static_cast<float>(surface + GROUND_LIFT), point.z};
}

// QNAncient::npc does the building and registering; this then rewrites the node's name and the
// returned interactable in place.
NodeEntry& npc(QNWorld& world, const std::string& title, const glm::vec3& point, const std::string& role,
               const std::string& id, bool female) {
    NodeEntry& entry = QNAncient::npc(world, title, point, "present", "", female);
    if (engine::Node3D* node = entry.node.get()) {
        // The NPC's row is already in locals here, hence the minus one: the number stays the one
        // its first name carried.
        node->name = "PresentNPC_" + std::to_string(world.locals.size() - 1);
    }
    entry.data["dialogue"] = "Bine ai venit în Meridian. Trotuarele și trecerile de pietoni leagă cartierele, "
                             "aeroportul și portul.";
    if (role != "local") {
        entry.data["type"] = role;
        entry.data["id"] = id;
    }
    return entry;
}

engine::Node3D* road(engine::Node* parent, const glm::vec3& a, const glm::vec3& b, double width, bool /*sidewalk*/) {
    if (parent == nullptr) {
        return nullptr;
    }
    auto* node = parent->add_new<engine::Node3D>("Road");
    // The strip is level at the mean height of both ends, since only its yaw is set. From z 0 to z
    // 20 at width 9 it is centred on z 10 and 29 long, covering -4.5 to 24.5.
    node->set_position((a + b) * 0.5f);
    // This yaw turns the box's +z towards b. When both points share x and z the angle is 0 and the
    // strip is a square of the width.
    node->set_rotation({0.0f, std::atan2(b.x - a.x, b.z - a.z), 0.0f});
    const auto w = static_cast<float>(width);
    const float length = glm::length(glm::vec2(b.x - a.x, b.z - a.z));
    QNVisual::box(node, {0.0f, 0.04f, 0.0f}, {w, 0.07f, length + w}, engine::Color::hex("3b3d40"));
    return node;
}

} // namespace QNPresent
