// Consumables on a server account: boosters, potions and the repair kit, their refusals (which never take
// the item), the booster multiplier on the tree's clock, the item rows and the level message.
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "addons/network/v7_network.h"
#include "engine/core/clock.h"
#include "engine/core/scene_tree.h"
#include "game/core/game.h"
#include "game/core/localization.h"
#include "game/items/v68_consumables.h"
#include "game/online/v9_world.h"
#include "game/root/singletons.h"
#include "tests/support/test_env.h"

using engine::Variant;
namespace C = QNV68Consumables;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr int PEER = 7;
const std::string IDENTITY(64, 'a');
const std::string OTHER(64, 'b');

// A server tree with the network table, the shared world and the translator; the player stands at the origin.
class ConsumablesTest : public ::testing::Test {
protected:
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
    engine::SceneTree tree{engine::SceneTreeOptions{{}, true, clock}};
    V7Network* network = nullptr;
    V9World* world = nullptr;
    Localization* localization = nullptr;
    Variant account = Variant{{"hp", 100}, {"mana", 100}, {"inventory", Variant::object()}};

    void SetUp() override {
        localization = tree.add_autoload(std::make_unique<Localization>());
        world = tree.add_autoload(std::make_unique<V9World>());
        network = tree.add_autoload(std::make_unique<V7Network>());
        world->peer_accounts[PEER] = IDENTITY;
        network->players[PEER] = Variant{{"position", Variant::array({0.0, 0.0, 0.0})}, {"mana", 100}};
    }

    void hold(const std::string& id, int64_t count) { account["inventory"][id] = count; }
    int64_t held(const std::string& id) const { return engine::int_field(account["inventory"], id, -1); }
    std::string use(const std::string& id) { return C::use(account, id, PEER); }

    void build(const std::string& uid, const std::string& owner, Variant pos, Variant hp) {
        Variant row{{"owner", owner}, {"pos", std::move(pos)}};
        if (!hp.is_null()) {
            row["hp"] = std::move(hp);
        }
        world->structures[uid] = row;
    }
    double hp_of(const std::string& uid) const { return engine::float_field(world->structures[uid], "hp", -1); }
};

} // namespace

TEST_F(ConsumablesTest, NothingHeldIsUnavailable) {
    const std::vector<Variant> counts = {Variant(0),   Variant(-2),    Variant("3"),
                                         Variant(NaN), Variant(1e300), Variant(Variant::array({1}))};
    for (const Variant& count : counts) {
        account["inventory"]["health_potion"] = count;
        account["hp"] = 10;
        EXPECT_EQ(use("health_potion"), "Item unavailable.") << count.dump();
        // NaN equals nothing, so the values are compared as written.
        EXPECT_EQ(account["inventory"]["health_potion"].dump(), count.dump());
        EXPECT_EQ(engine::int_field(account, "hp"), 10);
    }
    account["inventory"].erase("health_potion");
    EXPECT_EQ(use("health_potion"), "Item unavailable.");
    EXPECT_EQ(use("rare_material"), "Item unavailable.");

    Variant no_bag{{"hp", 10}, {"inventory", Variant::array({"health_potion"})}};
    EXPECT_EQ(C::use(no_bag, "health_potion", PEER), "Item unavailable.");
    Variant nothing;
    EXPECT_EQ(C::use(nothing, "health_potion", PEER), "Item unavailable.");
}

TEST_F(ConsumablesTest, BoostersOfOneKindDoNotStack) {
    hold("xp_booster_small", 1);
    hold("xp_booster_medium", 1);
    hold("resource_booster", 2);
    const double t = clock->unix_time();

    ASSERT_EQ(use("xp_booster_small"), "");
    EXPECT_EQ(held("xp_booster_small"), 0);
    EXPECT_EQ(use("xp_booster_medium"), "This booster is already active.");
    EXPECT_EQ(held("xp_booster_medium"), 1);
    EXPECT_DOUBLE_EQ(engine::float_field(account["v68_boosters"]["xp"], "value"), 0.25);

    ASSERT_EQ(use("resource_booster"), "");
    EXPECT_EQ(held("resource_booster"), 1);
    const Variant& resource = account["v68_boosters"]["resource"];
    EXPECT_DOUBLE_EQ(engine::float_field(resource, "value"), 0.25);
    EXPECT_DOUBLE_EQ(engine::float_field(resource, "until"), t + 3600.0);
    EXPECT_DOUBLE_EQ(C::multiplier(account, "xp"), 1.25);
    EXPECT_DOUBLE_EQ(C::multiplier(account, "resource"), 1.25);
    EXPECT_EQ(use("resource_booster"), "This booster is already active.");
    EXPECT_EQ(held("resource_booster"), 1);

    // Once the small one has ended, the medium one replaces it.
    clock->advance_seconds(1800.0);
    EXPECT_DOUBLE_EQ(C::multiplier(account, "xp"), 1.0);
    ASSERT_EQ(use("xp_booster_medium"), "");
    EXPECT_EQ(held("xp_booster_medium"), 0);
    const Variant& xp = account["v68_boosters"]["xp"];
    EXPECT_DOUBLE_EQ(engine::float_field(xp, "value"), 0.5);
    EXPECT_DOUBLE_EQ(engine::float_field(xp, "until"), t + 1800.0 + 3600.0);
    EXPECT_DOUBLE_EQ(C::multiplier(account, "xp"), 1.5);
}

TEST_F(ConsumablesTest, AMalformedBoosterRecordIsReplaced) {
    hold("xp_booster_small", 1);
    account["v68_boosters"] = Variant::array({1, 2});
    ASSERT_EQ(use("xp_booster_small"), "");
    EXPECT_DOUBLE_EQ(C::multiplier(account, "xp"), 1.25);

    hold("xp_booster_medium", 1);
    account["v68_boosters"] = Variant{{"xp", Variant{{"value", 0.25}, {"until", NaN}}}};
    EXPECT_EQ(use("xp_booster_medium"), "");
}

TEST_F(ConsumablesTest, HealthPotionFillsToAHundred) {
    struct Case {
        Variant hp;
        std::string reply;
        double after;
    };
    const std::vector<Case> cases = {
        {Variant(70), "", 100.0},
        {Variant(20), "", 70.0},
        {Variant(0), "", 50.0},
        {Variant(100), "Health is full.", 100.0},
        {Variant(140), "Health is full.", 140.0},
    };
    for (const Case& c : cases) {
        hold("health_potion", 2);
        account["hp"] = c.hp;
        EXPECT_EQ(use("health_potion"), c.reply) << c.hp.dump();
        EXPECT_DOUBLE_EQ(engine::float_field(account, "hp"), c.after) << c.hp.dump();
        EXPECT_EQ(held("health_potion"), c.reply.empty() ? 1 : 2) << c.hp.dump();
    }
}

TEST_F(ConsumablesTest, ManaPotionFillsTheLiveRowAndTheAccount) {
    hold("mana_potion", 2);
    network->players[PEER]["mana"] = 30;
    account["mana"] = 30;
    ASSERT_EQ(use("mana_potion"), "");
    EXPECT_DOUBLE_EQ(engine::float_field(network->players[PEER], "mana"), 80.0);
    EXPECT_DOUBLE_EQ(engine::float_field(account, "mana"), 80.0);
    EXPECT_EQ(held("mana_potion"), 1);

    // The live row decides, not the account's copy.
    account["mana"] = 10;
    network->players[PEER]["mana"] = 100;
    EXPECT_EQ(use("mana_potion"), "Mana is full.");
    network->players[PEER].erase("mana");
    EXPECT_EQ(use("mana_potion"), "Mana is full.");
    network->players.erase(PEER);
    EXPECT_EQ(use("mana_potion"), "Mana is full.");
    EXPECT_EQ(held("mana_potion"), 1);
    EXPECT_EQ(engine::int_field(account, "mana"), 10);
}

TEST_F(ConsumablesTest, RepairKitReachesOnlyCloseOwnDamagedConstructions) {
    hold("repair_kit", 3);
    build("wall", IDENTITY, Variant::array({5.0, 0.0, 0.0}), 120);
    EXPECT_EQ(use("repair_kit"), "Approach your damaged construction to use the Repair Kit.");
    EXPECT_DOUBLE_EQ(hp_of("wall"), 120.0);
    EXPECT_EQ(held("repair_kit"), 3);

    world->structures["wall"]["pos"] = Variant::array({0.0, 4.9, 0.0});
    ASSERT_EQ(use("repair_kit"), "");
    EXPECT_DOUBLE_EQ(hp_of("wall"), 300.0);
    EXPECT_EQ(held("repair_kit"), 2);

    // Whole now: nothing left to repair.
    EXPECT_EQ(use("repair_kit"), "Approach your damaged construction to use the Repair Kit.");
    EXPECT_EQ(held("repair_kit"), 2);
}

TEST_F(ConsumablesTest, RepairKitNeverTouchesAnotherPlayersConstruction) {
    hold("repair_kit", 1);
    build("theirs", OTHER, Variant::array({1.0, 0.0, 0.0}), 10);
    build("whole", IDENTITY, Variant::array({1.0, 0.0, 0.0}), Variant());
    build("broken_pos", IDENTITY, Variant::array({NaN, 0.0, 0.0}), 10);
    build("no_pos", IDENTITY, Variant("here"), 10);
    build("odd_hp", IDENTITY, Variant::array({1.0, 0.0, 0.0}), NaN);
    EXPECT_EQ(use("repair_kit"), "Approach your damaged construction to use the Repair Kit.");
    EXPECT_DOUBLE_EQ(hp_of("theirs"), 10.0);
    EXPECT_EQ(held("repair_kit"), 1);
}

TEST_F(ConsumablesTest, RepairKitPicksTheNearest) {
    hold("repair_kit", 1);
    network->players[PEER]["position"] = Variant::array({10.0, 0.0, 10.0});
    build("far", IDENTITY, Variant::array({13.0, 0.0, 10.0}), 50);
    build("near", IDENTITY, Variant::array({11.0, 0.0, 11.0}), 250);
    ASSERT_EQ(use("repair_kit"), "");
    EXPECT_DOUBLE_EQ(hp_of("near"), 300.0);
    EXPECT_DOUBLE_EQ(hp_of("far"), 50.0);
}

TEST_F(ConsumablesTest, RepairKitNeedsASignedInPeerWithALivePosition) {
    hold("repair_kit", 1);
    build("wall", IDENTITY, Variant::array({1.0, 0.0, 0.0}), 10);
    network->players[PEER]["position"] = Variant::array({NaN, 0.0, 0.0});
    EXPECT_EQ(use("repair_kit"), "Approach your damaged construction to use the Repair Kit.");
    network->players[PEER]["position"] = Variant::array({0.0, 0.0, 0.0});
    world->peer_accounts.erase(PEER);
    EXPECT_EQ(use("repair_kit"), "Approach your damaged construction to use the Repair Kit.");
    EXPECT_DOUBLE_EQ(hp_of("wall"), 10.0);
    EXPECT_EQ(held("repair_kit"), 1);
}

TEST_F(ConsumablesTest, MaterialsAndUnknownIdsAreNoConsumables) {
    for (const char* id : {"rare_material", "wood", "sword", ""}) {
        hold(id, 4);
        EXPECT_EQ(use(id), "Invalid consumable.") << id;
        EXPECT_EQ(held(id), 4) << id;
    }
}

TEST_F(ConsumablesTest, MultiplierReadsOnlyARunningWellFormedBooster) {
    const double t = clock->unix_time();
    struct Case {
        Variant boosters;
        double expected;
    };
    const std::vector<Case> cases = {
        {Variant(), 1.0},
        {Variant::array(), 1.0},
        {Variant{{"xp", Variant{{"value", 0.5}, {"until", t + 1.0}}}}, 1.5},
        {Variant{{"xp", Variant{{"value", 0.5}, {"until", t}}}}, 1.0},
        {Variant{{"xp", Variant{{"value", NaN}, {"until", t + 1.0}}}}, 1.0},
        {Variant{{"xp", Variant{{"value", 0.5}, {"until", NaN}}}}, 1.0},
        {Variant{{"xp", Variant{{"value", 0.5}, {"until", "later"}}}}, 1.0},
        {Variant{{"xp", Variant{{"value", -2.0}, {"until", t + 1.0}}}}, 1.0},
        {Variant{{"xp", 0.5}}, 1.0},
        {Variant{{"resource", Variant{{"value", 0.5}, {"until", t + 1.0}}}}, 1.0},
    };
    for (const Case& c : cases) {
        Variant record{{"v68_boosters", c.boosters}};
        EXPECT_DOUBLE_EQ(C::multiplier(record, "xp"), c.expected) << c.boosters.dump();
    }
    const Variant huge{{"v68_boosters", Variant{{"xp", Variant{{"value", 1e308}, {"until", 1e300}}}}}};
    EXPECT_TRUE(std::isfinite(C::multiplier(huge, "xp")));
    // The solo state never holds boosters.
    EXPECT_DOUBLE_EQ(C::multiplier(Variant{{"xp", 10}}, "xp"), 1.0);
}

TEST_F(ConsumablesTest, LevelMessageFollowsTheLanguage) {
    struct Case {
        const char* locale;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"ro", "Nivel 40 necesar"},  {"en", "Level 40 required"},     {"es", "Nivel 40 requerido"},
        {"fr", "Niveau 40 requis"},  {"de", "Stufe 40 erforderlich"}, {"ru", "Требуется уровень 40"},
        {"it", "Level 40 required"}, {"", "Level 40 required"},
    };
    for (const Case& c : cases) {
        localization->locale = c.locale;
        EXPECT_EQ(C::level_message(40), c.message) << c.locale;
    }
    localization->locale = "de";
    EXPECT_EQ(C::text("level"), "Stufe %d erforderlich");
}

TEST(V68Install, AddsTheSevenItemsBesideTheOthers) {
    Variant data{{"items", Variant{{"wood", "Wood"}}}, {"weapons", Variant::object()}};
    C::install(data);
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"rare_material", "Rare Material"},
        {"health_potion", "Health Potion"},
        {"mana_potion", "Mana Potion"},
        {"repair_kit", "Repair Kit"},
        {"xp_booster_small", "XP Booster +25% / 30 min"},
        {"xp_booster_medium", "XP Booster +50% / 60 min"},
        {"resource_booster", "Resource Booster +25% / 60 min"},
    };
    EXPECT_EQ(data["items"].size(), rows.size() + 1);
    EXPECT_EQ(engine::text_field(data["items"], "wood"), "Wood");
    for (const auto& [id, name] : rows) {
        EXPECT_EQ(engine::text_field(data["items"], id), name) << id;
    }
    Variant empty;
    C::install(empty);
    EXPECT_EQ(empty["items"].size(), rows.size());
}

TEST(V68Install, TheGameInstallsThemAtStart) {
    testing_env::UserDir user_dir;
    engine::SceneTree tree;
    singletons::add_all(tree);
    const Game* game = tree.find<Game>();
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(game->data_error.empty()) << game->data_error;
    EXPECT_EQ(engine::text_field(game->data["items"], "repair_kit"), "Repair Kit");
    EXPECT_EQ(engine::text_field(game->data["items"], "xp_booster_medium"), "XP Booster +50% / 60 min");
}
