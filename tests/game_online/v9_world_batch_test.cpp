// The frame's batch of numbered requests on the personal host: what the transport read in one frame is applied
// in arrival order, made durable by one write, and answered only after it; a failed write restores and refuses
// every request of the batch.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "addons/network/v7_network.h"
#include "engine/core/files.h"
#include "engine/core/json.h"
#include "game/online/v9_world.h"
#include "tests/game_online/request_host.h"
#include "tests/support/fake_storage.h"

using engine::Variant;

namespace {

using testing_env::ALICE;
using testing_env::BOB;

// 64 characters, the length of a real account id, which is a SHA-256 in hex.
const std::string CAROL(64, 'c');

class RequestBatchTest : public testing_env::RequestHostTest {
protected:
    static constexpr int THIRD = 8;
    std::vector<std::string> events;

    void SetUp() override {
        // A fatal assertion leaves just the function it stands in. The wrapper stops this SetUp as
        // well when a step it calls has failed.
        ASSERT_NO_FATAL_FAILURE(RequestHostTest::SetUp());
        ASSERT_NO_FATAL_FAILURE(bind(THIRD, CAROL));
        network->players[THIRD] = Variant{{"display_name", "Cara"}, {"position", Variant::array({0, 0, 0})}};
        // Saved before the step hook is set, so this write does not appear in events.
        ASSERT_TRUE(world->persist());
        // Each request sets the requester's coins and places a building of its own in the shared world.
        world->mutate_hook = [this](int, const std::string& id, Variant& account, const std::string&,
                                    const Variant& data) {
            // Each request changes both its own account and the structures shared by all, so
            // undoing a batch has to cover the two. The empty string returned means that the
            // request is accepted.
            account["coins"] = engine::int_field(data, "coins");
            world->structures[id] = Variant{{"owner", id}, {"hp", 300}};
            return "";
        };
        // The writer notes each write with the answers given so far.
        world->persist_faults.at_step = [this](engine::WriteVerifiedStep) {
            events.push_back("write after " + std::to_string(world->replies.size()) + " replies");
            return true;
        };
    }
    // The hooks use events, a member of this class, which is destroyed before the members of the
    // base class. A write while the host shuts down would otherwise reach a vector that no longer
    // exists.
    void TearDown() override { world->persist_faults = {}; }

    void fail_writes() {
        world->persist_faults.at_step = [this](engine::WriteVerifiedStep) {
            events.push_back("failed write");
            return false;
        };
    }
    // Calls the transport reads between two frames, then the frame that reads the rest and applies them.
    void frame_reading(const std::function<void()>& reads) {
        // Holding has to begin before the calls are read, and the step after them applies the
        // batch. Checks inside reads therefore see the state before anything is applied.
        network->rules->hold_calls();
        reads();
        tree->step(0.0);
    }
    // Both use number 1, which is no conflict because each account counts its own sequence.
    void coins_from_two(int64_t bob, int64_t carol) {
        send(REMOTE, 1, "test_kind", {{"coins", bob}});
        send(THIRD, 1, "test_kind", {{"coins", carol}});
    }
    int64_t coins_of(const Variant& ledger, const std::string& id) const {
        // The default of -1 tells a missing account or field from one that really has 0 coins.
        return engine::int_field(engine::field(engine::field(ledger, "accounts"), id), "coins", -1);
    }
};

TEST_F(RequestBatchTest, TwoRequestsOfOneFrameCostOneWriteAndAreAnsweredAfterIt) {
    const int writes = world->persists;
    frame_reading([this] {
        coins_from_two(5, 6);
        EXPECT_EQ(seq_of(BOB), 0) << "held for the frame";
        EXPECT_TRUE(world->replies.empty());
    });

    EXPECT_EQ(world->persists, writes + 1);
    // A single entry with 0 replies: both requests share one write, and neither was answered
    // before it.
    EXPECT_EQ(events, std::vector<std::string>{"write after 0 replies"});
    ASSERT_EQ(world->replies.size(), 2u);
    EXPECT_EQ(world->replies[0].peer, REMOTE) << "in arrival order";
    EXPECT_EQ(world->replies[1].peer, THIRD);
    EXPECT_TRUE(world->replies[0].ok && world->replies[1].ok);
    const Variant stored = on_disk(main_file());
    EXPECT_EQ(coins_of(stored, BOB), 5);
    EXPECT_EQ(coins_of(stored, CAROL), 6);
    EXPECT_TRUE(engine::field(stored, "structures").contains(BOB));
    EXPECT_TRUE(engine::field(stored, "structures").contains(CAROL));
}

TEST_F(RequestBatchTest, AFailedWriteRestoresAndRefusesEveryRequestOfTheFrameAndTheRetryIsApplied) {
    const Variant structures = world->structures;
    const Variant bob = account(BOB);
    const Variant carol = account(CAROL);
    const int64_t revision = world->revision;
    fail_writes();
    frame_reading([this] { coins_from_two(5, 6); });

    EXPECT_EQ(events, std::vector<std::string>{"failed write"}) << "one write for both";
    ASSERT_EQ(world->replies.size(), 2u);
    for (const V9World::Reply& reply : world->replies) {
        EXPECT_FALSE(reply.ok);
        EXPECT_EQ(reply.message, V9World::SAVE_FAILED);
        EXPECT_EQ(reply.seq, 1);
    }
    // The order matters because the second copy already contains the first request's building.
    // Putting back Carol's copy and then Bob's ends at the original; the other way round, Bob's
    // building would remain.
    EXPECT_EQ(world->structures, structures) << "the copies put back, the last request's first";
    EXPECT_EQ(account(BOB), bob) << "the sequence did not advance";
    EXPECT_EQ(account(CAROL), carol);
    EXPECT_EQ(world->revision, revision);

    world->persist_faults = {};
    advance_ms(V9World::RESEND_AFTER_MS);
    // The coins differ from the first attempt, so 7 and 8 on disk come from the retry and not from
    // something left of the refused batch.
    frame_reading([this] { coins_from_two(7, 8); });
    ASSERT_EQ(world->replies.size(), 4u);
    EXPECT_TRUE(world->replies[2].ok && world->replies[3].ok) << "the same numbers again";
    EXPECT_EQ(seq_of(BOB), 1);
    EXPECT_EQ(seq_of(CAROL), 1);
    EXPECT_EQ(coins_of(on_disk(main_file()), BOB), 7);
    EXPECT_EQ(coins_of(on_disk(main_file()), CAROL), 8);
}

TEST_F(RequestBatchTest, TheHostsOwnRequestIsAnsweredAfterItsWrite) {
    world->operation_finished.connect(world->life(), [this](int64_t seq, bool ok, const std::string&) {
        events.push_back("reply " + std::to_string(seq) + (ok ? " ok" : " refused"));
    });
    // There is no frame between the host's own requests: each is written and answered within its
    // call. The answer comes through the signal, and a reply logged before its write would show in
    // the order of events.
    world->_operate(OWN, 1, "test_kind", {{"coins", 9}});
    fail_writes();
    advance_ms(V9World::RESEND_AFTER_MS);
    // The refused request leaves the file as the first one wrote it, which is why the coins on
    // disk are still 9 and not 10.
    world->_operate(OWN, 2, "test_kind", {{"coins", 10}});

    EXPECT_EQ(events,
              (std::vector<std::string>{"write after 0 replies", "reply 1 ok", "failed write", "reply 2 refused"}));
    EXPECT_EQ(coins_of(on_disk(main_file()), ALICE), 9);
}

TEST_F(RequestBatchTest, ARepeatedNumberIsAnsweredOnceAndNeverBeforeTheWriteOfTheFramesChanges) {
    frame_reading([this] {
        send(REMOTE, 1, "test_kind", {{"coins", 5}});
        send(REMOTE, 1, "test_kind", {{"coins", 5}});
    });
    ASSERT_EQ(replies_to(REMOTE).size(), 1u) << "the resend read with its request";

    events.clear();
    advance_ms(V9World::RESEND_AFTER_MS);
    // Carol's request changes the ledger, while Bob's is a repeat that already has its answer.
    // That answer still waits for the write of the frame, so the one reply counted at the write is
    // the one from the frame before.
    frame_reading([this] {
        send(THIRD, 1, "test_kind", {{"coins", 6}});
        send(REMOTE, 1, "test_kind", {{"coins", 5}});
    });
    EXPECT_EQ(events, std::vector<std::string>{"write after 1 replies"});
    ASSERT_EQ(world->replies.size(), 3u);
    EXPECT_EQ(world->replies[1].peer, THIRD);
    EXPECT_EQ(world->replies[2].peer, REMOTE) << "the stored answer, after the other's write";
    EXPECT_TRUE(world->replies[2].ok);
}

TEST_F(RequestBatchTest, AProductionServerSavesTheFramesRequestsOnce) {
    const auto storage = std::make_shared<testing_env::FakeStorage>();
    storage->attach(*production);
    ASSERT_TRUE(production->storage_ready());
    frame_reading([this] { coins_from_two(5, 6); });

    int saves = 0;
    for (const testing_env::FakeStorage::Call& call : storage->calls()) {
        // Storage gets other calls too, so only the path /save is counted.
        saves += call.path == "/save" ? 1 : 0;
    }
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(coins_of(storage->ledger(), BOB), 5);
    EXPECT_EQ(coins_of(storage->ledger(), CAROL), 6);
    ASSERT_EQ(world->replies.size(), 2u);
    EXPECT_TRUE(world->replies[0].ok && world->replies[1].ok);
}

TEST_F(RequestBatchTest, SceneReportsAreNotHeldForTheFrame) {
    network->rules->hold_calls();
    // Scene reports carry number 0 and do not join the batch. The checks come before the step, so
    // they can pass only if the reports take effect at once, even while calls are held.
    send(REMOTE, 0, "v64_scene_failed", {{"reason", "missing"}});
    EXPECT_TRUE(sessions->loading(REMOTE));
    send(REMOTE, 0, "v64_scene_ready", sessions->own_state(REMOTE));
    EXPECT_FALSE(sessions->loading(REMOTE));
    EXPECT_TRUE(world->held_requests.empty());
    tree->step(0.0);
}

} // namespace
