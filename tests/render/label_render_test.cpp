// A world label on the GL back end: drawn at its world size while far, and never larger on screen than its bound
// allows when the camera comes close.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/scene3d/label_3d.h"
#include "tests/support/render_harness.h"

using namespace engine;

namespace {

class LabelRender : public render_test::OffscreenRender {
protected:
    Label3D* add_label(float max_screen_scale) {
        plain_backdrop(Color(0, 0, 0), Color(0, 0, 0));
        auto* label = tree->root()->add_new<Label3D>();
        label->text = "Stone +5";
        label->billboard = BillboardMode::Enabled;
        label->font_size = 32;
        label->pixel_size = 0.011f;
        label->outline_size = 0;
        label->max_screen_scale = max_screen_scale;
        return label;
    }
    // Width and height in pixels of the bright part of the frame; 0 × 0 when none.
    static glm::ivec2 extent(const Image& frame) {
        glm::ivec2 low(frame.width, frame.height);
        glm::ivec2 high(-1, -1);
        for (int y = 0; y < frame.height; ++y) {
            for (int x = 0; x < frame.width; ++x) {
                if (frame.pixel(x, y).r > 0.5f) {
                    low = glm::min(low, glm::ivec2(x, y));
                    high = glm::max(high, glm::ivec2(x, y));
                }
            }
        }
        return high.x < 0 ? glm::ivec2(0) : high - low + glm::ivec2(1);
    }
    glm::ivec2 extent_from(float distance) {
        camera->set_position({0.0f, 0.0f, distance});
        return extent(render());
    }
};

TEST_F(LabelRender, ABoundedLabelKeepsItsFontSizeOnScreenCloseUpAndShrinksFarAway) {
    add_label(1.0f);
    // Font pixels as screen pixels: the text's height is about its font size, however close the camera.
    const glm::ivec2 at_bound = extent_from(2.0f);
    ASSERT_GT(at_bound.y, 10);
    EXPECT_LE(at_bound.y, 32);
    for (const float distance : {1.2f, 0.6f, 0.3f}) {
        SCOPED_TRACE(distance);
        const glm::ivec2 close = extent_from(distance);
        EXPECT_NEAR(close.x, at_bound.x, 2);
        EXPECT_NEAR(close.y, at_bound.y, 2);
    }
    // Farther than the bound, its world size makes it smaller.
    const glm::ivec2 far = extent_from(8.0f);
    EXPECT_GT(far.x, 0);
    EXPECT_LT(far.x, at_bound.x / 2);
}

TEST_F(LabelRender, AnUnboundedLabelGrowsAsTheCameraNears) {
    add_label(0.0f);
    const glm::ivec2 at_two = extent_from(2.0f);
    const glm::ivec2 at_one = extent_from(1.0f);
    EXPECT_GT(at_one.x, at_two.x * 3 / 2);
    EXPECT_GT(at_one.y, at_two.y * 3 / 2);
}

} // namespace
