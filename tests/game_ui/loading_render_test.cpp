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

// A window rectangle's pixels that pass a test, and their bounds.
struct Lit {
    int count = 0;
    int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
};
template <typename Pred> Lit lit_pixels(const engine::Image& frame, int top, int bottom, Pred lit) {
    Lit found;
    for (int y = std::max(0, top); y < std::min(frame.height, bottom); ++y) {
        for (int x = 0; x < frame.width; ++x) {
            if (lit(frame.pixel(x, y))) {
                ++found.count;
                found.left = std::min(found.left, x);
                found.right = std::max(found.right, x);
                found.top = std::min(found.top, y);
                found.bottom = std::max(found.bottom, y);
            }
        }
    }
    return found;
}

bool light_text(const engine::Color& c) {
    return c.r + c.g + c.b > 2.0f;
}

// The greenest of the pixels around a point.
float green_near(const engine::Image& frame, glm::vec2 p) {
    float best = 0.0f;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const engine::Color c = frame.pixel(static_cast<int>(p.x) + dx, static_cast<int>(p.y) + dy);
            best = std::max(best, c.g - c.r);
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
    tree->service<engine::Gui>().set_content_scale_size({WIDTH * 2, HEIGHT * 2});
    screen->begin("Preparing visual resources…", true);
    // Turned some way, as the screen is a moment after it opens.
    screen->ring->material->set_shader_parameter("phase", 2.0f);
    const engine::Image frame = render("loading_screen");
    ASSERT_EQ(frame.width, WIDTH);

    const engine::Color backdrop = engine::Color::hex("#07131c");
    EXPECT_TRUE(render_test::color_near(frame.pixel(2, 2), backdrop, 3.0f));
    EXPECT_TRUE(render_test::color_near(frame.pixel(WIDTH - 3, HEIGHT - 3), backdrop, 3.0f));

    // Where the layout put each part, in window pixels (canvas units are two pixels).
    auto pixels_of = [](engine::Control* c) {
        const engine::Rect2 r = c->get_global_rect();
        return engine::Rect2(r.position / 2.0f, r.size / 2.0f);
    };
    const engine::Rect2 ring = pixels_of(screen->ring.get());
    const engine::Rect2 caption = pixels_of(screen->caption.get());
    ASSERT_LT(caption.position.y + caption.size.y, HEIGHT) << "the caption is on screen";
    EXPECT_NEAR(ring.position.x + ring.size.x / 2.0f, WIDTH / 2.0f, 1.0f) << "the ring is centred";

    // The ring: its bright arc runs from just past the phase to about nine tenths of a turn on, at a third
    // of its square's edge from the centre; inside it, the backdrop.
    const glm::vec2 centre = ring.position + ring.size / 2.0f;
    const float radius = 0.33f * ring.size.x;
    const float phase = screen->ring_phase();
    auto on_ring = [&](float turns) {
        const float a = phase + turns * 6.2832f;
        return centre + radius * glm::vec2(std::cos(a), std::sin(a));
    };
    for (const float turns : {0.5f, 0.65f, 0.8f}) {
        EXPECT_GT(green_near(frame, on_ring(turns)), 0.5f) << "the arc at " << turns << " of a turn";
    }
    EXPECT_LT(green_near(frame, on_ring(0.95f)), green_near(frame, on_ring(0.65f)) - 0.3f) << "the arc's gap";
    for (const glm::vec2 inside : {centre, centre + glm::vec2(radius * 0.5f, 0.0f)}) {
        EXPECT_TRUE(render_test::color_near(frame.pixel(static_cast<int>(inside.x), static_cast<int>(inside.y)),
                                            backdrop, 3.0f));
    }
    // Below the title (the icon is green too), nothing green outside the ring's square.
    auto* title = dynamic_cast<engine::Control*>(screen->column->find_child("Title"));
    ASSERT_NE(title, nullptr);
    const engine::Rect2 title_rect = pixels_of(title);
    const Lit green_elsewhere = lit_pixels(frame, static_cast<int>(title_rect.position.y + title_rect.size.y), HEIGHT,
                                           [](const engine::Color& c) { return c.g > c.r + 0.3f; });
    ASSERT_GT(green_elsewhere.count, 0);
    EXPECT_GE(green_elsewhere.left, static_cast<int>(ring.position.x));
    EXPECT_LE(green_elsewhere.right, static_cast<int>(ring.position.x + ring.size.x) + 1);
    EXPECT_GE(green_elsewhere.top, static_cast<int>(ring.position.y));
    EXPECT_LE(green_elsewhere.bottom, static_cast<int>(ring.position.y + ring.size.y) + 1);

    // The caption: light text below the ring, centred, as wide as its text in the label's font, and only
    // in the caption's rows.
    const Lit text = lit_pixels(frame, static_cast<int>(ring.position.y + ring.size.y), HEIGHT, light_text);
    ASSERT_GT(text.count, 20) << "light caption text";
    EXPECT_GE(text.top, static_cast<int>(caption.position.y));
    EXPECT_LE(text.bottom, static_cast<int>(caption.position.y + caption.size.y) + 1);
    EXPECT_NEAR((text.left + text.right) / 2.0f, WIDTH / 2.0f, 2.0f) << "centred";
    engine::Label& label = *screen->caption.get();
    const float text_width =
        label.get_theme_font()->get_string_size(label.get_text(), label.get_theme_font_size()).x / 2.0f;
    EXPECT_NEAR(static_cast<float>(text.right - text.left + 1), text_width, 4.0f) << label.get_text();
}

} // namespace
