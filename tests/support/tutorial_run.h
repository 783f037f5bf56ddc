// A client as the player runs it (see client_run.h) with the client's main scene, played into the first era up
// to the second story stage, where the tutorial raptor comes.
#pragma once

#include <memory>
#include <string>

#include "engine/render/gl_renderer.h"
#include "engine/scene3d/render_scene.h"
#include "game/core/main.h"
#include "game/creatures/creature.h"
#include "game/ui/ui.h"
#include "game/world/v47_rifts.h"
#include "game/world/world.h"
#include "tests/support/client_run.h"
#include "tests/support/render_harness.h"

namespace testing_env {

class TutorialRun : public ClientRun {
protected:
    static constexpr int WIDTH = 160;
    static constexpr int HEIGHT = 120;

    bool transfer_done = false;
    bool transfer_ok = false;

    void SetUp() override {
        open_window("tutorial run", WIDTH, HEIGHT);
        if (!window) {
            return;
        }
        start_tree();
        tree->autoload<V47Rifts>()->completed.connect([this](bool ok, const std::string&) {
            transfer_done = true;
            transfer_ok = ok;
        });
        tree->set_main_scene(std::make_unique<Main>());
    }
    QNWorld* world() const { return dynamic_cast<QNWorld*>(game->world.get()); }
    bool finish_transfer(int max_frames = 4000) {
        for (int i = 0; i < max_frames && !transfer_done; ++i) {
            frame();
        }
        frame();
        return transfer_done && transfer_ok;
    }
    QNCreature* tutorial_raptor() const {
        for (const auto& ref : world()->enemies) {
            if (auto* c = dynamic_cast<QNCreature*>(ref.get()); c != nullptr && c->id == "tutorial_raptor") {
                return c;
            }
        }
        return nullptr;
    }
    // A new game played into the first era up to its second story stage, where the tutorial raptor comes.
    QNCreature* reach_second_stage() {
        EXPECT_NE(world(), nullptr);
        if (world() == nullptr || !game->new_game()) {
            return nullptr;
        }
        dynamic_cast<QNUI*>(game->ui.get())->start_play();
        EXPECT_TRUE(finish_transfer());
        EXPECT_EQ(engine::int_field(game->state, "era", -1), 0);
        // The first house stands: the story moves to its second stage.
        game->state["stage"] = 1;
        game->state["flags"]["foundation"] = true;
        game->state["flags"]["wall"] = true;
        game->advance();
        EXPECT_EQ(engine::int_field(game->state, "stage"), 2);
        frame();
        return tutorial_raptor();
    }
    void keep_frame(const std::string& name) {
        if (auto* gl = dynamic_cast<engine::GLRenderer*>(&engine::RenderScene::of(*tree).renderer())) {
            EXPECT_EQ(gl->capture().save_png(render_test::artefact_dir() / (name + ".png")), "");
        }
    }
};

} // namespace testing_env
