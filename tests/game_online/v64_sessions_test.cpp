// Session slots and scene routes on a personal host: the host's own player ALICE (peer 1) and BOB (peer 7),
// both with a slot; reports arrive through the request path as a client sends them.
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/crypto.h"
#include "engine/core/json.h"
#include "game/colosseum/v83_colosseum_standin.h"
#include "game/online/v64_sessions.h"
#include "tests/game_online/request_host.h"
#include "tests/support/game_process.h"
#include "tests/support/game_tree.h"

using engine::Variant;

namespace {

using testing_env::ALICE;
using testing_env::BOB;

// Both the length and the alphabet must match, so "AB" fails for length 2 because of its capitals,
// and an empty text passes only for length 0.
bool lower_hex(const std::string& text, size_t length) {
    return text.size() == length && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// Tests of this fixture begin with BOB still loading "world:2:" at generation 2. The generation
// numbers they expect count on from there, unless a test releases the slot and binds it again,
// which starts over at 1.
class SessionsTest : public testing_env::RequestHostTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RequestHostTest::SetUp());
        // BOB stands in the world at era 2, apart from ALICE.
        account(BOB)["era"] = 2;
        // The era was changed behind the slot's back, so the slot has to be brought in line with
        // the account. This is the step that takes it from generation 1 to 2. The replies and
        // broadcasts are emptied afterwards so that a test sees just those it caused itself.
        sessions->synchronize(REMOTE, account(BOB));
        world->replies.clear();
        network->broadcasts.clear();
    }
    // The reference points into the slots map, and at() throws when the peer has no slot. Tests
    // call this again after a release and bind instead of holding on to a reference to the erased
    // slot.
    const V64Sessions::Slot& slot(int peer = REMOTE) { return sessions->slots.at(peer); }
    std::vector<std::string> broadcast_methods() const {
        std::vector<std::string> out;
        for (const auto& call : network->broadcasts) {
            out.push_back(call.method);
        }
        return out;
    }
    // The hook answers false at whichever step of the verified write asks it, so a save cannot
    // succeed. It stays in place until at_step is set to nullptr.
    void fail_writes() {
        world->persist_faults.at_step = [](engine::WriteVerifiedStep) { return false; };
    }
};

// ------------------------------------------------------------------------------------------------ routes

TEST(SessionRoutes, AnAccountsRouteNamesItsMapEraAndInstance) {
    struct Case {
        const char* name;
        Variant account;
        Variant raids;
        std::string key;
        std::string match;
    };
    // The rows fix the order of choice. A Colosseum run wins over a battle held at the same time,
    // and its match "m9" becomes the match id, while a run without a match falls back to its
    // instance, so 12 gives "12". A missing era counts as 0. For a lava course the round of the
    // account's own run comes first (3, not the row's 8), then the raid row's (4), and a row that
    // is no object gives round 0.
    const std::vector<Case> cases{
        {"the Nexus", {{"v32_map", "nexus"}, {"era", 0}}, Variant::object(), "nexus:0:", ""},
        {"the open world", {{"era", 3}}, Variant::object(), "world:3:", ""},
        {"a Colosseum run with its match",
         {{"era", 1}, {"v83_colosseum", {{"instance", "c1"}, {"match", "m9"}}}, {"v49_battle", {{"instance", "b"}}}},
         Variant::object(),
         "colosseum:1:c1",
         "m9"},
        {"a flood run without a match", {{"v52_flood", {{"instance", 12}}}}, Variant::object(), "flood:0:12", "12"},
        {"a lava course round from its run",
         {{"v24_return", {{"id", "obby"}}}, {"v23_run", {{"round", 3}}}},
         {{"obby", {{"round", 8}}}},
         "lava:0:obby_3",
         "obby_3"},
        {"a lava course round from the raid row",
         {{"v24_return", {{"id", "obby"}}}, {"v23_run", Variant::object()}},
         {{"obby", {{"round", 4}}}},
         "lava:0:obby_4",
         "obby_4"},
        {"a course round of a malformed row",
         {{"v24_return", {{"id", "obby"}}}},
         {{"obby", "x"}},
         "lava:0:obby_0",
         "obby_0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Variant route = V64Sessions::route_for(c.account, c.raids);
        EXPECT_EQ(route["key"], c.key);
        EXPECT_EQ(route["match_id"], c.match);
        // The room id depends on the key alone: it is the first 24 hex digits of the key's
        // SHA-256. Accounts with equal keys and no room code therefore get the same room id.
        EXPECT_EQ(route["room_id"], engine::sha256_hex(c.key).substr(0, 24));
    }
}

TEST(SessionRoutes, ARoomCodeIsTheRoomId) {
    const Variant nexus{{"v32_map", "nexus"}, {"era", 0}};
    const Variant alone = V64Sessions::route_for(nexus);
    // The key has the form place, era, instance. Nothing follows the last colon when the place has
    // no instance, as in "nexus:0:".
    EXPECT_TRUE(engine::text_field(alone, "key").ends_with(":"));
    EXPECT_TRUE(lower_hex(engine::text_field(alone, "room_id"), 24));
    Variant in_room = nexus;
    // A room code takes the place of the hashed id as it stands, so a room id is not always 24 hex
    // digits. The key stays "nexus:0:", which means that entering a room does not by itself make a
    // different route.
    in_room["v44_room_code"] = "K7Q2";
    EXPECT_EQ(V64Sessions::route_for(in_room)["room_id"], "K7Q2");
    EXPECT_EQ(V64Sessions::route_for(in_room)["key"], alone["key"]) << "the room does not change the route";
}

// ------------------------------------------------------------------------------------------------ slots

TEST_F(SessionsTest, AFreshLoginLoadsGenerationOneUnderARandomSessionId) {
    // The slot from SetUp is already at generation 2 and would be kept by a repeated bind, so it
    // must be released before a login can count as fresh.
    sessions->release(REMOTE);
    ASSERT_TRUE(sessions->bind(REMOTE, BOB, account(BOB)));
    const Variant state = sessions->own_state(REMOTE);
    EXPECT_EQ(state["scene_generation"], 1);
    EXPECT_EQ(state["phase"], "LOADING_SCENE");
    EXPECT_EQ(state["peer_id"], REMOTE);
    EXPECT_EQ(state["key"], "world:2:");
    EXPECT_TRUE(lower_hex(engine::text_field(state, "session_id"), 48));
    EXPECT_NE(state["session_id"], sessions->own_state(OWN)["session_id"]);
    EXPECT_EQ(network->players[REMOTE]["join_phase"], "LOADING_SCENE");
    EXPECT_FALSE(sessions->playable(REMOTE));
    EXPECT_TRUE(sessions->loading(REMOTE));
    // A peer without a slot gets an empty state and not an error.
    EXPECT_TRUE(sessions->own_state(99).empty());
}

TEST_F(SessionsTest, OneLiveSlotPerAccountAndPeer) {
    // The id is copied before the binds so that a replaced session would show. Binding the same
    // pair again returns true but keeps the session id and generation 2, so a repeated login does
    // not restart the load. The two refused binds differ in what is taken: first the account, then
    // the peer.
    const std::string id = slot().session_id;
    EXPECT_FALSE(sessions->bind(9, BOB, account(BOB))) << "a second live connection";
    EXPECT_FALSE(sessions->bind(REMOTE, ALICE, account(ALICE))) << "the peer already holds another account";
    EXPECT_TRUE(sessions->bind(REMOTE, BOB, account(BOB))) << "the same binding again";
    EXPECT_EQ(slot().session_id, id);
    EXPECT_EQ(slot().generation, 2);
    EXPECT_FALSE(sessions->slots.contains(9));
    EXPECT_EQ(sessions->account_peers.at(BOB), REMOTE);
}

// ------------------------------------------------------------------------------------------------ reports

TEST_F(SessionsTest, AMatchingReadyReportCompletesTheJoin) {
    // The client's report is its own state sent back: session id, generation and key must all
    // agree with the slot. It travels with number 0, and the check on seq_of below shows that it
    // does not move the account's sequence.
    send(REMOTE, 0, "v64_scene_ready", sessions->own_state(REMOTE));
    EXPECT_EQ(slot().phase, "JOIN_COMPLETE");
    EXPECT_TRUE(sessions->playable(REMOTE));
    EXPECT_EQ(network->players[REMOTE]["join_phase"], "JOIN_COMPLETE");
    const auto joined = logged("session_join_complete");
    ASSERT_EQ(joined.size(), 1u);
    EXPECT_EQ(engine::canonical_json(joined[0].data),
              engine::canonical_json(
                  Variant{{"peer", REMOTE}, {"player_id", "bbbbbbbb"}, {"map", "world"}, {"generation", 2}}));
    EXPECT_EQ(world->profiles_sent.back(), REMOTE) << "the joined client gets its profile";
    EXPECT_TRUE(replies_to(REMOTE).empty());
    EXPECT_EQ(seq_of(BOB), 0);
    // Completing a joined slot again succeeds without a second log entry, so a report that arrives
    // twice does no harm.
    EXPECT_TRUE(sessions->complete(REMOTE, sessions->own_state(REMOTE))) << "again: true, nothing else";
    EXPECT_EQ(logged("session_join_complete").size(), 1u);
}

TEST_F(SessionsTest, BadReportsAreIgnoredWithoutAReply) {
    struct Case {
        const char* name;
        const char* field;
        Variant value;
    };
    // Each row spoils one field of a report that would otherwise match. Types count as well as
    // values: the text "2" is refused although the slot is at generation 2. The last row leaves
    // the three identifying fields correct and is refused for its size, as 2100 characters of
    // padding exceed 2048.
    const std::vector<Case> cases{
        {"another session id", "session_id", std::string(48, '0')},
        {"an older generation", "scene_generation", 1},
        {"a generation as text", "scene_generation", "2"},
        {"a session id as a number", "session_id", 7},
        {"another key", "key", "nexus:0:"},
        {"data over 2048 characters", "pad", std::string(2100, 'x')},
    };
    // A completed join erases this record, so finding it still there after the loop is further
    // proof that none of the reports was taken as a join.
    account(BOB)["v64_loading_failures"] = Variant{{"key", "world:2:"}, {"count", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Variant data = sessions->own_state(REMOTE);
        data[c.field] = c.value;
        send(REMOTE, 0, "v64_scene_ready", data);
        EXPECT_EQ(slot().phase, "LOADING_SCENE");
        // The wrong key is left out here because a failure report is accepted whatever key it
        // carries. Sending it would really return BOB to the Nexus and spoil the rows after it.
        if (std::string(c.field) != "key") {
            send(REMOTE, 0, "v64_scene_failed", data);
            EXPECT_EQ(account(BOB)["era"], 2) << "no return to the Nexus";
        }
    }
    EXPECT_TRUE(account(BOB).contains("v64_loading_failures"));
    EXPECT_TRUE(replies_to(REMOTE).empty());
    EXPECT_TRUE(logged("session_join_complete").empty());
    EXPECT_EQ(seq_of(BOB), 0);
}

TEST_F(SessionsTest, AReadyReportOfAnOlderGenerationWaitsForTheNewOne) {
    // This report belongs to generation 2 and "world:2:". Pushing the profile with era 4 starts
    // generation 3, so the report is refused from then on.
    const Variant first = sessions->own_state(REMOTE);
    account(BOB)["era"] = 4;
    world->_send_profile(REMOTE);
    EXPECT_EQ(slot().generation, 3);
    EXPECT_FALSE(sessions->complete(REMOTE, first));
    EXPECT_EQ(slot().phase, "LOADING_SCENE");
    // The report matches the slot in session, generation and key, yet it is refused while the
    // account says era 5. Completion also compares the slot's route with where the account is now,
    // even if no profile has been pushed since. Setting the era back to 4 makes the two agree
    // again.
    Variant stale_route = sessions->own_state(REMOTE);
    account(BOB)["era"] = 5;
    EXPECT_FALSE(sessions->complete(REMOTE, stale_route)) << "the account moved on before the push";
    account(BOB)["era"] = 4;
    EXPECT_TRUE(sessions->complete(REMOTE, sessions->own_state(REMOTE)));
    EXPECT_EQ(slot().phase, "JOIN_COMPLETE");
    // Leaving the route also undoes a finished join: the slot goes from JOIN_COMPLETE back to
    // loading, and the generation rises from 3 to 4.
    account(BOB)["era"] = 1;
    world->_send_profile(REMOTE);
    EXPECT_EQ(slot().phase, "LOADING_SCENE") << "a new route loads again";
    EXPECT_EQ(slot().generation, 4);
}

TEST_F(SessionsTest, AFailedLoadReturnsTheAccountToTheNexusInANewGeneration) {
    account(BOB)["v44_room_code"] = "R1";
    rooms->rooms["R1"] = Variant{{"members", Variant::array({BOB, ALICE})}};
    account(BOB)["v52_flood"] = Variant{{"instance", "f1"}};
    account(BOB)["v23_run"] = Variant{{"status", "running"}};
    // A value below full shows that the return refills health.
    account(BOB)["hp"] = 30;
    // The push makes the slot follow the flood run and takes it to generation 3, so the failed
    // load below accounts for the step to 4.
    world->_send_profile(REMOTE);
    Variant data = sessions->own_state(REMOTE);
    // Only the session id and generation have to fit in a failure report.
    data["key"] = "anything";
    send(REMOTE, 0, "v64_scene_failed", data);
    const Variant& a = account(BOB);
    EXPECT_EQ(a["v32_map"], "nexus");
    EXPECT_EQ(a["era"], 0);
    EXPECT_EQ(a["v52_flood"], Variant::object());
    // The traces of the old place are not all cleared the same way: the flood becomes an empty
    // object, the lava run is kept but marked "left", and the room code becomes empty text. ALICE
    // stays a member of the room BOB leaves.
    EXPECT_EQ(a["v23_run"]["status"], "left");
    EXPECT_EQ(a["v44_room_code"], "");
    EXPECT_EQ(a["hp"], 100.0);
    EXPECT_EQ(a["mana"], 100.0);
    EXPECT_EQ(rooms->left, std::vector<std::string>{BOB});
    EXPECT_EQ(rooms->rooms["R1"]["members"], Variant::array({ALICE}));
    EXPECT_EQ(on_disk(main_file())["accounts"][BOB]["v32_map"], "nexus") << "the return is written";
    EXPECT_EQ(sessions->own_state(REMOTE)["key"], "nexus:0:");
    EXPECT_EQ(slot().phase, "LOADING_SCENE");
    EXPECT_EQ(slot().generation, 4);
    // The order matters in this check: the era is shown before the player is warped.
    EXPECT_EQ(broadcast_methods(), (std::vector<std::string>{"_show_era", "_warp_player"}));
    EXPECT_EQ(network->broadcasts[0].args, Variant::array({REMOTE, 0, "nexus", ""}));
    EXPECT_TRUE(replies_to(REMOTE).empty());
}

TEST_F(SessionsTest, AnUnwrittenFailureReturnPutsEverythingBack) {
    account(BOB)["v44_room_code"] = "R1";
    account(BOB)["v49_battle"] = Variant{{"match", "m1"}, {"finished", true}};
    rooms->rooms["R1"] = Variant{{"members", Variant::array({BOB})}};
    battle->matches = Variant{{"m1", {{"members", Variant::array({BOB})}}}};
    // The profile goes out before the snapshots are taken, so a new generation caused by the
    // fields above is already counted and the generation can be compared exactly.
    world->_send_profile(REMOTE);
    const std::string account_before = engine::canonical_json(account(BOB));
    const Variant rooms_before = rooms->rooms;
    const Variant matches_before = battle->matches;
    const int64_t generation = slot().generation;
    const int rebinds = rooms->rebinds;
    // Writes fail from here on, so the return is worked out in memory but cannot be saved.
    // Account, rooms and matches must then all read as before, with the rooms rebound once after
    // being put back, and no broadcast may tell clients of a move that did not last.
    fail_writes();
    EXPECT_FALSE(sessions->fail_scene(REMOTE, sessions->own_state(REMOTE)));
    EXPECT_EQ(engine::canonical_json(account(BOB)), account_before);
    EXPECT_EQ(rooms->rooms, rooms_before);
    EXPECT_EQ(battle->matches, matches_before);
    EXPECT_EQ(rooms->rebinds, rebinds + 1);
    EXPECT_EQ(slot().phase, "LOADING_SCENE");
    EXPECT_EQ(slot().generation, generation);
    EXPECT_TRUE(broadcast_methods().empty());
}

// ------------------------------------------------------------------------------------------------ per second

TEST_F(SessionsTest, ALoadThatTakes150SecondsFailsEvenWhilePaused) {
    // A new slot starts its load at the present clock, which makes the 150 seconds below exact.
    sessions->release(REMOTE);
    ASSERT_TRUE(sessions->bind(REMOTE, BOB, account(BOB)));
    tree->paused = true;
    // Clock and frames move together, one second at a time, so the check that runs once a second
    // sees every age of the load from 1 to 151 seconds.
    const auto seconds = [this](int n) {
        for (int i = 0; i < n; ++i) {
            advance_ms(1000);
            tree->step(1.0);
        }
    };
    // ALICE's load would run into the same limit, so she joins first and also serves as the joined
    // slot that must be left alone.
    ASSERT_TRUE(sessions->complete(OWN, sessions->own_state(OWN)));
    seconds(150);
    EXPECT_EQ(account(BOB)["era"], 2) << "150 s is not yet more than the limit";
    seconds(1);
    EXPECT_EQ(account(BOB)["v32_map"], "nexus");
    EXPECT_EQ(slot().generation, 2);
    EXPECT_EQ(slot().phase, "LOADING_SCENE");
    EXPECT_EQ(sessions->slots.at(OWN).phase, "JOIN_COMPLETE") << "a joined slot has no time-out";
}

TEST_F(SessionsTest, AFailureOnTheNexusRouteStillStartsANewLoad) {
    ASSERT_TRUE(sessions->complete(OWN, sessions->own_state(OWN)));
    // From here the route is "nexus:0:", the same place a failure leads to. The key does not
    // change, so the new generation has to come from the failure itself and not from a comparison
    // of routes.
    account(BOB)["v32_map"] = "nexus";
    account(BOB)["era"] = 0;
    world->_send_profile(REMOTE);
    ASSERT_EQ(slot().generation, 3);
    EXPECT_TRUE(sessions->fail_scene(REMOTE, sessions->own_state(REMOTE)));
    EXPECT_EQ(slot().generation, 4);
    // One millisecond over the limit of 150000 is enough. The new load then has its own start
    // time: a second later its age is 1000 ms, and generation 5 stays.
    advance_ms(150001);
    sessions->second();
    EXPECT_EQ(slot().generation, 5);
    advance_ms(1000);
    sessions->second();
    EXPECT_EQ(slot().generation, 5) << "the time-out counts from the new load";
}

TEST_F(SessionsTest, AnEmptySceneRoomGoesAtTheFirstCheckAfter300Seconds) {
    // Without this join ALICE's load would time out during the 300 seconds and move her to the
    // Nexus, and the last check needs her in "world:0:".
    ASSERT_TRUE(sessions->complete(OWN, sessions->own_state(OWN)));
    // The key is copied because the slot that holds the route is gone after the release.
    const std::string key = engine::text_field(slot().route, "key");
    ASSERT_EQ(sessions->rooms.at(key).members, std::vector<std::string>{BOB});
    sessions->release(REMOTE);
    ASSERT_TRUE(sessions->rooms.contains(key));
    EXPECT_TRUE(sessions->rooms.at(key).members.empty());
    // At exactly 300 seconds the empty room is still kept, since the limit must be exceeded. The
    // check at 301 seconds removes it.
    advance_ms(300000);
    sessions->second();
    EXPECT_TRUE(sessions->rooms.contains(key));
    advance_ms(1000);
    sessions->second();
    EXPECT_FALSE(sessions->rooms.contains(key));
    EXPECT_TRUE(sessions->rooms.contains("world:0:")) << "ALICE's room keeps its member";
}

// ------------------------------------------------------------------------------------------------ logins

TEST_F(SessionsTest, TwoDisconnectsWhileLoadingOneRouteSendTheNextLoginToTheNexus) {
    for (int drop = 1; drop <= 2; ++drop) {
        SCOPED_TRACE(drop);
        sessions->release(REMOTE);
        EXPECT_EQ(account(BOB)["v64_loading_failures"], (Variant{{"key", "world:2:"}, {"count", drop}}));
        // The login check works on a copy because it rewrites the account when it refuses. The
        // real account stays on "world:2:", so the second disconnect counts against the same key:
        // after one the copy is kept, after two it is sent to the Nexus.
        Variant copy = account(BOB);
        EXPECT_EQ(sessions->validate_restore(copy), drop < 2);
        EXPECT_EQ(copy["v32_map"], drop < 2 ? Variant() : Variant("nexus"));
        ASSERT_TRUE(sessions->bind(REMOTE, BOB, account(BOB)));
    }
    ASSERT_TRUE(sessions->complete(REMOTE, sessions->own_state(REMOTE)));
    EXPECT_FALSE(account(BOB).contains("v64_loading_failures")) << "a completed join forgets the failures";
    sessions->release(REMOTE);
    EXPECT_FALSE(account(BOB).contains("v64_loading_failures")) << "a joined slot's disconnect is no failure";
    EXPECT_FALSE(sessions->account_peers.contains(BOB));
}

TEST_F(SessionsTest, ALoginResumesOnlyWhatStillExists) {
    struct Case {
        const char* name;
        Variant fields;
        Variant raids;
        Variant rooms;
        bool colosseum_resumes;
        bool kept;
    };
    const Variant flood{{"instance", "f1"}};
    // A flood run is looked up in the raids under its field name and instance, here
    // "v52_flood:f1". It counts as alive while a boss has health left: hp 5 resumes, hp 0 does
    // not.
    const Variant row_alive{{"bosses", {{"14", {{"hp", 5}}}}}};
    // The last two values of a row are what the Colosseum answers and whether the login keeps its
    // place. A run resumes only if the shared state agrees with the account: a lava run of round 1
    // is refused when the row is at round 2, and a room code is refused when the room is missing
    // or its mission is FINISHED, while a room with an empty mission is kept.
    const std::vector<Case> cases{
        {"a live flood run", {{"v52_flood", flood}}, {{"v52_flood:f1", row_alive}}, Variant::object(), true, true},
        {"a flood run without its row", {{"v52_flood", flood}}, Variant::object(), Variant::object(), true, false},
        {"a flood run whose last boss fell",
         {{"v52_flood", flood}},
         {{"v52_flood:f1", {{"bosses", {{"14", {{"hp", 0}}}}}}}},
         Variant::object(),
         true,
         false},
        {"a finished battle",
         {{"v49_battle", {{"finished", true}}}},
         Variant::object(),
         Variant::object(),
         true,
         false},
        {"a fight whose match is gone",
         {{"v49_battle", {{"phase", "fight"}, {"match", "gone"}}}},
         Variant::object(),
         Variant::object(),
         true,
         false},
        {"a lava course left",
         {{"v24_return", {{"id", "obby"}}}, {"v23_run", {{"status", "left"}, {"round", 1}}}},
         {{"obby", {{"round", 1}}}},
         Variant::object(),
         true,
         false},
        {"a lava course of another round",
         {{"v24_return", {{"id", "obby"}}}, {"v23_run", {{"status", "running"}, {"round", 1}}}},
         {{"obby", {{"round", 2}}}},
         Variant::object(),
         true,
         false},
        {"a lava course of this round",
         {{"v24_return", {{"id", "obby"}}}, {"v23_run", {{"status", "running"}, {"round", 2}}}},
         {{"obby", {{"round", 2}}}},
         Variant::object(),
         true,
         true},
        {"a room that is gone", {{"v44_room_code", "R9"}}, Variant::object(), Variant::object(), true, false},
        {"a room whose mission finished",
         {{"v44_room_code", "R1"}},
         Variant::object(),
         {{"R1", {{"mission", {{"phase", "FINISHED"}}}}}},
         true,
         false},
        {"a room in its lobby",
         {{"v44_room_code", "R1"}},
         Variant::object(),
         {{"R1", {{"mission", Variant::object()}}}},
         true,
         true},
        {"a Colosseum run it refuses",
         {{"v83_colosseum", {{"instance", "c"}}}},
         Variant::object(),
         Variant::object(),
         false,
         false},
    };
    // The tree may already hold a Colosseum service, and then that one is used. A new one is
    // handed over to the tree, which owns it, so the plain pointer stays usable for the loop.
    auto* colosseum = tree->find<V83Colosseum>();
    if (colosseum == nullptr) {
        colosseum = tree->add_autoload(std::make_unique<V83Colosseum>());
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world->raids = c.raids;
        rooms->rooms = c.rooms;
        colosseum->resumable = c.colosseum_resumes;
        // Era 3 is neither the default nor the Nexus era, so it shows both outcomes: it stays 3
        // when the place is kept, and the key "nexus:0:" proves that it was reset otherwise.
        Variant a{{"era", 3}, {"position", Variant::array({1, 2, 3})}};
        for (const auto& [key, value] : c.fields.items()) {
            a[key] = value;
        }
        EXPECT_EQ(sessions->validate_restore(a), c.kept);
        // For the refused Colosseum run only the returned false is checked, not where the account
        // ends up.
        if (!c.kept && !c.fields.contains("v83_colosseum")) {
            EXPECT_EQ(a["v32_map"], "nexus");
            EXPECT_EQ(V64Sessions::route_key(a), "nexus:0:");
        }
        if (c.kept) {
            EXPECT_EQ(a["era"], 3);
        }
    }
}

// ------------------------------------------------------------------------------------------------ client

TEST_F(SessionsTest, AProfileOfAnotherSessionIsDropped) {
    world->_send_profile(OWN);
    ASSERT_TRUE(world->profile_ready);
    EXPECT_EQ(sessions->local_session["session_id"], slot(OWN).session_id);
    Variant other = world->profile;
    // With a higher serial the profile cannot be taken for an old one, which leaves the session id
    // as the reason for dropping it. The same serial is accepted once the id is right, so a
    // dropped profile does not use up its serial.
    other["v42_profile_serial"] = engine::int_field(other, "v42_profile_serial") + 1;
    other["coins"] = 999;
    other["v64_session"]["session_id"] = std::string(48, 'e');
    world->_profile(other);
    EXPECT_NE(world->profile["coins"], 999);
    other["v64_session"]["session_id"] = slot(OWN).session_id;
    world->_profile(other);
    EXPECT_EQ(world->profile["coins"], 999);
}

TEST_F(SessionsTest, TheHostReportsItsSceneOnlyOnceItsProfileArrivedAndTheSceneMatches) {
    // The conditions for the host's own report are met one after another: a profile, a loaded
    // world, the right era in the game state, and no other route recorded as loaded last. The slot
    // must go on loading until the last one holds.
    sessions->second();
    EXPECT_EQ(slot(OWN).phase, "LOADING_SCENE") << "no profile yet";
    world->_send_profile(OWN);
    tree->step(0.0);
    EXPECT_EQ(slot(OWN).phase, "LOADING_SCENE") << "no world is loaded";
    testing_env::add_idle_world(*tree);
    game->state["era"] = 3;
    advance_ms(1000);
    sessions->second();
    EXPECT_EQ(slot(OWN).phase, "LOADING_SCENE") << "the state is in another era";
    game->state["era"] = 0;
    sessions->loaded_route = "lava:0:obby_1";
    advance_ms(1000);
    sessions->second();
    EXPECT_EQ(slot(OWN).phase, "LOADING_SCENE") << "the scene loaded last is another route";
    // An empty loaded_route does not hold the report back; only a different route does. The next
    // check completes the join without the clock moving on.
    sessions->loaded_route.clear();
    sessions->second();
    EXPECT_EQ(slot(OWN).phase, "JOIN_COMPLETE");
    EXPECT_EQ(logged("session_join_complete").size(), 1u);
}

TEST_F(SessionsTest, AFailedTransferIsReportedOncePerGeneration) {
    world->_send_profile(OWN);
    // With writes failing, the return is undone and the generation stays the same, so a second
    // report would be possible. Each undone return rebinds the rooms once, which makes the rebind
    // counter a count of the reports that got through.
    fail_writes();
    const int rebinds = rooms->rebinds;
    sessions->scene_completed(false, "missing scene");
    sessions->scene_completed(false, "missing scene");
    EXPECT_EQ(rooms->rebinds, rebinds + 1) << "one report reached the handler";
    world->persist_faults.at_step = nullptr;
    // The new era starts a new generation, and with it the client may report once more. Writes
    // work again by now, so this time the return to the Nexus lasts.
    account(ALICE)["era"] = 1;
    world->_send_profile(OWN);
    sessions->scene_completed(false, "missing scene");
    EXPECT_EQ(account(ALICE)["v32_map"], "nexus") << "a new generation reports again";
}

} // namespace

// ------------------------------------------------------------------------------------------------ on loopback

// A dedicated server and a client with a world root, each a whole game process of its own.
class SessionsWireTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so being declared first keeps the user directory in
    // place until both game processes are gone.
    testing_env::UserDir user_dir;
    std::unique_ptr<testing_env::GameProcess> server;
    std::unique_ptr<testing_env::GameProcess> client;

    void SetUp() override {
        server = std::make_unique<testing_env::GameProcess>(std::vector<std::string>{"--server"});
        ASSERT_TRUE(testing_env::host_on_free_port(*server->network));
        client = std::make_unique<testing_env::GameProcess>();
        ASSERT_EQ(client->network->join_game("127.0.0.1:" + std::to_string(server->network->listen_port)),
                  V7Network::OK);
        // Both conditions are needed: the client must have its own id, as 1 is the host's, and the
        // server must already list that id, because the lines below use it as a key on the server.
        ASSERT_TRUE(step_until([&] { return client->id() > 1 && server->network->players.contains(client->id()); }));
        // The account is entered by hand in place of a login. The row has to exist before the
        // bind, which reads it. It has no era, so its route is "world:0:".
        server->world().peer_accounts[client->id()] = ALICE;
        server->world().accounts[ALICE] = Variant{
            {"player_id", "alice"},          {"inventory", Variant::object()},       {"gear", Variant::object()},
            {"equipped", Variant::object()}, {"weapons", Variant::array({"sword"})}, {"seq", 0}};
        ASSERT_TRUE(sessions(*server).bind(client->id(), ALICE, server->world().accounts[ALICE]));
    }
    static V64Sessions& sessions(testing_env::GameProcess& side) { return side.tree.service<V64Sessions>(); }
    // Frames on both sides until done, with a guard against a report that never comes.
    bool step_until(const std::function<bool()>& done) {
        // Both trees are stepped in turn with the condition, because a message needs frames on the
        // sending side as well as on the receiving one.
        return testing_env::step_trees_until({&server->tree, &client->tree}, done);
    }
};

TEST_F(SessionsWireTest, TheClientsReadyReportCompletesItsJoinOnTheServer) {
    const int peer = client->id();
    // The world and era 0 are in place before the profile is sent. The client reports only when
    // its scene matches the route, so without them the second wait would not end in a join.
    testing_env::add_idle_world(client->tree);
    client->tree.find<Game>()->state["era"] = 0;
    server->world()._send_profile(peer);
    ASSERT_TRUE(step_until([&] { return client->world().profile_ready; }));
    EXPECT_EQ(sessions(*client).local_session["session_id"], sessions(*server).slots.at(peer).session_id);
    // Nothing in the test sends the report: the client does so from its own frames once the
    // profile has arrived.
    ASSERT_TRUE(step_until([&] { return sessions(*server).playable(peer); }));
    EXPECT_EQ(sessions(*server).slots.at(peer).phase, "JOIN_COMPLETE");
    EXPECT_EQ(engine::int_field(server->world().accounts[ALICE], "seq"), 0) << "the report uses no number";
}
