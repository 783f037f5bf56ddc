// The storage service's SQLite database. Every value reaches SQL as a bound parameter.
#include "services/storage/storage_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/json.h"
#include "services/storage/storage_json.h"

namespace storage {

namespace {

// Keeps one ledger, its generation and two settings in SQLite. A whole save splits the ledger:
// accounts and object-valued tables become one row per id, other values stay in one JSON text
// beside the generation, and load joins the pieces again in their old key order. A save goes
// through begin_fenced, which leaves a transaction open only if the caller's generation is the
// stored one, then writes the rows and the meta row with the generation plus one, and finish
// commits or rolls back. The entry points hold mutex_ while they use the shared connection; the
// helpers take no lock and rely on it.
constexpr const char* SCHEMA = R"sql(
CREATE TABLE IF NOT EXISTS ledger_meta (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    generation INTEGER NOT NULL,
    commit_id TEXT NOT NULL,
    world TEXT NOT NULL,
    accounts_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS accounts (
    id TEXT PRIMARY KEY,
    position INTEGER NOT NULL,
    record TEXT NOT NULL
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS accounts_order ON accounts (position);
CREATE TABLE IF NOT EXISTS world_rows (
    tbl TEXT NOT NULL,
    id TEXT NOT NULL,
    position INTEGER NOT NULL,
    record TEXT NOT NULL,
    PRIMARY KEY (tbl, id)
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS world_rows_order ON world_rows (tbl, position);
CREATE TABLE IF NOT EXISTS settings (
    name TEXT PRIMARY KEY,
    value TEXT NOT NULL
);
)sql";

// The world text is our own, written from a checked request; the limits only keep a damaged file bounded.
constexpr size_t STORED_MAX_BYTES = size_t{1} << 30;
constexpr int STORED_MAX_DEPTH = 80;

bool parse_stored(const std::string& text, engine::Variant& out) {
    return parse_large_json(text, out, STORED_MAX_BYTES, STORED_MAX_DEPTH);
}

// Creates the file user-only before SQLite opens it, and takes away any wider mode an older file had.
bool make_user_only(const std::filesystem::path& path) {
    // The mode given to open counts only for a file it creates, and O_CREAT leaves an existing
    // file's content alone. The fchmod below is what narrows a file that was already there.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    const bool ok = ::fchmod(fd, 0600) == 0;
    ::close(fd);
    return ok;
}

} // namespace

// A prepared statement, finalised when it goes out of scope.
struct StorageStore::Statement {
    sqlite3_stmt* stmt = nullptr;
    // A failed prepare leaves stmt null, which the bool operator reports and sqlite3_finalize
    // accepts. Callers test the statement before they use it.
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr); }
    ~Statement() { sqlite3_finalize(stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    explicit operator bool() const { return stmt != nullptr; }
    // Parameters count from 1, columns from 0. SQLITE_TRANSIENT makes SQLite copy the bytes at
    // once, which is needed because many callers pass a temporary such as the result of to_json,
    // gone before run() executes. The explicit size keeps a text with a zero byte whole.
    void text(int index, const std::string& value) {
        sqlite3_bind_text(stmt, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    }
    void integer(int index, int64_t value) { sqlite3_bind_int64(stmt, index, value); }
    int step() { return sqlite3_step(stmt); }
    // Runs a statement that returns no rows and readies it for new bindings.
    bool run() {
        const bool ok = step() == SQLITE_DONE;
        sqlite3_reset(stmt);
        // A reset alone keeps the old bindings. Clearing them turns a parameter left unbound in
        // the next round into NULL instead of the previous row's value.
        sqlite3_clear_bindings(stmt);
        return ok;
    }
    std::string column_text(int column) {
        // The order matters: sqlite3_column_text may convert the value, and sqlite3_column_bytes
        // then gives the length of that UTF-8 form. The bytes belong to SQLite and last only until
        // the next step or reset, hence the copy. NULL reads as an empty string.
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        return bytes == nullptr ? std::string() : std::string(bytes, sqlite3_column_bytes(stmt, column));
    }
    int64_t column_int(int column) { return sqlite3_column_int64(stmt, column); }
};

StorageStore::~StorageStore() {
    if (db_ != nullptr) {
        sqlite3_close(db_);
    }
}

// Returns an empty string on success, else the reason. It may be called again: the old connection
// is closed first, also because POSIX drops a process's locks on a file as soon as it closes any
// descriptor of it, as make_user_only does.
std::string StorageStore::open(const std::filesystem::path& path) {
    std::lock_guard lock(mutex_);
    if (db_ != nullptr) {
        sqlite3_close(db_);
        db_ = nullptr;
    }
    std::error_code ignored;
    // An error here is not lost: without the directory, make_user_only cannot create the file and
    // reports it.
    std::filesystem::create_directories(path.parent_path(), ignored);
    if (!make_user_only(path)) {
        return "cannot create the database file " + path.string();
    }
    // There is no SQLITE_OPEN_CREATE, so SQLite uses the file made above with its narrow mode and
    // does not create one itself. NOMUTEX leaves out SQLite's own locking of the connection, so
    // use from several threads depends on mutex_. A failed open can still leave a handle in db_,
    // which supplies the message and is closed by the next open or the destructor.
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        return "cannot open the database " + path.string() + ": " + sqlite3_errmsg(db_);
    }
    // The operator command writes to the same file from another process.
    sqlite3_busy_timeout(db_, 5000);
    // WAL with full syncs: a commit the service answered survives a crash. SQLite gives the -wal and -shm
    // files the main file's mode.
    if (!exec("PRAGMA journal_mode=WAL") || !exec("PRAGMA synchronous=FULL") || !exec(SCHEMA)) {
        return std::string("cannot prepare the database: ") + sqlite3_errmsg(db_);
    }
    return "";
}

bool StorageStore::exec(const char* sql) {
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// COUNT yields one row even for an empty table, so a new database without a ledger is healthy;
// only a failed read is not.
bool StorageStore::healthy() {
    std::lock_guard lock(mutex_);
    Statement read(db_, "SELECT COUNT(*) FROM ledger_meta");
    return read && read.step() == SQLITE_ROW;
}

StorageStore::Loaded StorageStore::load() {
    std::lock_guard lock(mutex_);
    Loaded loaded;
    // One read transaction, so the meta row and the accounts belong to the same save.
    if (!exec("BEGIN")) {
        return loaded;
    }
    std::string world_text = "{}";
    // Minus one means that no place for the accounts is known. With no meta row at all these
    // defaults stand, and an empty store loads as {}.
    int64_t accounts_at = -1;
    bool ok = true;
    {
        Statement meta(db_, "SELECT generation, commit_id, world, accounts_at FROM ledger_meta WHERE id = 1");
        const int step = meta ? meta.step() : SQLITE_ERROR;
        if (step == SQLITE_ROW) {
            loaded.generation = meta.column_int(0);
            loaded.commit_id = meta.column_text(1);
            world_text = meta.column_text(2);
            accounts_at = meta.column_int(3);
        } else if (step != SQLITE_DONE) {
            ok = false;
        }
    }
    engine::Variant world;
    ok = ok && parse_stored(world_text, world) && world.is_object();
    std::string accounts = "{";
    bool any_account = false;
    if (ok) {
        Statement rows(db_, "SELECT id, record FROM accounts ORDER BY position");
        int step = rows ? rows.step() : SQLITE_ERROR;
        for (; step == SQLITE_ROW; step = rows.step()) {
            if (any_account) {
                accounts += ',';
            }
            any_account = true;
            accounts += engine::to_json(engine::Variant(rows.column_text(0)));
            accounts += ':';
            // The record was written by to_json, so it goes into the text as it is; only the id
            // needs quoting and escaping.
            accounts += rows.column_text(1);
        }
        ok = step == SQLITE_DONE;
    }
    accounts += '}';
    std::map<std::string, std::string> tables;
    ok = ok && read_world_rows(tables);
    // This comes before the check of ok, so a failed read does not leave the transaction open for
    // the next caller's BEGIN. Nothing was written, so its result does not matter.
    exec("COMMIT");
    if (!ok) {
        return loaded;
    }
    // The accounts go back where the saved ledger had them; a store that only ever had patches has them last.
    if (accounts_at < 0 && any_account) {
        accounts_at = static_cast<int64_t>(world.size());
    }
    std::string data = "{";
    int64_t index = 0;
    bool first = true;
    auto put = [&](const std::string& key, const std::string& value) {
        data += first ? "" : ",";
        first = false;
        data += engine::to_json(engine::Variant(key)) + ":" + value;
    };
    for (auto it = world.begin(); it != world.end(); ++it, ++index) {
        // accounts_at counts keys of the whole ledger. For {"a":1,"accounts":{},"b":2} it is 1 and
        // world holds a and b: a is written at index 0, then at index 1 the accounts go out before
        // b.
        if (index == accounts_at) {
            put("accounts", accounts);
        }
        const auto table = tables.find(it.key());
        // A table with rows takes them in place of its empty object. A value without rows, an
        // empty table or one still held whole comes from the world text itself.
        put(it.key(), table != tables.end() ? "{" + table->second + "}" : engine::to_json(it.value()));
    }
    // Reached when the accounts were the last key, and also when a later patch left a world with
    // fewer keys than accounts_at. With 2 world keys, index ends at 2, so a place of 2 or 5 both
    // put them last. A place inside the world is below index and was served in the loop.
    if (accounts_at >= index) {
        put("accounts", accounts);
    }
    data += "}";
    loaded.data = std::move(data);
    loaded.ok = true;
    return loaded;
}

// Fills tables with each table's rows as "id":record pairs joined by commas, without the outer
// braces, which load adds. An empty text marks a table's first row, as a written row leaves at
// least its quoted id. On false the map may be partly filled.
bool StorageStore::read_world_rows(std::map<std::string, std::string>& tables) {
    Statement rows(db_, "SELECT tbl, id, record FROM world_rows ORDER BY tbl, position");
    int step = rows ? rows.step() : SQLITE_ERROR;
    for (; step == SQLITE_ROW; step = rows.step()) {
        std::string& text = tables[rows.column_text(0)];
        if (!text.empty()) {
            text += ',';
        }
        text += engine::to_json(engine::Variant(rows.column_text(1)));
        text += ':';
        text += rows.column_text(2);
    }
    return step == SQLITE_DONE;
}

// A database without a meta row counts as generation 0, so the first save must expect 0 and stores
// 1. Minus one means the read failed; expected must therefore not be negative, which the service
// checks before it calls a save.
int64_t StorageStore::stored_generation() {
    Statement meta(db_, "SELECT generation FROM ledger_meta WHERE id = 1");
    const int step = meta ? meta.step() : SQLITE_ERROR;
    if (step == SQLITE_ROW) {
        return meta.column_int(0);
    }
    return step == SQLITE_DONE ? 0 : -1;
}

bool StorageStore::write_meta(int64_t generation, const std::string& commit_id, const std::string& world,
                              int64_t accounts_at) {
    Statement write(db_, "INSERT INTO ledger_meta (id, generation, commit_id, world, accounts_at) "
                         "VALUES (1, ?1, ?2, ?3, ?4) ON CONFLICT (id) DO UPDATE SET generation = excluded.generation, "
                         "commit_id = excluded.commit_id, world = excluded.world, accounts_at = excluded.accounts_at");
    if (!write) {
        return false;
    }
    write.integer(1, generation);
    write.text(2, commit_id);
    write.text(3, world);
    write.integer(4, accounts_at);
    return write.run();
}

// A failed COMMIT can leave the transaction open, for instance when the database is busy, so that
// case rolls back too. Otherwise the next BEGIN on this connection would fail.
StorageStore::Saved StorageStore::finish(bool ok, int64_t generation) {
    if (ok && exec("COMMIT")) {
        return {Outcome::committed, generation};
    }
    exec("ROLLBACK");
    return {Outcome::failed, 0};
}

// Opens the write transaction when the stored generation is the expected one; otherwise the refusal.
// IMMEDIATE takes the write lock first, so the fence and the write see the same generation.
std::optional<StorageStore::Saved> StorageStore::begin_fenced(int64_t expected, int64_t& stored) {
    if (!exec("BEGIN IMMEDIATE")) {
        return Saved{};
    }
    stored = stored_generation();
    if (stored != expected) {
        exec("ROLLBACK");
        return Saved{stored < 0 ? Outcome::failed : Outcome::stale, stored};
    }
    return std::nullopt;
}

StorageStore::Saved StorageStore::save_full(int64_t expected, const std::string& commit_id,
                                            const engine::Variant& ledger) {
    std::lock_guard lock(mutex_);
    int64_t stored = 0;
    if (const auto refused = begin_fenced(expected, stored)) {
        return *refused;
    }
    bool ok = exec("DELETE FROM accounts");
    engine::Variant world = engine::Variant::object();
    std::string world_text;
    int64_t accounts_at = -1;
    int64_t index = 0;
    Statement insert(db_, "INSERT INTO accounts (id, position, record) VALUES (?1, ?2, ?3)");
    ok = ok && insert;
    // The index moves on for the accounts key as well, since load needs its place among all keys,
    // not among those left in world. A ledger without that key stores -1.
    for (auto it = ledger.begin(); ok && it != ledger.end(); ++it, ++index) {
        if (it.key() != "accounts") {
            world[it.key()] = it.value();
            continue;
        }
        accounts_at = index;
        int64_t position = 0;
        for (auto account = it.value().begin(); ok && account != it.value().end(); ++account) {
            insert.text(1, account.key());
            insert.integer(2, position++);
            insert.text(3, engine::to_json(account.value()));
            ok = insert.run();
        }
    }
    ok = ok && store_world(world, world_text) && write_meta(stored + 1, commit_id, world_text, accounts_at);
    return finish(ok, stored + 1);
}

StorageStore::Saved StorageStore::save_patch(int64_t expected, const std::string& commit_id,
                                             const engine::Variant& accounts, const engine::Variant& world) {
    std::lock_guard lock(mutex_);
    int64_t stored = 0;
    if (const auto refused = begin_fenced(expected, stored)) {
        return *refused;
    }
    std::string world_text = "{}";
    int64_t accounts_at = -1;
    bool ok = read_meta(world_text, accounts_at);
    // A null world means the patch leaves it alone: the text just read is written back and
    // world_rows stays untouched. Any other world replaces the stored one whole, including its
    // rows.
    if (ok && !world.is_null()) {
        ok = store_world(world, world_text);
    }
    // A patch always carries the accounts table, so the ledger has one from now on.
    if (accounts_at < 0) {
        engine::Variant parsed;
        // The number of world keys is the place after the last one: with 3 keys the accounts get
        // 3, and load puts them at the end.
        accounts_at = parse_stored(world_text, parsed) ? static_cast<int64_t>(parsed.size()) : 0;
    }
    ok = ok && write_account_rows(accounts) && write_meta(stored + 1, commit_id, world_text, accounts_at);
    return finish(ok, stored + 1);
}

StorageStore::Saved StorageStore::save_changes(int64_t expected, const std::string& commit_id,
                                               const engine::Variant& rows, const engine::Variant& set) {
    std::lock_guard lock(mutex_);
    int64_t stored = 0;
    if (const auto refused = begin_fenced(expected, stored)) {
        return *refused;
    }
    std::string world_text = "{}";
    int64_t accounts_at = -1;
    engine::Variant world;
    bool ok = read_meta(world_text, accounts_at) && parse_stored(world_text, world) && world.is_object();
    for (auto table = rows.begin(); ok && table != rows.end(); ++table) {
        if (table.key() != "accounts") {
            ok = write_world_rows(table.key(), table.value(), world);
            continue;
        }
        // Accounts a store gets for the first time go after the world it holds so far, as a journal adds them.
        if (accounts_at < 0) {
            accounts_at = static_cast<int64_t>(world.size());
        }
        ok = write_account_rows(table.value());
    }
    // Set values come after the rows, so a name given in both ends with the set value. The table's
    // old rows must go, or load would prefer them to the new value. An object set here stays whole
    // in the world text until write_world_rows next changes that table.
    for (auto value = set.begin(); ok && value != set.end(); ++value) {
        ok = delete_world_table(value.key());
        world[value.key()] = value.value();
    }
    ok = ok && write_meta(stored + 1, commit_id, engine::to_json(world), accounts_at);
    return finish(ok, stored + 1);
}

// A missing meta row is a success that leaves both arguments alone, so callers must set their
// defaults first.
bool StorageStore::read_meta(std::string& world_text, int64_t& accounts_at) {
    Statement meta(db_, "SELECT world, accounts_at FROM ledger_meta WHERE id = 1");
    const int step = meta ? meta.step() : SQLITE_ERROR;
    if (step == SQLITE_ROW) {
        world_text = meta.column_text(0);
        accounts_at = meta.column_int(1);
    }
    return step == SQLITE_ROW || step == SQLITE_DONE;
}

bool StorageStore::next_account_position(int64_t& next) {
    // MAX over no rows is NULL, which COALESCE turns into 0. With positions 0, 1 and 4 the next is
    // 5; gaps left by removed accounts are not filled.
    Statement last(db_, "SELECT COALESCE(MAX(position) + 1, 0) FROM accounts");
    if (!last || last.step() != SQLITE_ROW) {
        return false;
    }
    next = last.column_int(0);
    return true;
}

// A known account keeps its place; a new one goes after the others; null removes one.
bool StorageStore::write_account_rows(const engine::Variant& changed) {
    int64_t next_position = 0;
    Statement upsert(db_, "INSERT INTO accounts (id, position, record) VALUES (?1, ?2, ?3) "
                          "ON CONFLICT (id) DO UPDATE SET record = excluded.record");
    Statement remove(db_, "DELETE FROM accounts WHERE id = ?1");
    bool ok = next_account_position(next_position) && upsert && remove;
    for (auto account = changed.begin(); ok && account != changed.end(); ++account) {
        if (account.value().is_null()) {
            remove.text(1, account.key());
            ok = remove.run();
            continue;
        }
        upsert.text(1, account.key());
        // An update of a known account uses up a number as well, because the conflict clause
        // changes only the record. That merely leaves a gap, and only the order of positions
        // counts.
        upsert.integer(2, next_position++);
        upsert.text(3, engine::to_json(account.value()));
        ok = upsert.run();
    }
    return ok;
}

// The world text keeps an empty object in the place of every table whose rows are kept, so the ledger's key
// order survives; the rows hold their own order.
bool StorageStore::store_world(const engine::Variant& world, std::string& world_text) {
    // Emptying the whole table first also drops the rows of tables that the new world no longer
    // has.
    bool ok = exec("DELETE FROM world_rows");
    engine::Variant placed = engine::Variant::object();
    for (auto it = world.begin(); ok && it != world.end(); ++it) {
        if (it.value().is_object()) {
            ok = insert_world_table(it.key(), it.value());
            placed[it.key()] = engine::Variant::object();
        } else {
            placed[it.key()] = it.value();
        }
    }
    world_text = engine::to_json(placed);
    return ok;
}

bool StorageStore::insert_world_table(const std::string& table, const engine::Variant& rows) {
    Statement insert(db_, "INSERT INTO world_rows (tbl, id, position, record) VALUES (?1, ?2, ?3, ?4)");
    bool ok = static_cast<bool>(insert);
    int64_t position = 0;
    for (auto row = rows.begin(); ok && row != rows.end(); ++row) {
        insert.text(1, table);
        insert.text(2, row.key());
        insert.integer(3, position++);
        insert.text(4, engine::to_json(row.value()));
        ok = insert.run();
    }
    return ok;
}

bool StorageStore::delete_world_table(const std::string& table) {
    Statement remove(db_, "DELETE FROM world_rows WHERE tbl = ?1");
    if (!remove) {
        return false;
    }
    remove.text(1, table);
    return remove.run();
}

bool StorageStore::write_world_rows(const std::string& table, const engine::Variant& changed, engine::Variant& world) {
    // A table the world text still holds whole (a store written before rows were kept, or a value set whole)
    // becomes rows first; anything else in its place is replaced.
    engine::Variant& held = world[table];
    bool ok = true;
    // Three cases: a new or non-object value has any leftover rows cleared; a filled object is
    // turned into rows, in its own order, so the change below applies on top of it; an empty
    // object means world_rows already holds the table's rows, and they stay.
    if (!held.is_object()) {
        ok = delete_world_table(table);
    } else if (!held.empty()) {
        ok = delete_world_table(table) && insert_world_table(table, held);
    }
    // held refers into the caller's world, so this empty object reaches the text that save_changes
    // writes at the end. It also marks the table as kept in rows for the next save.
    held = engine::Variant::object();
    Statement last(db_, "SELECT COALESCE(MAX(position) + 1, 0) FROM world_rows WHERE tbl = ?1");
    Statement upsert(db_, "INSERT INTO world_rows (tbl, id, position, record) VALUES (?1, ?2, ?3, ?4) "
                          "ON CONFLICT (tbl, id) DO UPDATE SET record = excluded.record");
    Statement remove(db_, "DELETE FROM world_rows WHERE tbl = ?1 AND id = ?2");
    ok = ok && last && upsert && remove;
    if (ok) {
        last.text(1, table);
        ok = last.step() == SQLITE_ROW;
    }
    // A known row keeps its place; a new one goes after the others.
    int64_t next_position = ok ? last.column_int(0) : 0;
    for (auto row = changed.begin(); ok && row != changed.end(); ++row) {
        if (row.value().is_null()) {
            remove.text(1, table);
            remove.text(2, row.key());
            ok = remove.run();
            continue;
        }
        upsert.text(1, table);
        upsert.text(2, row.key());
        upsert.integer(3, next_position++);
        upsert.text(4, engine::to_json(row.value()));
        ok = upsert.run();
    }
    return ok;
}

// False covers both a setting that was not written yet and a failed read, and value then stays as
// it was. So maintenance() reads as off in either case, and status() gives null.
bool StorageStore::read_setting(const char* name, std::string& value) {
    Statement read(db_, "SELECT value FROM settings WHERE name = ?1");
    if (!read) {
        return false;
    }
    read.text(1, name);
    if (read.step() != SQLITE_ROW) {
        return false;
    }
    value = read.column_text(0);
    return true;
}

// The single statement commits on its own, outside the ledger's fence: settings change without
// touching the generation.
bool StorageStore::write_setting(const char* name, const std::string& value) {
    Statement write(db_, "INSERT INTO settings (name, value) VALUES (?1, ?2) "
                         "ON CONFLICT (name) DO UPDATE SET value = excluded.value");
    if (!write) {
        return false;
    }
    write.text(1, name);
    write.text(2, value);
    return write.run();
}

bool StorageStore::maintenance() {
    std::lock_guard lock(mutex_);
    std::string value;
    return read_setting("maintenance", value) && value == "on";
}

bool StorageStore::set_maintenance(bool on) {
    std::lock_guard lock(mutex_);
    return write_setting("maintenance", on ? "on" : "off");
}

std::string StorageStore::status() {
    std::lock_guard lock(mutex_);
    std::string value;
    // The result is JSON text, not a plain string: the service pastes it straight into its answer,
    // so the fallback must be the word null rather than an empty string.
    return read_setting("status", value) ? value : "null";
}

bool StorageStore::set_status(const engine::Variant& record) {
    std::lock_guard lock(mutex_);
    return write_setting("status", engine::to_json(record));
}

} // namespace storage
