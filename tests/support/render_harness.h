// Renders a tree with the GL renderer on SDL's offscreen video driver (EGL with Mesa's software rasteriser)
// and hands the frame to the test as an image; frames can be kept as PNG artefacts of the build.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene_tree.h"
#include "engine/image/color.h"
#include "engine/platform/window.h"
#include "engine/render/gl_renderer.h"
#include "engine/scene3d/camera_3d.h"
#include "engine/scene3d/light_3d.h"
#include "engine/scene3d/node3d.h"
#include "engine/scene3d/render_scene.h"
#include "engine/scene3d/world_environment.h"
#include "tests/support/offscreen_gl.h"

namespace render_test {

// build/<preset>/artefacts/render, beside the test binaries.
inline std::filesystem::path artefact_dir() {
    return std::filesystem::path(QUARNEL_BINARY).parent_path() / "artefacts" / "render";
}

class OffscreenRender : public ::testing::Test {
protected:
    static constexpr int WIDTH = 320;
    static constexpr int HEIGHT = 240;

    void SetUp() override {
        std::string error;
        window = testing_env::open_offscreen_window(
            {.title = "render test", .width = WIDTH, .height = HEIGHT, .resizable = false, .vsync = false}, &error);
        if (!window) {
            GTEST_SKIP() << error;
        }
        engine::SceneTreeOptions options;
        options.headless = false;
        tree = std::make_unique<engine::SceneTree>(std::move(options));
        scene = &tree->service<engine::RenderScene>();
        auto renderer = engine::GLRenderer::create(&error);
        ASSERT_TRUE(renderer) << error;
        gl = renderer.get();
        scene->set_renderer(std::move(renderer));
        tree->set_view_size(window->size());
        camera = tree->root()->add_new<engine::Camera3D>("camera");
        camera->fov = 60.0f;
        camera->set_position({0, 0, 10});
    }
    void TearDown() override {
        tree.reset(); // its GL renderer goes while the context still exists
        window.reset();
    }

    // A flat background colour and an ambient light, no sky: what the scene's own lights add stands out.
    engine::Environment& plain_backdrop(const engine::Color& background, const engine::Color& ambient) {
        auto* we = tree->root()->add_new<engine::WorldEnvironment>();
        we->environment = std::make_shared<engine::Environment>();
        we->environment->background_mode = engine::BackgroundMode::Color;
        we->environment->background_color = background;
        we->environment->ambient_light_color = ambient;
        return *we->environment;
    }
    // Draws the current camera's view and reads it back; saved as artefacts/render/<name>.png when named.
    engine::Image render(const std::string& name = "") {
        scene->draw();
        engine::Image frame = gl->capture();
        if (!name.empty()) {
            const std::string saved = frame.save_png(artefact_dir() / (name + ".png"));
            EXPECT_EQ(saved, "");
        }
        return frame;
    }
    // The sky blue behind a sunlit stage.
    static constexpr engine::Color STAGE_BACKGROUND{0.45f, 0.70f, 0.95f};
    // A model stage: the plain sky-blue backdrop with an ambient of 0.6, a sun from above and aside, and the
    // node the models under test go in.
    engine::Node3D* sunlit_stage() {
        plain_backdrop(STAGE_BACKGROUND, engine::Color::white()).ambient_light_energy = 0.6f;
        auto* sun = tree->root()->add_new<engine::DirectionalLight3D>("sun");
        sun->look_at_from_position({0, 0, 0}, {-0.4f, -1.0f, 0.5f});
        return tree->root()->add_new<engine::Node3D>("zone");
    }
    // Two colours that differ by more than a little on some channel.
    static bool differs(const glm::vec3& a, const glm::vec3& b) {
        const glm::vec3 d = glm::abs(a - b);
        return std::max({d.r, d.g, d.b}) > 0.08f;
    }
    // Pixels that differ between two frames.
    static int changed(const engine::Image& a, const engine::Image& b) {
        int n = 0;
        for (int y = 0; y < a.height; ++y) {
            for (int x = 0; x < a.width; ++x) {
                n += differs(a.pixel(x, y).rgb(), b.pixel(x, y).rgb()) ? 1 : 0;
            }
        }
        return n;
    }
    // Pixels of a stage's frame that are not its background.
    static int not_background(const engine::Image& frame) {
        int n = 0;
        for (int y = 0; y < frame.height; ++y) {
            for (int x = 0; x < frame.width; ++x) {
                n += differs(frame.pixel(x, y).rgb(), STAGE_BACKGROUND.rgb()) ? 1 : 0;
            }
        }
        return n;
    }
    // How many pixels the nodes give the frame: drawn once with them and once without.
    int pixels_of(const std::vector<engine::Node3D*>& nodes, const engine::Image& with) {
        for (auto* n : nodes) {
            n->hide();
        }
        const engine::Image without = render();
        for (auto* n : nodes) {
            n->show();
        }
        return changed(with, without);
    }
    // Where a world point lands in the frame.
    glm::ivec2 pixel_of(const glm::vec3& world) const {
        const glm::vec2 p = camera->unproject_position(world, glm::vec2(WIDTH, HEIGHT));
        return {static_cast<int>(p.x), static_cast<int>(p.y)};
    }

    testing_env::GlDriverLeaksIgnored ignore_gl_driver_leaks;
    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::SceneTree> tree;
    engine::RenderScene* scene = nullptr;
    engine::GLRenderer* gl = nullptr;
    engine::Camera3D* camera = nullptr;
};

// Channels in 0..255 within tolerance.
inline ::testing::AssertionResult color_near(const engine::Color& got, const engine::Color& want, float tolerance) {
    const float d[3] = {std::abs(got.r - want.r), std::abs(got.g - want.g), std::abs(got.b - want.b)};
    for (float v : d) {
        if (v * 255.0f > tolerance) {
            return ::testing::AssertionFailure()
                   << "got (" << got.r * 255 << ", " << got.g * 255 << ", " << got.b * 255 << "), want ("
                   << want.r * 255 << ", " << want.g * 255 << ", " << want.b * 255 << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace render_test
