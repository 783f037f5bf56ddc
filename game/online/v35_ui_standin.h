// Stand-in: QNV35UI — the panel for meeting other players, as far as the interact action asks it: it opens
// nothing unless a player is set near.
#pragma once

#include "engine/core/node.h"

class QNV35UI : public engine::Node {
    BEHAVIOUR_CLASS(QNV35UI, engine::Node)

    bool player_near = false;
    int selections = 0;

    bool select_nearest() {
        selections += player_near ? 1 : 0;
        return player_near;
    }
};
