// One device-token login on a dedicated server, in process: the arguments through the transport's receive path,
// a new account made, placed on the Nexus and written to the ledger file, the player published; then the
// disconnect that stores it again. Each round logs a new account in, so the ledger grows as a server's does.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "addons/network/v7_network.h"
#include "bench/bench_user_dir.h"
#include "engine/core/crypto.h"
#include "engine/core/scene_tree.h"
#include "engine/net/multiplayer.h"
#include "game/core/game.h"
#include "game/items/v20_progress.h"
#include "game/online/v9_world.h"
#include "game/root/singletons.h"

namespace {

using engine::Variant;

void BM_Login(benchmark::State& st) {
    BenchUserDir dir{"login"};
    engine::SceneTreeOptions options;
    options.user_args = {"--server"};
    engine::SceneTree tree(std::move(options));
    singletons::add_all(tree);
    auto* network = tree.find<V7Network>();
    auto* world = tree.find<V9World>();
    for (int attempt = 0; attempt < 20 && !network->active(); ++attempt) {
        ::setenv("VMN_SERVER_PORT", std::to_string(30000 + attempt * 97 + ::getpid() % 97).c_str(), 1);
        network->host_game(true);
    }
    if (!network->active()) {
        st.SkipWithError("no port to host on");
        return;
    }
    const Variant passport = QNV20Progress::passport(tree.find<Game>()->state);
    constexpr int PEER = 2;
    int64_t round = 0;
    for (auto _ : st) {
        const std::string token = engine::sha256_hex("bench device " + std::to_string(round++));
        network->players[PEER] = Variant{{"display_name", "Ana"}, {"position", Variant::array({0, 0, 0})}};
        const auto packet =
            engine::net::encode_call("V9World", "_auth", Variant::array({token, passport, "", Variant::object()}));
        network->multiplayer.deliver(PEER, 0, packet.data(), packet.size());
        if (!world->peer_accounts.contains(PEER)) {
            st.SkipWithError("the login was refused");
            return;
        }
        world->_disconnect(PEER);
        // The personal limit is 500 accounts; the oldest goes so every round is a first login.
        if (world->accounts.size() >= 400) {
            world->accounts.erase(world->accounts.begin());
        }
    }
    st.counters["accounts"] = static_cast<double>(world->accounts.size());
}
BENCHMARK(BM_Login)->Unit(benchmark::kMillisecond);

} // namespace
