// The rift items: their rows in the game data and the network's weapon list, names and rarities of every kind,
// the loot roll and what it gives, and the aura ring and weapon tint on a figure (headless).
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "engine/core/hash.h"
#include "engine/core/scene_tree.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "game/core/game.h"
#include "game/geometry/visual.h"
#include "game/items/v15_equipment.h"
#include "game/items/v38_items.h"
#include "game/online/v36_visual_standin.h"
#include "game/online/v7_network_rules.h"
#include "game/player/avatar.h"
#include "game/root/singletons.h"
#include "tests/support/test_env.h"

using engine::Variant;
namespace R = QNV38Items;

namespace {

// Members are destroyed in reverse order, so the tree and the Game it owns are gone before the
// user directory they may use. The game pointer does not own anything.
class RiftItemsTest : public ::testing::Test {
protected:
    testing_env::UserDir user_dir;
    engine::SceneTree tree;
    Game* game = nullptr;

    // The tests never call install() on this Game's own data, so the rift rows they find there
    // were put in through the game hooks.
    void SetUp() override { game = tree.add_autoload(std::make_unique<Game>(singletons::game_hooks())); }
};

TEST_F(RiftItemsTest, TheRiftSwordAndCrystalJoinTheGameDataAndTheNetworksWeapons) {
    const Variant& sword = game->data["weapons"]["sword"];
    const Variant& rift = game->data["weapons"][std::string(R::SWORD)];
    EXPECT_EQ(rift["name"], "Rift Sword");
    EXPECT_EQ(rift["damage"], 44);
    EXPECT_EQ(rift["cooldown"], 0.65);
    EXPECT_EQ(rift["visual_alias"], "sword");
    EXPECT_EQ(rift["required_era"], 0);
    EXPECT_EQ(rift["rarity"], "Epic");
    EXPECT_EQ(rift["type"], sword["type"]) << "the rest is the sword's";
    EXPECT_EQ(rift["range"], sword["range"]);
    EXPECT_EQ(game->data["items"][std::string(R::CRYSTAL)], "Rift Crystal");

    const std::vector<std::string> weapons = V7NetworkRules(tree).weapons();
    EXPECT_NE(std::find(weapons.begin(), weapons.end(), R::SWORD), weapons.end());

    // A null value has no tables at all, so install() has to create "weapons" and still write a
    // full row without a sword to copy from. The array below is the opposite case: a value of the
    // wrong type is left as it is.
    Variant bare;
    R::install(bare);
    EXPECT_EQ(bare["weapons"][std::string(R::SWORD)]["damage"], 44) << "data without a sword row still gets one";
    Variant wrong = Variant::array();
    R::install(wrong);
    EXPECT_TRUE(wrong.is_array());
}

TEST_F(RiftItemsTest, EveryKindHasANameAndARarity) {
    const std::string gear = QNV15Equipment::item_id(2, "helmet", "Mythic");
    // A weapon row without a rarity shows the weapon fallback, which is "Rare", as it is for an
    // unknown weapon id. The other kinds fall back to "Common".
    game->data["weapons"]["no_rarity"] = Variant{{"name", "Plain Club"}};
    struct Case {
        const char* kind;
        std::string id;
        std::string name;
        const char* rarity;
    };
    // Names of ordinary items are read from the game data, so renaming one does not break the
    // table. An id that no table knows comes back as its own name, as with "no_armour" and
    // "gear_9_nothing".
    const std::vector<Case> cases{
        {"bullion", "bullion", "Bullion", "Common"},
        {"armor", "leather", engine::text_field(game->data["armors"]["leather"], "name"), "Common"},
        {"armor", "no_armour", "no_armour", "Common"},
        {"gear", gear, engine::text_field(QNV15Equipment::row(gear), "name"), "Mythic"},
        {"gear", std::string(R::ARMOR), "Temporal Armor • Riftbound", "Epic"},
        {"gear", "gear_9_nothing", "gear_9_nothing", "Common"},
        {"weapon", std::string(R::SWORD), "Rift Sword", "Epic"},
        {"weapon", "dragon_sword", engine::text_field(game->data["weapons"]["dragon_sword"], "name"), "Legendary"},
        {"weapon", "no_rarity", "Plain Club", "Rare"},
        {"weapon", "no_weapon", "no_weapon", "Rare"},
        {"collectible", std::string(R::COSMETIC), "Rift Aura", "Rare"},
        {"collectible", std::string(R::SKIN), "Temporal Weapon Skin", "Epic"},
        {"collectible", "v38_other", "v38_other", "Common"},
        {"resource", std::string(R::CRYSTAL), "Rift Crystal", "Rare"},
        {"resource", "metal", engine::text_field(game->data["items"], "metal"), "Common"},
        {"resource", "nothing_here", "nothing_here", "Common"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(R::name_of(c.kind, c.id), c.name) << c.kind << " " << c.id;
        EXPECT_EQ(R::rarity(c.kind, c.id), c.rarity) << c.kind << " " << c.id;
    }
}

TEST_F(RiftItemsTest, TheRollIsAStableHashOfPlayerAndEvent) {
    const Variant account{{"player_id", "p1"}};
    // The literal pins the hash itself, while the next line pins the recipe: player id followed by
    // event id, modulo 100. If djb2 changed, both sides of the second check would move together
    // and only this one would notice.
    EXPECT_EQ(R::loot_roll(account, "rift_7"), 69);
    EXPECT_EQ(R::loot_roll(account, "rift_7"), static_cast<int64_t>(engine::djb2("p1rift_7") % 100));
    // 5000 events over 100 possible rolls give about 50 each, so an empty slot would mean a roll
    // that cannot be reached. The ids are fixed, so the outcome is the same on every run.
    std::vector<int> seen(100, 0);
    for (int i = 0; i < 5000; ++i) {
        const int64_t roll = R::loot_roll(account, "e" + std::to_string(i));
        // The range checks are fatal because the roll is used as an index into seen just below.
        ASSERT_GE(roll, 0);
        ASSERT_LT(roll, 100);
        ++seen[static_cast<size_t>(roll)];
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 0), 0) << "every roll occurs";
}

TEST_F(RiftItemsTest, TheLootFollowsTheRollAndWhatIsOwned) {
    // Events whose roll for player "p1" is the one named.
    struct Case {
        const char* event;
        int64_t roll;
        bool sword;
        bool armour;
        const char* won;
    };
    // An owned prize passes the win on to the next one. Roll 5 gives the sword, or the armour if
    // the sword is owned; roll 10 with both owned falls through to the aura. Roll 60 gives the
    // crystal whatever the player has.
    const std::vector<Case> cases{
        {"e150", 5, false, false, "Rift Sword"},     {"e150", 5, true, false, "Temporal Armor"},
        {"e36", 20, false, false, "Temporal Armor"}, {"e124", 10, true, true, "Rift Aura"},
        {"e100", 40, false, false, "Rift Aura"},     {"e105", 45, false, false, "Temporal Weapon Skin"},
        {"e270", 60, true, true, "Rift Crystal"},    {"e270", 60, false, false, "Rift Crystal"},
    };
    for (const Case& c : cases) {
        // The account is built anew for each case because loot() changes it, and it starts without
        // an inventory or collectibles, which loot() then has to create.
        Variant account{{"player_id", "p1"}, {"weapons", {"sword"}}, {"gear", Variant::object()}};
        if (c.sword) {
            account["weapons"].push_back(R::SWORD);
        }
        if (c.armour) {
            account["gear"][std::string(R::ARMOR)] = 2;
        }
        const Variant before = account;
        // Checked before the prize and fatally: if an event no longer gave the roll its row names,
        // the expected prize would mean nothing.
        ASSERT_EQ(R::loot_roll(account, c.event), c.roll) << c.event;
        EXPECT_EQ(R::loot(account, c.event), c.won) << c.event;
        // This holds for the "Rift Crystal" rows too, so winning the crystal means receiving just
        // the usual one and not a second.
        EXPECT_EQ(account["inventory"][std::string(R::CRYSTAL)], 1) << "one crystal always";
        const std::string won = c.won;
        EXPECT_EQ(account["weapons"].size(), before["weapons"].size() + (won == "Rift Sword" ? 1 : 0)) << c.event;
        EXPECT_EQ(account["gear"].contains(std::string(R::ARMOR)), c.armour || won == "Temporal Armor") << c.event;
        if (c.armour) {
            EXPECT_EQ(account["gear"][std::string(R::ARMOR)], 2) << "an owned piece keeps its level";
        }
        const Variant& counts = engine::field(account, "v38_collectibles");
        EXPECT_EQ(engine::int_field(counts, std::string(R::COSMETIC)), won == "Rift Aura" ? 1 : 0) << c.event;
        EXPECT_EQ(engine::int_field(counts, std::string(R::SKIN)), won == "Temporal Weapon Skin" ? 1 : 0) << c.event;
    }

    // Both counts start at their ceilings, 9999 crystals and 99 auras. Event e100 rolls 40, so the
    // aura is still reported as won although neither number moves.
    Variant full{{"player_id", "p1"},
                 {"inventory", {{std::string(R::CRYSTAL), 9999}}},
                 {"v38_collectibles", {{std::string(R::COSMETIC), 99}}}};
    EXPECT_EQ(R::loot(full, "e100"), "Rift Aura");
    EXPECT_EQ(full["inventory"][std::string(R::CRYSTAL)], 9999);
    EXPECT_EQ(full["v38_collectibles"][std::string(R::COSMETIC)], 99) << "a collectible stops at 99";
    // Every field loot() reads or writes has the wrong type here. The 200 calls must still add one
    // crystal each, which gives exactly 200.
    Variant damaged{{"player_id", 5}, {"weapons", "sword"}, {"gear", Variant::array()}, {"v38_collectibles", 3}};
    for (int i = 0; i < 200; ++i) {
        R::loot(damaged, "e" + std::to_string(i));
    }
    EXPECT_EQ(damaged["inventory"][std::string(R::CRYSTAL)], 200) << "damaged keys are replaced, never thrown on";
    EXPECT_TRUE(damaged["v38_collectibles"].is_object());
}

// ------------------------------------------------------------------------------------------- figures

class RiftVisualsTest : public RiftItemsTest {
protected:
    AvatarModel model;

    void SetUp() override {
        RiftItemsTest::SetUp();
        // The figure needs a weapon in hand before any check, since tinted() looks at the meshes
        // under its socket.
        model = QNAvatar::create(tree.root(), false, false);
        QNAvatar::weapon(model, "sword");
    }
    engine::MeshInstance3D* aura() const {
        return dynamic_cast<engine::MeshInstance3D*>(model.rig->find_child(R::AURA_NODE, false));
    }
    // Every mesh under the weapon socket, and whether all wear the rift tint.
    bool tinted() const {
        std::vector<engine::MeshInstance3D*> meshes;
        QNHumanoid::find_meshes(model.socket.get(), meshes);
        // all_of is true for an empty range, so a socket without meshes is ruled out first. The
        // material comparison relies on mat() giving equal results for the same colour and glow.
        return !meshes.empty() && std::all_of(meshes.begin(), meshes.end(), [](engine::MeshInstance3D* m) {
            return m->material_override == QNVisual::mat(engine::Color::hex(R::WEAPON_TINT), R::WEAPON_GLOW);
        });
    }
};

TEST_F(RiftVisualsTest, TheAuraStandsUprightBehindTheShouldersAndFollowsTheState) {
    struct Case {
        const char* name;
        Variant state;
        bool ring;
        bool shown;
    };
    // The rows run in order on one figure, so each starts from the state the previous one left.
    // Once made, the ring is hidden rather than removed, and the text "yes" does not count as on.
    const std::vector<Case> cases{
        {"nothing on", Variant::object(), false, false},
        {"aura on", {{"v38_cosmetic", true}}, true, true},
        {"aura off again", {{"v38_cosmetic", false}}, true, false},
        {"aura as text", {{"v38_cosmetic", "yes"}}, true, false},
        {"aura on once more", {{"v38_cosmetic", true}}, true, true},
    };
    engine::MeshInstance3D* first = nullptr;
    for (const Case& c : cases) {
        R::visuals(model, c.state);
        ASSERT_EQ(aura() != nullptr, c.ring) << c.name;
        if (aura() == nullptr) {
            // Until an aura has been switched on, the rig carries no AURA_ON mark either. After
            // that the mark has to agree with the ring's visibility in every row.
            EXPECT_FALSE(model.rig->has_meta(R::AURA_ON)) << c.name;
            continue;
        }
        first = first != nullptr ? first : aura();
        EXPECT_EQ(aura(), first) << "one ring per figure";
        EXPECT_EQ(aura()->is_visible(), c.shown) << c.name;
        EXPECT_EQ(model.rig->get_meta(R::AURA_ON), c.shown) << c.name;
    }
    const engine::MeshInstance3D* ring = aura();
    EXPECT_EQ(ring->position(), glm::vec3(0.0f, 1.5f, 0.12f));
    // The ring's axis points backward-forward (z), so it stands in the figure's upright plane 0.46 m across.
    const glm::mat3 basis = ring->basis();
    EXPECT_NEAR(glm::length(basis[0]), 0.46f, 1e-4f);
    EXPECT_NEAR(glm::length(basis[2]), 0.46f, 1e-4f);
    EXPECT_NEAR(glm::length(basis[1]), 0.065f, 1e-4f);
    EXPECT_NEAR(std::abs(glm::normalize(basis[1]).z), 1.0f, 1e-4f) << "the ring's axis is horizontal, front to back";
    EXPECT_NEAR(std::abs(glm::normalize(basis[2]).y), 1.0f, 1e-4f);
    EXPECT_EQ(ring->material_override, QNVisual::mat(engine::Color::hex(R::AURA_COLOR), R::AURA_GLOW));
}

TEST_F(RiftVisualsTest, TheSkinTintsTheWeaponAndTheRiftSwordAlwaysWearsIt) {
    EXPECT_FALSE(tinted());
    R::visuals(model, Variant{{"v38_skin", false}, {"v38_cosmetic", false}});
    EXPECT_FALSE(tinted());
    EXPECT_EQ(aura(), nullptr) << "no ring is made for an aura that is off";
    R::visuals(model, Variant{{"v38_skin", true}});
    EXPECT_TRUE(tinted());
    R::visuals(model, Variant{{"v38_skin", false}});
    EXPECT_TRUE(tinted()) << "switching the skin off leaves the tint until the weapon is rebuilt";
    // Changing weapon rebuilds the meshes under the socket, and the last state had the skin off,
    // so the axe comes out plain. The rift sword built next is tinted under that same state.
    QNAvatar::weapon(model, "axe");
    EXPECT_FALSE(tinted());
    QNAvatar::weapon(model, std::string(R::SWORD));
    EXPECT_TRUE(tinted()) << "the rift sword is built tinted";
}

TEST_F(RiftVisualsTest, DistantFiguresHideTheAuraAndRestoreItFromTheRig) {
    R::visuals(model, Variant{{"v38_cosmetic", true}});
    QNV36Visual::details(model, 1);
    EXPECT_FALSE(aura()->is_visible());
    // Restoring follows the AURA_ON mark on the rig instead of showing everything again. The ring
    // returns here because the mark is still on, and stays hidden below once visuals() has
    // switched it off.
    QNV36Visual::restore_details(model);
    EXPECT_TRUE(aura()->is_visible());
    R::visuals(model, Variant{{"v38_cosmetic", false}});
    QNV36Visual::details(model, 2);
    QNV36Visual::restore_details(model);
    EXPECT_FALSE(aura()->is_visible()) << "an aura switched off stays hidden near";
}

} // namespace
