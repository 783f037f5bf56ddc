// Fuzzes the animal form's bite and the sign-in's cleaning of an account: each input first makes an account
// record (its form lists, worn form and bullion any of known ids, unknown ids or malformed values) and runs
// migrate_account on it, then, as the bound peer's account, sends `_bite` with 0 to 2 arguments (a form id or any
// malformed value) through the transport's receive path, with the raid boss near or far and a bite clock maybe
// running. Nothing may crash or throw; the cleaned account's worn form is empty or one of its owned forms and its
// bullion a whole number of at least 0; a bite that committed nothing leaves the raid record as it was.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "addons/network/v7_network.h"
#include "engine/core/json.h"
#include "engine/core/scene_tree.h"
#include "engine/net/multiplayer.h"
#include "fuzz/findings.h"
#include "fuzz/fuzz_bytes.h"
#include "fuzz/hosting_server.h"
#include "game/core/records.h"
#include "game/creatures/v22_magic.h"
#include "game/creatures/v22_progress.h"
#include "game/online/v64_sessions.h"
#include "game/raids/v18_raid_standin.h"

using engine::Variant;
using fuzz_support::Bytes;

namespace {

constexpr int PEER = 7;
const std::string OWNER(64, 'b');
const char* const IDS[] = {"bear", "chrono_fox", "dragon", "tiger", "trex", "", "ghost", "BEAR"};

[[noreturn]] void fail(const char* what, const Variant& value) {
    fuzz_support::fail("form_bite_fuzz", what, value);
}

double coordinate(Bytes& in) {
    return fuzz_support::wire_coordinate(in, 12);
}

Variant id_or_junk(Bytes& in) {
    return in.byte() % 3 != 0 ? Variant(in.pick(IDS)) : fuzz_support::malformed(in, coordinate);
}

Variant id_list(Bytes& in) {
    if (in.byte() % 5 == 0) {
        return fuzz_support::malformed(in, coordinate);
    }
    Variant list = Variant::array();
    const int n = in.byte() % 4;
    for (int i = 0; i < n; ++i) {
        list.push_back(id_or_junk(in));
    }
    return list;
}

Variant account_of(Bytes& in) {
    Variant a{{"player_id", "fuzzer"}, {"seq", 0}};
    a["v22_forms"] = id_list(in);
    a["v22_spells"] = id_list(in);
    a["v22_form"] = id_or_junk(in);
    switch (in.byte() % 4) {
    case 0:
        break;
    case 1:
        a["bullion"] = coordinate(in) * 1000.0;
        break;
    case 2:
        a["bullion"] = static_cast<int64_t>(in.byte()) - 40;
        break;
    default:
        a["bullion"] = fuzz_support::malformed(in, coordinate);
    }
    return a;
}

void check_clean(const Variant& a) {
    const Variant& worn = engine::field(a, "v22_form");
    if (!worn.is_string()) {
        fail("the worn form is no text", a);
    }
    if (!worn.get_ref<const std::string&>().empty() &&
        !records::holds(engine::field(a, "v22_forms"), worn.get_ref<const std::string&>())) {
        fail("the worn form is not owned", a);
    }
    if (!engine::field(a, "v22_forms").is_array() || !engine::field(a, "v22_spells").is_array()) {
        fail("a form or spell list is no list", a);
    }
    const Variant& bullion = engine::field(a, "bullion");
    if (!bullion.is_number_integer() || bullion.get<int64_t>() < 0) {
        fail("the bullion is no whole number of at least 0", a);
    }
}

struct Server : fuzz_support::HostingServer {
    V22Magic* magic = tree->find<V22Magic>();
    V18Raid* raid = &tree->service<V18Raid>();
    Server() {
        world->accounts[OWNER] = Variant{{"player_id", "fuzzer"}};
        world->peer_accounts[PEER] = OWNER;
        tree->service<V64Sessions>().bind(PEER, OWNER, world->accounts[OWNER]);
        raid->insiders.insert(std::to_string(PEER) + ":karnak");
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
    Variant account = account_of(in);
    QNV22Progress::migrate_account(account);
    check_clean(account);

    s.world->accounts[OWNER] = account;
    s.network->players[PEER] = Variant{{"position", Variant::array({0, 0, 0})}, {"yaw", coordinate(in)}, {"era", 0}};
    s.world->raids["karnak"] = Variant{{"hp", 500.0}, {"pos", Variant::array({0.0, 0.0, -coordinate(in)})}};
    s.magic->clocks.clear();
    s.raid->combat.erase(PEER);
    if (in.byte() % 4 == 0) {
        s.magic->clocks["bite:" + std::to_string(PEER)] = s.tree->clock().ticks_msec() + 500;
    }
    Variant args = Variant::array();
    const int count = in.byte() % 3;
    for (int i = 0; i < count; ++i) {
        args.push_back(id_or_junk(in));
    }
    // The boss's health is what a bite changes (its position may hold a NaN, which equals nothing).
    const double hp_before = engine::float_field(s.world->raids["karnak"], "hp");
    const int persists = s.world->persists;
    const auto packet = engine::net::encode_call(V22Magic::SINGLETON, "_bite", args);
    s.network->multiplayer.deliver(PEER, 0, packet.data(), packet.size());
    if (s.world->persists == persists && engine::float_field(s.world->raids["karnak"], "hp") != hp_before) {
        fail("a bite that committed nothing hurt the boss", args);
    }
    check_clean(s.world->accounts[OWNER]);
    return 0;
}
