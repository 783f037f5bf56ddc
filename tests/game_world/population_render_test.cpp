// A streamed forest sector on screen (SDL's offscreen driver): the population loads the sector in front of the
// camera and its wood slot stands as a tree, trunk and crown drawn against the sky; the frame is kept as an
// artefact.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/player/player.h"
#include "game/world/population.h"
#include "game/world/world.h"
#include "tests/support/render_world.h"

namespace {

class PopulationRender : public render_test::WorldRender {
protected:
    QNPopulation* population = nullptr;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(WorldRender::SetUp());
        if (IsSkipped()) {
            return;
        }
        world->player->set_visible(false);
        world->player->set_physics_process(false);
        world->reset_nav(true);
        population = world->zone->add_new<QNPopulation>();
        population->w = world;
        population->era = 0;
    }
};

} // namespace

TEST_F(PopulationRender, TheWoodSlotOfALoadedSectorStandsAsATree) {
    const QNPopulation::Cell cell{-3, -4};
    const std::vector<QNPopulation::SectorPlanEntry>& entries = population->plan(cell);
    ASSERT_FALSE(entries.empty());
    const QNPopulation::SectorPlanEntry wood = entries.front();
    ASSERT_EQ(wood.item, "wood");
    const glm::vec3 foot = wood.pos;
    camera->look_at_from_position(foot + glm::vec3(0.0f, 3.0f, 12.0f), foot + glm::vec3(0.0f, 3.0f, 0.0f));
    const engine::Image empty = render();

    world->player->set_global_position(foot + glm::vec3(0.0f, 1.0f, 12.0f));
    population->refresh();
    while (!population->pending.empty()) {
        population->pump(8);
    }
    ASSERT_GT(population->resource_count, 0);
    const engine::Image frame = render("population_forest_sector");
    expect_probes(frame, empty,
                  {
                      {foot + glm::vec3(0.0f, 1.5f, 0.0f), render_test::Shows::DRAWN, "the trunk"},
                      {foot + glm::vec3(0.9f, 5.0f, 0.0f), render_test::Shows::DRAWN, "the crown"},
                      {foot + glm::vec3(0.0f, 8.5f, 0.0f), render_test::Shows::EMPTY, "the sky above it"},
                  });
}
