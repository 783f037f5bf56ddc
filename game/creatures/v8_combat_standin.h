// Stand-in: QNV8Combat — the legendary abilities node, as far as the player's step asks for an air jump, a
// strike for the fury left and its damage intake for the absolute shield.
#pragma once

#include "engine/core/node.h"

class QNV8Combat : public engine::Node {
    BEHAVIOUR_CLASS(QNV8Combat, engine::Node)

    // The double jump is owned and selected; set by hand until the abilities exist.
    bool double_jump = false;
    // The air jump of this flight is spent.
    bool air_used = false;

    bool ready_air_jump() const { return double_jump && !air_used; }

    // Seconds left of the absolute shield (set by hand until the ability runs), and seconds since the player
    // last took damage.
    double shield = 0.0;
    double since_hit = 10.0;
    // Seconds of fury left; set by hand until the powers are cast.
    double fury = 0.0;
};
