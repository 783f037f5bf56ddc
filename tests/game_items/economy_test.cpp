// The solo economy: the fair shop's purchases and sales, the seal missions in order with their relic and guards,
// the save record's repair, the catalogue file's reading, the invitation code and the open-ground search.
#include <cmath>
#include <fstream>
#include <functional>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/core/game.h"
#include "game/items/economy.h"
#include "game/online/v20_invite.h"
#include "game/player/player.h"
#include "game/world/terrain.h"
#include "game/world/terrain_state.h"
#include "game/world/waters.h"
#include "game/world/world.h"
#include "tests/support/game_tree.h"

using engine::Variant;
namespace E = QNEconomy;

namespace {

// Drives the solo shop, sales and seal missions against a real playing world. SetUp gives every
// test the same rich, high-level player, so that a refusal comes from the condition a test sets
// up. The helpers then write straight into game->state (mission steps, dead guards) or move the
// player, and the tests call the economy functions and read back coins, bullion, items and
// notices. The v8 record must exist before steps() or bullion() is used, and SetUp sees to that.
class SoloEconomy : public testing_env::PlayingWorldTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PlayingWorldTest::SetUp());
        // With its physics processing off, the player stays exactly where stand_at puts it, which
        // the distance checks down to a few centimetres rely on.
        world->player->set_physics_process(false);
        game->state["level"] = 99;
        game->state["coins"] = 10000;
        game->state["inventory"] = Variant::object();
        game->state["dead"] = Variant::array();
        game->state["weapons"] = Variant::array({"sword"});
        game->state["armors"] = Variant::array({"explorer"});
        game->state["era"] = 0;
        // The old record is erased before ensure, so ensure builds a fresh one with default steps
        // and purchases. Bullion is written afterwards, because only then is there a record to
        // hold it.
        game->state.erase("v8");
        E::ensure(*game);
        game->state["v8"]["bullion"] = 50;
        // Called here and in TearDown, so whatever positions the economy has stored cannot carry
        // over from one test's world into the next.
        E::clear_positions();
    }
    void TearDown() override { E::clear_positions(); }

    int64_t coins() const { return engine::int_field(game->state, "coins"); }
    int64_t bullion() const { return E::bullion(game->state); }
    int64_t held(const std::string& id) const { return engine::int_field(game->state["inventory"], id); }
    // Replaces the whole step list; entry i belongs to mission i. As the mission test below walks
    // through it, 0 is not accepted, 1 accepted, 2 relic taken and 3 handed in. The list needs
    // five entries, since ensure resets one of another length.
    void steps(const std::vector<int>& list) {
        Variant out = Variant::array();
        for (const int s : list) {
            out.push_back(s);
        }
        game->state["v8"]["quest_steps"] = out;
    }
    void stand_at(const glm::vec3& p) { world->player->set_global_position(p); }
    // A guard counts as beaten once its id is in the dead list, so no enemy has to be spawned or
    // fought.
    void kill(const std::string& id) { game->state["dead"].push_back(id); }
};

TEST(EconomyCatalogue, TheFileOffersEveryCategoryAndExactlyFiveMissions) {
    const Variant& data = E::data();
    for (const std::string_view category : E::CATEGORIES) {
        bool found = false;
        for (const auto& [id, row] : data["catalog"].items()) {
            // The old value of found comes first, so a match in an early row is not lost when
            // later rows belong to other categories.
            found = found || engine::text_field(row, "category") == category;
        }
        EXPECT_TRUE(found) << category;
    }
    // Exactly five, because the loader drops the whole mission list when it has another length, as
    // the next test shows with four.
    ASSERT_EQ(data["quests"].size(), 5u);
    EXPECT_FALSE(data["sell"].empty());
}

TEST(EconomyCatalogue, AMissingOrDamagedFileOffersNothing) {
    const testing_env::TempDir dir;
    const auto write = [&dir](const std::string& text) {
        const auto path = dir.path() / "v8.json";
        // The stream is a temporary that is closed at the end of this statement, so the text is on
        // disk before load_catalogue opens the file. Each call overwrites the same file.
        std::ofstream(path) << text;
        return E::load_catalogue(path);
    };
    // Five minimal valid missions: a point of two numbers is enough for a mission to be accepted.
    const std::string five = R"([{"pos":[1,2]},{"pos":[1,2]},{"pos":[1,2]},{"pos":[1,2]},{"pos":[1,2]}])";
    struct Case {
        const char* name;
        std::string text;
        size_t offers, missions;
    };
    // Missions are taken all or none: four of them, or five with one lacking a full point, load as
    // 0. Catalogue rows are judged one by one: of "car" and "pack" only the second survives,
    // giving 1 offer. Sections of the wrong shape load as empty, without an error.
    const std::vector<Case> cases = {
        {"not JSON", "{catalog", 0, 0},
        {"a list", "[1, 2]", 0, 0},
        {"four missions", R"({"quests": [{"pos":[1,2]},{"pos":[1,2]},{"pos":[1,2]},{"pos":[1,2]}]})", 0, 0},
        {"a mission without its point", R"({"quests": [{"pos":[1]},{},{},{},{}]})", 0, 0},
        {"five missions", R"({"quests": )" + five + "}", 0, 5},
        {"an unknown category", R"({"catalog": {"a": {"category": "car"}, "b": {"category": "pack"}}})", 1, 0},
        {"catalog of the wrong shape", R"({"catalog": [1], "sell": 3})", 0, 0},
    };
    for (const Case& c : cases) {
        const Variant loaded = write(c.text);
        EXPECT_EQ(loaded["catalog"].size(), c.offers) << c.name;
        EXPECT_EQ(loaded["quests"].size(), c.missions) << c.name;
    }
    // A file that does not exist gives the same empty catalogue as a damaged one, so callers can
    // index both sections without a check of their own.
    const Variant missing = E::load_catalogue(dir.path() / "none.json");
    EXPECT_TRUE(missing["catalog"].empty());
    EXPECT_TRUE(missing["quests"].empty());
    // Numbers from the file are held within their bounds.
    const Variant bounded = E::parse_catalogue(
        R"({"catalog": {"p": {"category": "pack", "coins": -5, "bullion": 1e30, "contents": {"wood": 99999, "x": -1}}},
            "sell": {"wood": -3, "stone": 2}})");
    // A price out of range is moved to the nearest bound and its offer kept: -5 coins become 0,
    // and 1e30 bullion becomes MAX_PRICE.
    EXPECT_EQ(bounded["catalog"]["p"]["coins"], 0);
    EXPECT_EQ(bounded["catalog"]["p"]["bullion"], E::MAX_PRICE);
    // Contents follow two rules: too large an amount is cut to the stack cap (99999 to 9999),
    // while a negative one removes the entry, so x is gone.
    EXPECT_EQ(bounded["catalog"]["p"]["contents"], Variant({{"wood", 9999}}));
    // A negative sale price also removes its entry; it is not raised to 0, so wood cannot be sold
    // at all here.
    EXPECT_EQ(bounded["sell"], Variant({{"stone", 2}}));
}

TEST(EconomyRecord, AMalformedRecordIsRepaired) {
    struct Case {
        const char* name;
        Variant v8;
        // Null stands for a state without any coins key, which is a different case from coins
        // holding a bad value.
        Variant coins;
        int64_t bullion;
        Variant steps;
    };
    const Variant zeros = Variant::array({0, 0, 0, 0, 0});
    // A step list of the wrong length is replaced by zeros as a whole, so {3, 3} loses its
    // progress. One of the right length is repaired entry by entry: in {-2, 9, "x", 2, 1} the -2
    // rises to 0, the 9 falls to 3, the text becomes 0 and the rest stay.
    const std::vector<Case> cases = {
        {"missing", Variant(), 5, 0, zeros},
        {"not a map", Variant::array({1}), 5, 0, zeros},
        {"steps too short", Variant{{"quest_steps", Variant::array({3, 3})}}, 5, 0, zeros},
        {"steps too long", Variant{{"quest_steps", Variant::array({1, 1, 1, 1, 1, 1})}}, 5, 0, zeros},
        {"steps out of range", Variant{{"quest_steps", Variant::array({-2, 9, "x", 2, 1})}}, 5, 0,
         Variant::array({0, 3, 0, 2, 1})},
        {"negative bullion and coins", Variant{{"bullion", -40}}, -7, 0, zeros},
        {"bullion as text", Variant{{"bullion", "lots"}}, 5, 0, zeros},
        {"fields of the wrong kind", Variant{{"owned", "fury"}, {"cooldowns", 3}, {"selected", 4}}, 5, 0, zeros},
        {"no coins at all", Variant{{"quest_steps", Variant::array({3, 3})}}, Variant(), 0, zeros},
    };
    for (const Case& c : cases) {
        Variant state = c.coins.is_null() ? Variant::object() : Variant{{"coins", c.coins}};
        // The key is left out for a null v8, so the "missing" row tests an absent record and not
        // one that is present but null.
        if (!c.v8.is_null()) {
            state["v8"] = c.v8;
        }
        E::ensure(state);
        EXPECT_EQ(E::bullion(state), c.bullion) << c.name;
        // Only a lower bound is checked, which covers the -7 coins and the absent key as well as
        // the sound value 5.
        EXPECT_GE(engine::to_int(state["coins"]), 0) << c.name;
        EXPECT_EQ(state["v8"]["quest_steps"], c.steps) << c.name;
        // Whatever the record held before, these three fields must end up with the right kind,
        // since the shop appends to owned and reads selected as text.
        EXPECT_TRUE(state["v8"]["owned"].is_array()) << c.name;
        EXPECT_TRUE(state["v8"]["cooldowns"].is_object()) << c.name;
        EXPECT_TRUE(state["v8"]["selected"].is_string()) << c.name;
    }
}

TEST_F(SoloEconomy, PurchasesPayDeliverOrRefuseTakingNothing) {
    struct Case {
        const char* name;
        // Runs after SetUp and before the purchase; null means the default state already fits the
        // case.
        std::function<void()> before;
        std::string id;
        bool bought;
        // An empty notice is an expectation too: owned goods and unknown ids are refused without a
        // word.
        std::string notice;
        // Called without a null check for each purchase that succeeds, so a new row with bought
        // set to true must supply one. Refusals leave it null, because the whole state is compared
        // for them.
        std::function<void()> check;
    };
    // The numbers behind some rows: 9990 wood plus the pack's 20 would be 10010, over the 9999
    // stack cap, and 100 coins fall short of the pack's 120. The dragon sword is refused in era 0
    // for the era, and in era 1 because it is already owned.
    const std::vector<Case> cases = {
        {"an owned weapon",
         [this] {
             game->state["era"] = 1;
             game->state["weapons"].push_back("dragon_sword");
         },
         "dragon_sword", false, "", nullptr},
        {"a pack past the stack cap", [this] { game->state["inventory"]["wood"] = 9990; }, "supply_pack", false,
         E::NO_ROOM, nullptr},
        {"too few coins", [this] { game->state["coins"] = 100; }, "supply_pack", false,
         "Ai nevoie de 120 monede și 0 lingouri.", nullptr},
        {"an era not yet reached", nullptr, "dragon_sword", false, E::EARLY_ERA, nullptr},
        {"the plasma cannon",
         [this] {
             game->state["era"] = 2;
             game->state["visited"] = Variant::array({0, 3, 1, 5, 4, 2});
         },
         "plasma_cannon", true, "Cumpărat: Tunul cu plasmă",
         [this] {
             // The cannon comes with 30 cells and is put in the player's hand by the purchase
             // itself.
             EXPECT_EQ(held("cell"), 30);
             EXPECT_EQ(engine::text_field(game->state, "weapon"), "plasma_cannon");
             EXPECT_TRUE(E::owns(*game, "plasma_cannon"));
         }},
        {"bullion", nullptr, "bullion_bar", true, "Cumpărat: Lingou de aur", [this] { EXPECT_EQ(bullion(), 51); }},
        {"a pack", nullptr, "supply_pack", true, "Cumpărat: Pachet de provizii",
         [this] {
             EXPECT_EQ(held("wood"), 20);
             EXPECT_EQ(held("food"), 10);
         }},
        {"a spell", nullptr, "meteor", true, "Cumpărat: Meteor",
         [this] {
             // Buying a spell makes it the selected one. The skill row below shows the contrast:
             // double_jump leaves "fury" selected.
             EXPECT_EQ(engine::text_field(game->state["v8"], "selected"), "meteor");
             EXPECT_TRUE(E::owns(*game, "meteor"));
         }},
        {"a skill", [this] { game->state["v8"]["selected"] = "fury"; }, "double_jump", true, "Cumpărat: Salt dublu",
         [this] { EXPECT_EQ(engine::text_field(game->state["v8"], "selected"), "fury"); }},
        {"an owned skill", [this] { game->state["v8"]["owned"].push_back("double_jump"); }, "double_jump", false, "",
         nullptr},
        {"no such offer", nullptr, "moon_rock", false, "", nullptr},
    };
    for (const Case& c : cases) {
        // Every row starts again from the full fixture state; otherwise coins spent and goods
        // owned by earlier rows would change the later results.
        SetUp();
        if (c.before) {
            c.before();
        }
        notices.clear();
        // Taken after the row's own preparation, so any difference found below was made by buy
        // alone.
        const Variant before = game->state;
        EXPECT_EQ(E::buy(*game, c.id), c.bought) << c.name;
        EXPECT_EQ(last_notice(), c.notice) << c.name;
        // Prices are read from the catalogue, so the sums below follow the data file; the refusal
        // text with its 120 coins is the one price written out in the table.
        const Variant& row = E::offer(c.id);
        if (c.bought) {
            EXPECT_EQ(coins(), engine::to_int(before["coins"]) - engine::int_field(row, "coins")) << c.name;
            const int64_t paid = engine::int_field(row, "bullion");
            // A currency purchase adds bullion, so "before minus paid" does not describe it. Its
            // own check covers it: 50 becomes 51.
            if (engine::text_field(row, "category") != "currency") {
                EXPECT_EQ(bullion(), E::bullion(before) - paid) << c.name;
            }
            c.check();
        } else {
            // Comparing the whole state catches a partial purchase, such as coins taken before the
            // room in the backpack was found too small.
            EXPECT_EQ(game->state, before) << c.name << ": a refusal takes nothing";
        }
    }
}

TEST_F(SoloEconomy, SalesGoForTheUnitPriceOfWhatIsHeld) {
    game->state["inventory"]["hide"] = 25;
    struct Case {
        std::string id;
        int64_t amount;
        bool sold;
        int64_t coins_after;
        int64_t left;
    };
    // The rows share one state and must stay in this order. Hide sells at 3 coins: 10 pieces bring
    // 10000 to 10030 and leave 15, then 15 bring 45 more and leave 0. The refusals come first:
    // zero, a negative amount, one more than the 25 held, and an id that is no stock to sell.
    const std::vector<Case> cases = {
        {"hide", 0, false, 10000, 25},  {"hide", -3, false, 10000, 25}, {"hide", 26, false, 10000, 25},
        {"sword", 1, false, 10000, 25}, {"hide", 10, true, 10030, 15},  {"hide", 15, true, 10075, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(E::sell(*game, c.id, c.amount), c.sold) << c.id << " x" << c.amount;
        EXPECT_EQ(coins(), c.coins_after) << c.id << " x" << c.amount;
        EXPECT_EQ(held("hide"), c.left) << c.id << " x" << c.amount;
    }
}

TEST_F(SoloEconomy, OnlineEveryOperationSaysItIsSoloOnly) {
    // Hide to sell and the missions' own era are in place before going online, so being online is
    // the one thing left that can refuse.
    game->state["inventory"]["hide"] = 5;
    game->state["era"] = 1;
    // The macro ends the test if the helper fails; without it the operations would run solo and
    // fail for a misleading reason.
    ASSERT_NO_FATAL_FAILURE(go_online());
    const std::vector<std::pair<const char*, std::function<bool()>>> operations = {
        {"buy", [this] { return E::buy(*game, "supply_pack"); }},
        {"sell", [this] { return E::sell(*game, "hide", 1); }},
        {"quest", [this] { return E::quest_action(*game, 0); }},
    };
    for (const auto& [name, operation] : operations) {
        // Cleared per operation, so a notice left by the previous one cannot satisfy the check.
        notices.clear();
        EXPECT_FALSE(operation()) << name;
        EXPECT_EQ(last_notice(), E::SOLO_ONLY) << name;
    }
    EXPECT_EQ(held("hide"), 5);
    // Closes the session that go_online opened before the fixture is torn down.
    tree.find<V7Network>()->close();
}

TEST_F(SoloEconomy, SealMissionsRunInOrderFromTheArchivistToTheRelicAndBack) {
    game->state["era"] = 1;
    const glm::vec3 guide = E::guide_position(*world);
    // Mission 2 before mission 1: nothing, and nothing said.
    stand_at(guide);
    // Mission indexes start at 0, so 1 is the second mission. It stays locked while the first has
    // not reached step 3.
    EXPECT_FALSE(E::quest_action(*game, 1));
    EXPECT_TRUE(notices.empty());
    // 8 m away only the approach notice.
    stand_at(guide + glm::vec3(8.0f, 0.0f, 0.0f));
    EXPECT_FALSE(E::quest_action(*game, 0));
    EXPECT_EQ(notices, std::vector<std::string>{E::APPROACH});
    EXPECT_EQ(E::step(game->state, 0), 0);
    // Accepted at 6.9 m after the refusal at 8 m, so the archivist's reach lies between the two.
    // The step moves from 0 to 1.
    stand_at(guide + glm::vec3(6.9f, 0.0f, 0.0f));
    EXPECT_TRUE(E::quest_action(*game, 0));
    EXPECT_EQ(last_notice(), std::string(E::ACCEPTED) + engine::text_field(E::mission(0), "name"));
    EXPECT_EQ(E::step(game->state, 0), 1);
    // The relic: 5.1 m is too far, 5 m is near enough.
    const glm::vec3 relic = E::quest_position(*world, 0);
    stand_at(relic + glm::vec3(0.0f, 0.0f, 5.1f));
    EXPECT_FALSE(E::relic(*game, 0));
    EXPECT_EQ(E::step(game->state, 0), 1);
    // Just inside the 5 m limit, so float rounding in the world coordinates cannot tip the result.
    stand_at(relic + glm::vec3(0.0f, 0.0f, 4.99f));
    EXPECT_FALSE(E::relic(*game, 1)) << "not the mission in progress";
    EXPECT_TRUE(E::relic(*game, 0));
    EXPECT_EQ(last_notice(), E::RELIC_FOUND);
    EXPECT_EQ(E::step(game->state, 0), 2);
    // The step is now 2, and a relic can be taken only at step 1.
    EXPECT_FALSE(E::relic(*game, 0)) << "taken once";
    // Handing in with one guard alive only says how many are left.
    stand_at(guide);
    // One of the two guards falls, which leaves the count of 1 that the notice below must name.
    kill(E::guard_id(0, 0));
    notices.clear();
    // Recorded before the refused hand-in, so the first comparison shows that nothing was paid
    // early and the later one that the reward was paid once.
    const int64_t coins_before = coins();
    const double xp_before = engine::float_field(game->state, "xp");
    EXPECT_FALSE(E::quest_action(*game, 0));
    EXPECT_EQ(last_notice(), "Învinge paznicii: 1 rămași. Apoi revino la Arhivar.");
    EXPECT_EQ(coins(), coins_before);
    kill(E::guard_id(0, 1));
    // The text already changes when the last guard falls, while the step is still 2; only the
    // hand-in moves it to 3.
    EXPECT_EQ(E::quest_description(*game, 0), E::RETURN_TEXT);
    EXPECT_TRUE(E::quest_action(*game, 0));
    EXPECT_EQ(E::step(game->state, 0), 3);
    EXPECT_EQ(coins(), coins_before + engine::int_field(E::mission(0), "coins"));
    EXPECT_EQ(bullion(), 50 + engine::int_field(E::mission(0), "bullion"));
    // The first mission pays the base of 150 XP; the next test covers the rise for later missions.
    EXPECT_DOUBLE_EQ(engine::float_field(game->state, "xp"), xp_before + 150.0);
    EXPECT_EQ(E::quest_description(*game, 0), E::DONE_TEXT);
    EXPECT_EQ(E::quest_description(*game, 2), E::PREVIOUS_TEXT);
    EXPECT_EQ(E::completed(game->state), 1);
    // completed gives a count and active_quest an index, so after one finished mission both read
    // 1: one done, and the second is next.
    EXPECT_EQ(E::active_quest(game->state), 1);
    EXPECT_FALSE(E::quest_action(*game, 0)) << "a finished mission stays finished";
}

TEST_F(SoloEconomy, EachHandInPaysItsMissionsXp) {
    game->state["era"] = 1;
    stand_at(E::guide_position(*world));
    for (int64_t i = 0; i < E::MISSIONS; ++i) {
        // Builds the state just before the hand-in of mission i: earlier ones done, this one with
        // its relic, later ones untouched. For i = 2 the list is {3, 3, 2, 0, 0}.
        std::vector<int> list(5, 3);
        for (int64_t j = i; j < E::MISSIONS; ++j) {
            list[static_cast<size_t>(j)] = 0;
        }
        list[static_cast<size_t>(i)] = 2;
        steps(list);
        // The number of guards comes from the mission's data, so a changed count needs no change
        // here.
        for (int64_t g = 0; g < engine::int_field(E::mission(i), "count"); ++g) {
            kill(E::guard_id(i, g));
        }
        const double before = engine::float_field(game->state, "xp");
        ASSERT_TRUE(E::quest_action(*game, i)) << i;
        // The reward grows by 50 for each mission, from 150 for the first to 350 for the fifth.
        // The difference is compared because XP adds up over the loop.
        EXPECT_DOUBLE_EQ(engine::float_field(game->state, "xp") - before, 150.0 + 50.0 * static_cast<double>(i));
        EXPECT_EQ(last_notice(), "Sigiliu obținut • " + std::to_string(i + 1) + " / 5 • monede și lingouri primite.");
    }
    // With all five done the active quest stays at the last index, 4, and does not run on to 5,
    // where no mission exists.
    EXPECT_EQ(E::active_quest(game->state), 4);
    EXPECT_TRUE(E::portal_ready(game->state));
}

TEST_F(SoloEconomy, TheWaypointLeadsToTheRelicThenBackToTheArchivist) {
    const glm::vec3 relic = E::quest_position(*world, 1);
    // Height is left at 0 because only x and z are compared below.
    const glm::vec3 guide(E::GUIDE.x, 0.0f, E::GUIDE.z);
    struct Case {
        const char* name;
        int era;
        std::vector<int> steps;
        // How many guards of mission 1 are dead; it has two, so 1 still points to the relic and 2
        // sends the player back.
        int dead;
        std::optional<glm::vec3> target;
    };
    const std::vector<Case> cases = {
        {"not begun", 1, {0, 0, 0, 0, 0}, 0, std::nullopt}, {"another era", 0, {3, 1, 0, 0, 0}, 0, std::nullopt},
        {"find the relic", 1, {3, 1, 0, 0, 0}, 0, relic},   {"guards left", 1, {3, 2, 0, 0, 0}, 1, relic},
        {"guards down", 1, {3, 2, 0, 0, 0}, 2, guide},      {"the portal open", 1, {3, 3, 3, 3, 3}, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        game->state["era"] = c.era;
        steps(c.steps);
        game->state["dead"] = Variant::array();
        for (int j = 0; j < c.dead; ++j) {
            kill(E::guard_id(1, j));
        }
        const std::optional<glm::vec3> target = E::seal_target(*game, *world);
        // Fatal on purpose: the comparisons below dereference c.target, which is valid only when
        // both sides have a value.
        ASSERT_EQ(target.has_value(), c.target.has_value()) << c.name;
        if (target) {
            EXPECT_NEAR(target->x, c.target->x, 1e-3f) << c.name;
            EXPECT_NEAR(target->z, c.target->z, 1e-3f) << c.name;
            EXPECT_EQ(world->objective_position(false), target) << c.name << ": the world's waypoint follows it";
        }
    }
}

TEST_F(SoloEconomy, MissionsAreWorkedOnlyInTheMedievalEra) {
    game->state["era"] = 0;
    stand_at(E::guide_position(*world));
    EXPECT_FALSE(E::quest_action(*game, 0));
    // Outside the era the refusal is silent, even with the player standing right at the archivist.
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(E::step(game->state, 0), 0);
}

TEST_F(SoloEconomy, OwnershipFollowsTheTablesOfTheData) {
    EXPECT_TRUE(E::owns(*game, "sword"));
    EXPECT_FALSE(E::owns(*game, "dragon_sword"));
    EXPECT_TRUE(E::owns(*game, "explorer"));
    game->state["v8"]["owned"].push_back("fury");
    EXPECT_TRUE(E::owns(*game, "fury"));
    game->state["v8"]["owned"].push_back("sword_skin");
    // The weapon list is now empty while the bought list still has entries, one of them beginning
    // with "sword"; neither may make the sword count as owned.
    game->state["weapons"] = Variant::array();
    EXPECT_FALSE(E::owns(*game, "sword")) << "a weapon id reads the weapons, not the bought list";
    // The armour list still holds "explorer", so the refusal below comes from the missing record
    // alone.
    game->state.erase("v8");
    EXPECT_FALSE(E::owns(*game, "explorer")) << "no solo record, nothing owned";
}

TEST(EconomyInvite, TheCodeOfAnAddressParsesBackToIt) {
    struct Case {
        std::string address;
        std::string code;
    };
    // A code is "VMN-" followed by the Base64 of the address without its surrounding blanks.
    // "host" has four bytes and so ends in "==", while "abc" fills one group exactly and needs no
    // padding.
    const std::vector<Case> cases = {
        {"  192.168.1.20:7777 \n", "VMN-MTkyLjE2OC4xLjIwOjc3Nzc="},
        {"host", "VMN-aG9zdA=="},
        {"abc", "VMN-YWJj"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(E::code_for(c.address), c.code) << c.address;
    }
    // The untrimmed address is used again, so the round trip also shows that the blanks do not
    // reach the host or the port.
    const QNV20Invite::InviteEndpoint parsed = QNV20Invite::parse(E::code_for("  192.168.1.20:7777 \n"));
    EXPECT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.host, "192.168.1.20");
    EXPECT_EQ(parsed.port, 7777);
}

TEST_F(SoloEconomy, OpenGroundBesideALakeTakesTheFirstDryPointOfTheNearestRing) {
    const glm::vec3 lake(static_cast<float>(QNTerrain::LAKES[0].x), 0.0f, static_cast<float>(QNTerrain::LAKES[0].z));
    // Repeats the search's test for a bad point: the lifted ground lies below the water level
    // there, or above MAX_GROUND. The lift must be the same as in the search, or points near the
    // shore would be judged differently.
    const auto wet = [this](double x, double z) {
        const double ground = QNTerrain::surface_height(tree.service<QNTerrainState>(), x, z) + E::GROUND_LIFT;
        return ground < QNWaters::water_level(tree, glm::dvec3(x, 0.0, z)) || ground > E::MAX_GROUND;
    };
    // Confirms there is water at the starting point; without it the search could succeed at once
    // and the test would show nothing about lakes.
    ASSERT_GT(QNWaters::water_level(tree, glm::dvec3(lake)), -100.0) << "the point is in the lake";
    const glm::vec3 found = E::open_ground(*world, lake, 2.0);
    EXPECT_GE(found.y, QNWaters::water_level(tree, glm::dvec3(found)));
    EXPECT_LE(found.y, E::MAX_GROUND);
    const double ring = std::hypot(found.x - lake.x, found.z - lake.z);
    EXPECT_GT(ring, 1.0) << "not in the lake";
    // Every candidate before it, on the nearer rings and earlier on its own, is under water or too high.
    for (const double r : E::RINGS) {
        for (int k = 0; k < E::DIRECTIONS; ++k) {
            // Directions are 22.5 degrees apart: k = 0 points along +z and k = 4 along +x. Rings
            // and directions must be walked in the search's own order for "first" to mean the
            // same.
            const double a = k * std::numbers::pi / 8.0;
            const double x = lake.x + std::sin(a) * r;
            const double z = lake.z + std::cos(a) * r;
            // The found point is stored in floats and the candidates are doubles, hence the 1 cm
            // tolerance. Reaching it ends the test as passed, since all earlier candidates have
            // been checked by then.
            if (std::hypot(x - found.x, z - found.z) < 0.01) {
                return;
            }
            EXPECT_TRUE(wet(x, z)) << r << " m, direction " << k;
        }
    }
    ADD_FAILURE() << "the point found is no candidate";
}

TEST_F(SoloEconomy, OpenGroundKeepsClearOfHomes) {
    const glm::vec3 at(40.0f, 0.0f, 40.0f);
    auto* home = world->zone->add_new<engine::Node3D>("Home");
    home->set_position(at);
    // The search learns of homes from this list, so adding the node to the zone would not be
    // enough.
    world->home_points.push_back({engine::NodeRef<engine::Node3D>(home), Variant{{"id", "lodge"}}});
    const glm::vec3 found = E::open_ground(*world, at, 2.0);
    EXPECT_GE(std::hypot(found.x - at.x, found.z - at.z), 22.0);
    // Takes the test's own entry out before the world is torn down.
    world->home_points.clear();
}

} // namespace
