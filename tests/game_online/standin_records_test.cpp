// What the parts not built yet keep of the requests they are handed: a long-running server keeps only the latest
// window of them, the newest last, however many arrive.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/arena/v68_arena_standin.h"
#include "game/core/handoffs_standin.h"
#include "tests/game_online/mutate_host.h"

namespace {

using engine::Variant;
using testing_env::MutateTest;

constexpr int REQUESTS = 500;
constexpr int OLDEST_KEPT = REQUESTS - static_cast<int>(STANDIN_RECORDS);

// The stand-ins' own record lists keep the same window: kept reads back what the i-th record carries, i unless the
// recorder can only tell two requests apart.
struct RecorderCase {
    const char* name;
    std::function<void(int)> record;
    std::function<std::vector<double>()> kept;
    std::function<void()> clear;
    int distinct = REQUESTS;
};

TEST(StandinRecords, EveryRecorderKeepsTheLatestWindowOldestFirst) {
    StandinCasts casts;
    const std::vector<RecorderCase> cases = {
        {"arena attacks",
         [](int i) {
             V68Arena::request_attack("v68_arena_bazooka", {static_cast<float>(i), 0.0f, 0.0f});
         },
         [] {
             std::vector<double> out;
             for (const auto& attack : V68Arena::attacks) {
                 out.push_back(attack.aim.x);
             }
             return out;
         },
         [] { V68Arena::attacks.clear(); }},
        {"supreme casts",
         [&casts](int i) {
             casts.cast_spell(i, "supreme", {0.0f, 0.0f, 0.0f});
         },
         [&casts] {
             std::vector<double> out;
             for (const auto& cast : casts.casts) {
                 out.push_back(cast.peer);
             }
             return out;
         },
         [&casts] { casts.casts.clear(); }},
    };
    for (const RecorderCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.clear();
        for (int i = 0; i < REQUESTS; ++i) {
            c.record(i);
        }
        const std::vector<double> kept = c.kept();
        c.clear();
        ASSERT_EQ(kept.size(), STANDIN_RECORDS);
        EXPECT_EQ(kept.front(), OLDEST_KEPT % c.distinct);
        EXPECT_EQ(kept.back(), (REQUESTS - 1) % c.distinct);
    }
}

} // namespace
