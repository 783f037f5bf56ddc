// Construction among a full solo save's 220 rows: the preview's frame work (`update_ghost`, every frame in build
// mode) for a wall (the modular snap and rule), a bed (the ray down and the physics box) and a walkable module
// (its ground sampling), the modular snap and rule alone, and building the 220 rows as an era load does.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/world_site.h"
#include "engine/core/scene_tree.h"
#include "engine/core/variant.h"
#include "engine/scene3d/node3d.h"
#include "game/core/game.h"
#include "game/player/player.h"
#include "game/root/singletons.h"
#include "game/world/v16_building.h"
#include "game/world/world.h"

namespace {

using engine::Variant;

constexpr int ROWS = 220;
// The houses stand in the flat open ground east of the start, the player at their west edge.
constexpr glm::vec3 SITE{6.0f, 0.06f, 9.0f};

// Houses of one foundation and its four walls on a 3 m grid, then furniture, to ROWS rows in all.
std::vector<Variant> save_rows() {
    std::vector<Variant> rows;
    const auto add = [&](const std::string& id, const glm::vec3& pos, int rotation) {
        char uid[32];
        std::snprintf(uid, sizeof uid, "build_1_%zu", rows.size());
        rows.push_back(Variant{{"uid", uid},
                               {"id", id},
                               {"era", 0},
                               {"pos", engine::from_vec3(pos)},
                               {"rotation", rotation},
                               {"hp", 300.0},
                               {"max_hp", 300.0},
                               {"v29_height", true}});
    };
    for (int cell = 0; static_cast<int>(rows.size()) + 5 <= ROWS; ++cell) {
        const glm::vec3 base =
            SITE + glm::vec3(3.0f * static_cast<float>(cell % 8), 0.0f, 3.0f * static_cast<float>(cell / 8) - 12.0f);
        add("foundation", base, 0);
        const glm::vec3 floor = base + glm::vec3(0.0f, 0.24f, 0.0f);
        add("wall", floor + glm::vec3(0.0f, 0.0f, 1.5f), 0);
        add("wall", floor + glm::vec3(0.0f, 0.0f, -1.5f), 2);
        add("wall", floor + glm::vec3(1.5f, 0.0f, 0.0f), 1);
        add("wall", floor + glm::vec3(-1.5f, 0.0f, 0.0f), 3);
    }
    while (static_cast<int>(rows.size()) < ROWS) {
        add("chest", SITE + glm::vec3(0.0f, 0.24f, 0.0f), 0);
    }
    return rows;
}

// A solo game on the world root's own zone, its save holding the rows of era 0.
struct Site : WorldSite {
    std::vector<Variant> rows = save_rows();

    Site() : WorldSite("construction") {
        game->state["era"] = 0;
        game->state["structures"] = Variant::array();
        for (const Variant& row : rows) {
            game->state["structures"].push_back(row);
        }
        // Enough of everything that every preview is affordable.
        for (const char* item : {"wood", "stone", "metal", "fiber", "crystal"}) {
            game->state["inventory"][item] = 999;
        }
        world->player->set_physics_process(false);
        world->player->set_global_position(SITE + glm::vec3(-6.0f, 0.0f, 0.0f));
    }

    void clear_structures() {
        for (StructureEntry& entry : world->structures) {
            if (engine::Node3D* node = entry.node.get(); node != nullptr && node->get_parent() != nullptr) {
                node->get_parent()->remove_child(node);
            }
        }
        world->structures.clear();
    }
    void build_rows() {
        for (Variant& row : game->state["structures"]) {
            world->add_structure(row);
        }
    }
    // Build mode on with the recipe of that id; false when the game data has none.
    bool preview(const std::string& id) {
        const Variant& recipes = engine::field(game->data, "recipes");
        for (size_t k = 0; k < recipes.size(); ++k) {
            if (engine::text_field(recipes[k], "id") == id) {
                world->building = true;
                world->select_recipe(static_cast<int64_t>(k));
                world->refresh_ghost();
                return true;
            }
        }
        return false;
    }
};

Site& site() {
    static Site instance;
    return instance;
}

void BM_UpdateGhostAmongFullSave(benchmark::State& state, const std::string& id) {
    Site& s = site();
    s.clear_structures();
    s.build_rows();
    if (!s.preview(id)) {
        state.SkipWithError("the game data has no recipe of that id");
        return;
    }
    for (auto _ : state) {
        s.world->update_ghost();
        benchmark::DoNotOptimize(s.world->build_position);
    }
    s.world->building = false;
}
BENCHMARK_CAPTURE(BM_UpdateGhostAmongFullSave, wall, std::string("wall"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_UpdateGhostAmongFullSave, bed, std::string("bed"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_UpdateGhostAmongFullSave, module, std::string("castle5"))->Unit(benchmark::kMicrosecond);

// The modular part of a wall's preview alone: the snap over the placed floors and the rule on its answer.
void BM_SnapAndRuleWall(benchmark::State& state) {
    Site& s = site();
    s.clear_structures();
    s.build_rows();
    const glm::vec3 aim = SITE + glm::vec3(4.0f, 0.0f, 0.7f);
    for (auto _ : state) {
        const glm::vec3 at = QNV16Building::snap(*s.world, "wall", aim, 1);
        benchmark::DoNotOptimize(QNV16Building::valid(*s.world, "wall", at, 1));
    }
}
BENCHMARK(BM_SnapAndRuleWall)->Unit(benchmark::kMicrosecond);

// The era load's share of construction: every row of the save built with its colliders and interactions.
void BM_BuildFullSaveRows(benchmark::State& state) {
    Site& s = site();
    for (auto _ : state) {
        state.PauseTiming();
        s.clear_structures();
        state.ResumeTiming();
        s.build_rows();
        benchmark::DoNotOptimize(s.world->structures.size());
    }
}
BENCHMARK(BM_BuildFullSaveRows)->Unit(benchmark::kMillisecond);

} // namespace
