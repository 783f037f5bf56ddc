// Stand-in: QNV33Present — the vehicle manager of the present eras, as far as the interact action asks it.
#pragma once

#include <string>
#include <vector>

#include "engine/core/node.h"

class QNV33Present : public engine::Node {
    BEHAVIOUR_CLASS(QNV33Present, engine::Node)

    bool seated = false;
    int dismounts = 0;
    // The vehicles asked for, "+passenger" after the id of a passenger seat.
    std::vector<std::string> mounts;

    bool riding() const { return seated; }
    void dismount() {
        seated = false;
        ++dismounts;
    }
    void mount(const std::string& id, bool passenger = false) { mounts.push_back(passenger ? id + "+passenger" : id); }
};
