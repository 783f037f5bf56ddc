// One numbered request on a dedicated server holding 100 or 10000 accounts: a plain kind (its backups copy one
// account and the world tables) and a room kind (whose backups copy every account and the rooms), written to
// an in-process storage service through the production save path, or to the personal ledger file through the
// verified writer.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "addons/network/v7_network.h"
#include "bench/bench_user_dir.h"
#include "engine/core/clock.h"
#include "engine/core/crypto.h"
#include "engine/core/scene_tree.h"
#include "engine/core/variant.h"
#include "game/online/v44_rooms_standin.h"
#include "game/online/v9_world.h"
#include "game/root/singletons.h"
#include "game/server_ops/v45_production.h"
#include "tests/support/fake_storage.h"

namespace {

using engine::Variant;

constexpr int PEER = 2;

// The index shifts the item amounts so that accounts differ: account 2 holds (2 * 31 + 5) % 500 =
// 67 of item_5. The seq must start at 0, since run() compares its final value with the iteration
// count.
Variant account(int index) {
    Variant inventory = Variant::object();
    for (int item = 0; item < 60; ++item) {
        inventory["item_" + std::to_string(item)] = (index * 31 + item) % 500;
    }
    return Variant{{"player_id", engine::sha256_hex(std::to_string(index)).substr(0, 16)},
                   {"inventory", inventory},
                   {"gear", Variant{{"helmet_0_rare", 1}, {"chest_0_rare", 2}}},
                   {"weapons", Variant::array({"sword", "bow"})},
                   {"coins", 1000 + index},
                   {"era", 0},
                   {"position", Variant::array({-21.5, 1.0, 15.25})},
                   {"seq", 0},
                   {"v42_resume_secret", engine::sha256_hex("secret " + std::to_string(index))}};
}

// A hosting server with one registered peer. Members are destroyed in reverse order, so the user
// directory, declared first, outlasts the tree whose services use it.
struct Server {
    BenchUserDir dir{"operate"};
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
    std::unique_ptr<engine::SceneTree> tree;
    std::shared_ptr<testing_env::FakeStorage> storage = std::make_shared<testing_env::FakeStorage>();
    V9World* world = nullptr;
    std::string id;

    Server(int accounts, bool production) {
        tree = std::make_unique<engine::SceneTree>(engine::SceneTreeOptions{{}, true, clock});
        singletons::add_all(*tree);
        tree->add_autoload(std::make_unique<V44Rooms>());
        auto* network = tree->find<V7Network>();
        // Tries up to 50 ports from 20000 to 59999 and stops at the first that can be hosted, so a
        // port already in use only costs another attempt.
        for (int attempt = 0; attempt < 50 && !network->active(); ++attempt) {
            ::setenv("VMN_SERVER_PORT", std::to_string(20000 + std::rand() % 40000).c_str(), 1);
            network->host_game(true);
        }
        if (!network->active()) {
            std::abort();
        }
        world = tree->find<V9World>();
        // This switch decides where saves go: with the storage attached they take the production
        // path, without it the personal ledger file.
        if (production) {
            storage->attach(*tree->find<V45Production>());
        }
        for (int i = 0; i < accounts; ++i) {
            world->accounts[engine::sha256_hex("account " + std::to_string(i))] = account(i);
        }
        // Must be the key the loop above gave account 0, so at least one account is needed.
        // Requests from PEER act on this account.
        id = engine::sha256_hex("account 0");
        world->peer_accounts[PEER] = id;
        network->players[PEER] = Variant{{"position", Variant::array({0, 0, 0})}};
    }
    void operate(const std::string& kind) {
        // The tree runs on this manual clock, so requests lie 0.2 s apart in server time however
        // fast the loop runs.
        clock->advance_usec(200'000);
        // The next number is read back from the account: at seq 4 the request carries 5. A refused
        // request leaves the number where it was, and the next one repeats it.
        const int64_t seq = engine::int_field(world->accounts[id], "seq") + 1;
        // Called directly, so no packet or network transport is part of the measurement.
        world->_operate(PEER, seq, kind, Variant{{"id", "chrono_emerald"}});
    }
};

void run(benchmark::State& st, const std::string& kind, bool production) {
    Server server(static_cast<int>(st.range(0)), production);
    for (auto _ : st) {
        server.operate(kind);
    }
    // Each accepted request raises seq by one, so 500 iterations must end at 500. A lower value
    // means that some requests were refused and their short times would distort the result.
    if (engine::int_field(server.world->accounts[server.id], "seq") != static_cast<int64_t>(st.iterations())) {
        st.SkipWithError("a request was not taken");
    }
}

void BM_OperatePlainToStorage(benchmark::State& st) {
    run(st, "v46_cosmetic", true);
}
void BM_OperatePlainToFile(benchmark::State& st) {
    run(st, "v46_cosmetic", false);
}
void BM_OperateRoomToStorage(benchmark::State& st) {
    run(st, "v44_join", true);
}
void BM_OperateRoomToFile(benchmark::State& st) {
    run(st, "v44_join", false);
}
// The argument is the number of accounts, read through range(0). Comparing 100 with 10000 shows
// how the cost of a request grows with the accounts held.
BENCHMARK(BM_OperatePlainToStorage)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OperatePlainToFile)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OperateRoomToStorage)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OperateRoomToFile)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
