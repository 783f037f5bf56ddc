// Stand-in: V25Sky — the online sky course, as far as a transfer asks for the local player's run.
#pragma once

#include "engine/core/node.h"
#include "engine/core/variant.h"

class V25Sky : public engine::Node {
    BEHAVIOUR_CLASS(V25Sky, engine::Node)

    // The local player's run ({"status", ...}), an empty record when there is none.
    engine::Variant run = engine::Variant::object();
    const engine::Variant& local_run() const { return run; }
};
