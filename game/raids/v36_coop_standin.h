// Stand-in: V36Coop — the co-op state, as far as whether the local player lies downed.
#pragma once

#include "engine/core/node.h"

class V36Coop : public engine::Node {
    BEHAVIOUR_CLASS(V36Coop, engine::Node)

    bool downed = false;

    bool local_downed() const { return downed; }
};
