// The online economy on account maps: the UTC day and week of the tree's clock, the lazy resets, the daily and
// weekly activities, the caps on funds, what an account may trade and receive, the three claims, and accounts of
// older ledgers with keys of the wrong shape.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/clock.h"
#include "engine/core/json.h"
#include "engine/core/scene_tree.h"
#include "game/core/game.h"
#include "game/items/v15_equipment.h"
#include "game/items/v38_economy.h"
#include "game/items/v38_items.h"
#include "game/root/singletons.h"
#include "tests/support/test_env.h"

using engine::Variant;
using E = V38Economy;

namespace {

// Day numbers count from the Unix epoch, so a day times this value is its midnight in UTC.
constexpr int64_t MS_PER_DAY = 86'400'000;
// 2026-01-01, a Thursday; its number is divisible by 3.
constexpr int64_t THURSDAY = 20454;
// The last day of the week, because the week turns at Monday midnight. The tests use it to cross a
// day and a week at once.
constexpr int64_t SUNDAY = THURSDAY + 3;

// Accounts on the clock the test sets, with the game data (the item, weapon and armour tables).
class EconomyTest : public ::testing::Test {
protected:
    // The order of the members matters: the clock has to exist before the tree takes it in its
    // options. The clock is shared, so moving it in a test moves the tree's time as well.
    testing_env::UserDir user_dir;
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
    engine::SceneTree tree{engine::SceneTreeOptions{{}, true, clock}};
    // Starts as an empty map, with no progress, login or inventory. The economy calls must add
    // what they need.
    Variant account = Variant::object();

    void SetUp() override { tree.add_autoload(std::make_unique<Game>(singletons::game_hooks())); }

    // Sets the clock to a second within a day: 0 is midnight and 86399 the last second before the
    // next one.
    void at_day(int64_t day, int64_t seconds = 0) { clock->set_unix_time_ms(day * MS_PER_DAY + seconds * 1000); }
    // Looks the record up anew in each call, so a test may replace the whole account and go on
    // using it.
    Variant& progress() { return account["v38_progress"]; }
    // The progress of today's task row with that id, -1 when today has none.
    int64_t task(const std::string& id) {
        // The -1 keeps a task that is missing today apart from one with no progress yet, which
        // gives 0.
        for (const Variant& row : progress()["daily"]) {
            if (engine::text_field(row, "id") == id) {
                return engine::int_field(row, "progress");
            }
        }
        return -1;
    }
    int64_t weekly() { return engine::int_field(progress(), "weekly"); }
    // An item without an entry reads as 0, so a reward that was not paid and a stack that was
    // never created look the same.
    int64_t held(const std::string& item) { return engine::int_field(account["inventory"], item); }
};

TEST_F(EconomyTest, TheThirdTaskFollowsTheDayNumber) {
    struct Case {
        int64_t day;
        const char* third;
    };
    // The remainder of the day number by 3 picks the third task: 0 gives obby, 1 trade and 2 eras.
    // The fourth case shows the cycle starting again.
    for (const Case& c : {Case{THURSDAY, "obby"}, Case{THURSDAY + 1, "trade"}, Case{THURSDAY + 2, "eras"},
                          Case{THURSDAY + 3, "obby"}}) {
        at_day(c.day, 3600);
        // A fresh account each time, so the rows come from ensure on that day and not from a reset
        // of older ones.
        account = Variant::object();
        E::ensure(account);
        std::vector<std::string> ids;
        for (const Variant& row : progress()["daily"]) {
            ids.push_back(engine::text_field(row, "id"));
            // The defaults -1 and true are wrong on purpose: a row that lacks the field fails
            // instead of passing as new.
            EXPECT_EQ(engine::int_field(row, "progress", -1), 0);
            EXPECT_FALSE(engine::bool_field(row, "claimed", true));
        }
        EXPECT_EQ(ids, (std::vector<std::string>{"event", "party_kills", c.third})) << c.day;
        EXPECT_EQ(progress()["day"], c.day);
    }
}

TEST_F(EconomyTest, TheWeekChangesAtMondayMidnightAndAtNoOther) {
    // Compares the last second of a day with the next midnight for seven nights, of which one
    // leads into a Monday. The epoch began on a Thursday and 20454 is divisible by 7, so plain
    // division of the day number by 7 would turn the week on Thursdays and fail here.
    for (int64_t day = THURSDAY; day < THURSDAY + 7; ++day) {
        at_day(day, 86399);
        const int64_t before = E::week();
        at_day(day + 1);
        const bool monday = day + 1 == SUNDAY + 1;
        EXPECT_EQ(E::week(), before + (monday ? 1 : 0)) << "midnight after day " << day;
    }
}

TEST_F(EconomyTest, ResetsWaitForTheNextEnsure) {
    at_day(SUNDAY, 86399);
    // No ensure comes first: activity sets up the day's tasks itself before it counts.
    E::activity(account, "event", "e1");
    ASSERT_EQ(task("event"), 1);
    ASSERT_EQ(weekly(), 1);
    // Moving the clock alone must change nothing, as no timer runs over the accounts. The reset
    // happens in the next ensure, which here finds both a new day and a new week.
    at_day(SUNDAY + 1);
    EXPECT_EQ(task("event"), 1) << "nothing changes until the account is seen";
    EXPECT_EQ(weekly(), 1);
    E::ensure(account);
    EXPECT_EQ(task("event"), 0);
    EXPECT_EQ(weekly(), 0);
    // The seen tokens go with the week, not with the day, so a token cannot count twice within one
    // week.
    EXPECT_TRUE(progress()["seen"].empty());

    // Ten minutes into Monday, then on to Tuesday: the day differs and the week does not, which
    // separates the two resets.
    at_day(SUNDAY + 1, 600);
    E::activity(account, "event", "e2");
    at_day(SUNDAY + 2);
    E::ensure(account);
    EXPECT_EQ(task("event"), 0) << "a new day resets the tasks";
    EXPECT_EQ(weekly(), 1) << "but not the week";
}

TEST_F(EconomyTest, EachKindCountsWhereItBelongs) {
    struct Case {
        const char* kind;
        int64_t day;
        const char* row;
        int64_t row_progress;
        int64_t week;
    };
    // An arena counts for the obby task too, a quest counts for the week alone, and trades and
    // party kills count for the day alone. A trade on a day without a trade task leaves the obby
    // row and the week at 0.
    const std::vector<Case> cases{
        {"arena", THURSDAY, "obby", 1, 1},      {"obby", THURSDAY, "obby", 1, 1},
        {"event", THURSDAY, "event", 1, 1},     {"quest", THURSDAY, "event", 0, 1},
        {"quest", THURSDAY, "obby", 0, 1},      {"trade", THURSDAY + 1, "trade", 1, 0},
        {"trade", THURSDAY, "obby", 0, 0},      {"party_kills", THURSDAY, "party_kills", 1, 0},
        {"arena", THURSDAY + 1, "trade", 0, 1},
    };
    for (const Case& c : cases) {
        at_day(c.day);
        account = Variant::object();
        E::activity(account, c.kind, "t");
        EXPECT_EQ(task(c.row), c.row_progress) << c.kind << " on day " << c.day;
        EXPECT_EQ(weekly(), c.week) << c.kind;
    }
}

TEST_F(EconomyTest, ProgressStopsAtItsTargetAndTheWeekAtFive) {
    // 25 calls against a target of 20. They carry no token, so none is dropped as a repeat and the
    // stop comes from the target.
    for (int i = 0; i < 25; ++i) {
        E::activity(account, "party_kills");
    }
    EXPECT_EQ(task("party_kills"), 20) << "an empty token always counts, up to the target";
    // An amount of 4 on a target of 1 is clipped to 1, so a large amount cannot overshoot either.
    E::activity(account, "obby", "", 4);
    EXPECT_EQ(task("obby"), 1);
    // Eight different tokens, so each event could count. Together with the obby above they would
    // make nine, and the week stops at its limit.
    for (int i = 0; i < 8; ++i) {
        E::activity(account, "event", "e" + std::to_string(i));
    }
    EXPECT_EQ(weekly(), E::MAX_WEEKLY);
    EXPECT_EQ(task("event"), 1);
    E::activity(account, "obby", "", -3);
    EXPECT_EQ(task("obby"), 1) << "a negative amount takes nothing back";
}

TEST_F(EconomyTest, ATokenCountsOnceAWeekAndTheOldestIsForgottenFirst) {
    at_day(SUNDAY);
    // The second c1 is a repeat and is dropped, so three calls give a week of 2.
    E::activity(account, "quest", "c1");
    E::activity(account, "quest", "c1");
    E::activity(account, "quest", "c2");
    EXPECT_EQ(weekly(), 2);
    // Monday clears the tokens and the weekly count together, so c1 counts again and the result is
    // 1, not 3.
    at_day(SUNDAY + 1);
    E::activity(account, "quest", "c1");
    EXPECT_EQ(weekly(), 1) << "after the weekly reset it counts again";
    EXPECT_EQ(progress()["week"], E::week());

    account = Variant::object();
    // Runs from 0 to 256, which is 257 tokens and one more than are kept. A token is stored with
    // its kind in front, as in "trade:p0", so the same token may count for another kind.
    for (int i = 0; i <= 256; ++i) {
        E::activity(account, "trade", "p" + std::to_string(i));
    }
    EXPECT_EQ(progress()["seen"].size(), E::MAX_SEEN);
    EXPECT_FALSE(progress()["seen"].contains("trade:p0")) << "the 257th token evicts the first";
    EXPECT_TRUE(progress()["seen"].contains("trade:p1"));
    EXPECT_TRUE(progress()["seen"].contains("trade:p256"));
}

TEST_F(EconomyTest, ErasCountOncePerEraAndDay) {
    // Day number with remainder 2, the one whose third task is the eras.
    at_day(THURSDAY + 2);
    struct Case {
        int64_t era;
        int64_t progress;
    };
    // One account runs through all the cases, so the order matters. Era 2 counts once, -1 and 6
    // are no eras, 4 brings the second point, and 5 finds the target of 2 already reached.
    for (const Case& c : {Case{2, 1}, Case{2, 1}, Case{-1, 1}, Case{6, 1}, Case{4, 2}, Case{5, 2}}) {
        E::era(account, c.era);
        EXPECT_EQ(task("eras"), c.progress) << "era " << c.era;
    }
    // Era 5 is still listed although it added no progress: the list holds the eras visited today,
    // not those that paid.
    EXPECT_EQ(progress()["eras"], Variant::array({2, 4, 5}));
    EXPECT_EQ(weekly(), 0) << "eras never count for the week";
}

TEST_F(EconomyTest, CreditAndStacksClipAtTheirCapsAndNeverFall) {
    struct Case {
        const char* name;
        Variant coins;
        int64_t amount;
        int64_t expected;
    };
    // 999,800 plus 500 would be 1,000,300 and stops at the cap. A balance already above the cap is
    // left alone, not cut down. Coins as text or below zero count as 0, so -40 plus 10 gives 10.
    const std::vector<Case> cases{
        {"up to the cap", 999'800, 500, 1'000'000},
        {"a negative amount", 700, -50, 700},
        {"above the cap", 1'200'000, 5, 1'200'000},
        {"coins as text", "500", 25, 25},
        {"negative coins", -40, 10, 10},
        {"no coins", Variant(), 7, 7},
    };
    for (const Case& c : cases) {
        account = Variant::object();
        // Null stands for an account without the key, so the key is left out and not stored as
        // null.
        if (!c.coins.is_null()) {
            account["coins"] = c.coins;
        }
        E::credit(account, c.amount);
        EXPECT_EQ(account["coins"], c.expected) << c.name;
    }
    // Metal would reach 10,020 and stops at 9,999. The negative wood counts as 0 before the 3 are
    // added, and the negative amount of stone adds nothing.
    account = Variant{{"inventory", {{"metal", 9990}, {"wood", -5}}}};
    E::add_resource(account, "metal", 30);
    E::add_resource(account, "wood", 3);
    E::add_resource(account, "stone", -3);
    EXPECT_EQ(held("metal"), 9999);
    EXPECT_EQ(held("wood"), 3);
    EXPECT_EQ(held("stone"), 0);
}

TEST_F(EconomyTest, OwnedCountsOnlyWhatMayBeTradedAway) {
    const std::string piece = QNV15Equipment::item_id(2, "helmet", "Epic");
    // The account wears the knight armour and the helmet, holds the mace and has its cosmetic
    // switched on. Things in use must not be traded away, so these are the ones expected to give
    // 0.
    account = Variant{
        {"bullion", 12},
        {"armors", {"explorer", "knight", "dragon_armor"}},
        {"armor", "knight"},
        {"inventory", {{"metal", 40}, {"unknown_thing", 4}}},
        {"gear", {{piece, 1}, {QNV15Equipment::item_id(1, "boots"), 0}, {"gear_nowhere", 0}}},
        {"equipped", {{"helmet", piece}}},
        {"weapons", {"sword", "mace", "scythe", std::string(QNV38Items::SWORD)}},
        {"weapon", "mace"},
        {"v38_collectibles", {{QNV38Items::COSMETIC, 3}, {QNV38Items::SKIN, 2}}},
        {"v38_cosmetic", true},
    };
    struct Case {
        const char* kind;
        std::string id;
        int64_t owned;
    };
    // For gear the stored number is the upgrade level, not a count, so boots at level 0 are still
    // one piece. Items unknown to the game data give 0 even when the account lists them, and so do
    // the plain sword and an unknown kind.
    const std::vector<Case> cases{
        {"bullion", "bullion", 12},
        {"bullion", "gold", 0},
        {"armor", "knight", 0},
        {"armor", "dragon_armor", 1},
        {"armor", "royal_armor", 0},
        {"resource", "metal", 40},
        {"resource", "unknown_thing", 0},
        {"gear", piece, 0},
        {"gear", QNV15Equipment::item_id(1, "boots"), 1},
        {"gear", "gear_nowhere", 0},
        {"weapon", "mace", 0},
        {"weapon", "sword", 0},
        {"weapon", "scythe", 1},
        {"weapon", std::string(QNV38Items::SWORD), 1},
        {"collectible", std::string(QNV38Items::COSMETIC), 0},
        {"collectible", std::string(QNV38Items::SKIN), 2},
        {"pet", "scythe", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(E::owned(account, c.kind, c.id), c.owned) << c.kind << " " << c.id;
    }
}

TEST_F(EconomyTest, CanReceiveKeepsCapsAndUniqueItems) {
    account = Variant{{"bullion", 9990},
                      {"armors", {"explorer"}},
                      {"inventory", {{"metal", 9990}}},
                      {"gear", {{"gear_1_boots_common", 0}}},
                      {"weapons", {"sword"}},
                      {"v38_collectibles", {{QNV38Items::COSMETIC, 98}}}};
    struct Case {
        Variant row;
        bool fits;
    };
    // A row is refused whole when it would pass a cap, unlike credit, which clips. 9,990 bullion
    // takes 9 more but not 10, and 98 cosmetics take 1 more but not 2. Armour, gear and weapons
    // are unique, so owning the item refuses it, even gear at level 0.
    const std::vector<Case> cases{
        {{{"kind", "bullion"}, {"item", "bullion"}, {"qty", 10}}, false},
        {{{"kind", "bullion"}, {"item", "bullion"}, {"qty", 9}}, true},
        {{{"kind", "armor"}, {"item", "explorer"}, {"qty", 1}}, false},
        {{{"kind", "armor"}, {"item", "knight"}, {"qty", 1}}, true},
        {{{"kind", "resource"}, {"item", "metal"}, {"qty", 10}}, false},
        {{{"kind", "resource"}, {"item", "metal"}, {"qty", 9}}, true},
        {{{"kind", "gear"}, {"item", "gear_1_boots_common"}, {"qty", 1}}, false},
        {{{"kind", "gear"}, {"item", "gear_1_pants_common"}, {"qty", 1}}, true},
        {{{"kind", "weapon"}, {"item", "sword"}, {"qty", 1}}, false},
        {{{"kind", "collectible"}, {"item", QNV38Items::COSMETIC}, {"qty", 2}}, false},
        {{{"kind", "collectible"}, {"item", QNV38Items::COSMETIC}, {"qty", 1}}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(E::can_receive(account, c.row), c.fits) << c.row.dump();
    }
}

TEST_F(EconomyTest, TakeAndGiveMoveEachKind) {
    Variant from{{"bullion", 5},
                 {"armors", {"explorer", "knight"}},
                 {"inventory", {{"metal", 30}}},
                 {"gear", {{"gear_1_boots_rare", 3}}},
                 {"weapons", {"sword", "scythe"}},
                 {"v38_collectibles", {{QNV38Items::SKIN, 2}}}};
    Variant to = Variant::object();
    const std::vector<Variant> rows{
        {{"kind", "bullion"}, {"item", "bullion"}, {"qty", 2}},
        {{"kind", "armor"}, {"item", "knight"}, {"qty", 1}},
        {{"kind", "resource"}, {"item", "metal"}, {"qty", 12}},
        {{"kind", "gear"}, {"item", "gear_1_boots_rare"}, {"qty", 1}, {"upgrade", 3}},
        {{"kind", "weapon"}, {"item", "scythe"}, {"qty", 1}},
        {{"kind", "collectible"}, {"item", QNV38Items::SKIN}, {"qty", 1}},
    };
    // Each row is taken from one account and given to the other, as in a trade. The receiver
    // starts as an empty map, so give has to create each container it needs.
    for (const Variant& row : rows) {
        E::take(from, row);
        E::give(to, row);
    }
    EXPECT_EQ(from["bullion"], 3);
    EXPECT_EQ(from["armors"], Variant::array({"explorer"}));
    EXPECT_EQ(from["inventory"]["metal"], 18);
    // The key itself must go: an entry left at 0 would still mean a piece at level 0.
    EXPECT_FALSE(from["gear"].contains("gear_1_boots_rare"));
    EXPECT_EQ(from["weapons"], Variant::array({"sword"}));
    EXPECT_EQ(from["v38_collectibles"][std::string(QNV38Items::SKIN)], 1);
    EXPECT_EQ(to["bullion"], 2);
    EXPECT_EQ(to["armors"], Variant::array({"knight"}));
    EXPECT_EQ(to["inventory"]["metal"], 12);
    // The level travels in the row's upgrade field, as the receiver has no view of the giver's
    // account.
    EXPECT_EQ(to["gear"]["gear_1_boots_rare"], 3) << "an upgraded piece keeps its level";
    EXPECT_EQ(to["weapons"], Variant::array({"scythe"}));
    EXPECT_EQ(to["v38_collectibles"][std::string(QNV38Items::SKIN)], 1);

    E::give(to, Variant{{"kind", "bullion"}, {"item", "bullion"}, {"qty", -50}});
    EXPECT_EQ(to["bullion"], 2) << "a negative quantity moves nothing";

    // A row's upgrade is held to the pieces' levels, and a row without one gives the plain piece.
    for (const auto& [upgrade, kept] : {std::pair{Variant(9), 3}, {Variant(-2), 0}, {Variant(), 0}, {Variant(1), 1}}) {
        // All four rows go to the same receiver, so give replaces the level of the piece: 9 is
        // held to 3, then -2 brings it to 0, and the last row sets 1.
        Variant gear{{"kind", "gear"}, {"item", "gear_2_helmet_epic"}, {"qty", 1}};
        if (!upgrade.is_null()) {
            gear["upgrade"] = upgrade;
        }
        E::give(to, gear);
        EXPECT_EQ(to["gear"]["gear_2_helmet_epic"], kept) << engine::to_json(upgrade);
    }
}

TEST_F(EconomyTest, TheLoginCycleTakesOneClaimADayAndNeverRestarts) {
    at_day(THURSDAY, 60);
    EXPECT_EQ(E::login_claim(account), "");
    EXPECT_EQ(account["coins"], 25);
    EXPECT_EQ(E::login_claim(account), E::LOGIN_TAKEN);
    EXPECT_EQ(account["coins"], 25);
    EXPECT_EQ(account["v38_login"]["cycle"], 1);

    // Eight days later the cycle moves from 1 to 2 and pays 8 metal. Missed days neither advance
    // the cycle nor send it back to the start.
    at_day(THURSDAY + 8);
    EXPECT_EQ(E::login_claim(account), "") << "a week without claims";
    EXPECT_EQ(account["v38_login"]["cycle"], 2) << "pays the next cycle day, not day 1";
    EXPECT_EQ(held("metal"), 8);
    EXPECT_EQ(account["v38_login"]["last_day"], THURSDAY + 8);

    // The last claim was on a later day than the clock now shows. The claim must therefore ask for
    // a day after last_day, not just a different one, or turning the clock back would pay again.
    at_day(THURSDAY + 7);
    EXPECT_EQ(E::login_claim(account), E::LOGIN_TAKEN) << "a clock set back pays nothing";
}

TEST_F(EconomyTest, EachCycleDayPaysItsReward) {
    const std::string rare = QNV15Equipment::item_id(1, "boots", "Rare");
    const std::string epic = QNV15Equipment::item_id(1, "boots", "Epic");
    struct Case {
        int64_t day;
        bool owned;
        int64_t coins;
        const char* item;
        int64_t count;
        std::string piece;
    };
    // Days 5 and 7 pay a piece of gear. When the account has it already, 3 crystals come in its
    // place, which is why these days appear twice.
    const std::vector<Case> cases{
        {1, false, 25, "metal", 0, ""}, {2, false, 0, "metal", 8, ""},     {3, false, 0, "medical_supplies", 2, ""},
        {4, false, 35, "metal", 0, ""}, {5, false, 0, "crystal", 0, rare}, {5, true, 0, "crystal", 3, rare},
        {6, false, 45, "metal", 0, ""}, {7, false, 0, "crystal", 0, epic}, {7, true, 0, "crystal", 3, epic},
    };
    for (const Case& c : cases) {
        // The stored cycle is one short of the day under test, since a claim advances first and
        // then pays. The clock is not set here, so its start must lie on THURSDAY or later for the
        // claim to be accepted.
        account = Variant{{"v38_login", {{"last_day", THURSDAY - 1}, {"cycle", c.day - 1}}}};
        if (c.owned) {
            // Level 2 shows that the reward leaves an owned piece alone: giving it again would set
            // the level back to 0.
            account["gear"][c.piece] = 2;
        }
        ASSERT_EQ(E::login_claim(account), "") << c.day;
        EXPECT_EQ(engine::int_field(account, "coins"), c.coins) << c.day;
        EXPECT_EQ(held(c.item), c.count) << c.day;
        if (!c.piece.empty()) {
            EXPECT_EQ(account["gear"][c.piece], c.owned ? 2 : 0) << c.day;
        }
    }
    account = Variant{{"v38_login", {{"last_day", THURSDAY - 1}, {"cycle", 7}}}};
    ASSERT_EQ(E::login_claim(account), "");
    EXPECT_EQ(account["v38_login"]["cycle"], 1) << "after day 7 comes day 1";
}

TEST_F(EconomyTest, TheWeeklyRewardNeedsFiveActivitiesAndPaysOnce) {
    const std::string gloves = QNV15Equipment::item_id(2, "gloves", "Rare");
    // Four activities are one short, so the claim is refused. The arena is the fifth and also
    // shows that different kinds add up.
    for (int i = 0; i < 4; ++i) {
        E::activity(account, "quest", "q" + std::to_string(i));
    }
    EXPECT_EQ(E::weekly_claim(account), E::WEEKLY_REFUSED);
    E::activity(account, "arena", "a");
    ASSERT_EQ(E::weekly_claim(account), "");
    // The gloves arrive as a new piece at level 0. The entry being there is what makes them owned.
    EXPECT_EQ(account["gear"][gloves], 0);
    EXPECT_EQ(account["coins"], 150);
    EXPECT_EQ(account["xp"], 150);
    // The count still stands at five after the claim, so the refusal must come from a record of
    // the claim itself.
    EXPECT_EQ(E::weekly_claim(account), E::WEEKLY_REFUSED);
    EXPECT_EQ(account["coins"], 150);

    // With the gloves owned, the reward turns into rift crystals. The stack starts one below the
    // cap, so the payment is clipped there and the coins and experience are still paid in full.
    account = Variant{{"gear", {{gloves, 1}}}, {"inventory", {{std::string(QNV38Items::CRYSTAL), 9998}}}};
    for (int i = 0; i < 5; ++i) {
        E::activity(account, "event", "e" + std::to_string(i));
    }
    ASSERT_EQ(E::weekly_claim(account), "");
    EXPECT_EQ(held(std::string(QNV38Items::CRYSTAL)), 9999) << "the rift crystals stop at the stack cap";
    EXPECT_EQ(account["gear"][gloves], 1);
    EXPECT_EQ(account["coins"], 150);
    EXPECT_EQ(account["xp"], 150);
}

TEST_F(EconomyTest, ADailyRewardNeedsItsFinishedTaskOfToday) {
    // Needs a day whose third task is not trade. The clock is left at its start, so that day
    // decides whether this id is unknown.
    EXPECT_EQ(E::daily_claim(account, Variant{{"id", "trade"}}), E::UNKNOWN_DAILY) << "not one of today's tasks";
    // A number for an id must be handled as an unknown task, not as an error.
    EXPECT_EQ(E::daily_claim(account, Variant{{"id", 4}}), E::UNKNOWN_DAILY);
    EXPECT_EQ(E::daily_claim(account, Variant{{"id", "event"}}), E::DAILY_REFUSED);
    E::activity(account, "event", "e1");
    ASSERT_EQ(E::daily_claim(account, Variant{{"id", "event"}}), "");
    EXPECT_EQ(account["coins"], 35);
    EXPECT_EQ(account["xp"], 45);
    // A task already claimed gets the same refusal as one that is not finished.
    EXPECT_EQ(E::daily_claim(account, Variant{{"id", "event"}}), E::DAILY_REFUSED);
    EXPECT_EQ(account["coins"], 35);
}

// Accounts of older ledgers: each rule runs on them without failing and every cap holds after.
TEST_F(EconomyTest, MalformedAccountsBreakNoRuleAndNoCap) {
    struct Case {
        const char* name;
        Variant account;
    };
    // Each account breaks another assumption: the account itself, texts for numbers, lists for
    // maps, maps for lists, negative counts, and task rows of the wrong type or range. 1e300 is
    // beyond 64-bit integers, where a plain conversion would be undefined behaviour, so it has to
    // be bounded first.
    const std::vector<Case> cases{
        {"not a map", Variant::array({1, 2})},
        {"counts as texts",
         {{"coins", "999999"},
          {"bullion", "12"},
          {"v38_progress",
           {{"day", "x"}, {"weekly", "9"}, {"week", "3"}, {"daily", "none"}, {"seen", "a"}, {"eras", "2"}}},
          {"v38_login", {{"last_day", "today"}, {"cycle", "5"}}}}},
        {"lists for maps",
         {{"inventory", Variant::array({"metal"})},
          {"gear", Variant::array({"gear_1_boots_rare"})},
          {"equipped", Variant::array()},
          {"v38_collectibles", Variant::array({QNV38Items::SKIN})},
          {"v38_progress", Variant::array()},
          {"v38_login", Variant::array({3})}}},
        {"maps for lists", {{"armors", Variant::object()}, {"weapons", {{"sword", 1}}}, {"armor", 4}}},
        {"negative stacks",
         {{"coins", -5},
          {"bullion", -9},
          {"inventory", {{"metal", -30}, {std::string(QNV38Items::CRYSTAL), -1}}},
          {"v38_collectibles", {{QNV38Items::COSMETIC, -4}}},
          {"v38_login", {{"last_day", -99}, {"cycle", -3}}}}},
        {"rows of the wrong shape",
         {{"v38_progress",
           {{"day", THURSDAY},
            {"week", E::week_of(THURSDAY)},
            {"weekly", 1e300},
            {"daily", Variant::array({1, "event", Variant::object()})},
            {"seen", Variant::array()}}}}},
        {"oversized rows",
         {{"v38_progress",
           {{"day", THURSDAY},
            {"week", E::week_of(THURSDAY)},
            {"weekly", 3},
            {"daily", Variant::array({{{"id", "event"}, {"target", "1"}, {"progress", 1e12}, {"claimed", "yes"}},
                                      {{"id", "party_kills"}, {"target", -4}, {"progress", -2}},
                                      {{"id", "obby"}, {"target", 1}, {"progress", 0}}})}}}}},
    };
    const Variant row{{"kind", "resource"}, {"item", "metal"}, {"qty", 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        account = c.account;
        // Ensure comes first so the record is repaired before anything counts on it. The calls
        // that follow use one account in turn, so damage left by one would reach the next.
        E::ensure(account);
        E::activity(account, "event", "e1");
        E::activity(account, "arena", "a1");
        E::activity(account, "party_kills");
        E::era(account, 3);
        // Twice the coin cap and about twice the stack cap, so both limits are reached whatever
        // the account held before.
        E::credit(account, 2'000'000);
        E::add_resource(account, "metal", 20'000);
        // The results of the claims are not checked, since whether they pay depends on the damaged
        // account. What matters is the state they leave.
        E::daily_claim(account, Variant{{"id", "event"}});
        E::daily_claim(account, Variant{{"id", "party_kills"}});
        E::weekly_claim(account);
        E::login_claim(account);
        for (const char* kind : {"bullion", "armor", "resource", "gear", "weapon", "collectible"}) {
            EXPECT_GE(E::owned(account, kind, "metal"), 0);
        }
        E::can_receive(account, row);
        E::give(account, row);
        E::take(account, row);
        EXPECT_LE(engine::int_field(account, "coins"), E::MAX_COINS);
        EXPECT_GE(engine::int_field(account, "coins"), 0);
        EXPECT_LE(held("metal"), E::MAX_STACK);
        // An ASSERT, because the loop below would make no sense on anything but a list.
        ASSERT_TRUE(progress()["daily"].is_array());
        EXPECT_EQ(progress()["daily"].size(), 3u);
        // The order of both checks also bounds the target: progress is at least 0 and at most the
        // target, so a stored target of -4 cannot survive.
        for (const Variant& task_row : progress()["daily"]) {
            EXPECT_GE(engine::int_field(task_row, "progress"), 0);
            EXPECT_LE(engine::int_field(task_row, "progress"), engine::int_field(task_row, "target"));
        }
        EXPECT_GE(weekly(), 0);
        EXPECT_LE(weekly(), E::MAX_WEEKLY);
        EXPECT_TRUE(progress()["seen"].is_object());
        EXPECT_TRUE(progress()["eras"].is_array());
        EXPECT_TRUE(account["armors"].is_array());
        // The default -1 is outside the allowed range, so a missing cycle fails like a wrong one.
        const int64_t cycle = engine::int_field(account["v38_login"], "cycle", -1);
        EXPECT_GE(cycle, 1);
        EXPECT_LE(cycle, E::CYCLE_DAYS);
        // Whatever last_day held before, a text or -99 included, the claim above must have
        // replaced it with today's number.
        EXPECT_EQ(account["v38_login"]["last_day"], E::day());
        EXPECT_TRUE(account["v38_collectibles"].is_object());
    }
}

} // namespace
