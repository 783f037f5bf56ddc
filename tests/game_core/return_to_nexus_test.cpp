// The local player's way back to the hub: each mode is left through its own request online, nothing
// happens during a rift transition, and solo play moves the save to the hub and saves it.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "addons/network/v7_network.h"
#include "engine/core/scene_tree.h"
#include "game/arena/v10_arena_standin.h"
#include "game/battle/v49_battle_standin.h"
#include "game/colosseum/v83_colosseum_standin.h"
#include "game/colosseum/v83_siege_standin.h"
#include "game/core/game.h"
#include "game/core/v32_profile.h"
#include "game/online/v9_world.h"
#include "game/raids/v52_flood_standin.h"
#include "game/raids/v55_escape_standin.h"
#include "game/world/v47_rifts.h"
#include "tests/support/game_tree.h"

using engine::Variant;

namespace {

class ReturnToNexus : public testing_env::GameTreeTest {
protected:
    V9World* ledger = nullptr;
    V83Colosseum* colosseum = nullptr;
    V83Siege* siege = nullptr;
    V49Battle* battle = nullptr;
    V55Escape* escape = nullptr;
    V52Flood* flood = nullptr;
    // The eras asked for through travel_requested, in order; an empty list means that no travel
    // was requested.
    std::vector<int> travels;

    void SetUp() override {
        // A fatal assertion leaves only the function it stands in, so the wrapper is needed to
        // stop here too when the base setup fails and the tree cannot be used.
        ASSERT_NO_FATAL_FAILURE(GameTreeTest::SetUp());
        // The ledger is already part of the base tree and is only looked up; the five modes below
        // are added here. The tree takes the ownership, so these members are plain pointers into
        // it.
        ledger = tree.find<V9World>();
        colosseum = tree.add_autoload(std::make_unique<V83Colosseum>());
        siege = tree.add_autoload(std::make_unique<V83Siege>());
        battle = tree.add_autoload(std::make_unique<V49Battle>());
        escape = tree.add_autoload(std::make_unique<V55Escape>());
        flood = tree.add_autoload(std::make_unique<V52Flood>());
        game->travel_requested.connect([this](int era) { travels.push_back(era); });
        game->started = true;
    }
    // Online with this profile confirmed.
    void go_online(const Variant& profile) {
        ASSERT_NO_FATAL_FAILURE(GameTreeTest::go_online());
        // The profile is set after the base call, so the test's own profile is the one in force.
        ledger->profile = profile;
    }
    // Summed over the five modes and the ledger, so a stray request to the wrong one shows up even
    // when the right one was sent as well.
    size_t sent_total() const {
        return colosseum->sent.size() + siege->sent.size() + battle->sent.size() + escape->sent.size() +
               flood->sent.size() + ledger->sent.size();
    }
};

TEST_F(ReturnToNexus, OnlineEachModeIsLeftThroughItsOwnRequest) {
    struct Case {
        const char* name;
        Variant profile;
        const std::vector<std::string>* sent;
        const char* request;
    };
    // The first row holds a colosseum and a battle entry together: the colosseum must win and the
    // battle must stay silent. A null list stands for the ledger, whose entries carry the request
    // name in kind.
    const Case cases[] = {
        {"colosseum", Variant{{"v83_colosseum", {{"instance", "c"}}}, {"v49_battle", {{"slot", 1}}}}, &colosseum->sent,
         "leave"},
        {"castle siege", Variant{{"v83_siege", {{"instance", "s"}}}}, &siege->sent, "leave"},
        {"temporal prison", Variant{{"v55_escape", {{"checkpoint", 1}}}}, &escape->sent, "v55_exit"},
        {"battle arena", Variant{{"v49_battle", {{"slot", 2}}}}, &battle->sent, "leave"},
        {"flooded city", Variant{{"v52_flood", {{"layout", 53}}}}, &flood->sent, "v52_exit"},
        {"open world", Variant{{"v32_map", "world"}}, nullptr, "v32_nexus"},
    };
    for (const auto& c : cases) {
        ASSERT_NO_FATAL_FAILURE(go_online(c.profile)) << c.name;
        // The sent lists are not cleared between rows, so each row is measured against the total
        // before its own call.
        const size_t before = sent_total();
        QNV32Profile::return_to_nexus(*game);
        EXPECT_EQ(sent_total(), before + 1) << c.name << ": one request and nothing else";
        const std::string last = c.sent != nullptr ? c.sent->back() : ledger->sent.back().kind;
        EXPECT_EQ(last, c.request) << c.name;
        // The session is closed so that the next row goes online anew with its own profile.
        tree.find<V7Network>()->close();
    }
    // Checked once after all rows: online the way back is only a request, and no local travel is
    // started.
    EXPECT_TRUE(travels.empty());
}

TEST_F(ReturnToNexus, NothingHappensDuringARiftTransition) {
    tree.find<V47Rifts>()->transition_in_progress = true;
    const Variant before = game->state;
    QNV32Profile::return_to_nexus(*game);
    // The whole state is compared, so a partial change, such as the map being set before the
    // transition is noticed, would fail as well.
    EXPECT_EQ(game->state, before);
    EXPECT_TRUE(travels.empty());
}

TEST_F(ReturnToNexus, OnlineARiftTransitionHoldsBackOnlyTheLedgerRequest) {
    tree.find<V47Rifts>()->transition_in_progress = true;
    ASSERT_NO_FATAL_FAILURE(go_online(Variant{{"v32_map", "world"}}));
    QNV32Profile::return_to_nexus(*game);
    EXPECT_TRUE(ledger->sent.empty());
    // Only the profile changes and the transition is still running, so the different outcome is
    // due to the mode alone.
    ledger->profile = Variant{{"v83_colosseum", {{"instance", "c"}}}};
    QNV32Profile::return_to_nexus(*game);
    EXPECT_EQ(colosseum->sent, std::vector<std::string>{"leave"}) << "a mode is still left through its own request";
    EXPECT_TRUE(ledger->sent.empty());
}

TEST_F(ReturnToNexus, SoloMovesTheSaveToTheHubAndSavesIt) {
    // Era 3 is the place being left. It must turn up in v32_last_world, while the travel request
    // and the map point to the hub, which is era 0.
    game->state["era"] = 3;
    tree.find<V10Arena>()->local_active = true;
    QNV32Profile::return_to_nexus(*game);
    EXPECT_FALSE(tree.find<V10Arena>()->local_active) << "the local match is left first";
    EXPECT_EQ(game->state["v32_map"], "nexus");
    EXPECT_EQ(game->state["v32_last_world"]["era"], 3);
    EXPECT_EQ(travels, std::vector<int>{0});
    EXPECT_TRUE(game->has_save());
}

TEST_F(ReturnToNexus, SoloPrisonRunIsLeftThroughItsExit) {
    // Solo the run is found in the save's own state, not in a ledger profile.
    game->state["v55_escape"] = Variant{{"checkpoint", 2}};
    QNV32Profile::return_to_nexus(*game);
    EXPECT_EQ(escape->sent, std::vector<std::string>{"v55_exit"});
    // Leaving the prison is the whole step: the save is not moved to the hub in the same call.
    EXPECT_NE(game->state["v32_map"], "nexus");
}

} // namespace
