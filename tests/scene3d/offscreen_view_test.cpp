// Off-screen views headless: when each update mode draws, the world kept apart from the main scene, and the
// main tree staying the current one.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/scene_tree.h"
#include "engine/scene3d/camera_3d.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/offscreen_view.h"
#include "engine/scene3d/render_scene.h"

using namespace engine;

namespace {

// Steps a scene tree by hand and reads the view's render counter after each frame, so the update
// modes can be tested without a graphics device. Each case runs on a fresh tree and compares the
// whole sequence of counts. The counter goes up when a render is due, even though the null
// renderer leaves no picture.
TEST(OffscreenView, EachUpdateModeDrawsOnTheFramesItNames) {
    using Mode = OffscreenView::UpdateMode;
    struct Case {
        Mode mode;
        int request_on_frame; // -1: never asked
        std::vector<uint64_t> renders_after_each_frame;
    };
    for (const Case& c : {Case{Mode::Always, -1, {1, 2, 3, 4}}, Case{Mode::Once, -1, {1, 1, 1, 1}},
                          Case{Mode::OnDemand, -1, {0, 0, 0, 0}}, Case{Mode::OnDemand, 2, {0, 0, 1, 1}},
                          Case{Mode::Disabled, 1, {0, 0, 0, 0}}}) {
        SceneTree tree;
        auto* view = tree.root()->add_new<OffscreenView>();
        view->update_mode = c.mode;
        std::vector<uint64_t> seen;
        for (int frame = 0; frame < 4; ++frame) {
            // The request is made before the step so that the same frame can serve it. A request
            // on frame 2, counted from 0, gives 0, 0, 1, 1: it is used up by one render. A
            // disabled view ignores it.
            if (frame == c.request_on_frame) {
                view->request_render();
            }
            tree.step(1.0 / 60.0);
            seen.push_back(view->renders());
        }
        EXPECT_EQ(seen, c.renders_after_each_frame) << static_cast<int>(c.mode);
        // The null renderer draws nothing: no picture, no still.
        EXPECT_EQ(view->texture(), nullptr);
        EXPECT_TRUE(view->still().empty());
    }
}

TEST(OffscreenView, ItsWorldIsApartFromTheMainSceneAndLeavesTheMainTreeCurrent) {
    SceneTree tree;
    auto* view = tree.root()->add_new<OffscreenView>();
    EXPECT_EQ(SceneTree::current(), &tree);
    auto* box = view->world()->add_new<MeshInstance3D>();
    box->mesh = Mesh::box();
    // The box was added under the view's world, so it must be listed in that tree's render scene
    // and not in the main one.
    EXPECT_TRUE(tree.service<RenderScene>().geometry().empty());
    const auto& world_geometry = view->world_tree().service<RenderScene>().geometry();
    ASSERT_EQ(world_geometry.size(), 1u);
    // Each tree has its own current camera: the view's camera is current in its world, while the
    // main tree, which was given none, has none.
    EXPECT_EQ(view->world_tree().service<RenderScene>().current_camera(), view->camera());
    EXPECT_EQ(tree.service<RenderScene>().current_camera(), nullptr);
}

} // namespace
