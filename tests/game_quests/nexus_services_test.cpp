// The Nexus services: Lyra's crystal quest, the marketplace and the personal storage, as rules on a record and
// as the modals a solo player uses.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/spin_box.h"
#include "game/core/localization.h"
#include "game/core/records.h"
#include "game/online/v9_world.h"
#include "game/player/player.h"
#include "game/quests/v32_quest_objects.h"
#include "game/scenery/v32_nexus.h"
#include "game/ui/ui.h"
#include "game/world/world.h"
#include "tests/support/game_tree.h"

using engine::Variant;
using Q = QNV32QuestObjects;

namespace {

// Stamps the map key that nexus_apply looks for. A record without it is turned away with "Revino
// în Temporal Nexus." even when step and place are right, as the away record in
// TheThreeStepsPayOnceAndOnlyInTheNexus shows.
Variant at_nexus(Variant s = Variant::object()) {
    s["v32_map"] = "nexus";
    return s;
}

int64_t coins(const Variant& s) {
    return engine::int_field(s, "coins");
}

// Applies one step to a fresh record per case. The progress doubles as the number of the step that
// may come next, so a step is taken when it equals the progress and the place and item fit. Taking
// step 1 at progress 1 beside the crystal gives progress 2; a refusal leaves the progress as it
// was.
TEST(NexusQuest, StepsRunInOrderAtTheirPlaces) {
    struct Case {
        const char* name;
        int64_t progress;
        int64_t step;
        glm::dvec3 at;
        // Whether the record already holds the quest's crystal before the step is applied.
        bool crystal;
        std::string answer;
        int64_t after;
    };
    const glm::dvec3 lyra = Q::LYRA;
    const glm::dvec3 crystal = Q::CRYSTAL;
    // Each refused case breaks one rule and keeps the others, so the answer shows which check
    // spoke. The later step is tried at the crystal, its proper place, and is refused for its
    // order; the hand-in without the crystal happens at Lyra herself. Along x, 4.2 m from Lyra is
    // accepted and 5 m is not, so the reach ends somewhere between the two.
    const std::vector<Case> cases = {
        {"a later step first", 0, 1, crystal, false, "Urmează etapa curentă.", 0},
        {"an earlier step again", 2, 0, lyra, true, "Urmează etapa curentă.", 2},
        {"after the end", 3, 3, lyra, false, "Recompensa a fost deja primită.", 3},
        {"accepting 5 m from Lyra", 0, 0, lyra + glm::dvec3(5.0, 0.0, 0.0), false,
         "Apropie-te de obiectul sau NPC-ul misiunii.", 0},
        {"accepting at Lyra", 0, 0, lyra + glm::dvec3(4.2, 0.0, 0.0), false, "", 1},
        {"taking the crystal at Lyra", 1, 1, lyra, false, "Apropie-te de obiectul sau NPC-ul misiunii.", 1},
        {"taking the crystal", 1, 1, crystal, false, "", 2},
        {"handing in without the crystal", 2, 2, lyra, false, "Ai nevoie de cristalul 3D din zona estică.", 2},
        {"handing in at the pedestal", 2, 2, crystal, true, "Apropie-te de obiectul sau NPC-ul misiunii.", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Variant s = at_nexus(Variant{{"v32_nexus_quest", c.progress}, {"coins", 10}});
        // Without the crystal the record has no quest_items object at all, so the step rules also
        // have to cope with that key being absent.
        if (c.crystal) {
            s["quest_items"]["nexus_crystal"] = 1;
        }
        EXPECT_EQ(Q::nexus_apply(s, c.step, c.at), c.answer);
        EXPECT_EQ(engine::int_field(s, "v32_nexus_quest"), c.after);
        // No case completes the final step, so the 10 coins must stay untouched even where a step
        // is accepted.
        EXPECT_EQ(coins(s), 10);
    }
}

// Carries one record through the whole quest, where the table above tests single steps. Each step
// relies on what the one before it left behind: the progress, and for the hand-in the crystal as
// well.
TEST(NexusQuest, TheThreeStepsPayOnceAndOnlyInTheNexus) {
    Variant away = Variant{{"v32_nexus_quest", 0}};
    EXPECT_EQ(Q::nexus_apply(away, 0, Q::LYRA), "Revino în Temporal Nexus.");

    Variant s = at_nexus(Variant{{"coins", 10}, {"xp", 0}});
    ASSERT_EQ(Q::nexus_apply(s, 0, Q::LYRA), "");
    ASSERT_EQ(Q::nexus_apply(s, 1, Q::CRYSTAL), "");
    EXPECT_EQ(engine::int_field(s["quest_items"], "nexus_crystal"), 1);
    // Read after the second step, so the difference of 80 measured below belongs to the hand-in
    // alone.
    const double xp = engine::float_field(s, "xp");
    ASSERT_EQ(Q::nexus_apply(s, 2, Q::LYRA), "");
    // 10 coins at the start and 75 for the hand-in make 85.
    EXPECT_EQ(coins(s), 85);
    EXPECT_DOUBLE_EQ(engine::float_field(s, "xp") - xp, 80.0);
    // The key itself is removed rather than left behind with a count of zero.
    EXPECT_FALSE(s["quest_items"].contains("nexus_crystal"));
    // The progress is now 3. Step 2 is therefore out of order, while step 3 matches the progress
    // and gets the answer for a finished quest. Neither call pays again, so the coins stay at 85.
    EXPECT_EQ(Q::nexus_apply(s, 2, Q::LYRA), "Urmează etapa curentă.");
    EXPECT_EQ(Q::nexus_apply(s, 3, Q::LYRA), "Recompensa a fost deja primită.");
    EXPECT_EQ(coins(s), 85);
}

// Every trade moves one unit: a purchase takes 5 coins and a sale gives 2. A refused trade must
// leave both the coins and the held count as they were.
TEST(NexusMarket, OneUnitIsBoughtForFiveAndSoldForTwo) {
    struct Case {
        const char* name;
        std::string item;
        bool buy;
        int64_t coins;
        int64_t held;
        std::string answer;
        int64_t coins_after;
        int64_t held_after;
    };
    // The limits are tried from both sides. With 4 coins a purchase fails, and with exactly 5 it
    // succeeds and leaves 0. A stack of 9999 refuses one more unit although 100 coins would pay
    // for it, and it shares its answer with the lack of coins. The last two items are refused for
    // not being traded here, even though the three units of ammo are really held.
    const std::vector<Case> cases = {
        {"buying with 4 coins", "wood", true, 4, 0, "Monede insuficiente sau inventar plin.", 4, 0},
        {"buying a full stack", "wood", true, 100, 9999, "Monede insuficiente sau inventar plin.", 100, 9999},
        {"buying", "crystal", true, 5, 2, "", 0, 3},
        {"selling with no coins", "wood", false, 0, 1, "", 2, 0},
        {"selling nothing", "stone", false, 9, 0, "Nu deții obiectul.", 9, 0},
        {"an item off the market", "rope", true, 50, 0, "Obiect necunoscut.", 50, 0},
        {"selling an item off the market", "ammo", false, 50, 3, "Obiect necunoscut.", 50, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The record carries no map key, so these trades do not depend on the place check that the
        // quest steps make.
        Variant s{{"coins", c.coins}, {"inventory", {{c.item, c.held}}}};
        EXPECT_EQ(Q::trade_apply(s, c.item, c.buy), c.answer);
        EXPECT_EQ(coins(s), c.coins_after);
        EXPECT_EQ(records::held(s, c.item), c.held_after);
    }
}

// A transfer moves a count between inventory and personal_storage, or changes nothing. Both sides
// are compared after each case, so units lost or doubled on the way would show up.
TEST(NexusStorage, TransfersMoveWholeCountsWithinTheStackLimits) {
    const Variant table{{"wood", "Lemn"}, {"stone", "Piatră"}};
    struct Case {
        const char* name;
        std::string item;
        bool deposit;
        // A Variant rather than an integer, so that values of the wrong kind can reach the rule:
        // the real number 2.0, the text "2" and a flag are refused just like 0 or -3.
        Variant count;
        // Held is the count in the backpack and kept the count in the depot, before the transfer.
        int64_t held, kept;
        std::string answer;
        int64_t held_after, kept_after;
    };
    // Both sides stop at 9999: depositing 9999 onto 1 would make 10000, and so would withdrawing 2
    // onto 9998, so both are refused. A count of 10000 is answered as an invalid quantity although
    // it also exceeds the 9999 held, so the quantity is judged before the stock. Rope is refused
    // because the table passed in has no entry for it, not for want of stock.
    const std::vector<Case> cases = {
        {"a deposit", "wood", true, 10, 12, 0, "", 2, 10},
        {"a withdrawal", "wood", false, 3, 0, 5, "", 3, 2},
        {"all of a stack", "stone", true, 9999, 9999, 0, "", 0, 9999},
        {"past the depot's limit", "stone", true, 9999, 9999, 1, "Transfer indisponibil.", 9999, 1},
        {"more than held", "wood", true, 5, 4, 0, "Transfer indisponibil.", 4, 0},
        {"more than stored", "wood", false, 2, 0, 1, "Transfer indisponibil.", 0, 1},
        {"past the backpack's limit", "wood", false, 2, 9998, 5, "Transfer indisponibil.", 9998, 5},
        {"nothing", "wood", true, 0, 5, 0, "Invalid quantity.", 5, 0},
        {"a negative count", "wood", true, -3, 5, 0, "Invalid quantity.", 5, 0},
        {"above the limit", "wood", true, 10000, 9999, 0, "Invalid quantity.", 9999, 0},
        {"a real number", "wood", true, 2.0, 5, 0, "Invalid quantity.", 5, 0},
        {"a text", "wood", true, "2", 5, 0, "Invalid quantity.", 5, 0},
        {"a flag", "wood", true, true, 5, 0, "Invalid quantity.", 5, 0},
        {"an item off the table", "rope", true, 1, 5, 0, "Obiect necunoscut.", 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both sides get an entry for the item, with a zero count where nothing is held or stored.
        Variant s{{"inventory", {{c.item, c.held}}}, {"personal_storage", {{c.item, c.kept}}}};
        EXPECT_EQ(Q::storage_apply(s, c.item, c.deposit, c.count, table), c.answer);
        EXPECT_EQ(records::held(s, c.item), c.held_after);
        EXPECT_EQ(engine::int_field(s["personal_storage"], c.item), c.kept_after);
    }
}

// Opens the modals in a running world and presses their real buttons, then reads the result from
// the game record, the notices and the menu left open. The helpers find widgets by caption or node
// name, so renaming either in the modals breaks these tests.
class NexusMenus : public testing_env::PlayingWorldTest {
protected:
    QNUI* ui = nullptr;

    void SetUp() override {
        // A fatal failure in the base setup has to end this one as well, because world and game
        // are used right after it.
        ASSERT_NO_FATAL_FAILURE(PlayingWorldTest::SetUp());
        ui = tree.root()->add_new<QNUI>();
        // The place is recorded twice, in the world and in the game record; both are set so that
        // they agree.
        world->map_key = "nexus";
        // Keeps the explorer where a test puts it, since the quest steps measure the distance to
        // it.
        world->player->set_physics_process(false);
        game->state["v32_map"] = "nexus";
        // Starting from empty stocks, the rows and buttons of the storage follow from what each
        // test adds.
        game->state["inventory"] = Variant::object();
        game->state["personal_storage"] = Variant::object();
        // The amounts are static and outlive a test's tree. Left in place, a quantity chosen in
        // one test could turn up in the next one's fields.
        Q::transfer_amounts.clear();
    }
    void TearDown() override { Q::transfer_amounts.clear(); }

    std::string text_of(engine::Node* node) const { return engine::find<Localization>()->source_text(node); }
    // Collects the descendants of that type depth first, each node ahead of its own children. The
    // starting node is not among them, and a null start gives an empty list.
    template <typename T> std::vector<T*> all(engine::Node* from) const {
        std::vector<T*> out;
        if (from == nullptr) {
            return out;
        }
        for (const auto& child : from->get_children()) {
            if (auto* t = dynamic_cast<T*>(child.get())) {
                out.push_back(t);
            }
            for (T* deeper : all<T>(child.get())) {
                out.push_back(deeper);
            }
        }
        return out;
    }
    // Looks at the direct children of the modal's body and no deeper. The step buttons sit further
    // down, which is why they are absent from the expected button lists although button() finds
    // them.
    std::vector<std::string> texts(bool buttons) const {
        std::vector<std::string> out;
        for (const auto& child : ui->body->get_children()) {
            if (buttons ? child->is<engine::Button>() : child->is<engine::Label>()) {
                out.push_back(text_of(child.get()));
            }
        }
        return out;
    }
    // Accepts a caption or a node name and returns the first match in depth-first order, so with
    // several DEPUNE buttons it is the topmost one. When nothing matches, it records a failure and
    // returns null.
    engine::BaseButton* button(const std::string& caption) const {
        for (engine::Button* b : all<engine::Button>(ui->body.get())) {
            if (text_of(b) == caption || b->name == caption) {
                return b;
            }
        }
        ADD_FAILURE() << "no button " << caption;
        return nullptr;
    }
    // Null when the item has no quantity field, which the storage test uses to show that an item
    // is not listed.
    engine::SpinBox* field(const std::string& id) const {
        return dynamic_cast<engine::SpinBox*>(ui->body->find_child("Quantity_" + id));
    }
};

// Covers the three ways an item gets a row: held, stored, or both. Food is neither held nor stored
// and must not appear.
TEST_F(NexusMenus, TheStorageListsOnlyItemsHeldOrStoredWithTheirActions) {
    game->state["inventory"]["wood"] = 12;
    game->state["personal_storage"]["stone"] = 4;
    game->state["inventory"]["metal"] = 2;
    game->state["personal_storage"]["metal"] = 3;
    Q::storage_menu();
    ASSERT_EQ(ui->current_menu, "v32_storage");
    EXPECT_TRUE(engine::to_bool(ui->modal->get_meta("v61_storage")));
    const std::vector<std::string> labels = texts(false);
    EXPECT_EQ(labels.size(), 3u);
    const std::vector<std::string> buttons = texts(true);
    // Wood can just be deposited and stone just withdrawn, while metal offers both, which makes
    // four buttons for three items.
    EXPECT_EQ(buttons, (std::vector<std::string>{"DEPUNE", "RETRAGE", "DEPUNE", "RETRAGE"}))
        << "wood goes in, stone comes out, metal both ways, in the item table's order";
    for (const char* id : {"wood", "stone", "metal"}) {
        EXPECT_NE(field(id), nullptr) << id;
    }
    EXPECT_EQ(field("food"), nullptr);
}

TEST_F(NexusMenus, TheStepButtonsMoveTheFieldWithinItsBoundsAndItIsRemembered) {
    game->state["inventory"]["wood"] = 500;
    Q::storage_menu();
    struct Step {
        const char* button;
        double expected;
    };
    // The steps act on the same field in turn, so each value builds on the last: -10 stops at the
    // lower bound 1, then 1 + 100 = 101, + 10 = 111, - 100 = 11, and a further - 100 stops at 1
    // again.
    for (const Step& s : std::vector<Step>{{"Adjust_wood_-10", 1.0},
                                           {"Adjust_wood_100", 101.0},
                                           {"Adjust_wood_10", 111.0},
                                           {"Adjust_wood_-100", 11.0},
                                           {"Adjust_wood_-100", 1.0}}) {
        SCOPED_TRACE(s.button);
        button(s.button)->press();
        EXPECT_DOUBLE_EQ(field("wood")->get_value(), s.expected);
    }
    // 9990 + 100 would be 10090; the field stops at 9999, the largest count a transfer accepts.
    field("wood")->set_value(9990.0);
    button("Adjust_wood_100")->press();
    EXPECT_DOUBLE_EQ(field("wood")->get_value(), 9999.0);
    field("wood")->set_value(10.0);
    // Closing the modal and opening it again builds a new field, so the 10 has to come from
    // outside the modal.
    ui->clear_modal();
    Q::storage_menu();
    EXPECT_DOUBLE_EQ(field("wood")->get_value(), 10.0) << "the chosen quantity comes back";
}

TEST_F(NexusMenus, ADepositThroughTheFieldMovesTheChosenCountAndRebuildsTheModal) {
    game->state["inventory"]["wood"] = 12;
    Q::storage_menu();
    field("wood")->set_value(10.0);
    button("DEPUNE")->press();
    EXPECT_EQ(records::held(game->state, "wood"), 2);
    EXPECT_EQ(engine::int_field(game->state["personal_storage"], "wood"), 10);
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(ui->current_menu, "v32_storage");
    // Ten units are now in the depot and two in the backpack, so the rebuilt row offers a
    // withdrawal next to the deposit.
    EXPECT_EQ(texts(true), (std::vector<std::string>{"DEPUNE", "RETRAGE"}));
    // The quantity is still the remembered 10 but just 2 units are left, so the second press is
    // refused and the stock stays as it is.
    button("DEPUNE")->press();
    EXPECT_EQ(last_notice(), "Transfer indisponibil.");
    EXPECT_EQ(records::held(game->state, "wood"), 2);
}

TEST_F(NexusMenus, TheMarketTradesOneUnitAndStaysOpen) {
    game->state["coins"] = 7;
    Q::market_menu();
    ASSERT_EQ(ui->current_menu, "v32_market");
    EXPECT_EQ(texts(true).size(), 10u);
    // The captions contain the item's name, so it is taken from the game rather than written out
    // here.
    const std::string wood = game->item_name("wood");
    button("CUMPĂRĂ " + wood)->press();
    EXPECT_EQ(last_notice(), "Tranzacție salvată.");
    EXPECT_EQ(records::held(game->state, "wood"), 1);
    EXPECT_EQ(coins(game->state), 2);
    // The first purchase left 7 - 5 = 2 coins, too few for another. The button is looked up again
    // rather than kept, so the test holds even if the trade rebuilt the modal.
    button("CUMPĂRĂ " + wood)->press();
    EXPECT_EQ(last_notice(), "Monede insuficiente sau inventar plin.");
    EXPECT_EQ(ui->current_menu, "v32_market");
}

// Sets the progress directly and compares the line and buttons shown for it. The second half shows
// that the modal opens anywhere, and that the place is judged when its button is pressed.
TEST_F(NexusMenus, TheQuestModalOffersTheStepOfItsProgressAndChecksThePlace) {
    struct Case {
        int64_t progress;
        std::string line;
        std::vector<std::string> buttons;
    };
    // Each of the progress values 0 to 2 offers the button of one step. A value past the end, such
    // as 9, reads like the finished quest and offers none.
    const std::vector<Case> cases = {
        {0, "Acceptă misiunea de la Lyra.", {"ACCEPTĂ"}},
        {1, "Cristalul: est, 56 / 21 • obiect violet pe soclu.", {"RECUPEREAZĂ CRISTALUL"}},
        {2, "Cristal recuperat. Revino la Lyra.", {"PREDĂ CRISTALUL"}},
        {3, "ÎNCHEIAT • recompensa este salvată", {}},
        {9, "ÎNCHEIAT • recompensa este salvată", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progress);
        game->state["v32_nexus_quest"] = c.progress;
        Q::nexus_menu();
        ASSERT_EQ(ui->current_menu, "v32_quest");
        EXPECT_EQ(texts(false), std::vector<std::string>{c.line});
        EXPECT_EQ(texts(true), c.buttons);
    }
    game->state["v32_nexus_quest"] = 0;
    world->player->set_global_position(glm::vec3(Q::CRYSTAL));
    Q::nexus_menu();
    button("ACCEPTĂ")->press();
    EXPECT_EQ(last_notice(), "Apropie-te de obiectul sau NPC-ul misiunii.");
    // The press closes the modal even though the step was refused, so it has to be opened again
    // for the next attempt.
    EXPECT_EQ(ui->current_menu, "");
    world->player->set_global_position(glm::vec3(Q::LYRA));
    Q::nexus_menu();
    button("ACCEPTĂ")->press();
    EXPECT_EQ(engine::int_field(game->state, "v32_nexus_quest"), 1);
    // The refused attempt at the crystal did not count as a change; the accepted one did.
    EXPECT_EQ(changes, 1);
}

TEST_F(NexusMenus, OnlineATransferIsSentOnceAndTheOpenStorageIsRedrawnOnTheAnswer) {
    ASSERT_NO_FATAL_FAILURE(go_online());
    auto* ledger = tree.find<V9World>();
    game->state["inventory"]["wood"] = 12;
    // Cleared first, so that a pending request found later can be put down to the storage call in
    // this test.
    ledger->pending = Variant();
    Q::storage_menu();
    // The ledger may already have listeners of its own, so the test compares against this number
    // instead of expecting zero.
    const size_t listeners = ledger->operation_finished.connection_count();
    engine::Control* first = ui->modal.get();
    Q::storage("wood", true, 3);
    ASSERT_FALSE(ledger->pending.is_null()) << "the request went out";
    EXPECT_EQ(engine::text_field(engine::field(ledger->pending, "data"), "item"), "wood");
    EXPECT_EQ(ledger->operation_finished.connection_count(), listeners + 1);
    // While a request is pending, a repeated call must not connect a second listener, or one
    // answer would be handled twice.
    Q::storage("wood", true, 3);
    EXPECT_EQ(ledger->operation_finished.connection_count(), listeners + 1) << "nothing while one waits";
    // Plays the ledger's answer by hand. The listener has to disconnect itself on it, which brings
    // the count back to where it began, and then redraw the storage that is still open.
    ledger->operation_finished.emit(1, true, "");
    EXPECT_EQ(ledger->operation_finished.connection_count(), listeners);
    EXPECT_EQ(ui->current_menu, "v32_storage");
    EXPECT_NE(ui->modal.get(), first) << "drawn again";
    // A local transfer of 3 would have left 9.
    EXPECT_EQ(records::held(game->state, "wood"), 12) << "online, the solo state is not touched";
}

TEST_F(NexusMenus, TheHubsFirstAndFourthStationsOpenTheQuestAndTheStorage) {
    // Stations are numbered from zero, so the fourth is 3.
    QNV32Nexus::service(0);
    EXPECT_EQ(ui->current_menu, "v32_quest");
    QNV32Nexus::service(3);
    EXPECT_EQ(ui->current_menu, "v32_storage");
}

} // namespace
