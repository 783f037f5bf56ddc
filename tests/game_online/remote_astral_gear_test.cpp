// Another player's astral gear on a personal host: the appearance record's worn astral and siege pieces hang on
// the remote figure in gear mode, with the meshes every figure shares, and go when gear mode is off.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "addons/network/v7_network.h"
#include "engine/core/clock.h"
#include "engine/core/scene_tree.h"
#include "game/core/game.h"
#include "game/core/v26_maps.h"
#include "game/core/v32_profile.h"
#include "game/items/v15_equipment.h"
#include "game/items/v61_gear.h"
#include "game/online/online.h"
#include "game/online/v9_world.h"
#include "game/player/player.h"
#include "game/player/v61_gear_visuals.h"
#include "game/root/singletons.h"
#include "game/world/world.h"
#include "tests/game_online/personal_host.h"
#include "tests/support/game_tree.h"
#include "tests/support/ports.h"
#include "tests/support/test_env.h"

using engine::Variant;

namespace {

// Feeds one appearance record to the online node twice, first with gear mode on and then off, and
// looks at which meshes hang on the joined peer's bones. SetUp puts the peer's row on the network
// and joins it, the test builds the record, and piece() reads the result back from the figure's
// node tree.
constexpr int PEER = 5;

// A personal host playing on an idle world root, with another player joined 2 m away.
class RemoteAstralGear : public testing_env::PersonalHostTest {
protected:
    void SetUp() override {
        // A fatal failure in the base SetUp returns only from that function; without this wrapper
        // the lines below would go on with a network or online node that may still be null.
        ASSERT_NO_FATAL_FAILURE(PersonalHostTest::SetUp());
        const glm::vec3 at = base + glm::vec3(2, 0, 0);
        // The row is in place before the join, and its level of 80 overrides the 12 that add_row
        // fills in.
        add_row(PEER, at, Variant{{"level", 80}});
        online->_join(PEER, at);
        ASSERT_NE(remote(PEER), nullptr);
    }
    // A missing bone, holder or piece, or a node that is no mesh instance, gives null, so the same
    // lookup serves to prove that gear is gone.
    static const engine::MeshInstance3D* piece(const engine::Node* bone, std::string_view slot) {
        const engine::Node* holder = bone != nullptr ? bone->find_child("V15Gear", false) : nullptr;
        return holder != nullptr ? dynamic_cast<const engine::MeshInstance3D*>(
                                       holder->find_child("Astral_" + std::string(slot), false))
                                 : nullptr;
    }
};

TEST_F(RemoteAstralGear, TheWornAstralPiecesOfAnAppearanceShowInGearModeOnly) {
    Variant equipped = Variant::object();
    Variant levels = Variant::object();
    for (const std::string_view slot : QNV15Equipment::SLOTS) {
        const std::string id = QNV61Gear::gear_id(80, slot);
        equipped[std::string(slot)] = id;
        levels[id] = 2;
    }
    // Takes the place of the level 80 boots set in the loop, so one record mixes both kinds of
    // gear; the new id has no entry in levels.
    equipped["boots"] = "gear_v83_40_boots";
    Variant look{{"gender", "male"}, {"equipped", equipped}, {"levels", levels}, {"mode", true}};
    online->_appearance(PEER, look);
    const AvatarModel& m = remote(PEER)->model;
    ASSERT_NE(piece(m.torso.get(), "torso"), nullptr);
    EXPECT_EQ(piece(m.torso.get(), "torso")->mesh, QNV61GearVisuals::make("torso", 80));
    EXPECT_EQ(piece(m.head.get(), "helmet")->mesh, QNV61GearVisuals::make("helmet", 80));
    // Limb index 1 goes with side 1, and index 0 with side -1 in the boots check that follows.
    EXPECT_EQ(piece(m.legs[1].get(), "pants")->mesh, QNV61GearVisuals::make("pants", 80, 1));
    EXPECT_EQ(piece(m.knees[0].get(), "boots")->mesh, QNV61GearVisuals::make("boots", 50, -1, true))
        << "the siege boots of level 40";

    // Only the mode changes and the worn ids stay, so the pieces can vanish for no other reason.
    look["mode"] = false;
    online->_appearance(PEER, look);
    EXPECT_EQ(piece(remote(PEER)->model.torso.get(), "torso"), nullptr);
    EXPECT_EQ(piece(remote(PEER)->model.knees[0].get(), "boots"), nullptr);
}

} // namespace
