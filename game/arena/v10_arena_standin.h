// Stand-in: V10Arena — the arena match service, as far as the music choice and the skills read it.
#pragma once

#include "engine/core/node.h"

class V10Arena : public engine::Node {
    BEHAVIOUR_CLASS(V10Arena, engine::Node)

    // A local arena match is running.
    bool local_active = false;
};
