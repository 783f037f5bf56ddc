// A client as the player runs it (see client_run.h) with the client's main scene in, and the rift transfers it
// starts followed to their end.
#pragma once

#include <memory>
#include <string>

#include "engine/render/gl_renderer.h"
#include "engine/scene3d/render_scene.h"
#include "game/root/main.h"
#include "game/world/v47_rifts.h"
#include "game/world/world.h"
#include "tests/support/client_run.h"
#include "tests/support/render_harness.h"

namespace testing_env {

class MainSceneRun : public ClientRun {
protected:
    bool transfer_done = false;
    bool transfer_ok = false;

    // The window of that title, then a fresh client tree with its main scene; nothing without the window.
    void open_client(const char* title, int width, int height) {
        open_window(title, width, height);
        if (window) {
            start_client();
        }
    }
    void start_client() {
        start_tree();
        tree->find<V47Rifts>()->completed.connect([this](bool ok, const std::string&) {
            transfer_done = true;
            transfer_ok = ok;
        });
        tree->set_main_scene(std::make_unique<Main>());
    }
    QNWorld* world() const { return dynamic_cast<QNWorld*>(game->world.get()); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            frame();
        }
    }
    // Runs frames until the transfer under way completes; true when it was accepted.
    bool finish_transfer(int max_frames = 4000) {
        transfer_done = false;
        for (int i = 0; i < max_frames && !transfer_done; ++i) {
            frame();
        }
        frames(2);
        return transfer_done && transfer_ok;
    }
    // The frame as the window's renderer drew it last, kept as an artefact of that name.
    void keep_frame(const std::string& name) {
        if (auto* gl = dynamic_cast<engine::GLRenderer*>(&tree->service<engine::RenderScene>().renderer())) {
            EXPECT_EQ(gl->capture().save_png(render_test::artefact_dir() / (name + ".png")), "");
        }
    }
};

} // namespace testing_env
