// Off-screen views drawn by the GL renderer on the offscreen driver: the picture of the view's own world with
// a transparent or an opaque background, multisampled edges, the main frame left as it was, one texture
// replaced in place across draws and shown by an image control.
#include "tests/support/render_harness.h"

#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/offscreen_view.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/texture_rect.h"

using namespace engine;
using render_test::color_near;

namespace {

constexpr Color WORLD_BACKGROUND(0.0f, 0.0f, 1.0f);

std::shared_ptr<StandardMaterial> flat(const Color& c) {
    auto m = std::make_shared<StandardMaterial>();
    m->albedo_color = c;
    m->unshaded = true;
    return m;
}

class OffscreenViewRender : public render_test::OffscreenRender {
protected:
    // A view of 64×48 onto a box of the colour, turned so that its edges cross the pixel grid slantwise.
    OffscreenView* make_view(const Color& box_color) {
        auto* view = tree->root()->add_new<OffscreenView>("view");
        view->size = {64, 48};
        auto* we = view->world()->add_new<WorldEnvironment>();
        we->environment = std::make_shared<Environment>();
        we->environment->background_mode = BackgroundMode::Color;
        we->environment->background_color = WORLD_BACKGROUND;
        box = view->world()->add_new<MeshInstance3D>();
        box->mesh = Mesh::box();
        box->material_override = flat(box_color);
        box->set_rotation({0, 0, 0.4f});
        view->camera()->set_position({0, 0, 3});
        return view;
    }
    static int partly_covered(const Image& picture) {
        int n = 0;
        for (size_t i = 3; i < picture.pixels.size(); i += 4) {
            n += picture.pixels[i] > 0 && picture.pixels[i] < 255 ? 1 : 0;
        }
        return n;
    }
    MeshInstance3D* box = nullptr;
};

} // namespace

TEST_F(OffscreenViewRender, ThePictureShowsTheViewsOwnWorldOverTheBackgroundItAsks) {
    struct Case {
        bool transparent;
        int msaa;
        uint8_t corner_alpha;
        bool soft_edges;
    };
    for (const Case& c : {Case{true, 2, 0, true}, Case{true, 0, 0, false}, Case{false, 2, 255, false}}) {
        auto* view = make_view(Color(1, 0, 0));
        view->transparent_background = c.transparent;
        view->msaa = c.msaa;
        view->render_with(*gl);
        const Image picture = view->still();
        ASSERT_EQ(picture.width, 64);
        ASSERT_EQ(picture.height, 48);
        EXPECT_TRUE(color_near(picture.pixel(32, 24), Color(1, 0, 0), 2.0f));
        EXPECT_EQ(picture.pixels[3], c.corner_alpha) << c.transparent;
        if (!c.transparent) {
            EXPECT_TRUE(color_near(picture.pixel(0, 0), WORLD_BACKGROUND, 2.0f));
        }
        // Samples blend the slanted edges into partly covered pixels; a single sample covers or not.
        EXPECT_EQ(partly_covered(picture) > 0, c.soft_edges) << c.msaa;
        picture.save_png(render_test::artefact_dir() /
                         (std::string("offscreen_view_") + (c.transparent ? "clear_" : "opaque_") +
                          std::to_string(c.msaa) + ".png"));
        tree->root()->remove_child(view);
    }
}

TEST_F(OffscreenViewRender, DrawingAViewLeavesTheMainFrameAndItsCountsAsTheyWere) {
    plain_backdrop(Color(0.2f, 0.2f, 0.2f), Color(1, 1, 1));
    auto* main_box = tree->root()->add_new<MeshInstance3D>();
    main_box->mesh = Mesh::box();
    main_box->material_override = flat(Color(0, 1, 0));
    const Image before = render();
    const RenderStats counts = gl->stats();
    auto* view = make_view(Color(1, 0, 0));
    view->render_with(*gl);
    // The main scene's box is not in the view's world.
    const Image picture = view->still();
    EXPECT_TRUE(color_near(picture.pixel(32, 24), Color(1, 0, 0), 2.0f));
    const Image after = render();
    EXPECT_EQ(changed(before, after), 0);
    EXPECT_EQ(gl->stats().draw_calls, counts.draw_calls);
    EXPECT_EQ(gl->stats().objects_visible, counts.objects_visible);
}

TEST_F(OffscreenViewRender, OneTextureIsRedrawnInPlaceAndAnImageControlShowsIt) {
    scene->set_current_camera(nullptr);
    auto* view = make_view(Color(1, 0, 0));
    view->transparent_background = false;
    view->render_with(*gl);
    const std::shared_ptr<Texture2D> first = view->texture();
    ASSERT_NE(first, nullptr);
    auto* layer = tree->root()->add_new<CanvasLayer>("ui");
    auto* image = layer->add_new<TextureRect>("picture");
    image->set_texture(first);
    image->set_position({0, 0});
    const Image shown_red = render("offscreen_view_shown");
    EXPECT_TRUE(color_near(shown_red.pixel(32, 24), Color(1, 0, 0), 3.0f));

    box->material_override = flat(Color(0, 1, 0));
    view->render_with(*gl);
    EXPECT_EQ(view->texture(), first);
    EXPECT_TRUE(color_near(view->still().pixel(32, 24), Color(0, 1, 0), 2.0f));
    const Image shown_green = render();
    EXPECT_TRUE(color_near(shown_green.pixel(32, 24), Color(0, 1, 0), 3.0f));
}
