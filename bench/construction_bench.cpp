// Player construction among a full save of 220 rows: one preview update (run every frame in build mode) for a
// wall, a bed and a walkable module, and building all 220 rows as an era load does.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_user_dir.h"
#include "engine/core/scene_tree.h"
#include "game/core/game.h"
#include "game/core/records.h"
#include "game/core/singletons.h"
#include "game/world/world.h"

namespace {

constexpr int ROWS = 220;

// A started game on the title zone with 220 rows of foundations and walls in a 3 m grid around the player.
struct Site {
    BenchUserDir dir{"construction"};
    engine::SceneTree tree;
    Game* game = nullptr;
    QNWorld* world = nullptr;

    Site() {
        singletons::add_all(tree);
        game = tree.autoload<Game>();
        world = tree.root()->add_new<QNWorld>();
        game->started = true;
        game->state["era"] = 0;
        records::object_at(game->state, "inventory")["wood"] = 9999;
        records::object_at(game->state, "inventory")["stone"] = 9999;
        records::object_at(game->state, "inventory")["fiber"] = 9999;
        world->player->set_physics_process(false);
        world->player->set_global_position({5.0f, 0.0f, 10.0f});
    }

    static engine::Variant row(int i) {
        const float x = static_cast<float>((i % 15) * 3 - 21);
        const float z = static_cast<float>((i / 15) * 3 - 21);
        return engine::Variant{{"id", i % 2 == 0 ? "foundation" : "wall"},
                               {"era", 0},
                               {"pos", engine::from_vec3({x, 0.06f, z})},
                               {"rotation", i % 4},
                               {"uid", "build_" + std::to_string(i) + "_" + std::to_string(i)}};
    }
    void fill() {
        engine::Variant& rows = records::list_at(game->state, "structures");
        rows = engine::Variant::array();
        for (int i = 0; i < ROWS; ++i) {
            rows.push_back(row(i));
        }
    }
    void build_all() {
        for (const engine::Variant& r : records::list_at(game->state, "structures")) {
            world->add_structure(r);
        }
    }
    int recipe(const std::string& id) const {
        const engine::Variant& list = game->data["recipes"];
        for (size_t i = 0; i < list.size(); ++i) {
            if (engine::text_field(list[i], "id") == id) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
};

void update_ghost(benchmark::State& state, const std::string& id) {
    Site site;
    site.fill();
    site.build_all();
    site.world->recipe_index = site.recipe(id);
    if (site.world->recipe_index < 0) {
        state.SkipWithError("no recipe");
        return;
    }
    site.world->building = true;
    site.world->refresh_ghost();
    if (site.world->ghost.get() == nullptr) {
        state.SkipWithError("no preview");
        return;
    }
    float yaw = 0.0f;
    for (auto _ : state) {
        yaw += 0.01f; // the player turns, so the preview moves every frame
        site.world->player->yaw = yaw;
        site.world->update_ghost();
        benchmark::DoNotOptimize(site.world->build_valid);
    }
}

void BM_UpdateGhostWall(benchmark::State& state) {
    update_ghost(state, "wall");
}
void BM_UpdateGhostBed(benchmark::State& state) {
    update_ghost(state, "bed");
}
void BM_UpdateGhostModule(benchmark::State& state) {
    update_ghost(state, "castle5");
}

void BM_BuildSavedRows(benchmark::State& state) {
    Site site;
    site.fill();
    for (auto _ : state) {
        site.build_all();
        state.PauseTiming();
        for (StructureEntry& entry : site.world->structures) {
            if (entry.node) {
                entry.node->queue_free();
            }
        }
        site.world->structures.clear();
        site.world->interactables.clear();
        site.tree.step(0.0);
        state.ResumeTiming();
    }
    state.counters["rows"] = ROWS;
}

BENCHMARK(BM_UpdateGhostWall);
BENCHMARK(BM_UpdateGhostBed);
BENCHMARK(BM_UpdateGhostModule);
BENCHMARK(BM_BuildSavedRows)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
