// Stand-in: V67Release — the release services: counts the online scorecard uploads it is asked for.
#pragma once

#include "engine/core/node.h"

class V67Release : public engine::Node {
    BEHAVIOUR_CLASS(V67Release, engine::Node)

    int scorecard_uploads = 0;
    void save_scorecard() { ++scorecard_uploads; }
};
