// Test helper for the streaming and level-of-detail suites: a tree with the game's services on an injected
// clock, its own per-user folder, a world root whose zone is not at the world's origin, and a player to move.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/core/clock.h"
#include "engine/core/scene_tree.h"
#include "engine/core/task.h"
#include "engine/scene3d/material.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "game/core/game.h"
#include "game/geometry/v151_performance.h"
#include "game/player/player.h"
#include "game/root/singletons.h"
#include "game/world/world.h"
#include "tests/support/game_tree.h"
#include "tests/support/test_env.h"

namespace stream_rig {

// A clock that moves on by `per_read` microseconds each time it is read, so that every unit of work takes
// that long.
class WorkClock final : public engine::Clock {
public:
    int64_t ticks_usec() const override { return now_ += per_read; }
    int64_t unix_time_ms() const override { return 1'767'225'600'000 + now_ / 1000; }
    void sleep_usec(int64_t usec) override { now_ += usec; }
    int64_t per_read = 1;

private:
    mutable int64_t now_ = 0;
};

inline engine::Task<void> run(engine::Task<bool> work, std::optional<bool>& result) {
    result = co_await std::move(work);
}

struct Rig {
    testing_env::UserDir user_dir;
    std::shared_ptr<WorkClock> clock = std::make_shared<WorkClock>();
    std::unique_ptr<engine::SceneTree> tree;
    QNWorld* world = nullptr;
    engine::Node3D* zone = nullptr;
    Game* game = nullptr;
    std::shared_ptr<engine::StandardMaterial> stone = std::make_shared<engine::StandardMaterial>();

    explicit Rig(bool headless) {
        tree = std::make_unique<engine::SceneTree>(
            engine::SceneTreeOptions{.user_args = {}, .headless = headless, .clock = clock});
        engine::SceneTree::Scope scope(*tree);
        singletons::add_all(*tree);
        game = tree->find<Game>();
        world = testing_env::add_idle_world(*tree);
        zone = world->add_new<engine::Node3D>("Zone");
        zone->set_position({0.0f, 0.0f, 0.0f});
        world->zone = zone;
        if (!world->player) {
            world->player = world->add_new<QNPlayer>();
        }
        world->player->set_process(false);
        world->player->set_physics_process(false);
        stone->albedo_color = engine::Color::hex("8a8478");
    }
    ~Rig() { close(); }
    // Ends the tree as the program's end does, every node leaving it.
    void close() {
        if (tree) {
            engine::SceneTree::Scope scope(*tree);
            tree.reset();
        }
    }

    void player_at(const glm::vec3& p) { world->player->set_global_position(p); }
    void profile(int p) { QNV151Performance::set_current(*tree, p); }
    void frame() {
        engine::SceneTree::Scope scope(*tree);
        tree->step(1.0 / 60.0);
    }
    // Runs the task a frame at a time until it ends; empty when it never did.
    std::optional<bool> finish(engine::Task<bool> work) {
        std::optional<bool> result;
        engine::SceneTree::Scope scope(*tree);
        engine::spawn(*tree, world, run(std::move(work), result));
        for (int i = 0; i < 600 && !result; ++i) {
            tree->step(1.0 / 60.0);
        }
        return result;
    }
    // A streamable box in the zone.
    engine::MeshInstance3D* scenery(const glm::vec3& at, float range, const std::string& title = "StaticSector") {
        auto* mesh = zone->add_new<engine::MeshInstance3D>(title);
        mesh->mesh = engine::Mesh::box({2.0f, 2.0f, 2.0f});
        mesh->material_override = stone;
        mesh->set_position(at);
        mesh->visibility_range_end = range;
        mesh->set_meta("v26_stream_sector", true);
        return mesh;
    }
};

} // namespace stream_rig
