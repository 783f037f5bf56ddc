// The kinds the ledger applies to an account itself: bad client data and every refusal leave the account as the
// gates left it; what succeeds pays from the account's own coins and inventory, and counts stop at 9999.
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/arena/v10_arena_standin.h"
#include "game/core/localization.h"
#include "game/core/records.h"
#include "game/items/v15_equipment.h"
#include "game/items/v20_progress.h"
#include "game/items/v61_skills.h"
#include "game/online/v9_world_ledger_kinds.h"
#include "game/raids/v18_raid_standin.h"
#include "game/raids/v24_return_standin.h"
#include "game/world/v18_catalog.h"
#include "tests/game_online/mutate_host.h"

namespace {

using engine::Variant;

// Comparisons such as less than or greater than are false for NaN, so a range check that only
// looks for values too low or too high would let it through.
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double INF = std::numeric_limits<double>::infinity();
// One text covers being too far away, being in the wrong era and having claimed the prize before.
// A test must therefore make sure that only the condition it means can be the cause.
const std::string SUMMIT_REFUSAL = "Apropie-te de armura din vârf. Premiul se acordă o singură dată per profil online.";
const std::string UNKNOWN_ERA = "Epocă necunoscută.";

// Tests arrange the account and the player's network row, then call mutate() with a kind and the
// client's data. It returns the refusal text, or an empty text when the request was applied. What
// was paid or given is read back from the same account.
class LedgerKindsTest : public testing_env::MutateTest {
protected:
    // Besides running before each test, this is called again between the cases of a table. It
    // therefore assigns full values instead of adding to what an earlier case left.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(MutateTest::SetUp());
        account["coins"] = 1000;
        // 10 bullion pays for the tiger form exactly and is too little for the dragon, which needs
        // 20.
        account["bullion"] = 10;
        account["mana"] = 50.0;
        account["hp"] = 60.0;
        // Tier 5 keeps locked eras out of the way; the cases about locked eras lower it
        // themselves.
        account["v20_progress"] = Variant{{"tier", 5}};
        account["inventory"] = Variant{{"wood", 50}, {"metal", 50},    {"stone", 50}, {"fiber", 50},    {"hide", 50},
                                       {"herb", 10}, {"crystal", 200}, {"food", 2},   {"mana_flask", 1}};
        // Mana is kept both in the player's row and in the account, so both start at the same
        // value.
        row()["mana"] = 50.0;
        row()["era"] = 1;
        // The dispatcher's own account defaults go in first, so that what a rule changes is all that differs.
        mutate("v22_brew", Variant::object());
        // The brew above used 2 herbs and 1 crystal and added 2 flasks. Putting the three counts
        // back gives the tests the round numbers they calculate with.
        account["inventory"]["herb"] = 10;
        account["inventory"]["crystal"] = 200;
        account["inventory"]["mana_flask"] = 1;
    }

public:
    // The refusal table arranges each case through these.
    using MutateTest::account;
    using MutateTest::coop;
    using MutateTest::node;
    using MutateTest::stand_at;
    // Looked up on each call, so that no reference from before another SetUp() is used. The result
    // is a reference, and a test can write to the live row through it.
    Variant& row() { return tree->find<V7Network>()->players[PEER]; }
    Variant& inventory() { return account["inventory"]; }
};

TEST_F(LedgerKindsTest, ClientDataOfTheWrongShapeIsRefusedAndChangesNothing) {
    // These cover the ways an id can be wrong: absent, of another type, or a text that names
    // nothing. Each must end in the ordinary refusal of its kind, not in an exception or a
    // converted value.
    const std::vector<std::pair<const char*, Variant>> bad_ids = {
        {"missing", Variant::object()},
        {"a number", Variant{{"id", 7}}},
        {"not finite", Variant{{"id", NaN}}},
        {"a boolean", Variant{{"id", true}}},
        {"a list", Variant{{"id", Variant::array({"bear"})}}},
        {"an unknown text", Variant{{"id", "no_such_thing"}}},
        {"an empty text", Variant{{"id", ""}}},
    };
    // v22_form is not in this list because an empty id is valid there and returns the player to
    // the normal shape. It has its own loop below.
    const std::vector<std::pair<const char*, std::string>> kinds = {
        {"v25_weapon", "Armă necunoscută sau deja deținută."},
        {"v25_supply", "Muniție necunoscută."},
        {"v22_buy_form", "Transformare necunoscută sau deja cumpărată."},
        {"v22_learn", "Vrajă necunoscută sau deja deblocată."},
        {"v65_select_spell", "Learn this spell first."},
        {"raid_enter", "Arenă necunoscută."},
    };
    // Seven bad ids against six kinds make 42 requests, each compared with a copy of the account
    // taken just before it.
    for (const auto& [kind, refusal] : kinds) {
        for (const auto& [name, data] : bad_ids) {
            SCOPED_TRACE(std::string(kind) + ": " + name);
            const Variant before = account;
            EXPECT_EQ(mutate(kind, data), refusal);
            EXPECT_EQ(account, before);
        }
    }
    // The last id, "bear", is a real form that this account has not bought, so it shares the
    // refusal with the malformed ones.
    for (const Variant& id : {Variant(7), Variant(NaN), Variant(true), Variant::array({"bear"}), Variant("bear")}) {
        SCOPED_TRACE(engine::to_json(id));
        const Variant before = account;
        EXPECT_EQ(mutate("v22_form", Variant{{"id", id}}), "Nu deții această transformare.");
        EXPECT_EQ(account, before);
    }
    // The values -1 and 6 are just outside the range of eras. The others test conversion: 2.5 cut
    // down to 2 and true read as 1 would both become known eras, so the type has to be checked
    // before the range.
    for (const Variant& era : {Variant(), Variant("3"), Variant(NaN), Variant(INF), Variant(-INF), Variant(6),
                               Variant(-1), Variant(2.5), Variant(true), Variant::array({3})}) {
        SCOPED_TRACE(engine::to_json(era));
        const Variant before = account;
        // The null value stands for a request without the field at all, so it is sent as an empty
        // object.
        EXPECT_EQ(mutate("travel", era.is_null() ? Variant::object() : Variant{{"era", era}}), UNKNOWN_ERA);
        EXPECT_EQ(account, before);
    }
    const Variant before = account;
    // The red flag selects the other spell list, which has a refusal text of its own for the same
    // kind of bad id.
    EXPECT_EQ(mutate("v65_select_spell", Variant{{"id", 3}, {"red", true}}), "Spell unavailable.");
    EXPECT_EQ(account, before);
}

// Each check of each kind in its order; the account is left as it was.
TEST_F(LedgerKindsTest, EachRefusalLeavesTheAccountAsItWas) {
    // Each row names a kind, the data sent and the exact text expected, with an optional change to
    // the fixture that brings about the refusal.
    struct Case {
        const char* name;
        const char* kind;
        Variant data;
        std::string refusal;
        // The default does nothing, so a row without an arrangement runs on the state from
        // SetUp(). A std::function left empty would throw when called.
        std::function<void(LedgerKindsTest&)> arrange = [](LedgerKindsTest&) {};
    };
    // Only the eras the tier opens are discovered.
    const auto tier = [](int t) {
        // For t = 2 this stores tier 2 and the three eras ORDER[0] to ORDER[2]. A tier is a
        // position in ORDER and not an era number: the table below expects era 2 to be still
        // locked at tier 4.
        return [t](LedgerKindsTest& f) {
            f.account["v20_progress"]["tier"] = t;
            f.account["discovered_rifts"] = Variant::array();
            for (int at = 0; at <= t; ++at) {
                f.account["discovered_rifts"].push_back(QNV20Progress::ORDER[static_cast<size_t>(at)]);
            }
        };
    };
    // Emptying a single item leaves the rest of the inventory full, so the refusal can only come
    // from that item.
    const auto no = [](const char* item) { return [item](LedgerKindsTest& f) { f.inventory()[item] = 0; }; };
    // Rows with the same id fix the order of the checks. v29_aeronaut_legendary is refused as
    // owned when the account has it, by its era at tier 2, and only otherwise as a quest reward.
    // Amounts sit at the edge where possible: 99 crystals are one short of the 100 that v22_meteor
    // costs.
    const std::vector<Case> cases = {
        {"weapon owned", "v25_weapon", Variant{{"id", "v25_revolver"}}, "Armă necunoscută sau deja deținută.",
         [](LedgerKindsTest& f) { f.account["weapons"] = Variant::array({"v25_revolver"}); }},
        {"weapon era closed", "v25_weapon", Variant{{"id", "v25_revolver"}},
         "Descoperă epoca acestei arme în campanie.", tier(2)},
        {"weapon without recipe", "v25_weapon", Variant{{"id", "v29_aeronaut_legendary"}},
         "Această armă este recompensa unei misiuni."},
        {"quest reward owned", "v25_weapon", Variant{{"id", "v29_aeronaut_legendary"}},
         "Armă necunoscută sau deja deținută.",
         [](LedgerKindsTest& f) {
             // Ownership is recorded in both lists, and the answer is the one for an owned weapon
             // and not the one about the mission, so ownership is checked first.
             f.account["weapons"] = Variant::array({"v29_aeronaut_legendary"});
             f.account["v32_legendary"] = Variant::array({"v29_aeronaut_legendary"});
         }},
        {"quest reward of a closed era", "v25_weapon", Variant{{"id", "v29_aeronaut_legendary"}},
         "Descoperă epoca acestei arme în campanie.", tier(2)},
        {"not a firearm", "v25_weapon", Variant{{"id", "sword"}}, "Armă necunoscută sau deja deținută."},
        {"other ammunition", "v25_supply", Variant{{"id", "arrow"}}, "Muniție necunoscută."},
        {"weapon unaffordable", "v25_weapon", Variant{{"id", "v25_revolver"}}, "Materiale insuficiente pe server.",
         no("metal")},
        {"ammo era closed", "v25_supply", Variant{{"id", "ammo"}}, "Descoperă epoca acestei muniții în campanie.",
         tier(2)},
        {"cell era closed", "v25_supply", Variant{{"id", "cell"}}, "Descoperă epoca acestei muniții în campanie.",
         tier(4)},
        {"ammo unaffordable", "v25_supply", Variant{{"id", "ammo"}}, "Materiale insuficiente pe server.", no("stone")},
        {"form owned", "v22_buy_form", Variant{{"id", "bear"}}, "Transformare necunoscută sau deja cumpărată.",
         [](LedgerKindsTest& f) { f.account["v22_forms"] = Variant::array({"bear"}); }},
        {"form too dear", "v22_buy_form", Variant{{"id", "dragon"}},
         "Ai nevoie de 20 lingouri. Arena Furtunilor oferă lingouri."},
        {"form not owned", "v22_form", Variant{{"id", "tiger"}}, "Nu deții această transformare."},
        {"spell owned", "v22_learn", Variant{{"id", "v22_wave"}}, "Vrajă necunoscută sau deja deblocată.",
         [](LedgerKindsTest& f) { f.account["v22_spells"] = Variant::array({"v22_wave"}); }},
        {"spell unaffordable", "v22_learn", Variant{{"id", "v22_meteor"}}, "Cristale insuficiente pe server.",
         [](LedgerKindsTest& f) { f.inventory()["crystal"] = 99; }},
        {"red spell without staff", "v65_select_spell", Variant{{"id", "red_bolt"}, {"red", true}},
         "Spell unavailable."},
        {"red spell unknown", "v65_select_spell", Variant{{"id", "fire"}, {"red", true}}, "Spell unavailable.",
         [](LedgerKindsTest& f) { f.account["weapons"] = Variant::array({"red_staff"}); }},
        {"classic spell not yet taught", "v65_select_spell", Variant{{"id", "ice"}}, "Learn this spell first.",
         [](LedgerKindsTest& f) { f.account["learned_spells"] = 1; }},
        {"mana without flask", "v22_mana", Variant::object(), "Nu ai flacoane sau mana este completă.",
         no("mana_flask")},
        {"mana full", "v22_mana", Variant::object(), "Nu ai flacoane sau mana este completă.",
         [](LedgerKindsTest& f) { f.row()["mana"] = 100.0; }},
        {"brew without herbs", "v22_brew", Variant::object(), "Preparare: 2 plante și 1 cristal.",
         [](LedgerKindsTest& f) { f.inventory()["herb"] = 1; }},
        {"food without food", "food", Variant::object(), "Nu ai hrană sau viața este completă.", no("food")},
        {"food at full health", "food", Variant::object(), "Nu ai hrană sau viața este completă.",
         [](LedgerKindsTest& f) { f.account["hp"] = 100.0; }},
        {"travel locked", "travel", Variant{{"era", 2}}, QNV20Progress::locked_message(2), tier(4)},
        {"raid obby", "raid_enter", Variant{{"id", "obby"}},
         "Folosește intrarea OBBY; bossul necesită cele 12 checkpointuri."},
        {"raid sky god", "raid_enter", Variant{{"id", "sky_zeus"}},
         "Folosește intrarea OBBY; bossul necesită cele 12 checkpointuri."},
        {"raid era closed", "raid_enter", Variant{{"id", "tesla"}}, QNV20Progress::locked_message(5),
         [](LedgerKindsTest& f) {
             // The site carries era 5, which is the era that the expected locked_message(5) names,
             // while the tier is lowered to 2.
             f.node<V18Raid>().sites["tesla"] = Variant{{"title", "Tesla"}, {"era", 5}};
             f.account["v20_progress"]["tier"] = 2;
         }},
        {"raid entry refused", "raid_enter", Variant{{"id", "karnak"}}, "Plin.",
         [](LedgerKindsTest&) { QNV24Return::handoffs.answer = "Plin."; }},
        {"arena gate away from the Nexus", "v38_arena_gate", Variant::object(),
         "Revino pe jos în Nexus înainte de Arena."},
        {"arena gate while busy", "v38_arena_gate", Variant::object(), "Revino pe jos în Nexus înainte de Arena.",
         [](LedgerKindsTest& f) {
             // Being away from the Nexus gives the same text as being busy. The player must stand
             // in the Nexus here, or the row would pass without testing the busy check.
             f.account["v32_map"] = "nexus";
             f.coop->busy_peers.insert(PEER);
         }},
        {"arena gate red locked", "v38_arena_gate", Variant::object(), QNV20Progress::locked_message(3),
         [](LedgerKindsTest& f) {
             // The first check has to pass so that the era check is reached. The red arena leads
             // to era 3, which tier 0 and a rift list holding only 0 leave locked.
             f.account["v32_map"] = "nexus";
             f.account["v20_progress"]["tier"] = 0;
             f.account["discovered_rifts"] = Variant::array({0});
             f.node<V10Arena>().arena_kind = "red";
             // An open phase keeps the refusal for a paused arena from being the answer here.
             f.node<V10Arena>().phase = "open";
         }},
        {"arena gate paused", "v38_arena_gate", Variant::object(), "Arena este în pauză.",
         [](LedgerKindsTest& f) {
             f.account["v32_map"] = "nexus";
             // "finished" is refused as a pause, while the entry test further down gets in with
             // both "open" and "running".
             f.node<V10Arena>().phase = "finished";
         }},
        {"summit away", "summit", Variant::object(), SUMMIT_REFUSAL,
         [](LedgerKindsTest& f) {
             // The era is right and only the distance is wrong. The prize test is accepted at z
             // 222.5 with the same x and y, so the limit lies between that and 223.0.
             f.stand_at({254.0, 24.85, 223.0});
             f.row()["era"] = 3;
         }},
        {"summit in another era", "summit", Variant::object(), SUMMIT_REFUSAL,
         [](LedgerKindsTest& f) {
             // Here the place is right and only the era is wrong, the reverse of the row before.
             f.stand_at({254.0, 24.85, 220.18});
             f.row()["era"] = 1;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh state, since arrangements such as a lowered tier or an emptied
        // item would otherwise carry over to the next row.
        SetUp();
        // The arrangement comes before the copy, or its own changes would be counted as changes
        // made by the refused request.
        c.arrange(*this);
        const Variant before = account;
        // The row's mana is not part of the account, so comparing accounts would miss a refused
        // flask that still filled it.
        const Variant mana = row()["mana"];
        EXPECT_EQ(mutate(c.kind, c.data), c.refusal);
        EXPECT_EQ(account, before);
        EXPECT_EQ(row()["mana"], mana);
    }
}

// The steps share one account and depend on their order: a form is bought before it is chosen, a
// spell is learned before it is selected, and each expected count starts from what the step before
// left.
TEST_F(LedgerKindsTest, WhatSucceedsPaysAndGivesJustThat) {
    EXPECT_EQ(mutate("v25_weapon", Variant{{"id", "v25_revolver"}}), "");
    EXPECT_EQ(account["weapons"], Variant::array({"v25_revolver"}));
    // The revolver takes 10 metal and 2 wood from the 50 of each.
    EXPECT_EQ(inventory()["metal"], 40);
    EXPECT_EQ(inventory()["wood"], 48);

    EXPECT_EQ(mutate("v25_supply", Variant{{"id", "cell"}}), "");
    // One crystal becomes 10 cells, so the crystals go from 200 to 199.
    EXPECT_EQ(inventory()["cell"], 10);
    EXPECT_EQ(inventory()["crystal"], 199);

    EXPECT_EQ(mutate("v22_buy_form", Variant{{"id", "tiger"}}), "");
    // The tiger costs the whole 10 bullion, which shows that a price equal to the balance can be
    // paid.
    EXPECT_EQ(account["bullion"], 0);
    EXPECT_EQ(mutate("v22_form", Variant{{"id", "tiger"}}), "");
    EXPECT_EQ(account["v22_form"], "tiger");
    EXPECT_EQ(mutate("v22_form", Variant{{"id", ""}}), "");
    EXPECT_EQ(account["v22_form"], "") << "an empty id is the normal shape";

    EXPECT_EQ(mutate("v22_learn", Variant{{"id", "v22_meteor"}}), "");
    // The spell costs 100, leaving 99 of the 199 crystals.
    EXPECT_EQ(inventory()["crystal"], 99);
    EXPECT_EQ(mutate("v65_select_spell", Variant{{"id", "v22_meteor"}}), "");
    EXPECT_EQ(account["spell"], "v22_meteor");
    // Classic spells depend on this count and need no purchase: with 1 the refusal table finds
    // "ice" not yet taught, with 2 it can be selected.
    account["learned_spells"] = 2;
    EXPECT_EQ(mutate("v65_select_spell", Variant{{"id", "ice"}}), "");
    EXPECT_EQ(account["spell"], "ice");
    // The revolver bought above already made this a list, so the staff is added to it. Red spells
    // can be selected only with the staff.
    account["weapons"].push_back("red_staff");
    EXPECT_EQ(mutate("v65_select_spell", Variant{{"id", "red_beam"}, {"red", true}}), "");
    EXPECT_EQ(account["v11_spell"], "red_beam");
    // The red choice goes into v11_spell, and the classic choice made before it must survive.
    EXPECT_EQ(account["spell"], "ice");

    EXPECT_EQ(mutate("v22_brew"), "");
    // A brew turns 2 herbs into 2 flasks: 10 herbs become 8, and 1 flask becomes 3.
    EXPECT_EQ(inventory()["mana_flask"], 3);
    EXPECT_EQ(inventory()["herb"], 8);

    account["skills"] = Variant::array({"herbalist"});
    // The expected healing starts from a base of 35 and comes from the skill rule itself, so this
    // test checks that food applies the rule and not what the skill is worth.
    const double healed = QNV61Skills::healing(account, 35.0);
    EXPECT_EQ(mutate("food"), "");
    // Health starts at 60 and may not pass 100, however much the skill adds.
    EXPECT_DOUBLE_EQ(engine::float_field(account, "hp"), std::min(100.0, 60.0 + healed));
    EXPECT_EQ(inventory()["food"], 1);
}

TEST_F(LedgerKindsTest, ASpellTheTableDoesNotSellIsNeverLearned) {
    // The test brings its own table and calls the rule directly. "kept" has a price of 0, so a
    // check of the price alone would hand it out for free; only the not_sold mark prevents that.
    const Variant spells{{"kept", {{"unlock", 0}, {"not_sold", true}}}, {"sold", {{"unlock", 3}}}};
    const Variant before = account;
    EXPECT_EQ(V9WorldKinds::learn_spell(account, Variant{{"id", "kept"}}, spells),
              "Vrajă necunoscută sau deja deblocată.");
    EXPECT_EQ(account, before);
    EXPECT_EQ(V9WorldKinds::learn_spell(account, Variant{{"id", "sold"}}, spells), "");
    // The same table's "sold" costs 3, so 200 crystals become 197. This shows that the refusal
    // above came from the mark and not from the table.
    EXPECT_EQ(inventory()["crystal"], 197);
}

TEST_F(LedgerKindsTest, ManaFillsToAFullFlaskAtMost) {
    struct Case {
        double mana;
        double after;
    };
    // A flask adds 60 and stops at 100: 20 becomes 80, and 70 would be 130 but ends at 100. A
    // value of -5 counts as 0 first and gives 60, not 55. At 99.5 the flask is still accepted,
    // whereas the refusal table turns it down at exactly 100.
    for (const Case c : {Case{70.0, 100.0}, Case{20.0, 80.0}, Case{-5.0, 60.0}, Case{99.5, 100.0}}) {
        SCOPED_TRACE(c.mana);
        SetUp();
        // With two flasks, the count of 1 afterwards shows that one was used, even where the cap
        // wasted most of it.
        inventory()["mana_flask"] = 2;
        row()["mana"] = c.mana;
        EXPECT_EQ(mutate("v22_mana"), "");
        EXPECT_DOUBLE_EQ(engine::float_field(row(), "mana"), c.after);
        // Both copies of the mana must agree after the request, or the player's row and the saved
        // account would drift apart.
        EXPECT_DOUBLE_EQ(engine::float_field(account, "mana"), c.after);
        EXPECT_EQ(inventory()["mana_flask"], 1);
    }
}

TEST_F(LedgerKindsTest, CountsAKindAddsStopAt9999) {
    // 9995 and 10 more would be 10005, so the count stops at 9999. The request still succeeds and
    // the surplus is lost.
    inventory()["cell"] = 9995;
    EXPECT_EQ(mutate("v25_supply", Variant{{"id", "cell"}}), "");
    EXPECT_EQ(inventory()["cell"], 9999);
    // 9990 and 20 more would be 10010, which is cut the same way.
    inventory()["ammo"] = 9990;
    EXPECT_EQ(mutate("v25_supply", Variant{{"id", "ammo"}}), "") << "a recipe of 20";
    EXPECT_EQ(inventory()["ammo"], 9999);
    // Two flasks from a brew would make 10000, one more than the limit.
    inventory()["mana_flask"] = 9998;
    EXPECT_EQ(mutate("v22_brew"), "");
    EXPECT_EQ(inventory()["mana_flask"], 9999);
}

// Equipment costs through the request rows (the equipment's own rules; these are its worked examples).
TEST_F(LedgerKindsTest, GearCostsFollowTierLevelAndRarity) {
    // owned is the gear the account starts with, and paid lists the cost by item, with coins
    // beside the materials.
    struct Case {
        const char* kind;
        const char* id;
        Variant owned;
        Variant paid;
    };
    // The upgrade needs a piece that is already owned, while crafting starts from no gear at all.
    // Both costs stay below the 1000 coins and the materials given in SetUp().
    const std::vector<Case> cases = {
        {"upgrade", "gear_2_torso_common", Variant{{"gear_2_torso_common", 1}},
         Variant{{"coins", 310}, {"fiber", 16}, {"metal", 14}, {"crystal", 2}}},
        {"craft_gear", "gear_0_torso_rare", Variant::object(), Variant{{"coins", 90}, {"fiber", 8}, {"hide", 6}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        SetUp();
        account["gear"] = c.owned;
        const Variant before = account;
        EXPECT_EQ(mutate(c.kind, Variant{{"id", c.id}}), "");
        // The cost is measured as the difference between before and after, so it does not depend
        // on the starting amounts.
        EXPECT_EQ(before["coins"].get<int64_t>() - account["coins"].get<int64_t>(), c.paid["coins"].get<int64_t>());
        for (const auto& [item, amount] : c.paid.items()) {
            // Coins are stored on the account itself and were compared above; the other names are
            // looked up in the inventory.
            if (item != "coins") {
                EXPECT_EQ(before["inventory"][item].get<int64_t>() - inventory()[item].get<int64_t>(),
                          amount.get<int64_t>())
                    << item;
            }
        }
    }
}

TEST_F(LedgerKindsTest, TravelGoesToTheArrivalPointOfTheEra) {
    EXPECT_EQ(mutate("travel", Variant{{"era", 4}}), "");
    EXPECT_EQ(account["era"], 4);
    EXPECT_EQ(account["v32_map"], "world");
    EXPECT_TRUE(records::holds_number(account["discovered_rifts"], 4));
    EXPECT_EQ(account["v38_progress"]["eras"], Variant::array({4})) << "the visit counts for today's eras";
    // The expected height is asked from the same terrain at x -21 and z 15 of era 4, so the test
    // does not fix a number that a change of the ground would break.
    const glm::vec3 ground = QNV18Catalog::ground(tree.get(), 4, -21.0, 15.0);
    // The player arrives 0.2 above the ground.
    EXPECT_EQ(engine::to_vec3(account["position"]), ground + glm::vec3(0.0f, 0.2f, 0.0f));

    const Variant before = account;
    // The account has just travelled, so an invalid era must also leave the new position and the
    // list of visits alone.
    EXPECT_EQ(mutate("travel", Variant{{"era", 6}}), UNKNOWN_ERA);
    EXPECT_EQ(account, before);
}

TEST_F(LedgerKindsTest, TheNexusReturnLeavesATicketFirst) {
    // The ticket means that the player is still inside a raid, which has to be left before the
    // move to the Nexus.
    account["v24_return"] = Variant{{"id", "karnak"}};
    EXPECT_EQ(mutate("v32_nexus"), "");
    // at() throws when nothing was recorded, so a missing exit fails the test here and does not
    // read past the end.
    EXPECT_EQ(QNV24Return::handoffs.calls.at(0), (Variant{{"op", "exit"}, {"peer", PEER}, {"abandon", true}}));
    EXPECT_EQ(account["v32_map"], "nexus");
    EXPECT_EQ(account["era"], 0);
    // The era that the player left is kept, since the account's own era becomes 0 in the Nexus.
    EXPECT_EQ(account["v32_last_world"]["era"], 1);

    // Cleared so that the exit recorded by the first return is not mistaken for one made by the
    // second.
    QNV24Return::handoffs = {};
    EXPECT_EQ(mutate("v32_nexus"), "");
    EXPECT_TRUE(QNV24Return::handoffs.calls.empty()) << "no ticket, no exit";
}

TEST_F(LedgerKindsTest, RaidAndArenaEntryPlaceThePlayerAtTheSite) {
    auto& raid = node<V18Raid>();
    raid.sites["dracula"] = Variant{{"title", "Dracula"}, {"era", 2}};
    // The home at z -8 leads to an arrival at z 2, so the player is placed 10 away from it along z
    // with x and y unchanged.
    raid.homes["dracula"] = glm::dvec3(5.0, 1.0, -8.0);
    EXPECT_EQ(mutate("raid_enter", Variant{{"id", "dracula"}}), "");
    EXPECT_EQ(raid.ensured, 1);
    EXPECT_EQ(account["era"], 2);
    EXPECT_EQ(engine::to_vec3(account["position"]), glm::vec3(5.0f, 1.0f, 2.0f));
    // Entering leaves the ticket that the return to the Nexus looks for.
    EXPECT_EQ(account["v24_return"]["id"], "dracula");

    struct Case {
        const char* kind;
        const char* phase;
        int64_t era;
    };
    // The kind of arena decides the era, 3 for red and 1 for castle. The two phases are the ones
    // that let a player in.
    for (const Case c : {Case{"red", "running", 3}, Case{"castle", "open", 1}}) {
        SCOPED_TRACE(c.kind);
        SetUp();
        account["v32_map"] = "nexus";
        // Fetched after SetUp(), so the reference belongs to the state this case runs on.
        auto& arena = node<V10Arena>();
        arena.arena_kind = c.kind;
        arena.phase = c.phase;
        arena.portal = {10.0f, 2.0f, -4.0f};
        EXPECT_EQ(mutate("v38_arena_gate"), "");
        EXPECT_EQ(account["v32_map"], "world");
        EXPECT_EQ(account["era"], c.era);
        // The arrival point is one unit along x from the portal: 10 becomes 11, and y and z stay
        // the same.
        EXPECT_EQ(engine::to_vec3(account["position"]), glm::vec3(11.0f, 2.0f, -4.0f));
    }
}

TEST_F(LedgerKindsTest, TheSummitPrizeIsGivenOncePerAccount) {
    // The place and the era are both right here, so the later refusal can only come from the
    // earlier claim.
    stand_at({254.0, 24.85, 222.5});
    row()["era"] = 3;
    const std::string prize = QNV15Equipment::item_id(1, "torso", "Legendary");
    EXPECT_EQ(mutate("summit"), "");
    // The piece is stored with the value 0, so having it is a matter of the key being there and
    // not of a positive number.
    EXPECT_EQ(account["gear"][prize], 0);
    EXPECT_TRUE(engine::has_field(account["raid_claims"], "summit"));

    // Removing the piece shows that the record in raid_claims blocks a second prize. If the gear
    // decided, a player could lose the piece and collect it again.
    account["gear"] = Variant::object();
    const Variant before = account;
    EXPECT_EQ(mutate("summit"), SUMMIT_REFUSAL) << "even once the piece is gone";
    EXPECT_EQ(account, before);
}

TEST_F(LedgerKindsTest, EveryRefusalTextHasACatalogueRow) {
    auto* loc = tree->find<Localization>();
    // A fatal check, because the pointer is used on the next line.
    ASSERT_NE(loc, nullptr);
    loc->load_catalogue();
    // The catalogue is searched by the source text itself, so any change to a refusal's wording
    // needs the same change in its row. The bullion text is listed with %d because the row holds
    // the pattern, while the player sees a number such as 20.
    for (const char* text : {"Armă necunoscută sau deja deținută.",
                             "Descoperă epoca acestei arme în campanie.",
                             "Această armă este recompensa unei misiuni.",
                             "Materiale insuficiente pe server.",
                             "Muniție necunoscută.",
                             "Descoperă epoca acestei muniții în campanie.",
                             "Transformare necunoscută sau deja cumpărată.",
                             "Ai nevoie de %d lingouri. Arena Furtunilor oferă lingouri.",
                             "Nu deții această transformare.",
                             "Vrajă necunoscută sau deja deblocată.",
                             "Cristale insuficiente pe server.",
                             "Spell unavailable.",
                             "Learn this spell first.",
                             "Nu ai flacoane sau mana este completă.",
                             "Preparare: 2 plante și 1 cristal.",
                             "Nu ai hrană sau viața este completă.",
                             "Epocă necunoscută.",
                             "Arenă necunoscută.",
                             "Folosește intrarea OBBY; bossul necesită cele 12 checkpointuri.",
                             "Revino pe jos în Nexus înainte de Arena.",
                             "Arena este în pauză.",
                             "Apropie-te de armura din vârf. Premiul se acordă o singură dată per profil online."}) {
        // A missing row and an empty English text fail alike, and the message names the text
        // concerned.
        EXPECT_FALSE(engine::text_field(engine::field(loc->catalog, text), "en").empty()) << text;
    }
}

} // namespace
