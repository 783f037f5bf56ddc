// The solo rules of Game: derived values, XP, inventory, costs, payment, skills, the shop, food, equipment,
// crafting and arena award receipts, solo and while the network add-on holds a session.
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "addons/network/v7_network.h"
#include "engine/core/files.h"
#include "engine/core/json.h"
#include "engine/core/scene_tree.h"
#include "game/arena/v10_arena_standin.h"
#include "game/core/game.h"
#include "game/items/v47_progress.h"
#include "game/items/v68_consumables.h"
#include "game/online/online.h"
#include "game/online/v9_world.h"
#include "game/player/player.h"
#include "game/world/v47_rifts.h"
#include "game/world/world.h"
#include "tests/support/game_tree.h"
#include "tests/support/test_env.h"
#include "tests/support/text_file.h"

using engine::Variant;

namespace {

// These texts are compared whole with what the game announces, so a change of wording in the game
// needs the same change here.
constexpr const char* ONLINE_PAY = "Resursele online se consumă prin acțiuni confirmate de server.";
constexpr const char* NO_COINS = "Nu ai suficiente monede. Misiunile și luptele oferă monede.";
constexpr const char* NO_FOOD = "Viață completă sau lipsesc fructele. Culege din tufele roșii.";
constexpr const char* ERA_CLOSED = "Rețeta aparține unei epoci încă nedescoperite.";
constexpr const char* AWARD_SAVED = "Recompensă Battle Royale salvată permanent.";

// One announcement as the player would see it. The defaulted equality lets a test compare the
// whole list of notices at once, including their order and colour.
struct Notice {
    std::string text;
    std::string color;
    bool operator==(const Notice&) const = default;
};

// GoogleTest finds this operator through the type's namespace and uses it to print a readable
// notice when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Notice& n) {
    return out << '"' << n.text << "\" #" << n.color;
}

// Fixture for the rules of Game. It listens to the notice and changed signals, so a test can check
// what the player is told and how often the interface is asked to refresh, next to the state
// itself.
class RulesTest : public testing_env::GameTreeTest {
protected:
    V9World* online_world = nullptr;
    V10Arena* arena = nullptr;
    V7Network* network = nullptr;
    std::vector<Notice> notices;
    int changes = 0;

    void SetUp() override {
        // The base setup has to succeed before the tree and the game are used below, and a fatal
        // failure inside it would not end this function by itself.
        ASSERT_NO_FATAL_FAILURE(GameTreeTest::SetUp());
        // A game in play: only then does saving write.
        game->started = true;
        online_world = tree.find<V9World>();
        arena = tree.find<V10Arena>();
        network = tree.find<V7Network>();
        game->notice.connect([this](const std::string& text, const std::string& color) {
            notices.push_back({text, color});
        });
        game->changed.connect([this] { ++changes; });
    }

    // Puts a world with a player into the tree, for rules that look at the map or refresh the
    // player's looks. The map key decides whether a rule sees the open world or the battle map.
    QNWorld* add_world(const std::string& map = "world") {
        auto* world = testing_env::add_idle_world(tree);
        world->map_key = map;
        world->player = world->add_new<QNPlayer>();
        // Counted from here: the body refreshes its looks once as it enters the scene.
        world->player->cosmetics_refreshes = 0;
        return world;
    }

    // Looked up on each call, so it follows a reset or a test that replaces the state. Don't keep
    // the reference across either of them.
    Variant& inventory() { return game->state["inventory"]; }
    // The state held by the solo save file, or null without one.
    Variant saved_state() {
        const Variant file = engine::parse_json_or(testing_env::read_text(user_dir.file(Game::SAVE)), Variant());
        return engine::field(file, "state");
    }
    // The default of -1 keeps an absent item apart from one held with a count of 0.
    int64_t count(const std::string& id) { return engine::int_field(game->state["inventory"], id, -1); }
    int64_t xp() { return engine::int_field(game->state, "xp"); }
    // Call this after preparing a case and before the step under test, so that signals from the
    // preparation are not counted.
    void forget_output() {
        notices.clear();
        changes = 0;
    }
    // Looks through a list of the state, such as skills, owned, weapons or armors, comparing each
    // entry as text.
    bool holds(const char* list, const std::string& id) {
        for (const auto& entry : engine::field(game->state, list)) {
            if (engine::to_text(entry) == id) {
                return true;
            }
        }
        return false;
    }
};

// ---------------------------------------------------------------------------------------------------------
// Derived values

TEST_F(RulesTest, MaximumHealthAddsTheEraTierOnlySolo) {
    struct Case {
        const char* what;
        int era;
        std::vector<int> visited;
        std::vector<const char*> skills;
        bool arena_match;
        double solo;
        double online;
    };
    // The base is 100. The health skill adds 25, vitality_2 adds 20 and the best era reached adds
    // 30 per tier: 90 for era 4, 120 for era 2 and 60 for era 5. So the second row is 100 + 25 +
    // 90 = 215 solo and 100 + 25 = 125 online. Era numbers do not follow the order of the tiers.
    const std::vector<Case> cases = {
        {"new player", 0, {0}, {}, false, 100, 100},
        {"present era with health", 4, {0, 4}, {"health"}, false, 215, 125},
        {"a visited future era counts", 0, {0, 2}, {}, false, 220, 100},
        {"industrial stands with medieval", 5, {0}, {}, false, 160, 100},
        {"vitality only in force solo", 0, {0}, {"health", "vitality_2"}, false, 145, 125},
        {"local arena match drops tier and vitality", 4, {4}, {"vitality_2"}, true, 100, 100},
    };
    // Writes every input of a row, rebuilding both lists, so nothing carries over from the row
    // before it. The solo and the online pass can therefore use the same table.
    const auto play = [this](const Case& c) {
        game->state["era"] = c.era;
        game->state["visited"] = Variant::array();
        for (int era : c.visited) {
            game->state["visited"].push_back(era);
        }
        game->state["skills"] = Variant::array();
        for (const char* skill : c.skills) {
            game->state["skills"].push_back(skill);
        }
        arena->local_active = c.arena_match;
    };
    for (const Case& c : cases) {
        play(c);
        EXPECT_EQ(game->max_hp(), c.solo) << c.what;
    }
    // The second pass changes nothing but the session. Going online has to come after the solo
    // loop, because the solo column holds only without it.
    go_online();
    for (const Case& c : cases) {
        play(c);
        EXPECT_EQ(game->max_hp(), c.online) << c.what << " (online)";
    }
}

TEST_F(RulesTest, StaminaAndDamage) {
    struct Case {
        std::vector<const char*> skills;
        std::vector<const char*> owned;
        double stamina;
        double damage;
    };
    // Stamina is 100, plus 25 for athlete, 10 for beast_rider and 20 for endurance_2, which makes
    // 155 together. Damage is 27, plus 10 for the damage skill and 12 for an owned blade, which
    // makes 49. The helmet is owned gear that changes neither.
    const std::vector<Case> cases = {
        {{}, {}, 100, 27},
        {{"athlete"}, {}, 125, 27},
        {{"beast_rider"}, {}, 110, 27},
        {{"athlete", "beast_rider", "endurance_2"}, {}, 155, 27},
        {{"damage"}, {}, 100, 37},
        {{"damage"}, {"blade"}, 100, 49},
        {{}, {"helmet"}, 100, 27},
    };
    for (const Case& c : cases) {
        game->state["skills"] = Variant::array();
        for (const char* skill : c.skills) {
            game->state["skills"].push_back(skill);
        }
        game->state["owned"] = Variant::array();
        for (const char* id : c.owned) {
            game->state["owned"].push_back(id);
        }
        EXPECT_EQ(game->max_stamina(), c.stamina) << game->state["skills"].dump();
        EXPECT_EQ(game->damage(), c.damage) << game->state["skills"].dump() << game->state["owned"].dump();
    }
    // Online the endurance skill is not in force; the rest of the formula stays.
    game->state["skills"] = Variant::array({"athlete", "endurance_2"});
    go_online();
    // 100 + 25 for athlete; the 20 of endurance_2 are missing.
    EXPECT_EQ(game->max_stamina(), 125);
}

// ---------------------------------------------------------------------------------------------------------
// XP

TEST_F(RulesTest, LevelUpRefillsHealthAndAnnouncesTheLevel) {
    game->state["hp"] = 20.0;
    // The amount comes from the game's own level curve, so the test still lands exactly on level 2
    // if the curve is tuned. The added 0.9 tells cutting from rounding: a rounded amount would
    // leave one XP too many.
    const int64_t to_level_2 = QNV47Progress::threshold(2);
    game->award_xp(static_cast<double>(to_level_2) + 0.9);
    EXPECT_EQ(xp(), to_level_2) << "the amount is taken as a whole number";
    EXPECT_EQ(engine::int_field(game->state, "level"), 2);
    // A new player starts with one point, and the level adds the second.
    EXPECT_EQ(engine::int_field(game->state, "points"), 2);
    EXPECT_EQ(engine::float_field(game->state, "hp"), game->max_hp());
    EXPECT_EQ(notices, (std::vector<Notice>{{"LEVEL 2 • +1 skill point", "ffd785"}}));
    // The level, the points, the health and the XP all change, yet the interface is told once for
    // the whole award.
    EXPECT_EQ(changes, 1);
}

TEST_F(RulesTest, XpWithinALevelOnlyEmitsChanged) {
    game->state["hp"] = 20.0;
    game->award_xp(10);
    EXPECT_EQ(xp(), 10);
    // Health is refilled by a new level only; 10 XP do not reach one, so the 20 stay.
    EXPECT_EQ(engine::float_field(game->state, "hp"), 20.0);
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(changes, 1);
}

TEST_F(RulesTest, XpOnlineDoesNothing) {
    go_online();
    game->award_xp(100000);
    EXPECT_EQ(xp(), 0);
    // Not even the changed signal is sent, since the award is dropped before it touches the state.
    EXPECT_EQ(changes, 0);
}

TEST_F(RulesTest, XpFromLevelNinetyCountsOnlyEndgameSources) {
    struct Case {
        std::optional<const char*> source; // none: the default source
        bool pays;
    };
    // The call without a source must pay like the boss, so callers that name no source keep
    // earning from level 90 on. Only a source that is named and is not an endgame one is refused.
    for (const Case& c : {Case{std::nullopt, true}, Case{"boss", true}, Case{"mob", false}}) {
        game->reset();
        // XP and level are stored separately, so both are set to keep the state consistent before
        // the award.
        game->state["xp"] = QNV47Progress::threshold(90);
        game->state["level"] = 90;
        const int64_t before = xp();
        if (c.source) {
            game->award_xp(50, *c.source);
        } else {
            game->award_xp(50);
        }
        // Only growth is checked here, not how much of the 50 is credited.
        EXPECT_EQ(xp() > before, c.pays) << c.source.value_or("(default)");
    }
}

// ---------------------------------------------------------------------------------------------------------
// Inventory, costs and payment

TEST_F(RulesTest, AddItemClampsAndSetsGatherFlags) {
    struct Case {
        const char* id;
        int64_t before; // -1: absent
        int64_t add;
        int64_t after;
        bool flag;
    };
    // Results stay between 0 and 9999, also where a plain sum would not fit: 2 + INT64_MAX
    // overflows a 64-bit integer, so the limit has to be applied without forming that sum. The
    // flag is set only in the row that gains wood. Amounts of 0 or less leave it unset, and so do
    // the gains of metal, fiber and amber_gem.
    const std::vector<Case> cases = {
        {"wood", 0, 20000, 9999, true},       {"stone", 3, -5, 0, false},       {"stone", 0, 0, 0, false},
        {"metal", 9990, 20, 9999, false},     {"amber_gem", -1, 5, 5, false},   {"wood", 9999, -10000, 0, false},
        {"fiber", 2, INT64_MAX, 9999, false}, {"food", 2, INT64_MIN, 0, false},
    };
    for (const Case& c : cases) {
        game->reset();
        if (c.before >= 0) {
            inventory()[c.id] = c.before;
        } else {
            // Erased rather than set to 0, so the row shows that an item without an entry counts
            // from nothing: absent + 5 gives 5.
            inventory().erase(c.id);
        }
        // Drops what the reset and the preparation announced, so that exactly one change is
        // expected from add_item.
        forget_output();
        game->add_item(c.id, c.add);
        EXPECT_EQ(count(c.id), c.after) << c.id << " " << c.before << " + " << c.add;
        EXPECT_EQ(engine::bool_field(game->state["flags"], c.id), c.flag) << c.id << " " << c.add;
        // One signal per call, even when the count stays as it was, as for stone with 0 + 0.
        EXPECT_EQ(changes, 1);
    }
    // A stored count may come back from JSON as a float.
    inventory()["wood"] = 7.0;
    game->add_item("wood", 1);
    EXPECT_EQ(count("wood"), 8);
    EXPECT_FALSE(game->has_save()) << "the caller saves";
}

TEST_F(RulesTest, AddItemOnlineDoesNothing) {
    go_online();
    game->add_item("wood", 5);
    EXPECT_EQ(count("wood"), 0);
    EXPECT_FALSE(engine::bool_field(game->state["flags"], "wood"));
    EXPECT_EQ(changes, 0);
}

TEST_F(RulesTest, BuildSkillDiscountsEachCountToThreeQuarters) {
    struct Case {
        int base;
        int discounted;
    };
    // The float 2.0 stands for a count read back from JSON.
    const Variant recipe{{"id", "wall"}, {"cost", Variant{{"a", 1}, {"b", 3}, {"c", 4}, {"d", 10}, {"e", 2.0}}}};
    // A copy to compare with at the end. The recipe belongs to the game data, so a discount
    // written into it would be applied again at the next call.
    const Variant original = recipe;
    EXPECT_EQ(game->cost(recipe), recipe["cost"]) << "without the skill the cost is the recipe's";
    game->state["skills"] = Variant::array({"build"});
    const Variant c = game->cost(recipe);
    // Three quarters, rounded up: 3 gives 2.25 and so 3, 4 gives exactly 3, 10 gives 7.5 and so 8.
    // Rounding up also keeps a cost of 1 from becoming free.
    for (const auto& [id, expected] :
         std::vector<std::pair<const char*, int>>{{"a", 1}, {"b", 3}, {"c", 3}, {"d", 8}, {"e", 2}}) {
        EXPECT_EQ(engine::int_field(c, id), expected) << id << " of " << recipe["cost"][id];
    }
    EXPECT_EQ(recipe, original) << "the recipe itself is not touched";
    // A recipe without a cost gives an empty object, not null, even with the skill in force.
    EXPECT_EQ(game->cost(Variant{{"id", "nothing"}}), Variant::object());
}

TEST_F(RulesTest, PayNeedsEveryCountAndSaysNothingWhenShort) {
    inventory()["wood"] = 5;
    inventory()["stone"] = 1;
    // The wood is enough and the stone is one short. The comparison with the state before shows
    // that no wood is taken before the shortage is found.
    const Variant wanted{{"wood", 4}, {"stone", 2}};
    EXPECT_FALSE(game->can_pay(wanted));
    EXPECT_FALSE(game->can_pay(Variant{{"unobtainium", 1}})) << "an absent item counts 0";
    const Variant before = game->state;
    EXPECT_FALSE(game->pay(wanted));
    EXPECT_EQ(game->state, before);
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(changes, 0);

    inventory()["stone"] = 2;
    EXPECT_TRUE(game->can_pay(wanted));
    EXPECT_TRUE(game->pay(wanted));
    // Both counts are taken in one payment: 5 - 4 wood and 2 - 2 stone, with a single changed
    // signal.
    EXPECT_EQ(count("wood"), 1);
    EXPECT_EQ(count("stone"), 0);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(game->has_save()) << "the caller saves";

    // A negative or malformed count in a cost asks for nothing and never adds items.
    EXPECT_TRUE(game->pay(Variant{{"wood", -50}, {"stone", "x"}}));
    EXPECT_EQ(count("wood"), 1);
    EXPECT_EQ(count("stone"), 0);
}

TEST_F(RulesTest, PayTakesFromHeldCountsReadWithinTheInventorysBounds) {
    struct Case {
        Variant held;
        int64_t cost;
        bool paid;
        int64_t left;
    };
    // The payment works with the count as read, not as stored: 12000 is read as 9999, so paying 10
    // leaves 9989. A stored -3 is read as 0, which covers a cost of 0 and writes the 0 back, but
    // does not cover a cost of 1. The text "8" is no count at all.
    const Case cases[] = {
        {12000, 10, true, 9989}, {-3, 0, true, 0}, {-3, 1, false, 0}, {1e300, 1, false, 0}, {"8", 1, false, 0},
    };
    for (const Case& c : cases) {
        inventory()["wood"] = c.held;
        EXPECT_EQ(game->pay(Variant{{"wood", c.cost}}), c.paid) << c.held.dump();
        // A refused payment leaves the stored value as it was.
        EXPECT_EQ(inventory()["wood"], c.paid ? Variant(c.left) : c.held) << c.held.dump();
    }
}

TEST_F(RulesTest, PayOnlineRefusesWithTheServerText) {
    inventory()["wood"] = 50;
    go_online();
    // can_pay only compares counts and answers the same online. The refusal belongs to pay, so a
    // true answer here does not promise that a payment goes through.
    EXPECT_TRUE(game->can_pay(Variant{{"wood", 4}}));
    EXPECT_FALSE(game->pay(Variant{{"wood", 4}}));
    EXPECT_EQ(count("wood"), 50);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].text, ONLINE_PAY);
}

// ---------------------------------------------------------------------------------------------------------
// Skills and the coin shop

TEST_F(RulesTest, UnlockSpendsAPointAndHealthRefills) {
    // Health starts well below the maximum, so the refill can be seen.
    game->state["hp"] = 40.0;
    game->unlock("health");
    EXPECT_TRUE(holds("skills", "health"));
    // The new player's single point is spent, which is what leaves the second unlock below without
    // one.
    EXPECT_EQ(engine::int_field(game->state, "points"), 0);
    EXPECT_EQ(engine::float_field(game->state, "hp"), 125.0) << "refilled to the new maximum";
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(game->has_save());

    // Without points nothing happens.
    const Variant before = game->state;
    game->unlock("athlete");
    EXPECT_EQ(game->state, before);
}

TEST_F(RulesTest, UnlockOfAHealthSkillRefillsToTheNewMaximum) {
    struct Case {
        const char* id;
        double hp_after;
    };
    // The refill goes to the maximum that includes the new skill: 100 + 25 for health and 100 + 20
    // for vitality_2. The athlete skill does not raise the maximum, so the health stays at 40.
    for (const Case& c : {Case{"health", 125}, Case{"vitality_2", 120}, Case{"athlete", 40}}) {
        // Without the reset the health skill of the first row would still count, and vitality_2
        // would refill to 145.
        game->reset();
        game->state["points"] = 1;
        game->state["hp"] = 40.0;
        game->unlock(c.id);
        EXPECT_TRUE(holds("skills", c.id)) << c.id;
        EXPECT_EQ(engine::float_field(game->state, "hp"), c.hp_after) << c.id;
    }
}

TEST_F(RulesTest, UnlockRefusesUnknownDisabledAndKnownSkills) {
    // Switches the skill off in the game data, which is where unlock has to look it up; the
    // player's state knows nothing of it.
    for (auto& row : game->data["skills"]) {
        if (engine::text_field(row, "id") == "parry") {
            row["enabled"] = false;
        }
    }
    // Points are plentiful, so a refusal can only come from the skill itself: disabled, unknown or
    // already learned.
    game->state["points"] = 5;
    game->state["skills"] = Variant::array({"damage"});
    const Variant before = game->state;
    for (const char* id : {"parry", "no_such_skill", "damage"}) {
        game->unlock(id);
        EXPECT_EQ(game->state, before) << id;
    }
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(game->has_save());
}

TEST_F(RulesTest, UnlockOnlineAsksTheServer) {
    go_online();
    game->unlock("health");
    ASSERT_EQ(online_world->sent.size(), 1u);
    EXPECT_EQ(online_world->sent[0].kind, "v61_skill");
    EXPECT_EQ(online_world->sent[0].data, (Variant{{"id", "health"}}));
    // Nothing is granted or spent locally by the request, so the state still shows one point and
    // no skill.
    EXPECT_FALSE(holds("skills", "health"));
    EXPECT_EQ(engine::int_field(game->state, "points"), 1);
}

TEST_F(RulesTest, ShopTakesCoinsAndShowsTheCosmetic) {
    QNWorld* world = add_world();
    // The helmet costs 150, as the later step from 200 to 50 shows, so 100 coins are too few and
    // must be left untouched.
    game->state["coins"] = 100;
    game->buy("helmet");
    EXPECT_EQ(notices, (std::vector<Notice>{{NO_COINS, "83e4d8"}}));
    EXPECT_FALSE(holds("owned", "helmet"));
    EXPECT_EQ(engine::int_field(game->state, "coins"), 100);

    game->state["coins"] = 200;
    // The entry is removed first, so the true value found after the purchase must have been
    // written by it.
    game->state["cosmetics"].erase("helmet");
    game->buy("helmet");
    EXPECT_TRUE(holds("owned", "helmet"));
    EXPECT_EQ(engine::int_field(game->state, "coins"), 50);
    EXPECT_TRUE(engine::bool_field(game->state["cosmetics"], "helmet"));
    // One refresh over both attempts: the refused purchase did not cause one.
    EXPECT_EQ(world->player->cosmetics_refreshes, 1);
    EXPECT_TRUE(game->has_save());

    // Owned already, or not in the shop: nothing.
    const Variant before = game->state;
    game->buy("helmet");
    game->buy("no_such_item");
    EXPECT_EQ(game->state, before);

    game->state["coins"] = 400;
    game->buy("blade");
    EXPECT_FALSE(game->state["cosmetics"].contains("blade")) << "not a piece of the look";
    // 27 + 12 for the blade: it works through ownership alone and needs no entry among the
    // cosmetics.
    EXPECT_EQ(game->damage(), 39);
}

TEST_F(RulesTest, ShopShowsEveryPieceOfTheLook) {
    struct Case {
        const char* id;
        bool cosmetic;
    };
    for (const Case& c : {Case{"shirt", true}, Case{"backpack", true}, Case{"helmet", true}, Case{"blade", false}}) {
        game->reset();
        game->state["coins"] = 1000;
        // Both collections are emptied after the reset, so each purchase is a first one whatever a
        // new player already owns or wears.
        game->state["owned"] = Variant::array();
        game->state["cosmetics"] = Variant::object();
        game->buy(c.id);
        EXPECT_TRUE(holds("owned", c.id)) << c.id;
        EXPECT_EQ(engine::bool_field(game->state["cosmetics"], c.id), c.cosmetic) << c.id;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Food

TEST_F(RulesTest, FoodHealsUpToTheMaximumAndShowsTheHeal) {
    struct Case {
        const char* what;
        double hp;
        int food;
        std::vector<const char*> skills;
        double hp_after;
        const char* message;
    };
    // One food heals 35. Field medic adds 10 and herbalist multiplies by 1.2, in that order: (35 +
    // 10) * 1.2 = 54, while the other order would give 52. The message names the heal before it is
    // cut at the maximum, so going from 90 to 100 still says +35.
    const std::vector<Case> cases = {
        {"heals to the maximum", 90, 3, {}, 100, "+35 viață"},
        {"plain heal", 20, 3, {}, 55, "+35 viață"},
        {"herbalist", 10, 1, {"herbalist"}, 52, "+42 viață"},
        {"field medic", 10, 1, {"field_medic"}, 55, "+45 viață"},
        {"both", 10, 1, {"field_medic", "herbalist"}, 64, "+54 viață"},
        {"full health", 100, 3, {}, 100, NO_FOOD},
        {"no food", 50, 0, {}, 50, NO_FOOD},
    };
    for (const Case& c : cases) {
        game->state["hp"] = c.hp;
        inventory()["food"] = c.food;
        game->state["skills"] = Variant::array();
        for (const char* skill : c.skills) {
            game->state["skills"].push_back(skill);
        }
        forget_output();
        // The expected message also tells whether the row eats. It is wrapped in a string so that
        // the text is compared and not the pointers.
        const bool ate = std::string(c.message) != NO_FOOD;
        EXPECT_EQ(game->use_food(), ate) << c.what;
        EXPECT_EQ(engine::float_field(game->state, "hp"), c.hp_after) << c.what;
        // Food is taken only when it heals. At full health the count stays, and the player gets
        // the same message as without food.
        EXPECT_EQ(count("food"), ate ? c.food - 1 : c.food) << c.what;
        ASSERT_EQ(notices.size(), 1u) << c.what;
        EXPECT_EQ(notices[0].text, c.message) << c.what;
        EXPECT_EQ(changes, ate ? 1 : 0) << c.what;
    }
    EXPECT_FALSE(game->has_save()) << "the caller saves";
}

TEST_F(RulesTest, FoodInALocalArenaDoesNothingAndOnlineAsksTheServer) {
    game->state["hp"] = 50.0;
    // Inside a local arena match the refusal is silent, unlike the refusal at full health or
    // without food.
    arena->local_active = true;
    EXPECT_FALSE(game->use_food());
    EXPECT_EQ(count("food"), 3);
    EXPECT_TRUE(notices.empty());

    go_online();
    EXPECT_FALSE(game->use_food()) << "a local arena match keeps its own rules online too";
    EXPECT_TRUE(online_world->sent.empty());

    arena->local_active = false;
    // Online the true result means that the request was sent, not that the player was healed. The
    // food count and the health checked below are still the old ones.
    EXPECT_TRUE(game->use_food());
    ASSERT_EQ(online_world->sent.size(), 1u);
    EXPECT_EQ(online_world->sent[0].kind, "food");
    EXPECT_EQ(count("food"), 3);
    EXPECT_EQ(engine::float_field(game->state, "hp"), 50.0);

    // With the profile not ready the ledger takes no request, and use_food has to report that
    // instead of claiming success.
    online_world->profile_ready = false;
    EXPECT_FALSE(game->use_food()) << "the request could not be sent";
}

TEST_F(RulesTest, TravelAsksTheRiftService) {
    auto* rifts = tree.find<V47Rifts>();
    add_world();
    // Eras 0 and 3 are open, so 9 is neither open nor known.
    game->state["discovered_rifts"] = Variant::array({0, 3});
    EXPECT_FALSE(game->travel(9));
    EXPECT_FALSE(rifts->transition_in_progress);
    ASSERT_EQ(notices.size(), 1u) << "an unknown era is refused as a locked one";
    // A true result means that the transition has begun. The rift service then carries it on, with
    // the destination in its target.
    EXPECT_TRUE(game->travel(3));
    ASSERT_TRUE(rifts->transition_in_progress);
    EXPECT_EQ(engine::int_field(rifts->target, "era", -1), 3);
}

// ---------------------------------------------------------------------------------------------------------
// Equipment

TEST_F(RulesTest, EquipWeaponNeedsAnOwnedKnownWeapon) {
    QNWorld* world = add_world();
    // The two refusals differ: laser is in the game data but not owned, while mystery_gun is owned
    // but has no entry in the data.
    game->state["weapons"].push_back("mystery_gun");
    for (const char* id : {"laser", "mystery_gun"}) {
        EXPECT_FALSE(game->equip_weapon(id)) << id;
    }
    EXPECT_EQ(engine::text_field(game->state, "weapon"), "sword");
    EXPECT_FALSE(game->has_save());

    EXPECT_TRUE(game->equip_weapon("bow"));
    EXPECT_EQ(engine::text_field(game->state, "weapon"), "bow");
    // Only the successful change reaches the looks; the two refused ones left the counter at 0.
    EXPECT_EQ(world->player->cosmetics_refreshes, 1);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(game->has_save());
}

TEST_F(RulesTest, EquipWeaponAboveTheLevelSaysTheRequirement) {
    game->state["weapons"].push_back("v61_astral_blade_70");
    EXPECT_FALSE(game->equip_weapon("v61_astral_blade_70"));
    EXPECT_EQ(engine::text_field(game->state, "weapon"), "sword");
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].text, QNV68Consumables::level_message(70));
    // The line before takes its expected text from the same function, so this check makes sure
    // that the text really names the level.
    EXPECT_NE(notices[0].text.find("70"), std::string::npos);

    // The weapon is still owned after the refusal, and at level 70 exactly it may be equipped.
    game->state["xp"] = QNV47Progress::threshold(70);
    game->state["level"] = 70;
    EXPECT_TRUE(game->equip_weapon("v61_astral_blade_70"));
}

TEST_F(RulesTest, EquipWeaponOnlineTellsTheAddOnItsIndex) {
    go_online();
    // Weapons of several kinds are owned so that their places in the sorted list of all weapons
    // differ from their places in the player's own list.
    game->state["weapons"] = Variant::array({"sword", "bow", "laser", "era1_common"});
    // The add-on lists every weapon of the game data, sorted by id.
    std::vector<std::string> sorted;
    // The index is worked out again from the game data, not from the owned weapons. Adding a
    // weapon to the data therefore shifts the indexes without breaking the test.
    for (const auto& [id, row] : engine::field(game->data, "weapons").items()) {
        sorted.push_back(id);
    }
    std::sort(sorted.begin(), sorted.end());
    for (const char* id : {"bow", "laser", "era1_common", "sword"}) {
        ASSERT_TRUE(game->equip_weapon(id)) << id;
        const auto at = std::find(sorted.begin(), sorted.end(), id);
        ASSERT_NE(at, sorted.end()) << id;
        EXPECT_EQ(network->chosen_weapon, static_cast<int>(at - sorted.begin())) << id;
    }
}

TEST_F(RulesTest, EquipWeaponReleasesTheArenaWeaponOnlyOnTheBattleMapOnline) {
    // A weapon made up for the test, so the rule depends on the arena_only mark and not on a
    // certain weapon of the game.
    game->data["weapons"]["arena_blade"] = Variant{{"name", "Arena blade"}, {"arena_only", true}};
    QNWorld* world = add_world();
    // Starts each time from the same equipment with the arena weapon in hand, switches to the bow
    // and returns whether the arena weapon is still owned. The list is rewritten because a release
    // removes the entry.
    const auto arena_weapon_kept = [&](const std::string& map) {
        world->map_key = map;
        game->state["weapons"] = Variant::array({"sword", "arena_blade", "bow"});
        game->state["weapon"] = "arena_blade";
        EXPECT_TRUE(game->equip_weapon("bow")) << map;
        return holds("weapons", "arena_blade");
    };
    // The three calls differ in map and session only, and the release needs both the battle map
    // and a session. The online calls have to come last, after the solo one.
    EXPECT_TRUE(arena_weapon_kept("battle")) << "solo";
    go_online();
    EXPECT_TRUE(arena_weapon_kept("world")) << "online on the open world";
    EXPECT_FALSE(arena_weapon_kept("battle")) << "online on the battle map";
    EXPECT_EQ(engine::text_field(game->state, "weapon"), "bow");
    // Only the arena weapon leaves the list; the others keep their order.
    EXPECT_EQ(game->state["weapons"], Variant::array({"sword", "bow"}));
}

TEST_F(RulesTest, EquipWeaponRefusedByTheLevelKeepsTheArenaWeapon) {
    game->data["weapons"]["arena_blade"] = Variant{{"name", "Arena blade"}, {"arena_only", true}};
    add_world("battle");
    go_online();
    // All conditions for a release hold here, the battle map, a session and an arena weapon in
    // hand, but the new weapon needs level 70.
    game->state["weapons"] = Variant::array({"sword", "arena_blade", "v61_astral_blade_70"});
    game->state["weapon"] = "arena_blade";
    EXPECT_FALSE(game->equip_weapon("v61_astral_blade_70"));
    // The level has to be checked before the release. In the other order the player would lose the
    // weapon in hand and get nothing for it.
    EXPECT_TRUE(holds("weapons", "arena_blade"));
    EXPECT_EQ(engine::text_field(game->state, "weapon"), "arena_blade");
}

TEST_F(RulesTest, CycleWeaponWrapsAndNamesTheEquippedWeapon) {
    struct Case {
        const char* current;
        const char* next;
    };
    // The fresh weapons are sword, axe, bow, staff.
    for (const Case& c : {Case{"sword", "axe"}, Case{"bow", "staff"}, Case{"staff", "sword"}, Case{"laser", "sword"}}) {
        // The value is written directly, past equip_weapon, so that the row with laser can start
        // from a weapon that is not among the owned ones. The cycle then begins at the first owned
        // weapon, as it does after the last.
        game->state["weapon"] = c.current;
        forget_output();
        game->cycle_weapon();
        EXPECT_EQ(engine::text_field(game->state, "weapon"), c.next) << c.current;
        ASSERT_FALSE(notices.empty());
        // Only the last notice is compared, because equipping may announce something of its own
        // before the name is shown.
        EXPECT_EQ(notices.back().text, "Armează: " + engine::text_field(game->data["weapons"][c.next], "name"))
            << c.current;
    }
    // The last row ends on the sword. Spelling its name out makes sure that the lookup above did
    // not compare two empty names.
    EXPECT_EQ(notices.back().text, "Armează: Sabie de explorator");
}

TEST_F(RulesTest, CycleWeaponRefusedByTheLevelNamesTheOldWeapon) {
    game->state["weapons"] = Variant::array({"sword", "v61_astral_blade_90"});
    game->state["weapon"] = "sword";
    // The only other weapon needs level 90. The cycle does not skip it: it tries it, passes on the
    // refusal and then names the weapon that is still in hand.
    game->cycle_weapon();
    EXPECT_EQ(engine::text_field(game->state, "weapon"), "sword");
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].text, QNV68Consumables::level_message(90));
    EXPECT_EQ(notices[1].text, "Armează: Sabie de explorator");
}

TEST_F(RulesTest, EquipArmorNeedsAnOwnedArmourOutsideAnArenaMatch) {
    QNWorld* world = add_world();
    game->state["armors"].push_back("leather");
    // Switched on beforehand, so that the false found after equipping must come from equip_armor.
    game->state["v15_gear_mode"] = true;
    // Bronze is refused because it is not owned. Leather is owned, so its refusal in the next step
    // is due to the arena match alone.
    EXPECT_FALSE(game->equip_armor("bronze"));
    arena->local_active = true;
    EXPECT_FALSE(game->equip_armor("leather"));
    EXPECT_EQ(engine::text_field(game->state, "armor"), "explorer");
    EXPECT_FALSE(game->has_save());

    arena->local_active = false;
    EXPECT_TRUE(game->equip_armor("leather"));
    EXPECT_EQ(engine::text_field(game->state, "armor"), "leather");
    // The default is true, so a missing field fails as well: the mode has to be written as false.
    EXPECT_FALSE(engine::bool_field(game->state, "v15_gear_mode", true));
    EXPECT_EQ(world->player->cosmetics_refreshes, 1);
    EXPECT_TRUE(game->has_save());
}

// ---------------------------------------------------------------------------------------------------------
// Crafting

TEST_F(RulesTest, CraftingGrantsByKind) {
    for (const char* id : {"wood", "stone", "metal", "fiber", "hide"}) {
        inventory()[id] = 100;
    }
    // A new player already owns a shield, and its recipe would be refused. Both fields are cleared
    // so that the craft can be seen to set them.
    game->state["shield_owned"] = false;
    game->state["shield"] = false;

    ASSERT_TRUE(game->craft_equipment("throwing_axe"));
    EXPECT_TRUE(holds("weapons", "throwing_axe"));
    // Crafted gear is put on at once, not just added to the list; the armour and the shield below
    // behave the same way.
    EXPECT_EQ(engine::text_field(game->state, "weapon"), "throwing_axe");
    // The axe costs 4 wood and 3 stone. This is checked before the next crafts, which may take
    // from the same counts.
    EXPECT_EQ(count("wood"), 96);
    EXPECT_EQ(count("stone"), 97);

    ASSERT_TRUE(game->craft_equipment("leather"));
    EXPECT_TRUE(holds("armors", "leather"));
    EXPECT_EQ(engine::text_field(game->state, "armor"), "leather");

    ASSERT_TRUE(game->craft_equipment("shield"));
    EXPECT_TRUE(engine::bool_field(game->state, "shield_owned"));
    EXPECT_TRUE(engine::bool_field(game->state, "shield"));

    // The arrows a player starts with are counted first, so the check is on the 12 gained and not
    // on a total.
    const int64_t arrows = count("arrow");
    ASSERT_TRUE(game->craft_equipment("arrow"));
    EXPECT_EQ(count("arrow"), arrows + 12);
    EXPECT_TRUE(game->has_save());
}

TEST_F(RulesTest, CraftingAnItemAddsTheRecipeAmountOrOne) {
    struct Case {
        const char* id;
        bool drop_amount;
        int64_t gained;
    };
    // small_axes gives the 6 of its recipe and antidote gives 1. The last row takes the amount
    // away from small_axes, and the yield falls back to 1.
    for (const Case& c : {Case{"small_axes", false, 6}, Case{"antidote", false, 1}, Case{"small_axes", true, 1}}) {
        game->reset();
        for (const char* material : {"wood", "stone", "herb"}) {
            inventory()[material] = 100;
        }
        for (auto& recipe : game->data["equipment_recipes"]) {
            if (c.drop_amount && engine::text_field(recipe, "id") == c.id) {
                // This changes the game data and not the player's state. As the row comes last, no
                // other row crafts from the altered recipe.
                recipe.erase("amount");
            }
        }
        const int64_t before = count(c.id);
        ASSERT_TRUE(game->craft_equipment(c.id)) << c.id;
        EXPECT_EQ(count(c.id) - before, c.gained) << c.id << (c.drop_amount ? " without an amount" : "");
    }
}

TEST_F(RulesTest, CraftingRefusesOwnedClosedUnknownAndUnaffordable) {
    for (const char* id : {"wood", "stone", "metal"}) {
        inventory()[id] = 100;
    }
    // Owned already: refused before paying.
    const Variant before = game->state;
    EXPECT_FALSE(game->craft_equipment("shield"));
    EXPECT_FALSE(game->craft_equipment("no_such_recipe"));
    EXPECT_EQ(game->state, before);
    // A piece already owned and an unknown recipe are refused without a word; the closed era and
    // the missing materials below do have a message.
    EXPECT_TRUE(notices.empty());

    // The mace belongs to the Ancient tier; this player has only seen the Prehistoric era.
    EXPECT_FALSE(game->craft_equipment("mace"));
    EXPECT_EQ(notices, (std::vector<Notice>{{ERA_CLOSED, "83e4d8"}}));
    EXPECT_EQ(game->state, before);

    forget_output();
    // One short of the 3 stone needed, with plenty of wood. The wood must still be 100 afterwards,
    // so no part of the cost is taken.
    inventory()["stone"] = 2;
    EXPECT_FALSE(game->craft_equipment("throwing_axe"));
    EXPECT_EQ(notices, (std::vector<Notice>{{"Lipsesc materialele pentru Topor de aruncat", "83e4d8"}}));
    EXPECT_FALSE(holds("weapons", "throwing_axe"));
    EXPECT_EQ(count("wood"), 100);

    arena->local_active = true;
    // The stone is filled up again, so the arena match is the only thing left to refuse the craft.
    inventory()["stone"] = 100;
    EXPECT_FALSE(game->craft_equipment("throwing_axe"));
    EXPECT_FALSE(holds("weapons", "throwing_axe"));
}

TEST_F(RulesTest, CraftingOnlineSendsSupplyAndFirearmRequests) {
    // The materials are there before going online, so the refusal of the arrows at the end cannot
    // be due to a real shortage.
    inventory()["wood"] = 100;
    inventory()["fiber"] = 100;
    go_online();
    // Each request waits for the profile of its number before the next goes.
    const auto answered = [this] { online_world->confirm_pending(engine::int_field(online_world->pending, "seq")); };
    EXPECT_TRUE(game->craft_equipment("ammo"));
    answered();
    EXPECT_TRUE(game->craft_equipment("v25_revolver"));
    answered();
    ASSERT_EQ(online_world->sent.size(), 2u);
    EXPECT_EQ(online_world->sent[0].kind, "v25_supply");
    EXPECT_EQ(online_world->sent[0].data, (Variant{{"id", "ammo"}}));
    EXPECT_EQ(online_world->sent[1].kind, "v25_weapon");
    EXPECT_EQ(online_world->sent[1].data, (Variant{{"id", "v25_revolver"}}));
    // This request is left unanswered. The arrow recipe after it sends nothing, so it does not
    // depend on the answer.
    EXPECT_TRUE(game->craft_equipment("cell"));
    ASSERT_EQ(online_world->sent.size(), 3u);
    EXPECT_EQ(online_world->sent[2].kind, "v25_supply");
    EXPECT_EQ(online_world->sent[2].data, (Variant{{"id", "cell"}}));

    // Any other recipe ends at the payment's online refusal.
    forget_output();
    EXPECT_FALSE(game->craft_equipment("arrow"));
    // The payment speaks first and crafting adds its usual text about missing materials, because
    // it only learns that the payment failed. The order of the two notices is part of the check.
    EXPECT_EQ(notices,
              (std::vector<Notice>{{ONLINE_PAY, "83e4d8"}, {"Lipsesc materialele pentru 12 × Săgeți", "83e4d8"}}));
    EXPECT_EQ(count("wood"), 100);
    EXPECT_EQ(online_world->sent.size(), 3u);
}

// ---------------------------------------------------------------------------------------------------------
// Arena awards

class ArenaAwardTest : public RulesTest {
protected:
    // Builds an award as it is delivered. The match text is the receipt that identifies it, the
    // rank is fixed at 1, and the defaults let a test name only the parts it looks at.
    static Variant award(const std::string& match, const std::string& weapon = "", const std::string& armor = "",
                         const std::string& rift = "", int64_t xp = 0) {
        return Variant{{"match", match}, {"rank", 1}, {"weapon", weapon}, {"armor", armor}, {"rift", rift}, {"xp", xp}};
    }
};

TEST_F(ArenaAwardTest, ReceiptNeedsFourCharacters) {
    struct Case {
        Variant match;
        const char* claim; // nullptr: refused
    };
    // Characters are counted, not bytes: the three letters of "ăîș" take six bytes in UTF-8 and
    // are still too short, while "ăîșț" is accepted. The number 12345 is accepted as well and kept
    // as the text "12345"; null and a list are refused.
    const std::vector<Case> cases = {
        {"abc", nullptr}, {"", nullptr},    {"ăîș", nullptr}, {Variant(), nullptr}, {Variant::array(), nullptr},
        {"abcd", "abcd"}, {"ăîșț", "ăîșț"}, {12345, "12345"},
    };
    for (const Case& c : cases) {
        game->reset();
        Variant reward = award("x");
        // Written over the built award because the helper takes text only, and some rows need a
        // number, null or a list.
        reward["match"] = c.match;
        EXPECT_EQ(game->apply_arena_award(reward), c.claim != nullptr) << c.match;
        EXPECT_EQ(game->state["arena_claims"], c.claim != nullptr ? Variant::array({c.claim}) : Variant::array())
            << c.match;
    }
}

TEST_F(ArenaAwardTest, AwardAppliesOnceAndIsWrittenAtOnce) {
    inventory()["crystal"] = 2;
    // An older version number in the state, which applying the award has to raise to 160.
    game->state["version"] = 150;
    const Variant reward = award("m_0001_rank", "bow_of_nowhere", "leather", "crystal", 5000);
    ASSERT_TRUE(game->apply_arena_award(reward));
    EXPECT_EQ(game->state["arena_claims"], Variant::array({"m_0001_rank"}));
    EXPECT_TRUE(holds("armors", "leather"));
    // An unknown weapon is left out without spoiling the rest: the receipt, the armour, the
    // crystal and the XP are still granted.
    EXPECT_FALSE(holds("weapons", "bow_of_nowhere")) << "not a weapon of the game data";
    EXPECT_EQ(count("crystal"), 3);
    EXPECT_EQ(xp(), 1000) << "the XP is capped at 1000";
    EXPECT_EQ(engine::int_field(game->state, "version"), 160);
    EXPECT_TRUE(game->has_save());
    // The whole state is compared, so the award must be complete before the file is written. A
    // receipt saved without its reward could never be claimed again.
    EXPECT_EQ(saved_state(), game->state) << "the save file holds the award";
    EXPECT_EQ(notices, (std::vector<Notice>{{AWARD_SAVED, "ffd176"}}));
    // Armour, crystal, XP and version change together and are announced once.
    EXPECT_EQ(changes, 1);

    const Variant after = game->state;
    forget_output();
    // The receipt is already among the claims. The second delivery returns false and leaves no
    // trace, neither in the state nor as a notice.
    EXPECT_FALSE(game->apply_arena_award(reward));
    EXPECT_EQ(game->state, after);
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(changes, 0);
}

TEST_F(ArenaAwardTest, ARiftItemAwardStopsAtTheItemCapWhateverTheSaveHolds) {
    struct Case {
        const char* what;
        Variant held;
        int64_t after;
    };
    // The count is brought within its bounds before one is added, and the sum is limited again.
    // Adding 1 to the int64 maximum directly would overflow, a stored -5 counts as 0 and becomes
    // 1, and text counts as 0 too.
    const std::vector<Case> cases = {
        {.what = "at the cap", .held = 9999, .after = 9999},
        {.what = "int64 maximum", .held = std::numeric_limits<int64_t>::max(), .after = 9999},
        {.what = "negative", .held = -5, .after = 1},
        {.what = "text", .held = "many", .after = 1},
    };
    int match = 0;
    for (const Case& c : cases) {
        game->reset();
        inventory()["crystal"] = c.held;
        // Each row has a receipt of its own, so no award can be taken for a repeat.
        ASSERT_TRUE(game->apply_arena_award(award("m_cap_" + std::to_string(match++), "", "", "crystal"))) << c.what;
        EXPECT_EQ(count("crystal"), c.after) << c.what;
    }
}

TEST_F(ArenaAwardTest, APickupAndAnAwardReadATamperedCountAlike) {
    struct Case {
        const char* what;
        Variant held;
        int64_t after;
    };
    const std::vector<Case> cases = {
        {.what = "a huge float", .held = 1e30, .after = 9999},
        {.what = "int64 maximum", .held = std::numeric_limits<int64_t>::max(), .after = 9999},
        {.what = "negative", .held = -5, .after = 1},
        {.what = "a float", .held = 7.0, .after = 8},
        {.what = "text", .held = "many", .after = 1},
    };
    int match = 0;
    for (const Case& c : cases) {
        game->reset();
        inventory()["crystal"] = c.held;
        // The same stored value goes through both ways of gaining one crystal. Each way starts
        // from a reset, so the second does not see a count the first has already put right.
        game->add_item("crystal", 1);
        EXPECT_EQ(count("crystal"), c.after) << c.what << ": picked up";
        game->reset();
        inventory()["crystal"] = c.held;
        ASSERT_TRUE(game->apply_arena_award(award("m_read_" + std::to_string(match++), "", "", "crystal"))) << c.what;
        EXPECT_EQ(count("crystal"), c.after) << c.what << ": awarded";
    }
}

TEST_F(ArenaAwardTest, GearAboveTheBestEraTierIsCappedToThatTier) {
    struct Case {
        const char* what;
        int era;
        std::vector<int> visited;
        const char* weapon;
        const char* armor;
        const char* granted_weapon;
        const char* granted_armor;
    };
    // The cap follows the best tier among the current and the visited eras, and the era number is
    // not the tier: era 3 is tier 1, era 1 is tier 2, era 4 is tier 3 and era 2 is tier 4. So with
    // era 3 visited a laser becomes era1_legendary and exo_armor becomes bronze, while era 2 lets
    // both through.
    const std::vector<Case> cases = {
        {"tier 4 gear at tier 1", 0, {0, 3}, "laser", "exo_armor", "era1_legendary", "bronze"},
        {"prehistoric only", 0, {0}, "plasma_cannon", "tech", "era0_legendary", "leather"},
        {"medieval current era", 1, {0}, "era4_rare", "modern_vest", "era2_legendary", "royal_armor"},
        {"present visited", 0, {0, 4}, "laser", "exo_armor", "era3_legendary", "modern_vest"},
        {"future", 2, {0, 2}, "laser", "exo_armor", "laser", "exo_armor"},
        {"within the tier", 0, {0, 3}, "mace", "bronze", "mace", "bronze"},
    };
    int match = 0;
    for (const Case& c : cases) {
        game->reset();
        game->state["era"] = c.era;
        game->state["visited"] = Variant::array();
        for (int era : c.visited) {
            game->state["visited"].push_back(era);
        }
        ASSERT_TRUE(game->apply_arena_award(award("match_" + std::to_string(++match), c.weapon, c.armor))) << c.what;
        EXPECT_TRUE(holds("weapons", c.granted_weapon)) << c.what << ": " << game->state["weapons"].dump();
        EXPECT_TRUE(holds("armors", c.granted_armor)) << c.what << ": " << game->state["armors"].dump();
        // Where the gear was capped, the replacement must come instead of the named weapon and not
        // in addition to it.
        if (std::string(c.weapon) != c.granted_weapon) {
            EXPECT_FALSE(holds("weapons", c.weapon)) << c.what;
        }
    }
}

TEST_F(ArenaAwardTest, OwnedGearIsNotAddedTwiceAndXpIsNeverNegative) {
    game->state["weapons"] = Variant::array({"sword", "bow"});
    // Everything in this award is already owned, unknown or negative, yet it is still accepted.
    ASSERT_TRUE(game->apply_arena_award(award("boss_dragon", "bow", "explorer", "not_an_item", -50)));
    EXPECT_EQ(game->state["weapons"], Variant::array({"sword", "bow"}));
    EXPECT_EQ(game->state["armors"], Variant::array({"explorer"}));
    // Checked by key, because an entry with a count of 0 would also be wrong here.
    EXPECT_FALSE(inventory().contains("not_an_item"));
    EXPECT_EQ(xp(), 0);
}

TEST_F(ArenaAwardTest, DuringOnlinePlayTheSetAsideSoloStateIsChanged) {
    auto* online = tree.root()->add_new<QNOnline>();
    // Adding the node is enough for the game to find it. The session is then played by setting its
    // fields, without a network connection.
    ASSERT_EQ(game->online.get(), online);
    Variant solo = game->state;
    // With era 3 visited the solo state reaches tier 1, which is why the laser of the award
    // arrives as era1_legendary. The cap has to be worked out from this state and not from the
    // working copy.
    solo["visited"] = Variant::array({0, 3});
    online->saved_state = solo;
    online->in_session = true;
    // The working copy of online play holds the server's profile.
    game->state["weapons"] = Variant::array({"sword"});
    game->state["arena_claims"] = Variant::array();
    const Variant working = game->state;

    ASSERT_TRUE(game->apply_arena_award(award("m_online_rank", "laser", "", "", 300)));
    EXPECT_EQ(game->state, working) << "the online working copy is untouched";
    const Variant& kept = online->saved_state;
    EXPECT_EQ(kept["arena_claims"], Variant::array({"m_online_rank"}));
    // New gear is appended, so the granted weapon is the last entry.
    EXPECT_EQ(kept["weapons"].back(), "era1_legendary");
    EXPECT_EQ(engine::int_field(kept, "xp"), 300);
    EXPECT_TRUE(game->has_save());
    // Saving during a session must write the state that was set aside. Writing the working copy
    // would replace the solo save with the server's profile.
    EXPECT_EQ(saved_state(), kept) << "the save file holds the solo state with the award";

    // The receipt lives in the solo state, so the same award is refused there too.
    EXPECT_FALSE(game->apply_arena_award(award("m_online_rank", "laser", "", "", 300)));
    online->in_session = false;
    // Ends the session by hand: the solo state comes back and brings the receipt with it, so the
    // award stays refused offline as well.
    game->state = online->saved_state;
    EXPECT_FALSE(game->apply_arena_award(award("m_online_rank", "laser", "", "", 300)));
}

TEST_F(ArenaAwardTest, AFailedWriteLeavesTheAwardUnclaimedForRedelivery) {
    // The write can fail early, when the folder cannot be used at all, or late, when the new
    // content is ready but not yet moved into place. Neither may leave a claimed receipt.
    enum class Fault { UnwritableFolder, StoppedBeforeRename };
    for (const Fault fault : {Fault::UnwritableFolder, Fault::StoppedBeforeRename}) {
        const char* what = fault == Fault::UnwritableFolder ? "unwritable folder" : "stopped before the rename";
        game->reset();
        // The first round ends with a saved award. Removing the file lets has_save show what this
        // round wrote; in the first round there is no file yet, and remove accepts that.
        std::filesystem::remove(user_dir.file(Game::SAVE));
        forget_output();
        const Variant reward = award("m_lost_rank", "mace", "bronze", "crystal", 700);
        // Era 3 opens tier 1, so the mace and the bronze armour are granted under their own names
        // and not replaced by the cap.
        game->state["visited"] = Variant::array({0, 3});
        const Variant before = game->state;
        {
            // The per-user folder lies under a plain file, so nothing can be written there.
            testing_env::TempDir blocked;
            // The temporary stream is closed at the end of the statement, so the plain file exists
            // before the path below it is used as the user folder.
            std::ofstream(blocked.path() / "file") << "x";
            // Optional, because only one of the two faults moves the user folder. The variable is
            // put back when the block ends.
            std::optional<testing_env::ScopedEnv> env;
            if (fault == Fault::UnwritableFolder) {
                env.emplace("QUARNEL_USER_DIR", (blocked.path() / "file" / "user").string());
            } else {
                // Returning false stops the write at that step; the earlier steps run as usual.
                game->save_faults.at_step = [](engine::WriteVerifiedStep step) {
                    return step != engine::WriteVerifiedStep::BeforeMove;
                };
            }
            EXPECT_FALSE(game->apply_arena_award(reward)) << what;
            // The hook stays with the game after the block, so it is cleared here. Otherwise the
            // redelivery would fail as well.
            game->save_faults.at_step = nullptr;
        }
        // Checked after the block, with the real user folder in force again, so has_save looks
        // where the redelivery will write.
        EXPECT_EQ(game->state, before) << what << ": nothing of the award is applied";
        EXPECT_TRUE(game->state["arena_claims"].empty()) << what;
        EXPECT_TRUE(notices.empty()) << what;
        EXPECT_EQ(changes, 0) << what;
        EXPECT_FALSE(game->has_save()) << what;

        // The same award is delivered again. A receipt kept from the failed attempt would make
        // this one look like a repeat, and the reward would be lost.
        ASSERT_TRUE(game->apply_arena_award(reward)) << what << ": the redelivery succeeds once the write works";
        EXPECT_EQ(game->state["arena_claims"], Variant::array({"m_lost_rank"})) << what;
        EXPECT_TRUE(holds("weapons", "mace")) << what;
        EXPECT_TRUE(holds("armors", "bronze")) << what;
        // One crystal and 700 XP show that the award counts once over both attempts.
        EXPECT_EQ(count("crystal"), 1) << what;
        EXPECT_EQ(xp(), 700) << what;
        EXPECT_TRUE(game->has_save()) << what;
    }
}

TEST_F(ArenaAwardTest, AFailedWriteDuringOnlinePlayLeavesTheSetAsideStateAlone) {
    auto* online = tree.root()->add_new<QNOnline>();
    // The set-aside state starts as a copy of the current one, and a second copy is kept to
    // compare with after the failure.
    online->saved_state = game->state;
    online->in_session = true;
    const Variant solo = online->saved_state;
    const Variant reward = award("m_lost_online", "bow", "", "", 100);
    {
        testing_env::TempDir blocked;
        std::ofstream(blocked.path() / "file") << "x";
        // The changed folder lasts only until the end of this block, so the second delivery writes
        // to the usual place.
        testing_env::ScopedEnv env("QUARNEL_USER_DIR", (blocked.path() / "file" / "user").string());
        EXPECT_FALSE(game->apply_arena_award(reward));
    }
    EXPECT_EQ(online->saved_state, solo);
    EXPECT_TRUE(game->apply_arena_award(reward));
    // The redelivery puts the receipt into the set-aside state, just as an undisturbed award does
    // during a session.
    EXPECT_EQ(online->saved_state["arena_claims"], Variant::array({"m_lost_online"}));
}

} // namespace
