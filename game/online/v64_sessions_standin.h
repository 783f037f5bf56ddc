// Stand-in: V64Sessions — the online scene-route bookkeeping, as far as the rift transfers use it: a state's
// route key, the loaded marks and the transfer results it hears, kept here and reported to no server; the
// session a profile carries and the client's check of it.
#pragma once

#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/variant.h"

namespace engine {
class SceneTree;
}

class V64Sessions : public engine::Node {
    BEHAVIOUR_CLASS(V64Sessions, engine::Node)
    // Server: the scene reports of peers, kept in order ({peer, data}; failed ones apart).
    std::vector<engine::Variant> scene_ready;
    std::vector<engine::Variant> scene_failed;
    void complete(int peer, const engine::Variant& data) {
        scene_ready.push_back(engine::Variant{{"peer", peer}, {"data", data}});
    }
    void fail_scene(int peer, const engine::Variant& data) {
        scene_failed.push_back(engine::Variant{{"peer", peer}, {"data", data}});
    }

    // Server: a peer's session as its profile carries it, {peer, player_id}; the routes it keeps are counted.
    int synchronized = 0;
    void synchronize(int /*peer*/) { ++synchronized; }
    static engine::Variant own_state(int peer, const engine::Variant& account) {
        return engine::Variant{{"peer", peer}, {"player_id", engine::text_field(account, "player_id")}};
    }
    // Client: a profile whose session names this peer and the profile's own player.
    static bool accepts_profile(const engine::Variant& value, int own_peer) {
        const engine::Variant& session = engine::field(value, "v64_session");
        return engine::int_field(session, "peer", -1) == own_peer &&
               engine::text_field(session, "player_id") == engine::text_field(value, "player_id");
    }

    // The tree's bookkeeping, made the first time it is asked for; it then listens to the tree's transfers.
    static V64Sessions& of(engine::SceneTree& tree);

    // The scene route of a state: {"key": map, era and instance joined by ":"}.
    static engine::Variant route_for(const engine::Variant& state);

    struct Completion {
        bool accepted = false;
        std::string reason;
    };
    int loads_marked = 0;
    int resets = 0;
    std::vector<Completion> completions;

    // Remembers that the current route loaded; only counted here.
    void mark_loaded() { ++loads_marked; }
    // Forgets the session's routes at its teardown; only counted here.
    void reset() { ++resets; }
    // Hears the end of every transfer that was not abandoned.
    void scene_completed(bool accepted, const std::string& reason) { completions.push_back({accepted, reason}); }

protected:
    void _enter_tree() override;

public:
    // A login: the account's stored route is taken as it is; the peers released and bound, in order; a test sets
    // a refusal for bind.
    void validate_restore(engine::Variant& /*account*/) {}
    std::vector<int> released;
    std::vector<int> bound;
    std::string bind_refusal;
    void release(int peer) { released.push_back(peer); }
    std::string bind(int peer) {
        if (bind_refusal.empty()) {
            bound.push_back(peer);
        }
        return bind_refusal;
    }
};
