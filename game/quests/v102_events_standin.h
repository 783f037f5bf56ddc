// Stand-in: QNV102Events — the world events controller, as far as the world's waypoint asks it: whether an event
// is on, where it is and its title, all set by a caller.
#pragma once

#include <optional>
#include <string>

#include <glm/vec3.hpp>

#include "engine/core/node.h"

class QNV102Events : public engine::Node {
    BEHAVIOUR_CLASS(QNV102Events, engine::Node)

    bool running = false;
    std::optional<glm::vec3> at;
    bool active() const { return running; }
    std::optional<glm::vec3> point() const { return at; }
    // The running event's title ("RIFT SUPPLY DROP", "TEMPORAL BREACH • VAL 1/3", ...).
    std::string title;
};
