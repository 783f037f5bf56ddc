// The ledger journal over a real file: a write cut at any byte applies none of itself and keeps every whole
// entry before it, a damaged entry stops the replay there, and a snapshot never takes back older entries.
#include "game/online/v9_world_journal.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/files.h"

using engine::Variant;

namespace {

namespace fs = std::filesystem;

constexpr const char* ALICE = "alice";
constexpr const char* BOB = "bob";

// Each test works on a journal in its own temporary directory. Entries go in through append() or
// encode(), bytes are cut or changed, and the replay over snapshot() is compared with after(n),
// which builds the expected ledger without using any journal code.
class JournalFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "quarnel-journal-XXXXXX").string();
        // mkdtemp() writes the unique name over the X characters in place, so it needs the
        // string's own writable buffer.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        // The path is only named here. The first append creates the file, and the test of a
        // missing journal relies on nothing being there yet.
        file_ = dir_ / "ledger.journal";
    }
    void TearDown() override {
        // The overload with an error code reports a failed removal instead of throwing out of the
        // teardown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // Epoch 3 matches the entries below, so they count as newer than this snapshot and are
    // replayed.
    static Variant snapshot() {
        return Variant{{"revision", 1},
                       {"accounts", {{ALICE, {{"coins", 0}}}}},
                       {"structures", Variant::object()},
                       {v9_journal::EPOCH_FIELD, 3}};
    }
    // Three writes: Alice's coins, Bob's new account and a building, then Bob removed and the revision moved.
    static std::vector<Variant> entries() {
        // A row under "rows" is stored by table and id, and a null row removes that id. Fields
        // under "set" belong to the ledger itself, such as the revision.
        return {Variant{{"epoch", 3}, {"rows", {{"accounts", {{ALICE, {{"coins", 10}}}}}}}},
                Variant{{"epoch", 3},
                        {"rows", {{"accounts", {{BOB, {{"coins", 5}}}}}, {"structures", {{"u1", {{"owner", BOB}}}}}}}},
                Variant{{"epoch", 3}, {"rows", {{"accounts", {{BOB, nullptr}}}}}, {"set", {{"revision", 9}}}}};
    }
    // The ledger after the first n entries, applied by hand.
    static Variant after(int n) {
        // The steps add up, so after(3) first adds Bob and then erases him. What remains is Alice
        // with 10 coins, building u1 still owned by Bob, and revision 9.
        Variant ledger = snapshot();
        if (n >= 1) {
            ledger["accounts"][ALICE]["coins"] = 10;
        }
        if (n >= 2) {
            ledger["accounts"][BOB] = Variant{{"coins", 5}};
            ledger["structures"]["u1"] = Variant{{"owner", BOB}};
        }
        if (n >= 3) {
            ledger["accounts"].erase(BOB);
            ledger["revision"] = 9;
        }
        return ledger;
    }
    // Writes the three entries and returns the byte offset where each ends.
    std::vector<size_t> write_all() {
        std::vector<size_t> ends;
        for (const Variant& entry : entries()) {
            // This has to be EXPECT_EQ, since the ASSERT macros return without a value and so do
            // not compile in a function that returns one.
            EXPECT_EQ(v9_journal::append(file_, entry), "");
            // Appending only makes the file longer, so its size after each write is the end of
            // that entry and the start of the next.
            ends.push_back(static_cast<size_t>(fs::file_size(file_)));
        }
        return ends;
    }
    void overwrite_byte(size_t offset, char value) {
        // Opening for input and output changes one byte in place and keeps the file's length, so
        // the later entries stay where they were.
        std::fstream stream(file_, std::ios::binary | std::ios::in | std::ios::out);
        stream.seekp(static_cast<std::streamoff>(offset));
        stream.put(value);
    }

    fs::path dir_;
    fs::path file_;
};

// A process killed during an append leaves any prefix of the entry on disk.
TEST_F(JournalFileTest, AJournalCutAtAnyByteKeepsTheWholeEntriesBeforeTheCutAndNothingAfter) {
    const std::vector<size_t> ends = write_all();
    const size_t header = v9_journal::HEADER_BYTES;
    // The offset is the length left after the cut, and whole is how many entries are complete
    // within it.
    struct Cut {
        const char* where;
        size_t offset;
        int whole;
    };
    // The cuts visit each part of an entry: length, checksum, header end, payload and last byte.
    // The cases around ends[0] show the edge: one byte less applies nothing, the exact end applies
    // one entry, and one byte more still applies one.
    const std::vector<Cut> cuts{
        {"empty file", 0, 0},
        {"inside the first length", 2, 0},
        {"inside the first checksum", header - 1, 0},
        {"after the first header", header, 0},
        {"inside the first payload", header + 3, 0},
        {"one byte short of the first end", ends[0] - 1, 0},
        {"at the first end", ends[0], 1},
        {"one byte into the second entry", ends[0] + 1, 1},
        {"after the second header", ends[0] + header, 1},
        {"inside the second payload", (ends[0] + ends[1]) / 2, 1},
        {"at the second end", ends[1], 2},
        {"inside the third payload", ends[2] - 2, 2},
        {"the whole journal", ends[2], 3},
    };
    const fs::path whole = dir_ / "whole";
    fs::copy_file(file_, whole);
    for (const Cut& cut : cuts) {
        // The cut destroys the tail, so each case starts again from the untouched copy.
        fs::copy_file(whole, file_, fs::copy_options::overwrite_existing);
        fs::resize_file(file_, cut.offset);
        Variant ledger = snapshot();
        const v9_journal::Replayed replayed = v9_journal::replay_file(file_, ledger);
        EXPECT_EQ(replayed.applied, cut.whole) << cut.where;
        EXPECT_EQ(ledger, after(cut.whole)) << cut.where;
        // A file that ends exactly between entries looks like a normal journal, so no reason to
        // stop is given. This includes the empty file. Any other cut leaves part of an entry and
        // must be reported.
        const bool at_boundary =
            cut.offset == 0 || cut.offset == ends[0] || cut.offset == ends[1] || cut.offset == ends[2];
        EXPECT_EQ(replayed.stopped.empty(), at_boundary) << cut.where << ": " << replayed.stopped;
        // good_bytes is the end of the last whole entry. A cut in the middle of the third gives 2
        // applied and ends[1]. With none applied it is 0, which also keeps the index from going
        // below zero.
        EXPECT_EQ(replayed.good_bytes, cut.whole == 0 ? 0 : ends[static_cast<size_t>(cut.whole) - 1]) << cut.where;
    }
}

TEST_F(JournalFileTest, ADamagedMiddleEntryKeepsWhatCameBeforeAndAppliesNothingAfter) {
    const std::vector<size_t> ends = write_all();
    const fs::path whole = dir_ / "whole";
    fs::copy_file(file_, whole);
    struct Damage {
        const char* what;
        size_t offset;
        char value;
    };
    // All three offsets lie in the second entry, so the first must be kept and the third, although
    // intact, must not be applied. The last case puts 0x40 into the top byte of the length, which
    // then claims at least 1,073,741,824 bytes, far more than the file has.
    const std::vector<Damage> damages{
        {"a payload byte", ends[0] + v9_journal::HEADER_BYTES + 4, '#'},
        {"a checksum byte", ends[0] + 5, '\x7f'},
        {"the length's high byte", ends[0] + 3, '\x40'},
    };
    for (const Damage& damage : damages) {
        fs::copy_file(whole, file_, fs::copy_options::overwrite_existing);
        overwrite_byte(damage.offset, damage.value);
        Variant ledger = snapshot();
        const v9_journal::Replayed replayed = v9_journal::replay_file(file_, ledger);
        EXPECT_EQ(replayed.applied, 1) << damage.what;
        EXPECT_EQ(ledger, after(1)) << damage.what;
        // The applied count alone would look the same for a journal that simply ends here; the
        // text is what tells damage from a normal end.
        EXPECT_NE(replayed.stopped, "") << damage.what;
        EXPECT_EQ(replayed.good_bytes, ends[0]) << damage.what;
    }
}

TEST_F(JournalFileTest, EntriesOfAnOlderSnapshotAndUnknownTablesAreNotApplied) {
    Variant ledger = snapshot();
    // Applied by mistake, this entry of epoch 2 would delete Alice, so her presence afterwards
    // proves that it was skipped.
    std::string bytes = v9_journal::encode(Variant{{"epoch", 2}, {"rows", {{"accounts", {{ALICE, nullptr}}}}}});
    // Known and unknown names are mixed in one entry on purpose. The unknown table and field are
    // left out, while Bob's row from the same entry is still applied.
    bytes += v9_journal::encode(Variant{{"epoch", 3},
                                        {"rows", {{"secrets", {{"k", 1}}}, {"accounts", {{BOB, {{"coins", 1}}}}}}},
                                        {"set", {{"seed", 99}, {"revision", -4}}}});
    // Encoded entries can simply be joined, and replay() takes the bytes directly without a file.
    const v9_journal::Replayed replayed = v9_journal::replay(bytes, ledger);
    EXPECT_EQ(replayed.applied, 1);
    // Skipping an older entry neither counts as applied nor stops the replay, or the entry after
    // it would be lost.
    EXPECT_EQ(replayed.stopped, "");
    EXPECT_TRUE(ledger["accounts"].contains(ALICE)); // the older entry is already in the snapshot
    EXPECT_EQ(ledger["accounts"][BOB]["coins"], 1);
    EXPECT_FALSE(ledger.contains("secrets"));
    EXPECT_FALSE(ledger.contains("seed"));
    EXPECT_EQ(ledger["revision"], 0); // bounded where read
}

TEST_F(JournalFileTest, AMissingJournalReplaysNothing) {
    Variant ledger = snapshot();
    const v9_journal::Replayed replayed = v9_journal::replay_file(file_, ledger);
    EXPECT_EQ(replayed.applied, 0);
    // No journal is the normal state after a snapshot write, so unlike an unreadable one it gives
    // no reason.
    EXPECT_EQ(replayed.stopped, "");
    EXPECT_EQ(ledger, snapshot());
}

// A journal that is there but cannot be read replays nothing and says why, so the start can log it.
TEST_F(JournalFileTest, AJournalThatCannotBeReadReplaysNothingAndSaysSo) {
    // A directory at the journal's path exists but cannot be read as a file. Unlike removed
    // permissions, this also works when the tests run as root.
    std::filesystem::create_directories(file_);
    Variant ledger = snapshot();
    const v9_journal::Replayed replayed = v9_journal::replay_file(file_, ledger);
    EXPECT_EQ(replayed.applied, 0);
    EXPECT_NE(replayed.stopped, "");
    EXPECT_EQ(ledger, snapshot());
}

} // namespace
