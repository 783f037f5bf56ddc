// Stand-in: the era load's entries into the content subsystems not built yet: each only answers whether the loading
// ticket lives or adds its controller as a plain named node; the district builders place only the step
// quests' markers, the liner's chests, the contracts board and the future missions' terminals.
#include <string>

#include "engine/scene3d/node3d.h"
#include "game/geometry/visual.h"
#include "game/quests/v30_quests.h"
#include "game/quests/v34_progress.h"
#include "game/quests/v37_future.h"
#include "game/vehicles/v33_present.h"
#include "game/world/world.h"
#include "game/world/zone_builders.h"

namespace zone_builders {

namespace {

// A controller not built yet: a plain node in the zone under the controller's class name, so that the load's
// order and the zone's contents can be seen. Null without a zone.
engine::Node* controller(QNWorld& w, const std::string& name) {
    return w.zone ? w.zone->add_new<engine::Node>(name) : nullptr;
}

// The liner's surprise chests, each with its "v30_surprise" entry.
void chests(QNWorld& w) {
    engine::Node3D* zone = w.zone.get();
    if (zone == nullptr) {
        return;
    }
    for (const QNV30Quests::Surprise& chest : QNV30Quests::surprises()) {
        auto* node = zone->add_new<engine::Node3D>("V30Surprise_" + chest.id);
        node->set_position(glm::vec3(chest.chest));
        QNVisual::box(node, {0.0f, 0.3f, 0.0f}, {0.9f, 0.6f, 0.6f}, engine::Color::hex("6b4a2b"));
        QNVisual::box(node, {0.0f, 0.62f, 0.0f}, {0.95f, 0.08f, 0.65f}, engine::Color::hex("d9b45a"), 0.4f);
        w.interactables.push_back({engine::NodeRef<engine::Node3D>(node),
                                   engine::Variant{{"type", "v30_surprise"}, {"id", chest.id}, {"text", chest.title}}});
    }
}

} // namespace

bool v36_world_build(QNWorld& w, int64_t ticket) {
    return w.ticket_alive(ticket);
}
bool v37_world_build(QNWorld& w, int64_t ticket) {
    return w.ticket_alive(ticket);
}
engine::Node* ancient_quest_setup(QNWorld& w) {
    return controller(w, "QNAncientQuest");
}
engine::Node* present_quest_setup(QNWorld& w) {
    return controller(w, "QNPresentQuest");
}
engine::Node* traffic_setup(QNWorld& w) {
    return controller(w, "QNTraffic");
}
bool v10_castle_build_portal(QNWorld& w, int64_t ticket) {
    return w.ticket_alive(ticket);
}
bool v11_arena_build_portal(QNWorld& w, int64_t ticket) {
    return w.ticket_alive(ticket);
}
// Of the district and liner builders only the city quests' markers and the liner's chests.
bool v30_city_build(QNWorld& w, int era, int64_t ticket) {
    if (era == 4) {
        QNV30Quests::markers(w, "present_grid");
    } else if (era == 5) {
        QNV30Quests::markers(w, "titanic");
        QNV30Quests::markers(w, "works");
        chests(w);
    }
    return w.ticket_alive(ticket);
}
bool v31_world_build(QNWorld& w, int /*era*/, int64_t ticket) {
    return w.ticket_alive(ticket);
}
// Of the roads' node only the vehicle manager of eras 2 and 4 (no lifts, pickups or enemy streaming), the present
// era's contracts board and the future era's signal terminals and Astra.
bool v33_roads_build(QNWorld& w, int era, int64_t ticket) {
    QNV33Present::create(w, era);
    if (era == QNV34Progress::PRESENT_ERA) {
        QNV34Progress::build(w);
    } else if (era == QNV37Future::ERA) {
        QNV37Future::build(w);
    }
    return w.ticket_alive(ticket);
}
bool v50_world_repair_homes(QNWorld& w, int64_t ticket) {
    return w.ticket_alive(ticket);
}

} // namespace zone_builders
