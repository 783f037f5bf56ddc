// The Nexus as the client loads it: a tree with a display on the offscreen driver, the GL renderer drawing every
// frame, all the game's services and the client's main scene, driven a frame at a time on an injected clock. A new
// game walks back to the Nexus; the hub stands with its seven portals, eight stations and six fenced divisions with
// their Online Houses, and frames from the spawn ring and before a gate are kept.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "game/core/localization.h"
#include "game/core/v32_profile.h"
#include "game/player/player.h"
#include "game/scenery/v32_nexus.h"
#include "game/scenery/v39_nexus.h"
#include "game/scenery/v39_world.h"
#include "game/ui/ui.h"
#include "game/world/world.h"
#include "tests/support/main_scene_run.h"
#include "tests/support/render_harness.h"

namespace {

constexpr int WIDTH = 320;
constexpr int HEIGHT = 240;

class NexusRun : public testing_env::MainSceneRun {
protected:
    void SetUp() override { open_client("nexus run", WIDTH, HEIGHT); }
    QNUI* ui() const { return dynamic_cast<QNUI*>(game->ui.get()); }
    size_t count(const std::string& type) const {
        size_t n = 0;
        for (const NodeEntry& e : world()->interactables) {
            n += engine::text_field(e.data, "type") == type;
        }
        return n;
    }
};

TEST_F(NexusRun, TheHubLoadsWithItsPortalsStationsAndFencedDivisions) {
    ASSERT_NE(world(), nullptr);
    ASSERT_TRUE(game->new_game());
    ui()->start_play();
    ASSERT_TRUE(finish_transfer());
    QNV32Profile::return_to_nexus(*game);
    ASSERT_TRUE(finish_transfer());
    QNWorld* w = world();
    ASSERT_EQ(w->map_key, "nexus");

    auto* hub = dynamic_cast<QNV32Nexus*>(w->zone->find_child("TemporalNexus"));
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(count("v32_portal"), 7u);
    EXPECT_EQ(count("v32_service"), 8u);
    auto* divisions = dynamic_cast<QNV39World*>(w->zone->find_child("V39DistributedNexus"));
    ASSERT_NE(divisions, nullptr);
    for (const auto& row : QNV39Nexus::HUBS) {
        const std::string era = std::to_string(row.era);
        engine::Node* root = divisions->find_child("V39Hub_" + era);
        ASSERT_NE(root, nullptr) << era;
        EXPECT_NE(root->find_child("V40Fence"), nullptr) << era;
        EXPECT_NE(root->find_child("OnlineHouse_" + era), nullptr) << era;
    }
    EXPECT_EQ(count("v44_house"), 6u);
    frames(40);
    const Localization* texts = engine::find<Localization>();
    EXPECT_EQ(texts->source_text(hub->signs.at(0).label.get()), "JURASSIC\nNIVEL 1–4 • 0 JUCĂTORI\nDESCHIS");
    EXPECT_TRUE(texts->source_text(hub->signs.at(1).label.get()).ends_with("NEDESCOPERIT"));
    keep_frame("nexus_run_ring");

    // Before the Jurassic gate, looking at it across the last metres of the plaza.
    const glm::vec3 at = QNV39Nexus::approach(0, 1);
    const glm::vec3 to_gate = QNV39Nexus::rift(0) - at;
    w->player->set_global_position(at);
    w->player->yaw = std::atan2(-to_gate.x, -to_gate.z);
    w->player->pitch = 0.08f;
    frames(20);
    keep_frame("nexus_run_gate");
    EXPECT_EQ(w->map_key, "nexus");
}

} // namespace
