// The equipment's per-hit costs, the local player's reduction and the server's protection sum over an account's
// worn set, and the catalogue's one build per process.
#include <string>

#include <benchmark/benchmark.h>

#include "bench/bench_user_dir.h"
#include "engine/core/scene_tree.h"
#include "engine/core/variant.h"
#include "game/core/game.h"
#include "game/items/v15_equipment.h"
#include "game/root/singletons.h"

using engine::Variant;
namespace E = QNV15Equipment;

namespace {

// A worn tier-4 Legendary set at level 3 in the record's gear keys.
void wear_legendary(Variant& record, E::Keys keys) {
    for (const std::string_view slot : E::SLOTS) {
        const std::string id = E::item_id(4, slot, "Legendary");
        record[std::string(keys.gear)][id] = 3;
        record[std::string(keys.equipped)][std::string(slot)] = id;
    }
}

void BM_ReductionGearMode(benchmark::State& st) {
    BenchUserDir dir{"equipment"};
    engine::SceneTree tree;
    singletons::add_all(tree);
    Game* game = tree.find<Game>();
    game->reset();
    wear_legendary(game->state, E::SOLO);
    game->state["v15_gear_mode"] = true;
    for (auto _ : st) {
        benchmark::DoNotOptimize(E::reduction(*game));
    }
}
BENCHMARK(BM_ReductionGearMode)->Unit(benchmark::kNanosecond);

void BM_AccountProtectionSum(benchmark::State& st) {
    Variant account = Variant::object();
    wear_legendary(account, E::ACCOUNT);
    for (auto _ : st) {
        benchmark::DoNotOptimize(E::account_reduction(account, false));
    }
}
BENCHMARK(BM_AccountProtectionSum)->Unit(benchmark::kNanosecond);

void BM_CatalogueBuild(benchmark::State& st) {
    for (auto _ : st) {
        Variant catalog = E::build_catalog();
        benchmark::DoNotOptimize(catalog);
    }
}
BENCHMARK(BM_CatalogueBuild)->Unit(benchmark::kMicrosecond);

} // namespace
