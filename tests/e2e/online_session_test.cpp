// The real dedicated server and a headless game client with a world root on loopback: the client's online
// session sets the solo state aside, plays the server's copy on the Nexus once its scene is reported ready, and
// gives the solo state back when the player leaves, with only the progress this personal server confirmed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "addons/network/v7_network.h"
#include "engine/core/json.h"
#include "engine/core/scene_tree.h"
#include "game/core/game.h"
#include "game/core/v32_profile.h"
#include "game/online/online.h"
#include "game/online/v64_sessions.h"
#include "game/online/v9_world.h"
#include "game/player/player.h"
#include "game/ui/ui.h"
#include "game/world/world.h"
#include "tests/e2e/local_server.h"
#include "tests/support/event_journal.h"
#include "tests/support/game_tree.h"

using engine::Variant;

namespace {

using OnlineSession = testing_env::LocalServerTest;

TEST_F(OnlineSession, TheSoloStateComesBackWithOnlyTheConfirmedProgressAfterPlayingOnline) {
    Game* game = client.find<Game>();
    game->started = true;
    game->state["coins"] = 77;
    game->state["era"] = 2;
    QNV32Profile::discover(game->state, 2);
    game->state["inventory"]["wood"] = 14;
    game->state["position"] = Variant::array({12.0, 3.0, -40.0});
    QNWorld* world = testing_env::add_idle_world(client);
    ASSERT_NE(world->player.get(), nullptr);
    world->player->set_physics_process(false);
    world->player->set_global_position({12.0f, 3.0f, -40.0f});
    client.root()->add_new<QNUI>();
    auto* online = client.root()->add_new<QNOnline>();

    struct Travel {
        int era;
        bool joining;
    };
    std::vector<Travel> travels;
    game->travel_requested.connect([&](int era) {
        travels.push_back({era, network->connecting || network->active()});
    });
    std::vector<std::string> said;
    game->notice.connect([&](const std::string& text, const std::string&) { said.push_back(text); });

    online->begin("127.0.0.1:" + std::to_string(port));
    ASSERT_TRUE(online->in_session);
    ASSERT_FALSE(travels.empty());
    EXPECT_EQ(travels[0].era, 0);
    EXPECT_FALSE(travels[0].joining) << "the Nexus is asked for before the join starts";
    EXPECT_EQ(said.back(), "Se conectează…");
    EXPECT_EQ(game->state["v32_map"], "nexus");
    EXPECT_EQ(game->state["era"], 0);
    const Variant solo = online->saved_state;
    EXPECT_EQ(solo["coins"], 77);
    EXPECT_EQ(solo["era"], 2);

    auto* ledger = client.find<V9World>();
    auto& sessions = client.service<V64Sessions>();
    ASSERT_TRUE(step_until([&] { return ledger->profile_ready || sessions.ready_sent_ms.has_value(); }))
        << server->err();
    EXPECT_TRUE(ledger->profile_ready) << "the scene is reported ready only after the first profile";
    EXPECT_EQ(network->connection_status, "Conectat");
    EXPECT_EQ(network->status_detail, "Profil și lume sincronizate");
    EXPECT_EQ(game->state["coins"], 200) << "the server's account is what is played";
    EXPECT_EQ(online->reconnect_attempts, 0);

    // The Nexus scene is the profile's route: the client says so and the server's slot completes its join.
    const auto joined = [&] {
        for (const auto& line : testing_env::logged_events(server_dir.path() / "server.log")) {
            if (line.event == "session_join_complete") {
                return line.data;
            }
        }
        return Variant();
    };
    ASSERT_TRUE(step_until([&] { return !joined().is_null(); })) << server->err();
    EXPECT_EQ(engine::text_field(joined(), "map"), "nexus");
    EXPECT_EQ(engine::int_field(joined(), "generation"), 1);
    ASSERT_TRUE(step_until([&] { return engine::text_field(sessions.local_session, "phase") == "JOIN_COMPLETE"; }))
        << "the profile pushed on completion carries the slot's phase";

    // What the session changes in the working copy.
    const Variant confirmed = ledger->profile;
    game->state["inventory"]["wood"] = 555;
    game->state["position"] = Variant::array({1.0, 2.0, 3.0});
    game->state["era"] = 3;

    // A server other than production is a personal host: the progress it confirmed comes back with the solo
    // save, and nothing else of the working copy.
    ASSERT_EQ(engine::text_field(confirmed, "v53_campaign_mode"), "personal");
    network->leave_game();
    EXPECT_FALSE(online->in_session);
    EXPECT_EQ(game->state["inventory"], confirmed["inventory"]);
    EXPECT_EQ(game->state["coins"], confirmed["coins"]);
    EXPECT_EQ(game->state["era"], 2);
    EXPECT_EQ(game->state["position"], Variant::array({12.0, 3.0, -40.0}));
    EXPECT_EQ(game->state["v32_map"], solo["v32_map"]);
    EXPECT_EQ(game->state["quests"], solo["quests"]);
    EXPECT_TRUE(server->running()) << server->err();
}

} // namespace
