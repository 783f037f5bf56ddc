// Fuzzes the shared world's kinds ("build", "remove", "door", "repair", "storage", "gather") on a hosting server
// whose world is nearly full: each input is a run of kinds with data mixing well-formed and malformed fields.
// Nothing may throw, the world never holds more than 240 buildings, and every inventory and storage count stays
// within 0..9999.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/json.h"
#include "fuzz/fuzz_bytes.h"
#include "fuzz/hosting_server.h"
#include "fuzz/user_folder.h"
#include "game/online/v9_world.h"
#include "game/world/terrain_state.h"
#include "game/world/v18_catalog.h"

using engine::Variant;
using fuzz_support::Bytes;

namespace {

const std::string ALICE(64, 'a');
constexpr int PEER = 7;
// Leaves room for four more buildings below the limit of 240, while an input has up to twelve
// steps, so a run of successful builds can reach the limit.
constexpr int PLACED = 236;
// The first placed rows stand within reach of the player; the rest farther off, out of the way of new builds.
constexpr int NEAR = 8;

const char* const KINDS[] = {"build", "remove", "door", "repair", "storage", "gather"};
// The first four ids are also those of the placed rows, chosen by index modulo 4 in reset();
// changing their order changes the laid world.
const char* const IDS[] = {"wall", "door", "chest", "fridge", "roof_full", "lodge", "moon", ""};
const char* const ITEMS[] = {"wood", "stone", "metal", "food", "unobtainium", ""};

[[noreturn]] void fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "world_kinds_fuzz: %s\n%.4000s\n", what, detail.c_str());
    std::abort();
}

struct Server : fuzz_support::HostingServer {
    Variant account;
    // Ground of the era where a wall may stand, so that builds around it can succeed.
    glm::dvec3 spot{0.0};
    // Searches a grid of 20 by 20 points, 7 m apart, with x from 40 to 173 and z from -60 to 73; i
    // = 21 tries x 47, z -53. The first point where a wall may stand is kept for all inputs.
    Server() {
        for (int i = 0; i < 400; ++i) {
            const glm::dvec3 p(QNV18Catalog::ground(tree.get(), 1, 40.0 + 7.0 * (i % 20), -60.0 + 7.0 * (i / 20)));
            const Variant row{{"id", "wall"}, {"era", 1}, {"pos", Variant::array({p.x, p.y, p.z})}, {"rotation", 0}};
            if (QNV18Catalog::place_ok(tree->service<QNTerrainState>(), row, Variant::object())) {
                spot = p;
                return;
            }
        }
        // Reached only when all 400 points were refused; without a spot the builds could not be
        // aimed at usable ground.
        fail("no free ground", "era 1");
    }
    void reset() {
        // The counts sit near both ends of 0..9999: wood has room for 9 more, stone for none, and
        // food has nothing to take, so small changes already test the clamping.
        account = Variant{{"era", 1},
                          {"seq", 3},
                          {"coins", 50},
                          {"inventory", {{"wood", 9990}, {"stone", 9999}, {"metal", 4}, {"food", 0}}}};
        world->structures = Variant::object();
        // Even rows belong to ALICE and odd ones to "legacy", so with the ids repeating every
        // four, the walls and chests are hers and the doors and fridges are not. Each storage
        // starts full of wood.
        for (int i = 0; i < PLACED; ++i) {
            const std::string uid = "u" + std::to_string(i);
            world->structures[uid] = Variant{{"uid", uid},
                                             {"id", IDS[i % 4]},
                                             {"era", 1},
                                             {"pos", placed_at(i)},
                                             {"owner", i % 2 == 0 ? ALICE : "legacy"},
                                             {"cost", {{"wood", 9000}}},
                                             {"storage", {{"wood", 9999}}},
                                             {"hp", 10.0}};
        }
        world->gathered = Variant::object();
        // The player stands on the spot itself, the centre of the near rows and of the positions
        // from near_spot().
        network->players[PEER] = Variant{{"position", Variant::array({spot.x, spot.y, spot.z})}, {"era", 1}};
    }
    Variant placed_at(int i) const {
        const glm::dvec3 p = i < NEAR ? spot + glm::dvec3(3.0 * (i - NEAR / 2), 0.0, -5.0)
                                      : spot + glm::dvec3(60.0 + 2.0 * (i % 20), 0.0, 2.0 * (i / 20));
        return Variant::array({p.x, p.y, p.z});
    }
};

Server& server() {
    static std::unique_ptr<Server> s = std::make_unique<Server>();
    return *s;
}

Variant coordinate(Bytes& in) {
    // The low 16 bits are read as signed and divided by 64, giving about -512 to 512.
    return static_cast<double>(static_cast<int16_t>(in.word() & 0xffff)) / 64.0;
}
// A point up to 8 m from the spot on each axis, in steps of a quarter metre.
Variant near_spot(Bytes& in, const glm::dvec3& spot) {
    const auto offset = [&] { return static_cast<double>(in.byte() % 65) / 4.0 - 8.0; };
    // The height offset is divided by 8, so y stays within 1 m of the spot. The braced list is
    // evaluated left to right, so the bytes are taken for x, y and z in that order.
    return Variant::array({spot.x + offset(), spot.y + offset() / 8.0, spot.z + offset()});
}
// The good value is built before the call, so its bytes are used up even in the one case of four
// where a malformed value replaces it.
Variant field(Bytes& in, Variant good) {
    return in.byte() % 4 == 0 ? fuzz_support::malformed(in, coordinate) : good;
}

Variant data_for(Bytes& in, const glm::dvec3& spot) {
    // The first reserve of era 1 gives "gather" a real id to name; about one id in three is this
    // reserve. It is empty when the era has none.
    const Variant reserves = QNV18Catalog::resources(1);
    const std::string reserve = reserves.empty() ? "" : reserves.begin().key();
    return Variant{
        {"id", field(in, in.byte() % 3 == 0 ? Variant(reserve) : Variant(in.pick(IDS)))},
        {"uid", field(in, "u" + std::to_string(in.byte() % (PLACED + 2)) + (in.byte() % 4 == 0 ? "_door" : ""))},
        {"pos", field(in, in.byte() % 2 == 0 ? near_spot(in, spot)
                                             : Variant::array({coordinate(in), coordinate(in), coordinate(in)}))},
        {"rotation", field(in, in.byte() % 5)},
        {"era", field(in, 1)},
        {"width", field(in, in.byte() % 14)},
        {"length", field(in, in.byte() % 14)},
        {"item", field(in, in.pick(ITEMS))},
        {"count", field(in, static_cast<int64_t>(in.word() % 1200))},
        {"deposit", field(in, in.byte() % 2 == 0)},
        {"open", field(in, in.byte() % 2 == 0)},
    };
}

// Anything but a dictionary passes, as do entries that are not numbers; only numeric counts are
// held to the range.
void check_counts(const Variant& table, const char* what) {
    if (!table.is_object()) {
        return;
    }
    for (const auto& [item, count] : table.items()) {
        if (count.is_number() && (count.get<double>() < 0.0 || count.get<double>() > 9999.0)) {
            fail(what, table.dump());
        }
    }
}

} // namespace

// libFuzzer calls this once before the first input, so the user folder is set up before server()
// builds anything.
extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    fuzz_support::user_folder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Server& s = server();
    s.reset();
    Bytes in(data, size);
    for (int step = 0; step < 12 && !in.empty(); ++step) {
        const std::string kind = in.pick(KINDS);
        const Variant payload = data_for(in, s.spot);
        // Each step moves the clock by up to 255 times 5 seconds, 1275 seconds in all.
        s.clock->advance_usec(static_cast<int64_t>(in.byte()) * 5'000'000);
        try {
            s.world->apply_shared(PEER, ALICE, s.account, kind, payload);
        } catch (const std::exception& e) {
            // The exception is turned into a finding that names the kind and its payload, the step
            // that caused it.
            fail("threw", kind + " " + payload.dump() + " " + e.what());
        }
        s.account["seq"] = engine::int_field(s.account, "seq") + 1;
        if (s.world->structures.size() > 240) {
            fail("more than 240 buildings", payload.dump());
        }
        check_counts(s.account["inventory"], "inventory count");
        // Every building is checked after each step, not just the one named, so a count changed in
        // the wrong row is found too.
        for (const auto& [uid, row] : s.world->structures.items()) {
            check_counts(engine::field(row, "storage"), "storage count");
        }
    }
    return 0;
}
