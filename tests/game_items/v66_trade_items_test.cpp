// Trade item cards: what a card says of gear, weapons and resources for the offering account, the cards of an
// offer, and the rows that draw them (headless).
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/scene_tree.h"
#include "engine/ui/box_container.h"
#include "engine/ui/label.h"
#include "game/core/game.h"
#include "game/items/v15_equipment.h"
#include "game/items/v38_items.h"
#include "game/items/v66_trade_items.h"
#include "game/root/singletons.h"
#include "game/ui/item_preview.h"
#include "game/ui/ui.h"
#include "tests/support/test_env.h"

using engine::Variant;
namespace T = QNV66TradeItems;

namespace {

class TradeItemsTest : public ::testing::Test {
protected:
    testing_env::UserDir user_dir;
    engine::SceneTree tree;
    Game* game = nullptr;
    const std::string armour = std::string(QNV38Items::ARMOR);
    Variant account;

    void SetUp() override {
        game = tree.add_autoload(std::make_unique<Game>(singletons::game_hooks()));
        account = Variant{{"gear", {{armour, 2}, {"gear_v61_60_helmet", 0}}},
                          {"weapons", {"dragon_sword"}},
                          {"inventory", {{"metal", 40}}},
                          {"quest_items", {{"v27_relic", true}}}};
    }

    static std::string printed(const char* pattern, double value) {
        char text[64];
        std::snprintf(text, sizeof text, pattern, value);
        return text;
    }
};

TEST_F(TradeItemsTest, ACardDescribesItsItemForTheOfferingAccount) {
    const Variant gear = T::describe(account, "gear:" + armour);
    EXPECT_EQ(gear["kind"], "gear");
    EXPECT_EQ(gear["item"], armour);
    EXPECT_EQ(gear["name"], "Temporal Armor • Riftbound");
    EXPECT_EQ(gear["upgrade"], 2);
    EXPECT_DOUBLE_EQ(gear["armor"].get<double>(), 100.0 * QNV15Equipment::protection(armour, 2));
    EXPECT_GT(gear["armor"].get<double>(), 100.0 * QNV15Equipment::protection(armour, 0));
    EXPECT_EQ(gear["rarity"], "Epic");
    EXPECT_EQ(gear["level"], 1);
    EXPECT_EQ(gear["tradeable"], true);
    EXPECT_EQ(gear["value_label"], "reference");

    const Variant weapon = T::describe(account, "weapon:dragon_sword");
    const Variant& row = game->data["weapons"]["dragon_sword"];
    EXPECT_EQ(weapon["kind"], "weapon");
    EXPECT_EQ(weapon["rarity"], "Legendary");
    EXPECT_DOUBLE_EQ(weapon["damage"].get<double>(), engine::float_field(row, "damage"));
    EXPECT_EQ(weapon["armor"], 0.0);
    EXPECT_EQ(weapon["upgrade"], 0);

    struct Case {
        const char* name;
        std::string identifier;
        int64_t qty;
        const char* kind;
        int64_t level;
        bool tradeable;
        int64_t card_qty;
    };
    const std::vector<Case> cases{
        {"a resource", "metal", 30, "resource", 1, true, 30},
        {"an astral piece", "gear:gear_v61_60_helmet", 1, "gear", 60, false, 1},
        {"an astral blade", "weapon:v61_astral_blade_70", 1, "weapon", 70, false, 1},
        {"a quest item", "v27_relic", 1, "resource", 1, false, 1},
        {"a negative quantity", "metal", -4, "resource", 1, true, 0},
    };
    for (const Case& c : cases) {
        const Variant card = T::describe(account, c.identifier, c.qty);
        EXPECT_EQ(card["kind"], c.kind) << c.name;
        EXPECT_EQ(card["level"], c.level) << c.name;
        EXPECT_EQ(card["tradeable"], c.tradeable) << c.name;
        EXPECT_EQ(card["qty"], c.card_qty) << c.name;
        EXPECT_EQ(card["id"], c.identifier) << c.name;
    }

    const Variant offer{{"items", {{"gear:" + armour, 1}, {"metal", 12}, {"weapon:dragon_sword", "x"}}}};
    const Variant cards = T::cards(account, offer);
    ASSERT_EQ(cards.size(), 3u);
    EXPECT_EQ(cards[0]["item"], armour);
    EXPECT_EQ(cards[1]["qty"], 12);
    EXPECT_EQ(cards[2]["qty"], 0) << "an unreadable quantity offers none";
    EXPECT_TRUE(T::cards(account, Variant{{"items", Variant::array({"metal"})}}).empty());
}

TEST_F(TradeItemsTest, TwoCardsDrawTheirPreviewsAndLines) {
    auto* parent = tree.root()->add_new<engine::VBoxContainer>();
    Variant cards = Variant::array({T::describe(account, "gear:" + armour), T::describe(account, "v27_relic", 3)});
    cards[1]["value"] = 120;
    T::show(parent, cards);

    std::vector<engine::HBoxContainer*> rows;
    for (const auto& child : parent->get_children()) {
        if (auto* row = dynamic_cast<engine::HBoxContainer*>(child.get())) {
            rows.push_back(row);
        }
    }
    ASSERT_EQ(rows.size(), 2u);
    const double armor = cards[0]["armor"].get<double>();
    const std::vector<std::vector<std::string>> expected{
        {"1 × Temporal Armor • Riftbound", "Epic • Level 1 • +2",
         printed("Armor %.1f%%", armor) + " • Tradeable: YES • Value: negotiated"},
        {"3 × v27_relic", "Common • Level 1 • +0", "Bound • Tradeable: NO • Reference 120 Coins"},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(rows[i]->get_custom_minimum_size().y, T::ROW_HEIGHT);
        auto* preview = rows[i]->find_child_of_type<QNItemPreview>();
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(preview->asset_id, cards[i]["item"]);
        EXPECT_FALSE(preview->live) << "no animation";
        EXPECT_FALSE(preview->show_weapon);
        EXPECT_FALSE(preview->interactive);
        EXPECT_EQ(preview->mouse_filter, engine::MouseFilter::Ignore) << "the pointer passes by";
        EXPECT_EQ(preview->get_meta("v67_upgrade"), cards[i]["upgrade"]);
        EXPECT_EQ(preview->get_custom_minimum_size().x, T::PREVIEW_WIDTH);
        std::vector<std::string> lines;
        std::vector<engine::Color> colours;
        auto* column = rows[i]->find_child_of_type<engine::VBoxContainer>();
        ASSERT_NE(column, nullptr);
        for (const auto& child : column->get_children()) {
            if (auto* label = dynamic_cast<engine::Label*>(child.get())) {
                lines.push_back(label->get_text());
                colours.push_back(label->get_theme_color("font_color"));
            }
        }
        EXPECT_EQ(lines, expected[i]);
        ASSERT_EQ(colours.size(), 3u);
        EXPECT_EQ(colours[0], QNUI::ACCENT);
        EXPECT_EQ(colours[1], QNUI::GOLD);
        EXPECT_EQ(colours[2], QNUI::MUTED);
    }

    auto* empty = tree.root()->add_new<engine::VBoxContainer>();
    T::show(empty, Variant::array());
    ASSERT_EQ(empty->get_child_count(), 1u);
    auto* dash = dynamic_cast<engine::Label*>(empty->get_child(0));
    ASSERT_NE(dash, nullptr);
    EXPECT_EQ(dash->get_text(), "—");
}

TEST_F(TradeItemsTest, TheFactsLineNamesOnlyWhatACardHas) {
    struct Case {
        const char* name;
        Variant card;
        std::string line;
    };
    const std::vector<Case> cases{
        {"nothing", {{"tradeable", true}, {"value", 0}}, "Tradeable: YES • Value: negotiated"},
        {"every figure",
         {{"damage", 44.0},
          {"armor", 12.25},
          {"power", 3.0},
          {"critical", 5.0},
          {"speed_bonus", 7.5},
          {"tradeable", false},
          {"value", 900}},
         "Damage 44.0 • Armor 12.2% • Power 3.0 • Critical +5.0% • Speed +7.5% • Bound • Tradeable: NO • "
         "Reference 900 Coins"},
    };
    for (const Case& c : cases) {
        auto* parent = tree.root()->add_new<engine::VBoxContainer>();
        T::show(parent, Variant::array({c.card}));
        auto* column = parent->find_child_of_type<engine::VBoxContainer>();
        ASSERT_NE(column, nullptr) << c.name;
        auto* facts = dynamic_cast<engine::Label*>(column->get_child(2));
        ASSERT_NE(facts, nullptr) << c.name;
        EXPECT_EQ(facts->get_text(), c.line) << c.name;
    }
}

} // namespace
