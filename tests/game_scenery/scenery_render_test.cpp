// The three small eras drawn by the GL back end on the offscreen driver, from above and from the spawn, each
// against the same view of its bare terrain: the camp of era 0 (its rift chamber lies inside the terrain's
// mound), the houses, well, square and castle of era 1 (but the one the mound covers), the hall, ramp and floor
// grid of era 2. Frames are kept as artefacts for review.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/task.h"
#include "engine/scene3d/light_3d.h"
#include "game/scenery/scenery.h"
#include "game/world/terrain.h"
#include "game/world/terrain_state.h"
#include "tests/support/render_world.h"

namespace {

using render_test::Probe;
using render_test::Shows;

engine::Task<void> run(engine::Task<bool> task, std::optional<bool>& result) {
    result = co_await std::move(task);
}

struct EraView {
    const char* name;
    int era;
    glm::vec3 spawn_target; // what the eye at the spawn looks at
    std::vector<Probe> above;
    std::vector<Probe> spawn;
};

const EraView VIEWS[] = {
    {"prehistoric",
     0,
     {-29.0f, 0.8f, 23.0f},
     // The rift chamber and its tunnel lie inside their terrain mound, out of sight from above.
     {{{-29.0f, 1.3f, 23.0f}, Shows::DRAWN, "the explorers' station"}},
     {{{-29.0f, 0.8f, 23.0f}, Shows::DRAWN, "the explorers' station"}}},
    {"medieval",
     1,
     {-15.0f, 1.9f, 15.0f},
     {{{-11.0f, 3.6f, -8.0f}, Shows::DRAWN, "a house roof"},
      {{14.0f, 3.6f, 12.0f}, Shows::DRAWN, "a house roof"},
      {{-12.0f, 3.6f, 15.0f}, Shows::DRAWN, "a house roof"},
      {{1.0f, 1.05f, 0.0f}, Shows::DRAWN, "the well"},
      {{-8.0f, 0.04f, -4.0f}, Shows::DRAWN, "the square"},
      {{-8.7f, 6.0f, -29.0f}, Shows::DRAWN, "the gatehouse"}},
     {{{-15.0f, 1.9f, 15.0f}, Shows::DRAWN, "the nearest house's side wall"}}},
    {"future",
     2,
     {-0.7f, 3.0f, -9.0f},
     {{{10.0f, 0.5f, -6.5f}, Shows::DRAWN, "the hall floor"},
      {{10.0f, 0.4f, 0.0f}, Shows::DRAWN, "the entrance ramp"},
      {{-30.0f, 0.02f, 24.0f}, Shows::DRAWN, "a floor tile"}},
     {{{-0.7f, 3.0f, -9.0f}, Shows::DRAWN, "the hall's west wall"}}},
};

void PrintTo(const EraView& v, std::ostream* out) {
    *out << v.name;
}

class SceneryRender : public render_test::WorldRender, public ::testing::WithParamInterface<EraView> {
protected:
    engine::Node3D* bare = nullptr;
    engine::Node3D* built = nullptr;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(WorldRender::SetUp());
        if (IsSkipped()) {
            return;
        }
        plain_backdrop(engine::Color::hex("#cfd8dc"), engine::Color(0.45f, 0.45f, 0.45f));
        auto* sun = tree->root()->add_new<engine::DirectionalLight3D>();
        sun->set_rotation({-0.9f, 0.5f, 0.0f});
        const int era = GetParam().era;
        game->state["era"] = era;
        tree->service<QNTerrainState>().water_era = era;
        if (engine::Node3D* title = world->zone.get()) {
            title->queue_free();
        }
        bare = zone_of(QNTerrain::build(*world, era, 0), "Bare");
        built = zone_of(QNScenery::build(*world, era, 0), "Built");
        camera->make_current();
    }

    // A new zone that the task builds into; null when the task did not finish true.
    engine::Node3D* zone_of(engine::Task<bool> task, const std::string& name) {
        world->reset_nav(true);
        world->interactables.clear();
        auto* zone = world->add_new<engine::Node3D>(name);
        world->zone = zone;
        std::optional<bool> result;
        engine::spawn(*tree, world, run(std::move(task), result));
        for (int frame = 0; frame < 3000 && !result; ++frame) {
            tree->step(1.0 / 60.0);
        }
        EXPECT_EQ(result, true) << name;
        return zone;
    }

    // The view with the era's scenery and the same view over the bare terrain.
    void compare(const std::string& name, const std::vector<Probe>& probes) {
        bare->set_visible(false);
        built->set_visible(true);
        const engine::Image frame = render(name);
        built->set_visible(false);
        bare->set_visible(true);
        const engine::Image empty = render();
        expect_probes(frame, empty, probes);
    }
};

TEST_P(SceneryRender, FromAboveAndFromTheSpawnTheVillageStandsOnItsTerrain) {
    const EraView& v = GetParam();
    ASSERT_NE(built, nullptr);
    camera->look_at_from_position({0.0f, 110.0f, 0.01f}, {0.0f, 0.0f, 0.0f});
    compare(std::string("scenery_above_") + v.name, v.above);

    const glm::vec3 eye = QNWorld::DEFAULT_START + glm::vec3(0.0f, 0.7f, 0.0f);
    camera->look_at_from_position(eye, v.spawn_target);
    compare(std::string("scenery_spawn_") + v.name, v.spawn);
}

INSTANTIATE_TEST_SUITE_P(Eras, SceneryRender, ::testing::ValuesIn(VIEWS),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
