// The three step-quest kinds behind their gates: the client's data read as text and integer, the player's
// position from the player table, and where each player's step object is checked on a personal host.
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/core/game.h"
#include "game/quests/v29_quests.h"
#include "game/quests/v30_quests.h"
#include "game/quests/v34_progress.h"
#include "tests/game_online/mutate_host.h"
#include "tests/support/game_tree.h"
#include "tests/support/ports.h"

using engine::Variant;

namespace {

// Runs step-quest requests against the one account that the fixture holds, which fresh() can
// replace between cases so that nothing granted earlier counts later.
class QuestKindsTest : public testing_env::MutateTest {
protected:
    void SetUp() override {
        // A fatal failure in the base SetUp ends this one too, before an account is built on a
        // host that did not come up.
        ASSERT_NO_FATAL_FAILURE(MutateTest::SetUp());
        fresh(1);
    }
    void fresh(int64_t era) {
        account = Variant{{"hp", 100.0},
                          {"era", era},
                          {"inventory", Variant::object()},
                          {"flags", Variant::object()},
                          {"quest_items", Variant::object()}};
        // The defaults every request puts in first, so that what a rule changes is all that differs.
        QNV34Progress::ensure(account);
    }
};

// Each case gets a new account in its era and a position in the player table, then sends one
// request. A refused case differs from an accepted one in a single point: the castle step given as
// the text "0" is answered like a missing step, and the chest that opens in era 5 is refused in
// era 4.
TEST_F(QuestKindsTest, KindsApplyTheirRuleAtTheTablePosition) {
    struct Case {
        std::string name;
        int64_t era;
        glm::dvec3 at;
        std::string kind;
        Variant data;
        std::string answer;
    };
    const glm::dvec3 castle(-138.0, 6.12, -152.0);
    const glm::dvec3 works(-14.0, 1.52, -53.0);
    const glm::dvec3 cabin(-188.0, 5.88, 277.8);
    const std::vector<Case> cases{
        {"castle accepted", 1, castle, "v29_quest", {{"id", "castle"}, {"step", 0}}, ""},
        {"step missing reads -1",
         1,
         castle,
         "v29_quest",
         {{"id", "castle"}},
         "Urmează etapa curentă, fără a sări obiectivele."},
        {"step as text reads -1",
         1,
         castle,
         "v29_quest",
         {{"id", "castle"}, {"step", "0"}},
         "Urmează etapa curentă, fără a sări obiectivele."},
        {"id not text", 1, castle, "v29_quest", {{"id", 7}, {"step", 0}}, "Misiune invalidă."},
        {"the table's position, not the data's",
         1,
         works,
         "v29_quest",
         {{"id", "castle"}, {"step", 0}, {"position", Variant::array({-138.0, 6.12, -152.0})}},
         "Apropie-te de obiectivul etapei."},
        {"city accepted", 5, works, "v30_quest", {{"id", "works"}, {"step", 0}}, ""},
        {"city unknown", 5, works, "v30_quest", {{"id", "harbour"}, {"step", 0}}, "Misiune necunoscută."},
        {"chest opened", 5, cabin, "v30_surprise", {{"id", "cabin_secret"}}, ""},
        {"chest from the present", 4, cabin, "v30_surprise", {{"id", "cabin_secret"}}, "Revino pe Titanic."},
    };
    for (const Case& c : cases) {
        fresh(c.era);
        stand_at(c.at);
        // Taken after fresh() and stand_at(), so that a difference found later comes from the
        // request alone.
        const Variant kept = account;
        EXPECT_EQ(mutate(c.kind, c.data), c.answer) << c.name;
        // An empty answer means the step was accepted and must have left a trace somewhere in the
        // account. After a refusal the flags and the inventory are compared with what was kept.
        if (c.answer.empty()) {
            EXPECT_NE(account, kept) << c.name;
        } else {
            EXPECT_EQ(account["flags"], kept["flags"]) << c.name;
            EXPECT_EQ(account["inventory"], kept["inventory"]) << c.name;
        }
    }
}

// A personal host checks its own player's step in its loaded world, and a remote player's against the manifest,
// whatever era the host stands in.
TEST_F(QuestKindsTest, APersonalHostChecksRemoteStepsAgainstTheManifest) {
    auto* network = tree->find<V7Network>();
    // A port reported free can be taken before the host binds it, so up to five ports are tried.
    for (int attempt = 0; attempt < 5 && !network->active(); ++attempt) {
        testing_env::ScopedEnv env("VMN_SERVER_PORT", std::to_string(testing_env::free_udp_port()));
        network->host_game(false);
    }
    ASSERT_TRUE(network->active() && !network->dedicated);
    Game* game = tree->find<Game>();
    ASSERT_NE(game, nullptr);
    QNWorld* host_world = testing_env::add_idle_world(*tree);
    game->world = host_world;
    const int own = network->multiplayer.get_unique_id();
    // With equal numbers the two calls below would both be the host's own player and the remote
    // path would go untested.
    ASSERT_NE(own, PEER);

    const glm::dvec3 castle(-138.0, 6.12, -152.0);
    stand_at(castle);
    Variant remote = account;
    EXPECT_EQ(world->_mutate(PEER, testing_env::ALICE, remote, "v29_quest", {{"id", "castle"}, {"step", 0}}), "");

    // The host's player gets the same spot as the remote one, so distance cannot be what refuses
    // the step. The idle world lacks the step's object, and the answer names it by quest family,
    // id and step: v29:castle:0.
    network->players[own] = Variant{{"position", Variant::array({castle.x, castle.y, castle.z})}};
    Variant local = account;
    EXPECT_EQ(world->_mutate(own, testing_env::ALICE, local, "v29_quest", {{"id", "castle"}, {"step", 0}}),
              "MISSING OBJECT • v29:castle:0");
    EXPECT_EQ(local["flags"], Variant::object());
    EXPECT_EQ(local["quest_items"], Variant::object());
    EXPECT_EQ(engine::int_field(local, "xp"), 0);
    network->close();
}

} // namespace
