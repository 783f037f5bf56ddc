// The player's TNT throw on the test floor: the checks in their order (a refusal spends nothing and throws
// nothing), the charge's start at the chest, ahead or against a wall, its speed toward the aim point, what the
// throw costs, and online the server's part: the charge is handed over and none is spawned here.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "addons/network/v7_network.h"
#include "game/creatures/tnt.h"
#include "tests/game_player/player_fixture.h"

namespace {

using engine::Variant;

class PlayerTnt : public testing_env::PlayerTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PlayerTest::SetUp());
        ready();
    }

    // A rested player at the origin looking along −z with the TNT weapon and two charges.
    void ready() {
        game->state["weapon"] = "tnt";
        game->state["inventory"] = Variant{{"tnt_charge", 2}};
        stand();
        player->yaw = 0.0f;
        player->pitch = 0.0f;
        steps(1);
        player->stamina = 100.0;
    }
    int64_t charges() const { return engine::int_field(engine::field(game->state, "inventory"), "tnt_charge"); }
    std::vector<QNTNT*> thrown() const {
        std::vector<QNTNT*> out;
        for (const auto& child : zone->get_children()) {
            if (auto* charge = dynamic_cast<QNTNT*>(child.get())) {
                out.push_back(charge);
            }
        }
        return out;
    }
    // The flight the throw gives a charge that starts at `start`.
    glm::vec3 expected_velocity(const glm::vec3& start) {
        return glm::normalize(player->aim_point(18.0f) - start) * 10.0f + glm::vec3(0.0f, 3.0f, 0.0f);
    }
};

// Each case also sets up what a later check would refuse, so a check moved after its successor shows.
TEST_F(PlayerTnt, ThePressGoesThroughItsChecksInOrder) {
    struct Case {
        const char* name;
        std::function<void()> setup;
        std::string notice;
    };
    const auto no_charge = [this] { game->state["inventory"]["tnt_charge"] = 0; };
    const Case cases[] = {
        {"an attack runs",
         [&] {
             player->attack_timer = 0.2f;
             no_charge();
         },
         ""},
        {"paused",
         [&] {
             game->paused = true;
             no_charge();
         },
         ""},
        {"down",
         [&] {
             player->dead = true;
             no_charge();
         },
         ""},
        {"dodging",
         [&] {
             player->dodge_timer = 0.2f;
             no_charge();
         },
         ""},
        {"no charge",
         [&] {
             no_charge();
             player->stamina = 1.0;
         },
         "Fără TNT • confecționează încărcături în ARSENAL."},
        {"too tired", [this] { player->stamina = 3.9; }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game->paused = false;
        player->dead = false;
        ready();
        notices.clear();
        c.setup();
        const double stamina = player->stamina;
        const int64_t before = charges();
        const float timer = player->attack_timer;
        EXPECT_FALSE(player->throw_tnt());
        EXPECT_EQ(player->stamina, stamina);
        EXPECT_EQ(charges(), before);
        EXPECT_EQ(player->attack_timer, timer);
        EXPECT_TRUE(thrown().empty());
        EXPECT_EQ(notices.empty() ? "" : notices.back(), c.notice);
    }
}

// A throw costs a charge and 4 stamina and holds the hands for 1.25 s; the charge leaves 0.7 m ahead of the chest,
// or at the chest with a wall closer than that, toward the aim point at 18 m with a lift, harmful and owned by the
// thrower.
TEST_F(PlayerTnt, TheChargeLeavesTheChestTowardTheAim) {
    struct Case {
        const char* name;
        bool wall;
        glm::vec3 start;
    };
    const Case cases[] = {
        {"in the open", false, {0.0f, 1.3f, -0.7f}},
        {"facing a wall", true, {0.0f, 1.3f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::StaticBody3D* wall = c.wall ? add_box({4.0f, 3.0f, 0.2f}, {0.0f, 1.5f, -0.6f}) : nullptr;
        ready();
        player->stamina = 50.0;
        player->hit_pending = true;
        const glm::vec3 feet = player->global_position();
        const glm::vec3 velocity = expected_velocity(feet + c.start);
        ASSERT_TRUE(player->throw_tnt());
        EXPECT_EQ(charges(), 1);
        EXPECT_DOUBLE_EQ(player->stamina, 46.0);
        EXPECT_FLOAT_EQ(player->attack_timer, 1.25f);
        EXPECT_FLOAT_EQ(player->attack_duration, 1.25f);
        EXPECT_EQ(player->attack_elapsed, 0.0f);
        EXPECT_FALSE(player->hit_pending);
        const std::vector<QNTNT*> charges_out = thrown();
        ASSERT_EQ(charges_out.size(), 1u);
        const QNTNT& charge = *charges_out[0];
        EXPECT_LT(glm::distance(charge.global_position(), feet + c.start), 1e-4f);
        EXPECT_LT(glm::distance(charge.flight, velocity), 1e-4f);
        EXPECT_NEAR(glm::length(charge.flight - glm::vec3(0.0f, 3.0f, 0.0f)), 10.0f, 1e-4f);
        EXPECT_TRUE(charge.deals_damage);
        EXPECT_EQ(charge.owner_rid.get(), player);
        EXPECT_FALSE(player->throw_tnt()) << "the throw holds the hands";
        charges_out[0]->queue_free();
        if (wall != nullptr) {
            wall->queue_free();
        }
        steps(1);
    }
}

// Online the throw goes to the server with its start and speed; no charge is spawned here, and the charge's count
// is the server's to lower.
TEST_F(PlayerTnt, OnlineTheServerGetsTheThrow) {
    struct Heard {
        int peer;
        glm::dvec3 start;
        glm::dvec3 velocity;
    };
    struct Recording : V7ServerRules {
        std::vector<Heard>* heard;
        explicit Recording(std::vector<Heard>* into) : heard(into) {}
        bool throw_tnt(int peer, const glm::dvec3& start, const glm::dvec3& velocity) override {
            heard->push_back({peer, start, velocity});
            return false;
        }
    };
    std::vector<Heard> heard;
    ASSERT_NO_FATAL_FAILURE(go_online());
    auto* network = tree.find<V7Network>();
    network->set_rules(std::make_unique<Recording>(&heard));
    ready();
    const glm::vec3 start = player->global_position() + glm::vec3(0.0f, 1.3f, -0.7f);
    const glm::vec3 velocity = expected_velocity(start);
    ASSERT_TRUE(player->throw_tnt());
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].peer, network->multiplayer.get_unique_id());
    EXPECT_LT(glm::distance(glm::vec3(heard[0].start), start), 1e-4f);
    EXPECT_LT(glm::distance(glm::vec3(heard[0].velocity), velocity), 1e-4f);
    EXPECT_TRUE(thrown().empty());
    EXPECT_EQ(charges(), 2);
    EXPECT_DOUBLE_EQ(player->stamina, 96.0);
    network->close();
}

} // namespace
