// A home shell and a masonry tower on screen (SDL's offscreen driver): the castle's walls, windows and flag, and
// the tower's walls, gate and merlons, each checked at points only its own parts cover against points beyond
// it that show what the world shows without it; the frames are kept as artefacts for review.
#include <string>
#include <vector>

#include "engine/image/color.h"
#include "game/scenery/architecture.h"
#include "game/scenery/v56_medieval.h"
#include "tests/support/render_world.h"

namespace {

using render_test::Probe;
using render_test::Scene;
using render_test::Shows;

// Each Scene supplies a building's name, the camera's eye and target, and the probes to check.
// gtest makes a new fixture for every parameter, so the zone one case hides is not carried into
// the next.
class ShellsRender : public render_test::ZoneRender, public ::testing::WithParamInterface<Scene> {};

// Two frames are taken from one unmoved camera, with the building and without it, so a point can
// be judged by what the building changes there rather than by an assumed backdrop colour.
TEST_P(ShellsRender, EachPartShowsWhereItStands) {
    const Scene& s = GetParam();
    auto* root = zone->add_new<engine::Node3D>(s.name);
    // The name selects the builder: home shells go to QNArchitecture::make under that same name as
    // their id, while the tower is built directly from three levels. Its 6.5 is the distance at
    // which the tower's wall probes lie, z = 6.5 in front and x = 6.5 at the side.
    if (std::string(s.name) == "masonry_tower") {
        QNV56Medieval::levels(root, 3, 6.5f, engine::Color::hex("b0705a"));
    } else {
        QNArchitecture::make(root, s.name, true);
    }
    camera->look_at_from_position(s.eye, s.target);
    const engine::Image frame = render(std::string("shells_") + s.name);
    // Hiding has to follow the first render, or both frames would lack the building and the DRAWN
    // points would have nothing to differ by. The camera must not move in between, because the
    // frames are compared at the same points.
    zone->hide();
    const engine::Image empty = render();
    expect_probes(frame, empty, s.probes);
}

// All three eyes stand at positive x and z, so only the front (+z) and side (+x) faces can be
// probed; a point on a back wall would be covered by the building itself. The villa's window probe
// at y = 4.95 belongs to the upper storey, whose floor is near 3.3. The tower's colour has red 176
// against green 112 and blue 90, hence REDDISH on its front, while the shaded side only has to be
// DRAWN. Names become gtest test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Buildings, ShellsRender,
                         ::testing::Values(Scene{"castle",
                                                 {20.0f, 14.0f, 26.0f},
                                                 {0.0f, 5.0f, 0.0f},
                                                 {{{0.75f, 12.4f, 6.3f}, Shows::REDDISH, "the flag over the front"},
                                                  {{-4.6f, 4.0f, 6.5f}, Shows::DRAWN, "the front wall"},
                                                  {{6.5f, 8.0f, 0.0f}, Shows::DRAWN, "the side wall"},
                                                  {{0.0f, 20.0f, 0.0f}, Shows::EMPTY, "above the roof"},
                                                  {{-16.0f, 3.0f, 8.0f}, Shows::EMPTY, "beside the castle"}}},
                                           Scene{"villa",
                                                 {18.0f, 12.0f, 22.0f},
                                                 {0.0f, 3.0f, 0.0f},
                                                 {{{-4.6f, 3.0f, 6.5f}, Shows::DRAWN, "the front wall"},
                                                  {{3.51f, 4.95f, 6.5f}, Shows::DRAWN, "an upper window"},
                                                  {{0.0f, 1.4f, 6.5f}, Shows::DRAWN, "the hall through the entrance"},
                                                  {{0.0f, 14.0f, 0.0f}, Shows::EMPTY, "above the roof"},
                                                  {{-15.0f, 2.0f, 8.0f}, Shows::EMPTY, "beside the villa"}}},
                                           Scene{
                                               "masonry_tower",
                                               {22.0f, 16.0f, 26.0f},
                                               {0.0f, 5.0f, 0.0f},
                                               {{{-3.0f, 5.0f, 6.5f}, Shows::REDDISH, "the second level's front wall"},
                                                {{6.5f, 2.0f, -2.0f}, Shows::DRAWN, "the side wall in shade"},
                                                {{-1.0f, 10.4f, 6.5f}, Shows::DRAWN, "a merlon over the front"},
                                                {{0.0f, 18.0f, 0.0f}, Shows::EMPTY, "above the battlements"},
                                                {{-16.0f, 3.0f, 8.0f}, Shows::EMPTY, "beside the tower"}}}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
