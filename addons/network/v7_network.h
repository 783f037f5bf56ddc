// The network add-on: hosts and joins online games on the engine's transport, runs the hello and welcome,
// keeps the table of connected players and carries their poses, looks, names and requests. What the game
// decides reaches it through `rules`; the add-on never includes game code.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "addons/network/v7_server_rules.h"
#include "engine/core/node.h"
#include "engine/core/signal.h"
#include "engine/core/variant.h"
#include "engine/net/multiplayer.h"

class V7Network : public engine::Node {
public:
    // Error codes of host_game and join_game.
    static constexpr int OK = engine::net::OK;
    static constexpr int ERR_UNAVAILABLE = engine::net::ERR_UNAVAILABLE;
    static constexpr int ERR_CANT_CREATE = engine::net::ERR_CANT_CREATE;
    static constexpr int ERR_ALREADY_HOSTING = engine::net::ERR_ALREADY_IN_USE;
    static constexpr int ERR_ALREADY_IN_USE = engine::net::ERR_ALREADY_IN_USE;
    static constexpr int ERR_INVALID_PARAMETER = engine::net::ERR_INVALID_PARAMETER;

    static constexpr uint16_t DEFAULT_PORT = 7777;
    static constexpr int MAX_PEERS = 100;
    static constexpr int CHANNELS = engine::net::CHANNELS;
    // A connected client that has not said hello by then is dropped.
    static constexpr int64_t HELLO_TIMEOUT_MS = 10000;
    // A client that has no welcome this long after join_game gives up.
    static constexpr int64_t WELCOME_TIMEOUT_MS = 20000;
    // A pose further than this from the origin on any axis, in metres, is dropped.
    static constexpr double POSE_BOUND = 1.0e6;
    // The largest appearance accepted, as canonical JSON bytes.
    static constexpr size_t APPEARANCE_BYTES = 2048;
    // The longest name a client may send before cleaning, and the longest lift id, in bytes.
    static constexpr size_t NAME_BYTES = 128;
    static constexpr size_t LIFT_ID_BYTES = 64;
    // The server relays each frame's poses in batches of at most this many, each small enough for one
    // datagram; a client drops a batch holding more.
    static constexpr size_t POSES_PER_BATCH = 16;
    // A row counts as moving this long after a pose that moved it.
    static constexpr int64_t MOVING_HOLD_MS = 300;

    inline static const std::string LEFT_REASON = "Ai ieșit din sesiunea online.";
    inline static const std::string LOST_REASON = "Conexiunea cu serverul s-a pierdut.";
    inline static const std::string SILENT_REASON = "Serverul nu a răspuns la timp.";
    inline static const std::string PROTOCOL_REASON =
        "Versiune incompatibilă: serverul folosește alt protocol de joc. Actualizează jocul.";
    inline static const std::string UPDATE_REASON =
        "Actualizare necesară: versiunea jocului este prea veche pentru acest server.";
    inline static const std::string MAINTENANCE_REASON =
        "SERVER MAINTENANCE: serverul intră în mentenanță. Revino în câteva minute.";

    BEHAVIOUR_IDENTITY(V7Network)
    V7Network();
    ~V7Network() override;

    // The game's decisions; a permissive default until the game installs its own. Setting them refills
    // WEAPONS, SPELLS and PROTOCOL.
    std::unique_ptr<V7ServerRules> rules = std::make_unique<V7ServerRules>();
    void set_rules(std::unique_ptr<V7ServerRules> game_rules);

    // The transport: own id, whether this process is the server, the peers, the sender of a running call.
    engine::net::Multiplayer multiplayer;

    // --- State
    bool active() const { return active_; }
    bool connecting = false;
    bool dedicated = false;        // a server without a local player
    uint16_t listen_port = 0;      // the UDP port actually listened on while hosting
    std::string connected_address; // the server a client joins
    int connected_port = 0;
    int PROTOCOL = V7ServerRules().protocol_version(); // the protocol version of the hello
    std::vector<std::string> WEAPONS;                  // weapon ids; a weapon travels as its index
    std::vector<std::string> SPELLS; // classic spell ids in learning order; a spell travels as its index
    std::string connection_status;   // a short status text
    std::string status_detail;
    int64_t last_server_contact = 0; // tree-clock ms of the last call a client had from the server
    // Peer to its live row (see docs/protocol.md for the fields the add-on keeps). Both sides.
    std::map<int, engine::Variant> players;
    // Between frames on a dedicated server: waits up to usec for calls and reads them as they arrive; true when
    // something came before the time was up (the scene tree's frame wait).
    bool read_arrivals(int64_t usec);
    // Server: "a:b" for each pair whose poses are relayed from a to b.
    std::set<std::string> _pose_sent;

    // The port host_game listens on: VMN_SERVER_PORT when it holds a valid port, else the default; -1 when
    // it holds anything else.
    static int configured_port();

    // --- Session
    // Hosts on configured_port() for MAX_PEERS clients; a personal host plays as peer 1. OK or an error code.
    int host_game(bool dedicated_host = false);
    // Starts joining a server named by any text rules->endpoint reads. OK or an error code (the status says
    // why).
    int join_game(const std::string& text);
    // Ends the session; session_ended(LEFT_REASON) comes before it returns when announced.
    void leave_game(bool announce = true);
    void close() { leave_game(false); }

    // --- Client calls (on a personal host they reach its own server side directly)
    // The local weapon by its index in WEAPONS, -1 for one not listed.
    int chosen_weapon = -1;
    void choose_weapon(int index);
    // The local look {gender, equipped, levels, mode}.
    void choose_appearance(const engine::Variant& record);
    // The local pose: position, facing yaw in radians and the action bits (0..255).
    void push_local_pose(const glm::dvec3& position, double yaw, int action);
    std::string local_name;
    void rename_local_player(const std::string& name);
    void cancel_elevator(const std::string& id);
    void request_respawn();
    // A recovery to a safe point; without a position, the last pushed one.
    void request_safe_recovery();
    void request_safe_recovery(const glm::dvec3& position);
    void request_center_recovery();
    void learn_next_spell();
    void request_spell_cast(int index, const glm::dvec3& target);
    void throw_tnt(const glm::dvec3& start, const glm::dvec3& velocity);

    // --- Server calls
    // Runs a client method on every client: "_warp_player" [peer, position], "_show_era" [peer, era, map,
    // instance], "_show_mount" [peer, id], "_show_weapon" [peer, index], "_mana" [peer, mana],
    // "_show_player_name" [peer, name], "_remove_player" [peer], "_show_cast" [peer, index, target, mana],
    // "_show_lesson" [peer, count], "_show_respawn" [peer, position]. A personal host applies it to itself
    // too, and "_warp_player" always moves the server's row. False for a method it does not know.
    bool _broadcast(const std::string& method, engine::Variant args);
    // The latest BROADCASTS_KEPT calls of _broadcast, sent or not, oldest first (the game's tests read them).
    struct Call {
        std::string method;
        engine::Variant args;
    };
    static constexpr size_t BROADCASTS_KEPT = 64;
    std::vector<Call> broadcasts;
    // A notice to one client, shown through `rejected`; the session stays.
    void _deny(int peer, const std::string& text);
    // Ends that client's session with the text as its reason, unchanged.
    void _session_rejected(int peer, const std::string& text);
    void _maintenance_notice(int peer);
    // The peer's weapon (an index in WEAPONS or -1): the row takes it and every client is told.
    void _accept_weapon(int peer, int index);
    // Re-sends a player's look as its account holds it (rules->owned_appearance) to the other players.
    void publish_owned_appearance(int peer);
    glm::vec3 spawn_point(int slot, int peer);
    // Rows [peer, hp, mana] for one client; applied directly for a personal host's own peer.
    void _v44_health_batch(int peer, const engine::Variant& batch);
    // A player's public state for every client (and the personal host's own side).
    void _broadcast_v49_data(int peer, const engine::Variant& value);
    // A profile for its owner only: the server's own player takes it directly, another welcomed peer by a
    // reliable call, anyone else nothing. Profiles may hold the owner's resume secret.
    void _profile(int peer, const engine::Variant& value);
    static constexpr size_t PROFILE_BYTES = 256 * 1024;
    // Moves one peer back to a position: the server's row and that client.
    void _recover_pose(int peer, const glm::vec3& position);
    // Draws an approved classic cast on every client.
    void _show_cast(int peer, int index, const glm::vec3& target, double mana);

    // Sets the status texts at once.
    void set_status(const std::string& status, const std::string& detail = "");

    // --- Signals
    engine::Signal<bool> session_started;      // host
    engine::Signal<std::string> session_ended; // reason
    engine::Signal<int> player_joined;         // also the own id
    engine::Signal<int> player_left;
    engine::Signal<int, glm::vec3, double> player_pose; // peer, position, yaw
    engine::Signal<int, int> player_action;             // peer, bits
    engine::Signal<int, std::string> player_renamed;
    engine::Signal<int, glm::vec3> player_respawned;
    engine::Signal<int, glm::vec3> player_warped; // a warp or a recovery placed the peer
    engine::Signal<int, int> weapon_changed;      // peer, index
    engine::Signal<int, engine::Variant> appearance_changed;
    engine::Signal<int, glm::vec3, glm::vec3> tnt_thrown; // peer, start, velocity
    engine::Signal<int, int> lesson_learned;              // peer, lesson count
    engine::Signal<int, int, glm::vec3> spell_approved;   // peer, index, target
    engine::Signal<int, double> mana_changed;
    engine::Signal<std::string> rejected;
    engine::Signal<engine::Variant> health_batch;     // the rows of a health batch, after the rows took them
    engine::Signal<int, engine::Variant> player_data; // a player's public state as the server published it

    V7Network(const V7Network&) = delete;
    V7Network& operator=(const V7Network&) = delete;

protected:
    void _process(double delta) override;

private:
    void register_calls();
    void refill_lists();
    int64_t now_ms() const;
    bool is_server() const { return active_ && multiplayer.is_server(); }
    bool welcomed(int peer) const;
    // Sends a client call to the server (runs locally on a personal host).
    void send_to_server(const std::string& name, engine::Variant args);
    void start_session(bool host);
    void end_session(const std::string& reason, bool announce);

    // Server side.
    void on_peer_connected(int peer);
    void on_peer_disconnected(int peer);
    void on_hello(int peer, const engine::Variant& args);
    void register_row(int peer, const std::string& name, int build);
    void on_pose(int peer, const engine::Variant& args);
    void accept_pose(int peer, const glm::dvec3& position, double yaw, int action, int64_t stamp, int64_t serial);
    void send_pose_batches();
    void on_weapon(int peer, const engine::Variant& args);
    void on_appearance(int peer, const engine::Variant& args);
    void accept_appearance(int peer, const engine::Variant& record);
    void on_rename(int peer, const engine::Variant& args);
    void drop_routes(int peer);

    // Client side.
    void on_welcome(const engine::Variant& args);
    void apply(const std::string& method, const engine::Variant& args);
    void on_server_disconnected(const std::string& reason);

    bool active_ = false;
    bool hosting_ = false;
    std::map<int, int64_t> awaiting_hello_; // server: peer to the ms it connected
    glm::dvec3 last_pushed_{0.0};
    int64_t pose_serial_ = 0;
    std::map<int, engine::Variant> frame_poses_; // server: each sender's latest pose of this frame
    std::string end_reason_;                     // client: set inside a poll, acted on after it
    bool end_pending_ = false;
    int64_t joined_ms_ = 0;            // client: when join_game started
    engine::Variant local_appearance_; // the look sent in the hello
};
