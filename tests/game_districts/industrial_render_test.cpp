// The Industrial town and its aerodrome on screen (SDL's offscreen driver): the main street's lamps and paving,
// a shop front, the station's platform with the train standing beside it, and the aerodrome's zeppelin and
// biplane, each checked at points only its own parts cover against points that show what the world shows
// without them; the frames are kept as artefacts for review.
#include <string>

#include "game/districts/v25_industrial_town.h"
#include "game/districts/v29_content.h"
#include "tests/support/render_world.h"

namespace {

using render_test::Scene;
using render_test::Shows;

class IndustrialRender : public render_test::ZoneRender, public ::testing::WithParamInterface<Scene> {};

TEST_P(IndustrialRender, EachPartShowsWhereItStands) {
    const Scene& s = GetParam();
    QNV25IndustrialLife* life = QNV25Industrial::build(*world);
    ASSERT_NE(life, nullptr);
    // The clock at the start of a cycle: the train waits at the platform.
    life->animate(0.0);
    QNV29Content::airport(*world);
    camera->look_at_from_position(s.eye, s.target);
    const engine::Image frame = render(std::string("industrial_") + s.name);
    zone->hide();
    const engine::Image empty = render();
    expect_probes(frame, empty, s.probes);
}

INSTANTIATE_TEST_SUITE_P(
    Town, IndustrialRender,
    ::testing::Values(Scene{"main_street",
                            {0.0f, 6.0f, 30.0f},
                            {0.0f, 2.0f, -30.0f},
                            {{{13.0f, 4.7f, -6.0f}, Shows::DRAWN, "a gas lamp's lantern"},
                             {{0.0f, 1.42f, 5.0f}, Shows::DRAWN, "the street's setts"},
                             {{0.0f, 40.0f, -80.0f}, Shows::EMPTY, "the sky over the street"}}},
                      Scene{"shop_front",
                            {-52.0f, 6.0f, -2.0f},
                            {-65.0f, 2.5f, -27.0f},
                            {{{-70.4f, 1.8f, -22.0f}, Shows::REDDISH, "the pharmacy's brick front"},
                             {{-65.0f, 30.0f, -40.0f}, Shows::EMPTY, "above the shop"}}},
                      Scene{"station_train",
                            {22.0f, 8.0f, 102.0f},
                            {0.0f, 2.0f, 84.0f},
                            {{{4.5f, 3.1f, 86.0f}, Shows::DRAWN, "the locomotive's boiler"},
                             {{-4.0f, 2.2f, 82.0f}, Shows::DRAWN, "the platform"},
                             {{0.0f, 40.0f, 60.0f}, Shows::EMPTY, "the sky over the station"}}},
                      Scene{"aerodrome",
                            {-180.0f, 22.0f, -160.0f},
                            {-214.0f, 8.0f, -222.0f},
                            {{{-208.0f, 19.5f, -232.0f}, Shows::DRAWN, "the zeppelin's envelope"},
                             {{-220.0f, 2.77f, -213.0f}, Shows::DRAWN, "the runway biplane's fuselage"},
                             {{-214.0f, 60.0f, -260.0f}, Shows::EMPTY, "the sky over the field"}}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
