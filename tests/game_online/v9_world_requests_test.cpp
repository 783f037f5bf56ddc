// The numbered request protocol: what the server applies, ignores, answers and writes for each request, the
// backups a failed write or a full bag puts back, the follow-up of a durable request, and the client's one
// request in flight, its resend and what clears it.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/json.h"
#include "engine/core/utf8.h"
#include "game/online/v33_social_standin.h"
#include "game/online/v36_coop_standin.h"
#include "game/root/singletons.h"
#include "game/scenery/v39_nexus.h"
#include "game/vehicles/v37_physics.h"
#include "game/vehicles/v46_elevator.h"
#include "tests/game_online/request_host.h"
#include "tests/support/fake_storage.h"
#include "tests/support/http_stub.h"
#include "tests/support/ports.h"
#include "tests/support/test_env.h"

using engine::Variant;

namespace {

using testing_env::ALICE;
using testing_env::BOB;

// The host with what the case tables reach into in the open.
class RequestHost : public testing_env::RequestHostTest {
public:
    using LedgerTest::clock;
    using LedgerTest::tree;
    using LedgerTest::world;
    using ProfileHostTest::account;
    using ProfileHostTest::battle;
    using ProfileHostTest::network;
    using RequestHostTest::durable;
    using RequestHostTest::logged;
    using RequestHostTest::production;
    using RequestHostTest::REMOTE;
    using RequestHostTest::rooms;
};

// Serves both as the refusal that woodwork returns and as the message expected in the reply, so a
// test can tell that the text travels unchanged.
const std::string SHORT_OF_WOOD = "Resurse insuficiente pe server.";

// Data whose JSON text is exactly this many characters.
Variant data_of_length(size_t characters) {
    // Measures the JSON with an empty pad and fills up the rest. If the frame were 30 characters,
    // a length of 4096 would get 4066 times x, and x needs no escaping, so each adds one
    // character. The wanted length must not be below the frame, since the subtraction is unsigned.
    const size_t frame = engine::to_json(Variant{{"id", "neon_veil"}, {"pad", ""}}).size();
    return Variant{{"id", "neon_veil"}, {"pad", std::string(characters - frame, 'x')}};
}

// The kind the tests apply in place of the full set: adds `gain` wood, removes `drop` wood, or refuses.
std::string woodwork(Variant& account, const Variant& data) {
    // The refusal comes before anything is touched, as a kind must leave the account alone when it
    // returns a message.
    if (engine::bool_field(data, "refuse")) {
        return SHORT_OF_WOOD;
    }
    const int64_t wood = engine::int_field(account["inventory"], "wood");
    // A missing gain or drop counts as 0. With 2100 wood, gain 1 gives 2101 and drop 5 gives 2095;
    // the kind itself knows no limit, so that the bag rule of the server is what decides.
    account["inventory"]["wood"] = wood + engine::int_field(data, "gain") - engine::int_field(data, "drop");
    if (engine::has_field(data, "piece")) {
        account["gear"][engine::text_field(data, "piece")] = 1;
    }
    return "";
}

// ------------------------------------------------------------------------------- one request of a peer

struct ProtocolCase {
    // Becomes part of the test's name in GoogleTest, so it has to be unique in its table and made
    // of letters, digits and underscores.
    const char* name;
    std::function<void(RequestHost&)> arrange;
    int64_t seq;
    std::string kind;
    Variant data;
    // Tells whether the number was consumed: equal to seq when the request was carried to its end,
    // even as a refusal, and 0 when the server ignored it or put it back.
    int64_t seq_after;
    std::optional<std::pair<bool, std::string>> reply; // none: ignored without an answer
    std::string cosmetic_after;
};

class RequestProtocolTest : public RequestHost, public ::testing::WithParamInterface<ProtocolCase> {};

// Sends one request and compares number, account, answer, revision and file with the case. Three
// outcomes are told apart: ignored in silence, answered without using the number, and answered
// with the number used and written to disk.
TEST_P(RequestProtocolTest, AppliesIgnoresOrAnswersAsTheChecksSay) {
    const ProtocolCase& c = GetParam();
    world->mutate_hook = [this](int peer, const std::string& id, Variant& account, const std::string& kind,
                                const Variant& data) {
        // Woodwork replaces nothing: other kinds go on to the real rules, so an unknown kind gets
        // its genuine refusal.
        return kind == "woodwork" ? woodwork(account, data) : world->_mutate(peer, id, account, kind, data);
    };
    if (c.arrange) {
        c.arrange(*this);
    }
    // Read after arrange, so that the case's own preparation is not taken for an effect of the
    // request.
    const Variant before = account(BOB);
    const int64_t revision = world->revision;
    send(REMOTE, c.seq, c.kind, c.data);

    EXPECT_EQ(seq_of(BOB), c.seq_after);
    EXPECT_EQ(engine::text_field(account(BOB), "v46_cosmetic"), c.cosmetic_after);
    const auto answers = replies_to(REMOTE);
    if (!c.reply) {
        // GoogleTest evaluates the streamed message only when the check fails, so front() is not
        // called on an empty list.
        EXPECT_TRUE(answers.empty()) << answers.front().message;
        EXPECT_EQ(account(BOB), before) << "an ignored request changes nothing";
        return;
    }
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].seq, c.seq);
    EXPECT_EQ(answers[0].ok, c.reply->first);
    EXPECT_EQ(answers[0].message, c.reply->second);
    // Reads the file back instead of the memory, because a client that gets an answer must find
    // the same number and message after a restart of the server.
    const Variant written = engine::field(engine::field(on_disk(main_file()), "accounts"), BOB);
    if (c.seq_after == c.seq) {
        // A refusal raises the revision as well, because the consumed number and its message are a
        // change of the ledger.
        EXPECT_EQ(world->revision, revision + 1);
        EXPECT_EQ(written["seq"], c.seq) << "written before the answer";
        EXPECT_EQ(written["last_message"], c.reply->second);
    } else {
        // Maintenance and a failed write do answer, but they leave the revision where it was, so
        // the client can send the same number again.
        EXPECT_EQ(world->revision, revision);
    }
}

void maintenance(RequestHost& h) {
    // The maintenance case sets both flags, as a production server would have them.
    h.production->production = true;
    h.production->maintenance = true;
}

// The account starts at number 0, so 1 is the next one and 2 is ahead of its turn. The pairs on
// either side of a border belong together: 4096 and 4097 characters of data, and a gain and a drop
// with the same 2100 wood.
INSTANTIATE_TEST_SUITE_P(
    Requests, RequestProtocolTest,
    ::testing::Values(
        ProtocolCase{
            "applied", nullptr, 1, "v46_cosmetic", {{"id", "neon_veil"}}, 1, {{true, V9World::CONFIRMED}}, "neon_veil"},
        ProtocolCase{"a_refusal_consumes_its_number_and_is_written",
                     nullptr,
                     1,
                     "woodwork",
                     {{"refuse", true}},
                     1,
                     {{false, SHORT_OF_WOOD}},
                     ""},
        ProtocolCase{"an_unknown_kind_is_a_refusal_too",
                     nullptr,
                     1,
                     "v999_nothing",
                     Variant::object(),
                     1,
                     {{false, "Acțiune online necunoscută."}},
                     ""},
        ProtocolCase{"only_the_next_number", nullptr, 2, "v46_cosmetic", {{"id", "neon_veil"}}, 0, std::nullopt, ""},
        ProtocolCase{"data_of_4096_characters_passes",
                     nullptr,
                     1,
                     "v46_cosmetic",
                     data_of_length(4096),
                     1,
                     {{true, V9World::CONFIRMED}},
                     "neon_veil"},
        ProtocolCase{"data_of_4097_characters_is_ignored", nullptr, 1, "v46_cosmetic", data_of_length(4097), 0,
                     std::nullopt, ""},
        ProtocolCase{"maintenance_answers_every_numbered_request",
                     maintenance,
                     1,
                     "v46_cosmetic",
                     {{"id", "neon_veil"}},
                     0,
                     {{false, V45Production::MAINTENANCE}},
                     ""},
        ProtocolCase{"a_blocked_account_is_ignored",
                     [](RequestHost& h) { h.durable()->owners[BOB] = 1; },
                     1,
                     "v46_cosmetic",
                     {{"id", "neon_veil"}},
                     0,
                     std::nullopt,
                     ""},
        ProtocolCase{"an_arena_match_peer_is_ignored",
                     [](RequestHost& h) { h.tree->find<V10Arena>()->roster.insert(RequestHost::REMOTE); },
                     1,
                     "v46_cosmetic",
                     {{"id", "neon_veil"}},
                     0,
                     std::nullopt,
                     ""},
        ProtocolCase{"a_peer_without_a_player_row_is_ignored",
                     [](RequestHost& h) { h.network->players.erase(RequestHost::REMOTE); },
                     1,
                     "v46_cosmetic",
                     {{"id", "neon_veil"}},
                     0,
                     std::nullopt,
                     ""},
        ProtocolCase{"a_gain_over_the_bag_limit_is_undone",
                     [](RequestHost& h) { h.account(BOB)["inventory"]["wood"] = 2100; },
                     1,
                     "woodwork",
                     {{"gain", 1}},
                     1,
                     {{false, V9World::BAG_FULL}},
                     ""},
        ProtocolCase{"a_new_piece_over_the_bag_limit_is_undone_though_wood_goes",
                     [](RequestHost& h) { h.account(BOB)["inventory"]["wood"] = 2100; },
                     1,
                     "woodwork",
                     {{"drop", 5}, {"piece", "helmet"}},
                     1,
                     {{false, V9World::BAG_FULL}},
                     ""},
        ProtocolCase{"a_drop_over_the_bag_limit_passes",
                     [](RequestHost& h) { h.account(BOB)["inventory"]["wood"] = 2100; },
                     1,
                     "woodwork",
                     {{"drop", 5}},
                     1,
                     {{true, V9World::CONFIRMED}},
                     ""},
        ProtocolCase{
            "a_failed_write_keeps_the_number",
            [](RequestHost& h) { h.world->persist_faults.at_step = [](engine::WriteVerifiedStep) { return false; }; },
            1,
            "v46_cosmetic",
            {{"id", "neon_veil"}},
            0,
            {{false, V9World::SAVE_FAILED}},
            ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Starts at 2100 wood, above the limit. Gaining 1 is undone and leaves 2100, while dropping 50
// passes and leaves 2050. An account over the limit is therefore not cut down to it; it can still
// act as long as it gives away.
TEST_F(RequestHost, TheBagRuleUndoesTheWholeRequestAndLeavesPossessionsOverTheLimit) {
    account(BOB)["inventory"]["wood"] = 2100;
    world->mutate_hook = [](int, const std::string&, Variant& account, const std::string&, const Variant& data) {
        return woodwork(account, data);
    };
    send(REMOTE, 1, "woodwork", {{"gain", 1}});
    EXPECT_EQ(account(BOB)["inventory"]["wood"], 2100);
    // Longer than the spacing of 120 ms, so the second request is judged by the bag rule and not
    // dropped for coming too soon.
    advance_ms(200);
    send(REMOTE, 2, "woodwork", {{"drop", 50}});
    EXPECT_EQ(account(BOB)["inventory"]["wood"], 2050) << "still over the limit, and only by giving away";
    EXPECT_TRUE(account(BOB)["last_ok"].get<bool>());
}

// A client that missed the answer sends the same number again. The server then repeats the stored
// result and sends the profile, without running the kind or writing a second time.
TEST_F(RequestHost, ARepeatedNumberIsAppliedOnceAndAnsweredAgainWithTheProfile) {
    send(REMOTE, 1, "v46_cosmetic", {{"id", "neon_veil"}});
    const int persists = world->persists;
    const size_t profiles = world->profiles_sent.size();
    advance_ms(500);
    // The data differs on purpose: if the repeat were applied, the cosmetic would change to
    // chrono_azure.
    send(REMOTE, 1, "v46_cosmetic", {{"id", "chrono_azure"}});

    EXPECT_EQ(account(BOB)["v46_cosmetic"], "neon_veil");
    EXPECT_EQ(seq_of(BOB), 1);
    EXPECT_EQ(world->persists, persists) << "nothing to write again";
    ASSERT_EQ(world->profiles_sent.size(), profiles + 1);
    EXPECT_EQ(world->profiles_sent.back(), REMOTE);
    const auto answers = replies_to(REMOTE);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1].seq, 1);
    EXPECT_TRUE(answers[1].ok);
    EXPECT_EQ(answers[1].message, V9World::CONFIRMED);
    // Repeating a cosmetic is ordinary resending and is not logged, unlike the repeated claim in
    // the next test.
    EXPECT_TRUE(logged("duplicate_reward_attempt").empty());
}

TEST_F(RequestHost, ARepeatedClaimIsLoggedAsADuplicateReward) {
    // With the account already at 4, a request numbered 4 counts as a repeat although no claim was
    // sent before in this test.
    account(BOB)["seq"] = 4;
    send(REMOTE, 4, "v36_quest_claim", {{"id", "q"}});
    const auto events = logged("duplicate_reward_attempt");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].data["player_id"], account(BOB)["player_id"]);
    EXPECT_EQ(events[0].data["kind"], "v36_quest_claim");
}

// The border is inclusive: 119 ms after the first request the second is dropped, and at 120 ms it
// passes. The dropped one did not use its number, so the same 2 can be sent again.
TEST_F(RequestHost, RequestsCloserThan120MsAreIgnored) {
    send(REMOTE, 1, "v46_cosmetic", {{"id", "neon_veil"}});
    advance_ms(119);
    send(REMOTE, 2, "v46_cosmetic", {{"id", "chrono_azure"}});
    EXPECT_EQ(seq_of(BOB), 1);
    advance_ms(1);
    send(REMOTE, 2, "v46_cosmetic", {{"id", "chrono_azure"}});
    EXPECT_EQ(seq_of(BOB), 2);
    EXPECT_EQ(account(BOB)["v46_cosmetic"], "chrono_azure");
}

// Scene reports are sent with number 0, which could not be the next number of an account. A failed
// report marks the peer as loading and a ready report with the session's own state ends that.
// Neither moves the account's number or gets a reply.
TEST_F(RequestHost, SceneReportsGoToTheSessionsAndUseNoNumber) {
    send(REMOTE, 0, "v64_scene_failed", {{"reason", "missing"}});
    EXPECT_TRUE(sessions->loading(REMOTE));
    send(REMOTE, 0, "v64_scene_ready", sessions->own_state(REMOTE));
    EXPECT_FALSE(sessions->loading(REMOTE));
    EXPECT_EQ(seq_of(BOB), 0);
    EXPECT_TRUE(replies_to(REMOTE).empty());
}

// Calls _operate directly, once for the host's own player and twice for the remote one. No time
// passes between the last two calls, so the second is dropped by the same 120 ms rule as a request
// from the network.
TEST_F(RequestHost, TheHostsOwnPlayerAndAServiceActingForOneUseTheSameChecks) {
    world->_operate(OWN, 1, "v46_cosmetic", {{"id", "chrono_emerald"}});
    EXPECT_EQ(account(ALICE)["v46_cosmetic"], "chrono_emerald");
    world->_operate(REMOTE, 1, "v46_cosmetic", {{"id", "neon_veil"}});
    EXPECT_EQ(account(BOB)["v46_cosmetic"], "neon_veil");
    world->_operate(REMOTE, 2, "v46_cosmetic", {{"id", "chrono_azure"}});
    EXPECT_EQ(seq_of(BOB), 1) << "the spacing holds for direct calls too";
}

// --------------------------------------------------------------------------- backups of a failed write

V36Coop& coop_of(RequestHost& h) {
    return h.tree->service<V36Coop>();
}

struct RestoreCase {
    const char* name;
    std::string kind;
    // Changes the kind makes besides the requester's account; `check` then compares them with before.
    std::function<void(RequestHost&)> change;
    // Must cover whatever change touches, since it is read before the request and again after the
    // failed write, and the two have to be equal.
    std::function<Variant(RequestHost&)> state;
};

class RequestRestoreTest : public RequestHost, public ::testing::WithParamInterface<RestoreCase> {};

// The kind succeeds in memory and changes the account and the tables of its case, then the write
// fails. Account, tables and revision have to be back as they were, the requester hears of the
// failed save, and no profile goes out.
TEST_P(RequestRestoreTest, AFailedWriteRestoresEveryBackupOfItsFamily) {
    const RestoreCase& c = GetParam();
    // These rows exist before the request, so the test sees changed values put back as well as
    // added rows removed.
    world->structures["s1"] = Variant{{"owner", BOB}, {"hp", 300}};
    network->players[REMOTE]["mana"] = 40;
    rooms->rooms = Variant{{"R1", {{"members", Variant::array({BOB, ALICE})}}}};
    world->mutate_hook = [this, &c](int, const std::string&, Variant& account, const std::string&, const Variant&) {
        // Changes the requester's own account in each case, so that the comparison with bob below
        // can find a missing restore.
        account["coins"] = 0;
        c.change(*this);
        // The kind reports success, which leaves the failing write as the one reason for the
        // refusal.
        return "";
    };
    world->persist_faults.at_step = [](engine::WriteVerifiedStep) { return false; };
    const Variant bob = account(BOB);
    const Variant state = c.state(*this);
    const int rebinds = rooms->rebinds;
    const int64_t revision = world->revision;

    send(REMOTE, 1, c.kind);

    EXPECT_EQ(account(BOB), bob);
    EXPECT_EQ(c.state(*this), state);
    EXPECT_EQ(world->revision, revision);
    EXPECT_EQ(rooms->rebinds, rebinds + 1) << "the rooms are bound to the restored tables again";
    ASSERT_EQ(replies_to(REMOTE).size(), 1u);
    EXPECT_EQ(replies_to(REMOTE)[0].message, V9World::SAVE_FAILED);
    EXPECT_TRUE(world->profiles_sent.empty()) << "no profile of a change that did not happen";

    // Once writing works and the real rules are back, number 1 is sent again. It can only be taken
    // as the next number if the failed attempt did not use it up.
    world->persist_faults.at_step = nullptr;
    world->mutate_hook = nullptr;
    advance_ms(2000);
    send(REMOTE, 1, "v46_cosmetic", {{"id", "neon_veil"}});
    EXPECT_EQ(seq_of(BOB), 1) << "the number was not consumed";
}

// Mana is read from the network's player table, because it is kept there and not in the ledger,
// and still has to be restored with the rest.
Variant world_tables(RequestHost& h) {
    return Variant{{"structures", h.world->structures},
                   {"gathered", h.world->gathered},
                   {"claimed", h.world->claimed},
                   {"raids", h.world->raids},
                   {"mana", engine::field(h.network->players[RequestHost::REMOTE], "mana")}};
}

// The kind decides which backups the server takes, so each entry pairs a kind with the tables it
// may change. When a kind learns to change another table, its state function here has to read that
// table too.
INSTANTIATE_TEST_SUITE_P(
    Requests, RequestRestoreTest,
    ::testing::Values(RestoreCase{"the_world_tables_and_mana", "build",
                                  [](RequestHost& h) {
                                      // Changes a row that was there and then adds one that was
                                      // not: restoring has to bring s1 back to 300 and remove s2.
                                      h.world->structures["s1"]["hp"] = 1;
                                      h.world->structures["s2"] = Variant{{"owner", BOB}};
                                      h.world->gathered["tree_1"] = 99;
                                      h.world->claimed["c"] = true;
                                      h.world->raids["r"] = Variant::object();
                                      h.network->players[RequestHost::REMOTE]["mana"] = 5;
                                  },
                                  world_tables},
                      RestoreCase{"every_account_and_the_rooms", "v44_join",
                                  [](RequestHost& h) {
                                      // A join writes to accounts other than the requester's. Here
                                      // Alice's gets a room code, so a backup of Bob's alone would
                                      // not be enough.
                                      h.account(ALICE)["v44_room_code"] = "R1";
                                      h.rooms->rooms["R2"] = Variant{{"members", Variant::array({BOB})}};
                                  },
                                  [](RequestHost& h) {
                                      return Variant{{"alice", h.account(ALICE)}, {"rooms", h.rooms->rooms}};
                                  }},
                      RestoreCase{"every_account_for_a_party_pickup", "v33_pickup",
                                  [](RequestHost& h) { h.account(ALICE)["inventory"]["wood"] = 0; },
                                  [](RequestHost& h) { return h.account(ALICE); }},
                      RestoreCase{"the_coop_tables_and_the_nexus_batch", "v39_activity",
                                  [](RequestHost& h) {
                                      V36Coop& coop = coop_of(h);
                                      coop.event = Variant{{"kind", "Rift Boss"}, {"v39_era", 0}};
                                      coop.event_peers.insert(RequestHost::REMOTE);
                                      coop.enemies["e1"] = Variant{{"hp", 40}};
                                      ++coop.serial;
                                      // The group batch lives in static members outside the tree's
                                      // tables, which is why it is compared separately from the
                                      // coop backup.
                                      QNV39Nexus::staged = {RequestHost::REMOTE};
                                      QNV39Nexus::staged_arena = true;
                                  },
                                  [](RequestHost& h) {
                                      coop_of(h);
                                      return Variant{{"tables", QNV39Nexus::backup(*h.tree)},
                                                     {"staged", QNV39Nexus::staged},
                                                     {"arena", QNV39Nexus::staged_arena}};
                                  }},
                      RestoreCase{"the_vehicles", "v33_mount",
                                  [](RequestHost& h) {
                                      h.tree->find<V33Social>()->vehicles["car_1"] = Variant{{"owner", BOB}};
                                  },
                                  [](RequestHost& h) { return h.tree->find<V33Social>()->vehicles; }},
                      RestoreCase{
                          "the_elevator_of_the_peer", "v33_lift_start",
                          [](RequestHost& h) {
                              // The change writes four things under the peer's number: ticket,
                              // state, peak height and the airborne mark. They are compared
                              // through the elevator's own snapshot of this peer, so a restore
                              // that forgets one of them shows up as a difference.
                              h.tree->service<QNV46ServerLifts>().tickets[RequestHost::REMOTE] = {
                                  "Skyscraper_10", {-24, 2.29, -19.4}, {-24, 34.49, -19.4}, 1e9};
                              h.tree->service<QNV46ServerLifts>().states[RequestHost::REMOTE] = {
                                  "Skyscraper_10", {-24, 2.29, -19.4}, "moving"};
                              h.tree->service<QNV37FallTables>().peaks[RequestHost::REMOTE] = 2.29;
                              h.tree->service<QNV37FallTables>().airborne[RequestHost::REMOTE] = false;
                          },
                          [](RequestHost& h) { return QNV46Elevator::snapshot(*h.tree, RequestHost::REMOTE); }}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------------------------------ durable tickets

class RequestDurableHost : public RequestHost {
protected:
    // Production mode and a player inside the battle arena are the two conditions under which a
    // request is saved by a ticket of the durable queue instead of a direct write.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RequestHost::SetUp());
        production->production = true;
        battle->fighting.insert(RequestHost::REMOTE);
    }
};

// A ticket that cannot be taken has to end like a write that failed: number and cosmetic are put
// back and the requester gets the same message. The server does not fall back to writing directly.
TEST_F(RequestDurableHost, ARefusedTicketIsAFailedWrite) {
    // Production without a healthy storage service: the queue takes no ticket.
    ASSERT_FALSE(production->storage_ready());
    const int writes = world->persists;
    send(REMOTE, 1, "v46_cosmetic", {{"id", "neon_veil"}});
    EXPECT_EQ(seq_of(BOB), 0);
    EXPECT_FALSE(engine::has_field(account(BOB), "v46_cosmetic"));
    EXPECT_EQ(world->persists, writes) << "a battle-arena player's request is never written synchronously";
    ASSERT_EQ(replies_to(REMOTE).size(), 1u);
    EXPECT_EQ(replies_to(REMOTE)[0].message, V9World::SAVE_FAILED);
}

TEST_F(RequestDurableHost, OutsideTheBattleArenaTheLedgerIsWrittenAtOnce) {
    // Outside the arena the other path is taken even in production: one direct write, found in the
    // storage's ledger with number 1, and the reply follows within the same call.
    battle->fighting.clear();
    const auto storage = std::make_shared<testing_env::FakeStorage>();
    storage->attach(*production);
    const int writes = world->persists;
    send(REMOTE, 1, "v46_cosmetic", {{"id", "neon_veil"}});
    EXPECT_EQ(world->persists, writes + 1);
    EXPECT_EQ(engine::field(engine::field(storage->ledger(), "accounts"), BOB)["seq"], 1);
    EXPECT_EQ(replies_to(REMOTE).size(), 1u);
}

// A follow-up may come after the peer has changed hands. It is tried first for an account the peer
// is not bound to and then for the right account with the binding gone; both must send no reply,
// profile or broadcast.
TEST_F(RequestHost, AFollowUpForAPeerNoLongerBoundToTheAccountDoesNothing) {
    account(BOB)["last_ok"] = true;
    world->_operation_committed(REMOTE, ALICE, 1, "travel", false);
    world->peer_accounts.erase(REMOTE);
    world->_operation_committed(REMOTE, BOB, 1, "travel", false);
    EXPECT_TRUE(world->replies.empty());
    EXPECT_TRUE(world->profiles_sent.empty());
    EXPECT_TRUE(network->broadcasts.empty());
}

// A production server whose storage service answers, so that the durable queue takes tickets.
class RequestProductionHost : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the tree goes first, while the clock, the storage
    // and the user directory it was built with still exist.
    testing_env::UserDir user_dir;
    const std::shared_ptr<testing_env::FakeStorage> storage = std::make_shared<testing_env::FakeStorage>();
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
    std::unique_ptr<engine::SceneTree> tree;
    // The plain pointers below belong to the tree and are valid only as long as it stands.
    V9World* world = nullptr;
    V71Durable* durable = nullptr;
    V49Battle* battle = nullptr;

    void SetUp() override {
        tree = std::make_unique<engine::SceneTree>(engine::SceneTreeOptions{{"--server"}, true, clock});
        singletons::add_all(*tree);
        tree->add_autoload(std::make_unique<V44Rooms>());
        battle = tree->add_autoload(std::make_unique<V49Battle>());
        // A dedicated server made a production one by its storage service, reached through the fake's transport.
        storage->attach(*tree->find<V45Production>());
        ASSERT_TRUE(tree->find<V45Production>()->storage_ready());
        auto* network = tree->find<V7Network>();
        // A free port can be lost before it is bound, so hosting is tried with up to five of them.
        for (int attempt = 0; attempt < 5 && !network->active(); ++attempt) {
            const int port = testing_env::free_udp_port();
            ASSERT_GT(port, 0);
            testing_env::ScopedEnv env("VMN_SERVER_PORT", std::to_string(port));
            network->host_game(true);
        }
        ASSERT_TRUE(network->active());
        world = tree->find<V9World>();
        durable = tree->find<V71Durable>();
        // Account, binding and player row are entered by hand in place of a real join. A bound
        // peer without a player row would have its requests ignored.
        world->accounts[BOB] = Variant{{"player_id", "bob"}, {"inventory", Variant::object()}, {"seq", 0}};
        world->peer_accounts[RequestHost::REMOTE] = BOB;
        network->players[RequestHost::REMOTE] = Variant{{"position", Variant::array({0, 0, 0})}};
        // Sends this player's requests through the durable queue.
        battle->fighting.insert(RequestHost::REMOTE);
        clock->advance_usec(1'000'000);
    }
};

// The number rises in memory at once, but nothing is answered until the ticket is confirmed. Until
// then the account is blocked and a further request from it is dropped. After the confirmation and
// one step of the tree, the reply and the profile go out and the block ends.
TEST_F(RequestProductionHost, ABattleArenaPlayersRequestIsAnsweredOnceItsTicketIsConfirmed) {
    const int writes = world->persists;
    world->_operate(RequestHost::REMOTE, 1, "v46_cosmetic", {{"id", "neon_veil"}});
    EXPECT_EQ(engine::int_field(world->accounts[BOB], "seq"), 1);
    EXPECT_EQ(world->persists, writes) << "a ticket, not a synchronous write";
    EXPECT_TRUE(durable->blocked(BOB));
    EXPECT_TRUE(world->replies.empty());
    // More than the 120 ms spacing, so what stops the second request is the open commit and not
    // the time between the two.
    clock->advance_usec(200'000);
    world->_operate(RequestHost::REMOTE, 2, "v46_cosmetic", {{"id", "chrono_azure"}});
    EXPECT_EQ(engine::int_field(world->accounts[BOB], "seq"), 1) << "waits behind its own commit";

    // Confirms up to the newest ticket handed out, which includes the one of this request. The
    // zero-length step then lets the tree act on it without moving time.
    durable->confirm(durable->watermark());
    tree->step(0.0);
    ASSERT_EQ(world->replies.size(), 1u);
    EXPECT_EQ(world->replies[0].seq, 1);
    EXPECT_TRUE(world->replies[0].ok);
    ASSERT_FALSE(world->profiles_sent.empty());
    EXPECT_EQ(world->profiles_sent.back(), RequestHost::REMOTE);
    EXPECT_FALSE(durable->blocked(BOB));
}

// The binding is removed between the ticket and its confirmation. The commit itself still goes
// through, but its follow-up finds no peer bound to the account and sends nothing.
TEST_F(RequestProductionHost, APeerThatLeftBeforeTheConfirmationGetsNothing) {
    world->_operate(RequestHost::REMOTE, 1, "v46_cosmetic", {{"id", "neon_veil"}});
    world->peer_accounts.erase(RequestHost::REMOTE);
    durable->confirm(durable->watermark());
    tree->step(0.0);
    EXPECT_TRUE(world->replies.empty());
    EXPECT_TRUE(world->profiles_sent.empty());
}

// ------------------------------------------------------------------------------ follow-up, by kind

struct FollowUpCase {
    const char* name;
    std::string kind;
    bool refused;
    // Runs before the request, so it can set up other players, parties or rooms that the follow-up
    // will have to reach.
    std::function<void(RequestHost&)> arrange;
    std::function<void(RequestHost&)> check;
};

class RequestFollowUpTest : public RequestHost, public ::testing::WithParamInterface<FollowUpCase> {};

// Adds peer 8, bound to a third account, so that a case can see who besides the requester is told.
// The kind itself is replaced by a stub; what is tested is the work done after it succeeds or
// refuses.
TEST_P(RequestFollowUpTest, ASuccessReachesTheOthersItConcerns) {
    const FollowUpCase& c = GetParam();
    bind(8, std::string(64, 'c'));
    network->players[8] = Variant{{"position", Variant::array({0, 0, 0})}};
    if (c.arrange) {
        c.arrange(*this);
    }
    world->mutate_hook = [&c](int, const std::string&, Variant& account, const std::string&, const Variant&) {
        // Set for each kind, though it is the mount case that reads it back, in the arguments of
        // _show_mount.
        account["v26_mount_id"] = "horse_1";
        return c.refused ? SHORT_OF_WOOD : "";
    };
    // Drops what the preparation may have broadcast, so that the lists below hold the request's
    // own calls.
    network->broadcasts.clear();
    send(REMOTE, 1, c.kind);
    ASSERT_EQ(replies_to(REMOTE).size(), 1u);
    ASSERT_FALSE(world->profiles_sent.empty());
    EXPECT_EQ(world->profiles_sent.front(), REMOTE) << "the requester's profile comes first";
    c.check(*this);
}

// Keeps the order of sending, because several cases demand an order and not just a set of calls.
std::vector<std::string> broadcast_methods(RequestHost& h) {
    std::vector<std::string> out;
    for (const auto& call : h.network->broadcasts) {
        out.push_back(call.method);
    }
    return out;
}

// Where a case compares a whole vector, it fixes both who is told and in what order. A new
// follow-up for a kind therefore has to be entered at its right place in the list.
INSTANTIATE_TEST_SUITE_P(
    Requests, RequestFollowUpTest,
    ::testing::Values(
        FollowUpCase{"a_refusal_is_logged_and_goes_no_further", "travel", true, nullptr,
                     [](RequestHost& h) {
                         EXPECT_TRUE(h.network->broadcasts.empty());
                         const auto events = h.logged("invalid_server_request");
                         ASSERT_EQ(events.size(), 1u);
                         EXPECT_EQ(events[0].data["kind"], "travel");
                         EXPECT_EQ(events[0].data["reason"], SHORT_OF_WOOD);
                     }},
        FollowUpCase{"travel_shows_the_era_then_warps", "travel", false, nullptr,
                     [](RequestHost& h) {
                         // The era has to be shown before the player is moved, so the two calls
                         // are compared in order.
                         ASSERT_EQ(broadcast_methods(h), (std::vector<std::string>{"_show_era", "_warp_player"}));
                         EXPECT_EQ(h.network->broadcasts[0].args[0], RequestHost::REMOTE);
                     }},
        FollowUpCase{
            "a_mount_shows_the_mount_and_travels", "v26_mount", false, nullptr,
            [](RequestHost& h) {
                ASSERT_EQ(broadcast_methods(h), (std::vector<std::string>{"_show_mount", "_show_era", "_warp_player"}));
                EXPECT_EQ(h.network->broadcasts[0].args, Variant::array({RequestHost::REMOTE, "horse_1"}));
            }},
        FollowUpCase{"mana_is_broadcast", "v22_mana", false,
                     [](RequestHost& h) { h.network->players[RequestHost::REMOTE]["mana"] = 70; },
                     [](RequestHost& h) {
                         ASSERT_EQ(broadcast_methods(h), std::vector<std::string>{"_mana"});
                         EXPECT_EQ(h.network->broadcasts[0].args, Variant::array({RequestHost::REMOTE, 70}));
                     }},
        FollowUpCase{
            "a_cosmetic_publishes_the_appearance", "v46_cosmetic", false, nullptr,
            [](RequestHost& h) { EXPECT_TRUE(h.network->players[RequestHost::REMOTE].contains("appearance")); }},
        FollowUpCase{"a_build_sends_the_world_to_every_bound_peer", "build", false, nullptr,
                     [](RequestHost& h) {
                         EXPECT_EQ(h.world->world_snapshots_sent, (std::vector<int>{1, RequestHost::REMOTE, 8}));
                     }},
        FollowUpCase{"a_pickup_refreshes_the_party", "v33_pickup", false,
                     [](RequestHost& h) {
                         // Peer 9 is in the party but bound to no account, so the expected
                         // profiles are those of the requester and peer 8.
                         h.tree->find<V33Social>()->parties[RequestHost::REMOTE] = {RequestHost::REMOTE, 8, 9};
                     },
                     [](RequestHost& h) {
                         EXPECT_EQ(h.world->profiles_sent, (std::vector<int>{RequestHost::REMOTE, 8}));
                     }},
        FollowUpCase{"a_course_entry_refreshes_the_ticket_holders", "v23_enter", false,
                     [](RequestHost& h) {
                         // The third account holds a return ticket, which is what makes peer 8 one
                         // of those refreshed although it sent nothing.
                         h.account(std::string(64, 'c'))["v24_return"] = Variant{{"era", 0}};
                     },
                     [](RequestHost& h) {
                         EXPECT_EQ(h.world->profiles_sent, (std::vector<int>{RequestHost::REMOTE, 8}));
                         EXPECT_EQ(broadcast_methods(h), (std::vector<std::string>{"_show_era", "_warp_player"}));
                     }},
        FollowUpCase{"a_room_join_is_logged_and_commits_every_member", "v44_join", false,
                     [](RequestHost& h) {
                         // Bob's room is R1 with Alice. The commits start with Bob as the
                         // requester and go on with Alice, while the member of R2 is not touched.
                         h.account(BOB)["v44_room_code"] = "R1";
                         h.rooms->rooms = Variant{{"R1", {{"members", Variant::array({ALICE, BOB})}}},
                                                  {"R2", {{"members", Variant::array({std::string(64, 'c')})}}}};
                     },
                     [](RequestHost& h) {
                         EXPECT_EQ(h.rooms->commits, (std::vector<std::string>{BOB, ALICE}));
                         const auto events = h.logged("room_join");
                         ASSERT_EQ(events.size(), 1u);
                         EXPECT_EQ(events[0].data["room"], "R1");
                     }},
        FollowUpCase{"a_saved_group_entry_sends_its_batch_on_its_way", "v39_activity", false,
                     [](RequestHost&) { QNV39Nexus::staged = {8}; },
                     [](RequestHost& h) {
                         // The batch is emptied once its members have been sent off, so that a
                         // later request does not send them again.
                         EXPECT_TRUE(QNV39Nexus::staged.empty());
                         EXPECT_EQ(h.world->profiles_sent, (std::vector<int>{RequestHost::REMOTE, 8}));
                         EXPECT_EQ(broadcast_methods(h), (std::vector<std::string>{"_show_era", "_warp_player"}));
                     }}),
    [](const auto& info) { return std::string(info.param.name); });

// Bob moves from R1 to R2 in one request. Members of both rooms are committed: Bob first, then
// Alice, whom he left, then carol, whom he joined. Looking at the rooms after the change alone
// would miss Alice.
TEST_F(RequestHost, LeavingARoomCommitsTheMembersItLeft) {
    const std::string carol(64, 'c');
    rooms->rooms =
        Variant{{"R1", {{"members", Variant::array({ALICE, BOB})}}}, {"R2", {{"members", Variant::array({carol})}}}};
    world->mutate_hook = [this, carol](int, const std::string&, Variant&, const std::string&, const Variant&) {
        rooms->rooms["R1"]["members"] = Variant::array({ALICE});
        rooms->rooms["R2"]["members"] = Variant::array({carol, BOB});
        return "";
    };
    send(REMOTE, 1, "v44_leave");
    EXPECT_EQ(rooms->commits, (std::vector<std::string>{BOB, ALICE, carol}));
}

// The account has a battle before the request and none after it. That difference, and not the
// kind, which is plain travel here, is what detaches the peer.
TEST_F(RequestHost, LeavingTheBattleArenaDetachesItsMembers) {
    account(BOB)["v49_battle"] = Variant{{"match", "m1"}};
    world->mutate_hook = [](int, const std::string&, Variant& account, const std::string&, const Variant&) {
        account.erase("v49_battle");
        return "";
    };
    send(REMOTE, 1, "travel");
    EXPECT_EQ(battle->detached, std::vector<int>{REMOTE});
}

// --------------------------------------------------------------------------------------- bad input

struct BadArgumentsCase {
    const char* name;
    Variant args;
};

class RequestArgumentsTest : public RequestHost, public ::testing::WithParamInterface<BadArgumentsCase> {};

// Hands over the raw argument list as it would come from the network. A list of the wrong form
// must stop before the number is looked at: no number used, nothing changed, no reply, and a
// single log entry.
TEST_P(RequestArgumentsTest, IsIgnoredAndLogged) {
    deliver(REMOTE, GetParam().args);
    EXPECT_EQ(seq_of(BOB), 0);
    EXPECT_FALSE(engine::has_field(account(BOB), "v46_cosmetic"));
    EXPECT_TRUE(world->replies.empty());
    EXPECT_EQ(logged("invalid_server_request").size(), 1u);
}

// The accepted form is a whole number, a text and an object, exactly three. Values that could be
// converted are refused too: "1", 1.5 and true do not pass for the number 1.
INSTANTIATE_TEST_SUITE_P(
    Requests, RequestArgumentsTest,
    ::testing::Values(BadArgumentsCase{"seq_as_text", Variant::array({"1", "v46_cosmetic", {{"id", "neon_veil"}}})},
                      BadArgumentsCase{"seq_as_fraction", Variant::array({1.5, "v46_cosmetic", {{"id", "neon_veil"}}})},
                      BadArgumentsCase{"seq_as_boolean", Variant::array({true, "v46_cosmetic", {{"id", "neon_veil"}}})},
                      BadArgumentsCase{"kind_as_number", Variant::array({1, 46, {{"id", "neon_veil"}}})},
                      BadArgumentsCase{"data_as_list",
                                       Variant::array({1, "v46_cosmetic", Variant::array({"neon_veil"})})},
                      BadArgumentsCase{"data_as_text", Variant::array({1, "v46_cosmetic", "neon_veil"})},
                      BadArgumentsCase{"too_few", Variant::array({1, "v46_cosmetic"})},
                      BadArgumentsCase{"too_many", Variant::array({1, "v46_cosmetic", Variant::object(), 1})},
                      BadArgumentsCase{"not_a_list", Variant{{"seq", 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The kind is 25 characters repeated 40 times, 1000 in all, with line breaks and text that looks
// like an event of its own. Both places that log a kind are covered: a peer without an account and
// a refused unknown kind. Each must give one line with the kind cut to LOGGED_KIND characters.
TEST_F(RequestHost, ALongKindWithLineBreaksIsLoggedShortOnOneLine) {
    std::string kind;
    for (int i = 0; i < 40; ++i) {
        kind += "v46_x\n{\"event\":\"forged\"}\n";
    }
    send(9, 1, kind);                          // unbound
    send(REMOTE, 1, kind, {{"refuse", true}}); // bound: an unknown kind, refused and logged with its reason
    const auto lines = testing_env::logged_events();
    ASSERT_EQ(lines.size(), 2u) << "no line of its own for anything inside the kind";
    for (const auto& line : lines) {
        EXPECT_EQ(line.event, "invalid_server_request");
        const std::string logged = engine::text_field(line.data, "kind");
        EXPECT_EQ(engine::utf8::length(logged), V9World::LOGGED_KIND);
        // Read back from the log, the kept part equals the start of the kind, so it is shortened
        // without being altered.
        EXPECT_EQ(logged, kind.substr(0, V9World::LOGGED_KIND));
    }
    // A peer without an account can be identified by its peer number alone, so the entry has to
    // carry it.
    EXPECT_EQ(lines[0].data["peer"], 9);
}

// ------------------------------------------------------------------------------------------ bag rule

struct BagCase {
    const char* name;
    Variant before;
    Variant after;
    bool accepted;
};

class RequestBagTest : public ::testing::TestWithParam<BagCase> {};

// Calls the rule directly with the possessions before and after, without a host, so the table can
// cover borders that would be laborious to reach by requests.
TEST_P(RequestBagTest, AcceptsOnlyWhatKeepsTheLimitOrGivesAway) {
    EXPECT_EQ(V9World::accepts(GetParam().before, GetParam().after), GetParam().accepted);
}

// Every bag also holds one spell and a negative count of stone. Neither changes between before and
// after unless a case says so, which leaves wood, gear and weapons as what decides.
Variant bag(int64_t wood, const Variant& gear = Variant::object(), const Variant& weapons = Variant::array()) {
    return Variant{{"inventory", {{"wood", wood}, {"stone", -5}}},
                   {"gear", gear},
                   {"weapons", weapons},
                   {"v22_spells", Variant::array({"fire"})},
                   {"v22_forms", Variant::array()}};
}

// Up to the limit anything goes: 1999 wood passes and 2000 does not. Above it nothing may be
// added, even when the sum falls: 2100 wood against 2090 and a bow is refused, and so is swapping
// piece a for piece b. In the last case stone falls by 495 while wood grows by 1, and the gain
// still counts.
INSTANTIATE_TEST_SUITE_P(
    Requests, RequestBagTest,
    ::testing::Values(
        BagCase{"up_to_the_limit", bag(1990), bag(1999), true}, BagCase{"one_over", bag(1999), bag(2000), false},
        BagCase{"over_and_growing", bag(2100), bag(2101), false},
        BagCase{"over_and_dropping", bag(2100), bag(2000), true},
        BagCase{"over_and_unchanged", bag(2100), bag(2100), true},
        BagCase{"over_a_new_piece_for_wood", bag(2100, {{"a", 1}}), bag(2099, {{"a", 1}, {"b", 1}}), false},
        BagCase{"over_a_piece_swapped_for_another", bag(2100, {{"a", 1}}), bag(2100, {{"b", 1}}), false},
        BagCase{"over_a_new_weapon", bag(2100), bag(2090, Variant::object(), Variant::array({"bow"})), false},
        BagCase{"over_a_piece_sold", bag(2100, {{"a", 1}}), bag(2100), true},
        BagCase{"negative_counts_do_not_hide_a_gain", bag(2000),
                Variant{{"inventory", {{"wood", 2001}, {"stone", -500}}}, {"v22_spells", Variant::array({"fire"})}},
                false}),
    [](const auto& info) { return std::string(info.param.name); });

// --------------------------------------------------------------------------------------- the client

TEST_F(RequestHost, WithoutAProfileNothingIsSent) {
    EXPECT_FALSE(world->request("v46_cosmetic", {{"id", "neon_veil"}}));
    EXPECT_EQ(notices, std::vector<std::string>{V9World::AWAIT_PROFILE});
    EXPECT_TRUE(world->pending.is_null());
    EXPECT_TRUE(world->sent.empty());
}

// Follows one request through its life on the client. It stays pending while the server holds it
// back, a second request is refused locally meanwhile, and the resend with the same number brings
// the profile that clears it.
TEST_F(RequestHost, ARequestWaitsForItsProfileAndTheNextOneWaitsForIt) {
    world->_send_profile(OWN);
    ASSERT_TRUE(world->profile_ready);
    durable()->owners[ALICE] = 1; // the server holds the request back; the client still waits for it
    EXPECT_TRUE(world->request("v46_cosmetic", {{"id", "neon_veil"}}));
    EXPECT_EQ(world->pending, (Variant{{"seq", 1}, {"kind", "v46_cosmetic"}, {"data", {{"id", "neon_veil"}}}}));
    // Refused on the client: the count of sent messages stays at 1, so the second request does not
    // reach the server and takes no number.
    EXPECT_FALSE(world->request("travel"));
    EXPECT_EQ(notices, std::vector<std::string>{V9World::PREVIOUS_PENDING});
    ASSERT_EQ(world->sent.size(), 1u);

    durable()->owners.clear();
    // At exactly 2000 ms nothing is resent; one more millisecond is enough.
    advance_ms(2000);
    world->resend_pending();
    EXPECT_EQ(world->sent.size(), 1u) << "not before more than two seconds";
    advance_ms(1);
    world->resend_pending();
    ASSERT_EQ(world->sent.size(), 2u);
    EXPECT_EQ(world->sent[1].seq, 1) << "the same number";
    EXPECT_TRUE(world->pending.is_null()) << "its profile arrived";
    EXPECT_EQ(world->profile["seq"], 1);
}

// The first request is applied and cleared at once. The second comes 50 ms later, inside the 120
// ms spacing, so the server drops it without a word and it stays pending with number 2. The resend
// after 2001 ms gets it applied, so the player loses time but not the request.
TEST_F(RequestHost, OfTwoRequests50MsApartTheSecondIsAppliedOnItsResend) {
    world->_send_profile(OWN);
    ASSERT_TRUE(world->request("v46_cosmetic", {{"id", "neon_veil"}}));
    ASSERT_TRUE(world->pending.is_null());
    advance_ms(50);
    ASSERT_TRUE(world->request("v46_cosmetic", {{"id", "chrono_azure"}}));
    // The server is still at 1 although the client already holds 2, which is the state that the
    // resend has to repair.
    EXPECT_EQ(seq_of(ALICE), 1);
    EXPECT_EQ(world->pending["seq"], 2);
    advance_ms(2001);
    world->resend_pending();
    EXPECT_EQ(seq_of(ALICE), 2);
    EXPECT_EQ(account(ALICE)["v46_cosmetic"], "chrono_azure");
    EXPECT_TRUE(world->pending.is_null());
}

struct ConfirmCase {
    int64_t profile_seq;
    bool cleared;
};

class RequestConfirmTest : public RequestHost, public ::testing::WithParamInterface<ConfirmCase> {};

// The pending request has number 8. A profile at 7 was made before it and clears nothing, 8
// confirms it, and 9 shows that the server is already past it.
TEST_P(RequestConfirmTest, OnlyAProfileOfAtLeastItsNumberClearsThePendingRequest) {
    world->_send_profile(OWN);
    // Entered by hand, so that nothing is sent and the profile's number can be chosen freely.
    world->pending = Variant{{"seq", 8}, {"kind", "v46_cosmetic"}, {"data", Variant::object()}};
    // A reply reports the result but does not bring the changed account, so the request has to
    // wait for the profile.
    world->_reply(8, true, V9World::CONFIRMED);
    EXPECT_FALSE(world->pending.is_null()) << "the reply alone does not clear it";
    account(ALICE)["seq"] = GetParam().profile_seq;
    world->_send_profile(OWN);
    EXPECT_EQ(world->pending.is_null(), GetParam().cleared);
}

INSTANTIATE_TEST_SUITE_P(Requests, RequestConfirmTest,
                         ::testing::Values(ConfirmCase{7, false}, ConfirmCase{8, true}, ConfirmCase{9, true}),
                         [](const auto& info) { return "profile_" + std::to_string(info.param.profile_seq); });

// Both outcomes reach the signal with number, result and message. The notice shown to the player
// is for the refusal only; a success stays silent.
TEST_F(RequestHost, AReplyIsSignalledAndARefusalShown) {
    std::vector<std::string> finished;
    // The connection is tied to the world's life. The lambda fills a local list by reference,
    // which is sound here because both replies are made before the test returns.
    world->operation_finished.connect(world->life(), [&](int64_t seq, bool ok, const std::string& message) {
        finished.push_back(std::to_string(seq) + (ok ? " ok " : " no ") + message);
    });
    world->_reply(3, true, V9World::CONFIRMED);
    world->_reply(4, false, SHORT_OF_WOOD);
    EXPECT_EQ(finished, (std::vector<std::string>{"3 ok " + V9World::CONFIRMED, "4 no " + SHORT_OF_WOOD}));
    EXPECT_EQ(notices, std::vector<std::string>{SHORT_OF_WOOD});
}

// Numbers belong to the account of a session. A request kept from the last one could otherwise be
// resent to a server that never saw it, or hold back the first request of the new session.
TEST_F(RequestHost, ANewSessionForgetsTheRequestOfTheLastOne) {
    world->pending = Variant{{"seq", 3}, {"kind", "travel"}, {"data", Variant::object()}};
    world->_session(true);
    EXPECT_TRUE(world->pending.is_null());
}

} // namespace
