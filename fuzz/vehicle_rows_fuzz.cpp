// Fuzzes the shared vehicle rows and the seat of the profile as a client receives them: each input makes up to a
// dozen frames, each a broadcast of vehicle rows (wire arrays of any length, dictionaries, any malformed value,
// known and unknown ids) and a profile whose `v33_vehicle_id` and `v48_seat` hold any value, fed to the rows'
// reader and the present era's vehicle manager (the seat, the vehicles following their rows, what is shown) and
// to the remote seating. Nothing may crash or throw; no vehicle and no player ever stands at a non-finite point;
// the seat is a vehicle of the manager's or none, 0 to 3; a peer's link names a known vehicle and a seat 0 to 3.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/finite.h"
#include "engine/core/scene_tree.h"
#include "fuzz/findings.h"
#include "fuzz/fuzz_bytes.h"
#include "fuzz/user_folder.h"
#include "game/core/game.h"
#include "game/online/v33_social_standin.h"
#include "game/online/v33_vehicle_state.h"
#include "game/player/player.h"
#include "game/root/singletons.h"
#include "game/vehicles/v33_present.h"
#include "game/vehicles/v48_vehicle_sync.h"
#include "game/world/world.h"

using engine::Variant;
using fuzz_support::Bytes;

namespace {

constexpr int MAX_FRAMES = 12;
constexpr int MAX_ROWS = 6;
constexpr size_t MAX_VALUES = 10;
const char* const IDS[] = {"meridian_car", "meridian_bike", "aurora_yacht", "meridian_parked_a", "neon_hover", "",
                           "MERIDIAN_CAR"};
const int PEERS[] = {0, 1, 5, 9, -3, 2147483647};

[[noreturn]] void fail(const char* what, const Variant& value) {
    fuzz_support::fail("vehicle_rows_fuzz", what, value);
}

double coordinate(Bytes& in) {
    return fuzz_support::wire_coordinate(in, 400);
}

Variant value(Bytes& in) {
    return in.byte() % 3 == 0 ? fuzz_support::malformed(in, coordinate) : Variant(coordinate(in));
}

Variant peer(Bytes& in) {
    return in.byte() % 4 == 0 ? fuzz_support::malformed(in, coordinate) : Variant(in.pick(PEERS));
}

// A row as the server might send it, or as a broken one would.
Variant row(Bytes& in) {
    switch (in.byte() % 4) {
    case 0:
        return fuzz_support::malformed(in, coordinate);
    case 1:
        return Variant{{"p", fuzz_support::wire_point(in, coordinate)},
                       {"yaw", value(in)},
                       {"owner", peer(in)},
                       {"wheelie", value(in)},
                       {"passengers", Variant::array({peer(in), peer(in), peer(in)})},
                       {"stamp", value(in)}};
    default: {
        Variant out = Variant::array();
        const size_t n = in.byte() % (MAX_VALUES + 1);
        for (size_t i = 0; i < n; ++i) {
            out.push_back(i == 4 ? peer(in) : (i == 6 ? Variant::array({peer(in), peer(in)}) : value(in)));
        }
        return out;
    }
    }
}

Variant profile(Bytes& in) {
    Variant p = Variant::object();
    if (in.byte() % 5 != 0) {
        p["v33_vehicle_id"] = in.byte() % 4 == 0 ? fuzz_support::malformed(in, coordinate) : Variant(in.pick(IDS));
    }
    if (in.byte() % 5 != 0) {
        p["v48_seat"] = in.byte() % 3 == 0 ? fuzz_support::malformed(in, coordinate)
                                           : Variant(static_cast<int64_t>(in.byte() % 7) - 1);
    }
    p["position"] = fuzz_support::wire_point(in, coordinate);
    return p;
}

void check(const QNV33Present& manager, const QNPlayer& player, const Variant& seen) {
    if (!manager.current.empty() && manager.vehicle(manager.current) == nullptr) {
        fail("seated in a vehicle the manager lacks", seen);
    }
    if (manager.current_seat < 0 || manager.current_seat > 3) {
        fail("a seat outside 0..3", seen);
    }
    if (!engine::finite(player.global_position())) {
        fail("the player stands at a non-finite point", seen);
    }
    for (const auto& [id, ref] : manager.vehicles) {
        if (const QNV33Vehicle* v = ref.get(); v != nullptr && !engine::finite(v->global_position())) {
            fail("a vehicle stands at a non-finite point", seen);
        }
    }
    for (const int p : PEERS) {
        const QNV48VehicleSync::Link link = QNV48VehicleSync::occupant(p, &manager);
        if (!link.empty() && (manager.vehicle(link.id) == nullptr || link.seat < 0 || link.seat > 3)) {
            fail("a peer seated outside the vehicles or seats", seen);
        }
    }
}

struct Stage {
    fuzz_support::UserFolder folder;
    engine::SceneTree tree;
    QNWorld* world = nullptr;
    QNV33Present* manager = nullptr;
    V33Social* social = nullptr;

    Stage() {
        singletons::add_all(tree);
        world = tree.root()->add_new<QNWorld>();
        tree.step(1.0 / 60.0);
        manager = QNV33Present::create(*world, 4);
        social = tree.find<V33Social>();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Stage* stage = new Stage();
    QNV33Present* manager = stage->manager;
    QNPlayer* player = stage->world->player.get();
    if (manager == nullptr || player == nullptr) {
        return 0;
    }
    Bytes in(data, size);
    manager->finish_exit({0.0f, 1.0f, 0.0f});
    manager->motion.clear();
    double now = 1.0;
    for (int frame = 0; frame < MAX_FRAMES && !in.empty(); ++frame) {
        Variant rows = in.byte() % 8 == 0 ? fuzz_support::malformed(in, coordinate) : Variant::object();
        const int n = rows.is_object() ? in.byte() % (MAX_ROWS + 1) : 0;
        for (int i = 0; i < n; ++i) {
            rows[in.pick(IDS)] = row(in);
        }
        const Variant seen{{"rows", rows}, {"profile", profile(in)}};
        now += (in.byte() % 40) / 100.0;
        stage->social->receive_vehicles(rows, static_cast<int64_t>(now * 1000.0));
        manager->sync_seat(seen["profile"]);
        manager->follow(stage->social->vehicle_states, now, coordinate(in), (in.byte() % 30) / 100.0);
        manager->show_vehicles(stage->social->vehicle_states);
        check(*manager, *player, seen);
    }
    return 0;
}
