// A started solo game on a flat floor with the player standing still where a test puts it, and creatures spawned
// the way every spawner makes them. Steps are the fixed physics steps of the tree.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/scene3d/label_3d.h"
#include "game/creatures/creature.h"
#include "game/items/v15_equipment.h"
#include "game/player/player.h"
#include "game/world/world.h"
#include "tests/support/game_tree.h"

namespace creature_test {

constexpr double STEP = 1.0 / 60.0;

class CreatureWorld : public testing_env::GameTreeTest {
protected:
    QNWorld* world = nullptr;
    std::vector<std::string> notices;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GameTreeTest::SetUp());
        game->started = true;
        game->state["stage"] = 20;
        world = testing_env::add_idle_world(tree);
        game->notice.connect([this](const std::string& text, const std::string&) { notices.push_back(text); });
        world->player->set_physics_process(false);
        world->solid({0.0f, -0.5f, 0.0f}, {240.0f, 1.0f, 240.0f}, engine::Color::hex("707070"), false);
        stand_at({0.0f, 0.0f, 0.0f});
        game->state["hp"] = 100.0;
    }

    QNPlayer& player() { return *world->player.get(); }
    void stand_at(const glm::vec3& p) { world->player->set_global_position(p); }
    double player_hp() { return engine::float_field(game->state, "hp"); }
    // What a blow leaves of the player's health once the worn armour took its share.
    double landed(double blow) { return blow * (1.0 - QNV15Equipment::reduction(*game)); }
    // Ready for the next blow: the short safety after a hit counts down only in the player's own step.
    void exposed() { player().invulnerable = 0.0f; }

    // A creature of the key at the point, set up as it enters the zone.
    QNCreature* spawn(const std::string& key, const std::string& id, const glm::vec3& at, int event = -1) {
        auto* c = dynamic_cast<QNCreature*>(world->spawn_creature(key, id, at, event, true));
        EXPECT_NE(c, nullptr) << key;
        if (c != nullptr) {
            c->set_global_position(at);
            c->home = at;
        }
        return c;
    }

    // The fixed steps of that many seconds.
    void run(double seconds) {
        const int steps = static_cast<int>(seconds / STEP + 0.5);
        for (int i = 0; i < steps; ++i) {
            tree.step(STEP);
        }
    }

    // A wall of world geometry between two points of the floor.
    void wall(const glm::vec3& centre, const glm::vec3& size) {
        world->solid(centre + glm::vec3(0.0f, size.y * 0.5f, 0.0f), size, engine::Color::hex("505050"), false);
    }

    // The zone's nodes of that name, and the texts of its floating labels.
    int count_named(const std::string& name) {
        int n = 0;
        for (const auto& child : world->zone->get_children()) {
            n += child->name == name ? 1 : 0;
        }
        return n;
    }
    std::vector<std::string> floating_texts() {
        std::vector<std::string> texts;
        for (const auto& child : world->zone->get_children()) {
            if (auto* label = dynamic_cast<engine::Label3D*>(child.get());
                label != nullptr && child->name == "FloatingText") {
                texts.push_back(label->text);
            }
        }
        return texts;
    }
};

} // namespace creature_test
