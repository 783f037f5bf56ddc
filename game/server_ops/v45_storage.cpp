// V45Production — the storage service client: blocking and polled requests, the ledger load, and the one save
// in flight at a time (critical inline, background on its own thread) with the generation fence and digests.
#include <chrono>
#include <cstdlib>
#include <optional>
#include <system_error>
#include <thread>

#include "engine/core/crypto.h"
#include "engine/core/json.h"
#include "engine/core/scene_tree.h"
#include "game/online/v71_durable.h"
#include "game/online/v9_world.h"
#include "game/server_ops/v45_config.h"
#include "game/server_ops/v45_production.h"
#include "game/server_ops/v45_workers.h"

namespace {

// Each save runs as a job on input handed to it: save_input gathers the snapshot with the
// generation and digests last confirmed, and save_job works from that alone, so it can run inline
// or on a worker thread. apply_save_result then brings the confirmed generation and digests back
// into the members. persist and persist_changes first join a running background save, because the
// next job must start from the generation that save produced. Requests are built by
// storage_request and their answers read by storage_answer, where a failure becomes an empty
// object.
std::string env_text(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

int storage_port(const engine::Variant& config) {
    return v45_config::port_or(engine::field(config, "storage_port"), V45Production::DEFAULT_STORAGE_PORT);
}

engine::HttpRequest storage_request(int port, const std::string& token, const std::string& path,
                                    const engine::Variant& payload, int deadline_ms) {
    engine::HttpRequest request;
    request.url = "http://127.0.0.1:" + std::to_string(port) + path;
    request.content_type = "application/json";
    request.headers = {{"Authorization", "Bearer " + token}};
    request.deadline_ms = deadline_ms;
    request.max_response_bytes = V45Production::MAX_STORAGE_BYTES;
    // A null or empty-object payload sends no body and keeps the request's default method, as the
    // /load in commit_save does; anything else, an empty array included, goes out as a POST.
    if (!payload.is_null() && !(payload.is_object() && payload.empty())) {
        request.method = "POST";
        request.body = engine::to_json(payload);
    }
    return request;
}

// Only a 200 whose body is a JSON object counts; everything else is the empty object.
engine::Variant storage_answer(const engine::HttpResponse& response) {
    engine::Variant answer;
    if (response.status != 200 ||
        !engine::parse_json(response.body, answer, {.max_bytes = V45Production::MAX_STORAGE_BYTES, .max_depth = 66}) ||
        !answer.is_object()) {
        // Callers need no separate error path: an empty object has no ok, generation or data, so
        // their checks fail on it.
        return engine::Variant::object();
    }
    return answer;
}

engine::HttpResponse send(const V45Production::Transport& transport, const engine::HttpRequest& request) {
    return transport ? transport(request) : engine::http_request(request);
}

// All of the ledger but the accounts, so a change to accounts alone leaves the world digest as it
// was.
engine::Variant world_part(const engine::Variant& ledger) {
    engine::Variant world = ledger.is_object() ? ledger : engine::Variant::object();
    world.erase("accounts");
    return world;
}

// Returns a reference into the ledger, which must outlive it; the static empty object stands in
// when there are no accounts.
const engine::Variant& accounts_of(const engine::Variant& ledger) {
    static const engine::Variant none = engine::Variant::object();
    const engine::Variant& accounts = engine::field(ledger, "accounts");
    return accounts.is_object() ? accounts : none;
}

std::map<std::string, std::string> account_digests(const engine::Variant& ledger) {
    std::map<std::string, std::string> digests;
    for (const auto& [id, record] : accounts_of(ledger).items()) {
        digests[id] = V45Production::digest(record);
    }
    return digests;
}

engine::Variant digests_variant(const std::map<std::string, std::string>& digests) {
    engine::Variant out = engine::Variant::object();
    for (const auto& [id, hash] : digests) {
        out[id] = hash;
    }
    return out;
}

int64_t elapsed_ms(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count();
}

// Only a boolean true passes; a 1 or the text "true" counts as failure.
bool answer_ok(const engine::Variant& answer) {
    const engine::Variant& ok = engine::field(answer, "ok");
    return ok.is_boolean() && ok.get<bool>();
}

// A generation the service hands back: a whole number of at least 0, else none.
bool read_generation(const engine::Variant& answer, int64_t& out) {
    const engine::Variant& value = engine::field(answer, "generation");
    if (!engine::is_number(value)) {
        // out is left untouched here, so apply_save_result keeps the generation it holds when the
        // field is missing.
        return false;
    }
    out = engine::clamped_int(value, 0, INT64_MAX, 0);
    return true;
}

// Sends one save under a new commit id. The service may commit and lose only its answer: then /load shows
// that commit id. The new generation, or none when the save is not confirmed.
std::optional<int64_t> commit_save(engine::Variant request, const V45Production::DbCall& call) {
    // A new id for each attempt lets /load tell this save from an earlier one, even one with the
    // same data.
    const std::string commit_id = engine::to_hex(engine::secure_random_bytes(16));
    request["commit_id"] = commit_id;
    int64_t next = 0;
    if (const engine::Variant answer = call("/save", request); answer_ok(answer) && read_generation(answer, next)) {
        return next;
    }
    // Any unconfirmed answer leads here. Say the save left at generation 7 and its answer was
    // lost: if /load shows this id with generation 8, the result is 8, as if the answer had
    // arrived. A refused save finds a different id and ends as not confirmed.
    const engine::Variant stored = call("/load", engine::Variant::object());
    const engine::Variant& stored_id = engine::field(stored, "commit_id");
    if (stored_id.is_string() && stored_id.get<std::string>() == commit_id && read_generation(stored, next)) {
        return next;
    }
    return std::nullopt;
}

// The rows a change record names, counted up to the limit a save of rows may carry.
bool rows_fit(const engine::Variant& changes) {
    size_t counted = 0;
    // Rows add up over all tables: 3 in one and 2 in another count as 5 against MAX_CHANGED_ROWS.
    for (const auto& [table, rows] : engine::field(changes, "rows").items()) {
        counted += rows.size();
    }
    return counted <= V45Production::MAX_CHANGED_ROWS &&
           engine::field(changes, "rows").size() <= V45Production::MAX_CHANGED_TABLES &&
           engine::field(changes, "set").size() <= V45Production::MAX_CHANGED_TABLES;
}

} // namespace

// Hashing the canonical form lets two values be compared by digest without keeping the earlier
// one.
std::string V45Production::digest(const engine::Variant& value) {
    return engine::sha256_hex(engine::canonical_json(value));
}

// Runs on the calling thread and returns only when the request has ended, so the main loop stands
// still meanwhile; read_async is the way round that.
engine::Variant V45Production::db(const std::string& path, const engine::Variant& payload) const {
    const engine::HttpRequest request =
        storage_request(storage_port(config), env_text("VMN_STORAGE_TOKEN"), path, payload, DB_DEADLINE_MS);
    return storage_answer(send(transport, request));
}

bool V45Production::check_storage_health(int port, const std::string& token, int deadline_ms) {
    // A port out of range counts as unhealthy without a request being made.
    if (port < v45_config::MIN_PORT || port > v45_config::MAX_PORT) {
        return false;
    }
    return answer_ok(storage_answer(
        engine::http_request(storage_request(port, token, "/health", engine::Variant::object(), deadline_ms))));
}

bool V45Production::connect_storage() {
    // Overwritten at each call, so a good answer also clears the false left by a failed load or
    // save.
    storage_ok_ = answer_ok(db("/health"));
    return storage_ok_;
}

void V45Production::read_async(const std::string& path, const engine::Variant& payload, AsyncCallback callback,
                               const std::string& job_key) {
    const std::string key = job_key.empty() ? path : job_key;
    // One request per key at a time: a second call with the same key, before collect_async has
    // taken the first, is dropped and its callback never runs.
    if (stopping || async_requests_.contains(key)) {
        return;
    }
    auto job = std::make_unique<AsyncRequest>();
    job->callback = std::move(callback);
    // The thread keeps this raw pointer. It stays valid when the unique_ptr moves into the map,
    // since the object itself does not move.
    AsyncRequest* state = job.get();
    const engine::HttpRequest request =
        storage_request(storage_port(config), env_text("VMN_STORAGE_TOKEN"), path, payload, ASYNC_DEADLINE_MS);
    try {
        // The request and the transport are captured by copy, so the thread reads no member of
        // this object.
        job->thread = std::thread([state, request, link = transport] {
            state->answer = storage_answer(send(link, request));
            // Stored last, with release: once collect_async sees done with acquire, the answer is
            // completely written.
            state->done.store(true, std::memory_order_release);
        });
    } catch (const std::system_error&) {
        // No thread could start. A job with its own key hears of it at once through an empty
        // answer, before read_async returns; one keyed by path is just dropped.
        if (!job_key.empty() && job->callback) {
            job->callback(engine::Variant::object());
        }
        return;
    }
    async_requests_[key] = std::move(job);
}

void V45Production::collect_async() {
    for (auto it = async_requests_.begin(); it != async_requests_.end();) {
        if (!it->second->done.load(std::memory_order_acquire)) {
            ++it;
            continue;
        }
        std::unique_ptr<AsyncRequest> job = std::move(it->second);
        // The entry leaves the map before its callback runs, so a read_async with the same key
        // from inside the callback is not refused as a duplicate.
        it = async_requests_.erase(it);
        // done is the thread's last step, so this wait is short; destroying a thread that was not
        // joined would end the process.
        job->thread.join();
        if (job->callback) {
            job->callback(job->answer);
        }
    }
}

engine::Variant V45Production::load_ledger() {
    const engine::Variant answer = db("/load");
    int64_t loaded = 0;
    const engine::Variant& data = engine::field(answer, "data");
    // Checked before any digest or the generation is touched. A failed load asks the tree to quit
    // and returns null, which callers must tell apart from an empty ledger.
    if (!read_generation(answer, loaded) || !data.is_object()) {
        storage_ok_ = false;
        log_event("database_load_error", engine::Variant::object(), true);
        if (get_tree() != nullptr) {
            get_tree()->quit(EXIT_STORAGE_NOT_READY);
        }
        return nullptr;
    }
    generation = loaded;
    if (const engine::Variant& recovered = engine::field(answer, "recovered");
        recovered.is_boolean() && recovered.get<bool>()) {
        log_event("database_recovery", engine::Variant{{"generation", generation}});
    }
    // These digests are the baseline against which save_job finds changed accounts and a changed
    // world.
    account_hashes = account_digests(data);
    world_hash = digest(world_part(data));
    // Empty, so the first save after a load always reaches the service, and whole.
    save_hash.clear();
    // Until a save that returns a digest is confirmed, persist_changes goes through persist.
    rows_ready = false;
    return data;
}

engine::Variant V45Production::save_job(const SaveInput& input, const DbCall& call) {
    const auto start = std::chrono::steady_clock::now();
    const std::string snapshot_hash = digest(input.snapshot);
    // Nothing changed, so nothing is sent. The result carries no digest, and apply_save_result
    // then leaves the stored digests alone.
    if (snapshot_hash == input.save_hash) {
        return engine::Variant{{"ok", true}, {"generation", input.generation}};
    }
    engine::Variant request{{"data", input.snapshot}, {"generation", input.generation}};
    const std::map<std::string, std::string> hashes = account_digests(input.snapshot);
    const std::string world = digest(world_part(input.snapshot));
    // A patch cannot remove an account: when one confirmed earlier is gone, the whole ledger goes.
    bool removed = false;
    for (const auto& [id, hash] : input.account_hashes) {
        removed = removed || !hashes.contains(id);
    }
    // Only the central backend gets patches. With a and b confirmed, and a snapshot where a is
    // unchanged, b differs and c is new, the patch holds b and c. If b were missing, the full data
    // would go instead.
    if (input.central && !removed) {
        engine::Variant changed = engine::Variant::object();
        const engine::Variant& accounts = accounts_of(input.snapshot);
        for (const auto& [id, hash] : hashes) {
            const auto known = input.account_hashes.find(id);
            if (known == input.account_hashes.end() || known->second != hash) {
                changed[id] = accounts[id];
            }
        }
        engine::Variant patch{{"accounts", std::move(changed)}};
        // adopt_changes may have blanked the known world digest; an empty text never equals a real
        // one, so the world is then sent.
        if (world != input.world_hash) {
            patch["world"] = world_part(input.snapshot);
        }
        // A request carries either data or patch, not both.
        request.erase("data");
        request["patch"] = std::move(patch);
    }
    const std::optional<int64_t> next = commit_save(std::move(request), call);
    if (!next) {
        return engine::Variant{{"ok", false}};
    }
    // The digests travel in the result instead of being written to members, because this may be
    // running on the worker thread.
    return engine::Variant{{"ok", true},
                           {"generation", *next},
                           {"digest", snapshot_hash},
                           {"account_hashes", digests_variant(hashes)},
                           {"world_hash", world},
                           {"elapsed_ms", elapsed_ms(start)}};
}

// The result has no digest, so apply_save_result moves only the generation on; adopt_changes must
// follow to bring the digests up to date.
engine::Variant V45Production::changes_job(int64_t generation, const engine::Variant& changes, const DbCall& call) {
    const auto start = std::chrono::steady_clock::now();
    const std::optional<int64_t> next =
        commit_save(engine::Variant{{"changes", changes}, {"generation", generation}}, call);
    if (!next) {
        return engine::Variant{{"ok", false}};
    }
    return engine::Variant{{"ok", true}, {"generation", *next}, {"elapsed_ms", elapsed_ms(start)}};
}

void V45Production::adopt_changes(const engine::Variant& changes) {
    // The stored ledger is no snapshot seen whole any more: the next whole save always goes out.
    save_hash.clear();
    for (const auto& [table, rows] : engine::field(changes, "rows").items()) {
        if (table != "accounts") {
            // Rows alone do not give the new digest of the whole world, so it is blanked and the
            // next patch includes the world.
            world_hash.clear();
            continue;
        }
        for (const auto& [id, record] : rows.items()) {
            // A null record is a deletion. Were its digest kept, save_job would take the account
            // for a removed one and send the whole ledger.
            if (record.is_null()) {
                account_hashes.erase(id);
            } else {
                account_hashes[id] = digest(record);
            }
        }
    }
    if (!engine::field(changes, "set").empty()) {
        world_hash.clear();
    }
}

bool V45Production::apply_save_result(const engine::Variant& result) {
    if (!answer_ok(result)) {
        log_event("save_error", engine::Variant{{"generation", generation}}, true);
        // In production a failed save marks storage as not ok and asks the tree to quit; elsewhere
        // only the event is logged and the caller gets false.
        if (production) {
            storage_ok_ = false;
            if (get_tree() != nullptr) {
                get_tree()->quit(EXIT_STORAGE_NOT_READY);
            }
        }
        return false;
    }
    read_generation(result, generation);
    // Present only when save_job really sent a snapshot. The account digests are replaced as a
    // set, so none survives for an account no longer there.
    if (const engine::Variant& hash = engine::field(result, "digest"); hash.is_string()) {
        rows_ready = true;
        save_hash = hash.get<std::string>();
        account_hashes.clear();
        if (const engine::Variant& hashes = engine::field(result, "account_hashes"); hashes.is_object()) {
            for (const auto& [id, value] : hashes.items()) {
                account_hashes[id] = engine::to_text(value);
            }
        }
        world_hash = engine::text_field(result, "world_hash");
    }
    return true;
}

// Call it with no save in flight: the generation and digests taken here must be the latest
// confirmed ones.
V45Production::SaveInput V45Production::save_input(const engine::Variant& snapshot) const {
    return SaveInput{snapshot,   generation, account_hashes,
                     world_hash, save_hash,  engine::text_field(config, "storage_backend") == "central"};
}

void V45Production::confirm_tickets(int64_t watermark) {
    if (auto* durable = engine::find<V71Durable>(get_tree())) {
        durable->confirm(watermark);
    }
}

bool V45Production::persist(const engine::Variant& ledger) {
    // Waits for the background save first; if that one failed, this ledger is not sent.
    if (!finish_background_save(true) || !storage_ready()) {
        return false;
    }
    const auto* durable = engine::find<V71Durable>(get_tree());
    // Read before the save and confirmed only after its success, so a failed save leaves the
    // tickets waiting.
    const int64_t watermark = durable != nullptr ? durable->watermark() : 0;
    const auto start = std::chrono::steady_clock::now();
    const engine::Variant result = save_job(
        save_input(ledger), [this](const std::string& path, const engine::Variant& body) { return db(path, body); });
    critical_save_ms = elapsed_ms(start);
    // Failed saves count too, and their time is recorded.
    critical_saves = engine::saturating_add(critical_saves, 1);
    if (!apply_save_result(result)) {
        return false;
    }
    confirm_tickets(watermark);
    return true;
}

bool V45Production::persist_changes(const engine::Variant& changes, const std::function<engine::Variant()>& ledger) {
    if (!finish_background_save(true) || !storage_ready()) {
        return false;
    }
    // The ledger is built by a callback called only on this path, so a save of rows never pays for
    // the whole ledger.
    if (!rows_ready || !rows_fit(changes)) {
        return persist(ledger());
    }
    // Only these rows are stored: the durable tickets of other changes wait for a whole save.
    const auto start = std::chrono::steady_clock::now();
    const engine::Variant result = changes_job(
        generation, changes, [this](const std::string& path, const engine::Variant& body) { return db(path, body); });
    critical_save_ms = elapsed_ms(start);
    critical_saves = engine::saturating_add(critical_saves, 1);
    if (!apply_save_result(result)) {
        return false;
    }
    // Only after success: digests of unsaved rows would make a later patch leave those accounts
    // out.
    adopt_changes(changes);
    return true;
}

bool V45Production::persist_background(const engine::Variant& ledger, int64_t watermark) {
    if (!storage_ready() || stopping) {
        return false;
    }
    // This ledger is not sent while another save runs. True says only that nothing failed, and
    // v71_save_watermark stays with the running save.
    if (worker_ != nullptr) {
        return true;
    }
    v71_save_watermark = watermark;
    auto worker = std::make_unique<SaveWorker>();
    SaveWorker* state = worker.get();
    // Port, token and transport are read here, on the caller's thread, so the worker needs none of
    // the members.
    const int port = storage_port(config);
    const std::string token = env_text("VMN_STORAGE_TOKEN");
    try {
        worker->thread = std::thread([state, input = save_input(ledger), port, token, link = transport] {
            state->result = save_job(input, [&](const std::string& path, const engine::Variant& body) {
                return storage_answer(send(link, storage_request(port, token, path, body, DB_DEADLINE_MS)));
            });
            state->done.store(true, std::memory_order_release);
        });
    } catch (const std::system_error&) {
        return false;
    }
    // Set only once the thread has started, so a non-null worker_ always has a thread to join.
    worker_ = std::move(worker);
    return true;
}

bool V45Production::finish_background_save(bool block) {
    // True here means no failure is known: there is no save, or it is still running and the caller
    // chose not to wait.
    if (worker_ == nullptr || (!block && !worker_->done.load(std::memory_order_acquire))) {
        return true;
    }
    // The slot is emptied before the result is applied, so even a failed save leaves room for the
    // next.
    std::unique_ptr<SaveWorker> worker = std::move(worker_);
    worker->thread.join();
    background_saves = engine::saturating_add(background_saves, 1);
    background_save_ms = engine::clamped_int(engine::field(worker->result, "elapsed_ms"), 0, INT64_MAX, 0);
    if (!apply_save_result(worker->result)) {
        return false;
    }
    // The watermark given when the save started; changes made while it ran stay unconfirmed.
    confirm_tickets(v71_save_watermark);
    return true;
}

void V45Production::queue_combat_save() {
    // Zero means none is queued. The first call fixes the time and later ones do not push it back,
    // so steady combat cannot put the save off for ever.
    if (combat_save_at == 0) {
        combat_save_at = now_ms() + COMBAT_SAVE_DELAY_MS;
    }
}
