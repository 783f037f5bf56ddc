// V45Production — production operation: the production switch, its configuration, storage health, the peers'
// connection and activity times, and the event log every service writes to.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/variant.h"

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

    // Stand-in until the storage service's ledger calls are built: the ledger it hands out (an empty store by
    // default; null: none, so the server does not prepare one), the last ledger written and the count of writes,
    // and the durable watermark of the last background save; nothing is stored anywhere.
    engine::Variant stored_ledger = engine::Variant::object();
    engine::Variant last_persisted;
    int persists = 0;
    bool persist_succeeds = true;
    int64_t background_watermark = 0;
    engine::Variant load_ledger() const { return stored_ledger; }
    bool persist(const engine::Variant& ledger) {
        last_persisted = ledger;
        ++persists;
        return persist_succeeds;
    }
    void persist_background(const engine::Variant& ledger, int64_t watermark) {
        last_persisted = ledger;
        background_watermark = watermark;
    }
    bool background_save_running() const { return false; }

    // Stand-in until maintenance, the storage service's account calls and the login counters are built: the
    // maintenance switch, the replies a test queues for each storage path ({"ok": false} when none is queued),
    // the calls made, and the logins counted.
    bool maintenance = false;
    inline static const std::string MAINTENANCE =
        "Servers are temporarily unavailable for maintenance. Please try again later.";
    std::map<std::string, std::vector<engine::Variant>> db_replies;
    struct DbCall {
        std::string path;
        engine::Variant body;
    };
    std::vector<DbCall> db_calls;
    engine::Variant db(const std::string& path, const engine::Variant& body) {
        db_calls.push_back({path, body});
        auto& queued = db_replies[path];
        if (queued.empty()) {
            return engine::Variant{{"ok", false}};
        }
        engine::Variant reply = queued.front();
        queued.erase(queued.begin());
        return reply;
    }
    std::vector<int> logins;
    void auth(int peer) { logins.push_back(peer); }

    // The most accounts a server keeps: the configuration's `max_profiles`, clamped to 500..100000; without it
    // 10000 in production and 500 otherwise.
    int64_t max_profiles() const {
        return engine::clamped_int(engine::field(config, "max_profiles"), 500, 100000, production ? 10000 : 500);
    }

protected:
    void _enter_tree() override;
    void _exit_tree() override;
    void _process(double delta) override;

private:
    int64_t now_ms() const;
    void watch_network(engine::Node* node);

    bool storage_ok_ = false;
    std::shared_ptr<v45_events::ErrorSink> error_sink_;
    bool network_watched_ = false;
    uint64_t network_watch_ = 0;
};
