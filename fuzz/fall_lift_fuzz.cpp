// Fuzzes the server's per-pose fall and lift rules: each input is a sequence of steps, each a pushed pose of one of
// a few peers (any coordinates, huge and non-finite ones among them, at any time gap) through the fall check and
// the lift safety check, or a lift request (start or finish with any `id` and `up`, malformed ones among them),
// a cancel or a snapshot put back. Nothing may crash or throw; every stored peak, ticket, state and account number
// stays finite, and HP stays within 0..100.
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "addons/network/v7_network.h"
#include "engine/core/clock.h"
#include "engine/core/finite.h"
#include "engine/core/scene_tree.h"
#include "fuzz/findings.h"
#include "fuzz/fuzz_bytes.h"
#include "fuzz/user_folder.h"
#include "game/online/v9_world.h"
#include "game/root/singletons.h"
#include "game/vehicles/v33_lift.h"
#include "game/vehicles/v37_physics.h"
#include "game/vehicles/v46_elevator.h"

using engine::Variant;
using fuzz_support::Bytes;

namespace {

// Decodes the input into at most 40 steps against one Stage that lives as long as the process.
// Each input first resets the peers; then a step picks a peer, moves the clock, logs itself in
// `seen`, calls the server rule and ends in check(). Because `seen` is written before the call and
// keeps the earlier steps, a failure reports the whole path, with the breaking step last.
constexpr int MAX_STEPS = 40;
const int PEERS[] = {1, 2, 3};
const char* const IDS[] = {"Skyscraper_10", "Skyscraper_16", "MeridianHospital", "FutureMountainLift", "", "x"};

[[noreturn]] void fail(const char* what, const Variant& value) {
    fuzz_support::fail("fall_lift_fuzz", what, value);
}

double coordinate(Bytes& in) {
    return fuzz_support::wire_coordinate(in, 120);
}

// Either field can be missing, malformed or well formed. Once the input has run out every byte
// reads 0, which leaves `id` out and makes `up` null.
Variant lift_data(Bytes& in) {
    Variant data = Variant::object();
    if (in.byte() % 4 != 0) {
        data["id"] = in.byte() % 3 == 0 ? fuzz_support::malformed(in, coordinate) : Variant(in.pick(IDS));
    }
    if (in.byte() % 2 == 0) {
        data["up"] = in.byte() % 3 == 0 ? fuzz_support::malformed(in, coordinate) : Variant(in.byte() % 2 == 0);
    }
    return data;
}

// Members are built in declaration order, so the clock has to stay above the tree, which takes it
// in its options.
struct Stage {
    fuzz_support::UserFolder folder;
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
    engine::SceneTree tree{engine::SceneTreeOptions{{}, true, clock}};
    V9World* world = nullptr;
    V7Network* network = nullptr;

    Stage() {
        singletons::add_all(tree);
        world = tree.find<V9World>();
        network = tree.find<V7Network>();
        for (const int peer : PEERS) {
            // Gives each peer its own 64-character account key: peer 1 gets all 'b', peer 2 all
            // 'c', peer 3 all 'd'.
            world->peer_accounts[peer] = std::string(64, static_cast<char>('a' + peer));
        }
    }
};

void check(Stage& s, const Variant& seen) {
    for (const auto& [peer, peak] : s.tree.service<QNV37FallTables>().peaks) {
        if (!std::isfinite(peak)) {
            fail("a non-finite fall peak", seen);
        }
    }
    for (const auto& [peer, t] : s.tree.service<QNV46ServerLifts>().tickets) {
        if (!engine::finite(t.origin) || !engine::finite(t.target) || !std::isfinite(t.until)) {
            fail("a non-finite ticket", seen);
        }
    }
    for (const auto& [peer, state] : s.tree.service<QNV46ServerLifts>().states) {
        if (!engine::finite(state.anchor)) {
            fail("a non-finite lift state", seen);
        }
    }
    for (const int peer : PEERS) {
        const Variant& a = s.world->accounts[s.world->peer_accounts[peer]];
        const double hp = engine::float_field(a, "hp", 100.0);
        // The range is tested and then negated so that NaN fails too: both comparisons are false
        // for it, while `hp < 0 || hp > 100` would let it pass.
        if (!(hp >= 0.0 && hp <= 100.0)) {
            fail("HP outside 0..100", seen);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Stage* stage = new Stage();
    Stage& s = *stage;
    Bytes in(data, size);
    // Peaks, lift records and player rows would otherwise carry over from the previous input, and
    // a finding could not be repeated from its own bytes. The clock is not set back.
    for (const int peer : PEERS) {
        s.world->accounts[s.world->peer_accounts[peer]] = Variant{{"era", in.byte() % 2 == 0 ? 4 : 2}, {"hp", 100.0}};
        s.tree.service<QNV37FallTables>().forget(peer);
        QNV46Elevator::clear_server(s.tree, peer);
        s.network->players.erase(peer);
    }
    Variant seen = Variant::array();
    // A step that starts on the last byte still completes on zeros: that byte picks the peer, the
    // gap is 0, and the step is a pose with three NaN coordinates.
    for (int step = 0; step < MAX_STEPS && !in.empty(); ++step) {
        const int peer = in.pick(PEERS);
        // One byte gives a gap of 0 to 2.55 s in 10 ms units, so 25 means 250 ms and 0 puts two
        // steps at the same instant.
        s.clock->advance_usec(static_cast<int64_t>(in.byte()) * 10'000);
        Variant& account = s.world->accounts[s.world->peer_accounts[peer]];
        switch (in.byte() % 5) {
        case 0:
        case 1: {
            const glm::dvec3 p{coordinate(in), coordinate(in), coordinate(in)};
            seen.push_back(Variant::array({"pose", peer, p.x, p.y, p.z}));
            // server_pose stands first so that it also runs on non-finite points; the finite test
            // only keeps those out of the player row.
            if (QNV37Physics::server_pose(s.tree, peer, p) && engine::finite(p)) {
                Variant& row = s.network->players[peer];
                row["position"] = Variant::array({p.x, p.y, p.z});
                row["last_pose_ms"] = s.clock->ticks_msec();
            }
            break;
        }
        case 2: {
            const Variant request = lift_data(in);
            const std::string kind = in.byte() % 2 == 0 ? "v33_lift_start" : "v33_lift_finish";
            seen.push_back(Variant::array({kind, peer, request}));
            QNV33Lift::server_request(s.tree, peer, account, kind, request);
            break;
        }
        case 3:
            seen.push_back(Variant::array({"cancel", peer}));
            QNV46Elevator::cancel_server(s.tree, peer, in.pick(IDS));
            break;
        default: {
            seen.push_back(Variant::array({"snapshot", peer}));
            // The snapshot has to be taken before the cancel, or restore would put back the state
            // the cancel left.
            const Variant saved = QNV46Elevator::snapshot(s.tree, peer);
            QNV46Elevator::cancel_server(s.tree, peer);
            QNV46Elevator::restore(s.tree, peer, saved);
            break;
        }
        }
        check(s, seen);
    }
    return 0;
}
