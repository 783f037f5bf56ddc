// Fuzzes the server's numbered requests against a fixture ledger of three accounts (one bound to the host's
// own peer, one to a remote peer, one in a room with both): each input is a run of requests, each choosing its
// peer, its number around the account's, its kind (a known family or any text), its data (any JSON), the time
// since the last one, whether the kind changes things (gains, drops, world rows, other accounts, rooms) and
// whether the write fails. Nothing may crash or throw, no account's `seq` may fall, and after a failed write
// the ledger's canonical JSON must equal the one before the request.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "addons/network/v7_network.h"
#include "engine/core/clock.h"
#include "engine/core/json.h"
#include "engine/core/scene_tree.h"
#include "engine/net/multiplayer.h"
#include "fuzz/fuzz_bytes.h"
#include "fuzz/hosting_server.h"
#include "fuzz/user_folder.h"
#include "game/online/v44_rooms_standin.h"
#include "game/online/v9_world.h"
#include "game/root/singletons.h"

using engine::Variant;
using fuzz_support::Bytes;
using fuzz_support::user_folder;

namespace {

const std::string ALICE(64, 'a');
const std::string BOB(64, 'b');
const std::string CAROL(64, 'c');
constexpr int REMOTE = 7;

const char* const KINDS[] = {
    "v46_cosmetic",     "travel",    "build",          "gather",    "v44_join", "v44_create",      "v39_activity",
    "v33_pickup",       "v33_mount", "v33_lift_start", "v52_enter", "v22_mana", "v36_quest_claim", "v64_scene_ready",
    "v64_scene_failed", "equip",     "v26_mount",      "reward_x",  ""};

[[noreturn]] void fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "operate_fuzz: %s\n%.4000s\n", what, detail.c_str());
    std::abort();
}

Variant fixture_account(const std::string& name) {
    return Variant{{"player_id", name},
                   {"inventory", {{"wood", 1990}, {"stone", 5}}},
                   {"gear", {{"helmet", 1}}},
                   {"weapons", Variant::array({"sword"})},
                   {"v22_spells", Variant::array()},
                   {"v22_forms", Variant::array()},
                   {"coins", 200},
                   {"seq", 3}};
}

struct Server : fuzz_support::HostingServer {
    void reset() {
        world->accounts = Variant{
            {ALICE, fixture_account("alice")}, {BOB, fixture_account("bob")}, {CAROL, fixture_account("carol")}};
        world->structures = Variant{{"s1", {{"owner", BOB}, {"hp", 300}}}};
        world->gathered = Variant::object();
        world->raids = Variant::object();
        world->peer_accounts = {{engine::net::SERVER_ID, ALICE}, {REMOTE, BOB}};
        world->last_request.clear();
        world->replies.clear();
        world->profiles_sent.clear();
        world->persist_faults.at_step = nullptr;
        rooms->rooms = Variant{{"R1", {{"members", Variant::array({ALICE, BOB, CAROL})}}}};
        for (const int peer : {engine::net::SERVER_ID, REMOTE}) {
            network->players[peer] = Variant{{"position", Variant::array({0, 0, 0})}, {"mana", 50}};
        }
        network->broadcasts.clear();
    }
};

Server& server() {
    static std::unique_ptr<Server> s = std::make_unique<Server>();
    return *s;
}

// What the input lets a kind do to the ledger before it answers.
// What a kind's handler may change. Other accounts and the rooms change only under the kinds that may touch
// them, the ones the ledger backs them up for (raids, the Nexus, rooms and pick-ups; rooms alone for rooms).
std::string apply(Bytes& in, Server& s, Variant& account, const std::string& kind) {
    const bool rooms_kind = kind.starts_with("v44_");
    const bool shared_kind = rooms_kind || kind.starts_with("v52_") || kind.starts_with("v39_") || kind == "v33_pickup";
    const uint8_t what = in.byte();
    if ((what & 1) != 0) {
        account["inventory"]["wood"] = engine::int_field(account["inventory"], "wood") + in.byte() - 128;
    }
    if ((what & 2) != 0) {
        account["gear"]["piece_" + std::to_string(in.byte() % 4)] = 1;
    }
    if ((what & 4) != 0) {
        s.world->structures["s" + std::to_string(in.byte() % 3)] = Variant{{"hp", in.byte()}};
    }
    if ((what & 8) != 0 && shared_kind) {
        s.world->accounts[CAROL]["coins"] = in.byte();
    }
    if ((what & 16) != 0 && rooms_kind) {
        s.rooms->rooms["R" + std::to_string(in.byte() % 3)] = Variant{{"members", Variant::array({CAROL})}};
    }
    if ((what & 32) != 0) {
        s.network->players[REMOTE]["mana"] = in.byte();
    }
    return (what & 64) != 0 ? "Resurse insuficiente pe server." : "";
}

std::map<std::string, int64_t> seqs(const V9World& world) {
    std::map<std::string, int64_t> out;
    for (const auto& [id, account] : world.accounts.items()) {
        out[id] = engine::int_field(account, "seq");
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Server& s = server();
    s.reset();
    Bytes in(data, size);
    for (int step = 0; step < 8 && !in.empty(); ++step) {
        const uint8_t mode = in.byte();
        const int peer = mode % 3 == 0 ? engine::net::SERVER_ID : mode % 3 == 1 ? REMOTE : 9;
        const std::string& owner = peer == engine::net::SERVER_ID ? ALICE : BOB;
        const int64_t seq = engine::int_field(s.world->accounts[owner], "seq") + in.byte() % 6 - 2;
        std::string kind;
        if ((mode & 8) != 0) {
            kind = in.pick(KINDS);
        } else {
            const size_t length = in.byte() % 100;
            for (size_t i = 0; i < length; ++i) {
                kind.push_back(static_cast<char>(in.byte()));
            }
        }
        Variant payload = Variant::object();
        const size_t json_size = in.byte() * 20;
        std::string text;
        for (size_t i = 0; i < json_size && !in.empty(); ++i) {
            text.push_back(static_cast<char>(in.byte()));
        }
        if (!engine::parse_json(text, payload, {size_t{1} << 16, 24}) || !payload.is_object()) {
            payload = Variant{{"id", text}};
        }
        const bool changes = (mode & 16) != 0;
        const bool fails = (mode & 32) != 0;
        s.world->mutate_hook = nullptr;
        if (changes) {
            s.world->mutate_hook = [&in, &s](int, const std::string&, Variant& account, const std::string& kind,
                                             const Variant&) { return apply(in, s, account, kind); };
        }
        s.world->persist_faults.at_step = nullptr;
        if (fails) {
            s.world->persist_faults.at_step = [](engine::WriteVerifiedStep) { return false; };
        }
        s.clock->advance_usec(static_cast<int64_t>(in.byte()) * 2000);
        // A profile first, so that what building one takes into the account is already there.
        s.world->_send_profile(peer);
        const auto before_seqs = seqs(*s.world);
        const std::string before = engine::canonical_json(s.world->ledger());
        if ((mode & 64) != 0) {
            const auto packet = engine::net::encode_call("V9World", "_operation", Variant::array({seq, kind, payload}));
            s.network->multiplayer.deliver(peer, 0, packet.data(), packet.size());
        } else {
            s.world->_operate(peer, seq, kind, payload);
        }
        for (const auto& [id, number] : seqs(*s.world)) {
            const auto was = before_seqs.find(id);
            if (was != before_seqs.end() && number < was->second) {
                fail("an account's seq fell", id);
            }
        }
        if (fails) {
            const std::string after = engine::canonical_json(s.world->ledger());
            if (after != before) {
                fail("a failed write left the ledger changed", before + "\n" + after);
            }
        }
    }
    s.world->mutate_hook = nullptr;
    s.world->persist_faults.at_step = nullptr;
    return 0;
}
