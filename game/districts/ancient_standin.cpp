// Stand-in: QNAncient — roots on the ground, plain local NPCs and plain columns for the landmark builders, and the
// pyramid as an empty node; the vegetation's placement test.
#include "game/districts/ancient_standin.h"

#include <string>

#include "engine/core/scene_tree.h"
#include "engine/core/variant.h"
#include "engine/image/color.h"
#include "game/core/eras.h"
#include "game/geometry/visual.h"
#include "game/scenery/release_world.h"
#include "game/world/terrain.h"
#include "game/world/terrain_state.h"
#include "game/world/world.h"

namespace QNAncient {

// The pyramid is added before the ticket is looked at, so the result tells only whether loading
// may go on, not whether the zone was changed. Without a zone nothing is added and the answer is
// still the ticket's.
engine::Task<bool> build(QNWorld& world, int64_t ticket) {
    if (engine::Node3D* zone = world.zone.get()) {
        auto* pyramid = zone->add_new<engine::Node3D>(PYRAMID);
        pyramid->set_position(PYRAMID_AT);
        // PYRAMID_AT has y = 24.85 - 31.4 = -6.55, so the ring 31.4 m higher lies at y 24.85; the
        // 0.0 puts it straight above the node along z.
        pyramid->set_meta("summit_ring_z", 0.0);
    }
    co_return world.ticket_alive(ticket);
}

bool vegetation_open(const glm::vec3& position) {
    return !reserved(position) && !QNReleaseWorld::reserved_route(position, eras::ANCIENT);
}

namespace {

// A world outside a scene tree has no terrain state to ask, so its ground counts as height 0.
double surface(QNWorld& world, const glm::vec3& point) {
    engine::SceneTree* tree = world.get_tree();
    return tree != nullptr ? QNTerrain::surface_height(tree->service<QNTerrainState>(), point.x, point.z) : 0.0;
}

} // namespace

// The y of the point is ignored: over a surface of 2.0 the root stands at 2.12.
engine::Node3D* root(QNWorld& world, const std::string& title, const glm::vec3& point) {
    engine::Node3D* zone = world.zone.get();
    if (zone == nullptr) {
        return nullptr;
    }
    auto* node = zone->add_new<engine::Node3D>(title);
    node->set_position({point.x, static_cast<float>(surface(world, point) + ROOT_LIFT), point.z});
    node->set_meta("structure_range", STRUCTURE_RANGE);
    return node;
}

// The result refers to the list's own last element, so a caller that edits it changes the
// registered row; QNPresent::npc relies on that.
NodeEntry& npc(QNWorld& world, const std::string& title, const glm::vec3& point, const std::string& /*region*/,
               const std::string& /*role*/, bool /*female*/) {
    engine::Node3D* parent = world.zone.get() != nullptr ? world.zone.get() : &world;
    // The number is the row the NPC is about to take in locals, so the name must be built before
    // the push below. With three locals present it is AncientNPC_3, and its phase is 6.0.
    auto* node = parent->add_new<engine::Node3D>("AncientNPC_" + std::to_string(world.locals.size()));
    const glm::vec3 home(point.x, static_cast<float>(surface(world, point)), point.z);
    node->set_position(home);
    LocalNpcRecord local;
    local.node = engine::NodeRef<engine::Node3D>(node);
    local.home = home;
    local.model = QNVisual::explorer(node, true);
    local.phase = 2.0 * static_cast<double>(world.locals.size());
    world.locals.push_back(local);
    QNVisual::label(node, title, {0.0f, 2.35f, 0.0f});
    world.interactables.push_back(
        {engine::NodeRef<engine::Node3D>(node),
         engine::Variant{{"type", "local"},
                         {"title", title},
                         {"dialogue", "Cele trei regate sunt legate de o falie. Helena te așteaptă la intrarea în "
                                      "această epocă."},
                         {"text", "Vorbește: " + title}}});
    return world.interactables.back();
}

engine::MeshInstance3D* column(engine::Node* node, const glm::vec3& foot, double height) {
    const auto h = static_cast<float>(height);
    // Meshes and colliders are placed by their centre, so the column is lifted by half its height:
    // a foot at y 2 and height 5 give a centre at 4.5 and a span from 2 to 7.
    const glm::vec3 centre = foot + glm::vec3(0.0f, h / 2.0f, 0.0f);
    QNVisual::collider(node, centre, {0.7f, h, 0.7f});
    return QNVisual::mesh(node, "cylinder", centre, {0.65f, h, 0.65f}, engine::Color::hex("ede1c0"));
}

} // namespace QNAncient
