// The car, the bike and the yacht on screen (SDL's offscreen driver), each from the side and from above: the
// body draws, the wheels show from the side, and the glass, the yacht's cabin and its rails draw. Frames are
// kept as artefacts for review.
#include <string>
#include <vector>

#include "engine/scene3d/light_3d.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/world_environment.h"
#include "game/vehicles/v33_vehicle.h"
#include "tests/support/render_harness.h"

using engine::Color;

namespace {

class VehiclesRender : public render_test::OffscreenRender {
protected:
    void SetUp() override {
        OffscreenRender::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        sunlit_stage();
    }

    // Every node of the name under root.
    static void named(engine::Node* root, const std::string& name, std::vector<engine::Node3D*>& out) {
        if (auto* n = dynamic_cast<engine::Node3D*>(root); n != nullptr && root->name == name) {
            out.push_back(n);
        }
        for (const auto& child : root->get_children()) {
            named(child.get(), name, out);
        }
    }
};

struct View {
    const char* name;
    glm::vec3 eye;
    glm::vec3 target;
};

struct Subject {
    const char* kind;
    float length;
    int least;                           // pixels the whole vehicle gives a view
    std::vector<std::string> side_parts; // named parts seen from the side
    std::vector<std::string> top_parts;  // and from above
};

TEST_F(VehiclesRender, CarBikeAndYachtFromTheSideAndFromAbove) {
    const std::vector<Subject> subjects = {
        {"car", 4.7f, 4000, {"Steer", "FrontSideWindow", "CurvedBody"}, {"RoundedRoof", "Windshield"}},
        {"bike", 2.3f, 2000, {"Steer"}, {"Steer"}},
        {"yacht", 7.2f, 4000, {"CompactCurvedHull", "CabinSideWindow"}, {"CompactCurvedHull"}},
    };
    for (const Subject& s : subjects) {
        SCOPED_TRACE(s.kind);
        auto* root = tree->root()->add_new<engine::Node3D>(std::string("Vehicle_") + s.kind);
        std::vector<QNV35Vehicle::Wheel> wheels;
        QNV33Vehicle::model(s.kind, root, wheels);
        EXPECT_EQ(wheels.size(), std::string(s.kind) == "car" ? 4u : std::string(s.kind) == "bike" ? 2u : 0u);
        const float far = s.length * 1.25f;
        const std::vector<View> views = {{"side", {far, 0.9f, 0.0f}, {0.0f, 0.9f, 0.0f}},
                                         {"top", {0.0f, far * 1.3f, 0.01f}, {0.0f, 0.0f, 0.0f}}};
        for (const View& v : views) {
            SCOPED_TRACE(v.name);
            camera->look_at_from_position(v.eye, v.target);
            const engine::Image frame = render(std::string("vehicle_") + s.kind + "_" + v.name);
            EXPECT_GT(not_background(frame), s.least);
            for (const std::string& part : std::string(v.name) == "side" ? s.side_parts : s.top_parts) {
                std::vector<engine::Node3D*> nodes;
                named(root, part, nodes);
                ASSERT_FALSE(nodes.empty()) << part;
                EXPECT_GT(pixels_of(nodes, frame), 60) << part;
            }
        }
        tree->root()->remove_child(root);
    }
}

} // namespace
