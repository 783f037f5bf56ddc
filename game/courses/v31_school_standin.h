// Stand-in: V31School — the school course, as far as whether a run is going on.
#pragma once

#include "engine/core/node.h"

class V31School : public engine::Node {
    BEHAVIOUR_CLASS(V31School, engine::Node)

    bool active = false;
};
