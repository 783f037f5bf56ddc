// Fuzzes the server's login: the input is a JSON text taken as the arguments of `_auth` (or, first byte bit 0,
// of `_central_auth`), sent through the transport's receive path and also handed to `_authenticate` directly.
// Bit 1 puts a well-formed device token first, bit 2 a passport that passes, so the deeper steps run. Nothing
// may crash or throw, and the ledger must keep its invariants: accounts under 64-hex ids only, every bound peer
// on an account that exists, and every bound account holding a whole resume secret.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "addons/network/v7_network.h"
#include "engine/core/json.h"
#include "engine/core/scene_tree.h"
#include "engine/net/multiplayer.h"
#include "fuzz/findings.h"
#include "fuzz/user_folder.h"
#include "game/core/game.h"
#include "game/items/v20_progress.h"
#include "game/online/v9_world.h"
#include "game/root/singletons.h"
#include "game/server_ops/v43_identity.h"

using engine::Variant;
using fuzz_support::user_folder;

namespace {

const std::string TOKENS[] = {std::string(64, 'a'), std::string(64, 'b'),
                              "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"};

[[noreturn]] void fail(const char* what, const Variant& value) {
    fuzz_support::fail("authenticate_fuzz", what, value);
}

struct Server {
    engine::SceneTree tree;
    V7Network* network = nullptr;
    V9World* world = nullptr;
    Server() {
        user_folder();
        singletons::add_all(tree);
        network = tree.find<V7Network>();
        world = tree.find<V9World>();
        for (int attempt = 0; attempt < 50 && !network->active(); ++attempt) {
            ::setenv("VMN_SERVER_PORT", std::to_string(20000 + std::rand() % 40000).c_str(), 1);
            network->host_game(true);
        }
        if (!network->active()) {
            std::abort();
        }
    }
};

Server& server() {
    static std::unique_ptr<Server> s = std::make_unique<Server>();
    return *s;
}

void check(const V9World& world) {
    for (const auto& [id, account] : world.accounts.items()) {
        if (!QNV43Identity::valid_credential(id)) {
            fail("an account under an id that is not 64 hex", world.accounts);
        }
    }
    for (const auto& [peer, id] : world.peer_accounts) {
        if (!world.accounts.contains(id)) {
            fail("a bound peer without its account", world.accounts);
        }
        if (!QNV43Identity::valid_credential(engine::text_field(world.accounts.at(id), "v42_resume_secret"))) {
            fail("a bound account without a whole resume secret", world.accounts.at(id));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return 0;
    }
    Server& s = server();
    const uint8_t mode = data[0];
    const int peer = 2 + data[1] % 3;
    Variant args;
    if (!engine::parse_json(std::string_view(reinterpret_cast<const char*>(data) + 2, size - 2), args,
                            {size_t{1} << 16, 24}) ||
        !args.is_array()) {
        args = Variant::array({args});
    }
    if ((mode & 2) != 0 && !args.empty()) {
        args[0] = TOKENS[(mode >> 4) % 3];
    }
    if ((mode & 4) != 0 && args.size() >= 2) {
        args[1] = QNV20Progress::passport(s.tree.find<Game>()->state);
    }

    s.network->players[peer] = Variant{{"display_name", "Ana"}, {"position", Variant::array({0, 0, 0})}};
    const char* call = (mode & 1) != 0 ? "_central_auth" : "_auth";
    const auto packet = engine::net::encode_call("V9World", call, args);
    s.network->multiplayer.deliver(peer, 0, packet.data(), packet.size());
    check(*s.world);

    const Variant& first = args.empty() ? Variant() : args[0];
    const std::string value = first.is_string() ? first.get<std::string>() : engine::to_json(first);
    const Variant proof = args.size() > 1 ? args[1] : Variant();
    const std::string resume = args.size() > 2 && args[2].is_string() ? args[2].get<std::string>() : "";
    const Variant solo = args.size() > 3 ? args[3] : Variant();
    if ((mode & 8) != 0) {
        s.world->_authenticate(peer, value, proof, resume, solo, value);
    } else {
        s.world->_authenticate(peer, value, proof, resume, solo);
    }
    check(*s.world);

    // Each input starts from an empty ledger with nobody signed in.
    for (const auto& [bound, id] : std::map<int, std::string>(s.world->peer_accounts)) {
        s.world->_disconnect(bound);
    }
    s.world->accounts = Variant::object();
    s.world->v38_market = V9World::empty_market();
    s.world->profiles_sent.clear();
    s.world->login_refusals.clear();
    s.network->broadcasts.clear();
    return 0;
}
