// Test helper for the supreme spells: a started solo game on an injected clock whose zone holds a 200 m floor, the
// player standing at the origin, and creatures of a kind that stand still, never bite and last long enough to count
// every hit they take.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/clock.h"
#include "engine/core/scene_tree.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/static_body_3d.h"
#include "game/core/game.h"
#include "game/creatures/creature.h"
#include "game/creatures/v22_magic.h"
#include "game/creatures/v62_spell_combat.h"
#include "game/player/player.h"
#include "game/root/singletons.h"
#include "game/world/world.h"
#include "tests/support/game_tree.h"
#include "tests/support/test_env.h"

namespace testing_env {

// Builds a fresh solo scene for each test and supplies the pieces a spell test acts on and reads.
// SetUp registers the singletons, swaps the world's zone for an empty one, rewrites the creature
// rows and then adds the player. Creatures made later through creature() or creature_of() share
// one counter, so their ids never collide. Tests move time with frame() and run(), which advance
// the injected clock and the tree together, and read damage back with taken().
class SupremeSite : public ::testing::Test {
protected:
    static constexpr double FRAME = 1.0 / 60.0;
    static constexpr double TOUGH = 100000.0;

    UserDir user_dir;
    // Must stay declared above tree: members are initialised in order, and the tree's options take
    // this pointer.
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
    engine::SceneTree tree{engine::SceneTreeOptions{{}, true, clock}};
    Game* game = nullptr;
    QNWorld* world = nullptr;
    engine::Node3D* zone = nullptr;
    QNPlayer* player = nullptr;
    V22Magic* magic = nullptr;
    QNV62SpellCombat* combat = nullptr;
    std::vector<std::string> notices;
    // Like notices, this fills from SetUp's own frame onward and is not reset here, so a test that
    // counts needs a baseline.
    int changes = 0;
    int spawned = 0;

    void SetUp() override {
        singletons::add_all(tree);
        game = tree.find<Game>();
        magic = tree.find<V22Magic>();
        ASSERT_NE(magic, nullptr);
        combat = tree.add_autoload(std::make_unique<QNV62SpellCombat>());
        world = add_idle_world(tree);
        if (engine::Node3D* title = world->zone.get()) {
            title->queue_free();
        }
        zone = world->add_new<engine::Node3D>("Zone");
        world->zone = zone;
        // One metre thick and centred at -0.5, so the walking surface is exactly y = 0.
        add_box({200.0f, 1.0f, 200.0f}, {0.0f, -0.5f, 0.0f});
        for (const char* kind : {"raptor", "trex", "dragon", "robot", "spider_queen", "wolf"}) {
            // A reference, so the edits land in the game's own data; a kind outside this list
            // keeps its own values.
            engine::Variant& row = game->data["creatures"][kind];
            row["speed"] = 0.0;
            row["damage"] = 0.0;
            row["disposition"] = "defensive";
            row["hp"] = TOUGH;
        }
        game->started = true;
        game->state["era"] = 0;
        game->state["mana"] = 100.0;
        game->state["v22_spells"] = engine::Variant::array();
        game->state["v22_form"] = "";
        game->notice.connect([this](const std::string& text, const std::string&) { notices.push_back(text); });
        game->changed.connect([this] { ++changes; });
        player = zone->add_new<QNPlayer>();
        player->set_position({0.0f, 0.05f, 0.0f});
        player->force_update_transform();
        world->player = player;
        player->set_physics_process(false);
        frame();
    }

    engine::StaticBody3D* add_box(glm::vec3 size, glm::vec3 centre) {
        auto* body = zone->add_new<engine::StaticBody3D>();
        body->set_position(centre);
        body->add_new<engine::CollisionShape3D>("Shape", std::make_shared<engine::BoxShape3D>(size));
        body->force_update_transform();
        return body;
    }

    // One frame on both clocks.
    void frame(double dt = FRAME) {
        // The cast drops fractions: 1/60 s becomes 16666 µs, so 60 frames advance the clock by
        // 999960 µs.
        clock->advance_usec(static_cast<int64_t>(dt * 1'000'000.0));
        tree.step(dt);
    }
    void run(double seconds) {
        // The small slack absorbs rounding in the sum of t. A part frame counts as a whole one:
        // run(0.02) steps twice, and run(0) not at all.
        for (double t = 0.0; t < seconds - 1e-9; t += FRAME) {
            frame();
        }
    }

    // A failed spawn is recorded but does not stop the test, and null is returned.
    QNCreature* creature(const std::string& kind, glm::vec3 at) {
        auto* made = dynamic_cast<QNCreature*>(
            world->spawn_creature(kind, "supreme_" + std::to_string(spawned++), at, -1, true));
        EXPECT_NE(made, nullptr);
        return made;
    }
    // Adds a creature of a class the world does not spawn itself.
    template <typename T> T* creature_of(const std::string& kind, glm::vec3 at) {
        auto made = std::make_unique<T>();
        made->kind = kind;
        made->id = "supreme_" + std::to_string(spawned++);
        made->set_position(at);
        T* raw = zone->add(std::move(made));
        // The zone owns the node; this entry registers it with the world, as spawn_creature is
        // bypassed.
        world->enemies.emplace_back(raw);
        return raw;
    }
    static double taken(const QNCreature& c) { return c.max_hp() - c.hp; }

    int live(const std::string& name) const {
        int n = 0;
        for (const auto& child : zone->get_children()) {
            n += child->name == name && !child->is_queued_for_deletion() ? 1 : 0;
        }
        return n;
    }
};

} // namespace testing_env
