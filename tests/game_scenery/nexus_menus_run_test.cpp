// The Nexus menus and a private run's arena as the client draws them, on the offscreen driver with an injected
// clock: a new game walks back to the Nexus, the objective line shows, E at a division's panel opens its menu, the
// shared map modal shows its minimap, and an era-0 run's arena stands with its floor, walls, pillars, return rift
// and guards while the boss stays hidden.
#include <string>

#include <gtest/gtest.h>

#include "engine/core/json.h"
#include "engine/scene3d/label_3d.h"
#include "engine/ui/box_container.h"
#include "game/core/localization.h"
#include "game/core/v32_profile.h"
#include "game/online/v9_world.h"
#include "game/player/player.h"
#include "game/quests/v43_mission.h"
#include "game/quests/v43_missions.h"
#include "game/scenery/v39_hud.h"
#include "game/scenery/v39_nexus.h"
#include "game/ui/ui.h"
#include "game/world/world.h"
#include "tests/support/main_scene_run.h"
#include "tests/support/render_harness.h"

namespace {

constexpr int WIDTH = 640;
constexpr int HEIGHT = 480;

class NexusMenusRun : public testing_env::MainSceneRun {
protected:
    void SetUp() override { open_client("nexus menus run", WIDTH, HEIGHT); }
    QNUI* ui() const { return dynamic_cast<QNUI*>(game->ui.get()); }
    // The first match in the world's list wins. An entry with no "era" field reads as -1, so it
    // can't pass for era 0. The pointer leads into the list itself, so it must not be used after
    // another load rebuilds that list.
    const NodeEntry* entry(const std::string& type, int64_t era) const {
        for (const NodeEntry& e : world()->interactables) {
            if (engine::text_field(e.data, "type") == type && engine::int_field(e.data, "era", -1) == era) {
                return &e;
            }
        }
        return nullptr;
    }
    // A node that is no Label3D gives an empty string, so a caller may pass every child it meets
    // without checking its type first.
    std::string label_text(engine::Node* node) const {
        auto* label = dynamic_cast<engine::Label3D*>(node);
        return label != nullptr ? engine::find<Localization>()->source_text(label) : "";
    }
};

TEST_F(NexusMenusRun, FromTheTitleTheNexusMenusAndTheMapOpen) {
    ASSERT_NE(world(), nullptr);
    ASSERT_TRUE(game->new_game());
    ui()->start_play();
    ASSERT_TRUE(finish_transfer());
    // The new game's own transfer has to finish before the way back is asked for, and that second
    // transfer before `w` is taken and its map checked.
    QNV32Profile::return_to_nexus(*game);
    ASSERT_TRUE(finish_transfer());
    QNWorld* w = world();
    ASSERT_EQ(w->map_key, "nexus");
    frames(5);
    // rfind with position 0 looks at the start alone, so 0 means the line begins with this text
    // and whatever follows it is free.
    EXPECT_EQ(ui()->resolve_objective().rfind("TEMPORAL NEXUS • SAFE ZONE\n", 0), 0u);

    const NodeEntry* panel = entry("v39_terminal", 0);
    ASSERT_NE(panel, nullptr);
    glm::vec3 before = panel->node->global_position();
    // The height is set before the direction is worked out, so the panel's own height has no part
    // in it. The player then stands 1.5 from that lowered point, on the line to the division's
    // centre.
    before.y = 0.3f;
    w->player->set_global_position(before + glm::normalize(QNV39Nexus::division(0)->center - before) * 1.5f);
    // The nearest entry is not looked for at the moment of the move, so frames must pass before
    // interact() can find the panel.
    frames(10);
    EXPECT_EQ(ui()->resolve_objective().rfind("NEXUS JURASIC • SAFE ZONE", 0), 0u);
    w->interact();
    EXPECT_EQ(ui()->current_menu, "v39_hub")
        << engine::canonical_json(w->nearest) << " at " << w->player->global_position().x << " "
        << w->player->global_position().z << " panel " << panel->node->global_position().x << " "
        << panel->node->global_position().y << " " << panel->node->global_position().z;
    EXPECT_NE(entry("v43_rift", 0), nullptr);

    QNV39HUD::map_menu();
    // At 60 frames a second these 30 frames are the half second in which the map has to fill its
    // marks.
    frames(30);
    EXPECT_EQ(ui()->current_menu, "v39_map");
    auto* map = dynamic_cast<QNV39Map*>(ui()->body->find_child("V39Map"));
    ASSERT_NE(map, nullptr);
    EXPECT_FALSE(map->marks.empty()) << "drawn within its first half second";
    keep_frame("nexus_map_modal");
}

TEST_F(NexusMenusRun, AnEraZeroRunsArenaStandsWithItsGuardsAndNoBossYet) {
    ASSERT_NE(world(), nullptr);
    ASSERT_TRUE(game->new_game());
    ui()->start_play();
    ASSERT_TRUE(finish_transfer());
    // The mission goes into the state before the travel is requested, so the load for era 0 ends
    // on the "mission" map.
    QNV43Mission::enter(game->state, 0, glm::dvec3(0.0));
    game->travel_requested.emit(0);
    ASSERT_TRUE(finish_transfer());
    QNWorld* w = world();
    ASSERT_EQ(w->map_key, "mission");
    engine::Node* arena = w->zone->find_child("PrivateMission");
    ASSERT_NE(arena, nullptr);
    auto* rift = arena->find_child("V43ReturnRift");
    ASSERT_NE(rift, nullptr);
    bool labelled = false;
    // One child with this text is enough, whatever its place among the rift's children.
    for (const auto& child : rift->get_children()) {
        labelled = labelled || label_text(child.get()) == "RETURN TO ONLINE HOUSE";
    }
    EXPECT_TRUE(labelled);

    auto* ledger = tree->find<V9World>();
    // The ledger's profile is given the mission by hand, and render() is then called directly. The
    // five actors expected are the guards "0" to "3" and "boss".
    ledger->profile["v43_mission"] = game->state["v43_mission"];
    auto& missions = tree->service<V43Missions>();
    missions.render();
    ASSERT_EQ(missions.actors.size(), 5u);
    for (const char* id : {"0", "1", "2", "3"}) {
        engine::Node3D* guard = missions.actors[id].node.get();
        ASSERT_NE(guard, nullptr) << id;
        EXPECT_TRUE(guard->is_visible()) << id;
        EXPECT_EQ(dynamic_cast<engine::Label3D*>(missions.actors[id].label.get())->text, "Paznic al Faliei • 85 / 85");
    }
    // The boss is already among the five actors, so what is checked is that it is hidden, not that
    // it is absent.
    EXPECT_FALSE(missions.actors["boss"].node->is_visible());
    w->player->set_global_position(glm::vec3(QNV43Mission::SPAWN));
    // Yaw 0 looks towards -z, which sets the view of the kept frame.
    w->player->yaw = 0.0f;
    frames(30);
    keep_frame("private_mission_arena");
}

} // namespace
