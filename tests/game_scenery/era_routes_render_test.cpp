// The Castle of the Watch seen from before its entrance stair and cave 0's cross-hall seen from the corridor, on screen
// (SDL's offscreen driver): the castle's walls, gate, towers and keep roof against what the world shows
// without them, and the cave's crystal clusters drawn and their cold lights brightening the floor beside them.
// The frames are kept as artefacts for review.
#include <string>
#include <vector>

#include "engine/scene3d/light_3d.h"
#include "game/scenery/v11_caves.h"
#include "game/scenery/v56_world.h"
#include "game/world/terrain_state.h"
#include "tests/support/render_world.h"

namespace {

using render_test::Probe;
using render_test::Shows;

// Adds only the era to the shared zone fixture; the terrain service keeps an era of its own, which
// the test sets itself.
class CastleRender : public render_test::ZoneRender {
protected:
    void stage() override { game->state["era"] = 1; }
};

TEST_F(CastleRender, TheCastleShowsItsWallsGateTowersAndKeepFromTheStair) {
    if (IsSkipped()) {
        return;
    }
    tree->service<QNTerrainState>().water_era = 1;
    QNV56World::build(*world);
    const glm::vec3 c(QNV56World::CASTLE);
    // The eye is 52 m in front of the castle root and 3 m up. The sight line to the keep's probe
    // at height 2.5 crosses the front wall's plane, z = 23.4, at about 2.7, well under the lintel
    // probe at 5.6, so the keep shows only through an open gate.
    camera->look_at_from_position(c + glm::vec3{0.0f, 3.0f, 52.0f}, c + glm::vec3{0.0f, 4.5f, 0.0f});
    const engine::Image frame = render("era_routes_castle_from_stair");
    // The camera stays put, so a difference between the two frames at a probe comes from what the
    // zone holds.
    zone->hide();
    const engine::Image empty = render();
    expect_probes(frame, empty,
                  {{c + glm::vec3{-8.4f, 3.0f, 23.4f}, Shows::DRAWN, "the front wall left of the gate"},
                   {c + glm::vec3{8.4f, 4.5f, 23.4f}, Shows::DRAWN, "the front wall right of the gate"},
                   {c + glm::vec3{0.0f, 5.6f, 23.4f}, Shows::DRAWN, "the gate's lintel"},
                   {c + glm::vec3{0.0f, 2.5f, 0.0f}, Shows::DRAWN, "the keep through the gate"},
                   {c + glm::vec3{18.0f, 8.0f, 24.3f}, Shows::DRAWN, "a front tower"},
                   {c + glm::vec3{0.0f, 30.0f, 0.0f}, Shows::EMPTY, "the sky over the castle"},
                   {c + glm::vec3{-10.0f, 12.0f, 23.0f}, Shows::EMPTY, "over the front wall"}});
}

class CaveRender : public render_test::ZoneRender {};

// Three frames from one camera: lit, with the lights at zero, and with the zone hidden. The first
// and last prove the geometry, the first two prove the light.
TEST_F(CaveRender, TheCrossHallShowsItsCrystalClustersAndTheirLightOnTheFloor) {
    if (IsSkipped()) {
        return;
    }
    world->reset_nav(true);
    QNV11Caves::build(*world, 0, 0);
    // SITES holds a ground position, so its y is the world's z; the height comes from BASE.
    const glm::vec3 frame_at{static_cast<float>(QNV11Caves::SITES[0].x), static_cast<float>(QNV11Caves::BASE[0]),
                             static_cast<float>(QNV11Caves::SITES[0].y)};
    camera->look_at_from_position(frame_at + glm::vec3{3.0f, 1.8f, 1.2f}, frame_at + glm::vec3{-7.0f, 0.6f, 0.0f});
    const engine::Image lit = render("era_routes_cave_crystals");
    std::vector<engine::OmniLight3D*> lights;
    // A depth-first search with its own stack; the pointers are borrowed from the zone's tree,
    // which stays unchanged while they are used.
    std::vector<engine::Node*> open{zone};
    while (!open.empty()) {
        engine::Node* n = open.back();
        open.pop_back();
        if (auto* light = dynamic_cast<engine::OmniLight3D*>(n)) {
            lights.push_back(light);
        }
        for (const auto& child : n->get_children()) {
            open.push_back(child.get());
        }
    }
    ASSERT_EQ(lights.size(), 2u);
    // Only the energy goes to zero. The clusters and the floor stay in place, so the dark frame
    // differs from the lit one by these lights alone.
    for (engine::OmniLight3D* light : lights) {
        light->light_energy = 0.0f;
    }
    // Taken before the zone is hidden, since the floor compared below is part of it.
    const engine::Image dark = render();
    zone->hide();
    const engine::Image empty = render();
    expect_probes(lit, empty,
                  {{frame_at + glm::vec3{-7.0f, 0.8f, 0.0f}, Shows::DRAWN, "the crystal cluster in the hall"},
                   {frame_at + glm::vec3{-3.0f, 2.0f, -1.75f}, Shows::DRAWN, "the hall's back wall"}});
    // About 1.4 m across the floor from the cluster's probe, on the side away from the back wall.
    const glm::vec3 floor = frame_at + glm::vec3{-6.0f, 0.13f, 1.0f};
    const engine::Color with = at(lit, floor);
    const engine::Color without = at(dark, floor);
    // The margin is on the sum of the three channels: a dark floor summing to 0.30 must exceed
    // 0.33 when lit.
    EXPECT_GT(with.r + with.g + with.b, without.r + without.g + without.b + 0.03f)
        << "the floor beside the cluster: lit " << seen(with, floor) << ", dark " << seen(without, floor);
    // Compares what the lights add per channel rather than the lit colour, so a floor that is
    // bluish by itself does not pass. Gains of 0.06 blue and 0.02 red would.
    EXPECT_GT(with.b - without.b, with.r - without.r) << "the crystals' light is cold: " << seen(with, floor);
}

} // namespace
