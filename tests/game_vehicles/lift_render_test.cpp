// A lift's ground cabin on screen (SDL's offscreen driver) with its doors half shut: the walls, roof and both door
// leaves draw, and the label reads the ride and its direction. The frame is kept as an artefact for review.
#include <string>
#include <vector>

#include "engine/scene3d/label_3d.h"
#include "game/vehicles/v33_lift.h"
#include "game/world/world.h"
#include "tests/support/render_harness.h"

namespace {

class LiftRender : public render_test::OffscreenRender {
protected:
    void SetUp() override {
        OffscreenRender::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        sunlit_stage();
    }
};

TEST_F(LiftRender, AGroundCabinWithItsLabelAndHalfShutDoors) {
    // The world root only collects the cabins' entries: kept out of the tree, so its own camera stays out of view.
    QNWorld world;
    auto* lift = tree->root()->add_new<QNV33Lift>();
    lift->setup_points(world, "Skyscraper_10", {glm::dvec3(0.0), glm::dvec3(0.0, 34.0, 0.0)});
    EXPECT_EQ(world.interactables.size(), 2u);
    lift->trip = QNV33Lift::Trip{};
    lift->trip->t = 0.225;
    lift->place_doors();
    ASSERT_NEAR(lift->door_closing(), 0.5, 1e-9);

    engine::Node3D* cabin = lift->cabins[0].get();
    ASSERT_NE(cabin, nullptr);
    std::vector<engine::Node3D*> doors;
    for (const char* name : {"DoorLeft", "DoorRight"}) {
        auto* door = dynamic_cast<engine::Node3D*>(cabin->find_child(name));
        ASSERT_NE(door, nullptr) << name;
        EXPECT_NEAR(std::abs(door->position().x), 1.025f, 1e-5f) << name << " half way between 1.35 and 0.70";
        doors.push_back(door);
    }
    engine::Label3D* label = nullptr;
    for (const auto& child : cabin->get_children()) {
        if (auto* l = dynamic_cast<engine::Label3D*>(child.get())) {
            label = l;
        }
    }
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "USE ELEVATOR • 4 SEC\nROOF ↑");
    EXPECT_FLOAT_EQ(label->visibility_range_end, 20.0f);

    camera->look_at_from_position({0.0f, 1.6f, 6.5f}, {0.0f, 1.4f, 0.0f});
    const engine::Image front = render("lift_ground_cabin_half_shut");
    EXPECT_GT(not_background(front), 12000) << "the cabin fills much of the view";
    EXPECT_GT(pixels_of({doors[0]}, front), 400) << "the left leaf";
    EXPECT_GT(pixels_of({doors[1]}, front), 400) << "the right leaf";
    // The label hangs on the back wall: seen through the gap between the leaves.
    camera->look_at_from_position({0.0f, 2.45f, 1.9f}, {0.0f, 2.45f, -1.35f});
    const engine::Image inside = render("lift_ground_cabin_label");
    EXPECT_GT(pixels_of({label}, inside), 30) << "the label";
}

} // namespace
