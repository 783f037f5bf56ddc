// The mentor chains and an expedition site as the client plays them: a tree with a display on the offscreen
// driver, the GL renderer drawing every frame, all the game's services and the client's main scene, driven a frame
// at a time on an injected clock. In the first era the interact key at the first mentor starts her chain, the HUD
// line and the waypoint follow it, and its three missions end in the Legendary boots. In the Medieval era Ivan's
// fortress stands on its court with walls, towers, keep and ramp; accepting at its character brings the boss and
// three guards, the hand-in after the boss pays once, and the explorer walks up the ramp onto the court.
#include <algorithm>
#include <cmath>
#include <string>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "game/core/localization.h"
#include "game/core/records.h"
#include "game/items/v15_equipment.h"
#include "game/player/player.h"
#include "game/quests/v15_quests.h"
#include "game/quests/v18_content.h"
#include "game/ui/ui.h"
#include "game/world/world.h"
#include "tests/support/input_events.h"
#include "tests/support/main_scene_run.h"
#include "tests/support/render_harness.h"

namespace {

using engine::Variant;

constexpr int WIDTH = 160;
constexpr int HEIGHT = 120;

class MissionSitesRun : public testing_env::MainSceneRun {
protected:
    void SetUp() override { open_client("mission sites run", WIDTH, HEIGHT); }
    QNUI* ui() const { return dynamic_cast<QNUI*>(game->ui.get()); }
    void press(int32_t key) {
        tree->push_input(testing_env::key(key, true));
        frame();
        tree->push_input(testing_env::key(key, false));
        frame();
    }
    // Presses the open modal's button of that caption; false when there is none or it is disabled.
    bool click(const std::string& caption) {
        QNUI* shell = ui();
        engine::Button* b =
            shell->body ? engine::find_button_by_text(shell->body.get(), engine::find<Localization>()->t(caption))
                        : nullptr;
        if (b == nullptr || b->is_disabled()) {
            return false;
        }
        b->press();
        frames(2);
        return true;
    }
    // The node of the interactable of that type and id (the list itself moves as entries are added).
    engine::Node3D* node_of(const std::string& type, const Variant& id) const {
        for (const NodeEntry& e : world()->interactables) {
            if (engine::text_field(e.data, "type") == type && engine::field(e.data, "id") == id && e.node) {
                return e.node.get();
            }
        }
        return nullptr;
    }
    std::string text_of(const std::string& type, const Variant& id) const {
        for (const NodeEntry& e : world()->interactables) {
            if (engine::text_field(e.data, "type") == type && engine::field(e.data, "id") == id) {
                return engine::text_field(e.data, "text");
            }
        }
        return "";
    }
    // Stands beside the node and uses what is nearest; the nearest search runs every tenth of a second.
    void use(const engine::Node3D& node) {
        world()->player->set_global_position(node.global_position() + glm::vec3(1.0f, 0.3f, 0.0f));
        frames(20);
        press(engine::KEY_E);
    }
    void start_in(int era) {
        ASSERT_NE(world(), nullptr);
        ASSERT_TRUE(game->new_game());
        ui()->start_play();
        ASSERT_TRUE(finish_transfer());
        if (era != 0) {
            game->travel_requested.emit(era);
            ASSERT_TRUE(finish_transfer());
        }
        ASSERT_EQ(engine::int_field(game->state, "era", -1), era);
    }
    std::string objective() const { return engine::find<Localization>()->source_text(ui()->objective.get()); }
    void defeat(const std::string& id) { records::list_at(game->state, "dead").push_back(id); }
    // Heads the explorer for the point along the ground for up to the ticks given; true once within 0.3 m.
    bool walk_to(const glm::vec3& goal, int ticks) {
        QNPlayer* p = world()->player.get();
        for (int i = 0; i < ticks; ++i) {
            const glm::vec3 at = p->global_position();
            const glm::vec2 to(goal.x - at.x, goal.z - at.z);
            if (glm::length(to) < 0.3f) {
                p->touch_move = {0.0f, 0.0f};
                return true;
            }
            p->yaw = std::atan2(-to.x, -to.y);
            p->touch_move = {0.0f, -1.0f};
            frame();
        }
        p->touch_move = {0.0f, 0.0f};
        const glm::vec3 at = p->global_position();
        ADD_FAILURE() << "stuck at (" << at.x << ", " << at.y << ", " << at.z << ") on the way to (" << goal.x << ", "
                      << goal.z << ")";
        return false;
    }
};

TEST_F(MissionSitesRun, TheFirstMentorsChainRunsItsThreeMissionsToTheLegendaryBoots) {
    ASSERT_NO_FATAL_FAILURE(start_in(0));
    engine::Node3D* mentor = node_of("v15_mentor", 0);
    ASSERT_NE(mentor, nullptr) << "the era load placed Ayla";
    EXPECT_EQ(mentor->name, "LegacyMentor_0");
    use(*mentor);
    ASSERT_EQ(ui()->current_menu, "legacy_quest");
    ASSERT_TRUE(click("ACCEPTĂ MISIUNILE"));
    EXPECT_EQ(QNV15Quests::step(*game, 0), 0);
    EXPECT_EQ(engine::int_field(game->state, "v15_tracking"), 0);
    ui()->clear_modal();
    frames(30);
    keep_frame("mission_sites_run_mentor");
    EXPECT_EQ(objective(), QNV15Quests::text(*game, 0));
    EXPECT_EQ(objective().rfind("1/3 • Provizii: adu 6 ", 0), 0u) << objective();
    QNWorld* w = world();
    ASSERT_TRUE(w->marker);
    EXPECT_TRUE(w->marker->is_visible());
    const glm::vec3 ayla = mentor->global_position();
    EXPECT_LT(glm::distance(glm::vec2(w->marker->global_position().x, w->marker->global_position().z),
                            glm::vec2(ayla.x, ayla.z)),
              18.0f)
        << "the waypoint stands over the mentor's grid point";

    // First mission: six fibres handed in.
    game->add_item("fiber", 7);
    use(*mentor);
    ASSERT_TRUE(click("PREDARE / ÎNCHEIE MISIUNEA"));
    EXPECT_EQ(QNV15Quests::step(*game, 0), 1);
    EXPECT_EQ(records::held(game->state, "fiber"), 1);
    ui()->clear_modal();
    // Second mission: the chronicle at its shrine.
    engine::Node3D* shrine = node_of("v15_chronicle", 0);
    ASSERT_NE(shrine, nullptr);
    use(*shrine);
    EXPECT_TRUE(engine::bool_field(QNV15Quests::state_of(*game, 0), "relic"));
    use(*mentor);
    ASSERT_TRUE(click("PREDARE / ÎNCHEIE MISIUNEA"));
    EXPECT_EQ(QNV15Quests::step(*game, 0), 2);
    ui()->clear_modal();
    // Third mission: the two renegades by the shrine.
    for (int j = 0; j < 2; ++j) {
        ASSERT_TRUE(w->spawn_registry.contains(QNV15Quests::guard_id(0, j))) << j;
        defeat(QNV15Quests::guard_id(0, j));
    }
    use(*mentor);
    ASSERT_TRUE(click("PREDARE / ÎNCHEIE MISIUNEA"));
    EXPECT_EQ(QNV15Quests::step(*game, 0), 3);
    const std::string boots = QNV15Equipment::item_id(0, "boots", "Legendary");
    EXPECT_EQ(engine::int_field(engine::field(game->state, "v15_gear"), boots, -1), 0);
    EXPECT_NE(
        std::find(said.begin(), said.end(), "LEGENDARY • " + engine::text_field(QNV15Equipment::row(boots), "name")),
        said.end());
    EXPECT_EQ(engine::int_field(game->state, "v15_tracking"), -1);
    EXPECT_NE(engine::find_button_by_text(ui()->body.get(), engine::find<Localization>()->t("VEZI ECHIPAMENTUL")),
              nullptr);
}

TEST_F(MissionSitesRun, IvansFortressStandsOnItsCourtPaysOnceAndItsRampLeadsUp) {
    ASSERT_NO_FATAL_FAILURE(start_in(1));
    QNWorld* w = world();
    engine::Node* node = w->zone->find_child("V18_ivan", false);
    auto* fortress = dynamic_cast<engine::Node3D*>(node);
    ASSERT_NE(fortress, nullptr);
    const glm::vec3 court = fortress->global_position();
    EXPECT_GE(court.y, 10.3f) << "the court is levelled at 10 m under the later terms";
    EXPECT_LT(court.y, 12.5f);
    EXPECT_NE(fortress->find_child("ExplorableKeep"), nullptr);
    EXPECT_NE(fortress->find_child("V17AccessibleStairs"), nullptr);
    EXPECT_GE(fortress->get_child_count(), 12u) << "floor, walls, towers, keep, ramp and title";

    engine::Node3D* mihail = node_of("v18_quest", "ivan");
    ASSERT_NE(mihail, nullptr);
    EXPECT_EQ(text_of("v18_quest", "ivan"), "FORTĂREAȚA ROȘIE • Ivan");
    use(*mihail);
    ASSERT_EQ(ui()->current_menu, "v18_quest");
    ASSERT_TRUE(click("ACCEPTĂ MISIUNEA"));
    EXPECT_TRUE(w->spawn_registry.contains("v18_boss_ivan"));
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(w->spawn_registry.contains("v18_ivan_guard_" + std::to_string(i))) << i;
    }
    EXPECT_NE(w->zone->find_child("Creature_v18_boss_ivan", false), nullptr);
    EXPECT_FALSE(click("PREDARE ȘI RECOMPENSĂ")) << "the boss still stands";
    ui()->clear_modal();
    keep_frame("mission_sites_run_fortress");

    defeat("v18_boss_ivan");
    const int64_t coins = engine::int_field(game->state, "coins");
    const int64_t xp = engine::int_field(game->state, "xp");
    use(*mihail);
    ASSERT_TRUE(click("PREDARE ȘI RECOMPENSĂ"));
    EXPECT_EQ(engine::int_field(game->state, "coins"), coins + 350);
    EXPECT_EQ(engine::int_field(game->state, "xp"), xp + 260);
    const std::string helmet = QNV15Equipment::item_id(2, "helmet", "Legendary");
    EXPECT_EQ(engine::int_field(engine::field(game->state, "v15_gear"), helmet, -1), 0);
    EXPECT_NE(
        std::find(said.begin(), said.end(), "Misiune individuală încheiată • recompensă acordată o singură dată."),
        said.end());
    EXPECT_FALSE(QNV18Content::claim(*game, "ivan")) << "paid once";
    EXPECT_EQ(engine::int_field(game->state, "coins"), coins + 350);
    ui()->clear_modal();

    // The guards are taken away so that nothing strikes the explorer on the walk. From the ramp's foot, 30 m
    // before the court, up through the entrance onto the court.
    for (engine::NodeRef<engine::Node>& enemy : w->enemies) {
        if (engine::Node* creature = enemy.get()) {
            creature->queue_free();
        }
    }
    const glm::vec3 foot = court + glm::vec3(0.0f, 0.0f, 30.0f);
    w->player->set_global_position({foot.x, court.y + 1.0f, foot.z + 2.0f});
    frames(30);
    EXPECT_TRUE(walk_to(court + glm::vec3(0.0f, 0.0f, 24.0f), 900)) << "to the ramp";
    EXPECT_TRUE(walk_to(court + glm::vec3(0.0f, 0.0f, 10.0f), 900)) << "up the ramp and through the gate";
    frames(30);
    const glm::vec3 at = w->player->global_position();
    EXPECT_NEAR(at.y, court.y, 1.2f) << "on the court";
    EXPECT_LT(std::abs(at.z - (court.z + 10.0f)), 1.0f);
}

} // namespace
