// Fuzzes the storage service's /save handler with outside bodies against a fresh database. The handler must
// never crash, must answer 200, 400 or 413 with a JSON object, must leave the store untouched unless it
// answers ok, and a committed save (whole, patch or changed rows) must load back as sent.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/json.h"
#include "fuzz/user_folder.h"
#include "services/storage/storage_changes.h"
#include "services/storage/storage_service.h"

using engine::Variant;
using fuzz_support::user_folder;

namespace {

[[noreturn]] void fail(const char* what, std::string_view detail) {
    std::fprintf(stderr, "storage_request_fuzz: %s\n%.2000s\n", what, std::string(detail).c_str());
    std::abort();
}

Variant parsed(std::string_view text) {
    return engine::parse_json_or(text, Variant(), {.max_bytes = storage::MAX_BODY_BYTES, .max_depth = 80});
}

// The ledger a committed request should have left in a fresh store.
Variant expected_ledger(const Variant& request) {
    if (request.contains("data")) {
        return request["data"];
    }
    if (request.contains("changes")) {
        Variant ledger = Variant::object();
        storage::apply_changes(request["changes"], ledger);
        return ledger;
    }
    const Variant& patch = request["patch"];
    Variant ledger = patch.contains("world") ? patch["world"] : Variant::object();
    ledger["accounts"] = patch.value("accounts", Variant::object());
    return ledger;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    user_folder().clear();
    storage::StorageStore store;
    if (const std::string problem = store.open(user_folder().path / "storage.sqlite3"); !problem.empty()) {
        fail("the database did not open", problem);
    }
    // A small cap, so the fuzzer also reaches the size refusal.
    storage::StorageService service(store, "fuzz-token", 4096);
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    const storage::Reply reply = service.save(body);
    const Variant answer = parsed(reply.body);
    if (!answer.is_object() || (reply.status != 200 && reply.status != 400 && reply.status != 413)) {
        fail("unexpected answer", std::to_string(reply.status) + " " + reply.body);
    }
    const Variant loaded = parsed(service.load().body);
    const bool committed = reply.status == 200 && answer.value("ok", false);
    if (!committed) {
        if (loaded.value("generation", -1) != 0 || loaded["data"] != Variant::object()) {
            fail("a refused save changed the store", service.load().body);
        }
        return 0;
    }
    const Variant request = parsed(body);
    if (answer["generation"] != 1 || loaded["generation"] != 1 || loaded["commit_id"] != request["commit_id"]) {
        fail("a committed save did not move the generation once", reply.body);
    }
    if (loaded["data"] != expected_ledger(request)) {
        fail("a committed save did not load back as sent", service.load().body);
    }
    return 0;
}
