// The world map view drawn by the GL back end on the offscreen driver: the dark unexplored cells, an explored
// cell's colour by its height, the player's dot and heading line, and a crossed rift, kept as artefacts.
#include <string>

#include <gtest/gtest.h>

#include "engine/core/scene_tree.h"
#include "game/core/game.h"
#include "game/player/player.h"
#include "game/quests/map_fog.h"
#include "game/ui/map_view.h"
#include "game/world/terrain.h"
#include "game/world/terrain_state.h"
#include "game/world/waters.h"
#include "game/world/world.h"
#include "tests/support/render_world.h"

namespace {

using engine::Color;
using render_test::color_near;

// Where the player stands: inside the part of the view (its least size is larger than the window) that shows.
constexpr glm::vec3 ME{-100.0f, 0.0f, -100.0f};

class MapViewRender : public render_test::ZoneRender {
protected:
    QNMapView* view = nullptr;
    QNPlayer* player = nullptr;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ZoneRender::SetUp());
        if (IsSkipped()) {
            return;
        }
        game->started = true;
        game->state["era"] = 0;
        player = zone->add_new<QNPlayer>();
        player->set_physics_process(false);
        player->set_global_position(ME);
        player->yaw = 0.0f;
        world->player = player;
    }
    void open() {
        view = tree->root()->add_new<QNMapView>();
        view->set_position({0.0f, 0.0f});
        tree->step(0.0);
    }
    static Color at(const engine::Image& f, glm::vec2 p) {
        return f.pixel(static_cast<int>(p.x), static_cast<int>(p.y));
    }
    glm::vec2 point(const glm::vec3& p) const { return QNMapView::map_point(p, view->get_size()); }
};

TEST_F(MapViewRender, ANewEraIsDarkWithThePlayerHisHeadingAndACrossedRift) {
    game->state["v151_rifts"] = engine::Variant{
        {"0", engine::Variant::array(
                  {engine::Variant{{"position", engine::Variant::array({-200, 2, -150})}, {"label", "JURASSIC"}}})}};
    open();
    const engine::Image f = render("map_view_new_era");
    EXPECT_TRUE(color_near(at(f, point({-300.0f, 0.0f, -300.0f})), QNMapView::UNEXPLORED, 3.0f));
    EXPECT_TRUE(color_near(at(f, point(ME)), Color::hex("a6ffe2"), 6.0f));
    EXPECT_TRUE(color_near(at(f, point(ME) + glm::vec2(0.0f, -20.0f)), Color::white(), 6.0f)) << "heading 0 points up";
    EXPECT_TRUE(color_near(at(f, point(ME) + glm::vec2(0.0f, 20.0f)), QNMapView::UNEXPLORED, 3.0f));
    EXPECT_TRUE(color_near(at(f, point({-200.0f, 2.0f, -150.0f})), Color::hex("68ffe0"), 6.0f));
}

TEST_F(MapViewRender, AnExploredCellTakesTheEraColourByItsHeight) {
    const glm::vec3 far{-250.0f, 0.0f, -200.0f};
    QNMapFog::reveal(game->state, far);
    open();
    const engine::Image f = render("map_view_explored");
    const int cell = QNMapView::cell_of(far);
    const double x = (cell % 85) * 8.0 - 336.0;
    const double z = (cell / 85) * 8.0 - 324.0;
    const double h = QNTerrain::height_at(tree->service<QNTerrainState>(), x, z);
    const double water = QNWaters::water_level(*tree, {x, 0.0, z});
    const Color want = QNMapView::cell_colour(0, h, water, {static_cast<float>(x), static_cast<float>(z)});
    EXPECT_TRUE(color_near(at(f, point({static_cast<float>(x), 0.0f, static_cast<float>(z)})), want, 4.0f));
}

} // namespace
