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
#include "tests/support/game_tree.h"
#include "tests/support/ports.h"
#include "tests/support/test_env.h"

using engine::Variant;

namespace {

constexpr int PEER = 5;
constexpr double FRAME = 0.025;

// A personal host playing on an idle world root, with another player joined 2 m away.
class RemoteAstralGear : public ::testing::Test {
protected:
    testing_env::UserDir user_dir;
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
    std::unique_ptr<engine::SceneTree> tree;
    Game* game = nullptr;
    V7Network* network = nullptr;
    V9World* ledger = nullptr;
    QNOnline* online = nullptr;

    void SetUp() override {
        tree = std::make_unique<engine::SceneTree>(engine::SceneTreeOptions{{}, true, clock});
        singletons::add_all(*tree);
        game = tree->find<Game>();
        network = tree->find<V7Network>();
        ledger = tree->find<V9World>();
        game->started = true;
        QNWorld* world = testing_env::add_idle_world(*tree);
        QNPlayer* player = world->player.get();
        ASSERT_NE(player, nullptr);
        player->set_physics_process(false);
        player->set_global_position({0, 0, 0});
        online = tree->root()->add_new<QNOnline>();
        for (int attempt = 0; attempt < 5 && !network->active(); ++attempt) {
            testing_env::ScopedEnv env("VMN_SERVER_PORT", std::to_string(testing_env::free_udp_port()));
            network->host_game(false);
        }
        ASSERT_TRUE(network->active());
        const int own = network->multiplayer.get_unique_id();
        QNV32Profile::nexus(game->state, 0, QNV32Profile::context(*game));
        online->in_session = true;
        for (int i = 0; i < 120 && !ledger->profile_ready; ++i) {
            frame();
        }
        ASSERT_TRUE(ledger->profile_ready);
        for (int i = 0; i < 20; ++i) {
            frame();
        }
        const glm::vec3 at = player->global_position() + glm::vec3(2, 0, 0);
        network->players[PEER] = Variant{{"position", Variant::array({at.x, at.y, at.z})},
                                         {"map", QNV26Maps::peer_key(QNV26Maps::session(*tree), own)},
                                         {"era", 0},
                                         {"join_phase", "JOIN_COMPLETE"},
                                         {"data_ready", true},
                                         {"display_name", "Ana"},
                                         {"level", 80},
                                         {"weapon", 0},
                                         {"appearance", Variant::object()}};
        online->_join(PEER, at);
        ASSERT_NE(remote(), nullptr);
    }
    void TearDown() override {
        network->close();
        tree.reset();
    }

    void frame() {
        clock->advance_usec(std::llround(FRAME * 1e6));
        tree->step(FRAME);
    }
    QNOnline::RemoteRecord* remote() {
        const auto found = online->remotes.find(PEER);
        return found == online->remotes.end() ? nullptr : &found->second;
    }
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
    equipped["boots"] = "gear_v83_40_boots";
    Variant look{{"gender", "male"}, {"equipped", equipped}, {"levels", levels}, {"mode", true}};
    online->_appearance(PEER, look);
    const AvatarModel& m = remote()->model;
    ASSERT_NE(piece(m.torso.get(), "torso"), nullptr);
    EXPECT_EQ(piece(m.torso.get(), "torso")->mesh, QNV61GearVisuals::make("torso", 80));
    EXPECT_EQ(piece(m.head.get(), "helmet")->mesh, QNV61GearVisuals::make("helmet", 80));
    EXPECT_EQ(piece(m.legs[1].get(), "pants")->mesh, QNV61GearVisuals::make("pants", 80, 1));
    EXPECT_EQ(piece(m.knees[0].get(), "boots")->mesh, QNV61GearVisuals::make("boots", 50, -1, true))
        << "the siege boots of level 40";

    look["mode"] = false;
    online->_appearance(PEER, look);
    EXPECT_EQ(piece(remote()->model.torso.get(), "torso"), nullptr);
    EXPECT_EQ(piece(remote()->model.knees[0].get(), "boots"), nullptr);
}

} // namespace
