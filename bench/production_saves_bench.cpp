// Production saves through V45Production against the storage service on a loopback port: critical and
// background saves of ledgers of 100 and 10000 accounts with one account changed each time, plain (the whole
// ledger) and central (a patch), and the main-loop time a background save takes before its thread runs.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include <unistd.h>

#include "bench/ledger_accounts.h"
#include "engine/core/crypto.h"
#include "engine/core/scene_tree.h"
#include "game/server_ops/v45_production.h"
#include "services/storage/storage_service.h"

namespace {

using engine::Variant;

const std::string TOKEN = "bench-token";

// The service over a private database, and a production service pointed at it with the ledger loaded.
class Server {
public:
    Server(int accounts, bool central) : dir_(make_dir()), data_(bench_ledger::ledger(accounts)) {
        ::setenv("VMN_STORAGE_TOKEN", TOKEN.c_str(), 1);
        store_.open(dir_ / "storage.sqlite3");
        service_ = std::make_unique<storage::StorageService>(store_, TOKEN);
        if (service_->bind(0)) {
            thread_ = std::thread([this] { service_->serve(); });
        }
        production.production = true;
        production.config = Variant{{"storage_port", service_->port()}};
        if (central) {
            production.config["storage_backend"] = "central";
        }
        production.connect_storage();
        ok_ = production.storage_ready() && production.persist(data_) && !production.load_ledger().is_null();
    }
    ~Server() {
        production.finish_background_save(true);
        production.stopping = true;
        service_->stop();
        if (thread_.joinable()) {
            thread_.join();
        }
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    bool ok() const { return ok_; }
    // The ledger with its first account changed once more.
    const Variant& changed() {
        data_["accounts"][engine::sha256_hex("account 0")]["coins"] = ++changes_;
        return data_;
    }

    V45Production production;

private:
    static std::filesystem::path make_dir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quarnel-bench-saves-XXXXXX").string();
        return ::mkdtemp(pattern.data()) != nullptr ? std::filesystem::path(pattern) : std::filesystem::path();
    }

    std::filesystem::path dir_;
    Variant data_;
    storage::StorageStore store_;
    std::unique_ptr<storage::StorageService> service_;
    std::thread thread_;
    int64_t changes_ = 0;
    bool ok_ = false;
};

void BM_ProductionCriticalSave(benchmark::State& st) {
    Server server(static_cast<int>(st.range(0)), st.range(1) != 0);
    if (!server.ok()) {
        st.SkipWithError("the service did not take the first save");
        return;
    }
    for (auto _ : st) {
        if (!server.production.persist(server.changed())) {
            st.SkipWithError("a save failed");
            break;
        }
    }
}
BENCHMARK(BM_ProductionCriticalSave)
    ->ArgsProduct({{100, 10000}, {0, 1}})
    ->ArgNames({"accounts", "central"})
    ->Unit(benchmark::kMillisecond);

// The whole background save, from the start to its collection.
void BM_ProductionBackgroundSave(benchmark::State& st) {
    Server server(static_cast<int>(st.range(0)), st.range(1) != 0);
    if (!server.ok()) {
        st.SkipWithError("the service did not take the first save");
        return;
    }
    for (auto _ : st) {
        if (!server.production.persist_background(server.changed(), 0) ||
            !server.production.finish_background_save(true)) {
            st.SkipWithError("a save failed");
            break;
        }
    }
}
BENCHMARK(BM_ProductionBackgroundSave)
    ->ArgsProduct({{100, 10000}, {0, 1}})
    ->ArgNames({"accounts", "central"})
    ->Unit(benchmark::kMillisecond);

// What the main loop pays to start a background save (the copy and the thread), not the save itself.
void BM_ProductionBackgroundStartOnTheMainLoop(benchmark::State& st) {
    Server server(static_cast<int>(st.range(0)), false);
    if (!server.ok()) {
        st.SkipWithError("the service did not take the first save");
        return;
    }
    for (auto _ : st) {
        const Variant& snapshot = server.changed();
        server.production.persist_background(snapshot, 0);
        st.PauseTiming();
        server.production.finish_background_save(true);
        st.ResumeTiming();
    }
}
BENCHMARK(BM_ProductionBackgroundStartOnTheMainLoop)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
