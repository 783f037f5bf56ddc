// The reflection probe's node: a capture asked for when it enters, each time it is placed and, in Always
// mode, every frame; none while it is hidden; counted by the renderer that draws it.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/core/scene_tree.h"
#include "engine/scene3d/camera_3d.h"
#include "engine/scene3d/reflection_probe.h"
#include "engine/scene3d/render_scene.h"

using namespace engine;

namespace {

// Acts on a probe, draws a frame and reads how many probe captures that frame reports. Each test
// gets a fresh tree that owns a camera and one probe, and the fixture only points at them. draw()
// has an effect as well as a result: it uses up captures that are due, so a test that wants to
// count one action must first draw away the capture owed for entering.
class ReflectionProbeNode : public ::testing::Test {
protected:
    void SetUp() override {
        camera = tree.root()->add_new<Camera3D>();
        probe = tree.root()->add_new<ReflectionProbe>("WaterReflection");
    }
    int draw() { return tree.service<RenderScene>().draw().probe_renders; }

    SceneTree tree;
    Camera3D* camera = nullptr;
    ReflectionProbe* probe = nullptr;
};

} // namespace

TEST_F(ReflectionProbeNode, CapturesFollowWhatIsDoneToTheProbe) {
    struct Step {
        const char* what;
        std::function<void(ReflectionProbe&)> act;
        int captured; // by the frame after the step
    };
    // The steps share one probe, so each row starts from the state the rows before it left.
    const std::vector<Step> steps = {
        {"entering", [](ReflectionProbe&) {}, 1},
        {"nothing changed", [](ReflectionProbe&) {}, 0},
        {"moved without placing",
         [](ReflectionProbe& p) {
             p.set_position({3, 0, 0});
         },
         0},
        {"placed",
         [](ReflectionProbe& p) {
             p.place({10, 4, 10});
         },
         1},
        {"placed twice before a frame",
         [](ReflectionProbe& p) {
             // Both placements fall before one draw, so they cost a single capture.
             p.place({0, 4, 0});
             p.place({1, 4, 0});
         },
         1},
        {"hidden and asked",
         [](ReflectionProbe& p) {
             p.hide();
             p.request_render();
         },
         0},
        {"shown again", [](ReflectionProbe& p) { p.show(); }, 1},
        {"every frame", [](ReflectionProbe& p) { p.update_mode = ProbeUpdate::Always; }, 1},
        {"every frame still", [](ReflectionProbe&) {}, 1},
    };
    uint64_t total = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act(*probe);
        EXPECT_EQ(draw(), s.captured);
        total += static_cast<uint64_t>(s.captured);
        // The probe's own counter must keep pace with the sum of what the frames reported.
        EXPECT_EQ(probe->rendered_count(), total);
    }
    // Counts calls to place, not captures: one from the "placed" step and two from the next.
    EXPECT_EQ(probe->placed_count(), 3u);
}

TEST_F(ReflectionProbeNode, PlacingMovesAndShowsIt) {
    probe->hide();
    draw();
    // Placing must undo the hide above without a call to show.
    probe->place({5, 2, -7});
    EXPECT_TRUE(probe->is_visible());
    EXPECT_EQ(probe->global_position(), glm::vec3(5, 2, -7));
    probe->origin_offset = {0, 1, 0};
    // The offset is added to the node's position for the capture: 2 + 1 = 3 in y.
    EXPECT_EQ(probe->capture_position(), glm::vec3(5, 3, -7));
}

TEST_F(ReflectionProbeNode, AProbeUnderAHiddenParentIsNotCaptured) {
    auto* parent = tree.root()->add_new<Node3D>();
    auto* inner = parent->add_new<ReflectionProbe>();
    // Uses up the entering captures of both probes, so the counts below come from the inner one's
    // placement.
    draw();
    parent->hide();
    // Placing shows the probe itself but not its parent, so the capture has to wait until the
    // parent is shown.
    inner->place({0, 0, 0});
    EXPECT_EQ(draw(), 0);
    parent->show();
    EXPECT_EQ(draw(), 1);
}

TEST_F(ReflectionProbeNode, AFreedProbeLeavesTheScene) {
    ASSERT_EQ(tree.service<RenderScene>().probes().size(), 1u);
    probe->queue_free();
    // The node is deleted during the step, not by queue_free itself, so the probe pointer must not
    // be used after this.
    tree.step(0.01);
    EXPECT_TRUE(tree.service<RenderScene>().probes().empty());
    EXPECT_EQ(draw(), 0);
}
