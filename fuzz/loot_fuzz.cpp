// Fuzzes the save's `drops`, `loot`, `storage` and `bank` as the world root and the bank read them. The input's
// bytes build the four keys, field by field, from values of every kind (wrong types, missing keys, non-finite
// and huge numbers, negative counts); then the drops and bags are rebuilt as an era load does, and the bytes left
// pick pickups, bag takes, storage and bank transfers and chests. Nothing may crash or throw.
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
#include "game/items/progression.h"
#include "game/items/v102_loot.h"
#include "game/player/player.h"
#include "game/world/world.h"
#include "game/world/zone_builders.h"

using engine::Variant;

namespace {

// Builds a save state from the input, rebuilds the drops and bags from it, then spends the
// remaining bytes on up to 24 player actions. The small makers below nest: a bag draws on era,
// position and counts, and each of them sometimes gives way to value(), so damage can appear at
// any depth. The game, world and companion come from one Site shared by all inputs, which is
// settled once at the end.
constexpr size_t MAX_ROWS_PER_INPUT = 16;
constexpr size_t MAX_ACTIONS_PER_INPUT = 24;

constexpr std::string_view ITEMS[] = {"wood",    "stone", "metal", "fiber",      "hide", "herb",
                                      "crystal", "food",  "arrow", "mana_flask", "",     "no_such_item"};
constexpr std::string_view GEAR[] = {"axe", "crossbow", "knight", "gear_0_boots_rare", "dragon_sword", "", "none"};
constexpr std::string_view RARITIES[] = {"Common", "Rare", "Epic", "Legendary", "Mythic", "", "Odd"};
// Bags, storage boxes and actions draw from this same short list, so actions often name something
// that exists, and with up to 16 bags ids are bound to repeat at times.
constexpr std::string_view IDS[] = {"bag_0", "bag_1", "chest_0", "", "c", "fridge"};

using fuzz_support::Bytes;

// A first byte below 200 gives thousandths within (-12, 12): a word of 13,400 leaves 1,400 and so
// 1.4. Other bytes choose among the two thresholds given here and the nine shared edge values.
double coordinate(Bytes& in) {
    return fuzz_support::edge_number(in, 12000, 1000.0, {1.4, 4.5});
}

// A count near the limits, or any value at all.
Variant count(Bytes& in);

Variant value(Bytes& in) {
    return fuzz_support::malformed(in, coordinate);
}

// A quarter of the first bytes give any value and a quarter an entry of NEAR. The rest give 0 to
// 11,999, which is never negative because the word is unsigned: 25,000 becomes 1,000.
Variant count(Bytes& in) {
    static constexpr int64_t NEAR[] = {0,
                                       1,
                                       -1,
                                       999,
                                       1000,
                                       1001,
                                       9998,
                                       9999,
                                       10000,
                                       std::numeric_limits<int64_t>::max(),
                                       std::numeric_limits<int64_t>::min()};
    const uint8_t kind = in.byte() % 4;
    if (kind == 0) {
        return value(in);
    }
    if (kind == 1) {
        return in.pick(NEAR);
    }
    return static_cast<int64_t>(in.word() % 12000);
}

// Even the well-formed array of three can hold NaN or infinities, since they come from
// coordinate().
Variant position(Bytes& in) {
    if (in.byte() % 8 == 0) {
        return value(in);
    }
    return Variant::array({coordinate(in), coordinate(in), coordinate(in)});
}

Variant era(Bytes& in) {
    // The usual result is -1, 0 or 1, while the game's own era is set to 0 or 1, so rows fall both
    // inside and outside the current era.
    return in.byte() % 4 == 0 ? value(in) : Variant(static_cast<int64_t>(in.byte() % 3) - 1);
}

Variant counts(Bytes& in) {
    if (in.byte() % 8 == 0) {
        return value(in);
    }
    Variant out = Variant::object();
    for (uint8_t k = in.byte() % 5; k > 0; --k) {
        // The right side of an assignment is evaluated first, so the count's bytes precede the
        // name's byte in the input. A repeated name overwrites its earlier count, which can leave
        // fewer entries than the loop made.
        out[std::string(in.pick(ITEMS))] = count(in);
    }
    return out;
}

Variant drop(Bytes& in) {
    if (in.byte() % 16 == 0) {
        return value(in);
    }
    // Each low bit decides whether one key exists at all, which is a different case from a key
    // holding null. For example, 6 is 2 + 4: the drop has an item and an amount but no era or
    // position.
    const uint8_t present = in.byte();
    Variant r = Variant::object();
    if (present & 1) {
        r["era"] = era(in);
    }
    if (present & 2) {
        r["item"] = in.byte() % 8 == 0 ? value(in) : Variant(std::string(in.pick(ITEMS)));
    }
    if (present & 4) {
        r["amount"] = count(in);
    }
    if (present & 8) {
        r["pos"] = position(in);
    }
    return r;
}

Variant bag(Bytes& in) {
    if (in.byte() % 16 == 0) {
        return value(in);
    }
    const uint8_t present = in.byte();
    Variant r = Variant::object();
    // The id is the one key set without a presence bit, though it may still be malformed.
    r["id"] = in.byte() % 8 == 0 ? value(in) : Variant(std::string(in.pick(IDS)));
    if (present & 1) {
        r["era"] = era(in);
    }
    if (present & 2) {
        r["pos"] = position(in);
    }
    if (present & 4) {
        r["rarity"] = in.byte() % 8 == 0 ? value(in) : Variant(std::string(in.pick(RARITIES)));
    }
    if (present & 8) {
        r["items"] = counts(in);
    }
    if (present & 16) {
        Variant gear = in.byte() % 8 == 0 ? value(in) : Variant::array();
        // Only an array can take more entries, so other kinds are stored as they are and no length
        // byte is read for them. A malformed value may itself be an array of two numbers, and gear
        // names are then appended after those.
        for (uint8_t k = gear.is_array() ? in.byte() % 4 : 0; k > 0; --k) {
            gear.push_back(in.byte() % 8 == 0 ? value(in) : Variant(std::string(in.pick(GEAR))));
        }
        r["gear"] = gear;
    }
    if (present & 32) {
        r["chest"] = in.byte() % 4 == 0 ? value(in) : Variant(true);
    }
    if (present & 64) {
        r["name"] = value(in);
    }
    return r;
}

// One tree for the process: a solo game, not started (the world root keeps its own zone), and its world root.
class Site {
public:
    Site() {
        const StartedWorld started = start_world(tree_, "loot_fuzz");
        game_ = started.game;
        world_ = started.world;
        // A second body in the zone, so that collect_loot can be called with a collector as well
        // as with null.
        companion_ = world_->zone->add_new<engine::Node3D>("Companion");
        world_->companion.reset(companion_);
    }
    Game& game() { return *game_; }
    QNWorld& world() { return *world_; }
    engine::Node3D& companion() { return *companion_; }
    // Frees what the last input queued for freeing.
    void settle() { tree_.step(0.0); }

private:
    engine::SceneTree tree_;
    Game* game_ = nullptr;
    QNWorld* world_ = nullptr;
    engine::Node3D* companion_ = nullptr;
};

Site& site() {
    // Has to come before the static, because building the Site starts the game.
    fuzz_support::user_folder();
    static Site instance;
    return instance;
}

glm::vec3 point(Bytes& in) {
    return {static_cast<float>(coordinate(in)), static_cast<float>(coordinate(in)), static_cast<float>(coordinate(in))};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Site& s = site();
    Game& game = s.game();
    QNWorld& world = s.world();
    Bytes in(data, size);
    game.state["era"] = static_cast<int64_t>(in.byte() % 2);
    game.state["inventory"] = counts(in);
    // Makes a list of up to 16 rows with the given maker, or in one case of eight replaces the
    // whole list with any value.
    const auto rows = [&](auto make) {
        if (in.byte() % 8 == 0) {
            return value(in);
        }
        Variant list = Variant::array();
        // The + 1 makes the full length reachable: 50 % 17 is 16. An empty list is possible too.
        for (size_t k = in.byte() % (MAX_ROWS_PER_INPUT + 1); k > 0; --k) {
            list.push_back(make(in));
        }
        return list;
    };
    game.state["drops"] = rows(drop);
    game.state["loot"] = rows(bag);
    if (in.byte() % 8 == 0) {
        game.state["storage"] = value(in);
    } else {
        Variant boxes = Variant::object();
        for (uint8_t k = in.byte() % 4; k > 0; --k) {
            // Keys may repeat, the later box replacing the earlier, and counts() can make a box
            // something other than an object.
            boxes[std::string(in.pick(IDS))] = counts(in);
        }
        game.state["storage"] = boxes;
    }
    if (in.byte() % 4 == 0) {
        game.state["bank"] = in.byte() % 2 == 0 ? value(in) : Variant{{"coins", count(in)}, {"items", counts(in)}};
    }
    game.state["coins"] = count(in);
    world.player->set_global_position(point(in));
    s.companion().set_global_position(point(in));
    // The rebuild has to follow the writes to `drops` and `loot` above; run earlier, it would work
    // from the previous input's rows.
    zone_builders::world_refresh_drops(world, 0);
    zone_builders::world_refresh_loot(world, 0);

    for (size_t k = 0; k < MAX_ACTIONS_PER_INPUT && !in.empty(); ++k) {
        // Read for every action, even those that ignore it, so an action starts with an id byte
        // and a kind byte, followed by its own arguments.
        const std::string id(in.pick(IDS));
        switch (in.byte() % 10) {
        case 0:
            world.pick_up_drops();
            break;
        case 1:
            world.drop_item(std::string(in.pick(ITEMS)));
            break;
        case 2:
            world.collect_loot(id, in.byte() % 2 == 0 ? nullptr : &s.companion());
            break;
        case 3:
            world.collect_one(id, in.byte() % 2 == 0 ? std::string(in.pick(ITEMS)) : std::string(in.pick(GEAR)),
                              in.byte() % 2 == 0);
            break;
        case 4:
            world.storage_transfer_item(id, std::string(in.pick(ITEMS)),
                                        engine::clamped_int(count(in), std::numeric_limits<int64_t>::min(),
                                                            std::numeric_limits<int64_t>::max(), 0),
                                        in.byte() % 2 == 0);
            break;
        case 5:
            world.storage_transfer(id, in.byte() % 2 == 0);
            break;
        case 6:
            // Moving the player between actions lets later pickups and takes run from a different
            // place, including non-finite ones.
            world.player->set_global_position(point(in));
            break;
        case 7:
            QNProgression::bank_transfer(game, in.byte() % 3 == 0 ? std::string("coins") : std::string(in.pick(ITEMS)),
                                         engine::clamped_int(count(in), std::numeric_limits<int64_t>::min(),
                                                             std::numeric_limits<int64_t>::max(), 0),
                                         in.byte() % 2 == 0);
            break;
        case 8:
            // The id may already belong to a bag built from the save, so a chest can arrive under
            // a name in use.
            QNV102Loot::chest(world, id, point(in), std::string(in.pick(RARITIES)), "Cufăr");
            break;
        default:
            world.refresh_loot();
            break;
        }
    }
    // Steps the tree by zero seconds after the last action, so nodes queued for freeing do not
    // pile up in the shared tree, and trouble in freeing them shows under the input that caused
    // it.
    s.settle();
    return 0;
}
