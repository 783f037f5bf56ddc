// The storey kit at the sizes the game meets: the server's check of a sent stair, full roof and wall against a
// ledger of 240 rows (each build request runs it), the refresh of the upper floors' openings among a full
// solo save's 220 rows (run after every placement and removal), and building the four-storey tower module,
// its node and collider counts reported as counters.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/world_site.h"
#include "engine/core/scene_tree.h"
#include "engine/core/variant.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/node3d.h"
#include "game/core/game.h"
#include "game/geometry/v11_buildings.h"
#include "game/player/player.h"
#include "game/root/singletons.h"
#include "game/world/terrain_state.h"
#include "game/world/v18_catalog.h"
#include "game/world/v21_building.h"
#include "game/world/world.h"

namespace {

using engine::Variant;

// Foundations stand at y 0 in the ledger, so its ground storey walks at 0.24.
constexpr double SURFACE = 0.24;
constexpr int LEDGER_ROWS = 240;
constexpr int SAVE_ROWS = 220;

Variant ledger_row(const std::string& id, double x, double y, double z, int rotation = 0) {
    return Variant{{"id", id}, {"era", 0}, {"pos", Variant::array({x, y, z})}, {"rotation", rotation}};
}

// A server's ledger (uid -> row): a 2 x 3 house with walls at its corners for the roof, a foundation with an
// upper floor ahead of it for the stair, then one-cell houses with their four walls to LEDGER_ROWS rows.
struct Ledger {
    Variant rows = Variant::object();
    int next = 0;

    void add(Variant row) {
        char uid[32];
        std::snprintf(uid, sizeof uid, "build_1_%d", next++);
        row["uid"] = uid;
        rows[uid] = std::move(row);
    }

    Ledger() {
        for (int i = 0; i < 2; ++i) {
            for (int j = 0; j < 3; ++j) {
                add(ledger_row("foundation", 3.0 * i, 0.0, 3.0 * j));
            }
        }
        for (const double x : {0.0, 3.0}) {
            add(ledger_row("wall", x, SURFACE, -1.5));
            add(ledger_row("wall", x, SURFACE, 7.5));
        }
        add(ledger_row("foundation", -30.0, 0.0, 0.0));
        add(ledger_row("floor_upper", -30.0, SURFACE, -3.0));
        for (int cell = 0; next + 5 <= LEDGER_ROWS; ++cell) {
            const double x = 20.0 + 3.0 * (cell % 8);
            const double z = -30.0 + 3.0 * (cell / 8);
            add(ledger_row("foundation", x, 0.0, z));
            add(ledger_row("wall", x, SURFACE, z + 1.5, 0));
            add(ledger_row("wall", x, SURFACE, z - 1.5, 2));
            add(ledger_row("wall", x + 1.5, SURFACE, z, 1));
            add(ledger_row("wall", x - 1.5, SURFACE, z, 3));
        }
        while (next < LEDGER_ROWS) {
            add(ledger_row("lamp", 20.0, SURFACE, -34.0));
        }
    }
};

const Ledger& ledger() {
    static const Ledger instance;
    return instance;
}

// A sent row the server checks, and whether the rules should let it stand.
struct Asked {
    Variant row;
    bool valid;
};

Asked asked(const std::string& what) {
    const Ledger& l = ledger();
    if (what == "stair") {
        return {ledger_row("stairs_upper", -30.0, SURFACE, 0.0), true};
    }
    if (what == "roof") {
        return {QNV21Building::roof_plan(l.rows, 0, glm::dvec3(1.5, 0.0, 3.0)), true};
    }
    return {ledger_row("wall", 50.0, SURFACE, 50.0, 1), true};
}

void BM_ValidateAgainstLedger(benchmark::State& state, const std::string& what) {
    const Ledger& l = ledger();
    const Asked a = asked(what);
    if (QNV21Building::validate(a.row, l.rows) != a.valid) {
        state.SkipWithError("the sent row is not judged as the ledger was laid out for");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(QNV21Building::validate(a.row, l.rows));
    }
    state.counters["rows"] = static_cast<double>(l.rows.size());
}
BENCHMARK_CAPTURE(BM_ValidateAgainstLedger, stair, std::string("stair"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ValidateAgainstLedger, full_roof, std::string("roof"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ValidateAgainstLedger, wall, std::string("wall"))->Unit(benchmark::kMicrosecond);

// A full solo save on the world root's own zone: two-storey cells (a foundation and the upper floor over it,
// a wall), every third with a stair up through its upper floor, to SAVE_ROWS rows.
struct Site : WorldSite {

    static std::vector<Variant> save_rows() {
        // The flat open ground east of the start.
        const double x0 = 6.0;
        const double y0 = 0.06;
        const double z0 = -3.0;
        std::vector<Variant> rows;
        const auto add = [&](const std::string& id, double x, double y, double z, int rotation) {
            Variant row = ledger_row(id, x, y, z, rotation);
            char uid[32];
            std::snprintf(uid, sizeof uid, "build_1_%zu", rows.size());
            row["uid"] = uid;
            row["v29_height"] = true;
            rows.push_back(std::move(row));
        };
        for (int cell = 0; static_cast<int>(rows.size()) + 4 <= SAVE_ROWS; ++cell) {
            const double x = x0 + 3.0 * (cell % 8);
            const double z = z0 + 3.0 * (cell / 8);
            add("foundation", x, y0, z, 0);
            add("floor_upper", x, y0 + SURFACE, z, 0);
            add("wall", x, y0 + SURFACE, z + 1.5, 0);
            if (cell % 3 == 0) {
                add("stairs_upper", x, y0 + SURFACE, z, 0);
            }
        }
        while (static_cast<int>(rows.size()) < SAVE_ROWS) {
            add("chest", x0, y0 + SURFACE, z0 - 4.0, 0);
        }
        return rows;
    }

    Site() : WorldSite("storeys") {
        world->player->set_physics_process(false);
        game->state["era"] = 0;
        game->state["structures"] = Variant::array();
        for (const Variant& row : save_rows()) {
            game->state["structures"].push_back(row);
        }
        for (Variant& row : game->state["structures"]) {
            world->add_structure(row);
        }
        QNV21Building::refresh_floors(*world);
    }

    // The upper floors that show at least one opening.
    int open_floors() const {
        int count = 0;
        for (const StructureEntry& entry : world->structures) {
            engine::Node3D* node = entry.node.get();
            if (node != nullptr && node->has_meta("v21_holes") &&
                engine::to_text(node->get_meta("v21_holes")) != "[]") {
                ++count;
            }
        }
        return count;
    }

    StructureEntry* first(const std::string& id) {
        for (StructureEntry& entry : world->structures) {
            if (engine::text_field(entry.data, "id") == id) {
                return &entry;
            }
        }
        return nullptr;
    }
};

Site& site() {
    static Site instance;
    return instance;
}

// After a placement that changes no opening: every upper floor's openings worked out and compared.
void BM_RefreshFloorsUnchanged(benchmark::State& state) {
    Site& s = site();
    if (s.world->structures.size() != static_cast<size_t>(SAVE_ROWS) || s.open_floors() == 0) {
        state.SkipWithError("the save's stairs cut no openings");
        return;
    }
    for (auto _ : state) {
        QNV21Building::refresh_floors(*s.world);
    }
    state.counters["rows"] = static_cast<double>(s.world->structures.size());
    state.counters["open_floors"] = static_cast<double>(s.open_floors());
}
BENCHMARK(BM_RefreshFloorsUnchanged)->Unit(benchmark::kMicrosecond);

// A stair comes and goes (moved to another era and back), so the floors it reaches are rebuilt every time.
void BM_RefreshFloorsAfterAStair(benchmark::State& state) {
    Site& s = site();
    StructureEntry* stair = s.first("stairs_upper");
    if (stair == nullptr) {
        state.SkipWithError("the save has no stair");
        return;
    }
    const int before = s.open_floors();
    stair->data["era"] = 1;
    QNV21Building::refresh_floors(*s.world);
    const int without = s.open_floors();
    stair->data["era"] = 0;
    QNV21Building::refresh_floors(*s.world);
    if (without >= before) {
        state.SkipWithError("taking the stair away closes no opening");
        return;
    }
    int64_t era = 0;
    for (auto _ : state) {
        era = 1 - era;
        stair->data["era"] = era;
        QNV21Building::refresh_floors(*s.world);
    }
    stair->data["era"] = 0;
    QNV21Building::refresh_floors(*s.world);
    state.counters["floors_rebuilt"] = static_cast<double>(before - without);
}
BENCHMARK(BM_RefreshFloorsAfterAStair)->Unit(benchmark::kMicrosecond);

template <typename T> int count_under(engine::Node* node) {
    int count = 0;
    std::vector<engine::Node*> stack{node};
    while (!stack.empty()) {
        engine::Node* n = stack.back();
        stack.pop_back();
        count += dynamic_cast<T*>(n) != nullptr ? 1 : 0;
        for (const auto& child : n->get_children()) {
            stack.push_back(child.get());
        }
    }
    return count;
}

// The four-storey tower built as placed (with colliders) and as its preview (without).
void BM_MakeTowerHigh(benchmark::State& state, bool collision) {
    engine::SceneTree tree;
    engine::Node3D* built = nullptr;
    for (auto _ : state) {
        state.PauseTiming();
        if (built != nullptr) {
            tree.root()->remove_child(built);
        }
        built = tree.root()->add_new<engine::Node3D>("Tower");
        state.ResumeTiming();
        QNV11Buildings::make(built, "tower_high", collision);
    }
    if (built == nullptr) {
        return;
    }
    if (engine::to_int(built->get_meta("v11_floors"), -1) != 4) {
        state.SkipWithError("the tower has not four storeys");
        return;
    }
    state.counters["nodes"] = static_cast<double>(count_under<engine::Node>(built) - 1);
    state.counters["meshes"] = static_cast<double>(count_under<engine::MeshInstance3D>(built));
    state.counters["colliders"] = static_cast<double>(count_under<engine::CollisionShape3D>(built));
}
BENCHMARK_CAPTURE(BM_MakeTowerHigh, placed, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MakeTowerHigh, preview, false)->Unit(benchmark::kMillisecond);

// The server's whole placement check of a sent wall on the ground beside the ledger's houses.
void BM_PlaceOkWall(benchmark::State& state) {
    const Ledger& l = ledger();
    const QNTerrainState terrain(0, true);
    const glm::vec3 g = QNV18Catalog::ground(terrain, 0, 50.0, 50.0);
    const Variant row = ledger_row("wall", 50.0, g.y, 50.0, 1);
    const bool answer = QNV18Catalog::place_ok(terrain, row, l.rows);
    for (auto _ : state) {
        benchmark::DoNotOptimize(QNV18Catalog::place_ok(terrain, row, l.rows));
    }
    state.counters["placed"] = answer ? 1.0 : 0.0;
}
BENCHMARK(BM_PlaceOkWall)->Unit(benchmark::kMicrosecond);

} // namespace
