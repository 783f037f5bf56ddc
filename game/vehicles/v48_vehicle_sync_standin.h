// Stand-in: QNV48VehicleSync — which shared vehicle and seat a remote peer occupies; here a test sets the links,
// seating a figure is only counted, and restoring one counts and undoes the seated pose.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/core/node.h"
#include "engine/core/scene_tree.h"
#include "game/vehicles/v35_vehicle.h"

class QNV48VehicleSync : public engine::Node {
    BEHAVIOUR_CLASS(QNV48VehicleSync, engine::Node)

    struct Link {
        std::string vehicle; // "" for none
        int seat = 0;        // 0 the driver, 1 to 3 the passengers
        bool empty() const { return vehicle.empty(); }
        // The text that tells one seat of one vehicle from another.
        std::string text() const { return empty() ? "" : vehicle + ":" + std::to_string(seat); }
    };
    std::map<int, Link> links;
    int attaches = 0;
    int seated_poses = 0;
    int restores = 0;

    Link occupant(int peer) const {
        const auto found = links.find(peer);
        return found == links.end() ? Link{} : found->second;
    }
    void attach(engine::Node3D& /*node*/, AvatarModel& /*model*/, const Link& /*link*/) { ++attaches; }
    void seated_pose(AvatarModel& /*model*/, const Link& /*link*/) { ++seated_poses; }
    void restore(AvatarModel& model) {
        ++restores;
        QNV35Vehicle::restore(model);
    }
};
