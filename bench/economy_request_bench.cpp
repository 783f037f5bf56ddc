// The economy wire on a dedicated server holding 10 000 accounts with 100 of them signed in: one request (its
// snapshot copies every account and the marketplace, then the journal write and the profile), the snapshot copy
// alone, and one publication round's work for the 100 players (each view computed over a marketplace of 240
// listings and its SHA-256 digest taken).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "addons/network/v7_network.h"
#include "bench/bench_user_dir.h"
#include "bench/ledger_accounts.h"
#include "engine/core/clock.h"
#include "engine/core/crypto.h"
#include "engine/core/json.h"
#include "engine/core/scene_tree.h"
#include "engine/core/variant.h"
#include "game/items/v38_economy.h"
#include "game/online/v9_world.h"
#include "game/root/singletons.h"

namespace {

using engine::Variant;

constexpr int ACCOUNTS = 10'000;
constexpr int SIGNED_IN = 100;
constexpr int LISTINGS = 240;

// The same index gives the same id, so accounts, listings and peers can be linked by number
// without a stored table. The hash is recomputed at each call, including the calls inside timed
// loops.
std::string id_of(int index) {
    return engine::sha256_hex("account " + std::to_string(index));
}

// A hosting server with its ledger filled, built anew for each benchmark function. Members are
// destroyed in reverse order, so the tree goes before the clock and the user directory it was
// built after. `world` and `economy` are plain pointers to nodes found in the tree and are valid
// only while it lives.
struct Server {
    BenchUserDir dir{"economy_request"};
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
    std::unique_ptr<engine::SceneTree> tree;
    V9World* world = nullptr;
    V38Economy* economy = nullptr;

    Server() {
        tree = std::make_unique<engine::SceneTree>(engine::SceneTreeOptions{{}, true, clock});
        singletons::add_all(*tree);
        auto* network = tree->find<V7Network>();
        // Tries up to 50 ports drawn from 20000 to 59999, since a drawn port may be in use. The
        // variable has to be set before `host_game` for the new port to count.
        for (int attempt = 0; attempt < 50 && !network->active(); ++attempt) {
            ::setenv("VMN_SERVER_PORT", std::to_string(20000 + std::rand() % 40000).c_str(), 1);
            network->host_game(true);
        }
        // Without a host the figures would mean nothing, and the constructor has no benchmark
        // state on which to report a skip.
        if (!network->active()) {
            std::abort();
        }
        world = tree->find<V9World>();
        economy = tree->find<V38Economy>();
        for (int i = 0; i < ACCOUNTS; ++i) {
            Variant account = bench_ledger::account(i);
            account["v32_map"] = "nexus";
            // Gives every account the very item that BM_EconomyRequest names in its request.
            account["v38_collectibles"] = Variant{{"v38_rift_aura", 1}};
            world->accounts[id_of(i)] = std::move(account);
        }
        for (int i = 0; i < LISTINGS; ++i) {
            // Owners go round the signed-in accounts: with 240 listings, accounts 0 to 39 own
            // three each and 40 to 99 own two.
            world->v38_market["listings"]["market_" + std::to_string(i)] = Variant{{"owner", id_of(i % SIGNED_IN)},
                                                                                   {"kind", "bullion"},
                                                                                   {"item", "bullion"},
                                                                                   {"qty", 1},
                                                                                   {"v47", true},
                                                                                   {"price", 900 + i},
                                                                                   {"category", "Bullion"},
                                                                                   {"rarity", "Bullion"},
                                                                                   {"created", i},
                                                                                   {"name", "Bullion"},
                                                                                   {"seller", "p"}};
        }
        // Peer ids start at 2, so peer 2 holds account 0 and peer 101 holds account 99. The loops
        // and calls below rely on this offset of two.
        for (int peer = 2; peer < 2 + SIGNED_IN; ++peer) {
            world->peer_accounts[peer] = id_of(peer - 2);
            network->players[peer] = Variant{{"position", Variant::array({-8.0, 0.17, -16.0})}};
        }
    }
};

void BM_EconomyRequest(benchmark::State& state) {
    Server s;
    for (auto _ : state) {
        // Time on the manual clock moves only by hand, so each request is put 0.2 s after the one
        // before.
        s.clock->advance_usec(200'000);
        // Read afresh for each request, because the number sent must follow the one now stored in
        // the account: a stored 7 sends 8.
        const int64_t seq = engine::int_field(s.world->accounts[id_of(0)], "v38_seq") + 1;
        s.economy->handle(2, seq, "cosmetic", Variant{{"id", "v38_rift_aura"}});
    }
    state.counters["accounts"] = ACCOUNTS;
}
BENCHMARK(BM_EconomyRequest)->Unit(benchmark::kMillisecond);

void BM_EconomySnapshotCopy(benchmark::State& state) {
    Server s;
    for (auto _ : state) {
        // Both copies are locals of the loop body, so releasing them is timed along with making
        // them.
        Variant accounts = s.world->accounts;
        Variant market = s.world->v38_market;
        benchmark::DoNotOptimize(accounts);
        benchmark::DoNotOptimize(market);
    }
}
BENCHMARK(BM_EconomySnapshotCopy)->Unit(benchmark::kMillisecond);

void BM_EconomyPublicationRound(benchmark::State& state) {
    Server s;
    for (auto _ : state) {
        for (int peer = 2; peer < 2 + SIGNED_IN; ++peer) {
            // One iteration covers all 100 players, so a single player's share is a hundredth of
            // the reported time. The digest is taken over canonical JSON, where equal views give
            // equal text.
            const Variant view = s.economy->view_of(peer, s.world->accounts[id_of(peer - 2)]);
            benchmark::DoNotOptimize(engine::sha256_hex(engine::canonical_json(view)));
        }
    }
    state.counters["players"] = SIGNED_IN;
}
BENCHMARK(BM_EconomyPublicationRound)->Unit(benchmark::kMillisecond);

} // namespace
