// The solo save file: crash safety of the write, the backup fallback, the readable versions, the migrations
// of old saves, malformed files, the display name and the platform notifications.
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "addons/network/v7_network.h"
#include "engine/core/config_file.h"
#include "engine/core/files.h"
#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "game/core/game.h"
#include "game/core/records.h"
#include "game/core/v78_saves.h"
#include "game/items/v15_scorecard_standin.h"
#include "game/online/online.h"
#include "game/online/v9_world.h"
#include "game/player/player.h"
#include "game/root/singletons.h"
#include "game/server_ops/v67_release_standin.h"
#include "game/ui/ui.h"
#include "game/world/v18_catalog.h"
#include "game/world/v47_rifts.h"
#include "game/world/world.h"
#include "tests/support/game_tree.h"
#include "tests/support/ports.h"
#include "tests/support/test_env.h"
#include "tests/support/text_file.h"

using engine::Variant;
using engine::WriteVerifiedStep;
using testing_env::read_text;
using testing_env::write_text;

namespace {

// The smallest state the loader accepts (with a level, as the save slots want one), with the given keys
// laid over it.
Variant minimal_state(const Variant& extra = Variant::object()) {
    // Four keys that satisfy the loader: a readable version, a level, a map for the inventory and
    // a list for the position. Everything else is left out, so a case sees what the load itself
    // fills in.
    Variant s{{"version", 160},
              {"level", 1},
              {"inventory", Variant::object()},
              {"position", Variant::array({1.0, 2.0, 3.0})}};
    // Later values win, so a case can replace a required key with a bad one, such as an inventory
    // that is a text, to get a file the loader refuses.
    for (const auto& [key, value] : extra.items()) {
        s[key] = value;
    }
    return s;
}

// Builds the file's text without going through Game, so a case can put on disk states that Game
// would stamp, repair or refuse before writing. A settings value that is not a map has to be built
// by hand instead.
std::string save_text(const Variant& state, const Variant& settings = Variant::object()) {
    return engine::to_json(Variant{{"state", state}, {"settings", settings}});
}

// A state whose campaign opens every era, so the era gate leaves the saved era alone.
Variant all_eras_open() {
    // The v7_tnt_starter flag is part of it because a save whose flags lack it is given explosives
    // on load, which would change the inventory under a case that looks at something else.
    return Variant{{"stage", 9},
                   {"flags",
                    {{"v7_tnt_starter", true},
                     {"ancient_complete", true},
                     {"ancient_step", 6},
                     {"present_complete", true},
                     {"present_step", 7}}},
                   {"v8", {{"quest_steps", Variant::array({3, 3, 3, 3, 3})}}}};
}

// Gives each test its own user directory and a full set of singletons, and records the texts of
// the notices in order. Every file path goes through user_dir, so one test's saves are not seen by
// another.
class SaveTest : public ::testing::Test {
protected:
    // Declared before the tree and so destroyed after it: an autosave still running when the tree
    // goes must find its directory in place.
    testing_env::UserDir user_dir;
    engine::SceneTree tree;
    // Owned by the tree; valid as long as the tree is.
    Game* game = nullptr;
    std::vector<std::string> notices;

    void SetUp() override {
        // The singletons must be in the tree before the lookup. The notice handler is connected
        // last, so what is said while they start up is not recorded.
        singletons::add_all(tree);
        game = tree.find<Game>();
        ASSERT_NE(game, nullptr);
        // Without its data the game would fail later checks for reasons that have nothing to do
        // with saving, so the test stops here with the error text.
        ASSERT_TRUE(game->data_error.empty()) << game->data_error;
        game->notice.connect([this](const std::string& text, const std::string&) { notices.push_back(text); });
    }

    // With no suffix this is the main file; \".bak\" is the backup and \".tmp\" the copy that is
    // written first and then moved in.
    std::filesystem::path file(const std::string& suffix = "") const {
        return user_dir.file(std::string(Game::SAVE) + suffix);
    }

    // Loads the given main file (and backup), with no slot copy of an earlier case to stand in for them.
    bool load(const std::string& main_text, const std::optional<std::string>& backup_text = std::nullopt) {
        // The slot service can put its own copy back over a damaged main file. Removing the index
        // and the slot files makes the result depend on the two texts given here alone.
        std::filesystem::remove(user_dir.file(QNV78Saves::INDEX));
        for (int slot = 1; slot <= QNV78Saves::MAX_SLOTS; ++slot) {
            std::filesystem::remove(QNV78Saves::path(slot));
        }
        write_text(file(), main_text);
        // Without a backup text, a backup already on disk stays and can still be loaded. A loop
        // whose cases must fail therefore removes the old backup itself.
        if (backup_text) {
            write_text(file(".bak"), *backup_text);
        }
        return game->load_game();
    }

    // Leaves the save file and its backup on their own: no slot index, and none can be written, so the slot
    // service has no copy to put back over a damaged file.
    void without_slots() {
        std::filesystem::remove(user_dir.file(QNV78Saves::INDEX));
        // A directory with the name of the index's temporary file cannot be opened as a file, so
        // writing the index fails from here on. The directory survives load(), which removes just
        // the index itself.
        std::filesystem::create_directories(user_dir.file(std::string(QNV78Saves::INDEX) + ".tmp"));
    }

    // The default of -1 tells a state without coins from one with 0 coins.
    int64_t coins() const { return engine::int_field(game->state, "coins", -1); }

    // Hosts a personal session and waits for the host's own profile: a checkpoint is then the host's own write.
    void host_online() {
        auto* network = tree.find<V7Network>();
        // A port found free can be taken before the host binds it, so another port is tried, up to
        // five times. The variable is set just for the length of one attempt.
        for (int attempt = 0; attempt < 5 && !network->active(); ++attempt) {
            testing_env::ScopedEnv env("VMN_SERVER_PORT", std::to_string(testing_env::free_udp_port()));
            network->host_game(false);
        }
        ASSERT_TRUE(network->active());
        auto* ledger = tree.find<V9World>();
        // The profile arrives over some frames. The bound turns a profile that never comes into a
        // failed assertion instead of an endless loop. A fatal assertion leaves this helper alone,
        // so callers wrap it in ASSERT_NO_FATAL_FAILURE.
        for (int frame = 0; frame < 10 && !ledger->profile_ready; ++frame) {
            tree.step(0.0);
        }
        ASSERT_TRUE(ledger->profile_ready);
    }

    // The coins of the save that a fresh load finds now, or -1 when nothing loads.
    int64_t coins_on_disk() {
        // A second tree on the same user directory stands for a restart and leaves the tested
        // game's state untouched. The load can fall back to the backup, so the result tells what a
        // player would get, not what the main file holds.
        engine::SceneTree other;
        singletons::add_all(other);
        Game* reader = other.find<Game>();
        return reader->load_game() ? engine::int_field(reader->state, "coins", -1) : -1;
    }
};

} // namespace

// ---- Writing ---------------------------------------------------------------------------------------------

TEST_F(SaveTest, AStopAtAnyStepOfTheWriteLeavesTheOldOrTheNewSave) {
    // The stops are listed in the order the write reaches them: temporary copy written, copy read
    // back, backup turned, about to move.
    for (const WriteVerifiedStep stop : {WriteVerifiedStep::AfterTempWrite, WriteVerifiedStep::AfterReadBack,
                                         WriteVerifiedStep::AfterBackup, WriteVerifiedStep::BeforeMove}) {
        SCOPED_TRACE(static_cast<int>(stop));
        // An empty directory for each stop, so that no backup or temporary copy of the stop before
        // can satisfy the checks.
        std::filesystem::remove_all(user_dir.path());
        std::filesystem::create_directories(user_dir.path());
        ASSERT_TRUE(game->new_game());
        without_slots();
        game->state["coins"] = 1;
        ASSERT_TRUE(game->save_game(false));
        game->state["coins"] = 2;
        ASSERT_TRUE(game->save_game(false)); // now there is a backup too

        game->state["coins"] = 3;
        // Returning false ends the write at that step and leaves the files as they are at that
        // moment, much like a crash there.
        game->save_faults.at_step = [stop](WriteVerifiedStep step) { return step != stop; };
        EXPECT_FALSE(game->save_game(false));
        game->save_faults.at_step = nullptr;
        const int64_t found = coins_on_disk();
        // Both outcomes are sound. A 1 would mean that the load fell back to the older backup
        // although the main file should be whole, and -1 that nothing was readable.
        EXPECT_TRUE(found == 2 || found == 3) << found;

        // Damage the main file as well: the backup still holds a readable save.
        write_text(file(), "{\"state\":");
        // Which save the backup holds depends on the stop: coins 1 if the write ended before the
        // backup turned, coins 2 if after. Either is acceptable, but -1 is not.
        EXPECT_GE(coins_on_disk(), 1);

        // The next save overwrites the stale temporary copy.
        game->state["coins"] = 4;
        EXPECT_TRUE(game->save_game(false));
        EXPECT_EQ(coins_on_disk(), 4);
    }
}

// A directory takes the place of the temporary copy, so the write fails at its very start. The
// save is announced, yet the failure stays silent, because the only failure put to the player is
// that of the final move.
TEST_F(SaveTest, AStopBeforeTheFirstSaveIsAboutNothingAndAFailedTempWriteKeepsTheOld) {
    ASSERT_TRUE(game->new_game());
    game->state["coins"] = 5;
    ASSERT_TRUE(game->save_game(false));
    // A temporary copy that cannot be created: the old file and its backup stay, no message.
    std::filesystem::create_directory(file(".tmp"));
    game->state["coins"] = 6;
    EXPECT_FALSE(game->save_game(true));
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(coins_on_disk(), 5);
}

// An oversized main file counts as unreadable: it must not replace the good backup, and it must
// not stop the new save from being moved over it.
TEST_F(SaveTest, AMainFileTooLargeToReadIsNotBackedUpAndDoesNotBlockTheSave) {
    ASSERT_TRUE(game->new_game());
    game->state["coins"] = 5;
    ASSERT_TRUE(game->save_game(false));
    // The first save finds no main file to keep, so it takes a second one to make the backup that
    // is compared below.
    ASSERT_TRUE(game->save_game(false));
    const std::string backup = read_text(file(".bak"));
    // Growing the file to 65 MiB appends zero bytes after the JSON text. The backup still holds
    // coins 5 and must come through byte for byte.
    std::filesystem::resize_file(file(), size_t{65} << 20); // sparse, so cheap
    game->state["coins"] = 6;
    EXPECT_TRUE(game->save_game(true));
    EXPECT_EQ(notices, std::vector<std::string>{"Progres salvat."});
    EXPECT_EQ(read_text(file(".bak")), backup);
    EXPECT_EQ(coins_on_disk(), 6);
}

TEST_F(SaveTest, AnAnnouncedSaveReportsOnlyAFailedMove) {
    ASSERT_TRUE(game->new_game());
    ASSERT_TRUE(game->save_game(false));
    // Stopped at a step, as a crash there would: the write is simply not done, and nothing is said.
    for (const WriteVerifiedStep stop : {WriteVerifiedStep::AfterTempWrite, WriteVerifiedStep::AfterReadBack,
                                         WriteVerifiedStep::AfterBackup, WriteVerifiedStep::BeforeMove}) {
        // The same hook as a crash, now with an announced save: each stop must return false
        // without a notice.
        game->save_faults.at_step = [stop](WriteVerifiedStep step) { return step != stop; };
        EXPECT_FALSE(game->save_game(true)) << static_cast<int>(stop);
        EXPECT_TRUE(notices.empty()) << static_cast<int>(stop);
    }
    // The temporary copy vanishes just before the move, so the move itself fails after the backup turned.
    game->save_faults.at_step = [this](WriteVerifiedStep step) {
        // The hook runs at every step but acts at the last one. Removing the copy any earlier
        // would make the read-back fail instead of the move.
        if (step == WriteVerifiedStep::BeforeMove) {
            std::filesystem::remove(file(".tmp"));
        }
        // True lets the write go on, so the false that save_game returns comes from the move
        // itself and not from a stop asked for by the hook.
        return true;
    };
    EXPECT_FALSE(game->save_game(true));
    EXPECT_EQ(notices, std::vector<std::string>{"Salvarea nu a reușit."});
    game->save_faults.at_step = nullptr;
    // The failed move leaves nothing behind that blocks the next save, which is announced as
    // usual.
    EXPECT_TRUE(game->save_game(true));
    EXPECT_EQ(notices.back(), "Progres salvat.");
}

TEST_F(SaveTest, ASuccessfulSaveRotatesTheBackupAndCopiesIntoTheSlot) {
    auto* saves = tree.find<QNV78Saves>();
    // Set before new_game, because the new state takes its character name from here; it is checked
    // in the file as v78_character_name.
    game->player_name = "Mara";
    ASSERT_TRUE(game->new_game());
    // No transfer to the new game's era may hold the saves.
    auto* root = testing_env::add_idle_world(tree);
    ASSERT_EQ(game->world.get(), root);
    root->player = root->add_new<QNPlayer>();
    // The saved position is read from the player node, not from the state. These values are exact
    // in a float, so the comparison after the trip through JSON can be exact too.
    root->player->set_position({4.0f, 5.0f, -6.0f});
    // The counter belongs to the class and runs on across tests in one process, so only its
    // increase means anything. The captures belong to this tree's slot service and start at 0.
    const int cards = QNV15Scorecard::cards_written;
    game->state["coins"] = 11;
    ASSERT_TRUE(game->save_game(true));
    EXPECT_EQ(notices, std::vector<std::string>{"Progres salvat."});
    game->state["coins"] = 12;
    ASSERT_TRUE(game->save_game(false));
    EXPECT_EQ(notices.size(), 1u) << "a quiet save says nothing";
    EXPECT_EQ(saves->captures, 2);
    EXPECT_EQ(QNV15Scorecard::cards_written, cards + 2);

    // Text that does not parse gives a null value here, which the is_object check below catches
    // before any key is read.
    const Variant main = engine::parse_json_or(read_text(file()), Variant());
    const Variant backup = engine::parse_json_or(read_text(file(".bak")), Variant());
    ASSERT_TRUE(main.is_object());
    // Exactly \"state\" and \"settings\", nothing else at the top level.
    EXPECT_EQ(main.size(), 2u);
    EXPECT_EQ(engine::int_field(main["state"], "coins"), 12);
    // The main file of the first save became the backup of the second: 11 in the backup, 12 in the
    // main file.
    EXPECT_EQ(engine::int_field(backup["state"], "coins"), 11);
    EXPECT_EQ(engine::int_field(main["state"], "version"), 160);
    EXPECT_EQ(engine::to_vec3(main["state"]["position"]), glm::vec3(4.0f, 5.0f, -6.0f));
    EXPECT_EQ(engine::text_field(main["state"], "v78_character_name"), "Mara");
    EXPECT_EQ(engine::int_field(main["state"], "v78_slot_id"), 1);
    EXPECT_TRUE(main["settings"].is_object());
    // The player's place on the world map is remembered for online play.
    EXPECT_EQ(engine::int_field(main["state"]["v44_last_solo"], "era", -1), 0);
}

// Three conditions hold a save back: no started game, a rift transition without its permit, and an
// online session. The permit lifts the second one, since the transition has a save of its own to
// make.
TEST_F(SaveTest, RefusedSavesWriteNothing) {
    struct Case {
        const char* what;
        bool started;
        bool transition;
        bool transition_permit;
        bool in_session;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"not started", false, false, false, false, false},
        {"rift transition", true, true, false, false, false},
        {"the transition's own save", true, true, true, false, true},
        {"online play under way", true, false, false, true, false},
    };
    auto* online = tree.root()->add_new<QNOnline>();
    auto* rifts = tree.find<V47Rifts>();
    for (const Case& c : cases) {
        // Removed for each case, so that has_save answers for this case's write and not for the
        // one before.
        std::filesystem::remove(file());
        // The reset comes before the four flags are set, and all four are set in every case, so
        // nothing carries over from the case before.
        game->reset();
        game->started = c.started;
        rifts->transition_in_progress = c.transition;
        game->v47_save_transition = c.transition_permit;
        online->in_session = c.in_session;
        EXPECT_EQ(game->save_game(false), c.expected) << c.what;
        EXPECT_EQ(game->has_save(), c.expected) << c.what;
    }
    EXPECT_TRUE(notices.empty());
}

// Online, save_game returns false even when its request went out, because no local file was
// written. The return value therefore says nothing about the checkpoint; the ledger's counter
// does.
TEST_F(SaveTest, AnAnnouncedSaveOnlineAsksTheServerAndUploadsAScorecard) {
    auto* online = tree.root()->add_new<QNOnline>();
    auto* release = tree.add_autoload(std::make_unique<V67Release>());
    auto* ledger = tree.find<V9World>();
    online->in_session = true;
    game->started = true;
    ASSERT_NO_FATAL_FAILURE(host_online());
    const int writes = ledger->persists;
    EXPECT_FALSE(game->save_game(false));
    EXPECT_EQ(ledger->persists, writes) << "only an announced save asks for a checkpoint";
    EXPECT_FALSE(game->save_game(true));
    EXPECT_EQ(ledger->persists, writes + 1);
    EXPECT_EQ(release->scorecard_uploads, 0) << "no scorecard in the profile";
    // A scorecard in the profile is what makes the announced save upload one as well; the call
    // just before, without it, uploaded nothing.
    ledger->profile["v67_last_scorecard"] = Variant{{"score", 3}};
    EXPECT_FALSE(game->save_game(true));
    EXPECT_EQ(release->scorecard_uploads, 1);
    EXPECT_EQ(notices.back(), "Salvare cerută serverului; Scorecard-ul este trimis separat cu portretul personajului.");
    EXPECT_FALSE(game->has_save());
}

TEST_F(SaveTest, WriteCharacterStoresTheGivenRecordAndCapturesIt) {
    auto* saves = tree.find<QNV78Saves>();
    // A setting of the running game, not of the given record. It must appear in the file, since
    // the write joins the given state with the current settings.
    game->settings["fps"] = 60;
    // Two refusals, one for a record that is not a map and one for a map the loader would reject.
    // Neither may leave a file or a slot capture.
    EXPECT_FALSE(game->write_character(Variant::array()));
    EXPECT_FALSE(game->write_character(minimal_state({{"inventory", "none"}}))) << "would not load again";
    EXPECT_FALSE(game->has_save());
    EXPECT_EQ(saves->captures, 0);
    // The record claims version 12 and the file must say 160, or a later load would run migrations
    // on a state that has no need of them.
    ASSERT_TRUE(game->write_character(minimal_state({{"coins", 44}, {"version", 12}})));
    EXPECT_EQ(saves->captures, 1);
    const Variant main = engine::parse_json_or(read_text(file()), Variant());
    EXPECT_EQ(engine::int_field(main["state"], "coins"), 44);
    EXPECT_EQ(engine::int_field(main["state"], "version"), 160) << "every write carries the current version";
    EXPECT_EQ(engine::int_field(main["settings"], "fps"), 60);
    EXPECT_TRUE(game->write_solo_record(minimal_state({{"coins", 45}})));
    EXPECT_EQ(saves->captures, 1) << "the arena award's write leaves the slot to the next save";
}

// The checks build on one another: the first write makes no backup, a spoilt copy changes nothing,
// a good write turns the backup, and a damaged main file does not.
TEST_F(SaveTest, TheWriteVerifiesTheTemporaryCopyAndKeepsAGoodBackup) {
    ASSERT_TRUE(game->write_character(minimal_state({{"coins", 1}})));
    EXPECT_FALSE(std::filesystem::exists(file(".bak"))) << "no current file to keep";
    const std::string good = read_text(file());
    // A temporary copy that does not read back as written is not moved in, and the backup is not turned.
    game->save_faults.at_step = [this](WriteVerifiedStep step) {
        if (step == WriteVerifiedStep::AfterTempWrite) {
            // The replacement is valid JSON but its state is a number, so a read-back that merely
            // asked whether the text parses would let it through.
            write_text(file(".tmp"), "{\"state\": 3}");
        }
        return true;
    };
    EXPECT_FALSE(game->write_character(minimal_state({{"coins", 2}})));
    game->save_faults.at_step = nullptr;
    EXPECT_EQ(read_text(file()), good);
    EXPECT_FALSE(std::filesystem::exists(file(".bak")));
    ASSERT_TRUE(game->write_character(minimal_state({{"coins", 3}})));
    EXPECT_EQ(read_text(file(".bak")), good);
    // At this point the main file holds coins 3 and the backup coins 1. After the main file is cut
    // off, the next write puts coins 4 into it, and the backup must still be the file with coins
    // 1.
    write_text(file(), "{\"state\": {\"inventory\": ");
    ASSERT_TRUE(game->write_character(minimal_state({{"coins", 4}})));
    EXPECT_EQ(read_text(file(".bak")), good) << "a damaged current file is not copied";
}

// The load succeeded, so the game has no sign that the main file went bad afterwards. The save has
// to look at the file itself before copying it: coins 6 is lost, and the backup with coins 5
// stays.
TEST_F(SaveTest, AMainFileDamagedDuringPlayNeverBecomesTheBackup) {
    const std::string backup = save_text(minimal_state({{"coins", 5}}));
    ASSERT_TRUE(load(save_text(minimal_state({{"coins", 6}})), backup));
    write_text(file(), "{\"state\": {\"version\": 160, ");
    ASSERT_TRUE(game->save_game(false));
    EXPECT_EQ(read_text(file(".bak")), backup);
}

// ---- Reading ---------------------------------------------------------------------------------------------

TEST_F(SaveTest, ADamagedMainFileLoadsTheBackupAndTheNextSaveKeepsIt) {
    const std::string backup = save_text(minimal_state({{"coins", 7}}));
    // The slot service could otherwise restore the main file, and the load would no longer show
    // that the backup was used.
    without_slots();
    ASSERT_TRUE(load("{\"state\": {\"version\": 160, ", backup));
    EXPECT_EQ(coins(), 7);
    // Falling back to the backup is not announced; the player simply gets the older save.
    EXPECT_TRUE(notices.empty());
    game->state["coins"] = 8;
    ASSERT_TRUE(game->save_game(false));
    // Compared as text, so even a rewrite of the backup with equal values would show up.
    EXPECT_EQ(read_text(file(".bak")), backup) << "the damaged file did not replace the backup";
    EXPECT_EQ(coins_on_disk(), 8);
}

TEST_F(SaveTest, OnlyKnownVersionsAreReadable) {
    struct Case {
        const char* what;
        Variant version; // null: absent
        bool readable;
    };
    // The readable versions are separate values, not a range: 15 and 151 load, while 16, 150 and
    // 159 between them and 160 do not. A whole number stored as a float is accepted, but a
    // fraction, a text or a boolean is not.
    const std::vector<Case> cases = {
        {"first", 1, true},     {"15", 15, true},      {"15 as a float", 15.0, true}, {"151", 151, true},
        {"160", 160, true},     {"16", 16, false},     {"159", 159, false},           {"150", 150, false},
        {"161", 161, false},    {"0", 0, false},       {"absent", nullptr, false},    {"15.5", 15.5, false},
        {"text", "160", false}, {"true", true, false},
    };
    // The backup always loads, so the coins tell which file was used: 9 for the main file, 5 for
    // the backup.
    const std::string backup = save_text(minimal_state({{"coins", 5}}));
    for (const Case& c : cases) {
        Variant s = minimal_state({{"coins", 9}});
        if (c.version.is_null()) {
            s.erase("version");
        } else {
            s["version"] = c.version;
        }
        ASSERT_TRUE(load(save_text(s), backup)) << c.what;
        EXPECT_EQ(coins(), c.readable ? 9 : 5) << c.what;
        // Whichever file was read, the state in memory carries the current version, so the next
        // save is written as 160.
        EXPECT_EQ(engine::int_field(game->state, "version"), 160) << c.what;
    }
}

TEST_F(SaveTest, NoReadableFileLeavesTheGameAsItWas) {
    // Each case leaves no loadable file. The main file and the backup are broken in different
    // ways, so that both are tried and both refused.
    struct Case {
        const char* what;
        std::optional<std::string> main;
        std::optional<std::string> backup;
    };
    const std::string v16 = save_text(minimal_state({{"version", 16}}));
    const std::vector<Case> cases = {
        {"no files", std::nullopt, std::nullopt},
        {"two wrong versions", v16, save_text(minimal_state({{"version", 159}}))},
        {"damaged and missing", "{", std::nullopt},
        {"inventory not a map", save_text(minimal_state({{"inventory", Variant::array()}})), "[]"},
        {"position not a list", save_text(minimal_state({{"position", Variant{{"x", 1}}}})), "null"},
        {"state not a map", "{\"state\": [1], \"settings\": {}}", "{}"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(file());
        // Both files are removed because a case without a text means a missing file. No save runs
        // in this test, so there is no slot copy to fall back on either.
        std::filesystem::remove(file(".bak"));
        if (c.main) {
            write_text(file(), *c.main);
        }
        if (c.backup) {
            write_text(file(".bak"), *c.backup);
        }
        game->reset();
        // A value that no file contains. If it is still there afterwards, the failed load did not
        // begin to replace the state before it knew that the file was good.
        game->state["coins"] = 77;
        game->started = false;
        notices.clear();
        EXPECT_FALSE(game->load_game()) << c.what;
        EXPECT_EQ(notices, std::vector<std::string>{"Salvarea nu poate fi citită."}) << c.what;
        EXPECT_EQ(coins(), 77) << c.what;
        EXPECT_FALSE(game->started) << c.what;
    }
}

TEST_F(SaveTest, LoadingWhileConnectedIsRefused) {
    testing_env::ScopedEnv port("VMN_SERVER_PORT", std::to_string(testing_env::free_udp_port()));
    auto* network = tree.find<V7Network>();
    // Where no UDP port can be opened the test is skipped rather than failed, since there is no
    // connection to refuse the load for.
    if (network->host_game(false) != V7Network::OK) {
        GTEST_SKIP() << "no UDP host";
    }
    // The file is a valid save, so the refusal can come only from the connection.
    ASSERT_FALSE(load(save_text(minimal_state())));
    EXPECT_EQ(notices, std::vector<std::string>{"Ieși din sesiunea online pentru a încărca aventura solo."});
    network->close();
}

TEST_F(SaveTest, ALoadStartsTheGameInTheSavedEra) {
    int changed = 0;
    game->changed.connect([&] { ++changed; });
    // With every era open the gate leaves era 3 alone; otherwise the load would change the era
    // before the transfer is set up.
    Variant s = all_eras_open();
    s["era"] = 3;
    s["coins"] = 15;
    s["custom_key"] = Variant{{"kept", true}};
    tree.root()->add_new<QNWorld>();
    ASSERT_TRUE(load(save_text(minimal_state(s))));
    EXPECT_TRUE(game->started);
    const auto* rifts = tree.find<V47Rifts>();
    ASSERT_TRUE(rifts->transition_in_progress) << "the saved scene is being loaded";
    EXPECT_EQ(engine::int_field(rifts->target, "era", -1), 3);
    EXPECT_TRUE(game->paused) << "play holds while the transfer runs";
    // One signal for the whole load, however many keys the repairs and hooks touched.
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(game->state["custom_key"], (Variant{{"kept", true}})) << "keys loading does not know stay";
    EXPECT_TRUE(game->state.contains("v47_progress_schema")) << "the hooks ran";
    // The file's inventory is empty. The default of -1 shows that the load really wrote a 0 for
    // the item and did not just leave it out.
    EXPECT_EQ(engine::int_field(game->state["inventory"], "arrow", -1), 0) << "missing items count 0";
}

// ---- Migrations ------------------------------------------------------------------------------------------

TEST_F(SaveTest, ExploredCellsAreRenumberedFromTheirSchema) {
    struct Case {
        const char* what;
        Variant map_schema; // null: absent
        Variant cells;
        Variant expected;
    };
    // A save runs through the steps after its own schema. Cell 0 goes to 344 by the last step
    // alone, to 774 by the last two and to 2667 by all. The steps are not plain offsets: from
    // schema 6, cells 0 and 78 become 344 and 430, now 86 apart. A schema of 7 or more moves
    // nothing, so 12 stays 12, while the text \"7\" counts as no schema. Of the mixed list, 6.9 is
    // cut to 6, and the text, the negative number, null and true are dropped.
    const std::vector<Case> cases = {
        {"no schema: all four steps", nullptr, Variant::array({0, 20}), Variant::array({2667, 2687})},
        {"schema 3", 3, Variant::array({0}), Variant::array({2667})},
        {"schema 5: the last two", 5, Variant::array({0}), Variant::array({774})},
        {"schema 6: only the last", 6, Variant::array({0, 78}), Variant::array({344, 430})},
        {"current schema: integers only", 7, Variant::array({5.0, 6.9, "x", -3, nullptr, true}),
         Variant::array({5, 6})},
        {"schema from the future", 1e300, Variant::array({12}), Variant::array({12})},
        {"schema not a number", "7", Variant::array({0}), Variant::array({2667})},
    };
    for (const Case& c : cases) {
        // Era \"3\" carries a text instead of a list in every case and must come out as an empty
        // list, without harm to era \"0\" beside it.
        Variant s = minimal_state({{"explored", {{"0", c.cells}, {"3", "not a list"}}}});
        if (!c.map_schema.is_null()) {
            s["map_schema"] = c.map_schema;
        }
        ASSERT_TRUE(load(save_text(s))) << c.what;
        EXPECT_EQ(game->state["explored"]["0"], c.expected) << c.what;
        EXPECT_EQ(game->state["explored"]["3"], Variant::array()) << c.what;
        EXPECT_EQ(engine::int_field(game->state, "map_schema"), 7) << c.what;
    }
}

TEST_F(SaveTest, TheLegacyExplosivesAreGivenOnce) {
    // Flags that are present but empty mark an older character that never had the gift: 2 charges
    // become 5 and the flag is set.
    ASSERT_TRUE(load(save_text(minimal_state({{"flags", Variant::object()}, {"inventory", {{"tnt_charge", 2}}}}))));
    EXPECT_EQ(engine::int_field(game->state["inventory"], "tnt_charge"), 5);
    EXPECT_TRUE(engine::bool_field(game->state["flags"], "v7_tnt_starter"));
    // The flag travels with the save, so the second load finds it and adds nothing; without it the
    // count would rise by 3 on each load.
    ASSERT_TRUE(game->save_game(false));
    ASSERT_TRUE(game->load_game());
    EXPECT_EQ(engine::int_field(game->state["inventory"], "tnt_charge"), 5);
    // A new character's flag is set at reset, so a state without flags gets nothing.
    ASSERT_TRUE(load(save_text(minimal_state())));
    EXPECT_EQ(engine::int_field(game->state["inventory"], "tnt_charge"), 0);
}

TEST_F(SaveTest, TheStartingFlasksAreGivenOncePerSave) {
    // The same pattern as the explosives under another flag: 1 flask becomes 4, and a save and
    // reload leave it at 4.
    ASSERT_TRUE(load(save_text(minimal_state({{"flags", Variant::object()}, {"inventory", {{"mana_flask", 1}}}}))));
    EXPECT_EQ(engine::int_field(game->state["inventory"], "mana_flask"), 4);
    EXPECT_TRUE(engine::bool_field(game->state["flags"], "v151_supplies"));
    ASSERT_TRUE(game->save_game(false));
    ASSERT_TRUE(game->load_game());
    EXPECT_EQ(engine::int_field(game->state["inventory"], "mana_flask"), 4);
}

TEST_F(SaveTest, LoadedValuesAreRepaired) {
    struct Case {
        const char* what;
        Variant saved;
        const char* key;
        Variant expected; // null: compare with max_hp
    };
    // Each row breaks or omits one thing and names what the load makes of it. Learned spells are
    // clamped, not masked: 40 becomes 7, while its low three bits would give 0. The two spell keys
    // have separate lists, so red_bolt is no valid \"spell\" and fire no valid \"v11_spell\". A
    // missing or unreadable defeat count is taken from the length of the dead list, but a stored 9
    // stands over a shorter list.
    const std::vector<Case> cases = {
        {"hp 0", {{"hp", 0}}, "hp", 1.0},
        {"hp above the maximum", {{"hp", 5000.0}}, "hp", nullptr},
        {"hp not a number", {{"hp", "lots"}}, "hp", nullptr},
        {"stage above 9", {{"stage", 12}}, "stage", 9},
        {"stage below 0", {{"stage", -4}}, "stage", 0},
        {"stage as a float", {{"stage", 2.7}}, "stage", 2},
        {"breach fought", {{"stage", 5}, {"event_kills", Variant::array({1.0, 0.0})}}, "stage", 6},
        {"breach half fought", {{"stage", 5}, {"event_kills", Variant::array({1.0})}}, "stage", 5},
        {"event kills as integers",
         {{"event_kills", Variant::array({1.0, "x", 0.0})}},
         "event_kills",
         Variant::array({1, 0})},
        {"old XP curve migrated", {{"level", 10}, {"xp", 7'000}}, "xp", 7'966},
        {"current XP curve kept", {{"level", 10}, {"xp", 7'000}, {"v47_progress_schema", 1}}, "xp", 7'000},
        {"learned spells", {{"learned_spells", 40}}, "learned_spells", 7},
        {"learned spells absent", Variant::object(), "learned_spells", 0},
        {"mana below 0", {{"mana", -3.5}}, "mana", 0.0},
        {"mana not a number", {{"mana", Variant::array()}}, "mana", 100.0},
        {"unknown spell", {{"spell", "bogus"}}, "spell", "fire"},
        {"temple spell", {{"spell", "ra"}}, "spell", "ra"},
        {"supreme spell", {{"spell", "v22_meteor"}}, "spell", "v22_meteor"},
        {"red spell as a spell", {{"spell", "red_bolt"}}, "spell", "fire"},
        {"red spell", {{"v11_spell", "meteor_strike"}}, "v11_spell", "meteor_strike"},
        {"unknown red spell", {{"v11_spell", "fire"}}, "v11_spell", "red_bolt"},
        {"staff appended", {{"weapons", Variant::array({"sword"})}}, "weapons", Variant::array({"sword", "staff"})},
        {"weapons not a list", {{"weapons", 3}}, "weapons", Variant::array({"sword", "axe", "bow", "staff"})},
        {"two-entry position",
         {{"position", Variant::array({1.0, 2.0})}},
         "position",
         Variant::array({-21.0, 1.0, 15.0})},
        {"position of texts",
         {{"position", Variant::array({"a", "b", "c"})}},
         "position",
         Variant::array({-21.0, 1.0, 15.0})},
        {"cosmetics filled in",
         {{"cosmetics", {{"helmet", true}}}},
         "cosmetics",
         Variant{{"helmet", true}, {"shirt", false}, {"backpack", true}}},
        {"defeats counted from an older save", {{"dead", Variant::array({"a", "b", "c"})}}, "defeats", 3},
        {"defeats kept over a shorter list", {{"dead", Variant::array({"a"})}, {"defeats", 9}}, "defeats", 9},
        {"defeats not a number", {{"dead", Variant::array({"a", "b"})}, {"defeats", "x"}}, "defeats", 2},
        {"defeats above the bound", {{"defeats", 5e12}}, "defeats", records::MAX_COUNTER},
    };
    for (const Case& c : cases) {
        // Three layers: the minimal keys, the open campaign over them, and the case's own keys on
        // top. A case with a stage of its own therefore replaces the 9 of the open campaign.
        Variant s = all_eras_open();
        for (const auto& [key, value] : c.saved.items()) {
            s[key] = value;
        }
        ASSERT_TRUE(load(save_text(minimal_state(s)))) << c.what;
        const Variant& got = game->state[c.key];
        // The type of the expected value picks the comparison. Null asks for the game's own
        // maximum, which depends on the loaded state. A float is compared as a number, so an
        // integer in the state also passes. Anything else must match in value as it stands.
        if (c.expected.is_null()) {
            EXPECT_EQ(engine::to_float(got), game->max_hp()) << c.what;
        } else if (c.expected.is_number_float()) {
            EXPECT_TRUE(got.is_number()) << c.what;
            EXPECT_DOUBLE_EQ(engine::to_float(got), engine::to_float(c.expected)) << c.what;
        } else {
            EXPECT_EQ(got, c.expected) << c.what;
        }
    }
}

TEST_F(SaveTest, TheEraGateMovesASaveToTheFurthestOpenEra) {
    // The flag \"moved\" separates two corrections: a closed era sends the player to the arrival
    // place of an open one, while a value out of range is just clamped and the saved position
    // stays.
    struct Case {
        const char* what;
        Variant saved;
        int era;
        bool moved;
    };
    Variant ancient_only{{"stage", 3}};
    Variant open = all_eras_open();
    // Stage 3 opens era 3 but not era 1, so a save in era 1 lands in 3, and a character without a
    // stage goes back to 0. With everything open, 9 is clamped to 5 and -2 to 0, and the text
    // \"4\" is not read as a number but becomes 0.
    const std::vector<Case> cases = {
        {"opened era kept", Variant{{"stage", 3}, {"era", 3}}, 3, false},
        {"medieval not yet open", Variant{{"stage", 3}, {"era", 1}}, 3, true},
        {"new character in the future", Variant{{"era", 2}}, 0, true},
        {"era above the range",
         [&] {
             // A copy, so that the one changed key does not reach the other cases built from the
             // same open campaign.
             Variant s = open;
             s["era"] = 9;
             return s;
         }(),
         5, false},
        {"era below the range",
         [&] {
             Variant s = open;
             s["era"] = -2;
             return s;
         }(),
         0, false},
        {"era not a number",
         [&] {
             Variant s = open;
             s["era"] = "4";
             return s;
         }(),
         0, false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(load(save_text(minimal_state(c.saved)))) << c.what;
        EXPECT_EQ(game->state["era"], c.era) << c.what;
        const glm::vec3 at = engine::to_vec3(game->state["position"]);
        if (c.moved) {
            // The arrival height is not fixed: it is the ground of the target era at x -21, z 15,
            // plus 0.2. It is asked of the catalog here, so a change of terrain does not break the
            // test.
            const glm::vec3 ground = QNV18Catalog::ground(&tree, c.era, -21.0, 15.0);
            EXPECT_FLOAT_EQ(at.x, -21.0f) << c.what;
            EXPECT_NEAR(at.y, ground.y + 0.2f, 1e-5) << c.what;
            EXPECT_FLOAT_EQ(at.z, 15.0f) << c.what;
        } else {
            EXPECT_EQ(at, glm::vec3(1.0f, 2.0f, 3.0f)) << c.what;
        }
    }
}

TEST_F(SaveTest, SettingsAreLaidOverWithTheOrientationForced) {
    // Set in memory and absent from the file, to show that a load lays the file's settings over
    // the current ones instead of replacing them.
    game->settings["compact"] = false;
    ASSERT_TRUE(load(save_text(minimal_state(), Variant{{"orientation", 1}, {"fps", 60}, {"music", false}})));
    // The file says 1, but the orientation is not taken from it.
    EXPECT_EQ(game->settings["orientation"], 6);
    EXPECT_EQ(game->settings["fps"], 60);
    EXPECT_EQ(game->settings["music"], false);
    EXPECT_EQ(game->settings["compact"], false) << "settings the file lacks stay";
    EXPECT_EQ(game->settings["v6_display"], true);
    // Settings that are not a map are ignored and do not make the save unreadable; the 60 of the
    // load before is still there.
    ASSERT_TRUE(load(engine::to_json(Variant{{"state", minimal_state()}, {"settings", 5}})));
    EXPECT_EQ(game->settings["fps"], 60);
}

TEST_F(SaveTest, ThePlayerNameComesFromTheSave) {
    struct Case {
        const char* what;
        Variant name; // null: absent
        const char* expected;
    };
    // The name in a save goes through the same cleaning as a typed one: direction marks and
    // control characters go, the ends are trimmed, and 25 letters are cut to 20.
    const std::vector<Case> cases = {
        {"cleaned", "  Ana\u202Emaria\x01  ", "Anamaria"},
        {"absent", nullptr, "Explorator"},
        {"cleans to nothing", " \u200F ", "Explorator"},
        {"not a text", 12, "Explorator"},
        {"long", "ABCDEFGHIJKLMNOPQRSTUVWXY", "ABCDEFGHIJKLMNOPQRST"},
    };
    for (const Case& c : cases) {
        // Set again for each case, so that the name loaded by the case before cannot pass for this
        // one's result.
        game->player_name = "Explorator";
        Variant s = minimal_state();
        if (!c.name.is_null()) {
            s["v78_character_name"] = c.name;
        }
        ASSERT_TRUE(load(save_text(s))) << c.what;
        EXPECT_EQ(game->player_name, c.expected) << c.what;
    }
}

// ---- Outside input ---------------------------------------------------------------------------------------

namespace {

// A list within a list, as deep as asked: nested(3) is [[[]]].
std::string nested(int depth) {
    return std::string(static_cast<size_t>(depth), '[') + std::string(static_cast<size_t>(depth), ']');
}

// Plain text instead of a Variant, because some cases need things a serializer does not write,
// such as a bare NaN, 1e400 or bytes that are not UTF-8. The fields follow the position list, so
// they must begin with a comma.
std::string with_state_text(const std::string& fields) {
    return "{\"state\": {\"version\": 160, \"inventory\": {}, \"position\": [1, 2, 3]" + fields +
           "}, \"settings\": {}}";
}

// Checks the type first, because weapons that are not a list must count as a failure and not be
// walked through.
bool holds_staff(const Variant& s) {
    const Variant& weapons = s["weapons"];
    return weapons.is_array() && std::find(weapons.begin(), weapons.end(), Variant("staff")) != weapons.end();
}

// What every loaded state holds, however bad its file was.
void expect_sound_state(Game& game, const std::string& what) {
    // The ranges the rest of the game relies on after a load: era 0 to 5, stage 0 to 9, hp from 1
    // to the maximum, mana 0 to 100, a staff among the weapons, and whole numbers as explored
    // cells.
    const Variant& s = game.state;
    EXPECT_TRUE(s["era"].is_number_integer() && s["era"] >= 0 && s["era"] <= 5) << what;
    EXPECT_TRUE(s["stage"].is_number_integer() && s["stage"] >= 0 && s["stage"] <= 9) << what;
    // The default of -1 lies outside the range, so an hp that is still not a number fails the
    // check below. The mana check works the same way.
    const double hp = engine::to_float(s["hp"], -1.0);
    EXPECT_TRUE(hp >= 1.0 && hp <= game.max_hp()) << what;
    EXPECT_TRUE(engine::is_number(s["position"][0]) && s["position"].size() == 3) << what;
    EXPECT_TRUE(s["flags"].is_object() && s["cosmetics"].is_object() && s["inventory"].is_object()) << what;
    EXPECT_TRUE(holds_staff(s)) << what;
    ASSERT_TRUE(s["explored"].is_object()) << what;
    for (const auto& [era, cells] : s["explored"].items()) {
        for (const auto& cell : cells) {
            EXPECT_TRUE(cell.is_number_integer()) << what;
        }
    }
    const double mana = engine::to_float(s["mana"], -1.0);
    EXPECT_TRUE(mana >= 0.0 && mana <= 100.0) << what;
}

} // namespace

TEST_F(SaveTest, MalformedFilesNeverThrowAndLoadRepairedOrNotAtAll) {
    struct Case {
        const char* what;
        std::string text;
        bool loads;
    };
    // Two groups. Text that is not acceptable JSON, with a number beyond a double, NaN, invalid
    // UTF-8 or too much nesting, fails as a whole. Text that parses and has a readable version, an
    // inventory map and a position list loads, and the bad values in it are repaired. That is why
    // a position of three lists loads. The zero-byte text is given its length of 13, since a plain
    // C string would end at the zero.
    const std::vector<Case> cases = {
        {"wrong types everywhere",
         with_state_text(", \"hp\": \"x\", \"era\": [1], \"stage\": {}, \"flags\": [], \"explored\": [], "
                         "\"event_kills\": \"x\", \"weapons\": 5, \"cosmetics\": 3, \"mana\": null, \"skills\": {}, "
                         "\"visited\": \"x\", \"v8\": [], \"level\": \"9\", \"xp\": -5, \"points\": [], "
                         "\"learned_spells\": {}, \"spell\": 4, \"v11_spell\": [], \"v47_progress_schema\": \"x\", "
                         "\"v78_character_name\": {}, \"bank\": 1, \"v15_gear\": [], \"companions\": 2, "
                         "\"v20_progress\": 7, \"v65_unified\": true, \"display_name\": 5"),
         true},
        {"companions, levels and rifts of the wrong shape",
         with_state_text(", \"companions\": [\"dog\", 4, {}], \"companion\": 7, \"v16_pet_levels\": [], "
                         "\"v16_stats\": {\"bosses\": \"x\", \"parries\": -1e300}, \"v151_rifts\": "
                         "{\"0\": [{\"id\": 1}, {\"id\": \"a\", \"position\": [1, 2]}, 3], \"x\": [], \"1\": 5}"),
         true},
        {"huge numbers",
         with_state_text(", \"hp\": 1e308, \"era\": 1e300, \"stage\": -1e300, \"xp\": 1e300, "
                         "\"level\": -1e300, \"map_schema\": -1e300, \"mana\": 1e300, "
                         "\"learned_spells\": -1e300, \"explored\": {\"0\": [1e300, -1, 3.7, 1e18]}, "
                         "\"event_kills\": [1e300, -1e300], \"inventory\": {\"tnt_charge\": 1e300}, "
                         "\"flags\": {}, \"points\": 1e300"),
         true},
        {"big integers",
         with_state_text(", \"era\": 18446744073709551615, \"stage\": -9223372036854775808, "
                         "\"explored\": {\"1\": [18446744073709551615, 9223372036854775807]}"),
         true},
        {"number beyond a double", with_state_text(", \"hp\": 1e400"), false},
        {"NaN", with_state_text(", \"hp\": NaN"), false},
        {"Infinity", with_state_text(", \"mana\": -Infinity"), false},
        {"nested too deep", with_state_text(", \"deep\": " + nested(200)), false},
        {"nested within the limit", with_state_text(", \"deep\": " + nested(40)), true},
        {"position deep", "{\"state\": {\"version\": 160, \"inventory\": {}, \"position\": " + nested(100) + "}}",
         false},
        {"position of lists", "{\"state\": {\"version\": 160, \"inventory\": {}, \"position\": [[1], [2], [3]]}}",
         true},
        {"empty", "", false},
        {"only spaces", "   \n", false},
        {"top-level list", "[1, 2]", false},
        {"top-level text", "\"state\"", false},
        {"invalid UTF-8", with_state_text(", \"display_name\": \"\xff\xfe\""), false},
        {"duplicate keys", "{\"state\": {\"version\": 1, \"version\": 160, \"inventory\": {}, \"position\": []}}",
         true},
        {"settings not a map", "{\"state\": {\"version\": 160, \"inventory\": {}, \"position\": []}, \"settings\": []}",
         true},
        {"zero bytes", std::string("{\"state\"\0:{}}", 13), false},
    };
    for (const Case& c : cases) {
        // A case that loads is saved again below and can leave a backup. Left in place, it would
        // let the next unreadable text appear to load.
        std::filesystem::remove(file(".bak"));
        game->reset();
        game->started = false;
        // Keeps the value false if the load throws, so the checks that follow still have a defined
        // value.
        bool loaded = false;
        EXPECT_NO_THROW(loaded = load(c.text)) << c.what;
        EXPECT_EQ(loaded, c.loads) << c.what;
        if (loaded) {
            expect_sound_state(*game, c.what);
            // Proves that the repaired state can be serialized and passes the loader's own checks
            // again, which a value left out of range or of the wrong type might not.
            EXPECT_TRUE(game->save_game(false)) << c.what << ": a repaired save writes again";
            EXPECT_TRUE(game->load_game()) << c.what;
        }
    }
}

TEST_F(SaveTest, TruncatedAndMutatedFilesNeverThrow) {
    ASSERT_TRUE(game->new_game());
    game->state["explored"] = Variant{{"0", Variant::array({1, 2, 3})}};
    ASSERT_TRUE(game->save_game(false));
    const std::string good = read_text(file());
    std::filesystem::remove(file(".bak"));
    // About 97 cuts spread over the file, starting with the empty text. The lower bound of 1 keeps
    // the step from becoming 0 for a file under 97 bytes, which would loop forever.
    for (size_t cut = 0; cut < good.size(); cut += std::max<size_t>(1, good.size() / 97)) {
        EXPECT_NO_THROW(load(good.substr(0, cut))) << cut;
    }
    // A fixed seed, and the generator's sequence is set by the standard, so a failing round number
    // can be run again with the same bytes.
    std::mt19937 random(1234);
    for (int round = 0; round < 300; ++round) {
        std::string text = good;
        for (int flips = 0; flips < 4; ++flips) {
            // The right side of the assignment is evaluated first, so the new byte is drawn before
            // its position. The new byte can equal the old one, so a round changes at most four
            // bytes.
            text[random() % text.size()] = static_cast<char>(random() % 256);
        }
        bool loaded = false;
        EXPECT_NO_THROW(loaded = load(text)) << round;
        // A mutated file may well still load, for instance when a digit became another digit. The
        // backup was removed above, so what loaded is the mutated text itself, and it must meet
        // the same ranges.
        if (loaded) {
            expect_sound_state(*game, "mutation " + std::to_string(round));
        }
    }
}

TEST_F(SaveTest, AFileAboveTheSizeLimitIsNotRead) {
    // 17 MiB of one letter in an otherwise valid save. The size is the one reason for it to fail,
    // and there is no backup to load in its place.
    const std::string padding(17u << 20, 'a');
    EXPECT_FALSE(load(with_state_text(", \"padding\": \"" + padding + "\"")));
}

// ---- Display name ----------------------------------------------------------------------------------------

TEST_F(SaveTest, SetPlayerNameCleansStoresAndApplies) {
    struct Case {
        const char* what;
        const char* value;
        const char* stored; // nullptr: refused
    };
    // The name is trimmed again after the cut: 19 letters, a space and TUV are cut to 20
    // characters, the last of them the space, which leaves 19. A name that cleans to nothing is
    // refused and does not become an empty one.
    const std::vector<Case> cases = {
        {"25 letters", "ABCDEFGHIJKLMNOPQRSTUVWXY", "ABCDEFGHIJKLMNOPQRST"},
        {"right-to-left override", "Ana\u202Emaria", "Anamaria"},
        {"isolates and marks", "\u2066Ion\u2069\u200E", "Ion"},
        {"spaces and controls only", "  \t\x01\x7f  ", nullptr},
        {"empty", "", nullptr},
        {"trimmed", "   Mara   ", "Mara"},
        {"cut on a space", "ABCDEFGHIJKLMNOPQRS TUV", "ABCDEFGHIJKLMNOPQRS"},
    };
    int changed = 0;
    game->changed.connect([&] { ++changed; });
    // Follows the last accepted name. After a refused case the game must still carry it, which the
    // comparison below checks for every row.
    std::string current = game->player_name;
    for (const Case& c : cases) {
        const int before = changed;
        const bool accepted = game->set_player_name(c.value);
        EXPECT_EQ(accepted, c.stored != nullptr) << c.what;
        if (c.stored != nullptr) {
            current = c.stored;
        }
        EXPECT_EQ(game->player_name, current) << c.what;
        // An accepted name raises the signal once, a refused one not at all.
        EXPECT_EQ(changed, before + (accepted ? 1 : 0)) << c.what;
        if (accepted) {
            EXPECT_EQ(engine::text_field(game->state, "display_name"), current) << c.what;
            engine::ConfigFile profile;
            // An empty text from load means success; anything else is the error.
            ASSERT_EQ(profile.load(user_dir.file(Game::PROFILE)), "") << c.what;
            EXPECT_EQ(engine::to_text(profile.get_value("player", "name")), current) << c.what;
        }
    }
    // The profile, too, is written through a temporary file, and none may remain after the last
    // accepted name.
    EXPECT_FALSE(std::filesystem::exists(user_dir.file(std::string(Game::PROFILE) + ".tmp")));
    // The next start reads the name back.
    engine::SceneTree other;
    singletons::add_all(other);
    EXPECT_EQ(other.find<Game>()->player_name, current);
}

TEST_F(SaveTest, TheNameIsReadFromTheLinesOfTheProfileThatParse) {
    struct Case {
        const char* what;
        const char* text;
        const char* name;
    };
    // A line that does not parse costs just itself, before or after the name. If the name's own
    // line is broken, or nothing parses at all, the default name is used.
    const std::vector<Case> cases = {
        {"a malformed line before the name", "[player]\nthis is no key\nname=\"Mara\"\n", "Mara"},
        {"a malformed value elsewhere", "[player]\nname=\"Ion\"\nvolume={broken\n[broken\n", "Ion"},
        {"nothing parses", "garbage\n", "Explorator"},
        {"the name is malformed", "[player]\nname=\"Ana\n", "Explorator"},
    };
    for (const Case& c : cases) {
        write_text(user_dir.file(Game::PROFILE), c.text);
        engine::SceneTree other;
        singletons::add_all(other);
        EXPECT_EQ(other.find<Game>()->player_name, c.name) << c.what;
    }
}

TEST_F(SaveTest, TheStartAndARenameReadTheSameProfile) {
    // A long setting beside the name: the start reads the name the rename would keep the setting beside.
    const std::string notes(100u << 10, 'n');
    write_text(user_dir.file(Game::PROFILE), "[player]\nname=\"Mara\"\nnotes=\"" + notes + "\"\n");
    engine::SceneTree other;
    singletons::add_all(other);
    Game* restarted = other.find<Game>();
    EXPECT_EQ(restarted->player_name, "Mara");
    // The rename writes the whole profile again. If it could not read the long setting of 102,400
    // letters, that setting would be gone from the file afterwards, even though the name was
    // right.
    ASSERT_TRUE(restarted->set_player_name("Ion"));
    engine::ConfigFile profile;
    ASSERT_EQ(profile.load(user_dir.file(Game::PROFILE)), "");
    EXPECT_EQ(engine::to_text(profile.get_value("player", "notes")), notes);
}

TEST_F(SaveTest, AFailedProfileWriteChangesNothing) {
    ASSERT_TRUE(game->set_player_name("Mara"));
    const std::string before = read_text(user_dir.file(Game::PROFILE));
    game->state["display_name"] = "Mara";
    std::filesystem::create_directory(user_dir.file(std::string(Game::PROFILE) + ".tmp"));
    // The directory in the place of the temporary file makes the write fail. Neither the name nor
    // the state may then change, or the running game would show a name that the next start does
    // not know.
    EXPECT_FALSE(game->set_player_name("Ion"));
    EXPECT_EQ(game->player_name, "Mara");
    EXPECT_EQ(engine::text_field(game->state, "display_name"), "Mara");
    EXPECT_EQ(read_text(user_dir.file(Game::PROFILE)), before);
}

TEST_F(SaveTest, ANameIsAnnouncedOnlineWhenConnected) {
    testing_env::ScopedEnv port("VMN_SERVER_PORT", std::to_string(testing_env::free_udp_port()));
    auto* network = tree.find<V7Network>();
    ASSERT_TRUE(game->set_player_name("Solo"));
    // Before there is a connection, a rename stays local and the network's name is still empty.
    EXPECT_EQ(network->local_name, "");
    if (network->host_game(false) != V7Network::OK) {
        GTEST_SKIP() << "no UDP host";
    }
    ASSERT_TRUE(game->set_player_name("Online"));
    EXPECT_EQ(network->local_name, "Online");
    network->close();
}

// ---- The autosave -----------------------------------------------------------------------------------------

namespace {

// Holds the autosave's write at its first step until the test lets it go, and records which thread took
// each step of every write.
struct WriteGate {
    // Guards both fields below: the worker appends steps and waits on the flag while the main
    // thread changes it or counts.
    std::mutex mutex;
    std::condition_variable changed;
    // Open at first, so a gate that is never closed just records.
    bool open = true;
    // In the order the steps were taken, over all writes that used this gate. Read directly only
    // when no write is running; otherwise use count().
    std::vector<std::pair<std::thread::id, WriteVerifiedStep>> steps;

    // The hook keeps a pointer to this gate. The gate must outlive every write that uses it, so
    // the tests let the write end and clear save_faults before the gate goes out of scope.
    engine::WriteVerifiedFaults faults() {
        return {[this](WriteVerifiedStep step) {
            std::unique_lock lock(mutex);
            // Recorded before the wait, so a write that is being held already shows the step it
            // stands at.
            steps.emplace_back(std::this_thread::get_id(), step);
            // Waiting releases the mutex, which lets set_open take it. The condition is checked
            // again after each wake-up, so a spurious one does not let the write through.
            changed.wait(lock, [this] { return open; });
            return true;
        }};
    }
    void set_open(bool value) {
        {
            // The flag changes under the lock, so a waiter cannot check it, miss the change and
            // then sleep through the notification.
            std::lock_guard lock(mutex);
            open = value;
        }
        changed.notify_all();
    }
    size_t count(WriteVerifiedStep step) {
        std::lock_guard lock(mutex);
        return static_cast<size_t>(
            std::count_if(steps.begin(), steps.end(), [step](const auto& s) { return s.second == step; }));
    }
};

} // namespace

// Starts from a new game, since a game that has not started refuses to save, and keeps the slot
// service at hand to count its captures.
class AutosaveTest : public SaveTest {
protected:
    void SetUp() override {
        SaveTest::SetUp();
        ASSERT_TRUE(game->new_game());
        saves = tree.find<QNV78Saves>();
    }

    // One tick past the autosave's period.
    void tick_past_period() {
        // Puts the clock at the full period, so that a single frame is enough to reach the
        // autosave.
        game->save_clock = Game::AUTOSAVE_SECONDS;
        tree.step(1.0 / 60);
    }

    // Lets the main thread take what the worker posted until the autosave is over.
    void until_posted() {
        // The worker posts its outcome, and the main thread applies it while draining; until then
        // the autosave counts as running. Yielding gives the worker time between rounds. A closed
        // gate would keep this loop going forever.
        while (game->autosave_running()) {
            tree.main_queue().drain();
            std::this_thread::yield();
        }
    }

    QNV78Saves* saves = nullptr;
};

TEST_F(AutosaveTest, TheTickWritesOffTheMainThreadWhatASynchronousSaveWrites) {
    game->state["coins"] = 21;
    const int captures = saves->captures;
    const int cards = QNV15Scorecard::cards_written;
    // Left open: here it just notes the thread of each step.
    WriteGate gate;
    game->save_faults = gate.faults();
    tick_past_period();
    EXPECT_TRUE(game->autosave_running());
    until_posted();
    // The steps are read without the lock because the autosave is over and no other thread adds to
    // them.
    ASSERT_FALSE(gate.steps.empty());
    for (const auto& [thread, step] : gate.steps) {
        EXPECT_NE(thread, std::this_thread::get_id()) << "step " << static_cast<int>(step);
    }
    EXPECT_EQ(saves->captures, captures + 1);
    EXPECT_EQ(QNV15Scorecard::cards_written, cards + 1);
    const std::string written = read_text(file());
    const std::string slot = read_text(QNV78Saves::path(1));
    EXPECT_EQ(engine::int_field(engine::parse_json_or(written, Variant())["state"], "coins"), 21);

    // Detaches the game from the gate and gives the next save the plain write path, on this
    // thread.
    game->save_faults = {};
    ASSERT_TRUE(game->save_game(false));
    // The same state must give the same bytes by either path, in the main file and in the slot. A
    // field that one path leaves out or writes differently would show here.
    EXPECT_EQ(read_text(file()), written);
    EXPECT_EQ(read_text(QNV78Saves::path(1)), slot);
    EXPECT_EQ(saves->captures, captures + 2);
}

TEST_F(AutosaveTest, ATickDuringARunningAutosaveStartsNoOther) {
    WriteGate gate;
    // Closed before the tick, so the worker is held at its first step and the autosave is
    // certainly still running when the next two periods come.
    gate.set_open(false);
    game->save_faults = gate.faults();
    tick_past_period();
    ASSERT_TRUE(game->autosave_running());
    tick_past_period();
    tick_past_period();
    gate.set_open(true);
    // Blocks until the worker is done, so the gate has to be opened first, or the two would wait
    // for each other.
    game->finish_autosave();
    EXPECT_FALSE(game->autosave_running());
    // The first step is taken once per write, so its count is the number of writes started.
    EXPECT_EQ(gate.count(WriteVerifiedStep::AfterTempWrite), 1u);
    // Once it is over, the next period saves again.
    tick_past_period();
    until_posted();
    EXPECT_EQ(gate.count(WriteVerifiedStep::AfterTempWrite), 2u);
    game->save_faults = {};
}

TEST_F(AutosaveTest, AnExplicitSaveOrLoadWaitsForTheRunningAutosave) {
    // The three ways to write on the main thread. Each must let the running autosave finish first,
    // or the older state could land over the newer one.
    struct Case {
        const char* name;
        std::function<void(Game&)> explicit_write;
    };
    const std::vector<Case> cases{
        {"save", [](Game& g) { EXPECT_TRUE(g.save_game(false)); }},
        {"character", [](Game& g) { EXPECT_TRUE(g.write_character(g.state)); }},
        {"record", [](Game& g) { EXPECT_TRUE(g.write_solo_record(g.state)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game->state["coins"] = 31;
        WriteGate gate;
        game->save_faults = gate.faults();
        game->autosave();
        ASSERT_TRUE(game->autosave_running());
        // Changed after the autosave took its state. The 31 found in the backup below shows that
        // the worker writes a copy and not the live state.
        game->state["coins"] = 32;
        c.explicit_write(*game);
        EXPECT_FALSE(game->autosave_running());
        // Every step of the autosave came before the first of the explicit write, which landed last.
        const auto first_main = std::find_if(gate.steps.begin(), gate.steps.end(),
                                             [](const auto& s) { return s.first == std::this_thread::get_id(); });
        ASSERT_NE(first_main, gate.steps.end());
        // From the first main-thread step on, all steps belong to the main thread, so the two
        // writes did not interleave.
        EXPECT_TRUE(std::all_of(first_main, gate.steps.end(),
                                [](const auto& s) { return s.first == std::this_thread::get_id(); }));
        // One step just before the move on the worker's side shows that the autosave ran through
        // to its end and was not cut short by the explicit write.
        EXPECT_EQ(std::count_if(gate.steps.begin(), first_main,
                                [](const auto& s) { return s.second == WriteVerifiedStep::BeforeMove; }),
                  1);
        // The autosave's file became the backup and the explicit write the main file. The reader
        // is another Game with its own save_faults, so it adds nothing to the gate.
        EXPECT_EQ(coins_on_disk(), 32);
        EXPECT_EQ(engine::int_field(engine::parse_json_or(read_text(file(".bak")), Variant())["state"], "coins"), 31);
        game->save_faults = {};
    }
    // A load reads what the autosave wrote.
    game->state["coins"] = 33;
    game->autosave();
    // Never saved, so the load discards it. Getting 34 back would mean nothing was loaded, and an
    // older value that the load did not wait.
    game->state["coins"] = 34;
    ASSERT_TRUE(game->load_game());
    EXPECT_EQ(coins(), 33);
}

TEST_F(AutosaveTest, AFailedAutosaveIsReportedOnTheMainThread) {
    ASSERT_TRUE(game->save_game(false));
    const int captures = saves->captures;
    // The sink can be called from the worker as well as from the main thread, so the list of
    // warnings needs its own lock.
    std::mutex mutex;
    std::vector<std::pair<std::thread::id, std::string>> warnings;
    engine::set_log_sink([&](engine::LogLevel level, std::string_view line) {
        if (level == engine::LogLevel::Warning) {
            std::lock_guard lock(mutex);
            warnings.emplace_back(std::this_thread::get_id(), std::string(line));
        }
    });
    // The first and the last step at which a write can be stopped stand for the rest.
    for (const WriteVerifiedStep stop : {WriteVerifiedStep::AfterTempWrite, WriteVerifiedStep::BeforeMove}) {
        SCOPED_TRACE(static_cast<int>(stop));
        {
            std::lock_guard lock(mutex);
            warnings.clear();
        }
        game->save_faults.at_step = [stop](WriteVerifiedStep step) { return step != stop; };
        game->state["coins"] = 41;
        game->autosave();
        until_posted();
        // Taken only after until_posted, because the sink locks the same mutex while the outcome
        // is applied on this thread; holding it earlier would deadlock.
        std::lock_guard lock(mutex);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0].first, std::this_thread::get_id());
        EXPECT_NE(warnings[0].second.find("solo save not written"), std::string::npos) << warnings[0].second;
    }
    // The sink is global and refers to the local mutex and list, so it has to be taken off before
    // they go out of scope.
    engine::set_log_sink(nullptr);
    game->save_faults = {};
    EXPECT_EQ(saves->captures, captures) << "a failed write is not filed into its slot";
    EXPECT_TRUE(notices.empty()) << "the autosave stays quiet";
}

// Uses no fixture, so that the test itself decides when the tree is destroyed, with the user
// directory still there to be read afterwards.
TEST(Autosave, QuittingDuringAnAutosaveAppliesItsOutcomeFirstAndLeavesNothingBehindToRun) {
    testing_env::UserDir user_dir;
    auto tree = std::make_unique<engine::SceneTree>();
    singletons::add_all(*tree);
    Game* game = tree->find<Game>();
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(game->new_game());
    game->state["coins"] = 51;
    const int cards = QNV15Scorecard::cards_written;
    WriteGate gate;
    gate.set_open(false);
    game->save_faults = gate.faults();
    game->autosave();
    ASSERT_TRUE(game->autosave_running());
    // Opened before the tree goes, since the game waits for its write when it is destroyed, and a
    // closed gate would hold both forever.
    gate.set_open(true);
    // The tree goes with the write perhaps still running and its outcome, if posted, never drained.
    tree.reset();
    // The counter belongs to the class, so it can still be read when the game is gone.
    EXPECT_EQ(QNV15Scorecard::cards_written, cards + 1) << "the outcome is applied before the game goes";
    const Variant saved = engine::parse_json_or(read_text(user_dir.file(std::string(Game::SAVE))), Variant());
    EXPECT_EQ(engine::int_field(saved["state"], "coins"), 51);
}

// ---- Platform notifications ------------------------------------------------------------------------------

TEST_F(SaveTest, GoingToTheBackgroundSavesAndOpensThePause) {
    auto* interface = tree.root()->add_new<QNUI>();
    // The first call comes before any game was started and must neither write a file nor open the
    // pause; the second, after new_game, must do both.
    game->on_background();
    EXPECT_FALSE(game->has_save()) << "nothing started";
    EXPECT_NE(interface->current_menu, "pause");
    ASSERT_TRUE(game->new_game());
    game->on_background();
    EXPECT_TRUE(game->has_save());
    EXPECT_EQ(interface->current_menu, "pause");
    EXPECT_TRUE(notices.empty()) << "the background save is quiet";
    game->on_foreground();
}

TEST_F(SaveTest, GoingToTheBackgroundOnlineAsksForACheckpoint) {
    auto* ledger = tree.find<V9World>();
    ASSERT_NO_FATAL_FAILURE(host_online());
    // Taken after the host's profile is ready, so that the increase by one comes from going to the
    // background and not from the connection being set up.
    const int writes = ledger->persists;
    game->on_background();
    EXPECT_EQ(ledger->persists, writes + 1);
    EXPECT_FALSE(game->has_save()) << "online the server keeps the character";
}

TEST_F(SaveTest, TheBackActionTogglesThePauseAndNeverQuits) {
    auto* interface = tree.root()->add_new<QNUI>();
    ASSERT_TRUE(game->new_game()) << "the pause screen needs a started game";
    engine::InputEvent back;
    // One press, pushed twice. An event is handled in the step after the push, so each push needs
    // its own frame: the first opens the pause, the second closes it, and neither asks to quit.
    back.kind = engine::InputKind::Back;
    back.pressed = true;
    tree.push_input(back);
    tree.step(1.0 / 60);
    EXPECT_EQ(interface->current_menu, "pause");
    tree.push_input(back);
    tree.step(1.0 / 60);
    EXPECT_NE(interface->current_menu, "pause");
    EXPECT_FALSE(tree.quit_requested());
}
