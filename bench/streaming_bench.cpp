// Scenery streaming and building level of detail inside a headless era load: the streaming set-up's time and
// the bytes of cache files it wrote (against the 3 s an era load aims at), the resident scenery per profile,
// the longest frame walking across the era; and the cost of restoring one sector and one building detail.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "bench/bench_user_dir.h"
#include "bench/world_start.h"
#include "engine/core/scene_tree.h"
#include "engine/core/task.h"
#include "engine/packed/packed_scene.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "game/core/game.h"
#include "game/geometry/v151_performance.h"
#include "game/geometry/v26_streaming.h"
#include "game/geometry/v53_building_lod.h"
#include "game/geometry/v54_stream_budget.h"
#include "game/geometry/visual.h"
#include "game/player/player.h"
#include "game/root/singletons.h"
#include "game/world/v47_rifts.h"
#include "game/world/world.h"

namespace {

using Clock = std::chrono::steady_clock;
// Divides the set-up time for the share counter, so 1500 ms of set-up reads 0.5. It is an aim to
// compare with, and a slower load still reports its figures.
constexpr double LOAD_AIM_MS = 3000.0;

double ms_since(Clock::time_point from) {
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

// Turns the load's returned bool into a value the caller can poll. The optional stays empty until
// the load ends, which keeps "still running" apart from "ended with false". It is held by
// reference, so the caller's variable has to live until the coroutine has ended.
engine::Task<void> run_load(QNWorld& w, int era, int64_t ticket, std::optional<bool>& result) {
    result = co_await w.load_era(era, ticket);
}

// The task is taken by value, so this coroutine's own frame keeps the moved work alive while
// frames are stepped. The result stays a reference to the caller's optional.
engine::Task<void> run_setup(engine::Task<bool> work, std::optional<bool>& result) {
    result = co_await std::move(work);
}

// Counts the files directly in the directory and does not go into subdirectories. A directory that
// cannot be opened gives 0, and an error while advancing ends the loop with the sum so far.
uint64_t bytes_in(const std::filesystem::path& dir) {
    uint64_t n = 0;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(dir, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
        n += it->is_regular_file() ? it->file_size() : 0;
    }
    return n;
}

// What one call of measure found. When the load fails only the two times are filled in and the
// rest keep their zeros, so loaded has to be checked before the other figures are used.
struct LoadFigures {
    bool loaded = false;
    double load_ms = 0.0;
    double setup_ms = 0.0;
    double bytes = 0.0;
    double sectors = 0.0;
    double stored_nodes = 0.0;
    // Indexed by profile number, the same index that picks the profile's name for the counter.
    double resident[QNV151Performance::COUNT] = {};
    double longest_walk_ms = 0.0;
};

// Settles the streaming at the tree's profile: refreshes, then frames until nothing waits.
void settle(engine::SceneTree& tree, QNV26Streaming& streaming) {
    streaming.refresh();
    // The cap of 600 frames is ten seconds of tree time, so a queue that never empties ends the
    // wait instead of hanging the benchmark.
    for (int i = 0; i < 600 && !streaming.pending.empty(); ++i) {
        tree.step(1.0 / 60.0);
        streaming.pump();
    }
}

// Each call builds its own tree and world, so no nodes of the previous era are resident when the
// next one is measured.
LoadFigures measure(int era) {
    engine::SceneTreeOptions options;
    options.headless = true;
    engine::SceneTree tree(std::move(options));
    engine::SceneTree::Scope scope(tree);
    singletons::add_all(tree);
    auto* world = tree.root()->add_new<QNWorld>();
    begin_transfer(tree, era);
    auto* rifts = tree.find<V47Rifts>();

    LoadFigures f;
    std::optional<bool> result;
    const auto start = Clock::now();
    engine::spawn(tree, world, run_load(*world, era, 1, result));
    // The load advances only as frames are stepped. If the cap is reached first, the result is
    // still empty and counts as a failed load below.
    for (size_t frame = 0; frame < 100000 && !result; ++frame) {
        // Read before the step, since the step itself may move the load on to another phase. A
        // frame's time goes to the phase it began in.
        const bool streaming_step = rifts->phase == QNV26Streaming::LABEL;
        const auto frame_start = Clock::now();
        tree.step(1.0 / 60.0);
        if (streaming_step) {
            // The whole frame is added, so anything else the tree does while the streaming phase
            // is on counts as set-up time too.
            f.setup_ms += ms_since(frame_start);
        }
    }
    f.load_ms = ms_since(start);
    auto* streaming = dynamic_cast<QNV26Streaming*>(world->v26_stream.get());
    // The cast gives null when the world holds no stream or one of another type, and the load then
    // counts as failed even if its own result was true.
    f.loaded = result.value_or(false) && streaming != nullptr && world->player;
    if (!f.loaded) {
        return f;
    }
    rifts->transition_in_progress = false;
    f.bytes = static_cast<double>(bytes_in(tree.service<QNV54StreamBudgetState>().directory));
    const engine::Variant stats = streaming->stats();
    f.sectors = engine::to_float(stats["total_sectors"]);
    f.stored_nodes = engine::to_float(stats["total_mesh_nodes"]);
    // Each profile is settled before its nodes are counted. Read straight after the switch, the
    // number would still reflect the profile before it and whatever was waiting.
    for (int p = 0; p < QNV151Performance::COUNT; ++p) {
        QNV151Performance::set_current(tree, p);
        settle(tree, *streaming);
        f.resident[p] = static_cast<double>(streaming->loaded_nodes);
    }
    // The loop above ends on the last profile, so the walk needs its own profile set and settled
    // first. Otherwise its opening frames would also carry the cost of the switch.
    QNV151Performance::set_current(tree, QNV151Performance::BALANCED);
    settle(tree, *streaming);
    // Walking 300 m east through the start at 6 m/s, the player's own frame work off.
    world->player->set_physics_process(false);
    world->player->set_process(false);
    // The walk covers 3000 steps of 0.1 m, so starting 150 m to the west puts step 1500 exactly on
    // the player's starting place.
    const glm::vec3 from = world->player->global_position() - glm::vec3(150.0f, 0.0f, 0.0f);
    for (int i = 0; i < 3000; ++i) {
        // Worked out from the step number rather than added to the last position, so rounding does
        // not build up. The height stays that of the start, whatever the ground does.
        world->player->set_global_position(from + glm::vec3(0.1f * static_cast<float>(i), 0.0f, 0.0f));
        const auto frame_start = Clock::now();
        tree.step(1.0 / 60.0);
        // The maximum is kept rather than a mean, so one long frame among 3000 still shows.
        f.longest_walk_ms = std::max(f.longest_walk_ms, ms_since(frame_start));
    }
    return f;
}

void BM_StreamingInEraLoad(benchmark::State& state) {
    static BenchUserDir user_dir{"streaming"};
    const int era = static_cast<int>(state.range(0));
    LoadFigures f;
    for (auto _ : state) {
        f = measure(era);
        if (!f.loaded) {
            state.SkipWithError("the era did not load with its streaming");
            return;
        }
    }
    state.counters["setup_ms"] = f.setup_ms;
    state.counters["setup_share_of_3s"] = f.setup_ms / LOAD_AIM_MS;
    state.counters["load_ms"] = f.load_ms;
    state.counters["bytes_written"] = f.bytes;
    state.counters["sectors"] = f.sectors;
    state.counters["stored_nodes"] = f.stored_nodes;
    for (int p = 0; p < QNV151Performance::COUNT; ++p) {
        state.counters[std::string("resident_") + QNV151Performance::NAMES.at(static_cast<size_t>(p))] = f.resident[p];
    }
    state.counters["longest_walk_frame_ms"] = f.longest_walk_ms;
}
// Registers eras 0 to 5 as separate runs. The single iteration keeps the library from repeating a
// whole era load to reach its minimum running time.
BENCHMARK(BM_StreamingInEraLoad)->DenseRange(0, 5, 1)->Iterations(1)->Unit(benchmark::kMillisecond);

// A headless tree with an idle world root, its own zone and a player far away.
struct Site {
    std::unique_ptr<engine::SceneTree> tree;
    QNWorld* world = nullptr;
    engine::Node3D* zone = nullptr;

    // The scope opened here closes with the constructor, so code that uses the site afterwards
    // opens one of its own.
    Site() {
        engine::SceneTreeOptions options;
        options.headless = true;
        tree = std::make_unique<engine::SceneTree>(std::move(options));
        engine::SceneTree::Scope scope(*tree);
        singletons::add_all(*tree);
        tree->find<Game>()->started = false;
        world = tree->root()->add_new<QNWorld>();
        zone = world->add_new<engine::Node3D>("BenchZone");
        world->zone = zone;
        if (!world->player) {
            world->player = zone->add_new<QNPlayer>();
        }
        // Far from the boxes the benchmarks place near the origin, so the player's distance gives
        // no cause to bring them in before a benchmark asks.
        world->player->set_global_position({5000.0f, 0.0f, 5000.0f});
    }
    // Steps frames until the work reports, at most 100. Work that has not ended by then gives
    // false, just like work that failed.
    bool finish(engine::Task<bool> work) {
        std::optional<bool> done;
        engine::SceneTree::Scope scope(*tree);
        engine::spawn(*tree, world, run_setup(std::move(work), done));
        for (int i = 0; i < 100 && !done; ++i) {
            tree->step(1.0 / 60.0);
        }
        return done.value_or(false);
    }
};

// One sector of 40 batches (the boxes of a small block), read from its file and put back in the zone.
void BM_RestoreOneSector(benchmark::State& state) {
    static BenchUserDir user_dir{"streaming-sector"};
    Site site;
    engine::SceneTree::Scope scope(*site.tree);
    // The boxes run from x 2.0 to 29.3 along z 5, and all of them have to land in one sector for
    // the check after the set-up to pass.
    for (int i = 0; i < 40; ++i) {
        auto* mesh = QNVisual::box(site.zone, {2.0f + 0.7f * static_cast<float>(i), 1.0f, 5.0f}, {0.6f, 2.0f, 0.6f},
                                   engine::Color::hex("8a8478"));
        mesh->set_meta(QNV26Streaming::STREAMED, true);
        mesh->visibility_range_end = 150.0f;
    }
    auto* streaming = site.zone->add_new<QNV26Streaming>();
    if (!site.finish(streaming->setup(*site.world)) || streaming->sectors.size() != 1) {
        state.SkipWithError("the sector was not stored");
        return;
    }
    // These refer into the sector table itself. The loop empties only the resident table, so they
    // stay valid from pass to pass.
    const auto& [cell, stored] = *streaming->sectors.begin();
    for (auto _ : state) {
        std::shared_ptr<const engine::PackedScene> scene;
        engine::PackedScene::read_file(stored.path, scene, true);
        streaming->restore(cell, *scene);
        state.PauseTiming();
        // Undone by hand and untimed, so each pass restores into an empty zone. The node is looked
        // up through the resident table, so it has to leave the zone before that table is cleared.
        site.zone->remove_child(streaming->resident.at(cell).get());
        streaming->resident.clear();
        streaming->loaded_nodes = 0;
        state.ResumeTiming();
    }
    state.counters["meshes"] = stored.meshes;
}
BENCHMARK(BM_RestoreOneSector)->Unit(benchmark::kMicrosecond);

// A building of 48 details restored: the read of its file, then the details a frame at a time, per detail.
void BM_RestoreOneDetail(benchmark::State& state) {
    static BenchUserDir user_dir{"streaming-detail"};
    Site site;
    engine::SceneTree::Scope scope(*site.tree);
    auto* house = site.zone->add_new<engine::Node3D>("BenchHouse");
    // A wall of 8 columns by 6 rows: detail 47 stands at x 7 and y 6, as 47 % 8 is 7 and 47 / 8 is
    // 5.
    for (int i = 0; i < 48; ++i) {
        QNVisual::box(house, {static_cast<float>(i % 8), 1.0f + static_cast<float>(i / 8), 0.0f}, {0.9f, 0.9f, 0.3f},
                      engine::Color::hex(i % 2 == 0 ? "c8b89a" : "9a3b2a"));
    }
    auto* lod = house->add_new<QNV53BuildingLOD>();
    if (!site.finish(lod->setup(*site.world, *house)) || lod->detail_count != 48) {
        state.SkipWithError("the building was not stored");
        return;
    }
    int64_t details = 0;
    for (auto _ : state) {
        // Coming near and refreshing starts the restore, and the stepped frames then carry the
        // cursor up to the detail count. The file's read and every frame's tree step are therefore
        // in the measured time.
        site.world->player->set_global_position({0.0f, 1.0f, 3.0f});
        lod->refresh();
        for (int i = 0; i < 100 && lod->cursor < lod->detail_count; ++i) {
            site.tree->step(1.0 / 60.0);
        }
        // Adds what the cursor reached rather than a fixed 48, so a pass stopped by the frame cap
        // counts only the details it got to.
        details += lod->cursor;
        state.PauseTiming();
        // Sends the player away again, untimed, so that the next pass has the details to restore
        // once more.
        site.world->player->set_global_position({5000.0f, 0.0f, 5000.0f});
        lod->refresh();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(details);
}
BENCHMARK(BM_RestoreOneDetail)->Unit(benchmark::kMicrosecond);

} // namespace
