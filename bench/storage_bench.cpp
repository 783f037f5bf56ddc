// The storage service through its real HTTP path: a full /save and a /load of ledgers of 100 and 10000
// accounts, sent by the engine's blocking client to the service on a loopback port with its SQLite file.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include <unistd.h>

#include "bench/ledger_accounts.h"
#include "engine/core/crypto.h"
#include "engine/core/json.h"
#include "engine/http/http_client.h"
#include "services/storage/storage_service.h"

namespace {

using engine::Variant;

// The service is built with this token and call() sends the same one as its bearer token, so both
// ends agree.
const std::string TOKEN = "bench-token";

// The service on a free port over a database in a private folder, for one benchmark.
class Service {
public:
    Service() : dir_(make_dir()) {
        store_.open(dir_ / "storage.sqlite3");
        service_ = std::make_unique<storage::StorageService>(store_, TOKEN);
        // Port 0 lets the system pick a free port, which call() reads back through port(). The
        // serving thread starts only after a successful bind, so thread_ may stay empty.
        if (service_->bind(0)) {
            thread_ = std::thread([this] { service_->serve(); });
        }
    }
    ~Service() {
        // The order matters: join() waits for serve() to return, so stop() has to come first, and
        // the folder goes only once the thread has ended.
        service_->stop();
        if (thread_.joinable()) {
            thread_.join();
        }
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    engine::HttpResponse call(const std::string& path, const std::string& body = "") const {
        engine::HttpRequest request;
        // The body picks the method: call("/load") becomes a GET, while call("/save", body)
        // becomes a POST.
        request.method = body.empty() ? "GET" : "POST";
        request.url = "http://127.0.0.1:" + std::to_string(service_->port()) + path;
        request.content_type = "application/json";
        request.headers.emplace_back("Authorization", "Bearer " + TOKEN);
        request.body = body;
        request.deadline_ms = 60000;
        request.max_response_bytes = storage::MAX_BODY_BYTES;
        return engine::http_request(request);
    }
    int64_t generation() const {
        return engine::int_field(engine::parse_json_or(call("/load").body, Variant(), {.max_bytes = 1u << 30}),
                                 "generation", -1);
    }

private:
    static std::filesystem::path make_dir() {
        // mkdtemp replaces the six X characters in place, so the pattern is a mutable string and
        // holds the real folder name afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "quarnel-bench-storage-XXXXXX").string();
        return ::mkdtemp(pattern.data()) != nullptr ? std::filesystem::path(pattern) : std::filesystem::path();
    }

    // Members are destroyed in reverse order, so the service goes before the store it was built
    // on.
    std::filesystem::path dir_;
    storage::StorageStore store_;
    std::unique_ptr<storage::StorageService> service_;
    std::thread thread_;
};

void BM_StorageFullSave(benchmark::State& st) {
    Service service;
    Variant request = {
        {"data", bench_ledger::ledger(static_cast<int>(st.range(0)))}, {"generation", 0}, {"commit_id", ""}};
    int64_t generation = 0;
    size_t bytes = 0;
    for (auto _ : st) {
        // Serialising the ledger is kept off the clock; the time covers the request and its
        // answer.
        st.PauseTiming();
        // The number sent equals the saves already accepted: 0 for the first, 1 for the second,
        // and so on.
        request["generation"] = generation;
        request["commit_id"] = engine::to_hex(engine::secure_random_bytes(16));
        const std::string body = engine::to_json(request);
        bytes = body.size();
        st.ResumeTiming();
        const engine::HttpResponse answer = service.call("/save", body);
        if (answer.status != 200) {
            // SkipWithError only marks the run as failed; the loop still has to be left by hand.
            st.SkipWithError("the save was not answered");
            break;
        }
        ++generation;
    }
    st.counters["body_kB"] = static_cast<double>(bytes) / 1000.0;
}
BENCHMARK(BM_StorageFullSave)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

// With the central back end: one changed account in a ledger of that size.
void BM_StoragePatchOneAccount(benchmark::State& st) {
    Service service;
    const Variant full = {
        {"data", bench_ledger::ledger(static_cast<int>(st.range(0)))}, {"generation", 0}, {"commit_id", "base"}};
    service.call("/save", engine::to_json(full));
    // The base save above went out as generation 0, so the first patch carries 1.
    int64_t generation = 1;
    for (auto _ : st) {
        // The account key is the same in every iteration, while the value is built from the rising
        // generation. Building the patch, with its hash and random id, is inside the measured
        // time.
        const Variant patch = {
            {"patch",
             {{"accounts", {{engine::sha256_hex("account 0"), bench_ledger::account(static_cast<int>(generation))}}}}},
            {"generation", generation},
            {"commit_id", engine::to_hex(engine::secure_random_bytes(16))}};
        if (service.call("/save", engine::to_json(patch)).status != 200) {
            st.SkipWithError("the patch was not answered");
            break;
        }
        ++generation;
    }
}
BENCHMARK(BM_StoragePatchOneAccount)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_StorageLoad(benchmark::State& st) {
    Service service;
    const Variant full = {
        {"data", bench_ledger::ledger(static_cast<int>(st.range(0)))}, {"generation", 0}, {"commit_id", "base"}};
    // One save before the loop fills the store, so the iterations only read.
    service.call("/save", engine::to_json(full));
    size_t bytes = 0;
    for (auto _ : st) {
        const engine::HttpResponse answer = service.call("/load");
        if (answer.status != 200) {
            st.SkipWithError("the load was not answered");
            break;
        }
        bytes = answer.body.size();
    }
    // Size of the last answer in units of 1000 bytes: 2500 bytes show as 2.5.
    st.counters["body_kB"] = static_cast<double>(bytes) / 1000.0;
}
BENCHMARK(BM_StorageLoad)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
