// The durable commit queue: tickets, owner counts, confirmation by watermark and the batched writes that
// confirm them on a personal host.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "addons/network/v7_network.h"
#include "game/online/v71_durable.h"
#include "game/online/v9_world.h"
#include "game/server_ops/v45_production.h"
#include "tests/game_online/ledger_host.h"
#include "tests/support/fake_storage.h"

using engine::Variant;

namespace {

using testing_env::ALICE;
using testing_env::BOB;
using testing_env::LedgerTest;

class DurableTest : public testing_env::HostedLedgerTest {
protected:
    // Ticket numbers in the order their callbacks ran. It stays empty until a frame follows a
    // confirmation.
    std::vector<int64_t> ran;

    // The watermark is the number of the last ticket issued, so the next one gets that number plus
    // one. It is read before enqueue and captured by value, so each callback reports its own
    // ticket. The result is false when the queue refuses the ticket.
    bool ticket(const std::vector<std::string>& owners) {
        const int64_t number = durable->watermark() + 1;
        return durable->enqueue(owners, [this, number] { ran.push_back(number); });
    }
};

// Tickets 1..issued over ALICE and BOB as listed, then one confirm.
struct ConfirmCase {
    // Also used as the test's name suffix, so it may hold only letters, digits and underscores.
    const char* name;
    std::vector<std::vector<std::string>> tickets;
    // Confirms every ticket up to and including this number. 0 lies below the first ticket and
    // confirms none.
    int64_t confirm;
    size_t still_pending;
    bool alice_blocked;
    bool bob_blocked;
    std::vector<int64_t> ran;
};

class ConfirmTest : public DurableTest, public ::testing::WithParamInterface<ConfirmCase> {};

// A confirmation has two stages. Pending tickets and blocked owners change inside confirm(), while
// the callbacks wait for the next frame.
TEST_P(ConfirmTest, ConfirmsTheCoveredTicketsInOrderAfterTheFrame) {
    const ConfirmCase& c = GetParam();
    for (const auto& owners : c.tickets) {
        ASSERT_TRUE(ticket(owners));
    }
    durable->confirm(c.confirm);
    EXPECT_TRUE(ran.empty()) << "never inside the confirming call";
    EXPECT_EQ(durable->pending.size(), c.still_pending);
    EXPECT_EQ(durable->blocked(ALICE), c.alice_blocked);
    EXPECT_EQ(durable->blocked(BOB), c.bob_blocked);
    tree->step(0.0);
    EXPECT_EQ(ran, c.ran);
}

// An owner listed twice in one ticket counts once, otherwise ALICE would stay blocked after ticket
// 1. Two separate tickets count twice, so confirming the first leaves her blocked. In the last
// case tickets 1 to 4 belong to BOB and are covered, and 5 to 7 keep ALICE blocked.
INSTANTIATE_TEST_SUITE_P(
    Durable, ConfirmTest,
    ::testing::Values(ConfirmCase{"below_the_first", {{ALICE}, {BOB}}, 0, 2, true, true, {}},
                      ConfirmCase{
                          "the_watermark_empties_it", {{ALICE}, {BOB}, {ALICE, BOB}}, 3, 0, false, false, {1, 2, 3}},
                      ConfirmCase{"same_account_twice_counts_once", {{ALICE, ALICE, ""}}, 1, 0, false, false, {1}},
                      ConfirmCase{"two_tickets_keep_it_blocked", {{ALICE}, {ALICE}}, 1, 1, true, false, {1}},
                      ConfirmCase{"five_six_seven_in_order",
                                  {{BOB}, {BOB}, {BOB}, {BOB}, {ALICE}, {ALICE}, {ALICE}},
                                  4,
                                  3,
                                  true,
                                  false,
                                  {1, 2, 3, 4}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DurableTest, TicketsFiveToSevenRunInOrderAfterTheFrameThatConfirmedThem) {
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(ticket({BOB}));
    }
    durable->confirm(4);
    tree->step(0.0);
    // Drops the first four numbers, so the final check sees the second group alone. Numbering goes
    // on at 5 although the queue was empty in between.
    ran.clear();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(ticket({ALICE}));
    }
    durable->confirm(7);
    EXPECT_TRUE(ran.empty());
    tree->step(0.0);
    EXPECT_EQ(ran, (std::vector<int64_t>{5, 6, 7}));
}

TEST_F(DurableTest, TheTicketAfterTheLastPendingOneIsRefused) {
    // An empty callback is accepted, and such a ticket takes up room like any other.
    for (size_t i = 0; i < V71Durable::MAX_PENDING; ++i) {
        ASSERT_TRUE(durable->enqueue({ALICE}, {}));
    }
    EXPECT_FALSE(durable->enqueue({BOB}, {}));
    EXPECT_FALSE(durable->blocked(BOB)) << "nothing of a refused ticket is kept";
    // The refused ticket did not use up a number, so the watermark still equals the count of
    // accepted ones.
    EXPECT_EQ(durable->watermark(), static_cast<int64_t>(V71Durable::MAX_PENDING));
}

TEST_F(DurableTest, TheHostsWriterConfirmsABatchAndATicketIssuedDuringTheWriteWaitsForTheNext) {
    ASSERT_TRUE(ticket({ALICE}));
    // After 50 ms no write may have started. The next frame brings the total to 110 ms, which is
    // past the window, and one write starts.
    frame_after(50);
    EXPECT_EQ(world->personal_saves_started, 0) << "the batch window is open";
    frame_after(60);
    ASSERT_EQ(world->personal_saves_started, 1);
    // Issued while the first write is under way, so that write cannot vouch for it. Finishing the
    // write must confirm ticket 1 and leave ticket 2 pending.
    ASSERT_TRUE(ticket({BOB}));
    ASSERT_TRUE(world->finish_personal_save(true));
    tree->step(0.0);
    EXPECT_EQ(ran, (std::vector<int64_t>{1}));
    EXPECT_FALSE(durable->blocked(ALICE));
    EXPECT_TRUE(durable->blocked(BOB)) << "issued after the snapshot";

    // Ticket 2 needs a batch window and a write of its own before its callback can run.
    frame_after(110);
    ASSERT_TRUE(world->finish_personal_save(true));
    tree->step(0.0);
    EXPECT_EQ(ran, (std::vector<int64_t>{1, 2}));
    EXPECT_TRUE(durable->pending.empty());
}

TEST_F(DurableTest, AFailedWriteConfirmsNothing) {
    // Returning false makes the write fail at whichever step asks first.
    world->persist_faults.at_step = [](engine::WriteVerifiedStep) { return false; };
    ASSERT_TRUE(ticket({ALICE}));
    frame_after(150);
    EXPECT_FALSE(world->finish_personal_save(true));
    // More than a batch window passes again, which would start a second write if the failed one
    // did not hold it back.
    frame_after(150);
    EXPECT_TRUE(ran.empty());
    EXPECT_TRUE(durable->blocked(ALICE));
    EXPECT_EQ(world->personal_saves_started, 1) << "no further writes while the last one failed";
}

// A session ending while a ticket waits: its last write settles the ticket, and no later write stores the
// emptied tables over the world, neither on disk nor in the backup, so the next hosting finds it again.
struct TeardownCase {
    const char* name;
    bool last_write_fails;
    std::vector<int64_t> ran;
};
// GoogleTest finds this overload by the parameter's type and prints the case name instead of the
// raw bytes of the struct.
void PrintTo(const TeardownCase& c, std::ostream* out) {
    *out << c.name;
}

class TeardownTest : public DurableTest, public ::testing::WithParamInterface<TeardownCase> {};

TEST_P(TeardownTest, TheWorldOutlivesATicketPendingAtTheSessionsEnd) {
    const TeardownCase& c = GetParam();
    const int64_t seed = world->seed;
    world->accounts[ALICE] = Variant{{"coins", 31}};
    // Writing twice puts the same world into the main file and into the backup, so both can be
    // compared at the end.
    ASSERT_TRUE(world->persist());
    ASSERT_TRUE(world->persist()) << "the backup holds the world too";
    ASSERT_TRUE(ticket({ALICE}));
    if (c.last_write_fails) {
        world->persist_faults.at_step = [](engine::WriteVerifiedStep) { return false; };
    }

    // Leaving makes the session's last write. If it succeeds, ticket 1 is confirmed and its
    // callback runs. If it fails, the ticket is dropped without running.
    tree->find<V7Network>()->leave_game(false);
    // The queue is empty and ALICE is free in both cases, so nothing from the old session holds up
    // the next one.
    EXPECT_TRUE(durable->pending.empty());
    EXPECT_FALSE(durable->blocked(ALICE));
    // The fault is lifted so that a late write could succeed. If one were started, it would reach
    // the files and the comparison below would show it.
    world->persist_faults = {};
    // Four frames of 150 ms are well past the batch window, which gives a leftover ticket time to
    // trigger a write.
    for (int frame = 0; frame < 4; ++frame) {
        frame_after(150);
    }
    world->finish_personal_save(true);
    EXPECT_EQ(ran, c.ran);
    for (const auto& file : {main_file(), backup_file()}) {
        SCOPED_TRACE(file.string());
        const Variant stored = on_disk(file);
        EXPECT_EQ(stored["seed"], seed);
        EXPECT_EQ(stored["accounts"][ALICE]["coins"], 31);
    }

    // A fresh start and a new hosting read the world back from disk, so the values checked here
    // come from the files and not from memory.
    start();
    ASSERT_NO_FATAL_FAILURE(host());
    EXPECT_EQ(world->seed, seed);
    EXPECT_EQ(world->accounts[ALICE]["coins"], 31);
}

TEST_F(DurableTest, BetweenSessionsNoTicketOrCombatSaveWritesTheEmptiedTables) {
    world->accounts[ALICE] = Variant{{"coins", 31}};
    tree->find<V7Network>()->leave_game(false);
    const Variant stored = on_disk(main_file());
    ASSERT_EQ(stored["accounts"][ALICE]["coins"], 31);
    // Counted after leaving, so that the session's own last write is not mistaken for a new one.
    const int started = world->personal_saves_started;

    // The ticket is still accepted between sessions. What must not follow from it, or from the
    // combat save, is a write.
    ASSERT_TRUE(ticket({BOB}));
    world->queue_personal_combat_save();
    for (int frame = 0; frame < 4; ++frame) {
        frame_after(300);
    }
    world->finish_personal_save(true);
    EXPECT_EQ(world->personal_saves_started, started);
    EXPECT_EQ(on_disk(main_file()), stored);
    // A direct call is refused as well, so the emptied tables cannot reach the file by skipping
    // the queue.
    EXPECT_FALSE(world->persist());
    EXPECT_EQ(on_disk(main_file()), stored);
}

TEST_F(LedgerTest, AProductionTicketAfterTheSessionSendsTheStorageNoSave) {
    const auto storage = std::make_shared<testing_env::FakeStorage>();
    storage->set_ledger(Variant{{"schema", 450},
                                {"seed", 66},
                                {"accounts", {{ALICE, {{"coins", 200}}}}},
                                {"structures", Variant::object()}},
                        3);
    // Attached before hosting, so the session works on this ledger from its beginning.
    storage->attach(*tree->find<V45Production>());
    ASSERT_NO_FATAL_FAILURE(host());
    auto* durable = tree->find<V71Durable>();
    tree->find<V7Network>()->leave_game(false);
    // Leaving may itself send a save, so the count is taken afterwards and serves as the baseline.
    const size_t saves = storage->calls("/save").size();

    ASSERT_TRUE(durable->enqueue({ALICE}, {}));
    for (int frame = 0; frame < 4; ++frame) {
        // 150,000 microseconds are 150 ms, and four such frames leave ample time for a batch to
        // start.
        clock->advance_usec(150'000);
        tree->step(0.0);
    }
    tree->find<V45Production>()->finish_background_save(true);
    EXPECT_EQ(storage->calls("/save").size(), saves);
    // The stored content is checked besides the number of calls, so the seed and the 200 coins
    // must have outlasted the ticket.
    EXPECT_EQ(storage->ledger()["seed"], 66);
    EXPECT_EQ(storage->ledger()["accounts"][ALICE]["coins"], 200);
}

// The two cases differ in whether the last write succeeds. Only then does ticket 1 run, while the
// stored world must be the same in both.
INSTANTIATE_TEST_SUITE_P(Durable, TeardownTest,
                         ::testing::Values(TeardownCase{"confirmed_by_the_last_write", false, {1}},
                                           TeardownCase{"dropped_when_the_last_write_fails", true, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
