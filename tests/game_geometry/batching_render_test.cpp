// The batching passes on screen (SDL's offscreen driver): a village of kit pieces looks the same before and
// after the builders' batching and the zone pass. The frames are kept as artefacts, and the draw calls of each
// go to the test's output.
#include <cmath>
#include <cstdio>
#include <optional>

#include "engine/core/task.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "game/geometry/batching.h"
#include "game/geometry/v151_optimizer.h"
#include "game/geometry/visual.h"
#include "game/world/world.h"
#include "tests/support/render_world.h"

using engine::Color;

namespace {

// Wraps a pass that returns a value in a task that returns none and leaves the value in the
// caller's variable. An empty result means that the pass has not ended. The variable is held by
// reference, so it must live as long as the task.
engine::Task<void> run(engine::Task<bool> pass, std::optional<bool>& result) {
    result = co_await std::move(pass);
}

// Counts the node itself and everything below it, however deep, so meshes that a pass moves to
// another parent within the zone still count.
size_t meshes_in(const engine::Node& node) {
    size_t n = node.is<engine::MeshInstance3D>() ? 1 : 0;
    for (const auto& child : node.get_children()) {
        n += meshes_in(*child);
    }
    return n;
}

// The world, the zone and the houses belong to the tree; the pointers here only refer to them.
class BatchingRender : public render_test::SceneryRender {
protected:
    QNWorld* world = nullptr;
    engine::Node3D* zone = nullptr;
    std::vector<engine::Node3D*> houses;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SceneryRender::SetUp());
        // A skip in the parent's set-up is not a failure, so the check above lets it through.
        // Without this return the code below would go on without a working renderer.
        if (IsSkipped()) {
            return;
        }
        world = tree->root()->add_new<QNWorld>();
        zone = world->add_new<engine::Node3D>("Zone");
        // The zone pass is given only the world, so the zone has to be set there before the pass
        // runs.
        world->zone.reset(zone);
        camera->make_current();
        camera->look_at_from_position({14, 11, 20}, {0, 1, 0});
        build_village();
    }

    // Houses of walls, a roof, a door and windows; trees of a trunk and a crown; a well; the ground and a few
    // walls to walk into.
    void build_village() {
        const Color wall = Color::hex("c8b89a");
        const Color roof = Color::hex("9a3b2a");
        const Color wood = Color::hex("6b4a2b");
        const Color glass = Color::hex("8fb4c8");
        // The slab is 0.5 thick and centred at -0.25, so its top is at y 0, where the houses and
        // trees stand.
        QNVisual::box(zone, {0, -0.25f, 0}, {40, 0.5f, 40}, Color::hex("6f8f4a"));
        // The remainder picks one of three columns and the whole division one of two rows: house 4
        // stands at x -2, z 4. Every house is turned by a different angle, so a merge that lost a
        // piece's rotation would show in the picture.
        for (int i = 0; i < 6; ++i) {
            auto* house = zone->add_new<engine::Node3D>("House");
            house->set_position(
                {-9.0f + 7.0f * static_cast<float>(i % 3), 0, -5.0f + 9.0f * static_cast<float>(i / 3)});
            house->set_rotation({0, 0.3f * static_cast<float>(i), 0});
            // Walls, roof, door and windows use just four colours in eight pieces, which leaves
            // pieces of equal material to merge within a house and between houses.
            QNVisual::box(house, {0, 1.5f, -2}, {5, 3, 0.3f}, wall);
            QNVisual::box(house, {0, 1.5f, 2}, {5, 3, 0.3f}, wall);
            QNVisual::box(house, {-2.5f, 1.5f, 0}, {0.3f, 3, 4}, wall);
            QNVisual::box(house, {2.5f, 1.5f, 0}, {0.3f, 3, 4}, wall);
            QNVisual::mesh(house, "roof", {0, 4, 0}, {5.6f, 2, 4.6f}, roof);
            QNVisual::box(house, {0, 1.1f, 2.2f}, {1.2f, 2.2f, 0.1f}, wood);
            QNVisual::box(house, {-1.5f, 1.8f, 2.2f}, {1, 1, 0.1f}, glass);
            QNVisual::box(house, {1.5f, 1.8f, 2.2f}, {1, 1, 0.1f}, glass);
            QNVisual::collider(house, {0, 1.5f, 0}, {5, 3, 4});
            houses.push_back(house);
        }
        for (int i = 0; i < 5; ++i) {
            // The five trees stand in a row from x -12 to 12, at steps of 6.
            const glm::vec3 at{-12.0f + 6.0f * static_cast<float>(i), 0, 9.0f};
            QNVisual::mesh(zone, "cylinder", at + glm::vec3(0, 1.5f, 0), {0.5f, 3, 0.5f}, wood);
            QNVisual::ball(zone, at + glm::vec3(0, 3.8f, 0), glm::vec3(2.4f), Color::hex("3f7a35"));
            QNVisual::collider(zone, at + glm::vec3(0, 1.5f, 0), {0.5f, 3, 0.5f});
        }
        QNVisual::mesh(zone, "cylinder", {4, 0.5f, 2}, {2, 1, 2}, Color::hex("8a8478"));
        QNVisual::mesh(zone, "torus", {4, 1.05f, 2}, {2.2f, 0.2f, 2.2f}, wood);
    }

    // The mean channel difference over the frame, and the share of pixels off by more than a few levels.
    static std::pair<double, double> difference(const engine::Image& a, const engine::Image& b) {
        double sum = 0.0;
        size_t off = 0;
        for (int y = 0; y < HEIGHT; ++y) {
            for (int x = 0; x < WIDTH; ++x) {
                const Color p = a.pixel(x, y);
                const Color q = b.pixel(x, y);
                // Takes the largest of the three channel differences and scales it to 0 to 255. A
                // red of 0.50 against 0.54 gives about 10 levels and counts as off; against 0.52
                // it gives about 5 and does not.
                const double d = std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)}) * 255.0;
                sum += d;
                off += d > 8.0;
            }
        }
        // Turning the width into a double first makes the product and both divisions
        // floating-point, so a small share is not cut to 0.
        const double n = static_cast<double>(WIDTH) * HEIGHT;
        return {sum / n, static_cast<double>(off) / n};
    }
};

} // namespace

TEST_F(BatchingRender, AVillageLooksTheSameAfterBothPasses) {
    // The count, the picture and the draw calls must be taken before any pass, because the passes
    // change the zone in place.
    const size_t meshes_before = meshes_in(*zone);
    const engine::Image before = render("batching_village_before");
    // Read directly after the frame is drawn, so that the number belongs to that picture.
    const int draws_before = scene->renderer().stats().draw_calls;

    // The houses are batched one by one first, as their builders would do, and the zone pass then
    // works on what is left.
    for (engine::Node3D* house : houses) {
        ASSERT_TRUE(QNBatching::optimize_now(house));
    }
    std::optional<bool> result;
    // The pass is a task that goes on as the tree steps, so the loop below has to drive it until
    // the result is filled in.
    engine::spawn(*tree, world, run(QNV151Optimizer::optimize(*world, 0), result));
    // The limit of 100 frames makes a pass that does not end fail the check below instead of
    // hanging the test.
    for (int frame = 0; frame < 100 && !result; ++frame) {
        tree->step(1.0 / 60.0);
    }
    // An empty result and a result of false both fail here, so the second picture is taken only
    // after a finished pass.
    ASSERT_EQ(result, std::optional<bool>(true));
    const size_t meshes_after = meshes_in(*zone);
    const engine::Image after = render("batching_village_after");
    const int draws_after = scene->renderer().stats().draw_calls;

    std::printf("village: %zu mesh nodes and %d draw calls before, %zu and %d after\n", meshes_before, draws_before,
                meshes_after, draws_after);
    RecordProperty("draw_calls_before", draws_before);
    RecordProperty("draw_calls_after", draws_after);
    // Fewer than half of the nodes may remain. Doubling the one side avoids the rounding of a
    // whole division: 61 before would allow 30 after, not 31.
    EXPECT_LT(meshes_after * 2, meshes_before) << "the village was merged";
    const auto [mean, share_off] = difference(before, after);
    std::printf("village pictures: mean channel difference %.3f levels, %.3f %% of pixels off by more than 8\n", mean,
                100.0 * share_off);
    // The mean catches a slight shift over the whole picture, while the share catches a strong
    // change in a small area, such as one missing window, that the mean would hide.
    EXPECT_LT(mean, 1.0) << "mean channel difference";
    EXPECT_LT(share_off, 0.01) << "share of pixels that changed";
}
