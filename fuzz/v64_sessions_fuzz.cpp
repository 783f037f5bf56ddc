// Fuzzes the scene reports of clients against a dedicated host with two bound accounts, each with a session
// slot: each input is a run of reports, each choosing its peer (bound or not), ready or failed, data that is
// the slot's own state with some fields replaced by malformed values or any JSON, the account's mode records,
// the time since the last one and whether the ledger write fails. Nothing may crash or throw, a generation may
// never fall, a slot is always in a known phase, and a failure return that could not be written leaves the
// account, the rooms and the matches as they were.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "addons/network/v7_network.h"
#include "engine/core/clock.h"
#include "engine/core/json.h"
#include "engine/core/scene_tree.h"
#include "fuzz/fuzz_bytes.h"
#include "fuzz/hosting_server.h"
#include "fuzz/user_folder.h"
#include "game/battle/v49_battle_standin.h"
#include "game/online/v44_rooms_standin.h"
#include "game/online/v64_sessions.h"
#include "game/online/v9_world.h"
#include "game/root/singletons.h"

using engine::Variant;
using fuzz_support::Bytes;
using fuzz_support::user_folder;

namespace {

const std::string ALICE(64, 'a');
const std::string BOB(64, 'b');
// Peers 2 and 7 are the ones reset() binds to accounts; 9 has none, so picking it sends a report
// from an unbound peer.
constexpr int PEERS[] = {2, 7, 9};
const char* const FIELDS[] = {"session_id", "scene_generation", "key", "phase", "peer_id", "map", "era"};
const char* const RECORDS[] = {"v83_colosseum", "v83_siege",           "v55_escape", "v52_flood",
                               "v49_battle",    "v43_mission",         "v24_return", "v23_run",
                               "v44_room_code", "v39_checkpoint",      "hp",         "era",
                               "v32_map",       "v64_loading_failures"};

[[noreturn]] void fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "v64_sessions_fuzz: %s\n%.4000s\n", what, detail.c_str());
    std::abort();
}

// One signed byte in quarter steps, from -32.0 (-128) to 31.75 (127), so this source yields no
// non-finite number itself.
Variant coordinate(Bytes& in) {
    return static_cast<double>(static_cast<int8_t>(in.byte())) / 4.0;
}

// Takes at most 119 bytes as JSON text. Text the parser rejects is wrapped as {"text": ...}, so
// the caller gets a value either way.
Variant any_json(Bytes& in) {
    const size_t length = in.byte() % 120;
    std::string text;
    for (size_t i = 0; i < length && !in.empty(); ++i) {
        text.push_back(static_cast<char>(in.byte()));
    }
    Variant out;
    if (!engine::parse_json(text, out, {size_t{1} << 14, 16})) {
        out = Variant{{"text", text}};
    }
    return out;
}

struct Server : fuzz_support::HostingServer {
    // The base class is built before these initialisers run, so the tree is there to take the
    // battle and look up the sessions.
    V49Battle* battle = tree->add_autoload(std::make_unique<V49Battle>());
    V64Sessions* sessions = &tree->service<V64Sessions>();
    // The server outlives an input, so what the steps change is laid again here; otherwise a
    // finding could depend on earlier inputs. The sessions are reset before the binds, which need
    // both accounts in place.
    void reset(Bytes& in) {
        sessions->reset();
        world->persist_faults.at_step = nullptr;
        world->accounts = Variant{{ALICE, {{"player_id", "alice"}}}, {BOB, {{"player_id", "bob"}}}};
        world->raids =
            Variant{{"v52_flood:f", {{"bosses", {{"14", {{"hp", in.byte() % 3}}}}}}}, {"obby", {{"round", 1}}}};
        world->peer_accounts = {{2, ALICE}, {7, BOB}};
        rooms->rooms = Variant{{"R", {{"members", Variant::array({ALICE, BOB})}, {"mission", Variant::object()}}}};
        battle->matches = Variant{{"m", {{"members", Variant::array({BOB})}}}};
        network->broadcasts.clear();
        for (const auto& [peer, id] : world->peer_accounts) {
            network->players[peer] = Variant{{"position", Variant::array({0, 0, 0})}};
            // The checks after each step look only at slots that exist, so a refused bind would
            // leave them with little to test; it counts as a finding at once.
            if (!sessions->bind(peer, id, world->accounts[id])) {
                fail("a fresh bind was refused", id);
            }
        }
    }
};

Server& server() {
    static std::unique_ptr<Server> s = std::make_unique<Server>();
    return *s;
}

// Overwrites up to three records of the account. A key may be picked twice, and then the later
// value stands.
void shape_account(Bytes& in, Variant& account) {
    const uint8_t count = in.byte() % 4;
    for (uint8_t i = 0; i < count; ++i) {
        const char* key = in.pick(RECORDS);
        switch (in.byte() % 3) {
        case 0:
            account[key] = fuzz_support::malformed(in, coordinate);
            break;
        case 1:
            // A record that can match what reset() laid: instance "f" belongs to the raid
            // "v52_flood:f" while "x" has none, "m" is the one match and "obby" the round-based
            // raid.
            account[key] = Variant{{"instance", in.byte() % 2 == 0 ? "f" : "x"},
                                   {"match", "m"},
                                   {"round", in.byte() % 3},
                                   {"id", "obby"},
                                   {"phase", in.byte() % 2 == 0 ? "fight" : "complete"},
                                   {"finished", in.byte() % 2 == 0}};
            break;
        default:
            // "R" is the room laid by reset(); "gone" names no room.
            account[key] = in.byte() % 2 == 0 ? "R" : "gone";
        }
    }
}

Variant report(Bytes& in, const Server& s, int peer) {
    if (in.byte() % 4 == 0) {
        return any_json(in);
    }
    // Starting from the slot's own state lets a report agree with the slot in all fields but the
    // few replaced; with 0 changes it is exactly that state.
    Variant data = s.sessions->own_state(peer);
    const uint8_t changes = in.byte() % 3;
    for (uint8_t i = 0; i < changes; ++i) {
        data[in.pick(FIELDS)] = fuzz_support::malformed(in, coordinate);
    }
    return data;
}

// Holds after each step, whatever the report was. The map has the generations from before the
// step; a peer missing from it has nothing to compare with.
void check_slots(const Server& s, const std::map<int, int64_t>& before) {
    for (const auto& [peer, slot] : s.sessions->slots) {
        if (slot.phase != V64Sessions::LOADING_SCENE && slot.phase != V64Sessions::JOIN_COMPLETE) {
            fail("a slot in an unknown phase", slot.phase);
        }
        if (const auto was = before.find(peer); was != before.end() && slot.generation < was->second) {
            fail("a generation fell", std::to_string(peer));
        }
        // The two tables must agree: the slot's account has to lead back to the peer that holds
        // the slot.
        const auto bound = s.sessions->account_peers.find(slot.account_id);
        if (bound == s.sessions->account_peers.end() || bound->second != peer) {
            fail("a slot's account names another peer", slot.account_id);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Server& s = server();
    Bytes in(data, size);
    s.reset(in);
    for (int step = 0; step < 8 && !in.empty(); ++step) {
        const int peer = in.pick(PEERS);
        const auto bound = s.world->peer_accounts.find(peer);
        if (bound != s.world->peer_accounts.end()) {
            // The records change before the snapshots below are taken, so these edits are not
            // mistaken for changes made by the report.
            shape_account(in, s.world->accounts[bound->second]);
        }
        // The low four bits choose the step: 1 ready, 2 failing write, 4 run second(), 8 release
        // the peer. So 6 is a failure report whose write fails, followed by second().
        const uint8_t mode = in.byte();
        const bool ready = (mode & 1) != 0;
        const bool fails = (mode & 2) != 0;
        // Cleared first, so that a fault set in one step does not carry over into the next.
        s.world->persist_faults.at_step = nullptr;
        if (fails) {
            s.world->persist_faults.at_step = [](engine::WriteVerifiedStep) { return false; };
        }
        // The clock moves 0 to 255 seconds, given in microseconds.
        s.clock->advance_usec(static_cast<int64_t>(in.byte()) * 1000000);
        const Variant payload = report(in, s, peer);
        // Copies the numbers, as the slots themselves may change during the call.
        std::map<int, int64_t> generations;
        for (const auto& [p, slot] : s.sessions->slots) {
            generations[p] = slot.generation;
        }
        // Canonical text makes the comparison one of content. All three are taken right before the
        // call, so a difference can only come from it.
        const std::string accounts_before = engine::canonical_json(s.world->accounts);
        const std::string rooms_before = engine::canonical_json(s.rooms->rooms);
        const std::string matches_before = engine::canonical_json(s.battle->matches);
        const bool done = ready ? s.sessions->complete(peer, payload) : s.sessions->fail_scene(peer, payload);
        // Judged only when a failure report met the write fault and returned false; in the other
        // cases changes are allowed. It runs before second() and release(), whose own changes
        // would otherwise be blamed on the report.
        if (!ready && fails && !done &&
            (engine::canonical_json(s.world->accounts) != accounts_before ||
             engine::canonical_json(s.rooms->rooms) != rooms_before ||
             engine::canonical_json(s.battle->matches) != matches_before)) {
            fail("an unwritten failure return left changes", accounts_before);
        }
        // A write fault chosen for this step is still in place here and during release(), so both
        // also run against failing writes.
        if ((mode & 4) != 0) {
            s.sessions->second();
        }
        if ((mode & 8) != 0) {
            s.sessions->release(peer);
        }
        check_slots(s, generations);
    }
    // The loop may end with the fault set, and the server is kept for the next input.
    s.world->persist_faults.at_step = nullptr;
    return 0;
}
