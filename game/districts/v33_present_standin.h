// Stand-in: QNV33Present — the vehicle manager of the present eras, as far as the interact action asks it and a
// driving player's step is the vehicle's, and the vehicle ridden (set by a test).
#pragma once

#include <string>
#include <vector>

#include "engine/core/node.h"
#include "game/core/handoffs_standin.h"
#include "game/vehicles/v33_vehicle.h"

class QNPlayer;

class QNV33Present : public engine::Node {
    BEHAVIOUR_CLASS(QNV33Present, engine::Node)

    bool seated = false;
    // The kind of the vehicle sat in ("bike", "car", ...).
    std::string current_kind;
    engine::NodeRef<QNV33Vehicle> vehicle;
    int dismounts = 0;
    int ride_ticks = 0;
    // The vehicles asked for, "+passenger" after the id of a passenger seat.
    std::vector<std::string> mounts;

    bool riding() const { return seated; }
    void dismount() {
        seated = false;
        ++dismounts;
    }
    void ride_tick(QNPlayer& /*player*/, double /*dt*/) { ++ride_ticks; }
    void mount(const std::string& id, bool passenger = false) {
        standin_record(mounts, passenger ? id + "+passenger" : id);
    }
};
