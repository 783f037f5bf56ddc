// The storage service's HTTP front. Every path needs the bearer; bodies are bounded, strictly typed and
// checked before anything touches the database.
#include "services/storage/storage_service.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <thread>

#include <httplib.h>
#include <openssl/crypto.h>

#include "engine/core/crypto.h"
#include "engine/core/json.h"
#include "services/storage/storage_json.h"

namespace storage {

namespace {

constexpr size_t MAX_STATUS_BYTES = size_t{1} << 20;
constexpr size_t MAX_COMMIT_ID_BYTES = 128;
// A save of changed rows names at most this many tables and values, and this many rows in all; names and ids
// stay short. Larger changes are a whole save's business.
constexpr size_t MAX_CHANGED_TABLES = 64;
constexpr size_t MAX_CHANGED_ROWS = 200000;
constexpr size_t MAX_NAME_BYTES = 64;
constexpr size_t MAX_ROW_ID_BYTES = 1024;
constexpr const char* JSON_TYPE = "application/json";

Reply answer(const engine::Variant& body) {
    return {200, engine::to_json(body)};
}

Reply refuse(int status, const std::string& reason) {
    return {status, engine::to_json(engine::Variant{{"ok", false}, {"error", reason}})};
}

void log_line(const std::string& text) {
    std::fprintf(stderr, "quarnel-storage: %s\n", text.c_str());
    std::fflush(stderr);
}

// A whole number as JSON gives it (an integral float too), never negative; -1 for anything else.
int64_t generation_of(const engine::Variant& v) {
    if (v.is_number_unsigned()) {
        const auto value = v.get<uint64_t>();
        return value <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ? static_cast<int64_t>(value) : -1;
    }
    if (v.is_number_integer()) {
        return v.get<int64_t>();
    }
    if (v.is_number_float()) {
        const double value = v.get<double>();
        constexpr double EXACT = 9007199254740992.0; // 2^53: every whole double below it is exact
        if (value >= 0.0 && value < EXACT && value == static_cast<double>(static_cast<int64_t>(value))) {
            return static_cast<int64_t>(value);
        }
    }
    return -1;
}

// Account tables map ids to account records, which are objects.
bool account_table(const engine::Variant& v) {
    if (!v.is_object()) {
        return false;
    }
    for (const auto& [id, record] : v.items()) {
        if (!record.is_object()) {
            return false;
        }
    }
    return true;
}

bool short_name(const std::string& name) {
    return !name.empty() && name.size() <= MAX_NAME_BYTES;
}

// Empty when a save's "changes" {"rows": {table: {id: row or null}}, "set": {name: value}} is well formed.
std::string check_changes(const engine::Variant& changes) {
    if (!changes.is_object()) {
        return "changes must be an object";
    }
    for (const auto& [key, value] : changes.items()) {
        if ((key != "rows" && key != "set") || !value.is_object() || value.size() > MAX_CHANGED_TABLES) {
            return "changes holds only a rows and a set object of at most 64 names";
        }
    }
    size_t counted = 0;
    for (const auto& [table, rows] : engine::field(changes, "rows").items()) {
        if (!short_name(table) || !rows.is_object()) {
            return "changed rows are grouped by table names of 1 to 64 bytes";
        }
        counted += rows.size();
        if (counted > MAX_CHANGED_ROWS) {
            return "too many changed rows";
        }
        for (const auto& [id, row] : rows.items()) {
            if (id.size() > MAX_ROW_ID_BYTES || (table == "accounts" && !row.is_null() && !row.is_object())) {
                return "a changed row has a long id or an account that is not an object";
            }
        }
    }
    for (const auto& [name, value] : engine::field(changes, "set").items()) {
        if (!short_name(name) || name == "accounts") {
            return "set names world values of 1 to 64 bytes, never the accounts";
        }
    }
    return "";
}

// Empty when the save request is well formed, else the reason.
std::string check_save(const engine::Variant& request) {
    if (!request.is_object()) {
        return "the body is not an object";
    }
    if (generation_of(engine::field(request, "generation")) < 0) {
        return "generation must be a whole number";
    }
    const engine::Variant& commit_id = engine::field(request, "commit_id");
    if (!commit_id.is_string() || commit_id.get_ref<const std::string&>().empty() ||
        commit_id.get_ref<const std::string&>().size() > MAX_COMMIT_ID_BYTES) {
        return "commit_id must be a short text";
    }
    const int forms = static_cast<int>(request.contains("data")) + static_cast<int>(request.contains("patch")) +
                      static_cast<int>(request.contains("changes"));
    if (forms != 1) {
        return "a save carries one of data, patch and changes";
    }
    if (request.contains("changes")) {
        return check_changes(request["changes"]);
    }
    if (request.contains("data")) {
        const engine::Variant& data = request["data"];
        if (!data.is_object() || (data.contains("accounts") && !account_table(data["accounts"]))) {
            return "data must be a ledger object whose accounts are objects";
        }
        return "";
    }
    const engine::Variant& patch = request["patch"];
    if (!patch.is_object()) {
        return "patch must be an object";
    }
    if (patch.contains("accounts") && !account_table(patch["accounts"])) {
        return "patch accounts must map ids to objects";
    }
    if (patch.contains("world")) {
        const engine::Variant& world = patch["world"];
        if (!world.is_object() || world.contains("accounts")) {
            return "patch world must be a ledger object without accounts";
        }
    }
    return "";
}

// Parses a body as one JSON object; on failure reply holds the refusal.
bool parse_object(std::string_view body, size_t cap, engine::Variant& out, Reply& reply) {
    if (body.size() > cap) {
        reply = refuse(413, "the body is too large");
        return false;
    }
    if (!parse_large_json(body, out, cap, MAX_BODY_DEPTH) || !out.is_object()) {
        reply = refuse(400, "the body is not one JSON object (without repeated keys)");
        return false;
    }
    return true;
}

} // namespace

StorageService::StorageService(StorageStore& store, std::string token, size_t max_body_bytes)
    : store_(store), max_body_bytes_(max_body_bytes) {
    if (!token.empty()) {
        token_digest_ = engine::sha256_hex("Bearer " + token);
    }
}

StorageService::~StorageService() {
    stop();
}

bool StorageService::authorised(std::string_view header) const {
    // Digests of equal length, compared without an early exit: the time says nothing about the token.
    const std::string digest = engine::sha256_hex(header);
    return !token_digest_.empty() && digest.size() == token_digest_.size() &&
           CRYPTO_memcmp(digest.data(), token_digest_.data(), digest.size()) == 0;
}

Reply StorageService::health() {
    return store_.healthy() ? answer({{"ok", true}}) : refuse(503, "the database does not answer");
}

Reply StorageService::load() {
    const StorageStore::Loaded loaded = store_.load();
    if (!loaded.ok) {
        log_line("load failed: the database could not be read");
        return refuse(500, "the database could not be read");
    }
    // The ledger text goes out as stored, without a second parse.
    return {200, "{\"generation\":" + std::to_string(loaded.generation) + ",\"data\":" + loaded.data +
                     ",\"commit_id\":" + engine::to_json(engine::Variant(loaded.commit_id)) + "}"};
}

Reply StorageService::save(std::string_view body) {
    engine::Variant request;
    Reply refused;
    if (!parse_object(body, max_body_bytes_, request, refused)) {
        return refused;
    }
    if (const std::string problem = check_save(request); !problem.empty()) {
        return refuse(400, problem);
    }
    const int64_t expected = generation_of(request["generation"]);
    const std::string& commit_id = request["commit_id"].get_ref<const std::string&>();
    StorageStore::Saved saved;
    if (request.contains("data")) {
        saved = store_.save_full(expected, commit_id, request["data"]);
    } else if (request.contains("changes")) {
        const engine::Variant& changes = request["changes"];
        // A missing part reads as null, which holds nothing.
        saved = store_.save_changes(expected, commit_id, engine::field(changes, "rows"), engine::field(changes, "set"));
    } else {
        const engine::Variant& patch = request["patch"];
        saved = store_.save_patch(expected, commit_id, patch.value("accounts", engine::Variant::object()),
                                  engine::field(patch, "world"));
    }
    switch (saved.outcome) {
    case StorageStore::Outcome::committed:
        return answer({{"ok", true}, {"generation", saved.generation}});
    case StorageStore::Outcome::stale:
        log_line("save refused: generation " + std::to_string(expected) + " is not the stored " +
                 std::to_string(saved.generation));
        return answer({{"ok", false}, {"error", "stale generation"}, {"generation", saved.generation}});
    case StorageStore::Outcome::failed:
        break;
    }
    log_line("save failed: the database could not be written");
    return refuse(500, "the database could not be written");
}

Reply StorageService::post_status(std::string_view body) {
    engine::Variant record;
    Reply refused;
    if (!parse_object(body, std::min(MAX_STATUS_BYTES, max_body_bytes_), record, refused)) {
        return refused;
    }
    return store_.set_status(record) ? answer({{"ok", true}}) : refuse(500, "the database could not be written");
}

Reply StorageService::read_status() {
    return {200, "{\"ok\":true,\"status\":" + store_.status() + "}"};
}

Reply StorageService::maintenance() {
    return answer({{"maintenance", store_.maintenance()}});
}

void StorageService::routes() {
    httplib::Server& server = *server_;
    server.set_payload_max_length(max_body_bytes_);
    // The library's default also sets SO_REUSEPORT, which would let a second service share the port (and split
    // the server's requests between two databases); a taken port must fail instead.
    server.set_socket_options([](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });
    // Before routing, so a refused caller's body is never read and unknown paths need the bearer too.
    server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        if (req.get_header_value_count("Authorization") == 1 && authorised(req.get_header_value("Authorization"))) {
            return httplib::Server::HandlerResponse::Unhandled;
        }
        log_line("refused " + req.method + " " + engine::to_json(engine::Variant(req.path)) + " from " +
                 req.remote_addr + ": no valid bearer");
        const Reply reply = refuse(401, "unauthorised");
        res.status = reply.status;
        res.set_content(reply.body, JSON_TYPE);
        return httplib::Server::HandlerResponse::Handled;
    });
    auto plain = [](Reply (StorageService::*handler)(), StorageService* self) {
        return [handler, self](const httplib::Request&, httplib::Response& res) {
            const Reply reply = (self->*handler)();
            res.status = reply.status;
            res.set_content(reply.body, JSON_TYPE);
        };
    };
    auto with_body = [](Reply (StorageService::*handler)(std::string_view), StorageService* self) {
        return [handler, self](const httplib::Request& req, httplib::Response& res) {
            const Reply reply = (self->*handler)(req.body);
            res.status = reply.status;
            res.set_content(reply.body, JSON_TYPE);
        };
    };
    server.Get("/health", plain(&StorageService::health, this));
    server.Get("/load", plain(&StorageService::load, this));
    server.Post("/save", with_body(&StorageService::save, this));
    server.Post("/status", with_body(&StorageService::post_status, this));
    server.Get("/status", plain(&StorageService::read_status, this));
    server.Get("/maintenance", plain(&StorageService::maintenance, this));
    // Unknown paths, wrong methods and the library's own refusals (413) answer JSON like the rest.
    server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.body.empty()) {
            res.set_content(refuse(res.status, "status " + std::to_string(res.status)).body, JSON_TYPE);
        }
    });
}

bool StorageService::bind(int port) {
    if (server_ == nullptr) {
        server_ = std::make_unique<httplib::Server>();
        routes();
    }
    if (port == 0) {
        port_ = std::max(server_->bind_to_any_port("127.0.0.1"), 0);
    } else if (port > 0 && port <= 65535 && server_->bind_to_port("127.0.0.1", port)) {
        port_ = port;
    }
    return port_ > 0;
}

void StorageService::serve() {
    serving_ = true;
    // The library ignores a stop that comes before its accept loop runs, so stop() waits for that loop.
    if (!stopping_ && server_ != nullptr && server_->is_valid()) {
        server_->listen_after_bind();
    }
    serving_ = false;
}

void StorageService::stop() {
    stopping_ = true;
    if (server_ == nullptr) {
        return;
    }
    while (serving_ && !server_->is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    server_->stop();
}

bool StorageService::running() const {
    return server_ != nullptr && server_->is_running();
}

} // namespace storage
