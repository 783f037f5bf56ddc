// The solo world's drops, loot bags and storage boxes: dropping and picking up, the bags of defeated creatures
// and loot chests with their nodes, who may take a bag, taking it whole or entry by entry, the boxes' per-item
// and bulk transfers, the era load's rebuild, and save rows of every wrong shape.
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/gtc/constants.hpp>
#include <gtest/gtest.h>

#include "engine/core/hash.h"
#include "engine/core/scene_tree.h"
#include "engine/core/task.h"
#include "engine/packed/scene_loader.h"
#include "engine/scene3d/label_3d.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "game/arena/v10_arena_standin.h"
#include "game/core/game.h"
#include "game/creatures/creature.h"
#include "game/geometry/visual.h"
#include "game/online/v9_world.h"
#include "game/player/player.h"
#include "game/quests/v8_boss.h"
#include "game/ui/ui.h"
#include "game/world/terrain.h"
#include "game/world/terrain_state.h"
#include "game/world/world.h"
#include "game/world/zone_builders.h"
#include "tests/support/game_tree.h"
#include "tests/support/scenery_pass.h"

using engine::Variant;

namespace {

// Compared character for character with the recorded notices, so a change of wording in the game
// fails the tests that use these two texts.
constexpr const char* ONLINE_DROP = "Utilise un depozit online pentru transferul obiectelor.";
constexpr const char* BAG_TAKEN = "Rucsac colectat. Echipamentul nou este în ARSENAL.";

// Fixture for a solo world in era 0 with a motionless player. The tests write rows straight into
// game->state, call the world's methods, then compare the state, the zone's nodes and
// world->interactables, which have to agree with one another.
class DropsTest : public testing_env::PlayingWorldTest {
protected:
    QNPlayer* player = nullptr;

    // The base setup builds the world, and a fatal failure there has to end this function before
    // world->player is read. Both kinds of processing are switched off so that a tree step does
    // not run the player's own code, and distances depend on stand() alone.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PlayingWorldTest::SetUp());
        game->state["era"] = 0;
        player = world->player.get();
        ASSERT_NE(player, nullptr);
        player->set_physics_process(false);
        player->set_process(false);
        stand({0.0f, 1.0f, 0.0f});
    }
    void stand(const glm::vec3& p) { player->set_global_position(p); }
    // Hands out a reference into the state, so tests can assign one count or replace the whole
    // inventory. held() below goes through int_field instead, which lets a test ask for an item
    // that has no entry and get 0.
    Variant& inventory() { return game->state["inventory"]; }
    int64_t held(const std::string& item) { return engine::int_field(game->state["inventory"], item); }

    // Shown nodes of the zone, not yet on their way out.
    std::vector<engine::Node3D*> shown(const std::string& prefix) {
        // A node queued for deletion stays among the zone's children until the queue is flushed.
        // Without the filter a refresh would seem to leave two sets of nodes. Matching by prefix
        // lets "Drop_" count all drops and "Drop_herb" those of one item.
        std::vector<engine::Node3D*> out;
        for (const auto& child : world->zone->get_children()) {
            if (child->name.starts_with(prefix) && !child->is_queued_for_deletion()) {
                out.push_back(dynamic_cast<engine::Node3D*>(child.get()));
            }
        }
        return out;
    }
    // Counts the interaction entries of type "loot". Bags have both a node and such an entry, and
    // tests compare this number with shown("Loot_") to catch one being rebuilt without the other.
    size_t loot_entries() {
        size_t n = 0;
        for (const NodeEntry& entry : world->interactables) {
            n += engine::text_field(entry.data, "type") == "loot" ? 1 : 0;
        }
        return n;
    }
    // A well-formed enemy bag row of era 0 with 3 wood and no gear. It has no "chest" field; tests
    // that need a chest, another era or a damaged field change their copy afterwards.
    static Variant bag(const std::string& id, const glm::vec3& at, const std::string& rarity = "Common") {
        return Variant{{"id", id},
                       {"era", 0},
                       {"pos", {at.x, at.y, at.z}},
                       {"rarity", rarity},
                       {"name", "Raptor"},
                       {"items", {{"wood", 3}}},
                       {"gear", Variant::array()}};
    }
    // Adds the body under the zone at a fixed spot, (4, 2, 1). The height of 2 is deliberately not
    // what a bag's position is compared with: ground_under_creature() uses the same x and z but
    // takes y from the terrain.
    QNCreature* creature(const std::string& id, const std::string& kind, bool boss = false,
                         const Variant& defn = Variant{{"name", "Fiară"}}) {
        QNCreature* body = boss ? world->zone->add_new<QNV8Boss>() : world->zone->add_new<QNCreature>();
        body->id = id;
        body->kind = kind;
        body->defn = defn;
        body->set_global_position({4.0f, 2.0f, 1.0f});
        return body;
    }
    // The first id of the prefix that passes the test.
    template <typename Test> static std::string first_id(const std::string& prefix, Test test) {
        // Searches upward from 0 with no limit, so the test must be one that some hash can pass.
        // Bag contents depend on the djb2 hash of the creature's id, and choosing an id by its
        // hash fixes the roll without replacing the random source.
        for (int n = 0;; ++n) {
            std::string id = prefix + std::to_string(n);
            if (test(engine::djb2(id))) {
                return id;
            }
        }
    }
    // The ground under the creatures' spot, bare terrain in this world.
    glm::vec3 ground_under_creature() {
        return {4.0f, static_cast<float>(QNTerrain::surface_height(tree.service<QNTerrainState>(), 4.0, 1.0)), 1.0f};
    }
    // Adds a plain node and makes world->companion refer to it. After a second call the companion
    // is the new node, so callers must use the latest returned pointer as the collector.
    engine::Node3D* add_companion(const glm::vec3& at) {
        auto* pet = world->zone->add_new<engine::Node3D>("Companion");
        pet->set_global_position(at);
        world->companion.reset(pet);
        return pet;
    }
};

// ---------------------------------------------------------------------------------------------------------
// Dropping and picking up

TEST_F(DropsTest, DroppingTheLastUnitLeavesARowOfOneBehindThePlayerAndASecondDropDoesNothing) {
    inventory()["stone"] = 1;
    // A quarter turn about y carries a local +z offset onto +x. The player at x = 10 therefore
    // gets its drop at 10 + 2.7 = 12.7 while z stays 20, which proves the offset follows the
    // model's rotation and not a world axis.
    player->model.rig->set_rotation({0.0f, glm::half_pi<float>(), 0.0f}); // the model's back faces +x
    stand({10.0f, 1.0f, 20.0f});
    world->drop_item("stone");
    // Nothing is held any more at this second call. It must not push the count to -1 or add a
    // second row, which the checks on the count and on the size of the list cover.
    world->drop_item("stone");
    EXPECT_EQ(held("stone"), 0);
    const Variant& drops = game->state["drops"];
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(engine::int_field(drops[0], "amount"), 1);
    EXPECT_EQ(engine::int_field(drops[0], "era"), 0);
    EXPECT_EQ(engine::text_field(drops[0], "item"), "stone");
    const glm::vec3 at = engine::to_vec3(drops[0]["pos"]);
    EXPECT_NEAR(at.x, 12.7f, 1e-4f);
    EXPECT_NEAR(at.z, 20.0f, 1e-4f);
    // The row's height is the terrain's at the drop's own x and z, not the player's y of 1 and not
    // the terrain under the player.
    EXPECT_NEAR(at.y, QNTerrain::surface_height(tree.service<QNTerrainState>(), at.x, at.z), 1e-4);
    const auto nodes = shown("Drop_");
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_TRUE(engine::to_bool(nodes[0]->get_meta("drop")));
    // The node floats 0.25 above the saved position. The lift belongs to the node alone; the row
    // keeps the bare ground height, so repeated rebuilds cannot raise the drop step by step.
    EXPECT_NEAR(nodes[0]->position().y, at.y + 0.25f, 1e-4f);
    EXPECT_NEAR(nodes[0]->scale().x, 0.45f, 1e-6f);
    // The stone's still life: three atlas-textured stones.
    std::vector<engine::MeshInstance3D*> stones;
    for (const auto& child : nodes[0]->get_children()) {
        if (auto* mesh = dynamic_cast<engine::MeshInstance3D*>(child.get())) {
            stones.push_back(mesh);
        }
    }
    ASSERT_EQ(stones.size(), 3u);
    EXPECT_NE(stones[0]->material_override, nullptr);
}

// Three refusals that must leave the count and the drop list untouched. Holding none and being in
// an arena match are silent, while being online tells the player which way to use instead.
TEST_F(DropsTest, NoDropOnlineInAnArenaMatchOrWithoutTheItem) {
    struct Case {
        const char* name;
        int64_t count;
        bool arena;
        bool online;
        std::vector<std::string> said;
    };
    // The online case has to stay last: go_online() is not undone inside the loop, so a case
    // placed after it would also run online and could be refused for the wrong reason.
    const std::vector<Case> cases = {
        {"none held", 0, false, false, {}},
        {"arena match", 3, true, false, {}},
        {"online", 3, false, true, {ONLINE_DROP}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        notices.clear();
        inventory()["wood"] = c.count;
        tree.find<V10Arena>()->local_active = c.arena;
        if (c.online) {
            ASSERT_NO_FATAL_FAILURE(go_online());
        }
        world->drop_item("wood");
        EXPECT_EQ(engine::int_field(game->state["inventory"], "wood"), c.count);
        EXPECT_TRUE(game->state["drops"].empty());
        EXPECT_EQ(notices, c.said);
    }
}

// Brackets the pickup reach between 1.3 m, taken, and 1.5 m, left. The body is 1.6 m above the
// drop, so a distance that counted height would already refuse the first case, and would give
// about 2.06 m for the second.
TEST_F(DropsTest, DropsWithinReachAreTakenMeasuredFlat) {
    struct Case {
        const char* name;
        glm::vec3 drop;
        int64_t era;
        bool taken;
    };
    // The player stands on a hill 5 m up, its body 1.6 m above the ground.
    const glm::vec3 on_hill{30.0f, 6.6f, -12.0f};
    const std::vector<Case> cases = {
        {"under the player on the hill", {30.0f, 5.0f, -12.0f}, 0, true},
        {"at the edge of reach", {31.3f, 5.0f, -12.0f}, 0, true},
        {"just out of reach", {30.0f, 5.0f, -10.5f}, 0, false},
        {"of another era", {30.0f, 5.0f, -12.0f}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        inventory()["fiber"] = 2;
        game->state["drops"] = Variant::array(
            {Variant{{"era", c.era}, {"item", "fiber"}, {"amount", 3}, {"pos", {c.drop.x, c.drop.y, c.drop.z}}}});
        // A copy, taken before the call, because pick_up_drops() may rewrite the list in place.
        // Comparing whole rows also catches a refused drop whose amount or position was altered.
        const Variant before = game->state["drops"];
        stand(on_hill);
        world->pick_up_drops();
        EXPECT_EQ(held("fiber"), c.taken ? 5 : 2);
        EXPECT_EQ(game->state["drops"], c.taken ? Variant::array() : before) << "a drop left lies as it was";
    }
}

// The player is at x = 0, so herb at 0.5 and metal at -1 are taken. Wood at 9 and fiber at 20 are
// too far, stone lies in era 3, and the string is no record. All four of those must survive in
// their old order, since a pickup may not discard rows it cannot use.
TEST_F(DropsTest, APickupTakesOnlyTheDropsInReachAndKeepsTheRestInOrder) {
    const auto row = [](const char* item, float x, int64_t era = 0) {
        return Variant{{"era", era}, {"item", item}, {"amount", 2}, {"pos", {x, 0.0f, 0.0f}}};
    };
    game->state["drops"] = Variant::array({row("wood", 9.0f), row("herb", 0.5f), "not a row", row("stone", 0.0f, 3),
                                           row("metal", -1.0f), row("fiber", 20.0f)});
    // Builds the nodes before the pickup, so that the later count shows the pickup itself removed
    // the nodes of the taken rows.
    world->refresh_drops();
    stand({0.0f, 1.0f, 0.0f});
    world->pick_up_drops();
    EXPECT_EQ(held("herb"), 2);
    EXPECT_EQ(held("metal"), 2);
    EXPECT_EQ(game->state["drops"],
              Variant::array({row("wood", 9.0f), "not a row", row("stone", 0.0f, 3), row("fiber", 20.0f)}));
    // Four rows remain but two nodes: wood and fiber. The stone belongs to another era and the
    // string cannot be drawn.
    EXPECT_EQ(shown("Drop_").size(), 2u) << "the nodes follow";
    world->pick_up_drops();
    EXPECT_EQ(held("herb"), 2) << "taken once";
}

TEST_F(DropsTest, OnlineADropInReachStaysWhereItLies) {
    // The inventory takes nothing while online: taking the drop then would lose it.
    const Variant drops = Variant::array({Variant{{"era", 0}, {"item", "herb"}, {"amount", 3}, {"pos", {0, 0, 0}}}});
    game->state["drops"] = drops;
    ASSERT_NO_FATAL_FAILURE(go_online());
    stand({0.0f, 1.0f, 0.0f});
    world->pick_up_drops();
    EXPECT_EQ(game->state["drops"], drops);
    EXPECT_EQ(held("herb"), 0);
}

// ---------------------------------------------------------------------------------------------------------
// Enemy bags

TEST_F(DropsTest, OneBagPerCreatureIdWithTheKindsContents) {
    struct Case {
        const char* kind;
        Variant items;
        Variant gear;
    };
    const std::vector<Case> cases = {
        {"raider",
         {{"wood", 12}, {"stone", 6}, {"food", 2}, {"hide", 3}, {"metal", 3}},
         Variant::array({"axe", "leather"})},
        {"scout", {{"arrow", 16}, {"fiber", 8}, {"food", 2}, {"metal", 4}}, Variant::array({"crossbow"})},
        {"elite",
         {{"cell", 18}, {"ammo", 16}, {"metal", 10}, {"crystal", 3}},
         Variant::array({"laser", "pistol", "tech"})},
        {"drone", {{"metal", 8}, {"cell", 10}, {"crystal", 2}}, Variant::array()},
        {"dragon", {{"crystal", 6}, {"hide", 8}, {"metal", 6}}, Variant::array()},
        {"carnivore", {{"petal", 4}, {"herb", 4}, {"crystal", 2}}, Variant::array()},
        {"snake", {{"venom", 2}, {"hide", 2}, {"herb", 1}}, Variant::array()},
        {"raptor", {{"hide", 3}, {"food", 2}, {"herb", 2}}, Variant::array()},
    };
    // The Future era cleans nothing out of a bag.
    game->state["era"] = 2;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        game->state["loot"] = Variant::array();
        // A Common roll (no crystals, no loot weapon) and a remainder by 3 (no mana flask).
        const std::string id =
            first_id("enemy_" + std::to_string(n++) + "_", [](uint32_t h) { return h % 1000 >= 150 && h % 3 != 0; });
        QNCreature* body = creature(id, c.kind);
        world->enemy_loot(*body);
        // Creatures may report their defeat more than once. The bag is keyed by creature id, and a
        // second call must neither add a row nor a second node.
        world->enemy_loot(*body); // the same creature again: its bag is still there
        const Variant& loot = game->state["loot"];
        ASSERT_EQ(loot.size(), 1u);
        EXPECT_EQ(loot[0]["items"], c.items);
        EXPECT_EQ(loot[0]["gear"], c.gear);
        EXPECT_EQ(engine::text_field(loot[0], "rarity"), "Common");
        EXPECT_EQ(engine::text_field(loot[0], "name"), "Fiară");
        EXPECT_EQ(engine::int_field(loot[0], "era", -1), 2);
        // The creature floats at y = 2, but its bag is laid on the terrain beneath it.
        EXPECT_EQ(engine::to_vec3(loot[0]["pos"]), ground_under_creature());
        EXPECT_EQ(shown("Loot_" + id).size(), 1u);
    }
}

// Follows one bag through all the steps, because their order shows in the result. The id's roll
// makes it Legendary, which brings crystals and a weapon; the drawn piece then comes after that
// weapon in the gear list and lowers the bag's final rarity to its own, Rare.
TEST_F(DropsTest, ABagGetsItsRarityThenItsCrystalsAndCleanUpThenAPieceThenTheFlask) {
    game->state["era"] = 0;
    // An elite soldier whose id rolls 59 (Legendary on the elite scale) and whose hash divides by 3.
    const std::string id = first_id("soldier_", [](uint32_t h) { return h % 1000 == 59 && h % 3 == 0; });
    QNCreature* body = creature(id, "soldier", false, Variant{{"name", "Soldat"}, {"damage", 9.0}, {"elite", true}});
    std::vector<double> draws = {0.1, 0.5, 0.0}; // a piece, Rare, boots
    // Replaces the world's random source with a scripted one. Values are handed out from the front
    // and 0.99 follows once they are spent. The later check that the list is empty proves all
    // three were asked for.
    world->loot_draw = [&draws] {
        const double u = draws.empty() ? 0.99 : draws.front();
        if (!draws.empty()) {
            draws.erase(draws.begin());
        }
        return u;
    };
    world->enemy_loot(*body);
    EXPECT_TRUE(draws.empty());
    ASSERT_EQ(game->state["loot"].size(), 1u);
    const Variant& bag = game->state["loot"][0];
    EXPECT_EQ(bag["items"], (Variant{{"metal", 10}, {"crystal", 17}, {"mana_flask", 1}}))
        << "the Legendary crystals are added and the Future's cells and the Present's ammunition are cleaned out";
    EXPECT_EQ(bag["gear"], Variant::array({"era0_legendary", "gear_0_boots_rare"}))
        << "the weapon of the rolled rarity, then the piece";
    EXPECT_EQ(bag["rarity"], "Rare") << "the piece's rarity is the bag's";
}

// The id is chosen to give an ordinary creature a Common bag, so the Legendary rarity here comes
// from the boss body and not from the roll. Bullion is credited straight to the state, 5 + 2 = 7,
// and is not put into the bag.
TEST_F(DropsTest, ThePortalGuardiansBagIsLegendaryWithTheDragonSwordAndBullion) {
    game->state["era"] = 1;
    game->state["v8"]["bullion"] = 5;
    const std::string id = first_id("guard_", [](uint32_t h) { return h % 1000 >= 150 && h % 3 != 0; });
    world->enemy_loot(*creature(id, "raider", true));
    ASSERT_EQ(game->state["loot"].size(), 1u);
    const Variant& bag = game->state["loot"][0];
    EXPECT_EQ(bag["rarity"], "Legendary");
    // The axe and leather an ordinary raider leaves in the table above are absent here. Note also
    // that the state's era 1 pairs with the weapon id "era2_legendary": the digit in such an id is
    // not simply the era index.
    EXPECT_EQ(bag["gear"], Variant::array({"dragon_sword", "era2_legendary"}));
    EXPECT_EQ(bag["items"]["crystal"], 14);
    EXPECT_EQ(engine::int_field(game->state["v8"], "bullion"), 7);
}

// With every draw at 0.99 the piece cannot be owed to a low first draw, as it is with 0.1 in the
// soldier's test. It still goes in last, and its Mythic rarity becomes the bag's.
TEST_F(DropsTest, TheSpiderQueensBagAlwaysHoldsAMythicPiece) {
    game->state["era"] = 1;
    world->loot_draw = [] { return 0.99; };
    world->enemy_loot(*creature("v16_spider_queen", "spider_queen", false,
                                Variant{{"name", "Mama păianjenilor"}, {"damage", 22.0}, {"elite", true}}));
    ASSERT_EQ(game->state["loot"].size(), 1u);
    const Variant& bag = game->state["loot"][0];
    EXPECT_EQ(bag["rarity"], "Mythic");
    ASSERT_FALSE(bag["gear"].empty());
    EXPECT_EQ(bag["gear"].back(), "gear_2_shield_mythic");
    EXPECT_EQ(bag["items"]["crystal_green"], 6);
}

// The expectation is worked out from the same hash, so the flask depends on the id alone: the same
// creature gives the same answer each time. Twelve different ids leave twelve bags, and the newest
// is read from the end of the list.
TEST_F(DropsTest, OneIdInThreeGetsAManaFlask) {
    for (int i = 0; i < 12; ++i) {
        const std::string id = "wolf_" + std::to_string(i);
        world->enemy_loot(*creature(id, "wolf"));
        const Variant& row = game->state["loot"].back();
        EXPECT_EQ(engine::int_field(row["items"], "mana_flask"), engine::djb2(id) % 3 == 0 ? 1 : 0) << id;
    }
    EXPECT_EQ(game->state["loot"].size(), 12u);
}

TEST_F(DropsTest, OnlineCreaturesLeaveNoBag) {
    ASSERT_NO_FATAL_FAILURE(go_online());
    world->enemy_loot(*creature("raider_1", "raider"));
    EXPECT_TRUE(game->state["loot"].empty());
}

// ---------------------------------------------------------------------------------------------------------
// Bag nodes

TEST_F(DropsTest, BagNodesShowTheirRarityAndOnlyTheRarerOnesALightPillar) {
    struct Case {
        const char* rarity;
        const char* color;
        bool pillar;
    };
    // "Unheard" is a rarity the game does not know. It falls back to the Common colour but still
    // gets a pillar, so the pillar is withheld for the name Common and not for that colour.
    const std::vector<Case> cases = {
        {"Common", "c2c8cb", false},   {"Rare", "72b9ff", true},   {"Epic", "c98aff", true},
        {"Legendary", "ffcc72", true}, {"Mythic", "ff819e", true}, {"Unheard", "c2c8cb", true},
    };
    game->state["loot"] = Variant::array();
    for (size_t i = 0; i < cases.size(); ++i) {
        game->state["loot"].push_back(
            bag(std::string("bag_") + cases[i].rarity, {static_cast<float>(i) * 3.0f, 1.0f, 5.0f}, cases[i].rarity));
    }
    Variant chest = bag("chest_1", {0.0f, 0.0f, -5.0f}, "Rare");
    chest["chest"] = true;
    chest["name"] = "Provizii";
    game->state["loot"].push_back(chest);
    world->refresh_loot();
    world->refresh_loot(); // rebuilt whole: no second set of nodes or entries
    EXPECT_EQ(loot_entries(), cases.size() + 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rarity);
        const auto nodes = shown(std::string("Loot_bag_") + c.rarity);
        ASSERT_EQ(nodes.size(), 1u);
        // The pillar is looked up by node name and the ring by its mesh, so renaming "LightPillar"
        // or changing the ring's shape breaks this test even if the bag looks the same.
        const auto* pillar = dynamic_cast<engine::MeshInstance3D*>(nodes[0]->find_child("LightPillar"));
        EXPECT_EQ(pillar != nullptr, c.pillar);
        const engine::Color color = engine::Color::hex(c.color);
        if (pillar != nullptr) {
            // These compare the material and mesh handles, not their contents. They hold only
            // while QNVisual returns an equal handle for equal arguments, so dropping that sharing
            // would fail here.
            EXPECT_EQ(pillar->material_override, QNVisual::mat(color, 0.8f, 0.32f));
            EXPECT_EQ(pillar->mesh, QNVisual::shape("cylinder"));
        }
        const engine::MeshInstance3D* ring = nullptr;
        for (const auto& part : nodes[0]->get_children()) {
            if (const auto* m = dynamic_cast<const engine::MeshInstance3D*>(part.get());
                m != nullptr && m->mesh == QNVisual::shape("torus")) {
                ring = m;
            }
        }
        ASSERT_NE(ring, nullptr);
        EXPECT_EQ(ring->material_override, QNVisual::mat(color, 0.55f)) << "the ring glows in the rarity colour";
        const auto* label = nodes[0]->find_child_of_type<engine::Label3D>();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text, std::string("RUCSAC • ") + c.rarity + "\nRaptor");
        EXPECT_EQ(label->modulate, color);
        // The rows are saved at y = 1 and the nodes stand at 1.25, the same 0.25 lift that drops
        // get.
        EXPECT_NEAR(nodes[0]->position().y, 1.25f, 1e-5f);
    }
    const auto chests = shown("Loot_chest_1");
    ASSERT_EQ(chests.size(), 1u);
    EXPECT_EQ(chests[0]->find_child_of_type<engine::Label3D>()->text, "CUFĂR • Rare\nProvizii");
    EXPECT_EQ(chests[0]->find_child_of_type<engine::CollisionObject3D>(), nullptr) << "a chest bag has no collider";
    // The chest was the last row pushed, so its entry is expected last. The entry carries the
    // bag's id, which is what a later take uses to find the row again, and it points at the very
    // node on show.
    const NodeEntry& entry = world->interactables.back();
    EXPECT_EQ(entry.data, (Variant{{"type", "loot"}, {"id", "chest_1"}, {"text", "Deschide rucsacul"}}));
    EXPECT_EQ(entry.node.get(), chests[0]);
}

TEST_F(DropsTest, OnlyTheCurrentErasBagsAndDropsAreShown) {
    Variant other = bag("far", {0.0f, 0.0f, 0.0f});
    other["era"] = 2;
    game->state["loot"] = Variant::array({bag("near", {1.0f, 0.0f, 0.0f}), other});
    game->state["drops"] = Variant::array({Variant{{"era", 2}, {"item", "wood"}, {"amount", 1}, {"pos", {9, 0, 9}}},
                                           Variant{{"era", 0}, {"item", "herb"}, {"amount", 2}, {"pos", {9, 0, 9}}}});
    // The second argument is the load ticket, not an era; the era comes from the state. A true
    // result says the rebuild ran, in contrast to the dead ticket tested further down.
    EXPECT_TRUE(zone_builders::world_refresh_drops(*world, 0));
    EXPECT_TRUE(zone_builders::world_refresh_loot(*world, 0));
    EXPECT_EQ(shown("Drop_").size(), 1u);
    EXPECT_EQ(shown("Drop_herb").size(), 1u);
    EXPECT_EQ(shown("Loot_").size(), 1u);
    EXPECT_EQ(shown("Loot_near").size(), 1u);
}

TEST_F(DropsTest, TheInteractActionOnABagOpensItsScreen) {
    // The UI node must be in the tree before interact() is called, as the bag's screen opens
    // there.
    auto* ui = tree.root()->add_new<QNUI>();
    game->state["loot"] = Variant::array({bag("bag_9", {1.0f, 0.0f, 0.0f})});
    world->refresh_loot();
    // The order matters: refresh_loot() registers the bag's entry, find_nearest() picks it from
    // the player's position 1 m away, and interact() acts on what was picked.
    world->find_nearest();
    EXPECT_EQ(engine::text_field(world->nearest, "type"), "loot");
    world->interact();
    EXPECT_EQ(ui->current_menu, "loot");
}

// ---------------------------------------------------------------------------------------------------------
// Who may take a bag

TEST_F(DropsTest, ThePlayerWithinReachOrTheCompanionNearTheBagWithThePlayerAround) {
    struct Case {
        const char* name;
        glm::vec3 player;
        std::optional<glm::vec3> companion; // the collector, when set
        bool pet_master;
        bool allowed;
    };
    // The bag lies at the origin; distances are flat, heights do not count.
    const std::vector<Case> cases = {
        {"player at 4.4 m", {4.4f, 9.0f, 0.0f}, std::nullopt, false, true},
        {"player at 4.6 m", {4.6f, 0.0f, 0.0f}, std::nullopt, false, false},
        {"companion at 2.4 m, player at 13 m", {0.0f, 0.0f, 13.0f}, glm::vec3(2.4f, 3.0f, 0.0f), false, true},
        {"companion at 2.6 m", {0.0f, 0.0f, 13.0f}, glm::vec3(2.6f, 0.0f, 0.0f), false, false},
        {"companion at 3.1 m with pet_master", {0.0f, 0.0f, 1.0f}, glm::vec3(3.1f, 0.0f, 0.0f), true, true},
        {"companion at 3.3 m with pet_master", {0.0f, 0.0f, 1.0f}, glm::vec3(3.3f, 0.0f, 0.0f), true, false},
        {"companion at the bag, player at 14.5 m", {14.5f, 0.0f, 0.0f}, glm::vec3(0.0f), false, false},
    };
    const Variant row = bag("b", {0.0f, 0.0f, 0.0f});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game->state["skills"] = c.pet_master ? Variant::array({"pet_master"}) : Variant::array();
        stand(c.player);
        // A null collector means the player takes the bag. When a companion is given, its own
        // distance decides: in the 3.3 m case the player stands 1 m from the bag and the answer is
        // still no.
        const engine::Node3D* collector = c.companion ? add_companion(*c.companion) : nullptr;
        EXPECT_EQ(world->loot_allowed(row, collector), c.allowed);
    }
    // Anything else as the collector, a companion gone, or a bag of another era.
    stand({0.0f, 0.0f, 1.0f});
    // The player is 1 m from the bag and the real companion is near it as well, so this node can
    // be refused only for not being the companion.
    auto* stranger = world->zone->add_new<engine::Node3D>("Stranger");
    add_companion({1.0f, 0.0f, 0.0f});
    EXPECT_FALSE(world->loot_allowed(row, stranger));
    Variant elsewhere = row;
    elsewhere["era"] = 3;
    EXPECT_FALSE(world->loot_allowed(elsewhere));
    // With no companion left the stranger must still be refused; an empty companion must not be
    // taken as a match for whatever node is passed.
    world->companion.reset();
    EXPECT_FALSE(world->loot_allowed(row, stranger));
}

// ---------------------------------------------------------------------------------------------------------
// Taking bags

TEST_F(DropsTest, TakingTheWholeBagGivesItsItemsAndGearOnce) {
    // Leaves room for 9 of the bag's 30 wood. The count stops at 9999 and the other 21 are lost
    // with the bag, unlike a withdrawal from a box, which leaves the surplus there.
    inventory()["wood"] = 9990;
    game->state["era"] = 1;
    Variant row = bag("chest_7", {1.0f, 0.0f, 0.0f}, "Legendary");
    row["era"] = 1;
    row["chest"] = true;
    row["items"] = {{"wood", 30}, {"herb", 2}, {"bad", "x"}, {"cell", 4}};
    // Each id takes another path: a new weapon, one already owned, an armor, a weapon of a later
    // era, a gear piece, an unknown name, and a number where text belongs.
    row["gear"] = Variant::array({"crossbow", "axe", "knight", "laser", "gear_1_boots_rare", "no_such_gear", 7});
    game->state["loot"] = Variant::array({row});
    world->refresh_loot();
    EXPECT_TRUE(world->collect_loot("chest_7"));
    EXPECT_EQ(held("wood"), 9999) << "the inventory keeps its cap";
    EXPECT_EQ(held("herb"), 2);
    const Variant& weapons = game->state["weapons"];
    EXPECT_EQ(std::count(weapons.begin(), weapons.end(), Variant("axe")), 1) << "an owned weapon is not doubled";
    EXPECT_EQ(std::count(weapons.begin(), weapons.end(), Variant("crossbow")), 1);
    EXPECT_EQ(std::count(weapons.begin(), weapons.end(), Variant("era2_legendary")), 1)
        << "the bag is cleaned again as it is taken, which gives it the weapon of its rarity";
    EXPECT_EQ(std::count(weapons.begin(), weapons.end(), Variant("laser")), 0) << "the Future's weapon stays behind";
    EXPECT_EQ(held("cell"), 0);
    EXPECT_EQ(std::count(game->state["armors"].begin(), game->state["armors"].end(), Variant("knight")), 1);
    // Pieces are kept in a map from id to a number that starts at 0, not in a list like weapons
    // and armors, so the entry's presence is what says the piece is owned.
    EXPECT_EQ(game->state["v15_gear"]["gear_1_boots_rare"], 0);
    EXPECT_EQ(game->state["v15_gear"].size(), 8u) << "the seven starting pieces and the dropped one";
    EXPECT_EQ(engine::int_field(game->state["v16_stats"], "gear_drops"), 1);
    // A chest leaves a flag under its own id when it is emptied. Enemy bags do not, as the
    // companion's test below checks.
    EXPECT_TRUE(engine::bool_field(game->state["flags"], "chest_7"));
    EXPECT_TRUE(game->state["loot"].empty());
    EXPECT_EQ(loot_entries(), 0u);
    EXPECT_TRUE(shown("Loot_").empty());
    EXPECT_EQ(notices, std::vector<std::string>{BAG_TAKEN});
    EXPECT_GE(changes, 1);
    EXPECT_FALSE(world->collect_loot("chest_7")) << "gone";
}

TEST_F(DropsTest, TheCompanionTakesABagNearItButNeverOneOutOfReach) {
    game->state["loot"] = Variant::array({bag("b", {0.0f, 0.0f, 0.0f})});
    // At 12 m the player is too far to take the bag alone but close enough for the companion to do
    // so. That makes the companion's distance, 2.6 m and then 2.4 m, the one thing that changes
    // the result.
    stand({0.0f, 0.0f, 12.0f});
    const engine::Node3D* pet = add_companion({2.6f, 0.0f, 0.0f});
    EXPECT_FALSE(world->collect_loot("b", pet));
    EXPECT_FALSE(world->collect_loot("b")) << "the player is 12 m away";
    EXPECT_EQ(game->state["loot"].size(), 1u);
    pet = add_companion({2.4f, 0.0f, 0.0f});
    EXPECT_TRUE(world->collect_loot("b", pet));
    EXPECT_EQ(held("wood"), 3);
    EXPECT_FALSE(engine::has_field(game->state["flags"], "b")) << "an enemy bag sets no flag";
}

// Items and gear are separate lists within a bag, and both must be empty before the bag goes.
// After the herb is taken no items are left, yet the bag stays until the axe has gone too.
TEST_F(DropsTest, TakingAChestEntryByEntryRemovesItAtTheLastAndSetsItsFlag) {
    Variant row = bag("chest_2", {1.0f, 0.0f, 0.0f});
    row["chest"] = true;
    row["items"] = {{"wood", 4}, {"herb", 1}};
    row["gear"] = Variant::array({"axe", "crossbow"});
    game->state["loot"] = Variant::array({row});
    world->refresh_loot();
    struct Step {
        const char* entry;
        bool gear;
        bool taken;
    };
    const std::vector<Step> steps = {
        {"stone", false, false}, // not in the bag
        {"herb", true, false},   // an item asked for as gear
        {"wood", false, true},   {"crossbow", true, true}, {"crossbow", true, false},
        {"herb", false, true},   {"axe", true, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.entry);
        // Checked before each step, the last included, so the flag can have been set by nothing
        // but the final take. Setting it earlier would mark a chest as emptied while it still held
        // something.
        ASSERT_FALSE(engine::bool_field(game->state["flags"], "chest_2"));
        EXPECT_EQ(world->collect_one("chest_2", s.entry, s.gear), s.taken);
    }
    EXPECT_EQ(held("wood"), 4);
    EXPECT_EQ(held("herb"), 1);
    EXPECT_TRUE(engine::bool_field(game->state["flags"], "chest_2"));
    EXPECT_TRUE(game->state["loot"].empty());
    EXPECT_EQ(loot_entries(), 0u);
    EXPECT_TRUE(notices.empty()) << "a single take says nothing";
}

// A single take obeys the same reach as a whole one: 4.6 m is just beyond the player's limit. The
// bag must keep its full 3 wood.
TEST_F(DropsTest, ASingleTakeFromTooFarIsRefused) {
    game->state["loot"] = Variant::array({bag("b", {0.0f, 0.0f, 0.0f})});
    stand({4.6f, 0.0f, 0.0f});
    EXPECT_FALSE(world->collect_one("b", "wood"));
    EXPECT_EQ(held("wood"), 0);
    EXPECT_EQ(game->state["loot"][0]["items"], (Variant{{"wood", 3}}));
}

// ---------------------------------------------------------------------------------------------------------
// Storage boxes

TEST_F(DropsTest, PerItemTransfersKeepTheLimitsAndARefusalMovesNothing) {
    struct Case {
        const char* name;
        int64_t held;
        int64_t boxed;
        const char* item;
        int64_t count;
        bool deposit;
        bool moved;
    };
    const std::vector<Case> cases = {
        {"deposit to exactly 9999", 10, 9989, "wood", 10, true, true},
        {"one unit more", 11, 9989, "wood", 11, true, false},
        {"1000 at once", 1000, 0, "wood", 1000, true, true},
        {"1001 at once", 2000, 0, "wood", 1001, true, false},
        {"nothing", 5, 0, "wood", 0, true, false},
        {"a negative count", 5, 5, "wood", -3, false, false},
        {"more than held", 4, 0, "stone", 5, true, false},
        {"withdraw what the box holds", 0, 7, "stone", 7, false, true},
        {"withdraw more than it holds", 0, 7, "stone", 8, false, false},
        {"withdraw into a full inventory", 9999, 1, "stone", 1, false, false},
        {"withdraw to exactly 9999", 9000, 1000, "stone", 999, false, true},
        {"not an item of the game", 5, 0, "no_item", 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The held count is set even for "no_item", so that case is refused because the item is
        // unknown and not because too little is held.
        inventory()[c.item] = c.held;
        game->state["storage"] = {{"chest_a", {{c.item, c.boxed}}}};
        const int before = changes;
        EXPECT_EQ(world->storage_transfer_item("chest_a", c.item, c.count, c.deposit), c.moved);
        // Signed amount that goes into the box: positive for a deposit, negative for a withdrawal,
        // zero for a refusal. What one side gains the other loses, so both sums below catch units
        // being created or lost.
        const int64_t moved = c.moved ? (c.deposit ? c.count : -c.count) : 0;
        EXPECT_EQ(held(c.item), c.held - moved);
        EXPECT_EQ(engine::int_field(game->state["storage"]["chest_a"], c.item), c.boxed + moved);
        // The change counter must rise for a real move and stay still for a refusal, so refused
        // requests do not announce a change.
        EXPECT_EQ(changes > before, c.moved);
    }
}

// The state has no record for "fridge_1" yet. The deposit creates it, so callers need not prepare
// a box first.
TEST_F(DropsTest, AFirstDepositMakesTheBox) {
    inventory()["metal"] = 3;
    game->state["storage"] = Variant::object();
    EXPECT_TRUE(world->storage_transfer_item("fridge_1", "metal", 2, true));
    EXPECT_EQ(game->state["storage"]["fridge_1"], (Variant{{"metal", 2}}));
    EXPECT_EQ(held("metal"), 1);
}

// Bulk transfers follow other rules than per-item ones. A deposit ignores both the 1000 per move
// and the 9999 in the box, 9000 + 5000 = 14000, but moves just the seven materials. A withdrawal
// respects the inventory's cap and moves what fits.
TEST_F(DropsTest, BulkDepositMovesEveryMaterialUncappedAndBulkWithdrawalLeavesWhatDoesNotFit) {
    inventory() = {{"wood", 9000}, {"stone", 4}, {"metal", 1},   {"fiber", 2},
                   {"hide", 3},    {"herb", 5},  {"crystal", 6}, {"food", 8}};
    game->state["storage"] = {{"c", {{"wood", 5000}, {"arrow", 2}}}};
    world->storage_transfer("c", true);
    EXPECT_EQ(game->state["storage"]["c"], (Variant{{"wood", 14000},
                                                    {"arrow", 2},
                                                    {"stone", 4},
                                                    {"metal", 1},
                                                    {"fiber", 2},
                                                    {"hide", 3},
                                                    {"herb", 5},
                                                    {"crystal", 6}}))
        << "a box may hold more than 9999";
    for (const char* item : {"wood", "stone", "metal", "fiber", "hide", "herb", "crystal"}) {
        EXPECT_EQ(held(item), 0) << item;
    }
    EXPECT_EQ(held("food"), 8) << "food is not a building material";

    inventory()["wood"] = 1000;
    inventory()["herb"] = 9999;
    // The inventory has room for 9999 - 1000 = 8999 wood, so 14000 - 8999 = 5001 stay, and all 5
    // herb stay because herb is full. Arrows do come out although a bulk deposit would not put
    // them in. Entries that reach zero are removed from the box.
    world->storage_transfer("c", false);
    EXPECT_EQ(held("wood"), 9999);
    EXPECT_EQ(held("stone"), 4);
    EXPECT_EQ(held("arrow"), 2);
    EXPECT_EQ(held("herb"), 9999);
    EXPECT_EQ(game->state["storage"]["c"], (Variant{{"wood", 5001}, {"herb", 5}}))
        << "what the inventory cannot take stays in the box";
}

// Online, a true result means the request was sent, not that anything moved: local counts and the
// box stay as they are. The bulk call sends nothing at all, which is why one message is expected
// after three calls.
TEST_F(DropsTest, OnlineTheServerIsAskedAndNothingMovesHere) {
    inventory()["wood"] = 10;
    game->state["storage"] = {{"c", {{"wood", 1}}}};
    ASSERT_NO_FATAL_FAILURE(go_online());
    auto* online = tree.find<V9World>();
    EXPECT_TRUE(world->storage_transfer_item("c", "wood", 5, true));
    // The count limit is tested before the online branch, so an oversized request never reaches
    // the server.
    EXPECT_FALSE(world->storage_transfer_item("c", "wood", 1001, true)) << "refused before asking";
    world->storage_transfer("c", false);
    ASSERT_EQ(online->sent.size(), 1u);
    EXPECT_EQ(online->sent[0].kind, "storage");
    EXPECT_EQ(online->sent[0].data, (Variant{{"uid", "c"}, {"item", "wood"}, {"count", 5}, {"deposit", true}}));
    EXPECT_EQ(held("wood"), 10);
    EXPECT_EQ(game->state["storage"]["c"], (Variant{{"wood", 1}}));
}

// ---------------------------------------------------------------------------------------------------------
// The era load and rows from the save file

TEST_F(DropsTest, TheEraLoadShowsTheErasDropsAndBags) {
    game->state["drops"] =
        Variant::array({Variant{{"era", 2}, {"item", "wood"}, {"amount", 1}, {"pos", {40, 0, -40}}},
                        Variant{{"era", 0}, {"item", "herb"}, {"amount", 2}, {"pos", {40, 0, -40}}}});
    Variant other = bag("far", {40.0f, 0.0f, -44.0f});
    other["era"] = 2;
    game->state["loot"] = Variant::array({bag("near", {44.0f, 0.0f, -40.0f}), other});
    // Stays empty until the coroutine finishes, which tells a load that never ended from one that
    // ended with false.
    std::optional<bool> loaded;
    engine::spawn(tree, world, testing_env::run(world->load_era(0, 0), loaded));
    // The frame limit turns a stuck load into a failed check instead of a hang. Waiting for the
    // loader's worker before each step keeps the number of frames needed from depending on how
    // fast that thread runs.
    for (int frame = 0; frame < 3000 && !loaded; ++frame) {
        if (auto* loader = tree.find<engine::SceneLoader>()) {
            loader->wait_for_worker();
        }
        tree.step(1.0 / 60.0);
    }
    ASSERT_EQ(loaded, std::optional<bool>(true));
    ASSERT_NE(world->player.get(), nullptr);
    EXPECT_EQ(shown("Drop_").size(), 1u);
    EXPECT_EQ(shown("Drop_herb").size(), 1u);
    // Of the save's two bags only era 0's; the era's own chests (ship, caches, clusters, caves) are shown beside it.
    EXPECT_EQ(shown("Loot_near").size(), 1u);
    EXPECT_TRUE(shown("Loot_far").empty());
    // The era adds chests of its own, so the total is not fixed. What must hold is that there are
    // as many loot entries as visible loot nodes.
    EXPECT_EQ(loot_entries(), shown("Loot_").size());
}

// Both rows belong to the current era and would be shown by a valid rebuild. With a ticket that is
// no longer current the calls return false and build nothing, so a superseded load cannot put
// nodes into the zone.
TEST_F(DropsTest, ADeadTicketRebuildsNothing) {
    game->state["drops"] = Variant::array({Variant{{"era", 0}, {"item", "herb"}, {"amount", 1}, {"pos", {9, 0, 9}}}});
    game->state["loot"] = Variant::array({bag("b", {0.0f, 0.0f, 0.0f})});
    EXPECT_FALSE(zone_builders::world_refresh_drops(*world, 999999));
    EXPECT_FALSE(zone_builders::world_refresh_loot(*world, 999999));
    EXPECT_TRUE(shown("Drop_").empty());
    EXPECT_TRUE(shown("Loot_").empty());
}

// Save data may hold anything, so no shape of row may throw, and a bad row must not take its good
// neighbour down with it. Rows that cannot be placed or identified are skipped; a bag with merely
// unusable items, gear or rarity is still shown.
TEST_F(DropsTest, SaveRowsOfEveryWrongShapeAreSkippedOrReadSafely) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        Variant drops;
        Variant loot;
        Variant storage;
        size_t drop_nodes;
        size_t bags;
    };
    const Variant good_drop{{"era", 0}, {"item", "herb"}, {"amount", 2}, {"pos", {0, 0, 0}}};
    const Variant good_bag = bag("good", {1.0f, 0.0f, 0.0f});
    // Returns the damaged row followed by an intact one. The damaged row comes first so that code
    // which stops at it would also miss the good row and fail the count. bag_with does the same
    // for bags.
    const auto drop_with = [&](const char* key, const Variant& value) {
        Variant row = good_drop;
        if (value.is_discarded()) {
            row.erase(key);
        } else {
            row[key] = value;
        }
        return Variant::array({row, good_drop});
    };
    const auto bag_with = [&](const char* key, const Variant& value) {
        Variant row = bag("bad", {0.0f, 0.0f, 0.0f});
        if (value.is_discarded()) {
            row.erase(key);
        } else {
            row[key] = value;
        }
        return Variant::array({row, good_bag});
    };
    // A marker for "erase this key", recognised by is_discarded(). It is not stored in a row, so a
    // missing field is tested as truly absent and not as null.
    const Variant missing = Variant(Variant::value_t::discarded);
    const std::vector<Case> cases = {
        {"lists of the wrong type", Variant("drops"), Variant{{"a", 1}}, Variant::array({1, 2}), 0, 0},
        {"rows that are not records", Variant::array({1, "x", nullptr, good_drop}),
         Variant::array({Variant::array(), 3, good_bag}), Variant{{"c", 5}}, 1, 1},
        {"a drop without a position", drop_with("pos", missing), Variant::array(), Variant::object(), 1, 0},
        {"a drop at NaN", drop_with("pos", {nan, 0, 0}), Variant::array(), Variant::object(), 1, 0},
        {"a drop at infinity", drop_with("pos", {0, inf, 0}), Variant::array(), Variant::object(), 1, 0},
        {"a drop far beyond the map", drop_with("pos", {1e30, 0, 0}), Variant::array(), Variant::object(), 1, 0},
        {"a drop of two coordinates", drop_with("pos", {0, 0}), Variant::array(), Variant::object(), 1, 0},
        {"a negative amount", drop_with("amount", -4), Variant::array(), Variant::object(), 1, 0},
        {"an amount of text", drop_with("amount", "many"), Variant::array(), Variant::object(), 1, 0},
        {"an item that is a number", drop_with("item", 5), Variant::array(), Variant::object(), 1, 0},
        {"an era of text", drop_with("era", "0"), Variant::array(), Variant::object(), 1, 0},
        {"a bag without an id", Variant::array(), bag_with("id", missing), Variant::object(), 0, 1},
        {"a bag id that is a number", Variant::array(), bag_with("id", 12), Variant::object(), 0, 1},
        {"a bag at NaN", Variant::array(), bag_with("pos", {0, nan, 0}), Variant::object(), 0, 1},
        {"a bag without an era", Variant::array(), bag_with("era", missing), Variant::object(), 0, 1},
        {"a bag whose items are a list", Variant::array(), bag_with("items", Variant::array({1})), Variant::object(), 0,
         2},
        {"a bag whose gear is a map", Variant::array(), bag_with("gear", {{"a", 1}}), Variant::object(), 0, 2},
        {"a bag of a rarity that is a number", Variant::array(), bag_with("rarity", 3), Variant::object(), 0, 2},
        {"the same id twice", Variant::array(), Variant::array({good_bag, good_bag}), Variant::object(), 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game->state["drops"] = c.drops;
        game->state["loot"] = c.loot;
        game->state["storage"] = c.storage;
        inventory() = {{"wood", 5}};
        ASSERT_NO_THROW(world->refresh_drops());
        ASSERT_NO_THROW(world->refresh_loot());
        EXPECT_EQ(shown("Drop_").size(), c.drop_nodes);
        EXPECT_EQ(shown("Loot_").size(), c.bags);
        EXPECT_EQ(loot_entries(), c.bags);
        stand({0.0f, 1.0f, 0.0f});
        ASSERT_NO_THROW(world->pick_up_drops());
        // The good drop holds 2 herb at the player's feet. A damaged amount or position that was
        // counted anyway would give another total.
        EXPECT_EQ(held("herb"), c.drop_nodes > 0 ? 2 : 0) << "only the readable drop is taken";
        // From here on the results are left open; what is tested is that taking, storing and
        // withdrawing survive the damaged data without throwing. The id "bad" is a real row in
        // some cases and absent in others.
        ASSERT_NO_THROW(world->collect_loot("bad"));
        ASSERT_NO_THROW(world->collect_one("good", "wood"));
        ASSERT_NO_THROW(world->storage_transfer_item("c", "wood", 1, true));
        ASSERT_NO_THROW(world->storage_transfer("c", false));
        ASSERT_NO_THROW(world->storage_transfer("c", true));
        inventory()["herb"] = 0;
    }
}

// Negative and textual counts read as nothing, so a withdrawal neither takes from the inventory
// nor gives to it, and the bulk call leaves an empty record behind, even where the box was a list.
TEST_F(DropsTest, BoxCountsOfEveryWrongShapeAreReadSafely) {
    struct Case {
        const char* name;
        Variant box;
        int64_t wood_after_withdrawal;
        Variant left;
    };
    const std::vector<Case> cases = {
        {"a negative count", {{"wood", -50}}, 0, Variant::object()},
        {"a count of text", {{"wood", "9"}}, 0, Variant::object()},
        {"a huge count", {{"wood", 1e300}}, 9999, {{"wood", std::numeric_limits<int64_t>::max() - 9999}}},
        {"a box that is a list", Variant::array({1, 2}), 0, Variant::object()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        inventory() = Variant::object();
        game->state["storage"] = {{"c", c.box}};
        // In the huge case 1e300 reads as the largest int64. This call takes 1 and the bulk call
        // takes the 9998 that still fit, which leaves that maximum less 9999. For the other boxes
        // the call must return false.
        EXPECT_EQ(world->storage_transfer_item("c", "wood", 1, false), c.wood_after_withdrawal > 0)
            << "only a readable count is withdrawn";
        world->storage_transfer("c", false);
        EXPECT_EQ(held("wood"), c.wood_after_withdrawal);
        EXPECT_EQ(game->state["storage"]["c"], c.left);
    }
    // A deposit onto a huge box saturates.
    inventory() = {{"wood", 10}};
    // Three below the limit plus 10 would overflow by 7. Signed overflow is undefined in C++, so
    // the addition has to be checked beforehand and stop at the maximum instead of wrapping to a
    // negative count.
    game->state["storage"] = {{"c", {{"wood", std::numeric_limits<int64_t>::max() - 3}}}};
    world->storage_transfer("c", true);
    EXPECT_EQ(engine::int_field(game->state["storage"]["c"], "wood"), std::numeric_limits<int64_t>::max());
}

} // namespace
