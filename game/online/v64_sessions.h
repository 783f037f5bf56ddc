// V64Sessions — connection bookkeeping kept apart from the persistent player data. On the server: a session slot
// per signed-in peer with a random session id, the scene route its account belongs in, the scene generations and
// the join phases until the client says it loaded the right scene (or fails to within LOAD_TIMEOUT_MS). On the
// client: the session it was given, and the ready and failed reports it sends back as numberless requests.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/variant.h"

namespace engine {
class SceneTree;
}

class V64Sessions : public engine::Node {
    BEHAVIOUR_CLASS(V64Sessions, engine::Node)

    static constexpr size_t SESSION_ID_BYTES = 24;
    static constexpr int64_t LOAD_TIMEOUT_MS = 150000;
    static constexpr int64_t EMPTY_ROOM_SECONDS = 300;
    static constexpr int64_t REPORT_SPACING_MS = 1000;
    static constexpr size_t ROOM_ID_CHARS = 24;
    inline static const std::string AUTHENTICATED = "AUTHENTICATED";
    inline static const std::string LOADING_SCENE = "LOADING_SCENE";
    inline static const std::string JOIN_COMPLETE = "JOIN_COMPLETE";
    inline static const std::string READY_KIND = "v64_scene_ready";
    inline static const std::string FAILED_KIND = "v64_scene_failed";

    struct Slot {
        std::string account_id;
        std::string player_id;
        int peer_id = 0;
        // 48 lowercase hex characters.
        std::string session_id;
        int64_t generation = 0;
        // {key, map, era, instance_id, match_id, room_id}; empty until the first synchronize.
        engine::Variant route = engine::Variant::object();
        std::string phase = AUTHENTICATED;
        // Tree-clock ms when the current load began.
        int64_t started_ms = 0;
        // Highest heartbeat serial accepted, kept for the heartbeat service.
        int64_t v66_heartbeat = 0;
    };
    // Bookkeeping only: dropping one never touches a room, match, raid row or account.
    struct SceneRoom {
        std::string instance_id;
        std::string match_id;
        std::string room_id;
        std::vector<std::string> members;
        std::string phase = "ACTIVE";
        // Unix seconds of the last membership change.
        int64_t last = 0;
    };

    // Server.
    std::map<int, Slot> slots;
    // Account id to the peer of its one live slot.
    std::map<std::string, int> account_peers;
    // Route key to its scene room.
    std::map<std::string, SceneRoom> rooms;

    // Client.
    engine::Variant local_session = engine::Variant::object();
    std::string loaded_route;
    std::optional<int64_t> ready_sent_ms;
    // Session id and generation of the last failure report.
    std::string failure_sent;

    // The scene route of an account or profile. `raids` are the ledger's raid rows (the client has none).
    static engine::Variant route_for(const engine::Variant& account,
                                     const engine::Variant& raids = engine::Variant::object());
    static std::string route_key(const engine::Variant& account,
                                 const engine::Variant& raids = engine::Variant::object());

    // --- Server
    // False when the account is bound to another peer (or the peer to another account).
    bool bind(int peer, const std::string& account_id, engine::Variant& account);
    // Follows the account to a new route key: new generation, loading again.
    void synchronize(int peer, engine::Variant& account);
    // The `v64_session` record of a profile; empty without a slot.
    engine::Variant own_state(int peer) const;
    bool playable(int peer);
    bool loading(int peer) const;
    bool complete(int peer, const engine::Variant& data);
    bool fail_scene(int peer, const engine::Variant& data);
    void release(int peer);
    void reset();
    void safe_return(engine::Variant& account, int peer = 0);
    bool validate_restore(engine::Variant& account, int peer = 0);
    // The per-second work: load time-outs on a server, the ready report on a client or playing host.
    void second();

    // --- Client
    bool accepts_profile(const engine::Variant& profile) const;
    void receive_profile();
    void scene_completed(bool accepted, const std::string& reason);
    void mark_loaded();
    void ready_if_loaded();
    bool scene_matches() const;

protected:
    void _enter_tree() override;
    void _ready() override;
    void _process(double delta) override;

private:
    double second_clock = 0.0;
    bool listening_rifts = false;
    bool listening_world = false;
    void listen();
    int64_t now_ms() const;
    int64_t now_unix() const;
    engine::Variant* account_of(int peer) const;
    std::string account_id_of(const engine::Variant& account, int peer) const;
    const engine::Variant& raids() const;
    void leave_scene_room(const std::string& key, const std::string& account_id);
    void set_join_phase(int peer, const std::string& phase);
    void send_report(const std::string& kind);
    bool on_dedicated_server() const;
    void expire_loads();
    void drop_empty_rooms();
};
