// Item previews drawn by the GL back end on the offscreen driver: each frozen picture shows its model in the
// middle over a transparent background, and a piece shown alone covers less of its picture than the same piece
// on the whole character. The pictures are kept as PNG artefacts.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/scene_tree.h"
#include "engine/render/gl_renderer.h"
#include "engine/scene3d/render_scene.h"
#include "game/core/game.h"
#include "game/items/v15_equipment.h"
#include "game/root/singletons.h"
#include "game/ui/item_preview.h"
#include "tests/support/offscreen_gl.h"
#include "tests/support/render_harness.h"
#include "tests/support/test_env.h"

namespace {

class ItemPreviewRender : public ::testing::Test {
protected:
    testing_env::UserDir user_dir;
    testing_env::ScopedEnv no_sound{"SDL_AUDIODRIVER", "dummy"};
    testing_env::GlDriverLeaksIgnored ignore_gl_driver_leaks;
    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::SceneTree> tree;

    void SetUp() override {
        std::string error;
        window = testing_env::open_offscreen_window(
            {.title = "item previews", .width = 64, .height = 64, .resizable = false, .vsync = false}, &error);
        if (!window) {
            GTEST_SKIP() << error;
        }
        engine::SceneTreeOptions options;
        options.headless = false;
        tree = std::make_unique<engine::SceneTree>(std::move(options));
        auto renderer = engine::GLRenderer::create(&error);
        ASSERT_TRUE(renderer) << error;
        tree->service<engine::RenderScene>().set_renderer(std::move(renderer));
        singletons::add_all(*tree);
        QNItemPreview::frozen_images().clear();
    }
    void TearDown() override {
        tree.reset();
        window.reset();
    }

    // The frozen picture of a still preview, saved under name.
    std::shared_ptr<engine::Texture2D> freeze(const std::string& id, bool isolated, const std::string& name) {
        auto* preview = tree->root()->add_new<QNItemPreview>();
        preview->setup(id, 84.0f, false, true, true, isolated);
        for (int i = 0; i < 8 && preview->viewport.get() != nullptr; ++i) {
            tree->step(1.0 / 60.0);
        }
        EXPECT_EQ(preview->viewport.get(), nullptr) << id << " was frozen";
        std::shared_ptr<engine::Texture2D> picture = preview->get_texture();
        if (picture) {
            EXPECT_EQ(picture->level(0).save_png(render_test::artefact_dir() / (name + ".png")), "");
        }
        return picture;
    }
};

// Share of the picture's pixels that are not transparent.
float covered(const engine::Image& picture) {
    int count = 0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            count += picture.pixel(x, y).a > 0.5f ? 1 : 0;
        }
    }
    return static_cast<float>(count) / static_cast<float>(picture.width * picture.height);
}

TEST_F(ItemPreviewRender, EachFrozenPictureShowsItsModelInTheMiddleOverATransparentBackground) {
    for (const char* id : {"sword", "wood", "crystal", "pet_dog", "hero_female", "no_such_item"}) {
        SCOPED_TRACE(id);
        const auto picture = freeze(id, false, std::string("item_preview_") + id);
        ASSERT_NE(picture, nullptr);
        const engine::Image image = picture->level(0);
        EXPECT_EQ(image.pixel(0, 0).a, 0.0f) << "the corner is transparent";
        EXPECT_GT(covered(image), 0.02f) << "the model is drawn";
        EXPECT_LT(covered(image), 0.9f);
    }
}

TEST_F(ItemPreviewRender, APieceShownAloneIsFramedOnItselfNotOnTheWholeCharacter) {
    const std::string trousers = QNV15Equipment::item_id(1, "pants");
    const auto dressed = freeze(trousers, false, "item_preview_pants_worn");
    const auto alone = freeze(trousers, true, "item_preview_pants_alone");
    ASSERT_NE(dressed, nullptr);
    ASSERT_NE(alone, nullptr);
    EXPECT_NE(dressed, alone) << "cached apart";
    // The cut garment is framed to its own bounds, so it fills more of its picture than the whole figure.
    EXPECT_GT(covered(alone->level(0)), covered(dressed->level(0)));
}

} // namespace
