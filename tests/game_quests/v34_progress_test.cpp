// The contracts board: accepting, counting and claiming contracts with their cooldown, modern crafting, the medkit,
// the board check and the modal a solo player uses.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/physics/static_body_3d.h"
#include "engine/scene3d/label_3d.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "game/core/localization.h"
#include "game/core/records.h"
#include "game/player/player.h"
#include "game/quests/v34_progress.h"
#include "game/ui/ui.h"
#include "game/world/world.h"
#include "tests/support/game_tree.h"

using engine::Variant;

namespace {

// Checks the contract and crafting rules as plain functions on a player record, then the board and
// its menu in a playing world. An action goes through apply() with its kind, a small payload and
// the time; an empty answer means it was done, and other text is the refusal shown to the player.
// Counting is separate: progress() fills the rows that a later claim reads. The clock is passed
// in, so this fixed moment makes each cooldown exact.
constexpr int64_t NOW = 1'700'000'000;

// Builds one contract row. The two part counts matter to the supply contract, and next is the
// second from which the contract can be accepted again.
Variant row(bool active, int64_t progress, int64_t electronics = 0, int64_t parts = 0, int64_t next = 0) {
    return Variant{{"active", active},
                   {"progress", progress},
                   {"electronics", electronics},
                   {"mechanical_parts", parts},
                   {"next", next}};
}

Variant with_id(const char* id) {
    return Variant{{"id", id}};
}

TEST(V34Contracts, AcceptAndClaimAnswerByTheRowAndTheClock) {
    // Each case gives the rows and inventory before the action, then the expected answer and
    // whether the contract is active afterwards.
    struct Case {
        const char* name;
        std::string kind;
        std::string id;
        Variant rows;
        Variant inventory;
        std::string answer;
        bool active_after;
    };
    // Exactly what the supply contract takes, so the case using it can be refused only for its
    // counted progress.
    const Variant parts{{"electronics", 3}, {"mechanical_parts", 3}};
    // The supply contract has two separate tests: parts counted since accepting, and parts held at
    // delivery. One case has 3 and 2 counted with enough held, the other 3 and 3 counted with only
    // 2 electronics held, and the answers differ. For the cooldown, a next equal to NOW is already
    // open, while NOW + 570 leaves 570 s to wait.
    const std::vector<Case> cases = {
        {"accepting a free contract", "v34_contract_accept", "port", Variant::object(), Variant::object(), "", true},
        {"accepting an active one",
         "v34_contract_accept",
         "port",
         {{"port", row(true, 1)}},
         Variant::object(),
         "Contractul este deja activ.",
         true},
        {"accepting 30 s after the claim",
         "v34_contract_accept",
         "port",
         {{"port", row(false, 2, 0, 0, NOW + 570)}},
         Variant::object(),
         "Contractul revine peste 570 secunde.",
         false},
        {"accepting once the cooldown passed",
         "v34_contract_accept",
         "port",
         {{"port", row(false, 2, 0, 0, NOW)}},
         Variant::object(),
         "",
         true},
        {"claiming before accepting", "v34_contract_claim", "rift", Variant::object(), Variant::object(),
         "Acceptă mai întâi contractul.", false},
        {"claiming short of the goal",
         "v34_contract_claim",
         "port",
         {{"port", row(true, 1)}},
         Variant::object(),
         "Obiectivul nu este încă finalizat.",
         true},
        {"supply counted short",
         "v34_contract_claim",
         "supply",
         {{"supply", row(true, 0, 3, 2)}},
         parts,
         "Obiectivul nu este încă finalizat.",
         true},
        {"supply counted but 2 electronics held",
         "v34_contract_claim",
         "supply",
         {{"supply", row(true, 0, 3, 3)}},
         Variant{{"electronics", 2}, {"mechanical_parts", 3}},
         "Adu fizic 3 Electronics și 3 Mechanical Parts pentru livrare.",
         true},
        {"an unknown contract", "v34_contract_accept", "boss", Variant::object(), Variant::object(),
         "Contract necunoscut.", false},
        {"another board kind",
         "v34_contract_drop",
         "port",
         {{"port", row(true, 2)}},
         Variant::object(),
         "Acțiune necunoscută.",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new record for each case, so an accepted contract does not leak into the next one.
        Variant a{{"coins", 10}, {"xp", 0}, {"v34_contracts", c.rows}, {"inventory", c.inventory}};
        EXPECT_EQ(QNV34Progress::apply(a, c.kind, with_id(c.id.c_str()), NOW), c.answer);
        // Some cases have no row at all, such as the unknown contract; a missing row reads as not
        // active.
        EXPECT_EQ(engine::bool_field(engine::field(a["v34_contracts"], c.id), "active"), c.active_after);
        // No case here is a successful claim, so the 10 coins must stay, even where accepting
        // succeeds.
        EXPECT_EQ(engine::int_field(a, "coins"), 10);
    }
}

TEST(V34Contracts, AClaimPaysTheContractTakesTheSupplyAndStartsTheCooldown) {
    // One electronics more than needed, to show that the claim takes 3 and not the whole stack: 4
    // - 3 = 1, while the mechanical parts go to 0.
    Variant a{{"coins", 10},
              {"xp", 0},
              {"v34_contracts", {{"supply", row(true, 0, 3, 3)}}},
              {"inventory", {{"electronics", 4}, {"mechanical_parts", 3}}}};
    const double xp = engine::float_field(a, "xp");
    ASSERT_EQ(QNV34Progress::apply(a, "v34_contract_claim", with_id("supply"), NOW), "");
    // The 10 coins held plus a reward of 60.
    EXPECT_EQ(engine::int_field(a, "coins"), 70);
    // Only a rise in xp is required, so the test does not depend on the exact amount.
    EXPECT_GT(engine::float_field(a, "xp"), xp);
    EXPECT_EQ(records::held(a, "electronics"), 1);
    EXPECT_EQ(records::held(a, "mechanical_parts"), 0);
    EXPECT_FALSE(engine::bool_field(a["v34_contracts"]["supply"], "active"));
    EXPECT_EQ(engine::int_field(a["v34_contracts"]["supply"], "next"), NOW + 600);
    // The claim made the row inactive, so a second claim is refused as not accepted and cannot pay
    // twice.
    EXPECT_EQ(QNV34Progress::apply(a, "v34_contract_claim", with_id("supply"), NOW), "Acceptă mai întâi contractul.");
    // 30 s into the 600 s cooldown leaves 570 s, the number in the answer.
    EXPECT_EQ(QNV34Progress::apply(a, "v34_contract_accept", with_id("supply"), NOW + 30),
              "Contractul revine peste 570 secunde.");
}

TEST(V34Contracts, CountingFillsOnlyActiveContractsUpToTheirGoals) {
    // Two active rows and one inactive, so the same calls show both the counting and the lack of
    // it.
    Variant a{{"v34_contracts", {{"supply", row(true, 0)}, {"port", row(true, 0)}, {"rift", row(false, 0)}}}};
    QNV34Progress::progress(a, "electronics", 2);
    EXPECT_EQ(engine::int_field(a["v34_contracts"]["supply"], "electronics"), 2);
    // 2 + 2 would be 4, but the count stops at the 3 that the contract asks for.
    QNV34Progress::progress(a, "electronics", 2);
    EXPECT_EQ(engine::int_field(a["v34_contracts"]["supply"], "electronics"), 3) << "capped at 3";
    QNV34Progress::progress(a, "mechanical_parts", 1);
    EXPECT_EQ(engine::int_field(a["v34_contracts"]["supply"], "mechanical_parts"), 1);
    // Three counts against a goal of 2, so the last one must change nothing.
    for (int i = 0; i < 3; ++i) {
        QNV34Progress::progress(a, "port");
    }
    EXPECT_EQ(engine::int_field(a["v34_contracts"]["port"], "progress"), 2) << "capped at the goal";
    QNV34Progress::progress(a, "rift");
    EXPECT_EQ(engine::int_field(a["v34_contracts"]["rift"], "progress"), 0) << "not active";
    QNV34Progress::progress(a, "supply");
    EXPECT_EQ(engine::int_field(a["v34_contracts"]["supply"], "progress"), 0) << "supply counts only parts";
    // On an empty record progress() fills in the missing parts: an empty contract table and the
    // inventory keys at 0. It does not create a row for a contract that was never accepted.
    Variant fresh = Variant::object();
    QNV34Progress::progress(fresh, "port");
    EXPECT_EQ(fresh["v34_contracts"], Variant::object());
    EXPECT_EQ(records::held(fresh, "modern_medkit"), 0);
    // The key must exist with the value 0, which held() alone would not tell apart from a missing
    // key.
    EXPECT_TRUE(fresh["inventory"].contains("modern_medkit"));
}

TEST(V34Crafting, RecipesCheckOwnershipCostAndRoomInThatOrder) {
    struct Case {
        const char* name;
        std::string id;
        Variant inventory;
        Variant weapons;
        std::string answer;
        std::string result;
        int64_t result_after;
    };
    // The exact cost of a viper; crafting it leaves 0 of each.
    const Variant viper_cost{{"electronics", 2}, {"circuit_board", 2}, {"mechanical_parts", 2}};
    const Variant ammo_cost{{"scrap_metal", 2}, {"copper_wire", 1}};
    // Holds the full cost, so only the lack of room can refuse it: 9990 + 20 would be 10010.
    Variant full_ammo = ammo_cost;
    full_ammo["ammo"] = 9990;
    // Fails on both cost and room; the answer about materials shows that cost is checked first.
    Variant poor_full = Variant{{"ammo", 9990}};
    // The second viper comes with an empty inventory, so its answer shows that ownership is
    // checked before cost. In the refused cases the result column names a stack that must stay as
    // it was.
    const std::vector<Case> cases = {
        {"an unknown recipe", "rocket", ammo_cost, Variant::array(), "Rețetă necunoscută.", "ammo", 0},
        {"a second viper", "viper", Variant::object(), Variant::array({"v25_compact_auto"}), "Deții deja această armă.",
         "electronics", 0},
        {"a viper without parts", "viper", Variant{{"electronics", 2}}, Variant::array(), "Materiale insuficiente.",
         "electronics", 2},
        {"ammo with a full stack", "ammo", full_ammo, Variant::array(), "Inventar plin.", "ammo", 9990},
        {"ammo without materials and a full stack", "ammo", poor_full, Variant::array(), "Materiale insuficiente.",
         "ammo", 9990},
        {"ammo", "ammo", ammo_cost, Variant::array(), "", "ammo", 20},
        {"a medkit", "medkit", Variant{{"medical_supplies", 2}, {"plastic", 1}}, Variant::array(), "", "modern_medkit",
         1},
        {"a viper", "viper", viper_cost, Variant::array(), "", "electronics", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Variant a{{"inventory", c.inventory}, {"weapons", c.weapons}};
        const Variant before = a;
        const std::string answer = QNV34Progress::apply(a, "v34_craft", with_id(c.id.c_str()), NOW);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(records::held(a, c.result), c.result_after);
        // Weapons are compared only after a refusal, because a crafted viper adds one.
        if (!answer.empty()) {
            EXPECT_EQ(a["weapons"], before["weapons"]);
        }
    }
    // The loop drops its records, so the viper is crafted once more to look at the weapon it gives
    // and at a second material.
    Variant a{{"inventory", viper_cost}, {"weapons", Variant::array()}};
    ASSERT_EQ(QNV34Progress::apply(a, "v34_craft", with_id("viper"), NOW), "");
    EXPECT_TRUE(records::holds(a["weapons"], "v25_compact_auto"));
    EXPECT_EQ(records::held(a, "circuit_board"), 0);
}

TEST(V34Crafting, TheMedkitHealsOnlyBelowFullHealth) {
    struct Case {
        const char* name;
        double hp;
        int64_t kits;
        std::string answer;
        double hp_after;
        int64_t kits_after;
    };
    // A kit heals 45 HP up to a top of 100: 30 becomes 75, and 80 becomes 100 rather than 125. At
    // 100 HP the kit is refused and kept.
    const std::vector<Case> cases = {
        {"at 100 HP", 100.0, 1, "Ai nevoie de un medkit și HP sub 100.", 100.0, 1},
        {"without a medkit", 50.0, 0, "Ai nevoie de un medkit și HP sub 100.", 50.0, 0},
        {"at 80 HP", 80.0, 2, "", 100.0, 1},
        {"at 30 HP", 30.0, 1, "", 75.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Variant a{{"hp", c.hp}, {"inventory", {{"modern_medkit", c.kits}}}};
        EXPECT_EQ(QNV34Progress::apply(a, "v34_medkit", Variant::object(), NOW), c.answer);
        EXPECT_DOUBLE_EQ(engine::float_field(a, "hp"), c.hp_after);
        EXPECT_EQ(records::held(a, "modern_medkit"), c.kits_after);
    }
}

TEST(V34Board, ThePlayerMustStandNearTheBoardOfItsMap) {
    struct Case {
        const char* name;
        Variant record;
        glm::dvec3 at;
        bool near;
    };
    // This record has a map and no era, the next an era and no map, so each board is matched by
    // its own field.
    const Variant nexus{{"v32_map", "nexus"}};
    const Variant present{{"era", 4}};
    // The reach lies between 5.9 and 6.1 m. The last three cases stand exactly on a board's place
    // but in the wrong era or map, so distance alone must not be enough.
    const std::vector<Case> cases = {
        {"at the Nexus board", nexus, QNV34Progress::NEXUS_BOARD + glm::dvec3(5.9, 0.0, 0.0), true},
        {"6.1 m from the Nexus board", nexus, QNV34Progress::NEXUS_BOARD + glm::dvec3(6.1, 0.0, 0.0), false},
        {"at the present board", present, QNV34Progress::PRESENT_BOARD, true},
        {"at the present board's place in another era", Variant{{"era", 3}}, QNV34Progress::PRESENT_BOARD, false},
        {"at the Nexus board's place on the world map", present, QNV34Progress::NEXUS_BOARD, false},
        {"at the present board's place in the Nexus", nexus, QNV34Progress::PRESENT_BOARD, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QNV34Progress::near_board(c.record, c.at), c.near);
    }
}

// Opens the menu in a world set to the Nexus, with the map named both in the world and in the
// saved state. The contracts are erased so that every test starts with none accepted, and the
// player stands still unless a test moves it.
class V34BoardMenu : public testing_env::PlayingWorldTest {
protected:
    QNUI* ui = nullptr;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PlayingWorldTest::SetUp());
        ui = tree.root()->add_new<QNUI>();
        world->map_key = "nexus";
        world->player->set_physics_process(false);
        game->state["v32_map"] = "nexus";
        game->state.erase("v34_contracts");
    }
    // Reads the text before translation, so the comparisons do not depend on the language in use.
    std::string text_of(engine::Node* node) const { return engine::find<Localization>()->source_text(node); }
    std::vector<std::string> buttons() const {
        std::vector<std::string> out;
        for (const auto& child : ui->body->get_children()) {
            if (child->is<engine::Button>()) {
                out.push_back(text_of(child.get()));
            }
        }
        return out;
    }
    // The index counts buttons only: the null test comes before seen++ in the condition, so labels
    // and other children do not move the count.
    void press(size_t index) {
        size_t seen = 0;
        for (const auto& child : ui->body->get_children()) {
            if (auto* b = dynamic_cast<engine::Button*>(child.get()); b != nullptr && seen++ == index) {
                b->press();
                // Leaves at once, because pressing a button can rebuild the menu and change the
                // children being walked.
                return;
            }
        }
        // A missing button is reported as a failure; otherwise a press that did nothing could go
        // unnoticed.
        ADD_FAILURE() << "no button " << index;
    }
};

TEST_F(V34BoardMenu, AcceptingAtTheBoardTurnsTheButtonIntoTheClaim) {
    QNV34Progress::menu();
    ASSERT_EQ(ui->current_menu, "v34_contracts");
    const std::vector<std::string> fresh = buttons();
    ASSERT_EQ(fresh.size(), 7u);
    EXPECT_EQ(fresh[0], "ACCEPT CONTRACT");
    EXPECT_EQ(fresh[6], "USE MODERN MEDKIT • +45 HP");

    // The menu is already open here, so this shows that the distance is checked when the button is
    // pressed. 20 m is well out of reach.
    world->player->set_global_position(glm::vec3(QNV34Progress::NEXUS_BOARD + glm::dvec3(20.0, 0.0, 0.0)));
    press(0);
    EXPECT_EQ(last_notice(), "Apropie-te de panoul de contracte.");
    // Read through field(), since a refused accept may leave no row for the contract.
    EXPECT_FALSE(engine::bool_field(engine::field(game->state["v34_contracts"], "port"), "active"));

    world->player->set_global_position(glm::vec3(QNV34Progress::NEXUS_BOARD));
    press(0);
    EXPECT_TRUE(engine::bool_field(game->state["v34_contracts"]["port"], "active"));
    // One change in total: the accept counted and the refused press before it did not.
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(ui->current_menu, "v34_contracts");
    EXPECT_EQ(buttons()[0], "CLAIM REWARD");
    // Accepting the first contract leaves the button of the second as it was.
    EXPECT_EQ(buttons()[1], "ACCEPT CONTRACT");
}

TEST_F(V34BoardMenu, TheBoardStandsWithItsPostsSignMechanicAndEntry) {
    for (const bool nexus : {true, false}) {
        SCOPED_TRACE(nexus ? "Nexus" : "present era");
        // Both passes use the same world, so the list is emptied to leave only the entry of the
        // board being built.
        world->interactables.clear();
        engine::Node3D* board = QNV34Progress::build(*world, nexus);
        ASSERT_NE(board, nullptr);
        EXPECT_EQ(board->name, "V34ContractBoard");
        EXPECT_EQ(board->position(), glm::vec3(nexus ? QNV34Progress::NEXUS_BOARD : QNV34Progress::PRESENT_BOARD));
        EXPECT_TRUE(engine::to_bool(board->get_meta("v32_permanent_shell")));
        int posts = 0;
        std::vector<std::string> labels;
        for (const auto& child : board->get_children()) {
            posts += child->is<engine::StaticBody3D>() ? 1 : 0;
        }
        // The empty name stands for the board itself. Its sign is a direct child, while the
        // mechanic's label hangs under his own node, so both are searched and the sign comes first
        // in the list.
        for (const char* name : {"", "V34Mechanic"}) {
            engine::Node* holder = *name ? board->find_child(name) : board;
            ASSERT_NE(holder, nullptr);
            for (const auto& child : holder->get_children()) {
                if (auto* label = dynamic_cast<engine::Label3D*>(child.get())) {
                    labels.push_back(label->text);
                }
            }
        }
        EXPECT_EQ(posts, 2);
        EXPECT_EQ(labels, (std::vector<std::string>{"CO-OP CONTRACTS\nMODERN CRAFTING", "DAX • MECANIC"}));
        ASSERT_EQ(world->interactables.size(), 1u);
        // The entry points at the board node itself, not at a post or the sign.
        EXPECT_EQ(world->interactables[0].node.get(), board);
        EXPECT_EQ(engine::text_field(world->interactables[0].data, "type"), "v34_board");
        EXPECT_EQ(engine::text_field(world->interactables[0].data, "text"), "CONTRACTS / MODERN CRAFTING");
        board->queue_free();
    }
}

} // namespace
