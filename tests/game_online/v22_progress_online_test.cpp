// The supreme magic's purchases online, a server and a client in one process on loopback: a form refused by the
// server with its text and nothing changed, and a form bought and worn and a spell learned once the account can
// pay; and the "+ MANA" taps, queued up to three while a flask request waits,
// never sending one more once the mana is full.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/core/game.h"
#include "game/core/records.h"
#include "game/creatures/v22_magic.h"
#include "game/creatures/v22_progress.h"
#include "game/creatures/v22_spells.h"
#include "game/online/online.h"
#include "game/online/v64_sessions.h"
#include "game/player/player.h"
#include "game/world/world.h"
#include "tests/support/game_process.h"
#include "tests/support/game_tree.h"

namespace {

using engine::Variant;

// Every test starts with a player already signed in: SetUp writes the account straight into the
// server's world, binds a session to it and waits for the first pushed profile. From there
// account() is the server's truth and game->state the client's copy, and a test may set either by
// hand because both live in this process. Nothing crosses between them until the trees are
// stepped.
class V22ProgressOnline : public ::testing::Test {
protected:
    testing_env::GameProcess server{{"--server"}};
    testing_env::GameProcess client;
    // Both trees are stepped in each wait: a request needs the server's turn and its answer needs
    // the client's. The pointers refer to the two processes above, so those are declared first.
    std::vector<engine::SceneTree*> trees{&server.tree, &client.tree};
    const std::string id = std::string(64, 'a');
    Game* game = nullptr;
    std::vector<std::string> notices;

    void SetUp() override {
        ASSERT_TRUE(testing_env::host_on_free_port(*server.network));
        ASSERT_EQ(client.network->join_game("127.0.0.1:" + std::to_string(server.network->listen_port)), V7Network::OK);
        // Id 1 belongs to the server, so an id above 1 means the client has been given its own.
        // The server's player row has to exist as well, because its mana is written below.
        ASSERT_TRUE(testing_env::step_trees_until(
            trees, [&] { return client.id() > 1 && server.network->players.contains(client.id()); }));
        server.world().peer_accounts[client.id()] = id;
        // The 4 bullion are one short of the bear's price of 5, which is what the refusal test
        // relies on.
        server.world().accounts[id] = Variant{{"player_id", "wire"},
                                              {"bullion", 4},
                                              {"v22_forms", Variant::array()},
                                              {"v22_form", ""},
                                              {"mana", 40.0},
                                              {"inventory", {{"mana_flask", 5}}},
                                              {"gear", Variant::object()},
                                              {"equipped", Variant::object()},
                                              {"weapons", Variant::array({"sword"})},
                                              {"seq", 0}};
        // The server holds mana in the account and in the network's player row, so both start at
        // the same 40.
        server.network->players[client.id()]["mana"] = 40.0;
        ASSERT_TRUE(server.tree.service<V64Sessions>().bind(client.id(), id, account()));
        game = client.tree.find<Game>();
        game->started = true;
        // With the player's physics off, stepping the client's tree does not run its movement.
        testing_env::add_idle_world(client.tree)->player->set_physics_process(false);
        // The session's copy of each pushed profile into the client's state, which the purchases read.
        client.tree.root()->add_new<QNOnline>()->in_session = true;
        game->notice.connect([this](const std::string& text, const std::string&) { notices.push_back(text); });
        // The account was written by hand and not by a login, so the first profile is pushed by
        // hand too. Its arrival is what the wait below looks for.
        server.world()._send_profile(client.id());
        ASSERT_TRUE(testing_env::step_trees_until(trees, [&] { return client.world().profile_ready; }));
    }
    Variant& account() { return server.world().accounts[id]; }
    // True when the client has no request waiting for an answer. It is also true before anything
    // is sent, so a test that waits on it must first know that its request went out.
    bool settled() { return client.world().pending.is_null(); }
    // Counts over the client's whole list of sent requests, so the number adds up through a test
    // and does not restart after an answer.
    int sent(const std::string& kind) {
        int n = 0;
        for (const auto& s : client.world().sent) {
            n += s.kind == kind ? 1 : 0;
        }
        return n;
    }
};

TEST_F(V22ProgressOnline, TheServerRefusesAFormWithItsTextAndChangesNothing) {
    // True here only means that the request left the client. The verdict on the price comes later,
    // as a notice.
    ASSERT_TRUE(QNV22Progress::buy_form(*game, "bear")) << "the request goes out";
    // Waiting for the notice as well as the answer keeps notices.back() from being called on an
    // empty list.
    ASSERT_TRUE(testing_env::step_trees_until(trees, [&] { return settled() && !notices.empty(); }));
    EXPECT_EQ(notices.back(), "Ai nevoie de 5 lingouri. Arena Furtunilor oferă lingouri.");
    EXPECT_EQ(account()["v22_forms"], Variant::array());
    EXPECT_EQ(engine::int_field(account(), "bullion"), 4);
}

// A sold supreme spell and its price in crystals.
std::pair<std::string, int64_t> sold_spell() {
    // Takes the first spell in table order that is not marked as not sold, so the test names no
    // spell and follows the table when it changes.
    for (const auto& [id, row] : QNV22Spells::SPELLS.items()) {
        if (!engine::bool_field(row, "not_sold")) {
            return {id, engine::int_field(row, "unlock")};
        }
    }
    // An empty name tells the caller that nothing is for sale, and the test stops on it before
    // using the price.
    return {"", 0};
}

TEST_F(V22ProgressOnline, WhatTheAccountCanPayIsBoughtWornAndLearnedOnTheServer) {
    const auto [spell, price] = sold_spell();
    ASSERT_FALSE(spell.empty());
    // The bear costs 5, so 9 leaves the 4 checked after the first step. It also differs from the 4
    // set in SetUp, so the wait below can tell the new profile from the old one.
    account()["bullion"] = 9;
    // Exactly the price, so learning the spell must bring the crystals down to 0.
    account()["inventory"]["crystal"] = price;
    server.world()._send_profile(client.id());
    ASSERT_TRUE(testing_env::step_trees_until(
        trees, [&] { return engine::int_field(client.world().profile, "bullion") == 9; }));
    // One purchase: send returns whether the request went out, and done checks the server's
    // account after the answer. The order of the steps matters, since the bear is worn only after
    // it is bought.
    struct Step {
        const char* what;
        std::function<bool()> send;
        std::function<bool()> done;
    };
    const Step steps[] = {
        {"buy the bear", [&] { return QNV22Progress::buy_form(*game, "bear"); },
         [&] {
             return account()["v22_forms"] == Variant::array({"bear"}) && engine::int_field(account(), "bullion") == 4;
         }},
        {"wear it", [&] { return QNV22Progress::equip_form(*game, "bear"); },
         [&] { return engine::text_field(account(), "v22_form") == "bear"; }},
        {"learn a spell", [&] { return QNV22Progress::buy_spell(*game, spell); },
         [&] {
             return records::holds(engine::field(account(), "v22_spells"), spell) &&
                    records::held(account(), "crystal") == 0;
         }},
    };
    for (const Step& step : steps) {
        ASSERT_TRUE(step.send()) << step.what;
        // No tree has been stepped since the send, so the request must still be open. Without this
        // check the wait below could pass at once with nothing sent.
        ASSERT_FALSE(settled()) << step.what << ": the request goes out";
        ASSERT_TRUE(testing_env::step_trees_until(trees, [&] { return settled(); })) << step.what;
        EXPECT_TRUE(step.done()) << step.what << testing::PrintToString(notices);
        // The next step asks what the client's copy holds: the profile pushed with the answer.
        EXPECT_TRUE(testing_env::step_trees_until(trees, [&] {
            return game->state["v22_forms"] == account()["v22_forms"] &&
                   engine::text_field(game->state, "v22_form") == engine::text_field(account(), "v22_form");
        })) << step.what;
    }
}

TEST_F(V22ProgressOnline, QuickFlaskTapsQueueUpToThreeAndStopAtFullMana) {
    auto* magic = client.tree.find<V22Magic>();
    // The client's copy and the server's player row are set to the same mana, so the taps are
    // judged on known numbers.
    game->state["mana"] = 40.0;
    game->state["inventory"]["mana_flask"] = 5;
    server.network->players[client.id()]["mana"] = 40.0;
    // The trees stand still during the taps, so the first request stays unanswered. Tap 0 sends
    // it, taps 1 to 3 fill the queue, and tap 4 still returns true but adds nothing.
    for (int tap = 0; tap < 5; ++tap) {
        EXPECT_TRUE(QNV22Progress::mana(*game)) << tap << testing::PrintToString(notices);
    }
    EXPECT_EQ(magic->flask_queue, QNV22Progress::MAX_FLASK_QUEUE) << "the fifth tap keeps the queue at 3";
    EXPECT_EQ(sent("v22_mana"), 1);
    // The first flask fills the mana: the waiting taps go without another request.
    game->state["mana"] = 100.0;
    ASSERT_TRUE(testing_env::step_trees_until(trees, [&] { return settled() && magic->flask_queue == 0; }));
    // Thirty frames of 1/60 s give half a second in which a late request would show up in the
    // count.
    for (int i = 0; i < 30; ++i) {
        for (engine::SceneTree* t : trees) {
            t->step(1.0 / 60.0);
        }
    }
    EXPECT_EQ(sent("v22_mana"), 1);
}

TEST_F(V22ProgressOnline, QueuedFlasksGoOutOneAtATimeAtMostEveryGap) {
    // Low enough that the first flask leaves room for the second.
    account()["mana"] = 5.0;
    server.network->players[client.id()]["mana"] = 5.0;
    game->state["mana"] = 5.0;
    game->state["inventory"]["mana_flask"] = 5;
    // The queue and the next allowed time are locals that serve_flasks changes, and the current
    // time is its last argument. The test can therefore pick exact milliseconds and needs no real
    // waiting.
    int64_t queue = 2;
    int64_t next_ms = 0;
    // At 1000 ms, with no earlier flask, one goes out at once: the queue drops from 2 to 1 and the
    // next time becomes 1000 plus the gap.
    QNV22Progress::serve_flasks(*game, queue, next_ms, 1000);
    EXPECT_EQ(queue, 1);
    EXPECT_EQ(next_ms, 1000 + QNV22Progress::FLASK_GAP_MS);
    // The first request is answered before the next call, so only the gap can hold back the second
    // flask.
    ASSERT_TRUE(testing_env::step_trees_until(trees, [&] { return settled(); }));
    QNV22Progress::serve_flasks(*game, queue, next_ms, next_ms - 1);
    EXPECT_EQ(queue, 1) << "not before the gap";
    // The limit itself is allowed: one millisecond earlier kept the flask, and the exact time lets
    // it go.
    QNV22Progress::serve_flasks(*game, queue, next_ms, next_ms);
    EXPECT_EQ(queue, 0);
    EXPECT_EQ(sent("v22_mana"), 2);
}

} // namespace
