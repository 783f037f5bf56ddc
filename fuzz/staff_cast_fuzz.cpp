// Fuzzes the server's `_cast` of the network add-on (an academy spell's lesson position and target) from a
// signed-in peer standing on a combat map (the flooded city), holding both staffs with every lesson learned: the
// input becomes an argument array (0 to 3 values, each an index in or out of range, a point of finite or broken
// numbers, or any malformed value) sent through the transport's receive path. Nothing may crash or throw; a request
// that queues no job must leave the ledger's accounts and the peer's row exactly as they were, and an accepted one
// must have taken its mana.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>

#include "addons/network/v7_network.h"
#include "engine/core/json.h"
#include "engine/core/scene_tree.h"
#include "engine/net/multiplayer.h"
#include "fuzz/findings.h"
#include "fuzz/fuzz_bytes.h"
#include "fuzz/hosting_server.h"
#include "game/creatures/v22_magic.h"
#include "game/creatures/v62_spell_combat.h"
#include "game/online/v64_sessions.h"

using engine::Variant;
using fuzz_support::Bytes;

namespace {

constexpr int PEER = 7;
const std::string OWNER(64, 'b');

[[noreturn]] void fail(const char* what, const Variant& value) {
    fuzz_support::fail("staff_cast_fuzz", what, value);
}

double coordinate(Bytes& in) {
    return fuzz_support::wire_coordinate(in, 60);
}

Variant value(Bytes& in) {
    switch (in.byte() % 3) {
    case 0:
        return static_cast<int64_t>(in.byte() % 10) - 1;
    case 1:
        return fuzz_support::wire_point(in, coordinate);
    default:
        return fuzz_support::malformed(in, coordinate);
    }
}

struct Server {
    fuzz_support::HostingServer host;
    V22Magic* magic = nullptr;
    QNV62SpellCombat* combat = nullptr;
    Variant account;
    Server() {
        magic = host.tree->find<V22Magic>();
        combat = &host.tree->service<QNV62SpellCombat>();
        account = Variant{{"player_id", "fuzzer"},
                          {"weapon", "staff"},
                          {"weapons", Variant::array({"staff", "red_staff"})},
                          {"hp", 90.0},
                          {"mana", 100.0},
                          {"v52_flood", Variant{{"instance", "f1"}}},
                          {"seq", 0}};
        host.world->accounts[OWNER] = account;
        host.world->peer_accounts[PEER] = OWNER;
        host.tree->service<V64Sessions>().bind(PEER, OWNER, host.world->accounts[OWNER]);
    }
};

Server& server() {
    static std::unique_ptr<Server> s = std::make_unique<Server>();
    return *s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Server& s = server();
    Bytes in(data, size);
    s.host.world->accounts[OWNER] = s.account;
    s.host.network->players[PEER] =
        Variant{{"position", Variant::array({0, 0, 0})}, {"mana", 100.0}, {"era", 0}, {"spell_count", 7}};
    s.magic->jobs.clear();
    s.combat->clocks.clear();
    s.combat->requests.clear();

    Variant args = Variant::array();
    const int count = in.byte() % 4;
    for (int i = 0; i < count; ++i) {
        args.push_back(value(in));
    }
    const Variant accounts = s.host.world->accounts;
    const Variant row = s.host.network->players[PEER];
    const auto packet = engine::net::encode_call("V7Network", "_cast", args);
    s.host.network->multiplayer.deliver(PEER, 0, packet.data(), packet.size());

    const bool accepted = !s.combat->requests.empty() && s.combat->requests.back().accepted;
    if (!accepted) {
        if (s.host.world->accounts != accounts) {
            fail("a refused cast changed the ledger", args);
        }
        if (s.host.network->players[PEER] != row) {
            fail("a refused cast changed the row", args);
        }
        if (!s.magic->jobs.empty()) {
            fail("a refused cast queued a job", args);
        }
    } else if (!(engine::float_field(s.host.network->players[PEER], "mana") < 100.0)) {
        fail("an accepted cast took no mana", args);
    }
    return 0;
}
