// Fuzzes the server's `_tnt` of the network add-on (a thrown charge's start and velocity) from a signed-in peer on
// the open world holding two charges, sometimes as a battle-arena fighter: the input becomes an argument array (0 to
// 3 values, each a point of finite, huge or broken numbers, or any malformed value) sent through the transport's
// receive path, with the clock moved on by a drawn amount. Nothing may crash or throw; the account may lose at most
// one charge, a fighter's never, and only a well-formed throw of finite numbers may cost one.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>

#include "addons/network/v7_network.h"
#include "engine/core/finite.h"
#include "engine/core/json.h"
#include "engine/core/scene_tree.h"
#include "engine/net/multiplayer.h"
#include "fuzz/findings.h"
#include "fuzz/fuzz_bytes.h"
#include "fuzz/hosting_server.h"
#include "game/arena/v68_arena_standin.h"
#include "game/battle/v49_battle_standin.h"
#include "game/online/v64_sessions.h"

using engine::Variant;
using fuzz_support::Bytes;

namespace {

constexpr int PEER = 7;
const std::string OWNER(64, 'c');

[[noreturn]] void fail(const char* what, const Variant& value) {
    fuzz_support::fail("tnt_throw_fuzz", what, value);
}

double coordinate(Bytes& in) {
    return fuzz_support::wire_coordinate(in, 80);
}

Variant value(Bytes& in) {
    switch (in.byte() % 2) {
    case 0:
        return fuzz_support::wire_point(in, coordinate);
    default:
        return fuzz_support::malformed(in, coordinate);
    }
}

// Two finite points, as the server's rules would take them.
bool finite_throw(const Variant& args) {
    return args.size() == 2 && engine::finite_vec3(args[0]).has_value() && engine::finite_vec3(args[1]).has_value();
}

struct Server {
    fuzz_support::HostingServer host;
    V49Battle* battle = nullptr;
    Variant account;
    Server() {
        battle = host.tree->add_autoload(std::make_unique<V49Battle>());
        account = Variant{{"player_id", "fuzzer"}, {"inventory", Variant{{"tnt_charge", 2}}}, {"seq", 0}};
        host.world->accounts[OWNER] = account;
        host.world->peer_accounts[PEER] = OWNER;
        host.tree->service<V64Sessions>().bind(PEER, OWNER, host.world->accounts[OWNER]);
    }
};

Server& server() {
    static std::unique_ptr<Server> s = std::make_unique<Server>();
    return *s;
}

int64_t charges(const Variant& accounts) {
    return engine::int_field(engine::field(engine::field(accounts, OWNER), "inventory"), "tnt_charge");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Server& s = server();
    Bytes in(data, size);
    s.host.world->accounts[OWNER] = s.account;
    s.host.network->players[PEER] = Variant{{"position", Variant::array({0, 0, 0})}, {"era", 0}};
    const bool fighting = in.byte() % 4 == 0;
    s.battle->fighting.clear();
    if (fighting) {
        s.battle->fighting.insert(PEER);
    }
    s.host.clock->advance_usec(static_cast<int64_t>(in.word() % 3000) * 1000);
    s.host.tree->service<V68ArenaCharges>().placed.clear();

    Variant args = Variant::array();
    const int count = in.byte() % 4;
    for (int i = 0; i < count; ++i) {
        args.push_back(value(in));
    }
    const Variant accounts = s.host.world->accounts;
    const auto packet = engine::net::encode_call("V7Network", "_tnt", args);
    s.host.network->multiplayer.deliver(PEER, 0, packet.data(), packet.size());

    const int64_t taken = charges(accounts) - charges(s.host.world->accounts);
    if (taken < 0 || taken > 1) {
        fail("a throw took other than none or one charge", args);
    }
    if (taken == 1 && (fighting || !finite_throw(args))) {
        fail("a throw that had to be refused took a charge", args);
    }
    if (taken == 0 && s.host.world->accounts != accounts) {
        fail("a refused throw changed the ledger", args);
    }
    if (!s.host.tree->service<V68ArenaCharges>().placed.empty() && (!fighting || !finite_throw(args))) {
        fail("a charge was placed for a throw the arena must not get", args);
    }
    return 0;
}
