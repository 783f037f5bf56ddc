// The world ledger's hot path: the whole-ledger write (serialise, write, read back, back up, rename) of ledgers
// of 100 and 10000 accounts, the journal append an accepted request makes instead, and the deep copy a
// background write takes.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/bench_user_dir.h"
#include "bench/ledger_accounts.h"
#include "engine/core/crypto.h"
#include "engine/core/files.h"
#include "engine/core/variant.h"
#include "game/online/v9_world.h"
#include "game/online/v9_world_journal.h"

namespace {

using engine::Variant;

void fill(V9World& world, int accounts) {
    world.seed = 123456;
    world.accounts = Variant::object();
    for (int i = 0; i < accounts; ++i) {
        world.accounts[engine::sha256_hex("account " + std::to_string(i))] = bench_ledger::account(i);
    }
    for (int i = 0; i < accounts / 10 + 1; ++i) {
        world.structures["s" + std::to_string(i)] =
            Variant{{"id", "wall"}, {"era", 0}, {"pos", Variant::array({i * 2.0, 0.4, 3.0})}, {"owner", "legacy"}};
    }
}

void BM_PersistPersonalLedger(benchmark::State& st) {
    static BenchUserDir dir("ledger");
    V9World world;
    fill(world, static_cast<int>(st.range(0)));
    const std::filesystem::path file = V9World::ledger_path();
    for (auto _ : st) {
        benchmark::DoNotOptimize(V9World::write_personal_snapshot(file, world.ledger()));
    }
    const auto bytes = std::filesystem::file_size(file);
    st.counters["file_kB"] = static_cast<double>(bytes) / 1000.0;
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * bytes));
}
BENCHMARK(BM_PersistPersonalLedger)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

// One accepted request's durable write on the personal or test host: its world tables compared with the copy
// it took, its account's row encoded and appended to the journal with a sync. The journal is restarted at the
// size past which the host folds it into the snapshot in the background.
void BM_AppendRequestToJournal(benchmark::State& st) {
    static BenchUserDir dir("ledger");
    V9World world;
    fill(world, static_cast<int>(st.range(0)));
    const std::filesystem::path file = V9World::journal_path();
    std::filesystem::remove(file);
    const std::string id = engine::sha256_hex("account 7");
    const Variant structures_before = world.structures;
    int64_t revision = 0;
    for (auto _ : st) {
        benchmark::DoNotOptimize(structures_before == world.structures);
        world.accounts[id]["seq"] = ++revision;
        const Variant entry{
            {"epoch", 1}, {"rows", {{"accounts", {{id, world.accounts[id]}}}}}, {"set", {{"revision", revision}}}};
        benchmark::DoNotOptimize(v9_journal::append(file, entry));
        if (static_cast<int64_t>(std::filesystem::file_size(file)) > world.journal_rewrite_bytes) {
            std::filesystem::remove(file);
        }
    }
}
BENCHMARK(BM_AppendRequestToJournal)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

// The main thread's share of a background write: the copy of the live tables the worker gets.
void BM_LedgerDeepCopy(benchmark::State& st) {
    V9World world;
    fill(world, static_cast<int>(st.range(0)));
    for (auto _ : st) {
        Variant copy = world.ledger();
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_LedgerDeepCopy)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
