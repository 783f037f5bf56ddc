// The journal on the personal host: a request's change is appended and synced before its answer, a start
// replays the journal over the snapshot up to a damaged entry, and a snapshot write restarts the journal.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/files.h"
#include "engine/core/json.h"
#include "engine/core/log.h"
#include "game/online/v9_world.h"
#include "game/online/v9_world_journal.h"
#include "tests/game_online/ledger_host.h"
#include "tests/game_online/request_host.h"

using engine::Variant;

namespace {

namespace fs = std::filesystem;
using testing_env::ALICE;
using testing_env::BOB;

// The fallback of -1 is no balance used in these tests, so a ledger without coins for this account
// fails the comparison instead of passing for a real amount.
int64_t coins_in(const Variant& ledger, const std::string& id) {
    return engine::int_field(engine::field(engine::field(ledger, "accounts"), id), "coins", -1);
}

// The epoch ties a snapshot to its journal. Over a snapshot of epoch 4, an entry of epoch 4 is
// replayed and one of epoch 3 is skipped, because the snapshot already holds it.
Variant snapshot_at(int64_t epoch, int64_t coins) {
    return Variant{{"schema", 450},
                   {"seed", 77},
                   {"revision", 1},
                   {"accounts", {{ALICE, {{"coins", coins}}}}},
                   {"structures", Variant::object()},
                   {v9_journal::EPOCH_FIELD, epoch}};
}

Variant coins_entry(int64_t epoch, int64_t coins) {
    return Variant{{"epoch", epoch}, {"rows", {{"accounts", {{ALICE, {{"coins", coins}}}}}}}};
}

// These tests put a snapshot and a journal on disk first and call host() afterwards. The ledger of
// the world it brings up then shows which entries the start replayed.
class JournalStartTest : public testing_env::LedgerTest {};

// Four entries follow a snapshot with 1 coin. The first has the older epoch 3 and is skipped, the
// second sets 2, the third is damaged, and the fourth is whole but lies behind the damage. A
// result of 99, 3 or 4 would each name a different mistake.
TEST_F(JournalStartTest, StartReplaysTheJournalUpToADamagedEntryAndSaysSo) {
    ASSERT_TRUE(engine::write_atomic(main_file(), engine::to_json(snapshot_at(4, 1))));
    ASSERT_EQ(v9_journal::append(V9World::journal_path(), coins_entry(3, 99)), "") << "held by the snapshot";
    ASSERT_EQ(v9_journal::append(V9World::journal_path(), coins_entry(4, 2)), "");
    // Taken between two appends, this size is also the offset at which the third entry starts.
    const auto good = fs::file_size(V9World::journal_path());
    ASSERT_EQ(v9_journal::append(V9World::journal_path(), coins_entry(4, 3)), "");
    ASSERT_EQ(v9_journal::append(V9World::journal_path(), coins_entry(4, 4)), "");
    {
        // Opening for both reading and writing keeps the existing bytes; opening for output alone
        // would truncate the journal.
        std::fstream stream(V9World::journal_path(), std::ios::binary | std::ios::in | std::ios::out);
        // Skipping the header leaves the stored length and checksum as they were, so only the
        // payload is damaged.
        stream.seekp(static_cast<std::streamoff>(good + v9_journal::HEADER_BYTES + 2));
        stream.put('#');
    }
    std::vector<std::string> warnings;
    // The sink has to be in place before host(), since the replay and its warning happen there.
    engine::set_log_sink([&warnings](engine::LogLevel level, std::string_view message) {
        if (level == engine::LogLevel::Warning) {
            warnings.emplace_back(message);
        }
    });
    host();
    // The sink refers to the local vector, so it is taken out before that vector goes away.
    engine::set_log_sink(engine::LogSink());

    EXPECT_EQ(coins_in(world->ledger(), ALICE), 2) << "the entry before the damage, nothing after it";
    // One warning exactly: the skipped entry of epoch 3 is normal and must not be reported. The
    // assertion also guards the index below.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("damaged entry"), std::string::npos) << warnings[0];
}

// A crash between the snapshot's move and the journal's removal leaves the older journal beside it.
TEST_F(JournalStartTest, ASnapshotWriteRestartsTheJournalAndALeftoverOneIsNotReplayedOverIt) {
    ASSERT_TRUE(engine::write_atomic(main_file(), engine::to_json(snapshot_at(4, 1))));
    ASSERT_EQ(v9_journal::append(V9World::journal_path(), coins_entry(4, 2)), "");
    std::string journal;
    // The bytes are kept aside because persist() removes the journal, and the test needs the same
    // file again later.
    ASSERT_TRUE(engine::read_file(V9World::journal_path(), journal));
    host();
    ASSERT_EQ(coins_in(world->ledger(), ALICE), 2);
    world->accounts[ALICE]["coins"] = 7;

    ASSERT_TRUE(world->persist());
    EXPECT_FALSE(engine::file_exists(V9World::journal_path()));
    // read_candidate() is given the snapshot alone, so 7 has to come from the snapshot itself and
    // not from an entry.
    EXPECT_EQ(coins_in(V9World::read_candidate(main_file()), ALICE), 7);

    start();
    // This recreates the leftover: an entry of epoch 4 that sets 2 coins, beside a snapshot that
    // holds 7. Replaying it would bring the balance back to 2, so the new snapshot must not share
    // the old entry's epoch.
    ASSERT_TRUE(engine::write_atomic(V9World::journal_path(), journal));
    host();
    EXPECT_EQ(coins_in(world->ledger(), ALICE), 7);
}

class JournalRequestTest : public testing_env::RequestHostTest {
protected:
    void SetUp() override {
        // A fatal assertion leaves only the function it is in, so without this wrapper the setup
        // would go on after a failed base setup.
        ASSERT_NO_FATAL_FAILURE(RequestHostTest::SetUp());
        ASSERT_TRUE(world->persist()); // the accounts the host binds are in the snapshot
    }
    // The hook stands in for the rule of a request and accepts it by returning an empty text. It
    // keeps its own copy of the amount, so it must be set again before a request that should store
    // another one.
    void set_coins(int64_t coins) {
        world->mutate_hook = [coins](int, const std::string&, Variant& account, const std::string&, const Variant&) {
            account["coins"] = coins;
            return "";
        };
    }
    int64_t journal_size() const {
        // file_size() throws for a file that does not exist, and after a full snapshot write there
        // is no journal. A missing journal therefore counts as 0 bytes.
        return engine::file_exists(V9World::journal_path())
                   ? static_cast<int64_t>(fs::file_size(V9World::journal_path()))
                   : 0;
    }
};

TEST_F(JournalRequestTest, AnAcceptedRequestIsAppendedToTheJournalNotWrittenWhole) {
    set_coins(321);
    const int writes = world->persists;
    send(REMOTE, 1, "test_kind");
    ASSERT_EQ(replies_to(REMOTE).size(), 1u);
    EXPECT_TRUE(replies_to(REMOTE)[0].ok);
    // 200 is the balance that the setup's snapshot holds. Reading the snapshot alone and then
    // through on_disk() separates what was rewritten from what was only appended.
    EXPECT_EQ(coins_in(V9World::read_candidate(main_file()), BOB), 200) << "the snapshot is not rewritten";
    EXPECT_EQ(coins_in(on_disk(main_file()), BOB), 321) << "the journal holds the change";
    EXPECT_EQ(world->persists, writes + 1) << "one durable write";
}

TEST_F(JournalRequestTest, AnAppendThatFailsRefusesTheRequestAndLeavesTheJournal) {
    // The first request must succeed, so that the failed one has a journal, a sequence number and
    // a balance it could spoil.
    set_coins(5);
    send(REMOTE, 1, "test_kind");
    const int64_t size = journal_size();
    // Returning false from the hook makes the write step fail, which stands for a disk error
    // during the append.
    world->persist_faults.at_step = [](engine::WriteVerifiedStep) { return false; };
    set_coins(6);
    advance_ms(1000);
    send(REMOTE, 2, "test_kind");
    ASSERT_EQ(replies_to(REMOTE).size(), 2u);
    EXPECT_EQ(replies_to(REMOTE)[1].message, V9World::SAVE_FAILED);
    // The refused request does not use up its sequence number: the account stays at 1 although
    // request 2 was answered.
    EXPECT_EQ(seq_of(BOB), 1);
    EXPECT_EQ(journal_size(), size);
    EXPECT_EQ(coins_in(on_disk(main_file()), BOB), 5);
}

// The background snapshot stores its copy; what was appended while it ran stays the journal.
TEST_F(JournalRequestTest, APastSizeJournalIsFoldedIntoTheSnapshotInTheBackgroundKeepingLaterEntries) {
    // With a limit of one byte, the first entry already makes the journal large enough to be
    // folded.
    world->journal_rewrite_bytes = 1;
    const std::thread::id main_thread = std::this_thread::get_id();
    std::atomic<bool> release{false};
    world->persist_faults.at_step = [&release, main_thread](engine::WriteVerifiedStep) {
        // Only the background writer waits here. The second request appends on the main thread
        // through the same hook, and if it waited too, the test would hang, because the main
        // thread is the one that sets release later.
        while (std::this_thread::get_id() != main_thread && !release.load()) {
            std::this_thread::yield();
        }
        return true;
    };
    set_coins(11);
    send(REMOTE, 1, "test_kind");
    advance_ms(1);
    // The step after the first request starts the background save, which then stays held in the
    // hook with 11 coins in its copy.
    tree->step(0.0);
    ASSERT_TRUE(world->personal_save_running());

    set_coins(12);
    advance_ms(1000);
    send(REMOTE, 2, "test_kind");
    ASSERT_EQ(replies_to(REMOTE).size(), 2u);
    EXPECT_TRUE(replies_to(REMOTE)[1].ok);
    // At this point the journal holds both entries, which gives the size that the folded one is
    // compared with.
    const int64_t second_entry = journal_size();
    // The writer cannot get out of the hook until this is set, so it comes before waiting for the
    // save.
    release = true;
    ASSERT_TRUE(world->finish_personal_save(true));

    EXPECT_EQ(coins_in(V9World::read_candidate(main_file()), BOB), 11);
    EXPECT_LT(journal_size(), second_entry) << "the entries the snapshot holds are gone";
    // Smaller but not empty: the entry with 11 is folded away and the one with 12 remains. An
    // empty journal would lose an accepted request.
    EXPECT_GT(journal_size(), 0);
    EXPECT_EQ(coins_in(on_disk(main_file()), BOB), 12);
    // The hook refers to the local release flag, so it is removed before the test body ends.
    world->persist_faults = {};
}

} // namespace
