// The server's world ledger: loading the candidates, writing them crash-safely, the one-time import of the
// older shared-world file, and the session's teardown.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "addons/network/v7_network.h"
#include "engine/core/clock.h"
#include "engine/core/files.h"
#include "engine/core/json.h"
#include "engine/core/scene_tree.h"
#include "game/arena/v15_leaderboard_standin.h"
#include "game/core/game.h"
#include "game/online/v44_rooms_standin.h"
#include "game/online/v64_sessions.h"
#include "game/online/v71_durable.h"
#include "game/online/v9_world.h"
#include "game/root/singletons.h"
#include "game/server_ops/v45_production.h"
#include "tests/game_online/ledger_host.h"
#include "tests/support/fake_storage.h"
#include "tests/support/test_env.h"

using engine::Variant;

namespace {

using testing_env::ALICE;
using testing_env::LedgerTest;

// Builds the ledger most tests here start from. The 200 coins and revision 7 are read back by
// later tests, so changing them breaks those. Both "accounts" and "structures" are objects because
// a load refuses a ledger where either has another shape, and "claimed" nests a list so that a
// reload has to carry more than flat values.
Variant small_ledger(int64_t seed, const std::string& marker) {
    return Variant{{"schema", 450},
                   {"seed", seed},
                   {"revision", 7},
                   {"accounts", {{ALICE, {{"coins", 200}, {"note", marker}}}}},
                   {"structures", Variant::object()},
                   {"claimed", {{"kept", Variant::array({1, 2})}}}};
}

// The stream is a temporary, so it is flushed and closed when the statement ends and the file is
// complete before a following host() reads it. Binary mode keeps the bytes exact for the tests
// that compare whole texts.
void write_text(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

std::string read_text(const std::filesystem::path& file) {
    std::string text;
    engine::read_file(file, text);
    return text;
}

// Runs one world through three stages: a first start on an empty folder, a second prepare_host()
// while the ledger is already held, and a new session after the first has ended.
TEST_F(LedgerTest, HostingOnAnEmptyFolderStartsANewWorldAndWritesItUserOnly) {
    ASSERT_NO_FATAL_FAILURE(host());
    EXPECT_GE(world->seed, 1);
    EXPECT_LE(world->seed, V9World::MAX_SEED);
    EXPECT_EQ(world->server_epoch.size(), 32u);
    // With the length check above, this pins the epoch to 32 lowercase hex digits; npos means that
    // no other character was found.
    EXPECT_EQ(world->server_epoch.find_first_not_of("0123456789abcdef"), std::string::npos);
    const Variant written = on_disk(main_file());
    ASSERT_TRUE(written.is_object());
    EXPECT_EQ(written["schema"], 450);
    EXPECT_EQ(written["seed"], world->seed);
    EXPECT_EQ(written["v38_market"], V9World::empty_market());
    struct stat info {};
    ASSERT_EQ(::stat(main_file().c_str(), &info), 0);
    // The mask keeps the permission bits and drops the file type that st_mode also carries. 0600
    // is read and write for the owner and nothing for group or others.
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "the ledger holds every resume secret";

    const int64_t seed = world->seed;
    const std::string epoch = world->server_epoch;
    // This account exists in memory alone. If the second prepare_host() read the file again, the
    // account would be gone, so its survival shows that the held ledger was kept.
    world->accounts[ALICE] = Variant{{"coins", 5}};
    ASSERT_TRUE(world->prepare_host());
    EXPECT_EQ(world->seed, seed) << "a prepared ledger is kept";
    EXPECT_TRUE(world->accounts.contains(ALICE));

    // The test never calls persist() itself, so the 5 coins found after the next host() can have
    // reached the disk only through the teardown that leaving sets off.
    tree->find<V7Network>()->leave_game(false);
    EXPECT_FALSE(world->prepared()) << "the session's end drops its ledger";
    ASSERT_NO_FATAL_FAILURE(host());
    EXPECT_EQ(world->seed, seed) << "the next session loads what the teardown wrote";
    EXPECT_EQ(world->accounts[ALICE]["coins"], 5);
    EXPECT_EQ(world->server_epoch, epoch) << "drawn once per process";
}

TEST_F(LedgerTest, AReloadRestoresEveryTable) {
    // Seed 4242 and the filled tables below differ from what an empty new world would hold, so a
    // table that was skipped on load shows up as a mismatch.
    Variant stored = small_ledger(4242, "main");
    stored["v44_rooms"] = Variant{{"r1", {{"era", 2}}}};
    stored["v58_leaderboard"] = Variant{{ALICE, {{"wins", 3}}}};
    stored["v58_matches"] = Variant::array({Variant{{"id", "m1"}}});
    stored["gathered"] = Variant{{"tree_1", 1767225700}};
    stored["v38_market"] = Variant{{"serial", 9}, {"listings", Variant::object()}, {"log", Variant::array()}};
    write_text(main_file(), engine::to_json(stored));
    ASSERT_NO_FATAL_FAILURE(host());
    EXPECT_EQ(world->seed, 4242);
    EXPECT_EQ(world->revision, 7);
    EXPECT_EQ(world->claimed, stored["claimed"]);
    EXPECT_EQ(world->gathered, stored["gathered"]);
    EXPECT_EQ(world->v38_market["serial"], 9);
    // The rooms and the leaderboard live in other nodes, not in the world. Loading has to hand
    // these tables out, and ledger() further down has to collect them again.
    EXPECT_EQ(tree->find<V44Rooms>()->rooms, stored["v44_rooms"]);
    EXPECT_EQ(tree->find<V15Leaderboard>()->records, stored["v58_leaderboard"]);
    EXPECT_EQ(tree->find<V15Leaderboard>()->matches, stored["v58_matches"]);
    const Variant record = world->ledger();
    for (const char* key : {"claimed", "gathered", "v44_rooms", "v58_leaderboard", "v58_matches", "accounts"}) {
        EXPECT_EQ(record[key], stored[key]) << key;
    }
    // The comparison is of the exact text, so a rewrite that added, dropped or reordered a field
    // would fail here even if the values still matched.
    EXPECT_EQ(read_text(main_file()), engine::to_json(stored)) << "loading a ledger writes nothing";
}

// Which file a start takes: the first that is a ledger, else a new world.
struct CandidateCase {
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // and underscores, as GoogleTest requires.
    const char* name;
    std::string main;      // "" = no file
    std::string backup;    // "" = no file
    // Zero is free to mean a new world because a drawn seed is at least 1.
    int64_t expected_seed; // 0 = a new world
};

std::string ledger_text(int64_t seed) {
    return engine::to_json(small_ledger(seed, "x"));
}

// Gives balanced brackets, so a depth of 2 yields [[]]. The text is well-formed at any depth,
// which leaves the nesting itself as the thing a reader has to withstand.
std::string deep_text(int depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

class CandidateTest : public LedgerTest, public ::testing::WithParamInterface<CandidateCase> {};

// Lays out the two files before host(), since the choice between them is made while hosting. An
// empty string skips the write, so that file does not exist at all.
TEST_P(CandidateTest, TakesTheFirstLedger) {
    const CandidateCase& c = GetParam();
    if (!c.main.empty()) {
        write_text(main_file(), c.main);
    }
    if (!c.backup.empty()) {
        write_text(backup_file(), c.backup);
    }
    ASSERT_NO_FATAL_FAILURE(host());
    if (c.expected_seed != 0) {
        EXPECT_EQ(world->seed, c.expected_seed);
        // The seed alone could come from a half-finished load; the 200 coins show that the
        // accounts came from the same file.
        EXPECT_EQ(world->accounts[ALICE]["coins"], 200);
    } else {
        EXPECT_NE(world->seed, 0);
        EXPECT_TRUE(world->accounts.empty());
        EXPECT_EQ(on_disk(main_file())["seed"], world->seed) << "a new world is written at once";
    }
}

// This text and the two after it are valid JSON with a schema and a seed. Each has one table
// missing or given as a list, so that table is the reason for the refusal.
const std::string NO_ACCOUNTS = R"({"schema":450,"seed":77,"structures":{}})";
const std::string LIST_ACCOUNTS = R"({"schema":450,"seed":77,"accounts":[],"structures":{}})";
const std::string LIST_STRUCTURES = R"({"schema":450,"seed":77,"accounts":{},"structures":[]})";

// The damaged main is the first 20 characters of a good ledger, which ends inside the object and
// cannot be parsed. The empty_file case holds a single space because "" would mean no file. Cases
// with a good backup expect seed 22; those with no usable file expect a new world.
INSTANTIATE_TEST_SUITE_P(
    Ledger, CandidateTest,
    ::testing::Values(CandidateCase{"main", ledger_text(11), ledger_text(22), 11},
                      CandidateCase{"damaged_main", ledger_text(11).substr(0, 20), ledger_text(22), 22},
                      CandidateCase{"main_without_accounts", NO_ACCOUNTS, ledger_text(22), 22},
                      CandidateCase{"accounts_not_a_dictionary", LIST_ACCOUNTS, "", 0},
                      CandidateCase{"structures_not_a_dictionary", LIST_STRUCTURES, "", 0},
                      CandidateCase{"a_list", "[1,2,3]", "", 0},
                      CandidateCase{"deep_nesting", deep_text(100000), ledger_text(22), 22},
                      CandidateCase{"empty_file", " ", "", 0}, CandidateCase{"backup_only", "", ledger_text(22), 22},
                      CandidateCase{"neither", "", "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LedgerTest, ADamagedMainBesideAGoodBackupLoadsTheBackupAndTheNextWriteKeepsIt) {
    const std::string good = ledger_text(22);
    // The text breaks off right after an account's key, as a partly written file would.
    write_text(main_file(), "{\"accounts\": {\"" + ALICE + "\": ");
    write_text(backup_file(), good);
    ASSERT_NO_FATAL_FAILURE(host());
    ASSERT_EQ(world->seed, 22);
    // The first write finds the damaged main in place and must leave the backup alone. It also
    // puts a good main there, which the second write below can then move on to the backup.
    ASSERT_TRUE(world->persist());
    EXPECT_EQ(read_text(backup_file()), good) << "the damaged file never replaces the good backup";
    EXPECT_EQ(on_disk(main_file())["seed"], 22);

    ASSERT_TRUE(world->persist());
    EXPECT_EQ(on_disk(backup_file())["seed"], 22) << "a good current file does become the backup";
    // Seed 22 is in both the old and the new backup, so only the changed text proves that the
    // backup was replaced.
    EXPECT_NE(read_text(backup_file()), good);
}

// A write stopped at any step, as a crash would stop it: the next start finds the old or the new ledger.
class CrashTest : public LedgerTest, public ::testing::WithParamInterface<engine::WriteVerifiedStep> {};

// Main starts with 200 coins on disk and memory then holds 999, so the number found after the
// restart tells which of the two ledgers survived.
TEST_P(CrashTest, TheNextLoadFindsTheOldOrTheNewLedger) {
    write_text(main_file(), ledger_text(31));
    ASSERT_NO_FATAL_FAILURE(host());
    world->accounts[ALICE]["coins"] = 999;
    const engine::WriteVerifiedStep stop = GetParam();
    // The hook answers true to go on and false to stop. Steps before the chosen one therefore
    // really happen, and the files are left as they stood at that point.
    world->persist_faults.at_step = [stop](engine::WriteVerifiedStep step) { return step != stop; };
    EXPECT_FALSE(world->persist());
    EXPECT_TRUE(world->personal_save_failed);

    // A ledger already prepared is kept, so without a fresh start the next host() could answer
    // from memory and say nothing about the files.
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(host());
    EXPECT_EQ(world->seed, 31) << "never a new world";
    const int64_t coins = world->accounts[ALICE]["coins"];
    // Either number is right, as it depends on how far the write got. What must not appear is a
    // third state, such as a missing account.
    EXPECT_TRUE(coins == 200 || coins == 999) << coins;
}

INSTANTIATE_TEST_SUITE_P(Ledger, CrashTest,
                         ::testing::Values(engine::WriteVerifiedStep::AfterTempWrite,
                                           engine::WriteVerifiedStep::AfterReadBack,
                                           engine::WriteVerifiedStep::AfterBackup,
                                           engine::WriteVerifiedStep::BeforeMove));

TEST_F(LedgerTest, ASuccessfulWriteClearsTheFailedFlag) {
    ASSERT_NO_FATAL_FAILURE(host());
    // Refusing every step makes the write fail at its first one. While that failure stands,
    // queue_personal_combat_save() refuses as well, and it accepts again only after persist() has
    // succeeded.
    world->persist_faults.at_step = [](engine::WriteVerifiedStep) { return false; };
    EXPECT_FALSE(world->persist());
    EXPECT_FALSE(world->queue_personal_combat_save());
    world->persist_faults = {};
    EXPECT_TRUE(world->persist());
    EXPECT_FALSE(world->personal_save_failed);
    EXPECT_TRUE(world->queue_personal_combat_save());
}

TEST_F(LedgerTest, ProductionLoadsAndWritesThroughItsStorage) {
    auto* production = tree->find<V45Production>();
    const auto storage = std::make_shared<testing_env::FakeStorage>();
    // The storage holds seed 66 at generation 3 while the local file gets seed 11, so the seed
    // alone tells which source was loaded. One successful persist() then takes the generation from
    // 3 to 4.
    storage->set_ledger(small_ledger(66, "stored"), 3);
    storage->attach(*production);
    write_text(main_file(), ledger_text(11));
    ASSERT_NO_FATAL_FAILURE(host());
    EXPECT_EQ(world->seed, 66) << "the local file is not a production candidate";
    world->accounts[ALICE]["coins"] = 5;
    ASSERT_TRUE(world->persist());
    EXPECT_EQ(storage->generation(), 4);
    EXPECT_EQ(storage->ledger()["accounts"][ALICE]["coins"], 5);
    EXPECT_EQ(on_disk(main_file())["seed"], 11) << "nothing written locally";
    world->accounts[ALICE]["coins"] = 6;
    // The queued reply answers the next save with a failure. persist() has to pass that on, and
    // the durable queue then takes no new work.
    storage->queue("/save", engine::Variant{{"ok", false}});
    EXPECT_FALSE(world->persist());
    EXPECT_FALSE(tree->find<V71Durable>()->enqueue({ALICE}, {})) << "its storage is not ready";
}

TEST_F(LedgerTest, ProductionStorageWithoutALedgerPreparesNone) {
    auto* production = tree->find<V45Production>();
    const auto storage = std::make_shared<testing_env::FakeStorage>();
    storage->attach(*production);
    // Two replies are queued because the ledger is asked for twice: once by host() and once by the
    // direct prepare_host() call.
    for (int start = 0; start < 2; ++start) {
        storage->queue("/load", engine::Variant{{"generation", 1}, {"data", nullptr}});
    }
    ASSERT_NO_FATAL_FAILURE(host());
    EXPECT_FALSE(world->prepare_host());
    // Unlike an empty local folder, a storage that reports no data does not lead to a new world.
    // The seed stays 0, and with it persist() has nothing to write.
    EXPECT_EQ(world->seed, 0);
    EXPECT_FALSE(world->persist()) << "no ledger to write";
    EXPECT_TRUE(storage->calls("/save").empty());
}

TEST_F(LedgerTest, AClientNeitherPreparesToWriteNorWrites) {
    // Without host() this world is no server. The nonzero seed makes sure the refusal is not
    // merely the one given to an unprepared ledger.
    world->seed = 5;
    EXPECT_FALSE(world->persist());
    EXPECT_FALSE(engine::file_exists(main_file()));
    // The temporary file comes first in a write, so its absence shows that none was even begun.
    EXPECT_FALSE(engine::file_exists(main_file().string() + ".tmp"));
}

// The older shared-world file, read once when no ledger existed.
struct LegacyCase {
    const char* name;
    // A Variant and not an object, because one case passes a list as the whole row.
    Variant row;
    bool imported;
};

class LegacyTest : public LedgerTest, public ::testing::WithParamInterface<LegacyCase> {};

// No main or backup is written, so hosting starts a new world, and that is when the older file is
// read. A refused row is left out and hosting still succeeds.
TEST_P(LegacyTest, ImportsOnlyWholeRowsOfKnownRecipes) {
    const LegacyCase& c = GetParam();
    write_text(engine::user_path(V9World::LEGACY_FILE), engine::to_json(Variant{{"structures", {{"old7", c.row}}}}));
    ASSERT_NO_FATAL_FAILURE(host());
    ASSERT_EQ(world->structures.contains("old7"), c.imported);
    if (c.imported) {
        // The owner is replaced on import: the whole_row case brings "x" and still ends up as
        // "legacy".
        EXPECT_EQ(world->structures["old7"]["owner"], "legacy");
        EXPECT_EQ(world->structures["old7"]["id"], c.row["id"]);
        EXPECT_TRUE(on_disk(main_file())["structures"].contains("old7")) << "written with the new world";
    }
}

// A position needs exactly three elements, so two and four are both refused. The id must be text
// and name a known recipe.
INSTANTIATE_TEST_SUITE_P(
    Ledger, LegacyTest,
    ::testing::Values(
        LegacyCase{"whole_row", {{"id", "wall"}, {"pos", Variant::array({1, 0, 2})}, {"owner", "x"}}, true},
        LegacyCase{"two_element_pos", {{"id", "wall"}, {"pos", Variant::array({1, 0})}}, false},
        LegacyCase{"four_element_pos", {{"id", "wall"}, {"pos", Variant::array({1, 0, 2, 3})}}, false},
        LegacyCase{"unknown_recipe", {{"id", "no_such_piece"}, {"pos", Variant::array({1, 0, 2})}}, false},
        LegacyCase{"id_not_text", {{"id", 5}, {"pos", Variant::array({1, 0, 2})}}, false},
        LegacyCase{"row_not_a_dictionary", Variant::array({1, 2, 3}), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LedgerTest, TheImportRunsOnlyWhenNoLedgerExisted) {
    // The id and position match the row that is imported above, so it is the existing ledger with
    // seed 44 that keeps this one out.
    const Variant row{{"id", "wall"}, {"pos", Variant::array({1, 0, 2})}};
    write_text(engine::user_path(V9World::LEGACY_FILE), engine::to_json(Variant{{"structures", {{"old7", row}}}}));
    write_text(main_file(), ledger_text(44));
    ASSERT_NO_FATAL_FAILURE(host());
    EXPECT_EQ(world->seed, 44);
    EXPECT_FALSE(world->structures.contains("old7"));
}

TEST_F(LedgerTest, LoadedRowsPassTheStoreyMigration) {
    Variant stored = small_ledger(12, "x");
    // The row is stored without v29_height, so finding that field after the load shows that the
    // migration ran on it.
    stored["structures"]["s1"] = Variant{{"id", "foundation"}, {"pos", Variant::array({0, 0.4, 0})}};
    write_text(main_file(), engine::to_json(stored));
    ASSERT_NO_FATAL_FAILURE(host());
    EXPECT_TRUE(world->structures["s1"].contains("v29_height"));
}

// Puts something in each table checked below, since an empty one would pass without being cleared.
// The coins are in memory only, so the 31 on disk also proves that the write comes before the
// clearing.
TEST_F(LedgerTest, TheTeardownWritesThenForgetsTheSession) {
    ASSERT_NO_FATAL_FAILURE(host());
    world->accounts[ALICE] = Variant{{"coins", 31}};
    world->peer_accounts[5] = ALICE;
    world->last_request[5] = 100;
    world->structures["s"] = Variant{{"id", "wall"}};
    world->profile = Variant{{"coins", 1}};
    world->profile_ready = true;
    tree->find<V44Rooms>()->rooms = Variant{{"r", 1}};
    auto& sessions = tree->service<V64Sessions>();
    sessions.account_peers[ALICE] = 5;
    sessions.loaded_route = "nexus:0:";

    world->clear_client_state();
    EXPECT_EQ(on_disk(main_file())["accounts"][ALICE]["coins"], 31);
    EXPECT_EQ(world->seed, 0);
    EXPECT_TRUE(world->accounts.empty());
    EXPECT_TRUE(world->structures.empty());
    EXPECT_TRUE(world->peer_accounts.empty());
    EXPECT_TRUE(world->last_request.empty());
    EXPECT_TRUE(world->profile.empty());
    EXPECT_FALSE(world->profile_ready);
    EXPECT_TRUE(tree->find<V44Rooms>()->rooms.empty());
    EXPECT_TRUE(sessions.account_peers.empty());
    EXPECT_EQ(sessions.loaded_route, "");
    // Clearing sets the seed back to 0, and persist() refuses in that state. Otherwise a late save
    // would replace the ledger just written with empty tables, which the last check rules out.
    EXPECT_FALSE(world->persist()) << "the emptied tables are no ledger to write";
    EXPECT_EQ(on_disk(main_file())["accounts"][ALICE]["coins"], 31);
}

} // namespace
