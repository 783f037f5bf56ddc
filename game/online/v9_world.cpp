// V9World — the ledger's life on the server: reading and adopting it as hosting starts, the legacy import, the
// snapshot and journal writes, the personal host's background save, the client state cleared, and the node's hooks.
#include "game/online/v9_world.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "addons/network/v7_network.h"
#include "engine/core/crypto.h"
#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_tree.h"
#include "game/arena/v15_leaderboard_standin.h"
#include "game/core/game.h"
#include "game/online/v44_rooms_standin.h"
#include "game/online/v64_sessions.h"
#include "game/online/v71_durable.h"
#include "game/online/v9_world_journal.h"
#include "game/server_ops/v45_production.h"
#include "game/world/v18_catalog.h"
#include "game/world/v29_building.h"

using engine::Variant;

namespace {

// A missing key and a value of another type both give a fresh empty object, so a ledger with
// "raids": [] loads with an empty raids table.
Variant object_or_empty(const Variant& candidate, std::string_view key) {
    const Variant& value = engine::field(candidate, key);
    return value.is_object() ? value : Variant::object();
}

// Asks for less than is_ledger: an object holding an `accounts` object is enough, and `structures`
// is not looked at.
bool parses_to_ledger_file(const std::string& contents) {
    Variant parsed;
    if (!engine::parse_json(contents, parsed, {V9World::MAX_LEDGER_BYTES, V9World::MAX_LEDGER_DEPTH})) {
        return false;
    }
    return parsed.is_object() && engine::field(parsed, "accounts").is_object();
}

// What this process last wrote to each ledger file, as size and hash: a current file that still holds it is a
// ledger without parsing it again, which is most of a large ledger's write.
class WrittenLedgers {
public:
    // Compares size and hash, not the text itself. Files are told apart by their path string, so
    // two spellings of one path are two entries.
    bool holds(const std::filesystem::path& file, const std::string& contents) {
        const std::lock_guard guard(lock_);
        const auto found = written_.find(file.string());
        return found != written_.end() && found->second == fingerprint(contents);
    }
    void wrote(const std::filesystem::path& file, const std::string& contents) {
        // The whole text is hashed before the lock is taken, so the lock covers just the map
        // update.
        const auto print = fingerprint(contents);
        const std::lock_guard guard(lock_);
        written_[file.string()] = print;
    }

private:
    static std::pair<size_t, size_t> fingerprint(std::string_view text) {
        return {text.size(), std::hash<std::string_view>{}(text)};
    }
    // Snapshots are written both from the tree's thread (write_ledger) and from the background
    // save's thread, and both reach this map.
    std::mutex lock_;
    std::map<std::string, std::pair<size_t, size_t>> written_;
};

WrittenLedgers& written_ledgers() {
    static WrittenLedgers ledgers;
    return ledgers;
}

// The lower bound of 1 keeps 0 out of the draw, because a seed of 0 stands for no prepared ledger.
int64_t draw_seed() {
    uint64_t entropy = 0;
    const std::string bytes = engine::secure_random_bytes(sizeof(entropy));
    // Copies at most eight bytes; if fewer come back, the rest of `entropy` stays zero.
    std::memcpy(&entropy, bytes.data(), std::min(bytes.size(), sizeof(entropy)));
    engine::Rng rng(entropy);
    return rng.range_int(1, V9World::MAX_SEED);
}

} // namespace

Variant V9World::empty_market() {
    return Variant{{"serial", 0}, {"listings", Variant::object()}, {"log", Variant::array()}};
}

bool V9World::is_ledger(const Variant& candidate) {
    return candidate.is_object() && engine::field(candidate, "accounts").is_object() &&
           engine::field(candidate, "structures").is_object();
}

Variant V9World::read_candidate(const std::filesystem::path& file) {
    std::string text;
    Variant parsed;
    if (!engine::read_file(file, text, MAX_LEDGER_BYTES) ||
        !engine::parse_json(text, parsed, {MAX_LEDGER_BYTES, MAX_LEDGER_DEPTH})) {
        // Null fails is_ledger, so prepare_host passes over an unreadable file and goes on to the
        // next candidate.
        return nullptr;
    }
    return parsed;
}

std::filesystem::path V9World::ledger_path() {
    return engine::user_path(LEDGER_FILE);
}

std::filesystem::path V9World::journal_path() {
    const std::filesystem::path file = ledger_path();
    // An empty ledger path stays empty; adding the suffix would turn it into a relative file named
    // ".journal".
    return file.empty() ? file : std::filesystem::path(file.string() + ".journal");
}

// Works from its arguments and the locked record of written files, with no access to the live
// tables, because tick_personal_save runs it on a worker thread while those tables go on changing.
bool V9World::write_personal_snapshot(const std::filesystem::path& file, const Variant& ledger,
                                      const engine::WriteVerifiedFaults& faults) {
    if (file.empty()) {
        return false;
    }
    engine::WriteVerifiedOptions options;
    // The hash is tried first, and the text is parsed only when it does not match, as with a file
    // left by an earlier process.
    options.backup_if = [&file](const std::string& current) {
        return written_ledgers().holds(file, current) || parses_to_ledger_file(current);
    };
    options.faults = faults;
    options.mode = engine::PRIVATE_FILE_MODE;
    const std::string text = engine::to_json(ledger);
    if (!engine::write_verified(file, text, options).empty()) {
        return false;
    }
    // Noted only after the write succeeded, so the record describes text that reached the file.
    written_ledgers().wrote(file, text);
    return true;
}

bool V9World::is_server() const {
    const auto* network = engine::find<V7Network>(get_tree());
    return network != nullptr && network->active() && network->multiplayer.is_server();
}

bool V9World::is_production() const {
    const auto* production = engine::find<V45Production>(get_tree());
    return production != nullptr && production->production;
}

int64_t V9World::now_ms() const {
    return get_tree() != nullptr ? get_tree()->clock().ticks_msec() : 0;
}

// Takes the first candidate that is a ledger, the main file before its ".bak", and later
// candidates are ignored. If the seed is still 0 after that, a new world is drawn, the legacy
// buildings are brought in and the result is written.
bool V9World::prepare_host() {
    if (seed != 0) {
        return true;
    }
    if (server_epoch.empty()) {
        server_epoch = engine::to_hex(engine::secure_random_bytes(16));
    }
    std::vector<Variant> candidates;
    if (is_production()) {
        Variant stored = get_tree()->find<V45Production>()->load_ledger();
        if (stored.is_null()) {
            return false;
        }
        candidates.push_back(std::move(stored));
    } else {
        const std::filesystem::path file = ledger_path();
        if (!file.empty()) {
            candidates.push_back(read_candidate(file));
            candidates.push_back(read_candidate(file.string() + ".bak"));
        }
    }
    for (Variant& candidate : candidates) {
        if (is_ledger(candidate)) {
            if (!is_production()) {
                // The journal goes onto the candidate before adopt reads it, so the tables and the
                // revision already include the replayed entries. Production loads from the storage
                // service and replays no local journal.
                replay_journal(candidate);
            }
            adopt(candidate);
            break;
        }
    }
    migrate_structures();
    // Reached with seed 0 when nothing was adopted or when the adopted ledger had no usable seed;
    // in the second case its tables are kept and just gain a seed. The seed must be set before
    // persist, which refuses to write while it is 0, and the import must come before it so that
    // the first snapshot holds the legacy buildings.
    if (seed == 0) {
        seed = draw_seed();
        import_legacy();
        persist();
    }
    return true;
}

// The candidate must have passed is_ledger: `accounts` and `structures` are taken as they are,
// while the other tables fall back to empty ones. The keys read here must match those that
// ledger() writes.
void V9World::adopt(const Variant& candidate) {
    seed = engine::clamped_int(engine::field(candidate, "seed"), 0, MAX_SEED, 0);
    raids = object_or_empty(candidate, "raids");
    const Variant& market = engine::field(candidate, "v38_market");
    v38_market = market.is_object() ? market : empty_market();
    accounts = engine::field(candidate, "accounts");
    structures = engine::field(candidate, "structures");
    gathered = object_or_empty(candidate, "gathered");
    claimed = object_or_empty(candidate, "claimed");
    revision = engine::clamped_int(engine::field(candidate, "revision"), 0, INT64_MAX, 0);
    journal_epoch = engine::clamped_int(engine::field(candidate, v9_journal::EPOCH_FIELD), 0, MAX_JOURNAL_EPOCH, 0);
    if (auto* rooms = engine::find<V44Rooms>(get_tree())) {
        rooms->rooms = object_or_empty(candidate, "v44_rooms");
    }
    const Variant& records = engine::field(candidate, "v58_leaderboard");
    auto* board = engine::find<V15Leaderboard>(get_tree());
    // Without a records object the board keeps what it holds, matches included. The rooms table
    // above differs: it is replaced by an empty one when the ledger has none.
    if (board != nullptr && records.is_object()) {
        const Variant& matches = engine::field(candidate, "v58_matches");
        board->records = records;
        board->matches = matches.is_array() ? matches : Variant::array();
    }
}

// The storey migration works on a list of rows; the ledger keys them by uid.
void V9World::migrate_structures() {
    if (!structures.is_object() || structures.empty()) {
        return;
    }
    Variant rows = Variant::array();
    for (const auto& [uid, row] : structures.items()) {
        rows.push_back(row);
    }
    QNV29Building::migrate(rows);
    // Rows go back by position, the first row of the list to the first uid and so on. This relies
    // on the migration keeping the number and order of rows, and on `structures` keeping its keys
    // between the two loops.
    size_t index = 0;
    for (auto& [uid, row] : structures.items()) {
        row = rows[index++];
    }
}

// A missing or unreadable legacy file reads as null, has no `structures` object and ends the
// import at once. Rows without a three-part position or without a catalog recipe for their id are
// skipped one by one.
void V9World::import_legacy() {
    const Variant legacy = read_candidate(engine::user_path(LEGACY_FILE));
    const Variant& rows = engine::field(legacy, "structures");
    if (!rows.is_object()) {
        return;
    }
    const auto* game = engine::find<Game>(get_tree());
    // A named object that outlives the loop, so `data` can refer to it or to the game's rows
    // without a copy.
    const Variant no_data = Variant::object();
    const Variant& data = game != nullptr ? game->data : no_data;
    for (const auto& [uid, row] : rows.items()) {
        const Variant& pos = engine::field(row, "pos");
        if (!row.is_object() || !pos.is_array() || pos.size() != 3) {
            continue;
        }
        const Variant& id = engine::field(row, "id");
        if (!id.is_string() || QNV18Catalog::recipe(data, id.get<std::string>()).empty()) {
            continue;
        }
        Variant imported = row;
        // Overwrites whatever owner the old row named. "legacy" is not a 64-character hex id, so
        // it matches no account id.
        imported["owner"] = "legacy";
        structures[uid] = std::move(imported);
    }
}

// Builds a separate record from the live tables and from the rooms and leaderboard nodes, whose
// parts stay empty when the node is absent. The journal epoch is not included: write_ledger and
// tick_personal_save add the generation they are writing.
Variant V9World::ledger() const {
    Variant record{{"schema", SCHEMA},
                   {"seed", seed},
                   {"revision", revision},
                   {"accounts", accounts},
                   {"raids", raids},
                   {"structures", structures},
                   {"gathered", gathered},
                   {"claimed", claimed},
                   {"v38_market", v38_market},
                   {"v44_rooms", Variant::object()},
                   {"v58_leaderboard", Variant::object()},
                   {"v58_matches", Variant::array()}};
    if (const auto* rooms = engine::find<V44Rooms>(get_tree())) {
        record["v44_rooms"] = rooms->rooms;
    }
    if (const auto* board = engine::find<V15Leaderboard>(get_tree())) {
        record["v58_leaderboard"] = board->records;
        record["v58_matches"] = board->matches;
    }
    return record;
}

bool V9World::persist() {
    if (!serving()) {
        return false;
    }
    // Counted before the write, so failed writes are in the count, and their time is in the total.
    ++persists;
    const engine::Clock& clock = get_tree()->clock();
    const int64_t start = clock.ticks_usec();
    const bool ok = write_ledger();
    const int64_t took = std::max<int64_t>(0, clock.ticks_usec() - start);
    persist_us_total = engine::saturating_add(persist_us_total, took);
    return ok;
}

bool V9World::persist_changes(const Variant& changes) {
    if (!serving()) {
        return false;
    }
    // A whole snapshot when the journal cannot be trusted or the last snapshot write failed (it is retried).
    const bool production = is_production();
    if (!production && (journal_broken || personal_save_failed)) {
        return persist();
    }
    // Counted after the branch above, because persist() counts its own write and would otherwise
    // be counted twice.
    ++persists;
    const engine::Clock& clock = get_tree()->clock();
    const int64_t start = clock.ticks_usec();
    // In production the storage service takes the changed rows.
    const bool ok = production
                        ? get_tree()->find<V45Production>()->persist_changes(changes, [this] { return ledger(); })
                        : append_journal(changes);
    const int64_t took = std::max<int64_t>(0, clock.ticks_usec() - start);
    persist_us_total = engine::saturating_add(persist_us_total, took);
    return ok;
}

bool V9World::write_ledger() {
    if (is_production()) {
        return get_tree()->find<V45Production>()->persist(ledger());
    }
    // The background write goes to the same file, so it must end first; finishing it also settles
    // its journal tail before this snapshot replaces everything. A queued background write is then
    // dropped, since the snapshot below covers it.
    finish_personal_save(true);
    personal_combat_due.reset();
    Variant snapshot = ledger();
    // The copy carries the next generation, but the member advances only once the file is stored.
    // With journal_epoch 7 the snapshot says 8; if the write fails the member stays 7, the
    // generation it had before.
    snapshot[v9_journal::EPOCH_FIELD] = std::min(journal_epoch + 1, MAX_JOURNAL_EPOCH);
    const bool ok = write_personal_snapshot(ledger_path(), snapshot, persist_faults);
    personal_save_failed = !ok;
    if (ok) {
        journal_epoch = std::min(journal_epoch + 1, MAX_JOURNAL_EPOCH);
        restart_journal("");
    }
    return ok;
}

bool V9World::append_journal(const Variant& changes) {
    // The test hook stops the append before anything is written, as a write that fails.
    if (persist_faults.at_step && !persist_faults.at_step(engine::WriteVerifiedStep::AfterTempWrite)) {
        // Leaves journal_broken unset, since nothing reached the file and the journal is still
        // whole.
        return false;
    }
    Variant entry = changes;
    entry["epoch"] = journal_epoch;
    const std::string bytes = v9_journal::encode(entry);
    if (const std::string reason = engine::append_synced(journal_path(), bytes, engine::PRIVATE_FILE_MODE);
        !reason.empty()) {
        engine::log_error("ledger journal: " + reason);
        journal_broken = true;
        return false;
    }
    journal_bytes = engine::saturating_add(journal_bytes, static_cast<int64_t>(bytes.size()));
    // The running background write took its copy before this entry, so the bytes are also kept
    // here; otherwise they would be lost when the journal is cut after that write.
    if (journal_tail) {
        *journal_tail += bytes;
    }
    // With the default limit of 4194304 bytes, the append that takes the journal past it makes a
    // background snapshot due. While one is already running nothing is queued, and the first
    // append after it ends checks the size again.
    if (journal_bytes > journal_rewrite_bytes && personal_save_worker == nullptr) {
        make_personal_save_due_now();
    }
    return true;
}

void V9World::restart_journal(std::string_view kept) {
    const std::filesystem::path file = journal_path();
    bool restarted = false;
    if (kept.empty()) {
        std::error_code ec;
        std::filesystem::remove(file, ec);
        // Removing a file that does not exist sets no error, so a journal that was never started
        // counts as restarted.
        restarted = !ec;
    } else {
        restarted = engine::write_atomic(file, kept, engine::PRIVATE_FILE_MODE);
    }
    // A journal that could not be cut keeps its older entries, which the new snapshot skips.
    if (restarted) {
        journal_bytes = static_cast<int64_t>(kept.size());
        journal_broken = false;
    }
}

void V9World::replay_journal(Variant& candidate) const {
    const v9_journal::Replayed replayed = v9_journal::replay_file(journal_path(), candidate);
    if (!replayed.stopped.empty()) {
        engine::log_warning("ledger journal: " + replayed.stopped + "; kept the " + std::to_string(replayed.applied) +
                            " entries before it, applied nothing after");
    }
}

bool V9World::queue_personal_combat_save() {
    if (personal_save_failed) {
        return false;
    }
    // A due time already set is not pushed back, so steady calls cannot put the save off: calls at
    // 1000 and 1200 ms share one write due at 1250 ms.
    if (!personal_combat_due) {
        personal_combat_due = now_ms() + PERSONAL_SAVE_DELAY_MS;
    }
    return true;
}

// A save already queued keeps its own time, which is at most PERSONAL_SAVE_DELAY_MS away.
void V9World::make_personal_save_due_now() {
    if (!personal_combat_due) {
        personal_combat_due = now_ms();
    }
}

void V9World::tick_personal_save() {
    // Collects a finished worker first, so that a save already due can start in this same tick. If
    // a worker is still running, the due time stays set and a later tick starts the next one.
    finish_personal_save(false);
    if (!serving()) {
        personal_combat_due.reset();
        return;
    }
    if (!personal_combat_due || now_ms() < *personal_combat_due || personal_save_worker != nullptr) {
        return;
    }
    personal_combat_due.reset();
    const auto* durable = engine::find<V71Durable>(get_tree());
    auto save = std::make_unique<PersonalSave>();
    // Read on the same thread and in the same call as the ledger copy, so the later confirm covers
    // what had been issued by then and nothing newer.
    save->watermark = durable != nullptr ? durable->watermark() : 0;
    // The thread keeps this plain pointer while ownership moves to personal_save_worker. The
    // object itself does not move, and its destructor joins the thread, so the pointer stays valid
    // for the whole write.
    PersonalSave* state = save.get();
    // Entries appended from here on extend the copy being written.
    journal_epoch = std::min(journal_epoch + 1, MAX_JOURNAL_EPOCH);
    // Copied on this thread, so the worker has no need to read the live tables.
    Variant copy = ledger();
    copy[v9_journal::EPOCH_FIELD] = journal_epoch;
    // An empty string, unlike an unset optional, tells append_journal to start collecting the
    // entries that this copy lacks.
    journal_tail = std::string();
    try {
        save->thread = std::thread([state, snapshot = std::move(copy), file = ledger_path(), faults = persist_faults] {
            const auto start = std::chrono::steady_clock::now();
            state->ok = write_personal_snapshot(file, snapshot, faults);
            state->duration_ms =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
            // Pairs with the acquire load in finish_personal_save: whoever sees `done` also sees
            // `ok` and `duration_ms` as written above.
            state->done.store(true, std::memory_order_release);
        });
    } catch (const std::system_error&) {
        // No thread could be started. The failure flag makes the next persist_changes write a
        // whole snapshot synchronously, and the tail is dropped because no copy is being written.
        personal_save_failed = true;
        journal_tail.reset();
        return;
    }
    ++personal_saves_started;
    personal_save_worker = std::move(save);
}

// True means no failure is known: a write still running gives true when not blocking, and with no
// worker the answer is the outcome of the last snapshot write.
bool V9World::finish_personal_save(bool block) {
    if (personal_save_worker == nullptr) {
        return !personal_save_failed;
    }
    if (!block && !personal_save_worker->done.load(std::memory_order_acquire)) {
        return true;
    }
    personal_save_worker->thread.join();
    const std::unique_ptr<PersonalSave> finished = std::move(personal_save_worker);
    personal_save_failed = !finished->ok;
    const std::optional<std::string> tail = std::move(journal_tail);
    // Moving from an optional leaves it set with a moved-from string, so it has to be reset, or
    // append_journal would go on collecting.
    journal_tail.reset();
    if (finished->ok) {
        // Entries A and B made before the copy are in the snapshot, and C, appended during the
        // write, is in the tail, so the journal is cut down to C. After a failed write the journal
        // is left as it is and nothing is confirmed.
        restart_journal(tail.value_or(""));
        if (auto* durable = engine::find<V71Durable>(get_tree())) {
            durable->confirm(finished->watermark);
        }
    }
    return finished->ok;
}

void V9World::clear_client_state() {
    // No ticket may outlive the tables it names: the next write would store them emptied.
    const bool stored = persist();
    if (auto* durable = engine::find<V71Durable>(get_tree())) {
        durable->settle(stored);
    }
    v38_market = empty_market();
    // Must come after the write above, which is refused once the seed is 0. It also makes the next
    // prepare_host load a ledger afresh instead of returning early.
    seed = 0;
    revision = 0;
    journal_epoch = 0;
    journal_bytes = 0;
    journal_broken = false;
    for (Variant* table : {&structures, &gathered, &claimed, &raids, &accounts}) {
        *table = Variant::object();
    }
    peer_accounts.clear();
    last_request.clear();
    last_checkpoint.clear();
    profile = Variant::object();
    profile_ready = false;
    supply_nodes.clear();
    // The world's own tables are emptied even outside a tree; the rooms and sessions are nodes
    // that can be reached only through one.
    if (get_tree() == nullptr) {
        return;
    }
    if (auto* rooms = get_tree()->find<V44Rooms>()) {
        rooms->rooms = Variant::object();
    }
    if (auto* sessions = get_tree()->find<V64Sessions>()) {
        sessions->reset();
    }
}

void V9World::_ready() {
    // The ledger keeps writing, pinging and answering while the game is paused.
    set_process_mode(engine::ProcessMode::Always);
    set_process(true);
    connect_login();
    connect_frame();
}

void V9World::_process(double delta) {
    dispatch_deferred_profiles();
    // A running worker needs the tick even when nothing is due, since that is where its result is
    // collected.
    if (personal_save_worker != nullptr || (personal_combat_due && !is_production())) {
        tick_personal_save();
    }
    advance_frame(delta);
}

void V9World::_exit_tree() {
    // Blocks until a running write ends, so that its journal cut and confirmation are still
    // carried out.
    finish_personal_save(true);
}
