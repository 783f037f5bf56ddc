// 3D labels drawn by the GL back end: billboard glyphs in the world, hidden behind geometry unless they ignore
// depth, with their outline.
#include "tests/support/render_harness.h"

#include "engine/scene3d/label_3d.h"
#include "engine/scene3d/material.h"
#include "engine/scene3d/mesh.h"
#include "engine/scene3d/mesh_instance_3d.h"

using namespace engine;

namespace {

// Adds a label to the harness's scene, renders a frame and judges the result by counting red
// pixels in its middle third. The label helper makes red text with no outline, and the wall helper
// adds a blue box at z 3 that needs no light. Blue never counts as red, so a label hidden by the
// wall gives exactly zero.
class Label3DRender : public render_test::OffscreenRender {
protected:
    Label3D* label(const std::string& text) {
        auto* l = tree->root()->add_new<Label3D>("label");
        l->text = text;
        l->font_size = 64;
        l->pixel_size = 0.02f;
        l->outline_size = 0;
        l->billboard = BillboardMode::Enabled;
        l->modulate = Color(1, 0, 0);
        return l;
    }
    void wall() {
        auto* m = tree->root()->add_new<MeshInstance3D>("wall");
        m->mesh = Mesh::box({8, 8, 0.2f});
        auto material = std::make_shared<StandardMaterial>();
        material->albedo_color = Color(0, 0, 1);
        material->unshaded = true;
        m->material_override = material;
        m->set_position({0, 0, 3});
    }
    // Pixels of the frame that are mostly red, in the middle third.
    static int red_pixels(const Image& frame) {
        int n = 0;
        // Integer division sets the bounds: a frame 90 rows high is counted from row 30 up to and
        // including row 59.
        for (int y = frame.height / 3; y < frame.height * 2 / 3; ++y) {
            for (int x = frame.width / 3; x < frame.width * 2 / 3; ++x) {
                const Color c = frame.pixel(x, y);
                n += c.r > 0.6f && c.g < 0.3f && c.b < 0.3f ? 1 : 0;
            }
        }
        return n;
    }
};

} // namespace

TEST_F(Label3DRender, BillboardGlyphsShowAtTheLabelsPlace) {
    label("Ș♥");
    const Image frame = render("label3d");
    ASSERT_FALSE(frame.empty());
    EXPECT_GT(red_pixels(frame), 200);
    EXPECT_EQ(gl->stats().labels, 1);
}

TEST_F(Label3DRender, GeometryInFrontHidesALabelUnlessItIgnoresDepth) {
    Label3D* l = label("♥♥");
    wall();
    // The zero comes first to prove that the wall covers the whole label; after that only the
    // depth flag changes, so the red that appears is due to it.
    EXPECT_EQ(red_pixels(render()), 0);
    l->no_depth_test = true;
    EXPECT_GT(red_pixels(render("label3d_no_depth")), 200);
}

TEST_F(Label3DRender, OutlinesDrawAroundTheGlyphs) {
    Label3D* l = label("Ș");
    // With the fill's alpha at 0, the outline is the only source of red left.
    l->modulate = Color(0, 0, 0, 0);
    l->outline_size = 6;
    l->outline_modulate = Color(1, 0, 0);
    EXPECT_GT(red_pixels(render("label3d_outline")), 100);
}
