// The magic world of an era: springs, runes and their conditions and rewards, the seeded supply clusters and
// wild animals, the icons over characters; and the academy's campus built after it.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/assets.h"
#include "game/creatures/academy.h"
#include "game/creatures/creature.h"
#include "game/creatures/magic_world.h"
#include "game/ui/ui.h"
#include "tests/game_player/player_fixture.h"

namespace {

using engine::Variant;

// Builds the magic world of an era, and in the last test the academy after it, into a bare test
// zone and checks what the builders leave in the shared world and game state. `rebuild` empties
// the world's lists, adds a zone and runs the builder; the lookup helpers then read the new
// entries, and the rune tests pass one to `collect_rune`. Flags, inventory and coins live in the
// game state, which `rebuild` leaves alone except for the era, so progress carries over from one
// build to the next within a test.
class MagicWorldTest : public testing_env::PlayerTest {
protected:
    void SetUp() override {
        // A fatal failure inside the base set-up returns only from that function; the wrapper
        // stops this one too, before it uses `world` and `game`.
        ASSERT_NO_FATAL_FAILURE(PlayerTest::SetUp());
        // Off the open world's ambient population, so every asked-for creature is made at once.
        world->map_key = "test";
        game->state["flags"] = Variant::object();
        game->state["inventory"] = Variant::object();
        game->state["dead"] = Variant::array();
        game->state["coins"] = 0;
        stand();
    }

    // A fresh zone with empty lists, as an era load gives the builders.
    void rebuild(int era) {
        // The era and the emptied lists must be in place before the build. Entries left from an
        // earlier build would otherwise be counted by `of_type` and found first by `rune`.
        game->state["era"] = era;
        world->interactables.clear();
        world->mana_springs.clear();
        world->enemies.clear();
        world->spawn_registry = Variant::object();
        zone = world->add_new<engine::Node3D>("Zone" + std::to_string(era));
        world->zone = zone;
        QNMagicWorld::build(*world, era);
    }

    // The result points at the world's own entries, so use it before the list is cleared, rebuilt
    // or added to.
    std::vector<const NodeEntry*> of_type(const std::string& type) const {
        std::vector<const NodeEntry*> out;
        for (const NodeEntry& e : world->interactables) {
            if (engine::text_field(e.data, "type") == type) {
                out.push_back(&e);
            }
        }
        return out;
    }

    // Returns the live entry, because `collect_rune` works on the world's own rune. Look it up
    // again after each `rebuild`.
    NodeEntry& rune(int index) {
        for (NodeEntry& e : world->interactables) {
            if (engine::text_field(e.data, "type") == "magic_rune" && engine::int_field(e.data, "variant") == index) {
                return e;
            }
        }
        // This marks the test as failed but does not leave the function, so a reference must still
        // be returned; the first entry serves, which needs a list that isn't empty.
        ADD_FAILURE() << "no rune " << index;
        return world->interactables.front();
    }

    // Supply id to its position, and wild animal id to its registered kind.
    std::map<std::string, Variant> supplies() const {
        // Keyed by id, so two builds compare equal whatever order their entries were added in.
        std::map<std::string, Variant> out;
        for (const NodeEntry* e : of_type("resource")) {
            out[engine::text_field(e->data, "id")] = engine::from_vec3(e->node->global_position());
        }
        for (const auto& [id, row] : world->spawn_registry.items()) {
            if (id.starts_with("v6_wild_")) {
                out[id] = row["kind"];
            }
        }
        return out;
    }

    // A rune with no crystal node counts as not shown, the same as a hidden one.
    static bool crystal_shown(const NodeEntry& e) {
        const auto* crystal =
            dynamic_cast<const engine::Node3D*>(e.node->find_child(std::string(QNMagicWorld::CRYSTAL), false));
        return crystal != nullptr && crystal->is_visible();
    }

    std::string last() const { return notices.empty() ? "" : notices.back(); }
    int64_t held(const std::string& id) const { return engine::int_field(game->state["inventory"], id); }
};

TEST_F(MagicWorldTest, AnEraAlwaysGivesTheSameClustersAndAnimalsAndSkipsSomeDraws) {
    rebuild(0);
    const auto first = supplies();
    rebuild(0);
    EXPECT_EQ(supplies(), first);

    size_t clusters = 0;
    size_t animals = 0;
    for (const auto& [id, value] : first) {
        if (id.starts_with("v6_supply_0_")) {
            ++clusters;
            const glm::vec3 p = engine::to_vec3(value);
            // The larger of the two distances is tested, which keeps clusters out of a square and
            // not a circle: (90, 10) passes, while (60, 80) fails although it lies 100 from the
            // origin.
            EXPECT_GE(std::max(std::abs(p.x), std::abs(p.z)), 85.0f) << id << ": in the central square";
        } else if (id.starts_with("v6_wild_0_")) {
            ++animals;
            EXPECT_EQ(value, "deer") << id;
            // The prefix "v6_wild_0_" has ten characters, so the rest is the animal's index:
            // "v6_wild_0_18" gives 18, a multiple of 9.
            EXPECT_EQ(std::stoi(id.substr(10)) % 9, 0) << id;
        }
    }
    EXPECT_GT(clusters, 0u);
    // The bound is strict, so a build that places all 72 clusters fails.
    EXPECT_LT(clusters, 72u);
    EXPECT_GT(animals, 0u);

    rebuild(2);
    const auto future = supplies();
    EXPECT_NE(future, first);
    for (const auto& [id, value] : future) {
        if (id.starts_with("v6_wild_")) {
            EXPECT_EQ(value, "drone") << id;
        }
    }
}

TEST_F(MagicWorldTest, SpringsStandAtTheirPointsAndBySites) {
    rebuild(1);
    EXPECT_EQ(world->mana_springs.size(), 6u);
    EXPECT_EQ(of_type("mana_spring").size(), 6u);
    EXPECT_NEAR(world->mana_springs[0].x, -17.0f, 1e-4);
    EXPECT_NEAR(world->mana_springs[0].z, 32.0f, 1e-4);
    // This spring stands beside a site at (-212, -126), shifted by (-11, 5), which puts it at
    // (-223, -121).
    EXPECT_NEAR(world->mana_springs[2].x, -212.0f - 11.0f, 1e-4);
    EXPECT_NEAR(world->mana_springs[2].z, -126.0f + 5.0f, 1e-4);
    EXPECT_EQ(of_type("magic_rune").size(), 3u);
}

TEST_F(MagicWorldTest, TheForestRuneWantsThreeHerbsAndKeepsFewer) {
    rebuild(0);
    game->state["inventory"]["herb"] = 2;
    EXPECT_FALSE(QNMagicWorld::collect_rune(*world, rune(1)));
    EXPECT_EQ(last(), QNMagicWorld::HERBS_NEEDED);
    EXPECT_EQ(held("herb"), 2);

    // One herb more than the price, so the one left over shows that exactly three are taken and
    // not the whole stock.
    game->state["inventory"]["herb"] = 4;
    EXPECT_TRUE(QNMagicWorld::collect_rune(*world, rune(1)));
    EXPECT_EQ(held("herb"), 1);
    EXPECT_EQ(game->state["mana"], 100.0);
    EXPECT_FALSE(crystal_shown(rune(1)));

    // Only one herb is left, too few to pay again, so getting `ALREADY` and not `HERBS_NEEDED`
    // shows that a taken rune is recognised before the herbs are counted.
    EXPECT_FALSE(QNMagicWorld::collect_rune(*world, rune(1)));
    EXPECT_EQ(last(), QNMagicWorld::ALREADY);
}

TEST_F(MagicWorldTest, TheGuardedRuneWaitsForItsGuardsWhoDoNotReturnOnceItIsTaken) {
    rebuild(0);
    std::vector<QNCreature*> guards;
    for (const auto& ref : world->enemies) {
        if (auto* c = dynamic_cast<QNCreature*>(ref.get()); c != nullptr && c->id.starts_with("v6_rune_0_2_guard_")) {
            guards.push_back(c);
            EXPECT_EQ(c->kind, "raptor");
        }
    }
    // Fatal, since both guards are indexed below.
    ASSERT_EQ(guards.size(), 2u);
    EXPECT_FALSE(QNMagicWorld::collect_rune(*world, rune(2)));
    EXPECT_EQ(last(), QNMagicWorld::GUARDS_LIVE);
    guards[0]->dead = true;
    EXPECT_FALSE(QNMagicWorld::collect_rune(*world, rune(2))) << "one guard still stands";
    guards[1]->dead = true;
    EXPECT_TRUE(QNMagicWorld::collect_rune(*world, rune(2)));

    // The taken rune is remembered in the game state, which survives the rebuild, so its guards
    // are not registered again and its crystal stays hidden.
    rebuild(0);
    EXPECT_FALSE(world->spawn_registry.contains("v6_rune_0_2_guard_0"));
    EXPECT_FALSE(world->spawn_registry.contains("v6_rune_0_2_guard_1"));
    EXPECT_FALSE(crystal_shown(rune(2)));
}

TEST_F(MagicWorldTest, TheThirdRuneOfAnEraPaysTheBonus) {
    rebuild(1);
    // Flag names carry the era and then the rune's index. With two flags of era 1 set, rune 0 is
    // the third there; counting this one as well would give 4.
    game->state["flags"]["v6_rune_0_0"] = true; // another era's rune does not count here
    game->state["flags"]["v6_rune_1_1"] = true;
    game->state["flags"]["v6_rune_1_2"] = true;
    game->state["inventory"]["crystal"] = 0;
    EXPECT_TRUE(QNMagicWorld::collect_rune(*world, rune(0)));
    // The rune's own 25 coins plus the bonus of 100 for completing the era; the crystals add up
    // likewise, 2 + 6 = 8.
    EXPECT_EQ(game->state["coins"], 25 + 100);
    EXPECT_EQ(held("crystal"), 2 + 6);
    EXPECT_EQ(last(), "Rună recuperată • 3 / 3 în această epocă");

    rebuild(2);
    // Coins are reset so that the first rune of era 2 shows its plain reward, with no bonus.
    game->state["coins"] = 0;
    EXPECT_TRUE(QNMagicWorld::collect_rune(*world, rune(0)));
    EXPECT_EQ(game->state["coins"], 25);
    EXPECT_EQ(last(), "Rună recuperată • 1 / 3 în această epocă");
}

TEST_F(MagicWorldTest, IconsFallBackToTheQuestIconAndMarkServiceCharacters) {
    const auto path_of = [](engine::IconSprite* s) { return s != nullptr ? s->texture() : nullptr; };
    auto* own = QNMagicWorld::icon(zone, "rune");
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(path_of(own), engine::IconSprite::image(engine::asset_path("assets/ui/icons/rune.svg")));
    // Two null textures would also compare equal above, so this proves that the icon's image
    // really loaded.
    EXPECT_NE(own->texture(), nullptr);
    EXPECT_EQ(own->position(), glm::vec3(0.0f, 2.4f, 0.0f));
    EXPECT_EQ(own->visibility_range_end, 28.0f);
    auto* missing = QNMagicWorld::icon(zone, "no_such_icon_here");
    EXPECT_EQ(path_of(missing), engine::IconSprite::image(engine::asset_path("assets/ui/icons/quest.svg")));

    world->interactables.clear();
    for (const char* type : {"arena", "shop", "resource"}) {
        auto* node = zone->add_new<engine::Node3D>(type);
        world->interactables.push_back({engine::NodeRef<engine::Node3D>(node), Variant{{"type", type}}});
    }
    // Called directly because `rebuild` would clear the three hand-made entries. Their nodes start
    // without children, so any child found afterwards came from the build.
    QNMagicWorld::build(*world, 0);
    EXPECT_NE(zone->find_child("arena", false)->find_child("Icon_enemy", false), nullptr);
    EXPECT_NE(zone->find_child("shop", false)->find_child("Icon_quest", false), nullptr);
    EXPECT_EQ(zone->find_child("resource", false)->get_child_count(), 0u);
}

TEST_F(MagicWorldTest, TheCampusHoldsItsPavilionCharactersAndPickups) {
    rebuild(0);
    QNAcademy::build(*world, 0);
    EXPECT_NE(zone->find_child("AcademyPavilion", false), nullptr);
    EXPECT_EQ(of_type("v7_professor").size(), 1u);
    const auto quests = of_type("v7_quest");
    // Fatal, because the first quest is read on the next line.
    ASSERT_EQ(quests.size(), 11u);
    EXPECT_EQ(engine::text_field(quests[0]->data, "text"), "Fierarul Doran • Mineral din crater");
    std::map<std::string, int> pickups;
    for (const NodeEntry* e : of_type("resource")) {
        const std::string id = engine::text_field(e->data, "id");
        if (id.starts_with("v7_element_0_")) {
            // The prefix "v7_element_0_" has thirteen characters, so what follows is the pickup's
            // index.
            const int i = std::stoi(id.substr(13));
            ++pickups[engine::text_field(e->data, "item")];
            // The same element every 20 pickups.
            const auto& table = game->data["v7_elements"];
            // The item follows the table's key order: index 23 gives 23 % 20 = 3, the fourth key.
            // The table needs at least twenty entries for the step to stay inside it.
            EXPECT_EQ(engine::text_field(e->data, "item"), std::next(table.items().begin(), i % 20).key()) << id;
        }
    }
    int total = 0;
    for (const auto& [item, n] : pickups) {
        total += n;
    }
    EXPECT_GT(total, 0);
    EXPECT_LE(total, 120);
}

} // namespace
