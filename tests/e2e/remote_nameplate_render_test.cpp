// Another player on screen, end to end: the real dedicated server on loopback, a rendering client (the main scene
// on SDL's offscreen driver, the GL renderer drawing every frame) and a headless client on a device of its own.
// Both start in the Nexus after joining; the headless player walks in front of the rendering player, whose frame
// then shows its figure with a plate of its name and level, outlined in the level's colour. The frame is kept as
// an artefact.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <glm/geometric.hpp>

#include "addons/network/v7_network.h"
#include "engine/core/scene_tree.h"
#include "engine/packed/scene_loader.h"
#include "engine/render/gl_renderer.h"
#include "engine/scene3d/camera_3d.h"
#include "engine/scene3d/render_scene.h"
#include "engine/ui/canvas_layer.h"
#include "game/core/game.h"
#include "game/online/online.h"
#include "game/online/v53_profile.h"
#include "game/online/v64_sessions.h"
#include "game/online/v9_world.h"
#include "game/player/player.h"
#include "game/root/singletons.h"
#include "game/server_ops/v76_privacy_standin.h"
#include "game/ui/ui.h"
#include "game/world/world.h"
#include "tests/support/game_tree.h"
#include "tests/support/main_scene_run.h"
#include "tests/support/ports.h"
#include "tests/support/process.h"
#include "tests/support/render_harness.h"
#include "tests/support/test_env.h"

using namespace std::chrono_literals;
using engine::Variant;

namespace {

constexpr int WIDTH = 640;
constexpr int HEIGHT = 360;

// Pixels within r of a point that differ between two frames by more than a little on some channel.
int changed_near(const engine::Image& a, const engine::Image& b, glm::vec2 at, int r) {
    int n = 0;
    const int x0 = std::max(0, static_cast<int>(at.x) - r);
    const int y0 = std::max(0, static_cast<int>(at.y) - r);
    const int x1 = std::min({a.width, b.width, static_cast<int>(at.x) + r});
    const int y1 = std::min({a.height, b.height, static_cast<int>(at.y) + r});
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const glm::vec3 d = glm::abs(a.pixel(x, y).rgb() - b.pixel(x, y).rgb());
            n += std::max({d.r, d.g, d.b}) > 0.08f ? 1 : 0;
        }
    }
    return n;
}

// A headless player on a device of its own (its per-user folder, so its own account), playing online from an
// idle world root as the menu starts it.
class Walker {
public:
    explicit Walker(const std::filesystem::path& home) : home_(home) {
        in_home([&] {
            tree_ = std::make_unique<engine::SceneTree>();
            singletons::add_all(*tree_);
        });
    }
    ~Walker() {
        in_home([&] { tree_.reset(); });
    }
    Walker(const Walker&) = delete;
    Walker& operator=(const Walker&) = delete;

    void play_online(const std::string& address) {
        in_home([&] {
            const engine::SceneTree::Scope current(*tree_);
            Game* game = tree_->find<Game>();
            game->started = true;
            world_ = testing_env::add_idle_world(*tree_);
            world_->player->set_physics_process(false);
            tree_->root()->add_new<QNUI>();
            tree_->root()->add_new<QNOnline>()->begin(address);
        });
    }
    void step() {
        in_home([&] {
            const engine::SceneTree::Scope current(*tree_);
            tree_->step(1.0 / 60.0);
        });
    }
    int id() { return tree_->find<V7Network>()->multiplayer.get_unique_id(); }
    bool playing() {
        return engine::text_field(tree_->service<V64Sessions>().local_session, "phase") == V64Sessions::JOIN_COMPLETE &&
               tree_->find<V9World>()->profile_ready;
    }
    // Holds the player there: joining gives the world a new player, whose own physics would carry it off
    // between the test's moves (the hub has no floor yet).
    void stand_at(const glm::vec3& at, float yaw) {
        QNPlayer* player = world_->player.get();
        player->set_physics_process(false);
        player->set_global_position(at);
        if (engine::Node3D* rig = player->model.rig.get()) {
            rig->set_rotation({0.0f, yaw, 0.0f});
        }
    }

private:
    template <typename F> void in_home(F&& work) {
        testing_env::ScopedEnv env("QUARNEL_USER_DIR", home_.string());
        work();
    }
    std::filesystem::path home_;
    std::unique_ptr<engine::SceneTree> tree_;
    QNWorld* world_ = nullptr;
};

class RemoteNameplateRender : public testing_env::MainSceneRun {
protected:
    testing_env::TempDir server_dir;
    testing_env::TempDir work_dir;
    testing_env::TempDir walker_home;
    int port = testing_env::free_udp_port();
    std::unique_ptr<testing_env::Process> server;
    std::chrono::steady_clock::time_point last_frame_ = std::chrono::steady_clock::now();

    void SetUp() override {
        ASSERT_GT(port, 0);
        server = std::make_unique<testing_env::Process>(
            std::vector<std::string>{QUARNEL_BINARY, "--server"},
            testing_env::clean_start_env(server_dir.path(), work_dir.path(), port));
        ASSERT_TRUE(server->started());
        ASSERT_TRUE(server->wait_for_output(
            [](const std::string& out) { return out.find("V10_SERVER_READY") != std::string::npos; }, 30s))
            << server->err();
        open_client("remote nameplate", WIDTH, HEIGHT);
    }
    std::string address() const { return "127.0.0.1:" + std::to_string(port); }
    QNOnline* online() const { return dynamic_cast<QNOnline*>(game->online.get()); }

    // One frame of the rendering client whose clock follows real time, as the walker's pose stamps do.
    void live_frame() {
        const auto now = std::chrono::steady_clock::now();
        const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(now - last_frame_).count();
        last_frame_ = now;
        clock->advance_usec(std::clamp<int64_t>(elapsed, 1000, 250000));
        if (auto* loader = tree->find<engine::SceneLoader>()) {
            loader->wait_for_worker();
        }
        tree->step(1.0 / 60.0);
    }
    // Frames of the rendering client (and of the walker, when given) until done holds, within a real deadline.
    bool run_until(const std::function<bool()>& done, Walker* walker = nullptr, std::chrono::seconds limit = 60s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            live_frame();
            if (walker != nullptr) {
                walker->step();
            }
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
    // Where the remote record of a peer stands, for a failure's message.
    std::string describe(int peer, const glm::vec3& want) {
        const auto found = online()->remotes.find(peer);
        if (found == online()->remotes.end()) {
            return "no record";
        }
        const glm::vec3 at = found->second.node->global_position();
        return "shown " + std::to_string(found->second.shown) + ", " + std::to_string(glm::distance(at, want)) +
               " m off, " + std::to_string(found->second.sync.samples.size()) + " samples";
    }
    // The scene drawn as it stands now, and read back.
    engine::Image draw() {
        engine::RenderScene& scene = tree->service<engine::RenderScene>();
        scene.draw();
        auto* gl = dynamic_cast<engine::GLRenderer*>(&scene.renderer());
        return gl != nullptr ? gl->capture() : engine::Image();
    }
};

TEST_F(RemoteNameplateRender, AnotherPlayerWalksInFrontWithItsNameAndLevelPlate) {
    if (!window) {
        return;
    }
    ASSERT_NE(online(), nullptr);
    // The player has accepted the terms, as the menu asks before a first join.
    tree->service<V76Privacy>().preferences["terms_version"] = V76Privacy::VERSION;
    online()->begin(address());
    ASSERT_TRUE(run_until([&] {
        return online()->in_session && tree->find<V9World>()->profile_ready &&
               engine::text_field(tree->service<V64Sessions>().local_session, "phase") == V64Sessions::JOIN_COMPLETE &&
               world() != nullptr && online()->visual_scene_ready();
    })) << server->err();
    ASSERT_EQ(engine::int_field(game->state, "era"), 0) << "the session starts in the Nexus";
    // The rendering player stays where the server placed it, so its view holds still.
    QNPlayer* player = world()->player.get();
    ASSERT_NE(player, nullptr);
    const glm::vec3 placed = player->global_position();
    player->set_physics_process(false);
    player->set_global_position(placed);

    Walker walker(walker_home.path());
    walker.play_online(address());
    ASSERT_TRUE(run_until([&] { return walker.playing(); }, &walker)) << server->err();
    const int peer = walker.id();
    ASSERT_TRUE(run_until([&] { return online()->remotes.contains(peer); }, &walker))
        << "the rendering client draws the other player";

    // The walker crosses the view 4 m in front of the rendering player, to its right, facing the camera.
    engine::Camera3D* view = player->camera.get();
    ASSERT_NE(view, nullptr);
    const engine::Transform3D eye = view->global_transform();
    glm::vec3 forward = -eye.basis[2];
    forward.y = 0.0f;
    forward = glm::normalize(forward);
    const glm::vec3 side = glm::normalize(glm::cross(forward, glm::vec3(0, 1, 0)));
    const glm::vec3 ahead = player->global_position() + forward * 4.0f;
    const float facing = std::atan2(-forward.x, -forward.z) + 3.14159265f; // toward the camera
    for (int i = 0; i <= 90; ++i) {
        walker.stand_at(ahead + side * (2.5f - i / 60.0f), facing);
        live_frame();
        walker.step();
        std::this_thread::sleep_for(2ms);
    }
    const glm::vec3 stop = ahead + side * 1.0f;
    ASSERT_TRUE(run_until(
        [&] {
            walker.stand_at(stop, facing);
            const auto found = online()->remotes.find(peer);
            return found != online()->remotes.end() && found->second.shown &&
                   glm::distance(found->second.node->global_position(), stop) < 0.3f;
        },
        &walker, 40s))
        << "the walker's poses arrive and are shown: " << describe(peer, stop);
    for (int i = 0; i < 10; ++i) {
        live_frame();
        walker.step();
    }

    QNOnline::RemoteRecord& remote = online()->remotes.at(peer);
    engine::Label3D* plate = remote.name_label.get();
    ASSERT_NE(plate, nullptr);
    const Variant& row = tree->find<V7Network>()->players.at(peer);
    const int64_t level = engine::clamped_int(engine::field(row, "level"), 1, 99, 1);
    const std::string name = engine::text_field(row, "display_name", "Player");
    EXPECT_NE(plate->text.find(name), std::string::npos) << plate->text;
    EXPECT_NE(plate->text.find("LEVEL " + std::to_string(level)), std::string::npos) << plate->text;
    EXPECT_EQ(plate->outline_modulate, QNV53Profile::accent(level));
    EXPECT_EQ(plate->outline_size, 9);

    keep_frame("remote_nameplate_walker");
    const glm::vec2 viewport(WIDTH, HEIGHT);
    const glm::vec2 plate_at = view->unproject_position(plate->global_position(), viewport);
    const glm::vec2 figure_at = view->unproject_position(remote.node->global_position() + glm::vec3(0, 1, 0), viewport);
    ASSERT_TRUE(plate_at.x > 0 && plate_at.x < WIDTH && plate_at.y > 0 && plate_at.y < HEIGHT) << "in view";
    // Drawn again without a frame between, so only what is hidden changes; without the interface, whose
    // notices may lie over the plate while the session settles.
    auto* ui = dynamic_cast<engine::CanvasLayer*>(game->ui.get());
    ASSERT_NE(ui, nullptr);
    ui->visible = false;
    const engine::Image with = draw();
    plate->hide();
    const engine::Image without_plate = draw();
    plate->show();
    remote.model.rig->hide();
    const engine::Image without_figure = draw();
    remote.model.rig->show();
    ui->visible = true;
    EXPECT_GT(changed_near(with, without_plate, plate_at, 40), 20) << "the plate is drawn there";
    EXPECT_GT(changed_near(with, without_figure, figure_at, 50), 200) << "the figure is drawn there";
    EXPECT_TRUE(server->running()) << server->err();
}

} // namespace
