// The solo save of a late game: writing it and loading it back, with hundreds of buildings, a full
// inventory, most of every era's map explored and a long list of defeated creatures; and what a gather
// press costs the frame beside a synchronous save.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

#include "bench/bench_user_dir.h"
#include "bench/world_site.h"
#include "engine/core/files.h"
#include "engine/core/scene_tree.h"
#include "engine/core/threads.h"
#include "engine/core/variant.h"
#include "game/core/game.h"
#include "game/player/player.h"
#include "game/root/singletons.h"
#include "game/world/world.h"

namespace {

using engine::Variant;

constexpr int STRUCTURES = 400;
constexpr int ERAS = 6;
constexpr int EXPLORED_PER_ERA = 3000; // of 85 x 82 cells
constexpr int DEAD = 2000;

void fill_late_game(Game& game) {
    game.reset();
    Variant& s = game.state;
    s["level"] = 60;
    s["xp"] = 250000;
    s["coins"] = 987654;
    s["era"] = 3;
    s["stage"] = 9;
    s["position"] = Variant::array({112.5, 4.25, -87.75});
    for (const auto& [id, name] : game.data["items"].items()) {
        s["inventory"][id] = 9999;
    }
    // Placed pieces of every era as the building rules record them; every fourth one is a chest with contents.
    Variant structures = Variant::array();
    Variant& storage = s["storage"];
    for (int i = 0; i < STRUCTURES; ++i) {
        const std::string uid = "build_" + std::to_string(1000 + 37 * i) + "_" + std::to_string(i);
        const bool chest = i % 4 == 0;
        structures.push_back(Variant{{"uid", uid},
                                     {"id", chest ? "chest" : (i % 4 == 1 ? "wall" : "foundation")},
                                     {"era", i % ERAS},
                                     {"pos", Variant::array({-200.0 + i * 3.0, 1.5 + (i % 7) * 2.65, 150.0 - i * 1.5})},
                                     {"rotation", i % 4},
                                     {"cost", Variant{{"wood", 4}, {"stone", 2}}},
                                     {"hp", 300.0 - (i % 50)},
                                     {"max_hp", 300.0},
                                     {"v29_height", true}});
        if (chest) {
            storage[uid] = Variant{{"wood", i}, {"stone", 2 * i}, {"metal", 17}, {"food", 5}};
        }
    }
    s["structures"] = structures;
    Variant explored = Variant::object();
    for (int era = 0; era < ERAS; ++era) {
        Variant cells = Variant::array();
        for (int i = 0; i < EXPLORED_PER_ERA; ++i) {
            cells.push_back((i * 2 + era) % (85 * 82));
        }
        explored[std::to_string(era)] = cells;
    }
    s["explored"] = explored;
    Variant dead = Variant::array();
    for (int i = 0; i < DEAD; ++i) {
        dead.push_back("e" + std::to_string(i % ERAS) + "_creature_" + std::to_string(i));
    }
    s["dead"] = dead;
    s["visited"] = Variant::array({0, 3, 1, 5, 4, 2});
    game.started = true;
}

struct LateGame {
    BenchUserDir dir{"save"};
    engine::SceneTree tree;
    Game* game = nullptr;
    LateGame() {
        singletons::add_all(tree);
        game = tree.find<Game>();
        fill_late_game(*game);
    }
};

void BM_SaveGameLate(benchmark::State& st) {
    LateGame late;
    for (auto _ : st) {
        if (!late.game->save_game(false)) {
            st.SkipWithError("save_game failed");
            break;
        }
    }
    st.counters["file_kB"] = static_cast<double>(std::filesystem::file_size(engine::user_path(Game::SAVE))) / 1000.0;
}
BENCHMARK(BM_SaveGameLate)->Unit(benchmark::kMillisecond);

// The main thread's share of the tick's autosave of the same game: the serialising and, once the worker has
// written the files, its outcome applied. The worker's own time is left out.
void BM_AutosaveMainThread(benchmark::State& st) {
    using Clock = std::chrono::steady_clock;
    LateGame late;
    engine::MainQueue& queue = late.tree.main_queue();
    for (auto _ : st) {
        const auto start = Clock::now();
        late.game->autosave();
        auto main_share = Clock::now() - start;
        while (queue.pending() == 0) {
            std::this_thread::yield();
        }
        const auto posted = Clock::now();
        queue.drain();
        main_share += Clock::now() - posted;
        if (late.game->autosave_running()) {
            st.SkipWithError("the autosave did not finish");
            break;
        }
        st.SetIterationTime(std::chrono::duration<double>(main_share).count());
    }
}
BENCHMARK(BM_AutosaveMainThread)->Unit(benchmark::kMillisecond)->UseManualTime();

// A gather press beside a resource in the same late game, on a world root, next to a synchronous save of that
// game in the same run: the press's main-thread time is the figure, the save's time and the ratio are counters.
// The press writes nothing; the tick's autosave keeps what it gathered.
void BM_GatherPressAgainstSave(benchmark::State& st) {
    using Clock = std::chrono::steady_clock;
    WorldSite site("gather");
    fill_late_game(*site.game);
    QNWorld& world = *site.world;
    world.player->set_physics_process(false);
    world.player->set_global_position({0.0f, 1.0f, 0.0f});
    world.resource("bench_rock", "stone", {0.0f, 1.0f, 1.5f}, 6, 1000000);
    world.find_nearest();
    double press_s = 0.0;
    double save_s = 0.0;
    for (auto _ : st) {
        const auto pressed = Clock::now();
        world.interact();
        const auto gathered = Clock::now();
        if (!site.game->save_game(false)) {
            st.SkipWithError("save_game failed");
            break;
        }
        const auto saved = Clock::now();
        press_s += std::chrono::duration<double>(gathered - pressed).count();
        save_s += std::chrono::duration<double>(saved - gathered).count();
        st.SetIterationTime(std::chrono::duration<double>(gathered - pressed).count());
    }
    const double presses = static_cast<double>(st.iterations());
    st.counters["press_us"] = presses > 0.0 ? 1e6 * press_s / presses : 0.0;
    st.counters["sync_save_ms"] = presses > 0.0 ? 1e3 * save_s / presses : 0.0;
    st.counters["press_per_save"] = save_s > 0.0 ? press_s / save_s : 0.0;
}
// A fixed count: the manual time counts only the presses, which would take thousands of saves to fill a run.
BENCHMARK(BM_GatherPressAgainstSave)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(40);

void BM_LoadGameLate(benchmark::State& st) {
    LateGame late;
    if (!late.game->save_game(false)) {
        st.SkipWithError("save_game failed");
        return;
    }
    for (auto _ : st) {
        if (!late.game->load_game()) {
            st.SkipWithError("load_game failed");
            break;
        }
        benchmark::DoNotOptimize(late.game->state);
    }
    st.counters["file_kB"] = static_cast<double>(std::filesystem::file_size(engine::user_path(Game::SAVE))) / 1000.0;
}
BENCHMARK(BM_LoadGameLate)->Unit(benchmark::kMillisecond);

} // namespace
