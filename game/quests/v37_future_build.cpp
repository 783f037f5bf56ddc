// QNV37Future — what the future district places for Astra's missions: the three signal terminals and Astra at
// her headquarters, each with its interaction entry.
#include "engine/core/scene_tree.h"
#include "game/geometry/visual.h"
#include "game/quests/step_quests_client.h"
#include "game/quests/v37_future.h"
#include "game/world/v18_catalog.h"
#include "game/world/world.h"

using engine::Variant;

namespace QNV37Future {

namespace {

// Uses the same ground lookup as the reach test in apply, so the node stands at the point that
// distances are measured from. The zone must exist; build checks it first.
engine::Node3D* at_ground(QNWorld& w, const std::string& name, const glm::dvec2& place) {
    auto* node = w.zone->add_new<engine::Node3D>(name);
    node->set_position(QNV18Catalog::ground(w.get_tree(), ERA, place.x, place.y));
    return node;
}

} // namespace

void build(QNWorld& w) {
    if (w.zone.get() == nullptr) {
        return;
    }
    for (size_t i = 0; i < BEACONS.size(); ++i) {
        // The index is the link to the rule: apply turns "beacon_0" back into entry 0 of BEACONS.
        // The sign counts from 1, so that terminal reads "TERMINAL 1".
        const std::string id = std::string(BEACON_PREFIX) + std::to_string(i);
        engine::Node3D* terminal = at_ground(w, "V37Beacon_" + std::to_string(i), BEACONS[i]);
        // The body is 1.2 high and centred at 0.6, so it rests on the ground; the cap centred at
        // 1.3 spans 1.2 to 1.4 and sits on top of it.
        QNVisual::box(terminal, {0.0f, 0.6f, 0.0f}, {0.5f, 1.2f, 0.5f}, engine::Color::hex("2c3540"));
        QNVisual::box(terminal, {0.0f, 1.3f, 0.0f}, {0.35f, 0.2f, 0.35f}, engine::Color::hex("5fd3e8"), 1.2f);
        step_quests_client::marker_label(*terminal, "TERMINAL " + std::to_string(i + 1), 1.9f, 15, 20.0f);
        w.interactables.push_back(
            {engine::NodeRef<engine::Node3D>(terminal), Variant{{"type", "v37_beacon"}, {"id", id}}});
    }
    engine::Node3D* astra = at_ground(w, "V37Astra", HQ);
    QNVisual::explorer(astra, true);
    step_quests_client::marker_label(*astra, "ASTRA • FUTURE MISSIONS", 2.2f, 16, 24.0f);
    // Astra's entry has no id, unlike the terminals', since the mission is chosen in the modal.
    w.interactables.push_back({engine::NodeRef<engine::Node3D>(astra), Variant{{"type", "v37_future_npc"}}});
}

} // namespace QNV37Future
