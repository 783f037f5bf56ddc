// Fuzzes the server's `_cast` of V22Magic: the input becomes an argument array (0 to 3 values, each a known or
// unknown spell id, a point of finite or broken numbers, or any malformed value) sent through the transport's
// receive path from a signed-in peer. Nothing may crash or throw; a cast that adds no job must leave the ledger's
// accounts and the peer's row exactly as they were, and an accepted one must have taken its mana.
#include <cmath>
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
#include "fuzz/user_folder.h"
#include "game/creatures/v22_magic.h"
#include "game/online/v64_sessions.h"
#include "game/online/v9_world.h"
#include "game/root/singletons.h"

using engine::Variant;
using fuzz_support::Bytes;

namespace {

constexpr int PEER = 7;
const std::string OWNER(64, 'b');
// The first seven ids are in the account's `v22_spells` list below; the last three are not, so a
// drawn id can also name a spell the account does not hold.
const char* const IDS[] = {"v22_tornado", "v22_wave", "v22_meteor", "v22_lightning", "v22_frost", "v62_sunfire",
                           "v62_tempest", "fire",     "",           "v22_nova"};

[[noreturn]] void fail(const char* what, const Variant& value) {
    fuzz_support::fail("supreme_cast_fuzz", what, value);
}

double coordinate(Bytes& in) {
    return fuzz_support::wire_coordinate(in, 120);
}

// One byte picks the kind by its remainder: 3 gives an id, 4 a point, 5 a malformed value. The
// rest of the value is drawn from the bytes that follow.
Variant value(Bytes& in) {
    switch (in.byte() % 3) {
    case 0:
        return in.pick(IDS);
    case 1:
        return fuzz_support::wire_point(in, coordinate);
    default:
        return fuzz_support::malformed(in, coordinate);
    }
}

// Built once and kept between inputs. The user folder comes first, because it sets the environment
// that the singletons start under.
struct Server {
    engine::SceneTree tree;
    V7Network* network = nullptr;
    V9World* world = nullptr;
    V22Magic* magic = nullptr;
    Variant account;
    Server() {
        fuzz_support::user_folder();
        singletons::add_all(tree);
        network = tree.find<V7Network>();
        world = tree.find<V9World>();
        magic = tree.find<V22Magic>();
        // A drawn port, 20000 to 59999, may be taken, so hosting is tried up to 50 times and stops
        // once the network is active.
        for (int attempt = 0; attempt < 50 && !network->active(); ++attempt) {
            ::setenv("VMN_SERVER_PORT", std::to_string(20000 + std::rand() % 40000).c_str(), 1);
            network->host_game(true);
        }
        if (!network->active()) {
            std::abort();
        }
        // Kept as the template that each input writes back into the ledger, with the staff, seven
        // spells and full mana.
        account = Variant{{"player_id", "fuzzer"},
                          {"weapon", "staff"},
                          {"weapons", Variant::array({"staff"})},
                          {"gear", Variant::object()},
                          {"v22_spells", Variant::array({"v22_tornado", "v22_wave", "v22_meteor", "v22_lightning",
                                                         "v22_frost", "v62_sunfire", "v62_tempest"})},
                          {"mana", 100.0},
                          {"seq", 0}};
        // The entry must be in the ledger before `bind`, which is handed that entry along with the
        // peer and its owner key.
        world->accounts[OWNER] = account;
        world->peer_accounts[PEER] = OWNER;
        tree.service<V64Sessions>().bind(PEER, OWNER, world->accounts[OWNER]);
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
    // Undo what the last input did. A job left over would make a refused cast look accepted below.
    s.world->accounts[OWNER] = s.account;
    s.network->players[PEER] = Variant{{"position", Variant::array({0, 0, 0})}, {"mana", 100.0}, {"era", 0}};
    s.magic->jobs.clear();
    s.magic->clocks.clear();

    Variant args = Variant::array();
    const int count = in.byte() % 4;
    for (int i = 0; i < count; ++i) {
        args.push_back(value(in));
    }
    // Taken after the reset and just before delivery, so a difference found later comes from this
    // packet.
    const Variant accounts = s.world->accounts;
    const Variant row = s.network->players[PEER];
    const auto packet = engine::net::encode_call(V22Magic::SINGLETON, "_cast", args);
    s.network->multiplayer.deliver(PEER, 0, packet.data(), packet.size());

    // The jobs were cleared above, so an empty list means this cast was refused.
    if (s.magic->jobs.empty()) {
        if (s.world->accounts != accounts) {
            fail("a refused cast changed the ledger", args);
        }
        if (s.network->players[PEER] != row) {
            fail("a refused cast changed the row", args);
        }
    } else if (!(engine::float_field(s.network->players[PEER], "mana") < 100.0)) {
        // The negated comparison also lands here when mana is NaN, which `mana >= 100.0` would let
        // through; 99.5 passes, 100 fails.
        fail("an accepted cast took no mana", args);
    }
    return 0;
}
