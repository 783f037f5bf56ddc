// The online economy's costs on a server's main loop: an activity counted on an account whose week already holds
// 256 tokens (the lookup and the eviction of the oldest), the daily rebuild of `ensure`, and the one-time
// hand-back of legacy listings at sign-in over markets of 1000 and 10 000 listings.
#include <string>

#include <benchmark/benchmark.h>

#include "engine/core/scene_tree.h"
#include "engine/core/variant.h"
#include "game/items/v38_economy.h"
#include "game/items/v47_market.h"

using engine::Variant;

namespace {

void BM_ActivityWithAFullWeek(benchmark::State& state) {
    engine::SceneTree tree;
    Variant account = Variant::object();
    for (int i = 0; i < 256; ++i) {
        V38Economy::activity(account, "trade", "p" + std::to_string(i));
    }
    int64_t token = 256;
    for (auto _ : state) {
        V38Economy::activity(account, "trade", "p" + std::to_string(token++));
    }
    state.counters["seen"] = static_cast<double>(account["v38_progress"]["seen"].size());
}
BENCHMARK(BM_ActivityWithAFullWeek);

void BM_EnsureOnANewDay(benchmark::State& state) {
    engine::SceneTree tree;
    Variant account = Variant::object();
    V38Economy::ensure(account);
    for (auto _ : state) {
        account["v38_progress"]["day"] = -1;
        V38Economy::ensure(account);
    }
}
BENCHMARK(BM_EnsureOnANewDay);

void BM_MigrateLegacyListings(benchmark::State& state) {
    const std::string owner(64, 'a');
    Variant market{{"serial", 0}, {"listings", Variant::object()}, {"log", Variant::array()}};
    for (int64_t i = 0; i < state.range(0); ++i) {
        // Ten of them are the account's own legacy listings.
        const bool own = i % (state.range(0) / 10) == 0;
        market["listings"]["l" + std::to_string(i)] = Variant{{"owner", own ? owner : "o" + std::to_string(i)},
                                                              {"kind", "resource"},
                                                              {"item", "metal"},
                                                              {"qty", 5},
                                                              {"v47", !own && i % 2 == 0},
                                                              {"price", 100}};
    }
    const Variant account{{"inventory", {{"metal", 20}}}};
    for (auto _ : state) {
        state.PauseTiming();
        Variant signing = account;
        Variant ledger = market;
        state.ResumeTiming();
        QNV47Market::migrate(signing, ledger, owner);
        benchmark::DoNotOptimize(ledger);
    }
}
BENCHMARK(BM_MigrateLegacyListings)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace
