// The expeditions and present-era contracts on the solo state: the repair of damaged records, accepting, the
// objectives, the hand-in points and the one-time rewards, the Karnak seals with the waypoint and the boss inside
// the sanctuary, the bank alarm, the summit armour solo and online, and the HUD line.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/variant.h"
#include "game/core/records.h"
#include "game/districts/ancient_standin.h"
#include "game/items/v15_equipment.h"
#include "game/online/v9_world.h"
#include "game/player/player.h"
#include "game/quests/v18_content.h"
#include "game/raids/v18_boss_standin.h"
#include "game/ui/ui.h"
#include "game/world/v18_catalog.h"
#include "game/world/world.h"
#include "tests/support/game_tree.h"

using engine::Variant;

namespace {

// Fixture that runs the expedition rules on a solo game by editing the saved state directly. A
// test sets the era, the player's position or the list of the dead, then calls QNV18Content
// functions that take the game and judges the state, the notices and the returned bool. Tests that
// look at markers, roots, guards or bosses need build() as well, because those exist only as nodes
// in the world's zone.
class ExpeditionsTest : public testing_env::PlayingWorldTest {
protected:
    QNUI* ui = nullptr;

    // The base set-up must come first, since tree, game and world are used right after it. A fatal
    // assertion only returns from the function it stands in, so the macro is what stops this one
    // as well. Physics is switched off for the player so that the position given by stand_at
    // holds; the distance checks turn on tenths of a metre. ensure() runs last, so every test
    // starts with the quest records in place.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PlayingWorldTest::SetUp());
        ui = tree.root()->add_new<QNUI>();
        game->ui.reset(ui);
        world->player->set_physics_process(false);
        QNV18Content::ensure(*game);
    }
    void in_era(int era) { game->state["era"] = era; }
    // Returns a reference into the live state, so what a test reads here is what the quest code
    // last wrote.
    Variant& record(const std::string& id) { return game->state["v18_quests"][id]; }
    int64_t stage(const std::string& id) { return engine::int_field(record(id), "stage"); }
    int64_t coins() const { return engine::int_field(game->state, "coins"); }
    // A defeat is simulated by adding the spawn id to the "dead" list. The claims read that list,
    // so no enemy has to be spawned or fought.
    void kill(const std::string& id) { records::list_at(game->state, "dead").push_back(id); }
    // The 4 is passed whatever in_era() last set, so a point worked out here does not move when a
    // test changes the era halfway.
    glm::vec3 present_ground(double x, double z) { return QNV18Catalog::ground(&tree, 4, x, z); }
    void stand_at(const glm::vec3& p) { world->player->set_global_position(p); }
    // Call this after in_era(), because setup() builds the sites of the era that is current at
    // that moment. The world's handle is set before setup() runs, so code that goes through the
    // world already finds this node.
    QNV18Content* build() {
        auto* content = world->zone->add_new<QNV18Content>();
        world->v18_content.reset(content);
        content->setup(*world);
        return content;
    }
    // Null means that the zone holds no such child, or that the child is not a QNV18Boss. The
    // seals test relies on this to show that the guardian is not there yet.
    QNV18Boss* boss(const std::string& key) {
        return dynamic_cast<QNV18Boss*>(world->zone->find_child("Creature_v18_boss_" + key));
    }
};

// ensure() repairs by type only. A record that is not a dictionary is replaced whole by a fresh
// one, while a dictionary stays as it is, whatever its fields hold.
TEST_F(ExpeditionsTest, DamagedRecordsAreRepairedAndSoundOnesKept) {
    struct Case {
        const char* name;
        Variant stored;
        Variant kept;
    };
    const Variant fresh{{"stage", 0}, {"seals", Variant::array()}, {"claimed", false}, {"cargo", false}};
    // Stage 9 and a text in place of the seal list both survive the repair, so code that reads a
    // record has to cope with odd values itself.
    const Variant odd{{"stage", 9}, {"seals", "all"}};
    const std::vector<Case> cases = {
        {"a number", 4, fresh},
        {"a list", Variant::array({1}), fresh},
        {"text", "done", fresh},
        {"an odd dictionary stays", odd, odd},
    };
    for (const Case& c : cases) {
        game->state["v18_quests"]["karnak"] = c.stored;
        QNV18Content::ensure(*game);
        EXPECT_EQ(game->state["v18_quests"]["karnak"], c.kept) << c.name;
    }
    // Here the container itself has the wrong type. It is rebuilt with all nine records, not only
    // with the one a test happens to touch.
    game->state["v18_quests"] = Variant::array();
    game->state["v18_tracking"] = 5;
    QNV18Content::ensure(*game);
    EXPECT_EQ(game->state["v18_quests"].size(), 9u);
    EXPECT_EQ(game->state["v18_tracking"], "") << "a number is no key";
    // ensure() also adds the expedition creatures to the game data, not just to the save. The
    // ordinary guard has no "elite" key at all, which is why contains() is asked instead of the
    // value.
    EXPECT_EQ(engine::int_field(engine::field(game->data["creatures"], "v18_dracula"), "hp"), 850);
    EXPECT_TRUE(engine::bool_field(game->data["creatures"]["v18_dracula"], "elite"));
    EXPECT_EQ(engine::text_field(game->data["creatures"]["v18_hooligan"], "base_kind"), "raider");
    EXPECT_FALSE(game->data["creatures"]["v18_guard"].contains("elite"));
}

TEST_F(ExpeditionsTest, AnOddRecordIsReadSafely) {
    in_era(3);
    // Of the five entries only one counts: 7 and -1 are out of range, "2" is text, and the second
    // 1 repeats the first. The count is therefore 1, not 5.
    game->state["v18_quests"]["karnak"] = Variant{{"stage", 1}, {"seals", Variant::array({7, -1, "2", 1, 1})}};
    EXPECT_EQ(QNV18Content::seals(*game), 1) << "only seal 1 is a seal";
    // Seal 0 is new and accepted, seal 1 is already in the list, and 3 lies past the last index,
    // 2. Only the first call adds anything, so the count goes from 1 to 2.
    EXPECT_TRUE(QNV18Content::seal(*game, 0));
    EXPECT_FALSE(QNV18Content::seal(*game, 1)) << "taken";
    EXPECT_FALSE(QNV18Content::seal(*game, 3));
    EXPECT_EQ(QNV18Content::seals(*game), 2);
    // A text where the list should be reads as no seals, without a failure.
    game->state["v18_quests"]["karnak"]["seals"] = "broken";
    EXPECT_EQ(QNV18Content::seals(*game), 0);
}

TEST_F(ExpeditionsTest, AcceptingNeedsTheKeysEraAndTheFirstStage) {
    struct Case {
        int era;
        std::string id;
        bool accepted;
    };
    // The factory is still untouched when it is tried in era 3, so the era is what refuses it.
    // "nowhere" has no record and must be refused as an unknown key.
    const std::vector<Case> cases = {{3, "karnak", true},  {1, "karnak", false},  {1, "dracula", true},
                                     {4, "bank", true},    {3, "factory", false}, {4, "stadium", true},
                                     {4, "nowhere", false}};
    for (const Case& c : cases) {
        in_era(c.era);
        EXPECT_EQ(QNV18Content::accept(*game, c.id), c.accepted) << c.id << " in " << c.era;
        if (c.accepted) {
            // Accepting moves the stage from 0 to 1 and takes over the tracking: once karnak has
            // been tracked, accepting dracula makes dracula the tracked key. The repeated call
            // fails because the stage is no longer 0.
            EXPECT_EQ(stage(c.id), 1);
            EXPECT_EQ(game->state["v18_tracking"], c.id);
            EXPECT_FALSE(QNV18Content::accept(*game, c.id)) << "a second time";
        }
    }
}

// This contract has no objective between accepting and handing in, so finished() is true at once
// and only place, era and stage can hold back the claim.
TEST_F(ExpeditionsTest, MedicineIsDoneOnAcceptingAndHandedInOnlyAtThePharmacy) {
    in_era(4);
    ASSERT_TRUE(QNV18Content::accept(*game, "medicine"));
    EXPECT_TRUE(QNV18Content::finished(*game, "medicine"));
    const glm::vec3 drop = present_ground(-74, 27);
    // The offset is along x alone, so the distance is exactly the number given: 5.2 m is refused
    // and 4.8 m is accepted, which puts the limit between them.
    stand_at(drop + glm::vec3(5.2f, 0.0f, 0.0f));
    EXPECT_FALSE(QNV18Content::claim(*game, "medicine")) << "5.2 m away";
    stand_at(drop + glm::vec3(4.8f, 0.0f, 0.0f));
    // Only the era number changes and the player stays 4.8 m from the drop, so this refusal comes
    // from the era and not from the distance.
    in_era(3);
    EXPECT_FALSE(QNV18Content::claim(*game, "medicine")) << "another era";
    in_era(4);
    const int64_t before = coins();
    ASSERT_TRUE(QNV18Content::claim(*game, "medicine"));
    // The hand-in pays 180, moves the stage from 1 to 2 and clears the tracking. The coins are
    // compared again after the second claim, since a false result alone would not prove that
    // nothing was paid.
    EXPECT_EQ(coins(), before + 180);
    EXPECT_EQ(stage("medicine"), 2);
    EXPECT_FALSE(engine::bool_field(record("medicine"), "cargo"));
    EXPECT_EQ(game->state["v18_tracking"], "");
    EXPECT_EQ(notices.back(), "Misiune individuală încheiată • recompensă acordată o singură dată.");
    EXPECT_FALSE(QNV18Content::claim(*game, "medicine")) << "paid once";
    EXPECT_EQ(coins(), before + 180);
}

TEST_F(ExpeditionsTest, TheFactoryWantsSixteenMetalAndEightCrystal) {
    in_era(4);
    ASSERT_TRUE(QNV18Content::accept(*game, "factory"));
    // The player stands at the hand-in point from the start, so the missing metal is the only
    // thing that can refuse the claim.
    stand_at(present_ground(92, 166));
    game->state["inventory"]["metal"] = 15;
    game->state["inventory"]["crystal"] = 8;
    EXPECT_FALSE(QNV18Content::finished(*game, "factory"));
    EXPECT_FALSE(QNV18Content::claim(*game, "factory"));
    EXPECT_EQ(QNV18Content::tracked_text(*game),
              "Materii prime pentru fabrica auto • Livrează 16 metal și 8 cristale la fabrica Meridian Motors.");
    // finished() follows the inventory as it is now: two more metal turn it true with no other
    // call, and the HUD line changes with it. The claim takes exactly 16 and 8, leaving 17 - 16 =
    // 1 metal and 8 - 8 = 0 crystal.
    game->state["inventory"]["metal"] = 17;
    EXPECT_TRUE(QNV18Content::finished(*game, "factory"));
    EXPECT_EQ(QNV18Content::tracked_text(*game), "Materii prime pentru fabrica auto • revino pentru recompensă.");
    ASSERT_TRUE(QNV18Content::claim(*game, "factory"));
    EXPECT_EQ(records::held(game->state, "metal"), 1);
    EXPECT_EQ(records::held(game->state, "crystal"), 0);
}

TEST_F(ExpeditionsTest, TheBankCaseRaisesTheAlarmOnceAndTheGuardsMustFall) {
    in_era(4);
    QNV18Content* content = build();
    ASSERT_TRUE(QNV18Content::accept(*game, "bank"));
    // Until the case is taken the waypoint leads to the case, not to the contact who pays.
    EXPECT_EQ(content->target(), content->markers["bank_case"]->global_position());
    EXPECT_EQ(QNV18Content::tracked_text(*game), "Jaf fictiv la Banca Timpului • recuperează valiza.");
    // The notices are emptied so that the whole list can be compared. Two deliveries must leave
    // exactly one alarm, which a check of the last notice could not show.
    notices.clear();
    content->delivery("bank");
    content->delivery("bank");
    EXPECT_EQ(notices,
              std::vector<std::string>{"ALARMĂ • Învinge cei trei adversari și evadează la contactul de la recepție."});
    EXPECT_TRUE(world->spawn_registry.contains("v18_bank_guard_2"));
    EXPECT_EQ(QNV18Content::tracked_text(*game), "Jaf fictiv la Banca Timpului • învinge paznicii și evadează.");
    // The player is at the contact with the case already taken, so the three living guards are
    // what blocks the claim. Their ids end in 0, 1 and 2, and all three are added to the dead
    // below.
    stand_at(present_ground(-6, 15));
    EXPECT_FALSE(QNV18Content::claim(*game, "bank")) << "the guards stand";
    for (int i = 0; i < 3; ++i) {
        kill("v18_bank_guard_" + std::to_string(i));
    }
    // z 21 against the contact's z 15 gives the 6 m. The guards are dead by now, so distance is
    // the only reason left to refuse.
    stand_at(present_ground(-6, 21));
    EXPECT_FALSE(QNV18Content::claim(*game, "bank")) << "6 m from the contact";
    stand_at(present_ground(-6, 15));
    const int64_t before = coins();
    EXPECT_TRUE(QNV18Content::claim(*game, "bank"));
    EXPECT_EQ(coins(), before + 350);
}

TEST_F(ExpeditionsTest, KarnaksSealsLeadTheWaypointAndOpenTheSanctuaryToItsGuardian) {
    in_era(3);
    QNV18Content* content = build();
    ASSERT_NE(content->roots["karnak"].get(), nullptr);
    ASSERT_TRUE(QNV18Content::accept(*game, "karnak"));
    // seal() only writes the state; restore() then brings the built site into line with it. The
    // seals are taken in the order 2, 0, 1 to show that any order works.
    ASSERT_TRUE(QNV18Content::seal(*game, 2));
    content->restore();
    ASSERT_TRUE(QNV18Content::seal(*game, 0));
    content->restore();
    // The waypoint goes to the first seal still missing. With 2 and 0 taken that is seal 1; using
    // the count of 2 as an index would lead back to a seal already taken.
    EXPECT_EQ(content->target(), content->markers["seal_1"]->global_position());
    EXPECT_EQ(boss("karnak"), nullptr) << "two seals";
    EXPECT_NE(content->roots["karnak"]->find_child("SanctuarySealGate"), nullptr);
    EXPECT_EQ(QNV18Content::tracked_text(*game), "KARNAK • Sigiliile soarelui • sigilii 2 / 3 • învinge gardianul.");
    ASSERT_TRUE(QNV18Content::seal(*game, 1));
    content->restore();
    QNV18Boss* guardian = boss("karnak");
    ASSERT_NE(guardian, nullptr);
    const glm::vec3 court = content->roots["karnak"]->global_position();
    // The guardian's place is fixed relative to the site's root, 12 m along negative z and 0.4 m
    // up, and the waypoint moves from the seals to that same point.
    EXPECT_EQ(guardian->global_position(), court + glm::vec3(0.0f, 0.4f, -12.0f)) << "inside the sanctuary";
    EXPECT_EQ(guardian->variant, "v18_guardian");
    EXPECT_EQ(guardian->encounter, "karnak");
    EXPECT_EQ(content->target(), court + glm::vec3(0.0f, 0.4f, -12.0f));
    EXPECT_EQ(content->roots["karnak"]->find_child("SanctuarySealGate"), nullptr) << "the gate opened";
    // restore() may run any number of times for the same state. A further call must not place a
    // second guardian, so the world still holds one enemy.
    content->restore();
    EXPECT_EQ(world->enemies.size(), 1u) << "placed once";
}

TEST_F(ExpeditionsTest, KarnakHandedInKeepsAnOwnedTorsosLevel) {
    in_era(3);
    const std::string torso = QNV15Equipment::item_id(1, "torso", "Legendary");
    // The number stored for a piece of gear is its level, here 3. The reward must not write over
    // it, or handing in the quest would reset a piece the player has already improved.
    game->state["v15_gear"][torso] = 3;
    ASSERT_TRUE(QNV18Content::accept(*game, "karnak"));
    EXPECT_FALSE(QNV18Content::claim(*game, "karnak")) << "the guardian stands";
    // The guardian's entry among the dead is what lets the claim through; no seal is taken in this
    // test.
    kill(QNV18Content::boss_id("karnak"));
    const int64_t before = coins();
    const int64_t xp = engine::int_field(game->state, "xp");
    ASSERT_TRUE(QNV18Content::claim(*game, "karnak"));
    EXPECT_EQ(engine::int_field(game->state["v15_gear"], torso), 3);
    EXPECT_EQ(coins(), before + 350);
    EXPECT_EQ(engine::int_field(game->state, "xp"), xp + 260);
    EXPECT_TRUE(engine::bool_field(record("karnak"), "claimed"));
}

TEST_F(ExpeditionsTest, TheSummitPaysSoloOnceWithinThreeMetres) {
    const glm::vec3 top(QNV18Content::SUMMIT);
    const std::string torso = QNV15Equipment::item_id(1, "torso", "Legendary");
    in_era(3);
    // 3.1 m is refused and 2.9 m is accepted, both measured from the SUMMIT constant. The other
    // era is tried from the nearer spot so that distance cannot be the cause.
    stand_at(top + glm::vec3(3.1f, 0.0f, 0.0f));
    EXPECT_FALSE(QNV18Content::summit(*game));
    stand_at(top + glm::vec3(2.9f, 0.0f, 0.0f));
    in_era(1);
    EXPECT_FALSE(QNV18Content::summit(*game)) << "another era";
    in_era(3);
    ASSERT_TRUE(QNV18Content::summit(*game));
    // A new piece starts at level 0. The default of -1 keeps a missing entry apart from an owned
    // one at level 0.
    EXPECT_EQ(engine::int_field(game->state["v15_gear"], torso, -1), 0);
    EXPECT_EQ(notices.back(), "Armura vârfului auriu • Legendary verde adăugată în echipament.");
    EXPECT_FALSE(QNV18Content::summit(*game)) << "once";
}

TEST_F(ExpeditionsTest, OnlineNothingChangesAndTheLineNamesTheRaids) {
    in_era(3);
    // The tracked key is set and then cleared to show that the online line does not depend on it.
    game->state["v18_tracking"] = "karnak";
    ASSERT_NO_FATAL_FAILURE(go_online());
    const std::string online = "ONLINE • campanie individuală. RAID: Karnak / Dracula / Bastion; premii personale.";
    EXPECT_EQ(QNV18Content::tracked_text(*game), online);
    game->state["v18_tracking"] = "";
    EXPECT_EQ(QNV18Content::tracked_text(*game), online);
    // Era 3 is karnak's own and its stage is still 0, so being online is the only reason for this
    // refusal. The stage is read afterwards to prove that nothing was written.
    EXPECT_FALSE(QNV18Content::accept(*game, "karnak"));
    EXPECT_FALSE(QNV18Content::seal(*game, 0));
    EXPECT_EQ(stage("karnak"), 0);
    QNV18Content* content = build();
    EXPECT_EQ(content->target(), std::nullopt);
}

TEST_F(ExpeditionsTest, OnlineTheSummitIsAskedOfTheServerAndNothingIsGrantedHere) {
    in_era(3);
    stand_at(glm::vec3(QNV18Content::SUMMIT));
    ASSERT_NO_FATAL_FAILURE(go_online());
    auto* ledger = tree.find<V9World>();
    // Emptied first, so whatever is pending afterwards was put there by this call.
    ledger->pending = Variant();
    // Online, true means that a request was handed over, not that the armour was granted. The flag
    // and the gear in the local state must stay untouched.
    EXPECT_TRUE(QNV18Content::summit(*game));
    EXPECT_EQ(engine::text_field(ledger->pending, "kind"), "summit");
    EXPECT_FALSE(engine::bool_field(engine::field(game->state, "flags"), "v18_summit"));
    EXPECT_FALSE(
        engine::has_field(engine::field(game->state, "v15_gear"), QNV15Equipment::item_id(1, "torso", "Legendary")));
}

TEST_F(ExpeditionsTest, OnceASecondOnlyTheSitesNearThePlayerAreShown) {
    in_era(1);
    QNV18Content* content = build();
    ASSERT_EQ(content->roots.size(), 4u) << "the four Medieval sites";
    engine::Node3D* ivan = content->roots["ivan"].get();
    engine::Node3D* dracula = content->roots["dracula"].get();
    // The site is moved away from along z only, so the distance is exactly 205 m, and 215 m
    // further down. The limit for showing a site lies between the two.
    stand_at(ivan->global_position() + glm::vec3(0.0f, 0.0f, 205.0f));
    // Visibility is refreshed on a timer of about a second. After 0.5 s dracula still has the
    // visibility it was built with; another 0.6 s makes 1.1 s and the refresh hides it.
    tree.step(0.5);
    EXPECT_TRUE(dracula->is_visible()) << "not a second yet";
    tree.step(0.6);
    EXPECT_TRUE(ivan->is_visible()) << "205 m away";
    EXPECT_FALSE(dracula->is_visible());
    stand_at(ivan->global_position() + glm::vec3(0.0f, 0.0f, 215.0f));
    tree.step(1.1);
    EXPECT_FALSE(ivan->is_visible()) << "215 m away";
}

// The summit marker depends on a pyramid node found in the zone while the content is being built.
// The pyramid therefore has to be named, placed and given its metadata before the second build().
TEST_F(ExpeditionsTest, TheSummitArmourStandsOnThePyramidOnlyWhereThereIsOne) {
    in_era(3);
    QNV18Content* bare = build();
    EXPECT_FALSE(bare->markers.contains("summit")) << "no pyramid, no summit";
    bare->queue_free();
    auto* pyramid = world->zone->add_new<engine::Node3D>(QNAncient::PYRAMID);
    pyramid->set_position(QNAncient::PYRAMID_AT);
    pyramid->set_meta("summit_ring_z", 0.0);
    QNV18Content* content = build();
    ASSERT_TRUE(content->markers.contains("summit"));
    const glm::vec3 at = content->markers["summit"]->global_position();
    // summit() measures the player's distance from the SUMMIT constant, so the armour on show has
    // to stand at that point, or a player beside it could be refused.
    EXPECT_LT(glm::distance(at, glm::vec3(QNV18Content::SUMMIT)), 0.01f);
    EXPECT_NE(content->markers["summit"]->find_child("SummitArmour"), nullptr);
    // Both conditions must hold on the same entry: the summit type and the mark that it is for
    // display only.
    bool flagged = false;
    for (const NodeEntry& e : world->interactables) {
        flagged |= engine::text_field(e.data, "type") == "v18_summit" && engine::bool_field(e.data, "v18_display_only");
    }
    EXPECT_TRUE(flagged);
}

TEST_F(ExpeditionsTest, TheContractBuildingsPutTheirDropsWhereTheHandInsAre) {
    in_era(4);
    QNV18Content* content = build();
    struct Case {
        std::string marker;
        double x, z;
    };
    // The factory, medicine and bank points are the same coordinates at which the claim tests
    // stand. If a building moved and its claim point did not, the marker would lead to a place
    // where nothing can be handed in. Height is not compared.
    for (const Case& c : std::vector<Case>{{"factory_drop", 92, 166},
                                           {"medicine_drop", -74, 27},
                                           {"bank_case", 27, 22},
                                           {"bank", -6, 15},
                                           {"stadium", -103, -119}}) {
        ASSERT_TRUE(content->markers.contains(c.marker)) << c.marker;
        const glm::vec3 at = content->markers[c.marker]->global_position();
        EXPECT_NEAR(at.x, c.x, 0.01) << c.marker;
        EXPECT_NEAR(at.z, c.z, 0.01) << c.marker;
    }
    EXPECT_TRUE(content->roots.contains("factory"));
    EXPECT_TRUE(content->roots.contains("stadium"));
    // With the site already built, accepting registers the five guards, 0 to 4, at once and
    // without a separate restore().
    ASSERT_TRUE(QNV18Content::accept(*game, "stadium"));
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(world->spawn_registry.contains("v18_stadium_guard_" + std::to_string(i))) << i;
    }
}

TEST_F(ExpeditionsTest, TheLineIsEmptyForAKeyOfAnotherEra) {
    // Tracking is written by hand while karnak is still at stage 0. In its own era the line then
    // asks the player to talk to the marked character; in another era, or for an unknown key, it
    // is empty.
    game->state["v18_tracking"] = "karnak";
    in_era(1);
    EXPECT_EQ(QNV18Content::tracked_text(*game), "");
    in_era(3);
    EXPECT_EQ(QNV18Content::tracked_text(*game), "KARNAK • Sigiliile soarelui • vorbește cu personajul marcat.");
    game->state["v18_tracking"] = "nowhere";
    EXPECT_EQ(QNV18Content::tracked_text(*game), "");
}

} // namespace
