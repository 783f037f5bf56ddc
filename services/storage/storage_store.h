// StorageStore — the storage service's SQLite database: the world ledger (accounts and the rows of the world's
// tables keyed by their ids, the rest of the ledger as one JSON text), its generation and last commit id, the
// maintenance switch and the last status.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "engine/core/variant.h"

struct sqlite3;

namespace storage {

class StorageStore {
public:
    static constexpr const char* DATABASE_FILE = "storage.sqlite3";

    // Opens (creating when missing) the database at path, closing any it had open: the file and its journal
    // are user-only (0600).
    // Empty on success, else the reason.
    std::string open(const std::filesystem::path& path);
    ~StorageStore();

    struct Loaded {
        bool ok = false;
        int64_t generation = 0;
        std::string commit_id;
        // The ledger's compact JSON text, keys in the order they were saved.
        std::string data = "{}";
    };
    Loaded load();

    enum class Outcome { committed, stale, failed };
    struct Saved {
        Outcome outcome = Outcome::failed;
        // The generation now stored (the new one when committed).
        int64_t generation = 0;
    };
    // Both run as one transaction that first checks the fence: expected must equal the stored generation.
    // save_full replaces the whole ledger; save_patch upserts the given accounts and replaces the world (the
    // ledger without its accounts) only when world is not null.
    Saved save_full(int64_t expected, const std::string& commit_id, const engine::Variant& ledger);
    Saved save_patch(int64_t expected, const std::string& commit_id, const engine::Variant& accounts,
                     const engine::Variant& world);
    // The same fence for a save of changed rows: rows maps "accounts" or a world table to {id: row}, a null
    // row removing one; set replaces world values whole. Loading gives back the stored ledger with them
    // applied, as a ledger journal entry applies.
    Saved save_changes(int64_t expected, const std::string& commit_id, const engine::Variant& rows,
                       const engine::Variant& set);

    // Operator switch; false when never set.
    bool maintenance();
    bool set_maintenance(bool on);
    // The last status record as JSON text ("null" when none was stored).
    std::string status();
    bool set_status(const engine::Variant& record);

    // A cheap read that shows the database answers.
    bool healthy();

private:
    struct Statement;
    bool exec(const char* sql);
    bool read_setting(const char* name, std::string& value);
    bool write_setting(const char* name, const std::string& value);
    // Inside an open transaction: the stored generation (0 for an empty store), or -1 when it cannot be read.
    int64_t stored_generation();
    bool write_meta(int64_t generation, const std::string& commit_id, const std::string& world, int64_t accounts_at);
    std::optional<Saved> begin_fenced(int64_t expected, int64_t& stored);
    Saved finish(bool ok, int64_t generation);
    bool read_meta(std::string& world_text, int64_t& accounts_at);
    bool read_world_rows(std::map<std::string, std::string>& tables);
    bool next_account_position(int64_t& next);
    bool write_account_rows(const engine::Variant& changed);
    // Keeps every object of the world as rows of world_rows; world_text gets the rest.
    bool store_world(const engine::Variant& world, std::string& world_text);
    bool insert_world_table(const std::string& table, const engine::Variant& rows);
    bool delete_world_table(const std::string& table);
    bool write_world_rows(const std::string& table, const engine::Variant& changed, engine::Variant& world);

    // One connection, used by one request at a time.
    std::mutex mutex_;
    sqlite3* db_ = nullptr;
};

} // namespace storage
