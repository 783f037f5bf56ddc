// The frontier on screen (SDL's offscreen driver): each era's harbour with its ship (hull, sail, cabin, quay),
// and one pine cell seen from 70 m, where the near pine mesh draws it, and from 76 m, where the distant one does;
// each checked at points only its parts cover against the same view without it, the frames kept as artefacts.
#include <string>
#include <vector>

#include "engine/scene3d/transform.h"
#include "game/scenery/release_harbor.h"
#include "game/scenery/release_world.h"
#include "tests/support/render_world.h"

namespace {

using render_test::Probe;
using render_test::Shows;

class FrontierRender : public render_test::ZoneRender {};

TEST_F(FrontierRender, EachHarbourShowsItsQuayShipSailAndCabin) {
    for (const int era : {0, 1}) {
        game->state["era"] = era;
        QNReleaseHarbor::build(*world, era);
        const auto x = static_cast<float>(QNReleaseHarbor::center_x(era));
        const glm::vec3 ship = QNReleaseHarbor::ship_origin(era);
        camera->look_at_from_position({x - 26.0f, 16.0f, 276.0f}, ship + glm::vec3(0.0f, 4.0f, 0.0f));
        const engine::Image frame = render("frontier_harbour_" + std::to_string(era));
        zone->hide();
        const engine::Image empty = render();
        zone->show();
        expect_probes(frame, empty,
                      {{ship + glm::vec3(-3.0f, 10.0f, -0.5f), Shows::DRAWN, "the main sail"},
                       {ship + glm::vec3(7.0f, 5.8f, -2.5f), Shows::DRAWN, "the cabin's front"},
                       {ship + glm::vec3(-1.0f, 1.5f, -4.0f), Shows::DRAWN, "the hull's side"},
                       {{x, 2.12f, 293.0f}, Shows::DRAWN, "the pier"},
                       {ship + glm::vec3(0.0f, 22.0f, 0.0f), Shows::EMPTY, "above the masts"}});
        for (const auto& child : zone->get_children()) {
            child->queue_free();
        }
        // The next era's harbour on a cleared zone.
        render();
    }
}

TEST_F(FrontierRender, APineCellShowsTheNearMeshAtSeventyAndTheDistantOneAtSeventySix) {
    std::vector<engine::Transform3D> crowns;
    for (int i = 0; i < 5; ++i) {
        const float h = 7.0f;
        crowns.push_back(engine::Transform3D::from({-8.0f + 4.0f * static_cast<float>(i), 0.72f * h, 0.0f},
                                                   glm::quat(1, 0, 0, 0), {0.8f * h, h, 0.8f * h}));
    }
    const auto batches = QNReleaseWorld::pine_batch(zone, crowns, 0);
    for (const float distance : {70.0f, 76.0f}) {
        // From 30 degrees above, so that the tiers' boughs are seen from over them.
        const glm::vec3 centre = batches[0]->global_position();
        camera->look_at_from_position(centre + glm::vec3(0.0f, 0.5f, 0.866f) * distance, centre);
        const engine::Image frame = render("frontier_pines_" + std::to_string(static_cast<int>(distance)) + "m");
        zone->hide();
        const engine::Image empty = render();
        zone->show();
        expect_probes(frame, empty,
                      {{{0.0f, 5.0f, 0.0f}, Shows::DRAWN, "the middle pine"},
                       {{-8.0f, 5.0f, 0.0f}, Shows::DRAWN, "the first pine"},
                       {{0.0f, 5.0f, -14.0f}, Shows::EMPTY, "beyond the crowns"}});
        // Only one of the two meshes is fully shown at each distance.
        EXPECT_FLOAT_EQ(batches[0]->visibility_range_factor(distance), distance < 72.0f ? 1.0f : 0.0f);
        EXPECT_FLOAT_EQ(batches[1]->visibility_range_factor(distance), distance < 72.0f ? 0.0f : 1.0f);
    }
}

} // namespace
