// Fuzzes the save's `dead`, `regen`, `depleted` and `world_time` as the sector population reads them. The input's
// bytes build the four keys from values of every kind (wrong types, texts for times, huge and non-finite numbers,
// ids of streamed slots and others); then the save readers are asked about the slots, and the population streams
// the sectors around a point the bytes choose, bringing back what the save allows. Nothing may crash or throw.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "bench/world_start.h"
#include "engine/core/scene_tree.h"
#include "engine/core/variant.h"
#include "fuzz/fuzz_bytes.h"
#include "fuzz/user_folder.h"
#include "game/core/game.h"
#include "game/player/player.h"
#include "game/world/population.h"
#include "game/world/population_save.h"
#include "game/world/world.h"

using engine::Variant;
using fuzz_support::Bytes;

namespace {

constexpr size_t MAX_ROWS_PER_INPUT = 12;
constexpr size_t MAX_STEPS_PER_INPUT = 6;

// Slots of the sectors around the origin quarter the input walks, and ids of no slot.
constexpr std::string_view IDS[] = {"v81_0_2_2_6", "v81_0_2_2_0", "v81_0_3_2_5",     "v81_0_2_3_1",
                                    "v81_0_3_3_6", "v81_1_2_2_6", "tutorial_raptor", ""};
constexpr std::string_view KEYS[] = {"dead", "regen", "depleted", "world_time"};

double coordinate(Bytes& in) {
    return fuzz_support::edge_number(in, 2'000'000, 1000.0, {240.0, 360.0});
}

Variant value(Bytes& in) {
    return fuzz_support::malformed(in, coordinate);
}

Variant id(Bytes& in) {
    return in.byte() % 8 == 0 ? value(in) : Variant(std::string(in.pick(IDS)));
}

// A list of ids, a map of ids to values, or anything at all.
Variant key_value(Bytes& in, std::string_view key) {
    if (in.byte() % 8 == 0 || key == "world_time") {
        return value(in);
    }
    if (key == "dead") {
        Variant list = Variant::array();
        for (uint8_t k = in.byte() % MAX_ROWS_PER_INPUT; k > 0; --k) {
            list.push_back(id(in));
        }
        return list;
    }
    Variant map = Variant::object();
    for (uint8_t k = in.byte() % MAX_ROWS_PER_INPUT; k > 0; --k) {
        map[std::string(in.pick(IDS))] = value(in);
    }
    return map;
}

// One tree for the process: a solo game started over the world root's own zone, a prepared grid and the
// population; each input gets a fresh population.
class Site {
public:
    Site() {
        const StartedWorld started = start_world(tree_, "population_save_fuzz");
        game_ = started.game;
        world_ = started.world;
        game_->started = true;
        world_->player->set_physics_process(false);
        world_->reset_nav(true);
    }
    Game& game() { return *game_; }
    QNWorld& world() { return *world_; }
    QNPopulation& fresh_population() {
        if (QNPopulation* old = population_.get()) {
            for (auto it = old->chunks.begin(); it != old->chunks.end(); it = old->chunks.begin()) {
                old->unload(it->first);
            }
            old->queue_free();
        }
        tree_.step(0.0);
        auto* made = world_->zone->add_new<QNPopulation>();
        made->w = world_;
        made->era = 0;
        population_.reset(made);
        return *made;
    }
    void settle() { tree_.step(1.0 / 60.0); }

private:
    engine::SceneTree tree_;
    Game* game_ = nullptr;
    QNWorld* world_ = nullptr;
    engine::NodeRef<QNPopulation> population_;
};

Site& site() {
    fuzz_support::user_folder();
    static Site instance;
    return instance;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Site& s = site();
    Game& game = s.game();
    Bytes in(data, size);
    game.state = in.byte() % 16 == 0 ? value(in) : Variant::object();
    if (game.state.is_object()) {
        for (const std::string_view key : KEYS) {
            if (in.byte() % 4 != 0) {
                game.state[std::string(key)] = key_value(in, key);
            }
        }
    }
    for (const std::string_view slot : IDS) {
        const std::string text(slot);
        (void)population_save::dead(game.state, text);
        (void)population_save::regen(game.state, text);
        (void)population_save::regen_due(game.state, text);
        (void)population_save::depleted(game.state, text, QNPopulation::CHARGES);
    }
    if (!game.state.is_object()) {
        game.state = Variant::object();
    }
    QNPopulation& population = s.fresh_population();
    for (size_t step = 0; step < MAX_STEPS_PER_INPUT && !in.empty(); ++step) {
        const float x = 64.0f + static_cast<float>(in.byte() % 64);
        const float z = 64.0f + static_cast<float>(in.byte() % 64);
        s.world().player->set_global_position({x, 1.0f, z});
        population.refresh();
        population.pump(static_cast<int>(in.byte() % 8));
        if (in.byte() % 4 == 0) {
            population_save::revive(game.state, std::string(in.pick(IDS)));
        }
        if (in.byte() % 4 == 0) {
            population_save::grow_back(game.state, std::string(in.pick(IDS)));
        }
        s.settle();
    }
    return 0;
}
