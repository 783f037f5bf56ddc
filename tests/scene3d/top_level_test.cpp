// Top-level 3D nodes: a node that keeps its own transform as its global one whatever its parents do, and the
// nodes under it, which follow it and not its parents.
#include <gtest/gtest.h>

#include <glm/gtc/constants.hpp>

#include "engine/core/scene_tree.h"
#include "engine/scene3d/node3d.h"

using namespace engine;

namespace {

void expect_near(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// A figure at x = 10 turned a quarter to the left, carrying a camera and the camera's own child.
class TopLevel : public ::testing::Test {
protected:
    void SetUp() override {
        figure = tree.root()->add_new<Node3D>("figure");
        figure->set_position({10, 0, 0});
        figure->set_rotation({0, glm::half_pi<float>(), 0});
        camera = figure->add_new<Node3D>("camera");
        lens = camera->add_new<Node3D>("lens");
        lens->set_position({0, 0, -1});
    }

    SceneTree tree;
    Node3D* figure = nullptr;
    Node3D* camera = nullptr;
    Node3D* lens = nullptr;
};

} // namespace

TEST_F(TopLevel, ItsGlobalTransformIsItsOwnWhateverTheParentDoes) {
    camera->set_as_top_level(true);
    camera->set_transform(Transform3D::translated({0, 2, 5}));
    expect_near(camera->global_position(), {0, 2, 5});
    expect_near(lens->global_position(), {0, 2, 4});
    // Cached values read before the parent moves stay right after it moves.
    figure->set_position({-3, 7, 1});
    figure->set_scale(glm::vec3(2.0f));
    expect_near(camera->global_position(), {0, 2, 5});
    expect_near(lens->global_position(), {0, 2, 4});
    // The camera's own moves still carry its children.
    camera->set_position({1, 1, 1});
    expect_near(lens->global_position(), {1, 1, 0});
    // A global position set on it is its local one.
    camera->set_global_position({4, 0, 0});
    expect_near(camera->position(), {4, 0, 0});
    expect_near(lens->global_position(), {4, 0, -1});
}

TEST_F(TopLevel, SwitchingEitherWayKeepsTheNodeWhereItIsInTheWorld) {
    camera->set_position({0, 0, 2}); // the figure's +z is the world's +x
    expect_near(camera->global_position(), {12, 0, 0});
    camera->set_as_top_level(true);
    EXPECT_TRUE(camera->is_set_as_top_level());
    expect_near(camera->global_position(), {12, 0, 0});
    expect_near(camera->position(), {12, 0, 0});
    expect_near(lens->global_position(), {11, 0, 0}); // the camera kept the figure's turn too

    figure->set_position({20, 0, 0});
    camera->set_as_top_level(false);
    expect_near(camera->global_position(), {12, 0, 0});
    // From now on it moves with the figure again.
    figure->set_position({30, 0, 0});
    expect_near(camera->global_position(), {22, 0, 0});
    expect_near(lens->global_position(), {21, 0, 0});
}

TEST_F(TopLevel, VisibilityIsStillInheritedAndReenteringTheTreeKeepsTheMode) {
    camera->set_as_top_level(true);
    camera->set_transform(Transform3D::translated({0, 3, 0}));
    figure->hide();
    EXPECT_FALSE(lens->is_visible_in_tree());
    figure->show();
    EXPECT_TRUE(lens->is_visible_in_tree());

    auto* holder = tree.root()->add_new<Node3D>("holder");
    holder->set_position({100, 0, 0});
    holder->add_child(tree.root()->remove_child(figure));
    expect_near(camera->global_position(), {0, 3, 0});
    expect_near(lens->global_position(), {0, 3, -1});
}
