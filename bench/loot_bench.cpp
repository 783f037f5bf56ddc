// The loot stores' per-frame and per-change costs: the drop pickup scan over an era's drops (none in reach, as
// on most frames) and the whole rebuild of the bag nodes after a change.
#include <string>

#include <benchmark/benchmark.h>

#include "bench/world_site.h"
#include "engine/core/scene_tree.h"
#include "engine/core/variant.h"
#include "game/core/game.h"
#include "game/player/player.h"
#include "game/root/singletons.h"
#include "game/world/world.h"

using engine::Variant;

namespace {

struct Site : WorldSite {
    Site() : WorldSite("loot") {
        game->state["era"] = 0;
        world->player->set_global_position({0.0f, 1.0f, 0.0f});
    }
};

void BM_PickupScan500Drops(benchmark::State& state) {
    Site site;
    Variant drops = Variant::array();
    for (int i = 0; i < 500; ++i) {
        // Spread over the map, a few of another era; none within reach of the player.
        drops.push_back(Variant{{"era", i % 10 == 0 ? 1 : 0},
                                {"item", "wood"},
                                {"amount", 1},
                                {"pos", {5.0 + (i % 25) * 8.0, 0.0, 5.0 + (i / 25) * 8.0}}});
    }
    site.game->state["drops"] = drops;
    for (auto _ : state) {
        site.world->pick_up_drops();
    }
    state.counters["drops"] = static_cast<double>(site.game->state["drops"].size());
}
BENCHMARK(BM_PickupScan500Drops);

void BM_RefreshLoot200Bags(benchmark::State& state) {
    Site site;
    const char* rarities[] = {"Common", "Rare", "Epic", "Legendary", "Mythic"};
    Variant loot = Variant::array();
    for (int i = 0; i < 200; ++i) {
        loot.push_back(Variant{{"id", "bag_" + std::to_string(i)},
                               {"era", 0},
                               {"pos", {(i % 20) * 3.0, 0.0, (i / 20) * 3.0}},
                               {"rarity", rarities[i % 5]},
                               {"name", "Raptor"},
                               {"items", {{"wood", 3}}},
                               {"gear", Variant::array()},
                               {"chest", i % 7 == 0}});
    }
    site.game->state["loot"] = loot;
    for (auto _ : state) {
        site.world->refresh_loot();
        state.PauseTiming();
        site.tree.step(0.0); // the replaced nodes go at the end of the frame
        state.ResumeTiming();
    }
    state.counters["bags"] = static_cast<double>(site.world->interactables.size());
}
BENCHMARK(BM_RefreshLoot200Bags)->Unit(benchmark::kMillisecond);

} // namespace
