// The solo walk to a division: a locked era is told and nothing moves, from inside a division the player must
// leave through its gate first, otherwise the save stands before the division's gate on the Nexus and the scene
// reloads; online the server is asked instead.
#include <gtest/gtest.h>

#include "game/items/v20_progress.h"
#include "game/online/v9_world.h"
#include "game/scenery/v39_nexus.h"
#include "tests/support/game_tree.h"

using engine::Variant;

namespace {

class NexusTravelTest : public testing_env::PlayingWorldTest {
protected:
    int reloads = 0;
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PlayingWorldTest::SetUp());
        game->travel_requested.connect([this](int) { ++reloads; });
        game->state["discovered_rifts"] = Variant::array({0, 4});
    }
    void stand(const char* map, const glm::vec3& at) {
        game->state["v32_map"] = map;
        game->state["position"] = engine::from_vec3(at);
    }
};

TEST_F(NexusTravelTest, OfflineTheSaveWalksToAnOpenDivisionsGate) {
    struct Case {
        const char* name;
        int64_t era;
        const char* map;
        glm::vec3 at;
        std::string notice;
    };
    const Case cases[] = {
        {"a locked era", 3, "nexus", {0.0f, 0.32f, 22.0f}, QNV20Progress::locked_message(3)},
        {"from inside a division", 4, "nexus", QNV39Nexus::spawn(0, 0),
         "Ieși prin cercul colorat înainte de călătorie."},
        {"an era without a division", 8, "nexus", {0.0f, 0.32f, 22.0f}, ""},
    };
    for (const Case& c : cases) {
        stand(c.map, c.at);
        notices.clear();
        const Variant before = game->state["position"];
        QNV39Nexus::local_travel(*game, c.era);
        EXPECT_EQ(last_notice(), c.notice) << c.name;
        EXPECT_EQ(game->state["position"], before) << c.name;
        EXPECT_EQ(reloads, 0) << c.name;
    }

    // From an era's open world, as from the plaza, the save goes to the Nexus before the gate.
    game->state["era"] = 2;
    stand("world", {5.0f, 1.0f, 5.0f});
    QNV39Nexus::local_travel(*game, 4);
    EXPECT_EQ(game->state["v32_map"], "nexus");
    EXPECT_EQ(game->state["era"], 0);
    EXPECT_EQ(game->state["position"], engine::from_vec3(QNV39Nexus::approach(4)));
    EXPECT_EQ(reloads, 1);
}

TEST_F(NexusTravelTest, OnlineTheServerIsAsked) {
    ASSERT_NO_FATAL_FAILURE(go_online());
    stand("nexus", {0.0f, 0.32f, 22.0f});
    const Variant before = game->state;
    QNV39Nexus::local_travel(*game, 4);
    const Variant& pending = tree.find<V9World>()->pending;
    EXPECT_EQ(engine::text_field(pending, "kind"), "v39_hub");
    EXPECT_EQ(engine::field(pending, "data"), (Variant{{"era", 4}}));
    EXPECT_EQ(game->state["position"], before["position"]) << "the server moves the player";
}

} // namespace
