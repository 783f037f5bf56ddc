// The townspeople online, on a personal host: the merchant's menu sends the trade requests for each of its five
// goods, and another player attacking near a walker scatters it while one only passing by does not.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "addons/network/v7_network.h"
#include "engine/core/clock.h"
#include "engine/core/scene_tree.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "game/core/game.h"
#include "game/core/v32_profile.h"
#include "game/creatures/v35_population.h"
#include "game/online/online.h"
#include "game/online/v9_world.h"
#include "game/player/player.h"
#include "game/root/singletons.h"
#include "game/ui/ui.h"
#include "game/world/world.h"
#include "tests/game_online/personal_host.h"
#include "tests/support/game_tree.h"
#include "tests/support/ports.h"
#include "tests/support/test_env.h"

using engine::Variant;

namespace {

constexpr int PEER = 5;

// The base fixture hosts the game and supplies the tree, the world and the ledger, whose sent list
// shows what the menu asked for. This class adds the interface and a way to find a trade button as
// a player would, by its row and its text.
class V35Online : public testing_env::PersonalHostTest {
protected:
    QNUI* ui = nullptr;

    // The interface is put into the tree before hosting starts, so it is already there when the
    // menu opens.
    void before_hosting() override { ui = tree->root()->add_new<QNUI>(); }
    // Looks up the good's row by its node name and then the button by its shown text. Null means
    // that the row or the button is missing, and the caller asserts on it.
    engine::Button* trade_button(const std::string& item, const std::string& text) const {
        const engine::Node* row = ui->body->find_child("V35Trade_" + item, false);
        if (row == nullptr) {
            return nullptr;
        }
        for (const auto& child : row->get_children()) {
            // A row also holds a label, so children that are not buttons are passed over.
            if (auto* button = dynamic_cast<engine::Button*>(child.get());
                button != nullptr && button->get_text() == text) {
                return button;
            }
        }
        return nullptr;
    }
};

TEST_F(V35Online, TheMerchantsMenuSendsATradeForEachGood) {
    // merchant_menu takes no arguments, so the scope sets the tree it works in.
    engine::SceneTree::Scope scope(*tree);
    QNV35Population::merchant_menu();
    EXPECT_EQ(ui->current_menu, "v35_shop");
    ASSERT_NE(ui->body.get(), nullptr);
    EXPECT_EQ(ui->body->get_child_count(), 5u);
    for (const char* id : {"wood", "stone", "metal", "food", "crystal"}) {
        for (const bool buy : {true, false}) {
            SCOPED_TRACE(std::string(id) + (buy ? " bought" : " sold"));
            engine::Button* button = trade_button(id, buy ? "BUY" : "SELL");
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->get_custom_minimum_size(), glm::vec2(100.0f, 44.0f));
            // The count is taken just before the press, so one press must add exactly one request.
            const size_t before = ledger->sent.size();
            button->press();
            ASSERT_EQ(ledger->sent.size(), before + 1);
            EXPECT_EQ(ledger->sent.back().kind, "v35_shop");
            // The whole data is compared, so an extra key would fail as well as a wrong value.
            EXPECT_EQ(ledger->sent.back().data, (Variant{{"item", id}, {"buy", buy}}));
            run(0.5); // the host answers, so the next request is not held behind this one
        }
        // The good's name is the first child of its row. The row is known to exist, because
        // trade_button found it under the same name above.
        const auto* name = dynamic_cast<const engine::Label*>(
            ui->body->find_child("V35Trade_" + std::string(id), false)->get_child(0));
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->get_text(), game->item_name(id));
    }
}

// One placing of the other player: its distance in metres along +z from the walker's home, its
// state, and whether the walker should run.
struct RemoteCase {
    const char* what;
    float distance;
    bool attacking;
    bool visible;
    bool flees;
};

// The first row meets all the conditions. Each later row changes just one of them, so a failure
// names the condition that was missed.
const RemoteCase REMOTES[] = {
    {"attacking within 9 m", 5.0f, true, true, true},
    {"only moving within 9 m", 5.0f, false, true, false},
    {"attacking beyond 9 m", 9.5f, true, true, false},
    {"attacking but hidden", 5.0f, true, false, false},
};

TEST_F(V35Online, AnotherPlayerAttackingNearScattersTheWalkers) {
    QNV35Population* population = QNV35Population::build(*world, true);
    ASSERT_NE(population, nullptr);
    const glm::vec3 home = population->descriptors[0].home;
    // 20 m south of the first walker's home, which is the nearest.
    world->player->set_global_position(home + glm::vec3(0.0f, 0.0f, -20.0f));
    // Only walkers made active by streaming can be ticked, and walker 0 must be among them because
    // the loop takes it with at(0).
    population->stream();
    ASSERT_TRUE(population->active.contains(0));
    // The record is created by this lookup and reused for all cases through the reference.
    QNOnline::RemoteRecord& remote = online->remotes[PEER];
    auto* body = world->zone->add_new<engine::Node3D>("Remote");
    remote.node = body;
    for (const RemoteCase& c : REMOTES) {
        SCOPED_TRACE(c.what);
        QNV35Population::Actor& row = population->active.at(0);
        // An earlier case may have moved the walker, so each one starts again from its home.
        row.node->set_global_position(home);
        // The walker has 10 s left to wait and the tick lasts 0.25 s, so any movement must be
        // flight and not an ordinary stroll.
        row.wait = 10.0;
        row.think = 0.0;
        body->set_global_position(home + glm::vec3(0.0f, 0.0f, c.distance));
        body->set_visible(c.visible);
        remote.attacking = c.attacking;
        population->tick(row, 0.25);
        const glm::vec3 moved = row.node->global_position() - home;
        if (c.flees) {
            // The attacker stands 5 m away on the +z side, so the walker runs towards -z: 2.4 m/s
            // for 0.25 s is 0.6 m.
            EXPECT_NEAR(moved.z, -2.4f * 0.25f, 1e-3f) << "away from the attacker";
        } else {
            EXPECT_NEAR(std::hypot(moved.x, moved.z), 0.0f, 1e-4f);
        }
    }
}

} // namespace
