// The loading screen drawn by the GL back end on the offscreen driver: the opaque backdrop, the green ring
// and the caption over a 3D view that is switched off.
#include <gtest/gtest.h>

#include "engine/text/font.h"
#include "engine/ui/gui.h"
#include "game/core/localization.h"
#include "game/ui/v46_loading.h"
#include "tests/support/render_harness.h"
#include "tests/support/test_env.h"

namespace {

class LoadingRender : public render_test::OffscreenRender {
protected:
    testing_env::UserDir user_dir;
};

// The brightest pixel of a band of rows, by its green channel.
engine::Color brightest(const engine::Image& frame, int from_row, int to_row) {
    engine::Color best(0, 0, 0, 1);
    for (int y = std::max(0, from_row); y < std::min(frame.height, to_row); ++y) {
        for (int x = 0; x < frame.width; ++x) {
            const engine::Color c = frame.pixel(x, y);
            if (c.r + c.g + c.b > best.r + best.g + best.b) {
                best = c;
            }
        }
    }
    return best;
}

TEST_F(LoadingRender, TheScreenCoversTheViewWithItsRingAndCaption) {
    if (!engine::default_font()) {
        GTEST_SKIP() << "no system font";
    }
    tree->add_autoload(std::make_unique<Localization>());
    auto* screen = tree->add_autoload(std::make_unique<V46Loading>());
    // A logical canvas twice the window, so the whole column fits.
    engine::Gui::of(*tree).set_content_scale_size({WIDTH * 2, HEIGHT * 2});
    screen->begin("Preparing visual resources…", true);
    const engine::Image frame = render("loading_screen");
    ASSERT_EQ(frame.width, WIDTH);

    const engine::Color backdrop = engine::Color::hex("#07131c");
    EXPECT_TRUE(render_test::color_near(frame.pixel(2, 2), backdrop, 3.0f));
    EXPECT_TRUE(render_test::color_near(frame.pixel(WIDTH - 3, HEIGHT - 3), backdrop, 3.0f));

    // Rows of each part, from the laid-out rectangles (canvas units are two pixels).
    auto rows_of = [](engine::Control* c) {
        const engine::Rect2 r = c->get_global_rect();
        return std::pair{static_cast<int>(r.position.y / 2.0f), static_cast<int>((r.position.y + r.size.y) / 2.0f)};
    };
    const auto [ring_top, ring_bottom] = rows_of(screen->ring.get());
    const engine::Color ring = brightest(frame, ring_top, ring_bottom);
    EXPECT_GT(ring.g, 0.5f) << "the green ring";
    EXPECT_GT(ring.g, ring.r + 0.2f);

    const auto [caption_top, caption_bottom] = rows_of(screen->caption.get());
    ASSERT_LT(caption_bottom, HEIGHT) << "the caption is on screen";
    const engine::Color caption = brightest(frame, caption_top, caption_bottom + 1);
    EXPECT_GT(caption.r + caption.g + caption.b, 2.0f) << "light caption text";
}

} // namespace
