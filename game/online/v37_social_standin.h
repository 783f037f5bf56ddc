// Stand-in: V37Social — the social notices: each notice a peer would be shown is kept here, sent to nobody.
#pragma once

#include <string>
#include <vector>

#include "engine/core/node.h"
#include "game/core/handoffs_standin.h"

class V37Social : public engine::Node {
    BEHAVIOUR_CLASS(V37Social, engine::Node)

    struct Notice {
        int peer;
        std::string text;
    };
    std::vector<Notice> notices;

    // Shows the text as a notice on the peer's screen; recorded only.
    void notify(int peer, const std::string& text) { standin_record(notices, {peer, text}); }

    // Server: the joins handed over.
    StandinHandoffs handoffs;
    std::string join_friend(int peer, engine::Variant& /*account*/, const engine::Variant& data) {
        return handoffs.take({{"op", "join_friend"}, {"peer", peer}, {"data", data}});
    }
};
