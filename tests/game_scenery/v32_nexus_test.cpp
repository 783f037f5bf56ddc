// The Nexus hub's centre: the spawn ring, the portals at the division gates and their signs, the stations, the
// quest giver, the load steps and a cancelled ticket, the timed refresh, and the menus the hub opens.
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>
#include <gtest/gtest.h>

#include "addons/network/v7_network.h"
#include "engine/core/task.h"
#include "engine/scene3d/label_3d.h"
#include "engine/scene3d/world_environment.h"
#include "game/courses/v51_activities_standin.h"
#include "game/creatures/v35_population.h"
#include "game/online/v18_online_ui_standin.h"
#include "game/online/v33_hud_standin.h"
#include "game/online/v37_hud_standin.h"
#include "game/player/player.h"
#include "game/quests/v32_quest_objects.h"
#include "game/scenery/v32_nexus.h"
#include "game/scenery/v32_nexus_hooks_standin.h"
#include "game/scenery/v39_hud.h"
#include "game/world/v47_rifts.h"
#include "game/world/world.h"
#include "tests/support/game_tree.h"

using engine::Variant;

namespace {

// Passes the coroutine's return value out through a reference. The optional stays empty until the
// build has returned, and that is how the frame loop knows whether to go on.
engine::Task<void> run_build(QNWorld& w, int64_t ticket, std::optional<bool>& result) {
    result = co_await QNV32Nexus::build(w, ticket);
}

void expect_near(const glm::vec3& got, const glm::vec3& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-3) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3) << what;
    EXPECT_NEAR(got.z, want.z, 1e-3) << what;
}

class NexusHub : public testing_env::GameTreeTest {
protected:
    QNWorld* world = nullptr;
    // Shared with the world's environment node, so a test can read the fog and sky colours that
    // the build wrote.
    std::shared_ptr<engine::Environment> env = std::make_shared<engine::Environment>();

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GameTreeTest::SetUp());
        world = testing_env::add_idle_world(tree);
        world->zone->queue_free();
        // The hub starts without a player, and its signs are not refreshed until add_player has
        // set one.
        world->player.reset();
        world->zone.reset(world->add_new<engine::Node3D>("Zone"));
        auto* we = world->add_new<engine::WorldEnvironment>();
        we->environment = env;
        world->environment.reset(we);
        world->interactables.clear();
        // The list of hook calls is shared by all tests in the process, so it is emptied for each
        // one.
        QNV32NexusHooks::calls.clear();
        game->state = Variant::object();
    }

    // Steps the tree until the build returns, for at most 40 frames. An unfinished build gives an
    // empty optional, which equals neither true nor false, so it is not mistaken for a success or
    // for a cancelled build. The callback runs ahead of each step and lets a test change state in
    // the middle of a load.
    std::optional<bool> build(int64_t ticket = 0, const std::function<void()>& before_frame = {}) {
        std::optional<bool> result;
        engine::spawn(tree, world, run_build(*world, ticket, result));
        for (int frame = 0; frame < 40 && !result; ++frame) {
            if (before_frame) {
                before_frame();
            }
            tree.step(1.0 / 60.0);
        }
        return result;
    }

    QNV32Nexus* hub() const { return dynamic_cast<QNV32Nexus*>(world->zone->find_child("TemporalNexus")); }

    QNPlayer* add_player(const glm::vec3& at) {
        auto* player = world->zone->add_new<QNPlayer>();
        world->player.reset(player);
        player->set_position(at);
        return player;
    }

    // The pointers lead into the world's own list, so they should be used before anything adds or
    // removes entries.
    std::vector<const NodeEntry*> entries(const std::string& type) const {
        std::vector<const NodeEntry*> found;
        for (const NodeEntry& e : world->interactables) {
            if (engine::text_field(e.data, "type") == type) {
                found.push_back(&e);
            }
        }
        return found;
    }

    std::string sign(size_t row) const { return hub()->signs.at(row).label->text; }
};

// A slot is wrapped into 0 to 99 and split into a ring (slot / 25) and a place on it (slot % 25).
// The radius is 22 + 3 per ring, and each ring is turned 0.1 rad further than the last. Slot -1
// becomes 99, which is ring 3 and place 24: radius 31 and angle 24 * a1 + 0.3. Negative slots need
// a real wrap, because the % operator alone would keep the sign.
TEST(NexusSpawn, SlotsWrapIntoFourRingsOfTwentyFive) {
    const float a25 = 0.10f;
    const float a1 = 2.0f * 3.14159265f / 25.0f;
    struct Case {
        int64_t slot;
        glm::vec3 want;
    };
    const Case cases[] = {
        {0, {0.0f, 0.32f, 22.0f}},
        {100, {0.0f, 0.32f, 22.0f}},
        {1, {std::sin(a1) * 22.0f, 0.32f, std::cos(a1) * 22.0f}},
        {25, {std::sin(a25) * 25.0f, 0.32f, std::cos(a25) * 25.0f}},
        {-1, {std::sin(24 * a1 + 0.3f) * 31.0f, 0.32f, std::cos(24 * a1 + 0.3f) * 31.0f}},
        {-100, {0.0f, 0.32f, 22.0f}},
    };
    for (const Case& c : cases) {
        expect_near(QNV32Nexus::spawn(c.slot), c.want, "slot " + std::to_string(c.slot));
    }
}

TEST_F(NexusHub, BuildsSevenPortalsAtTheGatesAndEightStationsAroundTheHeart) {
    ASSERT_EQ(build(), true);
    ASSERT_NE(hub(), nullptr);

    const auto portals = entries("v32_portal");
    ASSERT_EQ(portals.size(), 7u);
    for (size_t i = 0; i < portals.size(); ++i) {
        // Entries are matched with the PORTALS table by position, so the build has to register
        // them in table order.
        EXPECT_EQ(engine::int_field(portals[i]->data, "era"), QNV32Nexus::PORTALS[i].era);
        EXPECT_EQ(engine::text_field(portals[i]->data, "text"), "PORTAL • " + std::string(QNV32Nexus::PORTALS[i].name));
    }
    // Era 0's gate faces the centre at z = -74; its use point stands 3 m before it on the Nexus side.
    expect_near(portals[0]->node->global_position(), {0.0f, 0.37f, -71.0f}, "Jurassic portal");
    expect_near(portals[6]->node->global_position(), {59.0f, 0.2f, 0.0f}, "arenas portal");
    // Ancient (north-west): 3 m from its gate towards the centre, i.e. 71 m from the centre.
    const glm::vec3 ancient = portals[1]->node->global_position();
    // The gate is 74 m out, and 74 - 3 = 71. The two signs below then fix the quarter, with north
    // at negative z and west at negative x.
    EXPECT_NEAR(glm::length(glm::vec2(ancient.x, ancient.z)), 71.0f, 1e-3);
    EXPECT_LT(ancient.x, 0.0f);
    EXPECT_LT(ancient.z, 0.0f);

    const auto stations = entries("v32_service");
    ASSERT_EQ(stations.size(), 8u);
    for (size_t i = 0; i < stations.size(); ++i) {
        EXPECT_EQ(engine::int_field(stations[i]->data, "service"), static_cast<int64_t>(i));
        EXPECT_EQ(engine::text_field(stations[i]->data, "text"), QNV32Nexus::STATIONS[i]);
        // The attendant stands 2.5 m inside the open front of a station 49 m out.
        const glm::vec3 at = stations[i]->node->global_position();
        EXPECT_NEAR(glm::length(glm::vec2(at.x, at.z)), 46.5f, 1e-3) << i;
        // Eight stations stand an eighth of a turn apart, all shifted by 0.25 rad.
        const float a = static_cast<float>(i) * 3.14159265f / 4.0f + 0.25f;
        // The angle is measured from +z towards +x, and atan2 returns it between -pi and pi, so
        // the expected one is folded into the same range. Station 5 is at 4.177 rad, which becomes
        // -2.106.
        EXPECT_NEAR(std::atan2(at.x, at.z), std::remainder(a, 2.0f * 3.14159265f), 1e-3) << i;
    }
    EXPECT_NE(world->zone->find_child("PARTY_FRIENDS"), nullptr) << "' / ' becomes '_' in the name";
    EXPECT_EQ(hub()->details.size(), 8u);
    EXPECT_EQ(hub()->rings.size(), 3u);

    EXPECT_EQ(entries("v32_nexus_quest").size(), 2u) << "Lyra and the hidden hand-in object";
    const auto crystal = entries("v32_nexus_object");
    ASSERT_EQ(crystal.size(), 1u);
    expect_near(crystal[0]->node->global_position(), QNV32Nexus::CRYSTAL_AT, "crystal");

    // Comparing whole lists checks that the hooks ran in the set order, with none left out or
    // repeated.
    EXPECT_EQ(QNV32NexusHooks::calls, QNV32NexusHooks::ORDER);
    const auto* townspeople =
        dynamic_cast<const QNV35Population*>(world->zone->find_child(QNV35Population::NODE_NAME, false));
    ASSERT_NE(townspeople, nullptr) << "the ambient hook peoples the hub";
    EXPECT_TRUE(townspeople->nexus);
    EXPECT_EQ(townspeople->descriptors.size(), 6u);
    EXPECT_EQ(world->zone->get_meta("safe_zone"), Variant(true));
    EXPECT_EQ(world->zone->get_meta("persistent_map_id"), Variant("temporal_nexus"));
    EXPECT_NEAR(env->fog_density, 0.0006f, 1e-7);
    EXPECT_EQ(env->sky_top_color, engine::Color::hex("252c60"));
    EXPECT_EQ(env->sky_horizon_color, engine::Color::hex("8c9dcc"));
}

// The hub as a player meets it: beside the contracts giver, the step brings the townspeople in and the giver
// carries its label and talk entry.
TEST_F(NexusHub, ThePlayersStepBringsTheTownspeopleNear) {
    // Needs a started game on the nexus map as well as a player in the tree.
    ASSERT_EQ(build(), true);
    game->started = true;
    world->map_key = "nexus";
    QNPlayer* player = add_player({50.0f, 0.2f, 20.0f});
    // Keeps the player's own physics from moving it away from the giver during the two seconds
    // stepped below.
    player->set_physics_process(false);
    for (int frame = 0; frame < 120; ++frame) {
        tree.step(1.0 / 60.0);
    }
    const auto* townspeople =
        dynamic_cast<const QNV35Population*>(world->zone->find_child(QNV35Population::NODE_NAME, false));
    ASSERT_NE(townspeople, nullptr);
    EXPECT_TRUE(townspeople->active.contains(4)) << "the contracts giver 3 m away";
    const auto talk = entries("v35_npc");
    ASSERT_FALSE(talk.empty());
    EXPECT_EQ(engine::text_field(talk[0]->data, "role"), "quest");
    EXPECT_NE(talk[0]->node->find_child_of_type<engine::Label3D>(false), nullptr);
}

TEST_F(NexusHub, WayfindingEnlargesTheHubsLabelsAndAddsTheCoopPortals) {
    ASSERT_EQ(build(), true);
    const engine::Label3D* portal_sign = hub()->signs.at(0).label.get();
    // The build has already enlarged this label, so the order of the build steps shows in the
    // sizes: 30 here against 21 for a label added later.
    EXPECT_EQ(portal_sign->font_size, 30);
    EXPECT_EQ(portal_sign->outline_size, 10);
    const auto* lyra =
        dynamic_cast<const engine::Label3D*>(hub()->find_child(std::string(QNV32Nexus::LYRA))->find_child("Label"));
    ASSERT_NE(lyra, nullptr);
    EXPECT_EQ(lyra->font_size, 21) << "Lyra is added after the wayfinding and keeps her size";
    const auto flood = entries("v52_flood");
    const auto prison = entries("v55_escape");
    ASSERT_EQ(flood.size(), 1u);
    ASSERT_EQ(prison.size(), 1u);
    expect_near(flood[0]->node->global_position(), {20.0f, 0.17f, 20.0f}, "Flooded City");
    expect_near(prison[0]->node->global_position(), {-20.0f, 0.17f, 20.0f}, "Temporal Prison");
    EXPECT_NE(hub()->find_child("V52Wayfinding"), nullptr);
}

TEST_F(NexusHub, EachPortalAndStationIsOneLoadStep) {
    // Seven portals and eight stations make the 15 labels, so nothing else in the build may report
    // a step of its own.
    ASSERT_EQ(build(), true);
    EXPECT_EQ(world->step_labels, std::vector<std::string>(15, "Preparing era content…"));
}

// The ticket matches the generation of a rift transition in progress. The callback ends that
// transition once three portals stand, and the build must notice it before placing a fourth. No
// stations, hooks, townspeople or safe zone mark may follow, since a half-built hub must not look
// finished.
TEST_F(NexusHub, ACancelledTicketStopsAtTheNextStep) {
    auto* rifts = tree.find<V47Rifts>();
    rifts->transition_in_progress = true;
    rifts->generation = 7;
    // The largest possible limit keeps the transition from timing out, so that only the callback
    // can end it.
    rifts->timeout_ms = std::numeric_limits<int64_t>::max();
    const auto result = build(7, [&] {
        // This needs a frame that ends with exactly three portals, and so relies on the build
        // spreading them over frames.
        if (entries("v32_portal").size() == 3) {
            rifts->transition_in_progress = false;
        }
    });
    EXPECT_EQ(result, false);
    EXPECT_EQ(entries("v32_portal").size(), 3u);
    EXPECT_TRUE(entries("v32_service").empty());
    EXPECT_TRUE(QNV32NexusHooks::calls.empty());
    EXPECT_EQ(world->zone->find_child(QNV35Population::NODE_NAME, false), nullptr);
    EXPECT_FALSE(world->zone->has_meta("safe_zone"));
}

// The save is an empty object, so no era has been discovered. Row 0 and the arenas in row 6 are
// open all the same, while rows 1 to 5 are closed.
TEST_F(NexusHub, SignsOfANewSaveOpenOnlyTheFirstEraAndTheArenas) {
    ASSERT_EQ(build(), true);
    EXPECT_EQ(sign(0), "JURASSIC") << "no refresh before the player exists";
    add_player(QNV32Nexus::spawn(0));
    hub()->refresh();
    EXPECT_EQ(sign(0), "JURASSIC\nNIVEL 1–4 • 0 JUCĂTORI\nDESCHIS");
    for (size_t row = 1; row < 6; ++row) {
        EXPECT_TRUE(sign(row).ends_with("\nNEDESCOPERIT")) << sign(row);
    }
    EXPECT_EQ(sign(6), "MULTIPLAYER ARENAS\nNIVEL 1–99 • 0 JUCĂTORI\nDESCHIS");
}

TEST_F(NexusHub, SignsCountPlayersInTheirEraOpenWorldAndOpenDiscoveredEras) {
    ASSERT_EQ(build(), true);
    add_player(QNV32Nexus::spawn(0));
    // These are era numbers and not sign rows: era 3 belongs to the second sign, so it is row 1
    // that opens.
    game->state["discovered_rifts"] = Variant::array({0, 3});
    auto& players = tree.find<V7Network>()->players;
    // Two players are in era 3's open world. The third row has that era too but is on the nexus
    // map and is not counted. The one without an era goes to era 0, and the one with era -1 must
    // not show up on the arenas sign.
    players[2] = Variant{{"map", "world"}, {"era", 3}};
    players[3] = Variant{{"map", "world"}, {"era", 3}};
    players[4] = Variant{{"map", "nexus"}, {"era", 3}};
    players[5] = Variant{{"map", "world"}};
    players[6] = Variant{{"map", "world"}, {"era", -1}};
    hub()->refresh();
    EXPECT_EQ(sign(0), "JURASSIC\nNIVEL 1–4 • 1 JUCĂTORI\nDESCHIS") << "a row without era counts as era 0";
    EXPECT_EQ(sign(1), "ANTICHITATE\nNIVEL 4–7 • 2 JUCĂTORI\nDESCHIS");
    EXPECT_EQ(sign(2), "MEDIEVAL\nNIVEL 7–10 • 0 JUCĂTORI\nNEDESCOPERIT");
    EXPECT_EQ(sign(6), "MULTIPLAYER ARENAS\nNIVEL 1–99 • 0 JUCĂTORI\nDESCHIS") << "no player's era is -1 world";
    players.clear();
}

TEST_F(NexusHub, TheFrameRefreshesEveryHalfSecondAndTurnsTheRings) {
    ASSERT_EQ(build(), true);
    add_player(QNV32Nexus::spawn(0));
    hub()->refresh();
    const float turn = hub()->rings[0]->rotation().y;
    // The clock is set to a full period so that the frames below start from a known point,
    // whatever time the build used up.
    hub()->refresh_clock = QNV32Nexus::REFRESH_PERIOD;
    // Changed after the refresh above, so the sign keeps its old text until the timed refresh
    // reads the save again.
    game->state["discovered_rifts"] = Variant::array({0, 3});
    for (int frame = 0; frame < 20; ++frame) {
        tree.step(0.02);
    }
    EXPECT_TRUE(sign(1).ends_with("NEDESCOPERIT")) << "0.4 s: not yet";
    for (int frame = 0; frame < 6; ++frame) {
        tree.step(0.02);
    }
    EXPECT_TRUE(sign(1).ends_with("DESCHIS")) << sign(1);
    // 26 frames of 0.02 s make 0.52 s, and the ring turns at 0.13 rad per second, so about 0.068
    // rad is expected.
    EXPECT_NEAR(hub()->rings[0]->rotation().y - turn, 0.13f * 0.52f, 1e-3);
}

TEST_F(NexusHub, StationDetailsShowByDistanceAndPerformanceProfile) {
    ASSERT_EQ(build(), true);
    QNPlayer* player = add_player({0.0f, 0.32f, 0.0f});
    hub()->refresh();
    for (const auto& d : hub()->details) {
        EXPECT_TRUE(d.group->is_visible()) << "every station is 49 m out, within 63 m";
    }
    // From 200 m out even the nearest station is at least 151 m away, well past the 63 m limit.
    player->set_position({0.0f, 0.32f, -200.0f});
    hub()->refresh();
    for (const auto& d : hub()->details) {
        EXPECT_FALSE(d.group->is_visible());
    }
}

TEST(NexusMenus, PortalsOpenTheArenasOrTheirDivisionMenu) {
    // The counter is shared and keeps growing across tests, so only the difference is checked. Of
    // the three calls, only -1 may add to it.
    const int arenas = QNV18OnlineUI::arenas_opened;
    QNV32Nexus::portal_menu(-1);
    QNV32Nexus::portal_menu(3);
    QNV32Nexus::portal_menu(7);
    EXPECT_EQ(QNV18OnlineUI::arenas_opened, arenas + 1) << "a division's portal opens its menu instead";
}

TEST(NexusMenus, EachStationOpensItsService) {
    struct Case {
        int64_t index;
        // A function rather than a value, because the record has to be read after the station was
        // opened.
        std::function<std::string()> seen;
        std::string want;
    };
    // Takes the latest call and empties the list, so a later check cannot pass on an old entry.
    // With no call recorded it gives an empty string, which matches none of the expected names.
    auto last = [](std::vector<std::string>& calls) {
        std::string got = calls.empty() ? "" : calls.back();
        calls.clear();
        return got;
    };
    const Case cases[] = {
        {4, [&] { return last(QNV33HUD::calls); }, "menu"},
        {5, [&] { return last(QNV37HUD::calls); }, "guild"},
        {6, [&] { return last(QNV51Activities::calls); }, "menu:training"},
    };
    for (const Case& c : cases) {
        QNV32Nexus::service(c.index);
        EXPECT_EQ(c.seen(), c.want) << c.index;
    }
    const int arenas = QNV18OnlineUI::arenas_opened;
    QNV32Nexus::service(7);
    // The stations are numbered 0 to 7, so 8 and -1 lie just outside and must open nothing; the
    // single count comes from station 7.
    QNV32Nexus::service(8);
    QNV32Nexus::service(-1);
    EXPECT_EQ(QNV18OnlineUI::arenas_opened, arenas + 1);
}

} // namespace
