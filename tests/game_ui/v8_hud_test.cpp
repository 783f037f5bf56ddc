// The solo economy's HUD layer: the coin strip's figures, the radar's marks (icons within reach, hidden relics
// left out, the guardian, the Nexus divisions at the rim, the party, the heading), the boss panel and where the
// pieces sit in the safe area held both ways.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/scene_tree.h"
#include "engine/ui/label.h"
#include "game/core/v73_platform.h"
#include "game/items/economy.h"
#include "game/online/v33_social_standin.h"
#include "game/player/player.h"
#include "game/quests/v8_boss.h"
#include "game/scenery/v39_nexus.h"
#include "game/ui/ui.h"
#include "game/ui/v8_hud.h"
#include "tests/support/game_tree.h"

using engine::Variant;
using Mark = QNV8Radar::Mark;

namespace {

// Sets up a playing world with the player fixed at the origin, then changes world, party or
// economy state and reads what QNV8HUD makes of it. The strip, the boss panel and the layer's
// visibility follow a tree step, while the radar is asked to collect its marks directly. Radar
// positions are in its own 128 px square, with the player at (64, 64) and 0.8 px to a metre. Every
// test gets its figures and its emptied list of interactables from SetUp, so the counts of marks
// can be exact.
class V8Hud : public testing_env::PlayingWorldTest {
protected:
    QNUI* ui = nullptr;
    QNV8HUD* hud = nullptr;
    QNPlayer* player = nullptr;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PlayingWorldTest::SetUp());
        player = world->player.get();
        ASSERT_NE(player, nullptr);
        // With physics off the player stays where a test puts it, and distances on the radar hold
        // across steps.
        player->set_physics_process(false);
        player->set_global_position({0.0f, 0.0f, 0.0f});
        player->yaw = 0.0f;
        ui = tree.root()->add_new<QNUI>();
        game->paused = false;
        game->state["coins"] = 1234;
        QNEconomy::ensure(*game);
        // Written after ensure, so nothing that call fills in can replace the 7.
        game->state["v8"]["bullion"] = 7;
        tree.step(0.016);
        hud = dynamic_cast<QNV8HUD*>(ui->root->find_child("QNV8HUD", false));
        ASSERT_NE(hud, nullptr);
        // The world's own interactables would add icons and upset the exact counts below.
        world->interactables.clear();
    }

    // The zone owns the node and the list only refers to it. Use the returned reference before
    // interactables changes again, since a later push or clear can invalidate it.
    NodeEntry& entry(const std::string& type, const glm::vec3& at) {
        auto* node = world->zone->add_new<engine::Node3D>(type);
        node->set_position(at);
        world->interactables.push_back({engine::NodeRef<engine::Node3D>(node), Variant{{"type", type}}});
        return world->interactables.back();
    }
    // Collecting here makes the marks reflect the current state without a tree step. Repeated
    // calls do not pile up: one disc is still found after many of them.
    std::vector<Mark> marks(Mark::Kind kind) {
        hud->radar->collect();
        std::vector<Mark> out;
        std::ranges::copy_if(hud->radar->marks, std::back_inserter(out),
                             [kind](const Mark& m) { return m.kind == kind; });
        return out;
    }
    // The radar is 128 px square, so its centre is (64, 64).
    static float from_centre(const Mark& m) { return glm::length(m.at - glm::vec2(64.0f)); }
};

TEST_F(V8Hud, TheStripShowsTheCoinsAndTheSoloBullion) {
    tree.step(0.016);
    EXPECT_EQ(hud->strip->get_text(), "1234             7");
    // The new amount is written straight into the state and must reach the text at the next step,
    // with no event to announce it.
    game->state["v8"]["bullion"] = 8;
    tree.step(0.016);
    EXPECT_EQ(hud->strip->get_text(), "1234             8");
}

TEST_F(V8Hud, PressingTheStripOpensTheLegendaryAbilities) {
    hud->strip->press();
    EXPECT_EQ(ui->current_menu, "v8_abilities");
}

TEST_F(V8Hud, TheLayerShowsOnlyWhilePlaying) {
    tree.step(0.016);
    EXPECT_TRUE(hud->is_visible());
    game->paused = true;
    tree.step(0.016);
    EXPECT_FALSE(hud->is_visible());
    game->paused = false;
    // Paused is cleared first, so this time only the missing start can hide the layer.
    game->started = false;
    tree.step(0.016);
    EXPECT_FALSE(hud->is_visible());
}

TEST_F(V8Hud, TheRadarShowsTheIconsWithinReachAndSkipsHiddenRelics) {
    struct Case {
        const char* type;
        glm::vec3 at;
        bool hidden;
        bool drawn;
    };
    // At 0.8 px a metre, 60 m is 48 px and drawn, while 70 m is 56 px and left out, so the limit
    // lies between the two. Relics are told apart by the visibility of their node alone.
    const std::vector<Case> cases = {
        {"v8_shop", {60.0f, 0.0f, 0.0f}, false, true},      // 48 px
        {"v8_shop", {70.0f, 0.0f, 0.0f}, false, false},     // 56 px
        {"v8_relic", {10.0f, 0.0f, 0.0f}, true, false},     // a marker not shown
        {"v8_relic", {0.0f, 0.0f, 10.0f}, false, true},     // a marker shown
        {"mana_spring", {0.0f, 0.0f, -20.0f}, false, true}, // 16 px up
        {"resource", {5.0f, 0.0f, 0.0f}, false, false},     // not a radar type
    };
    for (const Case& c : cases) {
        world->interactables.clear();
        entry(c.type, c.at).node->set_visible(!c.hidden);
        const auto icons = marks(Mark::Kind::Icon);
        ASSERT_EQ(icons.size(), c.drawn ? 1u : 0u) << c.type << " at " << c.at.x << "," << c.at.z;
        if (c.drawn) {
            // World x runs right and world z runs down on the radar: the spring at z = -20 lands
            // at y = 64 - 16 = 48.
            EXPECT_NEAR(icons[0].at.x, 64.0f + 0.8f * c.at.x, 1e-3f);
            EXPECT_NEAR(icons[0].at.y, 64.0f + 0.8f * c.at.z, 1e-3f);
            EXPECT_FLOAT_EQ(icons[0].size, 14.0f);
        }
    }
    EXPECT_EQ(marks(Mark::Kind::Disc).size(), 1u);
    EXPECT_FLOAT_EQ(marks(Mark::Kind::Disc)[0].size, 62.0f);
}

TEST_F(V8Hud, TheRadarDrawsThePlayerAndItsHeading) {
    // A quarter turn points the heading along negative x, so the 13 px line ends at (51, 64).
    player->yaw = std::numbers::pi_v<float> / 2.0f;
    const auto lines = marks(Mark::Kind::Line);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NEAR(lines[0].to.x, 64.0f - 13.0f, 1e-3f);
    EXPECT_NEAR(lines[0].to.y, 64.0f, 1e-3f);
    const auto dots = marks(Mark::Kind::Dot);
    ASSERT_EQ(dots.size(), 1u);
    EXPECT_EQ(dots[0].color, engine::Color::hex("a5ffe0"));
}

TEST_F(V8Hud, InTheNexusTheDivisionsSitAtTheRimGreyWhileLocked) {
    world->map_key = "nexus";
    const QNV39Nexus::Division* north = QNV39Nexus::division(0);
    // Standing 100 m along positive z from the division puts it straight up on the radar. Its 80
    // px would leave the disc, so it is drawn at 54 px, at y = 10.
    player->set_global_position(north->center + glm::vec3(0.0f, 0.0f, 100.0f));
    auto dots = marks(Mark::Kind::Dot);
    ASSERT_EQ(dots.size(), 7u) << "six divisions and the player";
    // The division with index 0 comes first among the dots, which lets its place and colour be
    // checked without a search.
    const Mark& near = dots[0];
    EXPECT_NEAR(from_centre(near), 54.0f, 1e-3f) << "100 m is 80 px, pulled to the rim";
    EXPECT_NEAR(near.at.y, 64.0f - 54.0f, 1e-3f);
    EXPECT_EQ(near.color, engine::Color::hex(north->color)) << "the first era is always open";
    const auto locked =
        std::ranges::count_if(dots, [](const Mark& m) { return m.color == engine::Color::hex("697184"); });
    EXPECT_GE(locked, 1);
}

TEST_F(V8Hud, ThePartyShowsOnTheSameMapOnly) {
    auto* social = tree.find<V33Social>();
    auto* network = tree.find<V7Network>();
    ASSERT_NE(social, nullptr);
    ASSERT_NE(network, nullptr);
    // Member 5 is 10 m away on the same map and lands at x = 64 + 8 = 72. Member 6 has the same
    // position but another map and must not appear. Member 7 would be 160 px away and is pulled in
    // to 51 px, a little inside the rim used for the divisions.
    social->party = {5, 6, 7};
    network->players[5] = Variant{{"map", "world"}, {"position", Variant::array({10, 0, 0})}};
    network->players[6] = Variant{{"map", "nexus"}, {"position", Variant::array({10, 0, 0})}};
    network->players[7] = Variant{{"map", "world"}, {"position", Variant::array({0, 0, 200})}};
    auto dots = marks(Mark::Kind::Dot);
    // The player's own dot has another colour, so filtering by the party colour leaves the members
    // alone.
    std::erase_if(dots, [](const Mark& m) { return m.color != engine::Color::hex("80eada"); });
    ASSERT_EQ(dots.size(), 2u);
    EXPECT_NEAR(dots[0].at.x, 72.0f, 1e-3f);
    EXPECT_NEAR(from_centre(dots[1]), 51.0f, 1e-3f);
    social->party.clear();
    network->players.clear();
}

TEST_F(V8Hud, TheBossPanelNamesTheGuardianWithinItsRange) {
    // Kind and id are set before the guardian joins the zone, so they are already in place when
    // the node enters the tree.
    auto guardian = std::make_unique<QNV8Boss>();
    guardian->kind = "dragon";
    guardian->id = "v8_guard_4_0";
    guardian->set_position({20.0f, 0.0f, 0.0f});
    QNV8Boss* boss = world->zone->add(std::move(guardian));
    world->enemies.emplace_back(boss);
    tree.step(0.016);
    // One step has run by now; switching physics off keeps the guardian at 20 m for the distance
    // checks.
    boss->set_physics_process(false);
    boss->hp = 500.0;
    // With physics off the tree no longer drives the guardian, so this is called by hand after the
    // health changes, with zero seconds elapsed.
    boss->fire_step(0.0);
    tree.step(0.016);
    ASSERT_TRUE(hud->boss->is_visible());
    EXPECT_EQ(hud->boss_name->get_text(), "IGNAR • FAZA 2  •  500 / 900");
    EXPECT_DOUBLE_EQ(hud->boss_bar->get_value(), 500.0);
    EXPECT_EQ(marks(Mark::Kind::Icon).size(), 1u) << "the guardian on the radar";
    // From x = -15 to the guardian at x = 20 is 35 m, which is out of range, while the 20 m before
    // was within it.
    player->set_global_position({-15.0f, 0.0f, 0.0f});
    tree.step(0.016);
    EXPECT_FALSE(hud->boss->is_visible()) << "35 m away";
    boss->dead = true;
    // Moved back to 5 m, well within range, so that death is the one reason left for the panel to
    // be hidden.
    player->set_global_position({15.0f, 0.0f, 0.0f});
    tree.step(0.016);
    EXPECT_FALSE(hud->boss->is_visible()) << "dead";
}

TEST_F(V8Hud, ThePiecesSitInTheSafeAreaHeldEitherWay) {
    engine::SceneTree::Scope scope(tree);
    struct Case {
        const char* name;
        glm::ivec2 view;
        float radar_down, strip_down, boss_down;
    };
    for (const Case& c :
         std::vector<Case>{{"landscape", {1280, 720}, 115, 190, 120}, {"portrait", {720, 1280}, 330, 312, 325}}) {
        tree.set_view_size(c.view);
        auto* platform = tree.find<V73Platform>();
        // The safe area starts at (40, 24) and is 80 by 48 smaller than the view, which leaves 40
        // px free at each side and 24 px at the top and bottom.
        platform->facts = PlatformFacts{"android", true, true, {40, 24}, c.view - glm::ivec2(80, 48), {0, 0}};
        // The facts are replaced behind the interface's back, so it is told to lay itself out
        // again before the steps.
        ui->resize_view();
        tree.step(0.016);
        tree.step(0.016);
        const engine::Rect2 safe = ui->safe_rect();
        // Proves the inset has taken effect; with a safe area at zero, offsets from the screen's
        // edge would pass just as well.
        ASSERT_GT(safe.position.x, 0.0f) << c.name;
        const glm::vec2 right_top(safe.position.x + safe.size.x, safe.position.y);
        EXPECT_EQ(hud->radar->get_position(), glm::vec2(right_top.x - 150.0f, right_top.y + c.radar_down)) << c.name;
        EXPECT_EQ(hud->radar->get_size(), glm::vec2(128.0f)) << c.name;
        EXPECT_EQ(hud->strip->get_position(), glm::vec2(safe.position.x + 18.0f, safe.position.y + c.strip_down))
            << c.name;
        // Hangs from the bottom right corner of the safe area, so its distance from the top
        // changes with the view's height while the offsets stay the same.
        EXPECT_EQ(hud->power->get_position(), glm::vec2(right_top.x - 120.0f, safe.position.y + safe.size.y - 365.0f))
            << c.name;
        // Centred across the safe area for a panel width of 350, with half of the remaining width
        // on either side.
        EXPECT_EQ(hud->boss->get_position(),
                  glm::vec2(safe.position.x + (safe.size.x - 350.0f) / 2.0f, safe.position.y + c.boss_down))
            << c.name;
    }
}

} // namespace
