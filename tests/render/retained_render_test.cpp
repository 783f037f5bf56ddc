// The GL renderer keeps static nodes' instances from frame to frame: what moved, was hidden, freed or added
// between frames is drawn where it now is (its shadow too), and a frame in which nothing changed sends no
// instance to the GPU.
#include "engine/scene3d/light_3d.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/world_environment.h"
#include "tests/support/render_harness.h"

using namespace engine;
using render_test::color_near;

namespace {

const Color BACKGROUND = Color::black();
const Color RED(1, 0, 0);
const Color GREEN(0, 1, 0);

std::shared_ptr<StandardMaterial> flat(const Color& c) {
    auto m = std::make_shared<StandardMaterial>();
    m->albedo_color = c;
    m->unshaded = true;
    return m;
}

// A row of red boxes (one batch) along the top and a green one below, on a black background.
class RetainedRender : public render_test::OffscreenRender {
protected:
    void SetUp() override {
        OffscreenRender::SetUp();
        if (IsSkipped()) {
            return;
        }
        auto* we = tree->root()->add_new<WorldEnvironment>();
        we->environment = std::make_shared<Environment>();
        we->environment->background_mode = BackgroundMode::Color;
        we->environment->background_color = BACKGROUND;
        for (int i = 0; i < 7; ++i) {
            row.push_back(add(red, {static_cast<float>(i - 3) * 1.5f, 2.5f, 0}));
        }
        mover = add(green, {-3, -2, 0});
    }
    MeshInstance3D* add(const std::shared_ptr<Material>& material, glm::vec3 position, Node* parent = nullptr) {
        auto* m = (parent != nullptr ? parent : tree->root())->add_new<MeshInstance3D>();
        m->mesh = box;
        m->material_override = material;
        m->set_position(position);
        return m;
    }
    Color at(const Image& frame, glm::vec3 world) const {
        const glm::ivec2 p = pixel_of(world);
        return frame.pixel(p.x, p.y);
    }

    std::shared_ptr<Mesh> box = Mesh::box();
    std::shared_ptr<Material> red = flat(RED);
    std::shared_ptr<Material> green = flat(GREEN);
    std::vector<MeshInstance3D*> row;
    MeshInstance3D* mover = nullptr;
};

} // namespace

TEST_F(RetainedRender, ASteadyFrameSendsNoInstanceAndDrawsTheSame) {
    const Image first = render();
    EXPECT_EQ(gl->stats().instances_uploaded, 8);
    const Image steady = render();
    EXPECT_EQ(gl->stats().instances_uploaded, 0);
    EXPECT_EQ(gl->stats().draw_calls, 2);
    EXPECT_EQ(gl->stats().instances, 8);
    EXPECT_EQ(steady.pixels, first.pixels);
}

TEST_F(RetainedRender, AMovedStaticNodeIsDrawnInItsNewPlace) {
    EXPECT_TRUE(color_near(at(render(), {-3, -2, 0}), GREEN, 2.0f));
    mover->set_position({3, -2, 0});
    const Image moved = render("retained_moved");
    EXPECT_TRUE(color_near(at(moved, {-3, -2, 0}), BACKGROUND, 2.0f));
    EXPECT_TRUE(color_near(at(moved, {3, -2, 0}), GREEN, 2.0f));
    EXPECT_EQ(gl->stats().instances_uploaded, 1); // only the mover's record
    // Moved by its parent, and back out of view and in again.
    auto* holder = tree->root()->add_new<Node3D>();
    MeshInstance3D* carried = add(red, {0, 0, 0}, holder);
    holder->set_position({0, -2, 0});
    render();
    holder->set_position({0, 40, 0});
    EXPECT_TRUE(color_near(at(render(), {0, -2, 0}), BACKGROUND, 2.0f));
    holder->set_position({-1.5f, -2, 0});
    const Image back = render();
    EXPECT_TRUE(color_near(at(back, {-1.5f, -2, 0}), RED, 2.0f));
    EXPECT_TRUE(color_near(at(back, {3, -2, 0}), GREEN, 2.0f));
    EXPECT_TRUE(color_near(at(back, carried->global_position()), RED, 2.0f));
}

TEST_F(RetainedRender, NodesHiddenFreedOrAddedBetweenFramesShowAsTheyNowAre) {
    render();
    row[1]->hide();
    row[4]->queue_free();
    tree->step(1.0 / 60.0);
    MeshInstance3D* added = add(red, {0, -2, 0});
    const Image changed = render("retained_changed");
    EXPECT_TRUE(color_near(at(changed, row[1]->position()), BACKGROUND, 2.0f));
    EXPECT_TRUE(color_near(at(changed, {1.5f, 2.5f, 0}), BACKGROUND, 2.0f)); // where the freed one stood
    EXPECT_TRUE(color_near(at(changed, added->position()), RED, 2.0f));
    for (const int kept : {0, 2, 3, 5, 6}) {
        EXPECT_TRUE(color_near(at(changed, row[static_cast<size_t>(kept)]->position()), RED, 2.0f)) << kept;
    }
    EXPECT_EQ(gl->stats().instances, 7);
    // Shown again, and a material swapped: the node goes over to the other batch.
    row[1]->show();
    row[2]->material_override = green;
    const Image again = render();
    EXPECT_TRUE(color_near(at(again, row[1]->position()), RED, 2.0f));
    EXPECT_TRUE(color_near(at(again, row[2]->position()), GREEN, 2.0f));
    EXPECT_EQ(gl->stats().draw_calls, 2);
}

TEST_F(RetainedRender, AMovedCasterTakesItsShadowAlong) {
    auto lit = std::make_shared<StandardMaterial>();
    lit->albedo_color = Color::white();
    lit->roughness = 1.0f;
    auto* sun = tree->root()->add_new<DirectionalLight3D>();
    sun->set_rotation({-glm::half_pi<float>(), 0, 0}); // straight down
    sun->shadow_enabled = true;
    sun->directional_shadow_max_distance = 40.0f;
    camera->look_at_from_position({0, 8, 8}, {0, 0, 0});
    auto* ground = add(lit, {0, 0, 0});
    ground->mesh = Mesh::plane({20, 20});
    // Out of the view, above it: drawn only into the shadow map.
    MeshInstance3D* caster = add(lit, {-3, 12, 0});
    caster->set_scale({2, 0.2f, 2});
    for (MeshInstance3D* m : row) {
        m->hide();
    }
    mover->hide();
    const Image before = render("retained_shadow_before");
    const float sunny = at(before, {3, 0, 0}).r;
    EXPECT_LT(at(before, {-3, 0, 0}).r, sunny - 0.3f);
    caster->set_position({3, 12, 0});
    const Image after = render("retained_shadow_after");
    EXPECT_LT(at(after, {3, 0, 0}).r, sunny - 0.3f);
    EXPECT_TRUE(color_near(at(after, {-3, 0, 0}), Color(sunny, sunny, sunny), 3.0f));
}
