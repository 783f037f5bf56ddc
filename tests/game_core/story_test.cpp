// The first chapter's story stages: gathering and building, the breach and its creatures, the kill rewards,
// Mara's reward and the terminal.
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/scene_tree.h"
#include "game/core/game.h"
#include "game/core/records.h"
#include "game/creatures/creature.h"
#include "game/items/v47_progress.h"
#include "game/ui/ui.h"
#include "game/world/world.h"
#include "tests/support/game_tree.h"
#include "tests/support/text_file.h"

using engine::Variant;

namespace {

// Drives a fresh game through the story stages kept in its state and checks what each step pays,
// announces, spawns and saves. Gathering and building raise stages 0 and 1, begin_breach moves 4
// to 5, two different event kills move 5 to 6, reward_quest moves 6 to 7 and terminal 8 to 9. The
// tests often write a stage or flag straight into the state and then call one method, so the way
// from 2 to 4 and from 7 to 8 is not played here.
class StoryTest : public testing_env::GameTreeTest {
protected:
    QNWorld* world = nullptr;
    QNUI* ui = nullptr;
    std::vector<std::string> notices;
    int changes = 0;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GameTreeTest::SetUp());
        // A game in play: only then does saving write.
        game->started = true;
        world = testing_env::add_idle_world(tree);
        ui = tree.root()->add_new<QNUI>();
        // The game reaches the world and the UI through its own references, so these must be the
        // nodes just added; otherwise a test would inspect one world while the game changed
        // another.
        ASSERT_EQ(game->world.get(), world);
        ASSERT_EQ(game->ui.get(), ui);
        game->notice.connect(
            [this](const std::string& text, const std::string& color) { notices.push_back(text + " #" + color); });
        game->changed.connect([this] { ++changes; });
    }

    int64_t stage() { return engine::int_field(game->state, "stage"); }
    int64_t xp() { return engine::int_field(game->state, "xp"); }
    int64_t coins() { return engine::int_field(game->state, "coins"); }
    int64_t stat(const char* record, const char* counter) {
        return engine::int_field(engine::field(game->state, record), counter);
    }
    void set_flag(const char* name) { game->state["flags"][name] = true; }
    void forget_output() {
        notices.clear();
        changes = 0;
    }
    // The live creatures of the zone with this id.
    int creatures(const std::string& id) {
        int n = 0;
        for (const auto& ref : world->enemies) {
            const auto* creature = dynamic_cast<const QNCreature*>(ref.get());
            // An entry that is not a creature casts to null and is passed over, and a dead
            // creature still in the list does not count.
            n += creature != nullptr && creature->alive() && creature->id == id ? 1 : 0;
        }
        return n;
    }
    bool breach_open() { return world->breach != nullptr; }
    // A robot of the zone, peaceful until alerted.
    QNCreature* robot() {
        return dynamic_cast<QNCreature*>(world->spawn_creature("robot", "robot_1", {5.0f, 0.0f, 5.0f}, -1, true));
    }
    // A player high enough that only the endgame sources still pay XP.
    void at_level_90() {
        // Level and XP are set as a pair, with XP at the level's threshold, so tests must compare
        // XP with a baseline and not with zero.
        game->state["xp"] = QNV47Progress::threshold(90);
        game->state["level"] = 90;
    }
};

// ---------------------------------------------------------------------------------------------------------
// Gathering and building

TEST_F(StoryTest, WoodFirstThenStoneRaisesStageOneOnTheFirstStone) {
    game->add_item("wood", 3);
    EXPECT_EQ(stage(), 0);
    game->add_item("stone", 0);
    EXPECT_EQ(stage(), 0) << "gathering nothing sets no flag";
    game->add_item("stone", 1);
    EXPECT_EQ(stage(), 1);
    EXPECT_EQ(xp(), 25);
    EXPECT_EQ(notices, std::vector<std::string>{"Deschide CONSTRUIRE. Ai nevoie de 14 lemn și 2 piatră. #83e4d8"});
    EXPECT_EQ(creatures("tutorial_raptor"), 0);

    // The stage moves on only once.
    game->add_item("stone", 1);
    // The wood and stone flags are still set, so it is the raised stage that keeps the 25 XP from
    // being paid again.
    EXPECT_EQ(stage(), 1);
    EXPECT_EQ(xp(), 25);
}

TEST_F(StoryTest, BuildingBeforeGatheringPassesBothStagesInOneCall) {
    // With both building flags set beforehand, only the wood is missing after the stone. Adding it
    // meets the conditions of stages 0 and 1 together, so one add_item call pays 25 + 40 XP and
    // sends both notices in stage order.
    set_flag("foundation");
    set_flag("wall");
    game->add_item("stone", 2);
    EXPECT_EQ(stage(), 0);
    game->add_item("wood", 14);
    EXPECT_EQ(stage(), 2);
    EXPECT_EQ(xp(), 25 + 40);
    EXPECT_EQ(notices, (std::vector<std::string>{"Deschide CONSTRUIRE. Ai nevoie de 14 lemn și 2 piatră. #83e4d8",
                                                 "Un dinozaur se apropie! Luptă sau fugi spre peșteră. #ffd785"}));
    EXPECT_EQ(creatures("tutorial_raptor"), 1);
    EXPECT_FALSE(game->has_save()) << "the caller saves";
}

TEST_F(StoryTest, StageOneWaitsForBothBuildings) {
    game->state["stage"] = 1.0; // as a save brings it back
    set_flag("foundation");
    game->advance();
    EXPECT_EQ(stage(), 1);
    set_flag("wall");
    game->advance();
    EXPECT_EQ(stage(), 2);
    EXPECT_EQ(xp(), 40);
    game->advance();
    EXPECT_EQ(creatures("tutorial_raptor"), 1);
}

TEST_F(StoryTest, OnlineNeitherAdvancesNorCountsKills) {
    set_flag("wood");
    set_flag("stone");
    // Offline, two kills with different event indices at stage 5 would close the breach and raise
    // the stage to 6. Online the same calls leave the stage, the lists of dead and event kills and
    // the coins as they were.
    game->state["stage"] = 5;
    go_online();
    game->advance();
    game->defeated("breach_0", "dragon", 0);
    game->defeated("breach_1", "dragon", 1);
    EXPECT_EQ(stage(), 5);
    EXPECT_TRUE(game->state["dead"].empty());
    EXPECT_TRUE(game->state["event_kills"].empty());
    EXPECT_EQ(coins(), 0);
}

// ---------------------------------------------------------------------------------------------------------
// The breach

TEST_F(StoryTest, BreachBeginsOnlyAtStageFour) {
    for (int at : {3, 5}) {
        game->state["stage"] = at;
        game->begin_breach();
        EXPECT_EQ(stage(), at);
    }
    EXPECT_FALSE(breach_open());
    EXPECT_FALSE(game->has_save());

    game->state["stage"] = 4;
    game->begin_breach();
    EXPECT_EQ(stage(), 5);
    EXPECT_TRUE(breach_open());
    EXPECT_EQ(creatures("event_raptor_0") + creatures("event_raptor_1"), 2);
    EXPECT_EQ(notices, std::vector<std::string>{"EROARE TEMPORALĂ • JURASSIC → DRAGON AGE • NIVEL 2 #ffb070"});
    EXPECT_EQ(changes, 1);
    // Starting the breach writes the save during the call, while a kill only requests one.
    EXPECT_TRUE(game->has_save());
}

TEST_F(StoryTest, EachEventCreatureCountsOnce) {
    game->state["stage"] = 5;
    // The breach is opened directly on the world because begin_breach would write a save, and the
    // check below that a kill has not yet written one would fail.
    world->spawn_breach();
    game->defeated("breach_a", "raptor", 0);
    EXPECT_EQ(game->state["event_kills"], Variant::array({0}));
    EXPECT_EQ(coins(), 18);
    // A kill asks for a quiet save; the next frame tick writes it off the main thread.
    EXPECT_FALSE(game->has_save());
    EXPECT_TRUE(game->save_requested());

    // The same creature again is not counted at all.
    const Variant after_first = game->state;
    game->defeated("breach_a", "raptor", 0);
    EXPECT_EQ(game->state, after_first);

    // Another creature with the same event index pays, but the breach still needs its second creature.
    game->defeated("breach_a_again", "raptor", 0);
    // Coins follow the creature's id and the breach follows the event index: two ids with index 0
    // earn 18 coins each but leave a single entry.
    EXPECT_EQ(game->state["event_kills"], Variant::array({0}));
    EXPECT_EQ(stage(), 5);
    EXPECT_TRUE(breach_open());
    EXPECT_EQ(coins(), 36);

    const int64_t xp_before = xp();
    game->defeated("breach_b", "raptor", 1);
    EXPECT_EQ(game->state["event_kills"], Variant::array({0, 1}));
    EXPECT_EQ(stage(), 6);
    // In era 0 the raptor pays its plain 14 XP, and closing the breach adds 100.
    EXPECT_EQ(xp() - xp_before, 14 + 100);
    EXPECT_FALSE(breach_open());
    EXPECT_EQ(notices.back(), "BREȘĂ STABILIZATĂ • Întoarce-te la Mara! #ffd785");
}

TEST_F(StoryTest, EventKillsOutsideTheBreachStageDoNotRaiseIt) {
    game->state["stage"] = 4;
    world->spawn_breach();
    // At stage 4 both event kills are recorded, yet the breach stays open and the stage does not
    // move, since the step to 6 starts from stage 5.
    game->defeated("breach_a", "raptor", 0);
    game->defeated("breach_b", "raptor", 1);
    EXPECT_EQ(stage(), 4);
    EXPECT_EQ(game->state["event_kills"], Variant::array({0, 1}));
    EXPECT_TRUE(breach_open());
    // An event kill stored as a float (from a save) is the same index.
    game->state["stage"] = 5;
    game->state["event_kills"] = Variant::array({1.0});
    // breach_c is a new id, so the kill itself counts, but index 1 matches the stored 1.0. Without
    // that match the list would hold two entries and the breach would close.
    game->defeated("breach_c", "raptor", 1);
    EXPECT_EQ(game->state["event_kills"].size(), 1u);
    EXPECT_EQ(stage(), 5);
}

TEST_F(StoryTest, AnyKillClosesABreachThatAlreadyHasTwoEventKills) {
    game->state["stage"] = 5;
    game->state["event_kills"] = Variant::array({0, 1});
    world->spawn_breach();
    // A wolf killed without an event index still leads to the closing check, which goes by the
    // stored event kills. A save left at stage 5 with two of them therefore moves on at the next
    // kill.
    game->defeated("wolf_1", "wolf");
    EXPECT_EQ(stage(), 6);
    EXPECT_FALSE(breach_open());
}

// ---------------------------------------------------------------------------------------------------------
// Kill rewards

TEST_F(StoryTest, KillXpFollowsTheEraTier) {
    // The tier is the era's place in the unlock order 0, 3, 1, 5, 4, 2, not its number, and
    // fractions are cut off: a raptor in era 2 gives 14 × 2.7 = 37.8, paid as 37. Eras 1 and 5
    // share the factor 1.65, which gives 23.1 and pays 23. A kind the game data does not know pays
    // no XP but still 12 coins.
    struct Case {
        const char* kind;
        int era;
        int64_t xp;
    };
    // raptor 14 XP, bison 26 XP in the game data; factors 1.0, 1.3, 1.65, 2.1, 2.7 by tier.
    const std::vector<Case> cases = {
        {"raptor", 0, 14}, {"raptor", 3, 18}, {"raptor", 1, 23}, {"raptor", 5, 23},      {"raptor", 4, 29},
        {"raptor", 2, 37}, {"bison", 1, 42},  {"bison", 2, 70},  {"no_such_kind", 2, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        game->reset();
        game->state["era"] = c.era;
        game->defeated("creature_" + std::to_string(++n), c.kind);
        EXPECT_EQ(xp(), c.xp) << c.kind << " in era " << c.era;
        EXPECT_EQ(coins(), 12) << c.kind;
    }
}

TEST_F(StoryTest, AFutureDragonAwardsBossXpAndCountsTheBoss) {
    game->state["era"] = 2;
    game->defeated("dragon_1", "dragon");
    EXPECT_EQ(xp(), 270);
    EXPECT_EQ(coins(), 12);
    EXPECT_EQ(stat("v47_stats", "bosses"), 1);
    EXPECT_EQ(stat("v15_stats", "kills"), 1);
    EXPECT_EQ(game->state["dead"], Variant::array({"dragon_1"}));
    EXPECT_TRUE(game->save_requested());
}

TEST_F(StoryTest, BossKindsPayAsBossesFromLevelNinety) {
    struct Case {
        const char* kind;
        bool boss;
    };
    int n = 0;
    // At level 90 an ordinary kill pays no XP, so a rise in XP singles out the three boss kinds.
    // The spider queen is not one of them, although the v16 record counts her as a boss.
    for (const Case& c : {Case{"trex", true}, Case{"dragon", true}, Case{"spider_boss", true},
                          Case{"spider_queen", false}, Case{"raptor", false}}) {
        game->reset();
        at_level_90();
        const int64_t before = xp();
        game->defeated("kill_" + std::to_string(++n), c.kind);
        EXPECT_EQ(xp() > before, c.boss) << c.kind;
        EXPECT_EQ(stat("v47_stats", "bosses"), c.boss ? 1 : 0) << c.kind;
    }
}

TEST_F(StoryTest, KillStatsCountHarmfulCreaturesAndTheSpiderQueen) {
    game->defeated("deer_1", "deer");
    EXPECT_EQ(stat("v15_stats", "kills"), 0) << "a deer does no damage";
    game->defeated("wolf_1", "wolf");
    EXPECT_EQ(stat("v15_stats", "kills"), 1);
    // The v16 boss count goes by the creature's id, while the one in v47_stats goes by its kind.
    game->defeated("v16_spider_queen", "spider_queen");
    EXPECT_EQ(stat("v16_stats", "bosses"), 1);
    EXPECT_EQ(stat("v47_stats", "bosses"), 0) << "not one of the three boss kinds";
    game->defeated("v16_spider_queen", "spider_queen");
    EXPECT_EQ(stat("v16_stats", "bosses"), 1) << "a defeated id is never counted again";
    EXPECT_EQ(coins(), 36);
}

// A tampered save holds any value in its coins and counters; rewards and counts stay inside their bounds.
TEST_F(StoryTest, RewardsAndCountersSaturateOnTamperedNumbers) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kCoins = records::MAX_COINS;
    constexpr int64_t kCount = records::MAX_COUNTER;
    struct Case {
        const char* name;
        Variant stored;
        int64_t coins_after_kill;
        int64_t coins_after_reward;
        int64_t count;
    };
    // A stored value counts as a whole number of at least 0, and the sum is capped. 7.9 counts as
    // 7, so a kill gives 19 coins, the reward of 120 makes 139 and a counter reads 8; text counts
    // as 0, even "999". Coins and counters have separate caps: MAX_COINS - 5 plus 12 stops at the
    // coin cap, while the same number as a counter goes up by one to MAX_COINS - 4.
    const Case cases[] = {
        {.name = "int64 maximum",
         .stored = kMax,
         .coins_after_kill = kCoins,
         .coins_after_reward = kCoins,
         .count = kCount},
        {.name = "int64 minimum",
         .stored = std::numeric_limits<int64_t>::min(),
         .coins_after_kill = 12,
         .coins_after_reward = 132,
         .count = 1},
        {.name = "negative", .stored = -5, .coins_after_kill = 12, .coins_after_reward = 132, .count = 1},
        {.name = "float", .stored = 7.9, .coins_after_kill = 19, .coins_after_reward = 139, .count = 8},
        {.name = "huge float",
         .stored = 1e300,
         .coins_after_kill = kCoins,
         .coins_after_reward = kCoins,
         .count = kCount},
        {.name = "text", .stored = "999", .coins_after_kill = 12, .coins_after_reward = 132, .count = 1},
        {.name = "just below the coin cap",
         .stored = kCoins - 5,
         .coins_after_kill = kCoins,
         .coins_after_reward = kCoins,
         .count = kCoins - 4},
        {.name = "at the counter cap",
         .stored = kCount,
         .coins_after_kill = kCoins,
         .coins_after_reward = kCoins,
         .count = kCount},
    };
    for (const Case& c : cases) {
        // The same creature id is used for each case, so the reset must empty the dead list, or
        // the cases after the first would earn nothing.
        game->reset();
        game->state["coins"] = c.stored;
        for (const char* record : {"v15_stats", "v16_stats", "v47_stats"}) {
            game->state[record] = Variant{{"kills", c.stored}, {"bosses", c.stored}};
        }
        // The spider queen's id counts a boss of its own; a dragon is harmful and one of the boss kinds.
        game->defeated("v16_spider_queen", "dragon");
        EXPECT_EQ(game->state["coins"], c.coins_after_kill) << c.name;
        EXPECT_EQ(game->state["v15_stats"]["kills"], c.count) << c.name;
        EXPECT_EQ(game->state["v16_stats"]["bosses"], c.count) << c.name;
        EXPECT_EQ(game->state["v47_stats"]["bosses"], c.count) << c.name;
        game->state["stage"] = 6;
        game->reward_quest();
        EXPECT_EQ(game->state["coins"], c.coins_after_reward) << c.name;
    }
}

// The rewards start from the coins of the loaded save, which the load holds inside 0..MAX_COINS.
TEST_F(StoryTest, ASavesTamperedCoinsAreBoundedWhenItLoads) {
    struct Case {
        const char* name;
        const char* coins;
        int64_t loaded;
    };
    // The numbers are written as JSON text because 18446744073709551616 is 2^64, one more than an
    // unsigned 64-bit integer holds, and has to reach the parser in that form. A quoted number is
    // text and loads as 0.
    const Case cases[] = {
        {.name = "int64 maximum", .coins = "9223372036854775807", .loaded = records::MAX_COINS},
        {.name = "past uint64", .coins = "18446744073709551616", .loaded = records::MAX_COINS},
        {.name = "negative", .coins = "-9223372036854775808", .loaded = 0},
        {.name = "float", .coins = "7.9", .loaded = 7},
        {.name = "huge float", .coins = "1e300", .loaded = records::MAX_COINS},
        {.name = "text", .coins = "\"500\"", .loaded = 0},
        {.name = "inside", .coins = "48210", .loaded = 48210},
    };
    for (const Case& c : cases) {
        testing_env::write_text(records::solo_save_path(),
                                std::string(R"({"state": {"version": 160, "inventory": {}, "position": [0, 1, 0], )") +
                                    R"("coins": )" + c.coins + R"(}, "settings": {}})");
        ASSERT_TRUE(game->load_game()) << c.name;
        EXPECT_EQ(game->state["coins"], c.loaded) << c.name;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Mara and the terminal

TEST_F(StoryTest, MaraRewardsOnceAtStageSix) {
    game->state["stage"] = 5;
    game->reward_quest();
    EXPECT_EQ(stage(), 5);
    EXPECT_EQ(coins(), 0);

    game->state["stage"] = 6;
    // The backpack is owned but switched off, which shows that the reward turns it on without
    // adding a second entry to the owned list.
    game->state["owned"] = Variant::array({"backpack"});
    game->state["cosmetics"]["backpack"] = false;
    game->reward_quest();
    EXPECT_EQ(stage(), 7);
    EXPECT_EQ(coins(), 120);
    EXPECT_EQ(game->state["owned"], Variant::array({"backpack"}));
    EXPECT_TRUE(engine::bool_field(game->state["cosmetics"], "backpack"));
    EXPECT_EQ(xp(), 200);
    EXPECT_EQ(notices.back(), "MISIUNE ÎNCHEIATĂ • +200 XP • +120 monede • Rucsac #ffd785");
    EXPECT_TRUE(game->has_save());

    // The first call left the stage at 7, which blocks a second payment.
    game->reward_quest();
    EXPECT_EQ(coins(), 120);
}

TEST_F(StoryTest, MaraGivesTheBackpackWhenItIsMissing) {
    game->state["stage"] = 6;
    game->state["owned"] = Variant::array({"shirt"});
    game->state["cosmetics"]["backpack"] = false;
    game->reward_quest();
    EXPECT_EQ(game->state["owned"], Variant::array({"shirt", "backpack"}));
    EXPECT_TRUE(engine::bool_field(game->state["cosmetics"], "backpack"));
}

TEST_F(StoryTest, TerminalBeforeStageEightOpensTheSkillsPanel) {
    game->state["stage"] = 7;
    QNCreature* guard = robot();
    ASSERT_NE(guard, nullptr);
    // The copy is compared with the whole state later, so opening the panel may change no field at
    // all, not just the stage.
    const Variant before = game->state;
    game->terminal();
    EXPECT_EQ(ui->current_menu, "skills");
    EXPECT_EQ(game->state, before);
    EXPECT_FALSE(guard->aggro);
    EXPECT_FALSE(game->has_save());
}

TEST_F(StoryTest, TerminalAtStageEightEndsTheChapter) {
    game->state["stage"] = 8;
    QNCreature* guard = robot();
    ASSERT_NE(guard, nullptr);
    // The robot was spawned peaceful, so its aggro flag can only come from this call.
    game->terminal();
    EXPECT_EQ(stage(), 9);
    EXPECT_EQ(xp(), 100);
    EXPECT_TRUE(guard->aggro);
    EXPECT_EQ(ui->current_menu, "ending");
    EXPECT_TRUE(game->has_save());

    // After the ending the terminal is just the skills panel.
    game->terminal();
    EXPECT_EQ(stage(), 9);
    EXPECT_EQ(ui->current_menu, "skills");
}

} // namespace
