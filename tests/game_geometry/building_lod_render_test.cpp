// Building level of detail on screen (SDL's offscreen driver): a landmark seen from 150 m shows its coloured
// silhouette; walked up to 30 m, its details come back from the cache file and the picture matches the fully
// detailed building, and no frame on the way shows it half restored. The frames are kept as artefacts.
#include <cstdio>

#include "engine/packed/scene_loader.h"
#include "game/geometry/v53_building_lod.h"
#include "game/geometry/visual.h"
#include "game/player/player.h"
#include "tests/support/render_world.h"

using engine::Color;

namespace {

class BuildingLODRender : public render_test::ZoneRender {
protected:
    engine::Node3D* landmark = nullptr;
    QNV53BuildingLOD* lod = nullptr;
    const glm::vec3 site{0.0f, 0.0f, 0.0f};

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ZoneRender::SetUp());
        if (IsSkipped()) {
            return;
        }
        plain_backdrop(Color::hex("202830"), Color::hex("a0a0a0"));
        // The title zone's player goes with it: the test's own stands in the new zone, out of the picture.
        world->player = zone->add_new<QNPlayer>();
        world->player->set_process(false);
        world->player->set_physics_process(false);
        world->player->hide();
        camera->make_current();
        build_tower();
    }

    // A tower of storeys: large walls in two colours, and many small window frames that the silhouette leaves
    // out.
    void build_tower() {
        landmark = zone->add_new<engine::Node3D>("V29Louvre");
        landmark->set_position(site);
        const Color stone = Color::hex("c8b89a");
        const Color brick = Color::hex("9a3b2a");
        const Color frame = Color::hex("30302c");
        for (int storey = 0; storey < 6; ++storey) {
            const float y = 1.5f + 3.0f * static_cast<float>(storey);
            const Color wall = storey % 2 == 0 ? stone : brick;
            QNVisual::box(landmark, {0, y, 4}, {8, 3, 0.4f}, wall);
            QNVisual::box(landmark, {0, y, -4}, {8, 3, 0.4f}, wall);
            QNVisual::box(landmark, {4, y, 0}, {0.4f, 3, 8}, wall);
            QNVisual::box(landmark, {-4, y, 0}, {0.4f, 3, 8}, wall);
            for (int w = 0; w < 4; ++w) {
                QNVisual::box(landmark, {-3.0f + 2.0f * static_cast<float>(w), y, 4.25f}, {0.9f, 1.2f, 0.1f}, frame);
            }
        }
        QNVisual::box(landmark, {0, 18.2f, 0}, {8.4f, 0.4f, 8.4f}, brick);
    }

    // The camera and the player d metres in front of the tower's face, looking at its middle.
    void stand_at(float d) {
        const glm::vec3 eye = site + glm::vec3(0.0f, 9.0f, 4.0f + d);
        world->player->set_global_position(eye + glm::vec3(0.0f, -7.5f, 0.0f));
        camera->look_at_from_position(eye, site + glm::vec3(0.0f, 9.0f, 0.0f));
    }
    void frame() {
        tree->step(1.0 / 60.0);
        tree->service<engine::SceneLoader>().wait_for_worker();
    }
    int detail_pixels(const engine::Image& a, const engine::Image& b) { return changed(a, b); }
};

} // namespace

TEST_F(BuildingLODRender, TheSilhouetteFarAndTheFullBuildingNearWithNoHalfwayFrame) {
    stand_at(26.0f);
    const engine::Image full = render("building_lod_full_30m");
    stand_at(146.0f);
    const engine::Image full_far = render();

    lod = landmark->add_new<QNV53BuildingLOD>();
    std::optional<bool> done;
    engine::spawn(
        *tree, world,
        [](QNV53BuildingLOD* c, QNWorld* w, engine::Node3D* b, std::optional<bool>& out) -> engine::Task<void> {
            out = co_await c->setup(*w, *b);
        }(lod, world, landmark, done));
    for (int i = 0; i < 10 && !done; ++i) {
        frame();
    }
    ASSERT_EQ(done, std::optional<bool>(true));
    ASSERT_GT(lod->detail_count, 0);
    lod->refresh();
    ASSERT_FALSE(lod->near);
    ASSERT_TRUE(lod->silhouette && lod->silhouette->is_visible());
    const engine::Image far = render("building_lod_silhouette_150m");
    landmark->hide();
    const engine::Image empty_far = render();
    landmark->show();
    // Drawn, a solid block of the walls' colours where the full building stood.
    const int drawn = changed(far, empty_far);
    EXPECT_GT(drawn, 150) << "the silhouette shows";
    EXPECT_LT(changed(far, full_far), drawn / 3) << "and covers about what the building covered";

    // Walking in, one frame at a time, every frame whole: the silhouette, or the whole building.
    landmark->hide();
    stand_at(26.0f);
    const engine::Image empty_near = render();
    landmark->show();
    int halfway = 0;
    int frames = 0;
    for (float d = 146.0f; d >= 26.0f; d -= 8.0f) {
        stand_at(d);
        frame();
        const engine::Image shot = render();
        ++frames;
        size_t shown = 0;
        for (const auto& ref : lod->restored) {
            shown += ref && ref->is_visible() ? 1 : 0;
        }
        halfway += shown != 0 && shown != lod->restored.size() ? 1 : 0;
        halfway += shown != 0 && lod->silhouette->is_visible() ? 1 : 0;
    }
    for (int i = 0; i < 30 && lod->cursor < lod->detail_count; ++i) {
        frame();
        ++frames;
        halfway += lod->silhouette->is_visible() && lod->cursor == lod->detail_count ? 1 : 0;
    }
    frame();
    EXPECT_EQ(halfway, 0);
    ASSERT_EQ(lod->cursor, lod->detail_count);
    const engine::Image near = render("building_lod_restored_30m");
    const int building = changed(full, empty_near);
    ASSERT_GT(building, 1000);
    EXPECT_LT(changed(near, full), building / 50) << "the restored building matches the full one";
    std::printf("building lod render: %d details, %d frames walked and restored\n", lod->detail_count, frames);
}
