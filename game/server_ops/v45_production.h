// V45Production — production operation: the production switch, its configuration, storage health, the peers'
// connection and activity times, and the event log every service writes to.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/variant.h"
#include "engine/http/http_client.h"

class V7Network;

namespace v45_events {
class ErrorSink;
}

class V45Production : public engine::Node {
public:
    static constexpr int DEFAULT_STORAGE_PORT = 18745;
    static constexpr int HEALTH_DEADLINE_MS = 3000;
    static constexpr int EXIT_STORAGE_NOT_READY = 2;

    BEHAVIOUR_IDENTITY(V45Production)

    // True when started with --production.
    bool production = false;
    // The production configuration object (empty without --production).
    engine::Variant config = engine::Variant::object();

    // Always true without --production; with it, true only when the configuration parsed and the storage
    // service answered its health check when this entered the tree.
    bool storage_ready() const { return !production || storage_ok_; }

    // Asks the storage service's /health at 127.0.0.1:port with the bearer token; true for a 200 whose body
    // is a JSON object with "ok" true, within the deadline.
    static bool check_storage_health(int port, const std::string& token, int deadline_ms = HEALTH_DEADLINE_MS);

    // --- Peers (filled from the transport's connections in every process)
    // Tree-clock ms when each peer's transport connected, and of its last sign of life.
    std::map<int, int64_t> connected;
    std::map<int, int64_t> activity;
    // Records now as the peer's last sign of life.
    void touch(int peer);
    // A peer's transport went away: its times are forgotten.
    void on_disconnect(int peer);

    // --- Event log
    static constexpr size_t PUBLIC_KEPT = 64;
    // "startup" until the world loader names the era ("era_%d").
    std::string client_scene = "startup";
    // Failure events logged since start.
    int64_t errors = 0;
    // The journal; in production "events.jsonl" in VMN_DATA_DIR. Empty: "v45_events.jsonl" in the per-user
    // data folder. A server writes its four category files beside it instead.
    std::filesystem::path log_path;
    // Production only: the newest PUBLIC_KEPT public entries {id, event, time}, oldest first.
    std::deque<engine::Variant> public_activity;
    // True in a production or dedicated server process: lines say "server" and go to the category files.
    bool server_side() const;
    // Writes one line (never fails towards the caller; a line that cannot be written is lost). A failure counts
    // in `errors` and goes to "error.log" on a server.
    void log_event(const std::string& event, const engine::Variant& context = engine::Variant::object(),
                   bool failure = false);
    // The file a line of that kind goes to in this process.
    std::filesystem::path log_destination(const std::string& event, bool failure) const;
    // Logs every queued engine error and warning as "engine_error" (each frame).
    void drain_error_sink();

    V45Production();
    ~V45Production() override;

    // --- Operating state
    inline static const std::string MAINTENANCE =
        "Servers are temporarily unavailable for maintenance. Please try again later.";
    bool maintenance = false;
    // Tree-clock ms when this service entered the tree.
    int64_t start_ms = 0;
    // The configuration's `capacity` clamped to 1..100 (100 without it).
    int64_t capacity() const;
    // The most accounts a server keeps: the configuration's `max_profiles`, clamped to 500..100000; without it
    // 10000 in production and 500 otherwise.
    int64_t max_profiles() const;

    // --- Peers (server side)
    static constexpr int64_t CONTROL_SECONDS = 2;
    static constexpr int64_t MIN_IDLE_MS = 60000;
    static constexpr int64_t MIN_AUTHENTICATION_MS = 45000;
    static constexpr int64_t PROBE_MAX_AGE_MS = 15000;
    static constexpr int64_t PING_MAX_MS = 10000;
    // Last probe round trip (0..PING_MAX_MS) and the stamp of the last probe sent.
    std::map<int, int64_t> pings;
    std::map<int, int64_t> probes;
    // Peer to the account it authenticated as.
    std::map<int, std::string> authenticated;
    // Account id to the wall-clock second its last peer left.
    std::map<std::string, double> disconnected;
    int64_t reconnects = 0;
    // Last room state sent to each peer: {value, at}.
    std::map<int, engine::Variant> room_sent;
    double status_clock = 0.0;
    double control_clock = 0.0;
    double moderation_clock = 0.0;
    bool stopping = false;
    bool background = false;

    // The ledger bound the peer to its account. is_new: the account was made by this login.
    void auth(int peer, bool is_new = false);
    // The answer of a /maintenance poll: changes the switch only when it carries a different boolean.
    void apply_maintenance(const engine::Variant& control);
    // Past its silence limit (signed in) or its authentication limit (not yet).
    bool past_limit(int peer) const;
    // One control round: the maintenance poll, the time-outs and the probes.
    void control_step();
    // A client answered the probe sent at `stamp`.
    void on_probe_reply(int peer, const engine::Variant& stamp);
    // The orderly stop: at most once.
    void stop();
    // The orderly stop, then the process ends with code 0 unless a failed final save already asked for 2.
    void stop_and_quit();
    // Async-signal-safe: asks the running server to stop in order at its next frame.
    static void request_stop_from_signal();
    static bool stop_requested_by_signal();

    // --- Run marker and application pause (clients and personal hosts)
    static constexpr const char* RUN_MARKER = "v45_running.json";
    void on_application_paused();
    void on_application_resumed();

    // --- Storage service client
    static constexpr int DB_DEADLINE_MS = 3000;
    static constexpr int ASYNC_DEADLINE_MS = 2000;
    static constexpr int64_t COMBAT_SAVE_DELAY_MS = 250;
    // Above the largest ledger a server keeps (docs/operations.md).
    static constexpr size_t MAX_STORAGE_BYTES = size_t{512} << 20;
    // How a storage request goes out: the HTTP client, or a test's stand-in service. Called from the main
    // loop, the save thread and the polls' threads.
    using Transport = std::function<engine::HttpResponse(const engine::HttpRequest&)>;
    Transport transport;

    // The generation, digests and timings of the last confirmed save or load.
    int64_t generation = 0;
    std::string save_hash;
    std::map<std::string, std::string> account_hashes;
    std::string world_hash;
    // Whether a whole save (or a patch) was confirmed since the load: only then may a save send rows alone.
    bool rows_ready = false;
    int64_t v71_save_watermark = 0;
    int64_t combat_save_at = 0;
    int64_t background_save_ms = 0;
    int64_t critical_save_ms = 0;
    int64_t critical_saves = 0;
    int64_t background_saves = 0;

    // Blocking request: the parsed object, or an empty one on any failure within DB_DEADLINE_MS. An empty
    // payload makes it a GET. Safe on the save thread.
    engine::Variant db(const std::string& path, const engine::Variant& payload = engine::Variant::object()) const;
    // Non-blocking request; the callback runs on the main loop. One per key (job_key, else the path); a busy
    // key, or any call after the stop began, is dropped without a callback.
    using AsyncCallback = std::function<void(const engine::Variant&)>;
    void read_async(const std::string& path, const engine::Variant& payload, AsyncCallback callback,
                    const std::string& job_key = "");
    bool async_busy(const std::string& key) const { return async_requests_.contains(key); }
    // Checks /health through the transport; sets storage_ready.
    bool connect_storage();

    // The stored ledger, or null after a fatal failure (which stops the process with code 2).
    engine::Variant load_ledger();
    // Critical, blocking save of the snapshot; confirms the durable tickets it covers.
    bool persist(const engine::Variant& ledger);
    // Critical, blocking save of one request's changed rows (a ledger journal entry's {"rows", "set"}) on top
    // of the stored ledger; it confirms no durable ticket (those wait for a whole save). The first save of a
    // session, and a record over the limits below, sends the whole snapshot `ledger` gives instead.
    static constexpr size_t MAX_CHANGED_ROWS = 200000;
    static constexpr size_t MAX_CHANGED_TABLES = 64;
    bool persist_changes(const engine::Variant& changes, const std::function<engine::Variant()>& ledger);
    // Starts a background save of a copy taken at the durable queue's `watermark`; true while one is in flight.
    bool persist_background(const engine::Variant& ledger, int64_t watermark);
    bool background_save_running() const { return worker_ != nullptr; }
    // Collects a finished background save (or waits for it when block).
    bool finish_background_save(bool block = false);
    void queue_combat_save();

    // The storage side of one save, free of the live state: run inline or on the save thread.
    struct SaveInput {
        engine::Variant snapshot;
        int64_t generation = 0;
        std::map<std::string, std::string> account_hashes;
        std::string world_hash;
        std::string save_hash;
        bool central = false;
    };
    using DbCall = std::function<engine::Variant(const std::string&, const engine::Variant&)>;
    static engine::Variant save_job(const SaveInput& input, const DbCall& call);
    // The storage side of a save of changed rows: {ok, generation, elapsed_ms}.
    static engine::Variant changes_job(int64_t generation, const engine::Variant& changes, const DbCall& call);
    // Lowercase SHA-256 of the canonical JSON text.
    static std::string digest(const engine::Variant& value);
    // Adopts a save's result; a failure logs "save_error", ends storage_ready and ends the process with code 2.
    bool apply_save_result(const engine::Variant& result);

protected:
    void _enter_tree() override;
    void _exit_tree() override;
    void _process(double delta) override;
    // The window's close request, and the application leaving for the background and coming back.
    void _input(const engine::InputEvent& event) override;

private:
    struct SaveWorker;
    struct AsyncRequest;

    int64_t now_ms() const;
    void watch_network(engine::Node* node);
    void register_probes(V7Network& network);
    void apply_config();
    void on_session_started(bool host);
    void frame_step(double delta);
    bool session_server() const;
    void time_out_or_probe(int peer);
    void collect_async();
    void write_run_marker();
    void confirm_tickets(int64_t watermark);
    SaveInput save_input(const engine::Variant& snapshot) const;
    // After a confirmed save of changed rows: the digests of what it sent.
    void adopt_changes(const engine::Variant& changes);
    std::filesystem::path data_dir_file(const char* name) const;

    bool storage_ok_ = false;
    std::unique_ptr<SaveWorker> worker_;
    std::map<std::string, std::unique_ptr<AsyncRequest>> async_requests_;
    std::shared_ptr<v45_events::ErrorSink> error_sink_;
    bool network_watched_ = false;
    uint64_t network_watch_ = 0;
};
