// Civilians and vehicle cabins on screen (SDL's offscreen driver): the looks 0 to 7 in a row, a car cabin seen from
// the driver's seat, and a bus and a truck with their seated drivers. Each frame is kept as an artefact for
// review; the checks are that every figure draws, that the looks differ, and that cabins and drivers show.
#include <string>
#include <vector>

#include "engine/scene3d/light_3d.h"
#include "engine/scene3d/world_environment.h"
#include "game/player/avatar.h"
#include "game/player/v48_visual.h"
#include "tests/support/render_harness.h"

using engine::Color;
using engine::Node3D;
using render_test::color_near;

namespace {

constexpr Color BACKGROUND{0.16f, 0.18f, 0.20f};
constexpr float SPACING = 0.95f;
constexpr size_t LOOKS = 8;

class CiviliansRender : public render_test::OffscreenRender {
protected:
    void SetUp() override {
        OffscreenRender::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        plain_backdrop(BACKGROUND, Color(0.55f, 0.55f, 0.55f));
        tree->root()->add_new<engine::DirectionalLight3D>()->set_rotation({-0.7f, 0.5f, 0.0f});
        zone = tree->root()->add_new<Node3D>("zone");
    }
    float column_x(size_t index) const {
        return (static_cast<float>(index) - static_cast<float>(LOOKS - 1) / 2.0f) * SPACING;
    }
    // The pixels of a figure's column that differ between two frames (or from the background).
    int changed_in(const engine::Image& frame, const engine::Image* before, size_t index) const {
        const int left = pixel_of({column_x(index) - SPACING / 2.0f, 1, 0}).x;
        const int right = pixel_of({column_x(index) + SPACING / 2.0f, 1, 0}).x;
        int n = 0;
        for (int y = 0; y < HEIGHT; ++y) {
            for (int px = std::max(0, left); px < std::min(WIDTH, right); ++px) {
                const Color other = before != nullptr ? before->pixel(px, y) : BACKGROUND;
                n += color_near(frame.pixel(px, y), other, 0.03f) ? 0 : 1;
            }
        }
        return n;
    }

    Node3D* zone = nullptr;
};

TEST_F(CiviliansRender, TheFirstEightLooksInARow) {
    std::vector<AvatarModel> figures;
    for (size_t i = 0; i < LOOKS; ++i) {
        auto* spot = zone->add_new<Node3D>("spot");
        spot->set_position({column_x(i), 0, 0});
        spot->set_rotation({0, 3.1415927f, 0});
        figures.push_back(QNAvatar::create(spot, true, i % 2 == 0));
    }
    camera->look_at_from_position({0, 1.0f, 7.2f}, {0, 0.95f, 0});
    tree->step(0.0);
    const engine::Image explorers = render();
    for (size_t i = 0; i < LOOKS; ++i) {
        QNV48Visual::civilian(figures[i], static_cast<int64_t>(i));
    }
    tree->step(0.0);
    const engine::Image civilians = render("civilians_looks_0_to_7");
    for (size_t i = 0; i < LOOKS; ++i) {
        SCOPED_TRACE(i);
        EXPECT_GT(changed_in(civilians, nullptr, i), 400) << "the figure draws";
        EXPECT_GT(changed_in(civilians, &explorers, i), 150) << "the civilian's clothes replace the explorer's";
    }
}

TEST_F(CiviliansRender, ACarCabinFromTheDriversSeat) {
    auto* car = zone->add_new<Node3D>("car");
    QNV48Visual::car_interior(car);
    // The driver's eyes, looking ahead over the dashboard.
    camera->look_at_from_position({-0.38f, 1.45f, 0.25f}, {-0.2f, 1.0f, -0.8f});
    tree->step(0.0);
    const engine::Image cabin = render("civilians_car_cabin");
    auto* details = dynamic_cast<Node3D*>(car->find_child(QNV48Visual::CAR_INTERIOR, false));
    ASSERT_NE(details, nullptr);
    EXPECT_GT(pixels_of({details}, cabin), WIDTH * HEIGHT / 8) << "the dashboard, wheel and seats fill the view";

    // The driver seated in it, seen from the left through the missing door.
    QNV48Visual::driver(car, 5);
    camera->look_at_from_position({-3.2f, 1.3f, 0.0f}, {-0.3f, 0.95f, -0.1f});
    tree->step(0.0);
    const engine::Image seated = render("civilians_car_driver");
    auto* driver = dynamic_cast<Node3D*>(car->find_child(QNV48Visual::DRIVER, false));
    ASSERT_NE(driver, nullptr);
    EXPECT_GT(pixels_of({driver}, seated), 800) << "the seated driver";
}

struct LargeCase {
    const char* kind;
    float width;
    float length;
    const char* colour;
    int64_t variant;
};

const LargeCase LARGE[] = {{"bus", 2.5f, 7.6f, "d9a032", 4}, {"truck", 2.4f, 6.8f, "3f6f9e", 1}};

TEST_F(CiviliansRender, ABusAndATruckWithTheirDrivers) {
    for (const LargeCase& c : LARGE) {
        SCOPED_TRACE(c.kind);
        auto* vehicle = zone->add_new<Node3D>(c.kind);
        vehicle->set_meta(QNV48Visual::VARIANT_MARK, c.variant);
        QNV48Visual::large_body(vehicle, c.width, c.length, 3.0f, Color::hex(c.colour), c.kind);
        // From ahead and to the left, through the windscreen and the driver's side glass.
        camera->look_at_from_position({-3.6f, 2.4f, -c.length / 2.0f - 3.4f}, {-0.3f, 1.5f, -c.length / 4.0f});
        tree->step(0.0);
        const engine::Image frame = render(std::string("civilians_") + c.kind);
        auto* driver = dynamic_cast<Node3D*>(vehicle->find_child(QNV48Visual::DRIVER, false));
        ASSERT_NE(driver, nullptr);
        EXPECT_GT(pixels_of({driver}, frame), 30) << "the driver shows behind the glass";
        EXPECT_GT(pixels_of({vehicle}, frame), WIDTH * HEIGHT / 20) << "the body";
        vehicle->queue_free();
        tree->step(0.0);
    }
}

} // namespace
