// Stand-in: V37Social — the social notices: each notice a peer would be shown is kept here, sent to nobody; the
// party and group requests a client sends and the profiles it asks to see are only kept, and the looking-for-group
// list of the social view is what a test lays; the party and social menus opened are recorded.
#pragma once

#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/variant.h"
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

    // Client: the social view ({"lfg": [{"name", "category"}]}), the requests sent with their data and the
    // player profiles asked for.
    engine::Variant view = engine::Variant::object();
    struct Request {
        std::string kind;
        engine::Variant data;
    };
    std::vector<Request> requests;
    void request(const std::string& kind, const engine::Variant& data) { standin_record(requests, {kind, data}); }
    std::vector<std::string> profiles_shown;
    void show_profile(const std::string& name) { standin_record(profiles_shown, name); }
    // Client: the social menus opened ("party", "social"), in order.
    std::vector<std::string> menus;
    void menu(const std::string& which) { standin_record(menus, which); }

    // Server: the joins handed over.
    StandinHandoffs handoffs;
    std::string join_friend(int peer, engine::Variant& /*account*/, const engine::Variant& data) {
        return handoffs.take({{"op", "join_friend"}, {"peer", peer}, {"data", data}});
    }
};
