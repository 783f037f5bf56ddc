// The personal host's background writer: batched requests, one worker at a time on its own copy, and what a
// failed background write stops.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "engine/core/files.h"
#include "game/online/v71_durable.h"
#include "game/online/v9_world.h"
#include "tests/game_online/ledger_host.h"

using engine::Variant;

namespace {

using testing_env::ALICE;

class BackgroundTest : public testing_env::HostedLedgerTest {
protected:
    // Reads the file and not the ledger in memory, which lets a test tell which state of the coins
    // a write has caught.
    int64_t coins_on_disk() const { return on_disk(main_file())["accounts"][ALICE]["coins"].get<int64_t>(); }
};

TEST_F(BackgroundTest, TenRequestsWithinTheDelayGiveOneWrite) {
    world->accounts[ALICE] = Variant{{"coins", 1}};
    // Ten rounds of 20 ms end at 200 ms, and the frame after them reaches 250. If later requests
    // moved the date, the last one, at 180 ms, would put it at 430 and that frame would start
    // nothing.
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(world->queue_personal_combat_save());
        frame_after(20);
    }
    EXPECT_EQ(world->personal_saves_started, 0) << "due 250 ms after the first request, not moved by later ones";
    frame_after(50);
    EXPECT_EQ(world->personal_saves_started, 1);
    EXPECT_TRUE(world->finish_personal_save(true));
    EXPECT_EQ(coins_on_disk(), 1);
    frame_after(1000);
    EXPECT_EQ(world->personal_saves_started, 1);
}

TEST_F(BackgroundTest, TheWorkerWritesItsOwnCopy) {
    world->accounts[ALICE] = Variant{{"coins", 1}};
    std::atomic<bool> release{false};
    // The hook holds the worker inside its write until release is set, so the ledger can be
    // changed while the write is surely under way.
    world->persist_faults.at_step = [&release](engine::WriteVerifiedStep) {
        while (!release.load()) {
            std::this_thread::yield();
        }
        return true;
    };
    world->make_personal_save_due_now();
    world->tick_personal_save();
    ASSERT_TRUE(world->personal_save_running());
    world->accounts[ALICE]["coins"] = 2;
    world->tick_personal_save();
    EXPECT_EQ(world->personal_saves_started, 1) << "one worker at most";
    EXPECT_TRUE(world->finish_personal_save(false)) << "still running, not waited for";
    // This has to come before the waiting call below, which would otherwise wait for a worker that
    // cannot go on.
    release = true;
    EXPECT_TRUE(world->finish_personal_save(true));
    EXPECT_FALSE(world->personal_save_running());
    EXPECT_EQ(coins_on_disk(), 1) << "the snapshot taken when it started";
}

TEST_F(BackgroundTest, AFailedBackgroundWriteStopsRequestsAndTicketsUntilASynchronousWriteSucceeds) {
    world->persist_faults.at_step = [](engine::WriteVerifiedStep) { return false; };
    ASSERT_TRUE(world->queue_personal_combat_save());
    frame_after(300);
    EXPECT_FALSE(world->finish_personal_save(true));
    EXPECT_TRUE(world->personal_save_failed);
    EXPECT_FALSE(world->queue_personal_combat_save());
    EXPECT_FALSE(durable->enqueue({ALICE}, [] {}));

    world->persist_faults = {};
    // A successful write on the calling thread is what lifts the block; removing the fault alone
    // does not.
    ASSERT_TRUE(world->persist());
    EXPECT_TRUE(world->queue_personal_combat_save());
    EXPECT_TRUE(durable->enqueue({ALICE}, [] {}));
}

TEST_F(BackgroundTest, ASynchronousWriteJoinsTheWorkerAndCancelsTheQueuedWrite) {
    world->accounts[ALICE] = Variant{{"coins", 1}};
    world->make_personal_save_due_now();
    world->tick_personal_save();
    ASSERT_TRUE(world->personal_save_running());
    // The worker's copy holds 1 and the ledger now 2. If persist did not wait for the worker, the
    // older copy could reach the file last; finding 2 shows the right order.
    world->accounts[ALICE]["coins"] = 2;
    ASSERT_TRUE(world->queue_personal_combat_save());
    ASSERT_TRUE(world->persist());
    EXPECT_FALSE(world->personal_save_running());
    EXPECT_FALSE(world->personal_combat_due.has_value());
    EXPECT_EQ(coins_on_disk(), 2);
}

TEST_F(BackgroundTest, LeavingTheTreeWaitsForTheWorker) {
    world->accounts[ALICE] = Variant{{"coins", 3}};
    world->make_personal_save_due_now();
    world->tick_personal_save();
    ASSERT_TRUE(world->personal_save_running());
    // Destroying the tree must not abandon the running write. What follows looks at the file
    // alone, as the world is gone with its tree.
    tree.reset();
    EXPECT_EQ(coins_on_disk(), 3);
}

} // namespace
