// The walkable modules and a player house on screen (SDL's offscreen driver): the castle with its corner towers
// and their cones, the stepped pyramid with its summit, and a two-storey house of foundations, walls and upper
// floors under a full roof. Each is checked at points only its own parts cover, against points beyond its
// footprint that show what the world shows without it; the frames are kept as artefacts for review.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/variant.h"
#include "game/core/game.h"
#include "game/geometry/v11_buildings.h"
#include "game/geometry/visual.h"
#include "game/world/v21_building.h"
#include "game/world/world.h"
#include "tests/support/render_world.h"

using engine::Color;
using engine::Variant;

namespace {

using render_test::Probe;
using render_test::Scene;
using render_test::Shows;

class ModulesRender : public render_test::ZoneRender, public ::testing::WithParamInterface<Scene> {
protected:
    // The module of the id as the world places it: a root node on the ground, solid.
    void module(const char* id) {
        auto* root = zone->add_new<engine::Node3D>(std::string("V11_") + id);
        QNV11Buildings::make(root, id, true);
    }

    // Two storeys of 2 × 2 cells: foundations, palisade walls round both storeys, upper floors over the
    // foundations, and the full roof the upper floors plan.
    void house() {
        const auto row = [](const std::string& id, glm::vec3 pos, int rotation = 0) {
            return Variant{{"id", id}, {"era", 0}, {"pos", engine::from_vec3(pos)}, {"rotation", rotation}};
        };
        for (const float x : {0.0f, 3.0f}) {
            for (const float z : {0.0f, 3.0f}) {
                world->add_structure(row("foundation", {x, 0.0f, z}));
                world->add_structure(row("floor_upper", {x, 0.24f, z}));
            }
        }
        for (const float surface : {0.24f, 2.89f}) {
            for (const float along : {0.0f, 3.0f}) {
                world->add_structure(row("wall", {along, surface, -1.5f}));
                world->add_structure(row("wall", {along, surface, 4.5f}));
                world->add_structure(row("wall", {-1.5f, surface, along}, 1));
                world->add_structure(row("wall", {4.5f, surface, along}, 1));
            }
        }
        const Variant plan = QNV21Building::roof_plan(QNV21Building::rows(*world), 0, {1.5, 2.89, 1.5});
        ASSERT_TRUE(plan.is_object()) << "the upper floors plan no roof";
        ASSERT_TRUE(QNV21Building::validate(plan, QNV21Building::rows(*world))) << "the roof is not carried";
        world->add_structure(plan);
    }
};

TEST_P(ModulesRender, EachPartShowsWhereItStands) {
    const Scene& s = GetParam();
    if (std::string(s.name) == "house_roof_full") {
        ASSERT_NO_FATAL_FAILURE(house());
    } else {
        module(s.name);
    }
    camera->look_at_from_position(s.eye, s.target);
    const engine::Image frame = render(std::string("modules_") + s.name);
    // The same view without the building, for what each probe would show if its parts were missing.
    zone->hide();
    const engine::Image empty = render();
    expect_probes(frame, empty, s.probes);
}

INSTANTIATE_TEST_SUITE_P(
    Modules, ModulesRender,
    ::testing::Values(Scene{"castle5",
                            {30.0f, 30.0f, 34.0f},
                            {0.0f, 8.0f, 0.0f},
                            {{{9.0f, 17.4f, 9.0f}, Shows::REDDISH, "the near tower's cone"},
                             {{-9.0f, 17.4f, 9.0f}, Shows::REDDISH, "the left tower's cone"},
                             {{0.0f, 17.0f, 10.3f}, Shows::DRAWN, "the parapet over the doorway face"},
                             {{0.0f, 8.0f, 10.3f}, Shows::DRAWN, "the third storey's wall"},
                             {{0.0f, 24.0f, 0.0f}, Shows::EMPTY, "above the roof"},
                             {{22.0f, 8.0f, -4.0f}, Shows::EMPTY, "beside the castle"}}},
                      Scene{"pyramid_rooms",
                            {34.0f, 26.0f, 34.0f},
                            {0.0f, 5.0f, 0.0f},
                            {{{1.0f, 12.6f, 0.0f}, Shows::DRAWN, "the summit platform"},
                             {{4.0f, 12.0f, -3.6f}, Shows::DRAWN, "the top tier's wall at the edge of the outline"},
                             {{7.0f, 1.0f, 14.0f}, Shows::DRAWN, "the lowest tier's face"},
                             {{10.0f, 5.2f, 10.0f}, Shows::DRAWN, "the third tier"},
                             {{0.0f, 20.0f, 0.0f}, Shows::EMPTY, "above the summit"},
                             {{24.0f, 0.5f, -10.0f}, Shows::EMPTY, "beside the base"}}},
                      Scene{"house_roof_full",
                            // Just below the ridge's height: the slab is seen edge on, the ridge against the sky.
                            {14.0f, 6.0f, 16.0f},
                            {1.5f, 4.0f, 1.5f},
                            {{{1.5f, 6.1f, 1.5f}, Shows::REDDISH, "the ridge of the full roof against the sky"},
                             {{3.0f, 4.2f, 4.6f}, Shows::DRAWN, "the upper storey's wall"},
                             {{3.0f, 1.2f, 4.6f}, Shows::DRAWN, "the ground storey's wall"},
                             {{1.5f, 9.0f, 1.5f}, Shows::EMPTY, "above the roof"},
                             {{-6.0f, 2.0f, 8.0f}, Shows::EMPTY, "beside the house"}}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
