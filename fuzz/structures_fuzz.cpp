// Fuzzes the structure rows that saves and server snapshots hand the world root. The input's bytes pick rows,
// field by field, from ids of every family and values of every kind (wrong types, non-finite and huge numbers,
// odd rotations and roof sizes); each row goes to `add_structure`, then the bytes left pick ids, positions and
// rotations for the placement rules, the modular snap and the build level. Nothing may crash or throw.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "bench/world_start.h"
#include "engine/core/scene_tree.h"
#include "engine/core/variant.h"
#include "engine/scene3d/node3d.h"
#include "fuzz/fuzz_bytes.h"
#include "fuzz/user_folder.h"
#include "game/core/game.h"
#include "game/player/player.h"
#include "game/world/terrain_state.h"
#include "game/world/v16_building.h"
#include "game/world/v25_building.h"
#include "game/world/v31_building.h"
#include "game/world/world.h"

namespace fs = std::filesystem;
using engine::Variant;

namespace {

// Rows per input, so that one input stays quick; the 220-row cap of the save is reached through the state's
// list, which the bytes may fill.
constexpr size_t MAX_ROWS_PER_INPUT = 24;
constexpr size_t MAX_PLACEMENTS_PER_INPUT = 24;

constexpr std::string_view IDS[] = {
    "foundation",   "wall",          "stonewall",   "window",          "defense",      "bunker",
    "door",         "gate",          "roof",        "floor_upper",     "glass_wall",   "glass_door",
    "glass_floor",  "glass_roof",    "v25_balcony", "v25_wood_window", "v31_halfwall", "v31_archway",
    "v31_pillar",   "v31_brace",     "stairs",      "stairs_upper",    "roof_full",    "v31_stairs_turn",
    "castle5",      "pyramid_rooms", "tower_high",  "tower",           "cavehome",     "lodge",
    "techhome",     "villa",         "castle",      "bunkerhome",      "bed",          "chest",
    "campfire",     "garden",        "lamp",        "bench",           "fridge",       "",
    "no_such_piece"};

using fuzz_support::Bytes;

// A number near the site, or one of the values that break careless arithmetic.
double coordinate(Bytes& in) {
    return fuzz_support::edge_number(in, 60000, 1000.0, {1.5, -306.5, 322.5});
}

// Any value a malformed row might hold in a field.
Variant value(Bytes& in) {
    return fuzz_support::malformed(in, coordinate);
}

Variant position(Bytes& in) {
    if (in.byte() % 8 == 0) {
        return value(in);
    }
    return Variant::array({coordinate(in), coordinate(in) / 10.0, coordinate(in)});
}

Variant row(Bytes& in) {
    Variant r = Variant::object();
    const uint8_t present = in.byte();
    r["id"] = in.byte() % 16 == 0 ? value(in) : Variant(std::string(in.pick(IDS)));
    if (present & 1) {
        r["era"] = in.byte() % 4 == 0 ? value(in) : Variant(static_cast<int64_t>(in.byte() % 8) - 1);
    }
    if (present & 2) {
        r["pos"] = position(in);
    }
    if (present & 4) {
        r["rotation"] = in.byte() % 4 == 0 ? value(in) : Variant(static_cast<int64_t>(in.byte() % 6) - 1);
    }
    if (present & 8) {
        r["width"] = value(in);
        r["length"] = value(in);
    }
    if (present & 16) {
        r["hp"] = value(in);
        r["max_hp"] = value(in);
    }
    if (present & 32) {
        r["uid"] = in.byte() % 2 == 0 ? value(in) : Variant("build_" + std::to_string(in.byte() % 4));
    }
    if (present & 64) {
        r["cost"] = in.byte() % 2 == 0 ? value(in) : Variant{{"wood", value(in)}};
    }
    return r;
}

glm::vec3 point(Bytes& in) {
    return {static_cast<float>(coordinate(in)), static_cast<float>(coordinate(in) / 10.0),
            static_cast<float>(coordinate(in))};
}

// One tree for the process (building it reads the whole game data file): a solo game, not started, and a world root
// on its zone. Each input starts from no structures, in the saved list or the zone.
class Site {
public:
    Site() {
        const StartedWorld started = start_world(tree_, "structures_fuzz");
        game_ = started.game;
        world_ = started.world;
    }
    QNWorld& next(int era, size_t saved_rows) {
        for (StructureEntry& entry : world_->structures) {
            if (engine::Node3D* node = entry.node.get(); node != nullptr && node->get_parent() != nullptr) {
                node->get_parent()->remove_child(node);
            }
        }
        world_->structures.clear();
        game_->state["era"] = era;
        game_->state["structures"] = Variant::array();
        for (size_t k = 0; k < saved_rows; ++k) {
            game_->state["structures"].push_back(Variant{{"id", "wall"}, {"era", era}});
        }
        return *world_;
    }
    engine::SceneTree& tree() { return tree_; }

private:
    engine::SceneTree tree_;
    Game* game_ = nullptr;
    QNWorld* world_ = nullptr;
};

Site& site() {
    fuzz_support::user_folder();
    static Site instance;
    return instance;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Site& s = site();
    Bytes in(data, size);
    const int era = in.byte() % 6;
    // Mostly an empty save, sometimes one at the cap.
    const size_t saved = in.byte() % 8 == 0 ? 220 : 0;
    QNWorld& world = s.next(era, saved);
    world.player->set_global_position(point(in));
    // The build level is the world root's meta: any value at all, as nothing but the controls should set it.
    world.set_meta(std::string(QNV31Building::LEVEL_META), value(in));

    const size_t rows = in.byte() % (MAX_ROWS_PER_INPUT + 1);
    Variant all = Variant::object();
    for (size_t k = 0; k < rows && !in.empty(); ++k) {
        Variant r = row(in);
        all["r" + std::to_string(k)] = r;
        world.add_structure(r);
    }
    const QNTerrainState& terrain = s.tree().service<QNTerrainState>();
    for (size_t k = 0; k < MAX_PLACEMENTS_PER_INPUT && !in.empty(); ++k) {
        const std::string id(in.pick(IDS));
        const glm::vec3 aim = point(in);
        const int64_t rotation = static_cast<int64_t>(static_cast<int32_t>(in.word()));
        world.valid_placement(id, aim, rotation);
        const glm::vec3 snapped = QNV16Building::snap(world, id, aim, rotation);
        QNV16Building::valid(world, id, snapped, rotation);
        QNV25Building::supported_balcony(terrain, row(in), all);
        QNV31Building::level_reference(world, aim);
    }
    return 0;
}
