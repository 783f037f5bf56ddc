// The player's own body, stepped at 60 Hz, walks the ways into the small eras' buildings: through the tunnel into
// the rift chamber (in era 1 along the narrow way between the house at (10, -10) and the tunnel's north wall),
// through the castle's gate passage, and up the entrance ramp onto the research hall's floor.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "game/scenery/scenery.h"
#include "tests/support/body_walk.h"

namespace {

struct Way {
    const char* name;
    int era;
    std::function<void(QNWorld&)> build;
    glm::vec3 start;
    std::vector<glm::vec2> route;
    float feet; // where the feet end up
};

void PrintTo(const Way& w, std::ostream* out) {
    *out << w.name;
}

const std::vector<glm::vec2> INTO_THE_CHAMBER = {{5.0f, -6.9f}, {12.0f, -6.6f}, {20.0f, -7.5f}, {29.0f, -8.0f}};

const Way WAYS[] = {
    {"chamber_prehistoric",
     0,
     [](QNWorld& w) { QNScenery::prehistoric(w); },
     {2.0f, 0.0f, -3.0f},
     INTO_THE_CHAMBER,
     0.14f},
    {"chamber_medieval", 1, [](QNWorld& w) { QNScenery::medieval(w); }, {2.0f, 0.0f, -3.0f}, INTO_THE_CHAMBER, 0.14f},
    {"castle_gate",
     1,
     [](QNWorld& w) {
         QNScenery::castle(w, {0.0f, 0.0f, 0.0f});
     },
     {0.0f, 0.0f, 5.0f},
     {{0.0f, 1.0f}, {0.0f, -1.0f}, {0.0f, -4.0f}},
     0.0f},
    {"research_hall",
     2,
     [](QNWorld& w) {
         engine::Rng rng(QNScenery::SEED + 2 * QNScenery::SEED_STEP);
         QNScenery::future(w, rng);
     },
     {10.0f, 0.0f, 6.0f},
     {{10.0f, 2.0f}, {10.0f, -1.0f}, {10.0f, -9.0f}},
     0.5f},
};

class VillageWalk : public testing_env::BodyWalkTest, public ::testing::WithParamInterface<Way> {};

TEST_P(VillageWalk, TheBodyWalksIn) {
    const Way& way = GetParam();
    game->state["era"] = way.era;
    way.build(*world);
    steps(1);
    stand(way.start + glm::vec3(0.0f, 0.1f, 0.0f));
    ASSERT_TRUE(walk(way.route, 600)) << where();
    EXPECT_TRUE(player->is_on_floor()) << where();
    EXPECT_NEAR(feet(), way.feet, 0.04f) << where();
}

INSTANTIATE_TEST_SUITE_P(Ways, VillageWalk, ::testing::ValuesIn(WAYS),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
