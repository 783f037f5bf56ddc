// V45Production — production operation at start-up: the production switch, its configuration, storage health.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/variant.h"

class V45Production : public engine::Node {
public:
    static constexpr int DEFAULT_STORAGE_PORT = 18745;
    static constexpr int HEALTH_DEADLINE_MS = 3000;
    static constexpr int EXIT_STORAGE_NOT_READY = 2;

    BEHAVIOUR_CLASS(V45Production, engine::Node)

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

    // Stand-in until the production log is built: the scene every log row carries, and the rows kept in order.
    struct LogRow {
        std::string event;
        engine::Variant data;
        std::string scene;
    };
    std::string client_scene;
    std::vector<LogRow> log_rows;
    void log_event(const std::string& event, const engine::Variant& data) {
        log_rows.push_back({event, data, client_scene});
    }

    // Stand-in until the storage service's ledger calls are built: the ledger it hands out (an empty store by
    // default; null: none, so the server does not prepare one), the synchronous writes it takes, and the
    // background saves started with the durable watermark of their snapshot; nothing is stored anywhere.
    engine::Variant stored_ledger = engine::Variant::object();
    std::vector<engine::Variant> persisted;
    bool persist_succeeds = true;
    std::vector<int64_t> background_saves;
    engine::Variant load_ledger() const { return stored_ledger; }
    bool persist(const engine::Variant& ledger) {
        persisted.push_back(ledger);
        return persist_succeeds;
    }
    void persist_background(const engine::Variant& ledger, int64_t watermark) {
        persisted.push_back(ledger);
        background_saves.push_back(watermark);
    }
    bool background_save_running() const { return false; }

protected:
    void _enter_tree() override;

private:
    bool storage_ok_ = false;
};
