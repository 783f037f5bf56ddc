// Stand-in: QNOnline — the client's online node: registers with Game and holds the set-aside solo state.
// Online play is not built yet.
#pragma once

#include <string>

#include "engine/core/node.h"
#include "engine/core/variant.h"

class QNOnline : public engine::Node {
    BEHAVIOUR_CLASS(QNOnline, engine::Node)

    bool in_session = false;
    // Where a planned reconnection goes; empty when none is planned.
    std::string reconnect_address;
    engine::Variant saved_state;
    int remote_restores = 0;

    // Re-creates the remote players in the new zone; only counted here.
    void restore_remotes() { ++remote_restores; }

protected:
    void _enter_tree() override;
};
