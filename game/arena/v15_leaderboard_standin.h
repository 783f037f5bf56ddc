// Stand-in: V15Leaderboard — the arena leaderboard service, as far as the interface listens for new standings:
// the `updated` signal, which a test emits.
#pragma once

#include "engine/core/node.h"
#include "engine/core/signal.h"

class V15Leaderboard : public engine::Node {
    BEHAVIOUR_CLASS(V15Leaderboard, engine::Node)

    engine::Signal<> updated;
};
