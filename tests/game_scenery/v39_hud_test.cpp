// The Nexus menus pressed in a headless tree: a locked division, a menu opened from afar, the Arena and co-op
// rows, the contract at another division's archivist, the players list, the minimap's least size and the objective
// line.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "addons/network/v7_network.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "game/battle/v49_battle_standin.h"
#include "game/core/game.h"
#include "game/core/localization.h"
#include "game/online/v33_social_standin.h"
#include "game/online/v9_world.h"
#include "game/player/player.h"
#include "game/scenery/v39_hud.h"
#include "game/scenery/v39_nexus.h"
#include "game/ui/ui.h"
#include "game/world/world.h"
#include "tests/support/game_tree.h"

using engine::Variant;

namespace {

// Walks depth first and lists a button or label before its own children, so the result follows the
// tree's order and the tests may index into it. A null node adds nothing.
void collect(engine::Node* node, std::vector<engine::Control*>& out) {
    if (node == nullptr) {
        return;
    }
    if (dynamic_cast<engine::Button*>(node) != nullptr || dynamic_cast<engine::Label*>(node) != nullptr) {
        out.push_back(dynamic_cast<engine::Control*>(node));
    }
    for (const auto& child : node->get_children()) {
        collect(child.get(), out);
    }
}

// Each test starts in the Nexus with eras 0 to 5 discovered and the player at the centre of
// division 0. A test opens a menu, then reads the texts or presses the buttons under ui->body, so
// state and position must be set before the menu call.
class NexusHudMenus : public testing_env::GameTreeTest {
protected:
    QNWorld* world = nullptr;
    QNUI* ui = nullptr;
    V7Network* network = nullptr;

    void SetUp() override {
        // The base set-up comes first because game and tree are used straight after it; if it
        // fails fatally, the macro returns before they are touched.
        ASSERT_NO_FATAL_FAILURE(GameTreeTest::SetUp());
        game->started = true;
        world = testing_env::add_idle_world(tree);
        ui = tree.root()->add_new<QNUI>();
        network = tree.find<V7Network>();
        // With its physics step off, the player stays where stand_in puts it, which the distance
        // checks rely on.
        world->player->set_physics_process(false);
        world->map_key = "nexus";
        game->state["discovered_rifts"] = Variant::array({0, 1, 2, 3, 4, 5});
        stand_in(0, 0.0f);
    }
    // The player `offset` metres from the era's division centre, toward the Nexus centre.
    void stand_in(int64_t era, float offset) {
        // direction points from the Nexus centre out to the division, so subtracting it moves
        // inward: era 0 with offset 10 goes from z = -110 to z = -100.
        const glm::vec3 centre = QNV39Nexus::division(era)->center;
        world->player->set_global_position(centre - QNV39Nexus::direction(era) * offset);
    }
    // The source texts of the open modal's buttons and labels, in order; buttons marked with "[b]".
    std::vector<std::string> shown() const {
        std::vector<engine::Control*> all;
        collect(ui->body.get(), all);
        const auto* loc = tree.find<Localization>();
        std::vector<std::string> out;
        for (engine::Control* c : all) {
            const bool button = dynamic_cast<engine::Button*>(c) != nullptr;
            out.push_back((button ? "[b]" : "") + (loc != nullptr ? loc->source_text(c) : std::string()));
        }
        return out;
    }
    // Returns the first button whose source text matches, so a caption used twice gives the
    // earlier one. No match is recorded as a test failure naming the open menu, and null comes
    // back.
    engine::Button* button(const std::string& caption) const {
        std::vector<engine::Control*> all;
        collect(ui->body.get(), all);
        const auto* loc = tree.find<Localization>();
        for (engine::Control* c : all) {
            if (auto* b = dynamic_cast<engine::Button*>(c); b != nullptr && loc->source_text(b) == caption) {
                return b;
            }
        }
        ADD_FAILURE() << caption << " in " << ui->current_menu;
        return nullptr;
    }
    std::vector<std::string> sent_kinds() const {
        std::vector<std::string> kinds;
        for (const auto& s : tree.find<V9World>()->sent) {
            kinds.push_back(s.kind);
        }
        return kinds;
    }
};

TEST_F(NexusHudMenus, ALockedDivisionShowsOnlyItsCountAndLockedMessage) {
    game->state["discovered_rifts"] = Variant::array({0});
    game->state["v32_passport"] = Variant::object();
    // Standing at the centre rules out distance as the reason for the short menu; era 5 is simply
    // absent from the discovered list.
    stand_in(5, 0.0f);
    QNV39HUD::menu(5);
    EXPECT_EQ(ui->current_menu, "v39_hub");
    const std::vector<std::string> texts = shown();
    ASSERT_EQ(texts.size(), 2u);
    // rfind with position 0 is a starts-with test: 0 means the text begins with the prefix, npos
    // that it does not. The number after the prefix is left open.
    EXPECT_EQ(texts[0].rfind("Players Online: ", 0), 0u);
    EXPECT_EQ(texts[1].rfind("[b]", 0), std::string::npos);
}

TEST_F(NexusHudMenus, FromMoreThanThirtyMetresOnlyTheWayThereIsOffered) {
    struct Case {
        float offset;
        bool near;
    };
    // The cases straddle 30 m. At 30.5 m the player is still inside the division's 36 m circle, so
    // this limit is separate from the fence; 45 m lies outside both.
    for (const Case& c : {Case{29.5f, true}, Case{30.5f, false}, Case{45.0f, false}}) {
        SCOPED_TRACE(c.offset);
        stand_in(3, c.offset);
        QNV39HUD::menu(3);
        const std::vector<std::string> texts = shown();
        if (c.near) {
            EXPECT_EQ(texts[1], "[b]SOLO RIFT — RETURN TO THIS ERA");
            continue;
        }
        ASSERT_EQ(texts.size(), 3u);
        EXPECT_EQ(texts[1], "[b]MERGI LA ACEST NEXUS");
        EXPECT_EQ(texts[2], "Accesul este verificat pe server după progresul tău.");
    }
}

TEST_F(NexusHudMenus, BothArenaButtonsOpenTheBattleArenaMenu) {
    ASSERT_NO_FATAL_FAILURE(go_online());
    auto& battle = tree.service<V49Battle>();
    battle.menus.clear();
    QNV39HUD::menu(0);
    button("ARENA • SOLO")->press();
    // The menu is opened afresh so that the second caption is looked up in a hub menu, whatever
    // the first press left on screen.
    QNV39HUD::menu(0);
    button("ARENA • PARTY")->press();
    EXPECT_EQ(battle.menus, (std::vector<int64_t>{0, 0}));
    EXPECT_TRUE(sent_kinds().empty());
    QNV39HUD::menu(0, "Arena");
    EXPECT_EQ(battle.menus.size(), 3u);
}

TEST_F(NexusHudMenus, TheCoopPartyButtonWithoutAPartySendsANonSoloEntry) {
    ASSERT_NO_FATAL_FAILURE(go_online());
    tree.service<V33Social>().party.clear();
    QNV39HUD::menu(0);
    button("CO-OP • PARTY")->press();
    const auto& sent = tree.find<V9World>()->sent;
    ASSERT_FALSE(sent.empty());
    // Looks at the last message alone, so earlier traffic does not matter. The data must match as
    // a whole: solo stays false although the party is empty.
    EXPECT_EQ(sent.back().kind, "v39_activity");
    EXPECT_EQ(sent.back().data, (Variant{{"era", 0}, {"mode", "Co-op Mission"}, {"solo", false}}));
}

TEST_F(NexusHudMenus, AnotherDivisionsContractShowsItsProgressButCannotBeClaimed) {
    struct Case {
        int64_t opened_at;
        Variant contract;
        bool disabled;
    };
    const Variant done{{"id", "nexus_c1"}, {"era", 2}, {"kills", 6}, {"boss", 1}, {"claimed", false}};
    const Variant half{{"id", "nexus_c1"}, {"era", 2}, {"kills", 4}, {"boss", 0}, {"claimed", false}};
    // Claiming needs both a finished contract and its own division: done is enabled at era 2 and
    // disabled at era 4, while 4 kills without the boss stay disabled even at era 2.
    for (const Case& c : {Case{2, done, false}, Case{4, done, true}, Case{2, half, true}}) {
        game->state["v39_quest"] = c.contract;
        QNV39HUD::quest(c.opened_at);
        EXPECT_EQ(ui->current_menu, "v39_quest");
        const std::vector<std::string> texts = shown();
        ASSERT_GE(texts.size(), 3u);
        EXPECT_EQ(texts[1].rfind("Inamici: ", 0), 0u) << texts[1];
        EXPECT_EQ(button("RIDICĂ RECOMPENSA INDIVIDUALĂ")->is_disabled(), c.disabled) << c.opened_at;
    }
    game->state["v39_quest"] = Variant::object();
    QNV39HUD::quest(2);
    EXPECT_NE(button("ACCEPTĂ CONTRACT"), nullptr);
}

TEST_F(NexusHudMenus, ThePlayersListStopsAtTwelveAndListsTheLocalPlayerAsALabel) {
    ASSERT_NO_FATAL_FAILURE(go_online());
    const glm::vec3 centre = QNV39Nexus::division(1)->center;
    const int own = network->multiplayer.get_unique_id();
    stand_in(1, 0.0f);
    network->players[own] =
        Variant{{"display_name", "Eu"}, {"map", "nexus"}, {"position", Variant::array({centre.x, centre.y, centre.z})}};
    // Peers 2 to 19 add 18 players to the local one, 19 in all, so the list has to cut off to give
    // 12 rows. The peers carry an era and no position, the local player a position and no era,
    // which covers both ways of belonging to division 1.
    for (int peer = 2; peer < 20; ++peer) {
        network->players[peer] = Variant{{"display_name", "P" + std::to_string(peer)}, {"map", "world"}, {"era", 1}};
    }
    QNV39HUD::players(1);
    const std::vector<std::string> texts = shown();
    ASSERT_EQ(texts.size(), 12u);
    EXPECT_EQ(texts[0], "Eu • HUB");
    EXPECT_EQ(texts[1], "P2 • EPOCĂ");
}

TEST_F(NexusHudMenus, TheMinimapFollowsANarrowRootsWidth) {
    struct Case {
        float width;
        glm::vec2 size;
    };
    // The rows fit the root's width less 100, capped at 520, with a height that follows the width
    // up to 390: 490 gives 390 by 390, and 400 gives 300 by 300.
    for (const Case& c :
         {Case{1280.0f, {520.0f, 390.0f}}, Case{490.0f, {390.0f, 390.0f}}, Case{400.0f, {300.0f, 300.0f}}}) {
        EXPECT_EQ(QNV39HUD::map_size(c.width), c.size) << c.width;
    }
    QNV39HUD::map_menu();
    EXPECT_EQ(ui->current_menu, "v39_map");
    auto* shown_map = dynamic_cast<QNV39Map*>(ui->body->find_child("V39Map"));
    ASSERT_NE(shown_map, nullptr);
    EXPECT_EQ(shown_map->get_custom_minimum_size(), QNV39HUD::map_size(ui->root->get_size().x));

    // On its own, 388 x 400 px: 358 px across the shown square, +x right and north up, above the legend's strip.
    auto* map = tree.root()->add_new<QNV39Map>();
    map->set_size({388.0f, 400.0f});
    EXPECT_NEAR(map->scale(), 1.0f, 1e-6f);
    // x is half of 388. The map's origin falls at y = 191, and z = -10 lifts the point by 10 px to
    // 181.
    EXPECT_EQ(map->point(0.0f, -10.0f), glm::vec2(194.0f, 181.0f));
    map->collect();
    ASSERT_FALSE(map->marks.empty());
    EXPECT_EQ(map->marks[1].size, 64.0f);
    size_t outlines = 0;
    for (const QNV39Map::Mark& m : map->marks) {
        outlines += m.kind == QNV39Map::Mark::Kind::Outline ? 1 : 0;
    }
    EXPECT_EQ(outlines, 6u);
}

TEST_F(NexusHudMenus, TheObjectiveLineNamesTheDivisionOrTheCrystalStep) {
    stand_in(3, 10.0f);
    EXPECT_EQ(QNV39HUD::objective(), "NEXUS ANTIC • SAFE ZONE\nAdună Party-ul la panou • Co-op / Arena / World Boss.");
    // Twenty metres from the Nexus centre is outside the divisions, so the quest step picks the
    // second line; it changes below without the player moving.
    world->player->set_global_position({0.0f, 0.2f, 20.0f});
    game->state["v32_nexus_quest"] = 1;
    EXPECT_EQ(QNV39HUD::objective(), "TEMPORAL NEXUS • SAFE ZONE\nRecuperează cristalul de rezonanță • est, 56 / 21.");
    game->state["v32_nexus_quest"] = 9;
    EXPECT_EQ(QNV39HUD::objective(),
              "TEMPORAL NEXUS • SAFE ZONE\nHARTĂ: 6 Nexus-uri • intrare și ieșire prin cercul colorat.");
}

} // namespace
