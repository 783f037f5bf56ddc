// Stand-in: V30Escape — the escape course, as far as whether a run is going on.
#pragma once

#include "engine/core/node.h"

class V30Escape : public engine::Node {
    BEHAVIOUR_CLASS(V30Escape, engine::Node)

    bool active = false;
};
