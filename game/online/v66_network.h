// V66Network — keeps a connection alive and recoverable without a drawn scene. Clients send a heartbeat every
// HEARTBEAT_S and the server answers it; a stale connection replaced by a new one of the same account leaves a
// reservation of its session id and party for GRACE_MS; every SNAPSHOT_S the server sends each client the
// authoritative poses and compact public data of the players it may see, in unreliable batches of at most
// BATCH_BYTES. Runs while the game is paused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/variant.h"

namespace engine {
class SceneTree;
}
class V7Network;

class V66Network : public engine::Node {
    BEHAVIOUR_CLASS(V66Network, engine::Node)

    // A reservation's lifetime, and the activity window in which a login does not replace a live connection.
    static constexpr int64_t GRACE_MS = 30000;
    // How often a player's row carries its full public part, while moving and while idle.
    static constexpr int64_t MOVING_FULL_MS = 30000;
    static constexpr int64_t IDLE_FULL_MS = 15000;
    static constexpr double HEARTBEAT_S = 2.0;
    static constexpr double SNAPSHOT_S = 1.0;
    // Recovery messages stay below the path's transfer unit.
    static constexpr size_t BATCH_BYTES = 1050;
    static constexpr size_t MAX_ROWS = 100;
    static constexpr double INTEREST_M = 200.0;
    // The largest argument block a client takes for a snapshot (a single oversized row travels alone).
    static constexpr size_t SNAPSHOT_MAX_BYTES = 16384;
    static constexpr size_t HEARTBEAT_MAX_BYTES = 160;

    // Server: the old session id and party of an account whose stale connection was replaced.
    struct Reservation {
        int64_t until = 0;
        std::string session_id;
        // Account ids of the old party, the peer itself included, in party order.
        std::vector<std::string> party;
    };
    std::map<std::string, Reservation> reservations;
    // Server: tree-clock ms of each peer's last full public part.
    std::map<int, int64_t> public_sent;
    // Server: serialized bytes of the full and compact public parts sent so far.
    int64_t heavy_bytes = 0;
    int64_t lite_bytes = 0;
    // Client: the last heartbeat serial sent.
    int64_t sequence = 0;

    // True while some add-on row has `v67_moving_until` later than now.
    bool any_moving() const;

    // --- Server
    // Called just before a stale connection of the same account is released.
    void capture_peer(int peer);
    // Called once a login bound the peer's session slot; `owner` is its account id.
    void restore_peer(int peer, const std::string& owner);
    void _heartbeat(int sender, int64_t serial, const std::string& session);
    // This second's rows by peer (full public parts counted and stamped as sent).
    std::map<int, engine::Variant> snapshot_rows();
    // The batches one target is sent of those rows, each an array of rows; `sizes` holds each row's encoded
    // size (row_bytes), measured once for every target.
    std::vector<engine::Variant> batches_for(int target, const std::map<int, engine::Variant>& rows);
    std::vector<engine::Variant> batches_for(int target, const std::map<int, engine::Variant>& rows,
                                             const std::map<int, size_t>& sizes);
    static std::map<int, size_t> row_bytes(const std::map<int, engine::Variant>& rows);
    // Builds the rows once and sends every connected target its batches.
    void send_snapshots();
    // The encoded size of one `_snapshot` call carrying the rows.
    static size_t snapshot_bytes(const engine::Variant& rows);

    // --- Client
    void send_heartbeat();
    void _heartbeat_ack(int64_t serial);
    void _snapshot(const engine::Variant& rows);

protected:
    void _enter_tree() override;
    void _ready() override;
    void _process(double delta) override;

private:
    double heartbeat_clock = 0.0;
    double snapshot_clock = 0.0;
    bool calls_registered = false;
    void register_calls();
    int64_t now_ms() const;
    V7Network* network() const;
    bool serving() const;
    std::string account_id(int peer) const;
    bool in_arena_battle(int peer) const;
    engine::Variant public_part(int peer, bool full) const;
    bool visible(int target, int peer, const engine::Variant& target_row, const engine::Variant& row) const;
    void rebuild_party(const std::vector<std::string>& accounts);
    void apply_row(const engine::Variant& row);
    void run_effect(const std::string& method, const engine::Variant& args, int channel);
};
