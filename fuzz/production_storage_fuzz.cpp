// Fuzzes what a production server takes from its storage service: the input's first byte picks the status, the
// rest is the body, answered to the ledger load and then to a save. A load must hand out an object or nothing
// (and then stop the storage), keep the generation a whole number of at least 0, and a save's result must be
// accepted only when the service said `ok` with a generation.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/json.h"
#include "fuzz/user_folder.h"
#include "game/server_ops/v45_production.h"

using engine::Variant;
using fuzz_support::user_folder;

namespace {

[[noreturn]] void fail(const char* what, const std::string& body) {
    std::fprintf(stderr, "production_storage_fuzz: %s\nbody: %.2000s\n", what, body.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    user_folder().clear();
    const int status = (data[0] & 1) != 0 ? 200 : 500 + data[0] % 8;
    const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);

    V45Production production;
    production.production = true;
    production.transport = [&](const engine::HttpRequest& request) {
        if (request.url.ends_with("/health")) {
            return engine::HttpResponse{200, R"({"ok":true})", "", {}};
        }
        return engine::HttpResponse{status, body, "", {}};
    };
    production.connect_storage();
    const Variant loaded = production.load_ledger();
    if (!loaded.is_null() && !loaded.is_object()) {
        fail("a load handed out something that is not a dictionary", body);
    }
    if (loaded.is_null() && production.storage_ready()) {
        fail("a failed load left the storage ready", body);
    }
    if (production.generation < 0) {
        fail("a negative generation", body);
    }

    // The same answer as the result of a save.
    Variant answer;
    if (!engine::parse_json(body, answer) || status != 200) {
        answer = Variant::object();
    }
    const int64_t before = production.generation;
    const bool said_ok = answer.is_object() && engine::field(answer, "ok").is_boolean() && answer["ok"].get<bool>();
    const bool applied = production.apply_save_result(answer);
    if (applied && !said_ok) {
        fail("a result without ok true was applied", body);
    }
    if (!applied && production.generation != before) {
        fail("a failed result moved the generation", body);
    }
    if (production.generation < 0) {
        fail("a negative generation after a result", body);
    }

    // And the whole save job over that answer: never ok unless the service said so.
    production.connect_storage();
    const Variant result = V45Production::save_job(
        {Variant{{"accounts", Variant::object()}}, production.generation, {}, "", "", (data[0] & 2) != 0},
        [&](const std::string&, const Variant&) { return answer.is_object() ? answer : Variant::object(); });
    // Only the save's own fresh commit id in a load could turn a refusal into success; it is never guessed.
    if (engine::bool_field(result, "ok") && !said_ok) {
        fail("a save was taken as confirmed without an ok answer", body);
    }
    return 0;
}
