// The backpack with item use and dropping, the building recipes, the skills academy, the story dialogue and the
// ending, pressed through their buttons in a headless tree with the game's services.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "game/core/localization.h"
#include "game/core/records.h"
#include "game/online/v9_world.h"
#include "game/player/player.h"
#include "game/ui/ui.h"
#include "game/world/world.h"
#include "tests/support/game_tree.h"

using engine::Variant;

namespace {

// Puts a QNUI into the game tree and records what the game reports: the text of each notice and
// how often the changed signal fires. Tests find buttons by caption, press them, then read the
// outcome from game->state, current_menu or the modal's body.
class BackpackScreensTest : public testing_env::GameTreeTest {
protected:
    QNUI* ui = nullptr;
    Localization* loc = nullptr;
    std::vector<std::string> notices;
    int changes = 0;

    void SetUp() override {
        // An ASSERT leaves only the function it stands in, so without this wrapper a failed base
        // set-up would let the lines below run on a half-built tree.
        ASSERT_NO_FATAL_FAILURE(GameTreeTest::SetUp());
        loc = tree.find<Localization>();
        ASSERT_NE(loc, nullptr);
        game->notice.connect([this](const std::string& text, const std::string&) { notices.push_back(text); });
        game->changed.connect([this] { ++changes; });
        ui = tree.root()->add_new<QNUI>();
        game->started = true;
    }

    // Stores the player in the world's player field and also adds it as the world's child. The
    // returned pointer lets a test set and read poison_timer; tests that only need a player to
    // exist ignore it.
    QNPlayer* start_with_player() {
        QNWorld* world = testing_env::add_idle_world(tree);
        world->player = world->add_new<QNPlayer>();
        return world->player.get();
    }
    QNWorld* world() const { return dynamic_cast<QNWorld*>(game->world.get()); }

    // Every node of a kind under node, depth first in child order.
    template <typename T> static void collect(engine::Node* node, std::vector<T*>& out) {
        // The node itself is tested before its children, and a match does not end the descent, so
        // nested nodes are found too. Tests that pair the i-th button with the i-th data row
        // depend on this order.
        if (auto* hit = dynamic_cast<T*>(node)) {
            out.push_back(hit);
        }
        for (const auto& child : node->get_children()) {
            collect(child.get(), out);
        }
    }
    // Returns a snapshot of the open modal's buttons with exactly this source text, in tree order.
    // Search again after a press that reopens a menu instead of keeping the old pointers. A modal
    // has to be open, because collect needs a real node to start from.
    std::vector<engine::Button*> buttons(const std::string& source) const {
        std::vector<engine::Button*> all;
        collect(ui->body.get(), all);
        std::vector<engine::Button*> out;
        std::copy_if(all.begin(), all.end(), std::back_inserter(out),
                     [&](engine::Button* b) { return loc->source_text(b) == source; });
        return out;
    }
    std::vector<std::string> labels() const {
        std::vector<engine::Label*> all;
        collect(ui->body.get(), all);
        std::vector<std::string> out;
        for (engine::Label* l : all) {
            out.push_back(loc->source_text(l));
        }
        return out;
    }
    // The whole text has to match: "× 3" is not found in a label that reads "× 3 • something".
    bool has_label(const std::string& text) const {
        const auto all = labels();
        return std::find(all.begin(), all.end(), text) != all.end();
    }
    // The data's item ids, in order.
    std::vector<std::string> item_ids() const {
        std::vector<std::string> out;
        for (const auto& [id, row] : game->data["items"].items()) {
            out.push_back(id);
        }
        return out;
    }
    // The position of an item's row in the backpack. An unknown id gives the number of items, one
    // past the last row, which the callers' .at() turns into an exception.
    size_t index_of(const std::string& id) const {
        const auto ids = item_ids();
        return static_cast<size_t>(std::find(ids.begin(), ids.end(), id) - ids.begin());
    }
    // Writes a single entry and leaves the rest of the inventory alone, so a test that depends on
    // what else is held first replaces the inventory with an empty object.
    void hold(const std::string& id, int64_t count) { game->state["inventory"][id] = count; }
    int64_t held(const std::string& id) const { return records::held(game->state, id); }
};

TEST_F(BackpackScreensTest, TheBackpackListsEveryItemWithUseAndDropButtons) {
    game->state["inventory"] = Variant::object();
    hold("wood", 3);
    game->state["coins"] = 12;
    game->state["level"] = 3;
    game->state["xp"] = 40;
    ui->show_inventory();
    ASSERT_EQ(ui->current_menu, "inventory");

    const std::vector<engine::Button*> drops = buttons("LASĂ 1");
    ASSERT_EQ(drops.size(), item_ids().size()) << "one row per item of the game data, held or not";
    // Button i is matched with item id i, so this also checks that the rows follow the data's
    // order. Wood is the sole item held, so its button alone may be enabled.
    for (size_t i = 0; i < drops.size(); ++i) {
        EXPECT_EQ(drops[i]->is_disabled(), item_ids()[i] != "wood") << item_ids()[i];
    }
    // The use buttons do not depend on what is held: only wood is in the inventory, and it is not
    // among the usable items, yet all of them are expected.
    const size_t elements = game->data["v7_elements"].size();
    EXPECT_EQ(buttons("FOLOSEȘTE").size(), 5 + elements) << "food, herb, antidote, medkit, flask and the elements";
    EXPECT_TRUE(has_label("× 3"));
    // A row for an element adds the gameplay text from the data after the count, even when none is
    // held.
    EXPECT_TRUE(has_label("× 0 • " + engine::text_field(game->data["v7_elements"]["cristal_mana"], "gameplay")));
    EXPECT_TRUE(has_label("Chrono Coins: 12 • Nivel: 3 • XP: 40"));

    buttons("CONSTRUCȚII ȘI MOBILIER").at(0)->press();
    EXPECT_EQ(ui->current_menu, "crafting");
}

TEST_F(BackpackScreensTest, DroppingTheLastOneDisablesItsButtonAfterTheReopen) {
    start_with_player();
    game->state["inventory"] = Variant::object();
    hold("stone", 1);
    ui->show_inventory();
    const size_t row = index_of("stone");
    ASSERT_FALSE(buttons("LASĂ 1").at(row)->is_disabled());
    // The item keeps its row when its count falls to 0, so the same index still finds its button
    // in the reopened menu.
    buttons("LASĂ 1").at(row)->press();
    EXPECT_EQ(held("stone"), 0);
    EXPECT_EQ(ui->current_menu, "inventory");
    EXPECT_TRUE(buttons("LASĂ 1").at(row)->is_disabled());
}

TEST_F(BackpackScreensTest, UsingAnItemFollowsItsRule) {
    QNPlayer* player = start_with_player();
    const double full = game->max_hp();
    // One use of an item: the state before it, then what must follow. An empty notice means that
    // none may appear. The result is true only where a medkit was spent; a herb or an antidote
    // returns false even when it worked.
    struct Case {
        const char* name;
        const char* item;
        int64_t count;
        double hp;
        bool result;
        int64_t left;
        double hp_after;
        const char* notice;
        bool cures;
    };
    // Healing stops at the maximum: a medkit takes 10 to 90, but full - 5 only to full. At full
    // health the medkit is refused and both stay in the bag, while a herb is used up at full - 1.
    // Only the herb and the antidote cure poison.
    const Case cases[] = {
        {"a first-aid kit at full health", "medkit", 2, full, false, 2, full, "", false},
        {"a first-aid kit heals 80", "medkit", 2, 10.0, true, 1, 90.0, "", false},
        {"a first-aid kit up to the maximum", "medkit", 1, full - 5.0, true, 0, full, "", false},
        {"a first-aid kit not held", "medkit", 0, 10.0, false, 0, 10.0, "", false},
        {"an antidote not held", "antidote", 0, 10.0, false, 0, 10.0, "Nu ai acest obiect.", false},
        {"a herb heals 25", "herb", 2, 10.0, false, 1, 35.0, "Otrava a fost neutralizată.", true},
        {"an antidote heals 10", "antidote", 1, 10.0, false, 0, 20.0, "Otrava a fost neutralizată.", true},
        {"a herb near the maximum", "herb", 1, full - 1.0, false, 0, full, "Otrava a fost neutralizată.", true},
    };
    for (const Case& c : cases) {
        // The cases share one game and one player, so each input and both recorders are set again;
        // otherwise a notice or a change from the previous case would count for this one.
        hold(c.item, c.count);
        game->state["hp"] = c.hp;
        player->poison_timer = 4.0f;
        notices.clear();
        changes = 0;
        EXPECT_EQ(ui->use_item(c.item), c.result) << c.name;
        EXPECT_EQ(held(c.item), c.left) << c.name;
        EXPECT_DOUBLE_EQ(engine::float_field(game->state, "hp"), c.hp_after) << c.name;
        EXPECT_EQ(notices.empty() ? "" : notices.back(), c.notice) << c.name;
        // The loop steps no frame, so an untouched timer still holds exactly 4 and can be compared
        // without a tolerance.
        EXPECT_EQ(player->poison_timer, c.cures ? 0.0f : 4.0f) << c.name;
        // The changed signal is expected exactly when something changed. A medkit at full health
        // leaves hp as it was and cures nothing, so it must stay silent.
        EXPECT_EQ(changes > 0, c.hp_after != c.hp || c.cures) << c.name;
    }
}

TEST_F(BackpackScreensTest, FoodAndFlasksGoToTheirOwnRules) {
    start_with_player();
    hold("food", 1);
    // Starts low so that there is room to rise. The checks ask only that the value grew, not by
    // how much, so the amounts can be tuned without touching this test.
    game->state["hp"] = 10.0;
    ui->use_item("food");
    EXPECT_EQ(held("food"), 0);
    EXPECT_GT(engine::float_field(game->state, "hp"), 10.0);
    hold("mana_flask", 1);
    game->state["mana"] = 20.0;
    ui->use_item("mana_flask");
    EXPECT_EQ(held("mana_flask"), 0);
    EXPECT_GT(engine::float_field(game->state, "mana"), 20.0);
}

TEST_F(BackpackScreensTest, OnlineTheHealingItemsChangeNothingAndSaySoTheServerDecides) {
    QNPlayer* player = start_with_player();
    ASSERT_NO_FATAL_FAILURE(go_online());
    for (const char* item : {"medkit", "herb", "antidote"}) {
        // Two held, low health and running poison are conditions under which each of these items
        // works offline, so a refusal here can come only from being online.
        hold(item, 2);
        game->state["hp"] = 10.0;
        player->poison_timer = 4.0f;
        notices.clear();
        EXPECT_FALSE(ui->use_item(item)) << item;
        EXPECT_EQ(held(item), 2) << item;
        EXPECT_DOUBLE_EQ(engine::float_field(game->state, "hp"), 10.0) << item;
        EXPECT_EQ(player->poison_timer, 4.0f) << item;
        ASSERT_FALSE(notices.empty()) << item;
        EXPECT_EQ(notices.back(), "Resursele online se consumă prin acțiuni confirmate de server.") << item;
    }
}

TEST_F(BackpackScreensTest, RecipesOfOtherErasAreAbsentAndUnaffordableOnesStayPlain) {
    QNWorld* world = testing_env::add_idle_world(tree);
    game->state["era"] = 0;
    // Eight wood and nothing else, so that at least one recipe of this era is out of reach; the
    // count in plain confirms it below.
    game->state["inventory"] = Variant{{"wood", 8}};
    ui->show_crafting();
    ASSERT_EQ(ui->current_menu, "crafting");
    const Variant& recipes = game->data["recipes"];
    // Compares with 0 because the era was set to 0 above; the two have to change together.
    auto of_era = [](const Variant& recipe) {
        const Variant& list = recipe["eras"];
        return std::find(list.begin(), list.end(), Variant(0)) != list.end();
    };
    // Holds positions in the full recipe list, not rows on the screen. If recipes 0, 2 and 5
    // belonged to this era, the second button would have to select recipe 2, not 1.
    std::vector<size_t> here;
    for (size_t i = 0; i < recipes.size(); ++i) {
        if (of_era(recipes[i])) {
            here.push_back(i);
        } else {
            EXPECT_FALSE(has_label(engine::text_field(recipes[i], "name"))) << recipes[i]["id"];
        }
    }
    // Guards the loop above: if every recipe belonged to this era, its check for absent names
    // would never run.
    ASSERT_LT(here.size(), recipes.size()) << "the data holds recipes of other eras";
    const std::vector<engine::Button*> choose = buttons("ALEGE");
    ASSERT_EQ(choose.size(), here.size());
    int plain = 0;
    for (size_t i = 0; i < here.size(); ++i) {
        const bool affordable = game->can_pay(game->cost(recipes[here[i]]));
        plain += affordable ? 0 : 1;
        // An unaffordable recipe only loses its primary look. Its button stays enabled, so it can
        // still be chosen.
        EXPECT_EQ(engine::to_bool(choose[i]->get_meta("primary")), affordable) << recipes[here[i]]["id"];
        EXPECT_FALSE(choose[i]->is_disabled());
    }
    EXPECT_GT(plain, 0) << "some recipe is beyond 8 wood";

    // The second recipe of the era: the menu closes, that recipe is selected and building begins.
    choose.at(1)->press();
    EXPECT_EQ(ui->current_menu, "");
    EXPECT_TRUE(world->building);
    EXPECT_EQ(world->recipe_index, static_cast<int>(here[1]));
}

// Replaces the game's skills with three made-up ones, one for each state a row can show: open,
// learned and not enabled. The tests therefore do not depend on the real skill list.
class SkillsScreenTest : public BackpackScreensTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(BackpackScreensTest::SetUp());
        // The first two rows leave out "enabled" and still count as enabled; only an explicit
        // false shuts a skill off. The third also has no "tree", so the screen has to cope with a
        // missing one.
        game->data["skills"] = Variant::array({
            Variant{{"id", "damage"}, {"name", "Forță"}, {"description", "+10"}, {"tree", "Războiului"}},
            Variant{{"id", "parry"}, {"name", "Paradă"}, {"description", "0,4 s"}, {"tree", "Războiului"}},
            Variant{{"id", "astral"}, {"name", "Astral"}, {"description", "?"}, {"enabled", false}},
        });
        game->state["skills"] = Variant::array({"parry"});
    }
    // Groups the buttons by caption, not by place on the screen. With one skill in each state the
    // order is damage, parry, astral, which is the order of Case::disabled.
    std::vector<engine::Button*> unlocks() const {
        std::vector<engine::Button*> out;
        for (const char* caption : {"DEBLOCHEAZĂ • 1 PUNCT", "ACTIVĂ ✓", "V20+ • INDISPONIBIL"}) {
            for (engine::Button* b : buttons(caption)) {
                out.push_back(b);
            }
        }
        return out;
    }
};

TEST_F(SkillsScreenTest, EachSkillShowsItsStateAndUnlocksWithAPoint) {
    struct Case {
        const char* name;
        int64_t points;
        std::vector<bool> disabled; // open, learned, not enabled
    };
    for (const Case& c :
         {Case{"with a point", 1, {false, true, true}}, Case{"without points", 0, {true, true, true}}}) {
        game->state["points"] = c.points;
        ui->show_skills();
        ASSERT_EQ(ui->current_menu, "skills") << c.name;
        ASSERT_TRUE(ui->modal->has_meta("v61_skills"));
        const auto all = unlocks();
        ASSERT_EQ(all.size(), 3u) << c.name;
        for (size_t i = 0; i < all.size(); ++i) {
            EXPECT_EQ(all[i]->is_disabled(), c.disabled[i]) << c.name << " " << i;
        }
        // Holds in both rounds: without points the open skill's button is disabled but keeps its
        // primary look.
        EXPECT_TRUE(engine::to_bool(all[0]->get_meta("primary")));
        EXPECT_FALSE(engine::to_bool(all[1]->get_meta("primary")));
        EXPECT_TRUE(has_label("Nivel 1 / 1 • 0,4 s"));
        EXPECT_TRUE(has_label("Nivel 0 / 1 • +10"));
    }
    // The last round left 0 points and a screen built for them, so both the points and the screen
    // have to be renewed before the press.
    game->state["points"] = 1;
    ui->show_skills();
    buttons("DEBLOCHEAZĂ • 1 PUNCT").at(0)->press();
    // The new skill is appended after the one already learned.
    EXPECT_EQ(game->state["skills"], Variant::array({"parry", "damage"}));
    EXPECT_EQ(ui->current_menu, "skills");
    EXPECT_EQ(buttons("ACTIVĂ ✓").size(), 2u) << "the screen reopens with the new skill";
    EXPECT_TRUE(buttons("DEBLOCHEAZĂ • 1 PUNCT").empty());

    buttons("ABILITĂȚI LEGENDARE").at(0)->press();
    EXPECT_EQ(ui->current_menu, "v8_abilities");
}

TEST_F(SkillsScreenTest, OnlineAPendingRequestDisablesEveryUnlockAndTheReplyRebuilds) {
    ASSERT_NO_FATAL_FAILURE(go_online());
    auto* ledger = tree.find<V9World>();
    // With points to spend, only the waiting request can be what disables the open skill's button.
    game->state["points"] = 3;
    ledger->pending = Variant{{"seq", 7}, {"kind", "v61_skill"}, {"data", Variant::object()}};
    ui->show_skills();
    for (engine::Button* b : unlocks()) {
        EXPECT_TRUE(b->is_disabled());
    }
    // Cleared before the signal, since the rebuild it sets off would otherwise still find a
    // request waiting and keep the button disabled.
    ledger->pending = Variant();
    ledger->operation_finished.emit(7, true, "");
    ASSERT_EQ(ui->current_menu, "skills");
    EXPECT_FALSE(unlocks().at(0)->is_disabled()) << "the reply rebuilt the screen";

    ui->clear_modal();
    ledger->operation_finished.emit(8, true, "");
    EXPECT_EQ(ui->current_menu, "") << "a reply reopens nothing once the screen is closed";
    // Opened twice on purpose: a listener left over from either opening would bring the skills
    // screen back over the pause menu when the reply arrives.
    ui->show_skills();
    ui->show_skills();
    ui->clear_modal();
    ui->show_pause();
    ledger->operation_finished.emit(9, true, "");
    EXPECT_EQ(ui->current_menu, "pause") << "another menu stays";
}

TEST_F(BackpackScreensTest, TheDialogueAndTheEndingCloseWithTheirButtons) {
    ui->dialogue("Ana", "Bună, călătorule.");
    EXPECT_EQ(ui->current_menu, "dialogue");
    EXPECT_TRUE(has_label("Bună, călătorule."));
    buttons("CONTINUĂ AVENTURA").at(0)->press();
    EXPECT_EQ(ui->current_menu, "");

    ui->show_ending();
    EXPECT_EQ(ui->current_menu, "ending");
    EXPECT_TRUE(has_label("ERROR: TEMPORAL INSTABILITY INCREASING"));
    // Saving leaves the ending open, as the next press finds its button in the same menu.
    buttons("SALVEAZĂ PROGRESUL").at(0)->press();
    EXPECT_TRUE(game->has_save());
    buttons("CONTINUĂ EXPLORAREA").at(0)->press();
    EXPECT_EQ(ui->current_menu, "");

    ui->show_shop();
    EXPECT_EQ(ui->current_menu, "v8_market");
}

} // namespace
