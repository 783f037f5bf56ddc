// QNV49Building — the whole-building controller.
#include "game/geometry/v49_building.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_tree.h"
#include "engine/scene3d/geometry_instance_3d.h"
#include "game/geometry/v151_performance.h"
#include "game/geometry/v31_lod.h"
#include "game/player/player.h"
#include "game/world/world.h"

namespace {

// Hides a whole structure beyond a profile-dependent distance, and its detail parts at a shorter
// one. prepare adds the controller under the root and has it walk the subtree once to list the
// details; _process then periodically measures from the root's origin to the player and sets
// visibility. Roots marked QNV31LOD::COMPLETE are left to their own controller.
bool flag(const engine::Node& node, const char* key) {
    return node.has_meta(key) && engine::to_bool(node.get_meta(key));
}

} // namespace

double QNV49Building::building_limit(int profile) {
    // Profile 2 gives 160 + 50 = 210 m; from profile 8 on the cap of 360 m holds.
    return std::min(LIMIT, 160.0 + 25.0 * profile);
}

double QNV49Building::detail_limit(int profile) {
    return 35.0 + 12.0 * profile;
}

QNV49Building* QNV49Building::prepare(engine::Node* root) {
    if (root == nullptr || flag(*root, SHELL)) {
        return nullptr;
    }
    root->set_meta(SHELL, true);
    auto* controller = root->add_new<QNV49Building>();
    controller->name = NAME;
    controller->collect(*root);
    return controller;
}

void QNV49Building::collect(engine::Node& node, bool detail) {
    // Detail status is inherited: once a node carries the marker or the name, all geometry below
    // it is listed too.
    const bool in_detail = detail || node.has_meta(DETAIL) || node.name.find(REDISTRIBUTED) != std::string::npos;
    if (auto* geometry = dynamic_cast<engine::GeometryInstance3D*>(&node)) {
        const engine::Node* root = get_parent();
        // Only geometry with an end of 0 gets the default range, so ranges set elsewhere survive.
        if (geometry->visibility_range_end == 0.0f && (root == nullptr || !flag(*root, QNV31LOD::COMPLETE))) {
            geometry->visibility_range_end = UNRANGED;
        }
        if (in_detail) {
            details.emplace_back(geometry);
        }
    }
    for (const auto& child : node.get_children()) {
        if (child.get() != this) {
            collect(*child, in_detail);
        }
    }
}

void QNV49Building::_ready() {
    set_process(true);
}

QNWorld* QNV49Building::world_root() const {
    for (engine::Node* up = get_parent(); up != nullptr; up = up->get_parent()) {
        if (auto* world = dynamic_cast<QNWorld*>(up)) {
            return world;
        }
    }
    return nullptr;
}

void QNV49Building::_process(double delta) {
    auto* root = dynamic_cast<engine::Node3D*>(get_parent());
    if (root == nullptr || flag(*root, QNV31LOD::COMPLETE)) {
        // A complete structure has its own level of detail.
        set_process(false);
        return;
    }
    clock += std::isfinite(delta) ? delta : 0.0;
    const QNWorld* world = world_root();
    // The clock keeps growing while the world or player is absent, so the check runs on the first
    // frame both are there.
    if (clock < CHECK_PERIOD || world == nullptr || !world->player) {
        return;
    }
    clock = 0.0;
    const double d = glm::length(root->global_position() - world->player->global_position());
    const int p = QNV151Performance::current(*get_tree());
    // distance_limit can only shorten the profile's limit, never extend it.
    root->set_visible(d < std::min(distance_limit, building_limit(p)));
    const bool details_shown = d < detail_limit(p);
    for (const auto& ref : details) {
        if (engine::Node3D* part = ref.get()) {
            part->set_visible(details_shown);
        }
    }
}
