// Save slots: the slot files and the index, moving an old save into a slot, new games, switching, the look
// signature, erasing everything and the slot screen.
#include <algorithm>
#include <optional>

#include <gtest/gtest.h>

#include "addons/network/v7_network.h"
#include "engine/core/json.h"
#include "engine/core/scene_tree.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/style_box.h"
#include "game/core/game.h"
#include "game/core/v78_saves.h"
#include "game/online/v44_online_ui_standin.h"
#include "game/online/v44_rooms_standin.h"
#include "game/root/singletons.h"
#include "game/ui/item_preview.h"
#include "game/ui/ui.h"
#include "game/ui/v78_ui.h"
#include "tests/support/ports.h"
#include "tests/support/test_env.h"
#include "tests/support/text_file.h"

using engine::Variant;
using testing_env::write_text;

namespace {

// A save file record the slots accept, with the given keys laid over its state.
Variant record(const Variant& extra = Variant::object()) {
    // These values are enough for the slots to accept the record. Tests that need a refused record
    // override or erase one of them.
    Variant s{{"version", 160},
              {"level", 4},
              {"era", 1},
              {"inventory", Variant::object()},
              {"position", Variant::array({1.0, 2.0, 3.0})}};
    // A given key replaces the default of the same name: {"level", 0} turns the valid level 4 into
    // an invalid one, while {"coins", 1} is simply added.
    for (const auto& [key, value] : extra.items()) {
        s[key] = value;
    }
    return Variant{{"state", s}, {"settings", Variant::object()}};
}

// Every test runs the full set of game services against its own user directory, so it can damage,
// block or delete save files freely. The tests place files on disk, call Game or the slot service,
// then compare the files and the state in memory.
class SavesTest : public ::testing::Test {
protected:
    // Declared before the tree, so it is destroyed after it and the directory outlives the
    // services that write there.
    testing_env::UserDir user_dir;
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
    engine::SceneTree tree{engine::SceneTreeOptions{{}, true, clock}};
    Game* game = nullptr;
    QNV78Saves* saves = nullptr;
    std::vector<std::string> notices;

    // The services belong to the tree and the pointers here only borrow them. The notices are
    // collected because several refusals are told apart only by their text; the signal's second
    // argument is dropped.
    void SetUp() override {
        singletons::add_all(tree);
        game = tree.find<Game>();
        saves = tree.find<QNV78Saves>();
        ASSERT_NE(saves, nullptr);
        game->notice.connect([this](const std::string& text, const std::string&) { notices.push_back(text); });
    }

    std::filesystem::path file(const std::string& name) const { return user_dir.file(name); }
    // The suffix is appended to the full file name, so ".bak" and ".tmp" give the backup and the
    // temporary copy of the main save.
    std::filesystem::path solo(const char* suffix = "") const {
        return user_dir.file(std::string(Game::SAVE) + suffix);
    }
    // Reads the index from disk without going through ensure, which could rebuild it and hide that
    // it was never written.
    Variant index() const { return QNV78Saves::read(file(QNV78Saves::INDEX)); }
    // Writes the file directly, not through the service's atomic write, so a test can also place
    // records the service would refuse.
    void put(const std::filesystem::path& path, const Variant& value) { write_text(path, engine::to_json(value)); }
    // Gives -1 where no coins are stored, so a slot that was never filled cannot be mistaken for
    // one with a real amount, zero included.
    int64_t coins_in(const std::filesystem::path& path) const {
        return engine::int_field(QNV78Saves::read(path)["state"], "coins", -1);
    }
    // The UI is added only where a test needs it; the other tests show that the slot logic works
    // without one.
    QNUI* add_ui() { return tree.root()->add_new<QNUI>(); }
};

TEST_F(SavesTest, AtomicWritesThroughATemporaryCopyAndKeepsTheOldFileOnFailure) {
    const auto target = file("v78_slot_1.json");
    ASSERT_TRUE(QNV78Saves::atomic(target, record({{"coins", 1}})));
    EXPECT_EQ(QNV78Saves::read(target), record({{"coins", 1}}));
    EXPECT_FALSE(std::filesystem::exists(file("v78_slot_1.json.tmp")));
    EXPECT_FALSE(std::filesystem::exists(file("v78_slot_1.json.bak")));
    // A directory under the temporary file's name makes the write fail before the target is
    // touched. Later tests block the index and the main save the same way.
    std::filesystem::create_directory(file("v78_slot_1.json.tmp"));
    EXPECT_FALSE(QNV78Saves::atomic(target, record({{"coins", 2}})));
    // The failed write held 2 coins, so 1 shows the earlier content is still there.
    EXPECT_EQ(coins_in(target), 1);
}

TEST_F(SavesTest, ValidityAsksForObjectsAndALevel) {
    struct Case {
        Variant value;
        bool valid;
    };
    // The level may be stored as a float but must be there and be above 0. Settings must be an
    // object, so text is refused, and so is a record that is a list.
    const std::vector<Case> cases = {
        {record(), true},
        {record({{"level", 1.0}}), true},
        {record({{"level", 0}}), false},
        {Variant{{"state", {{"inventory", Variant::object()}}}, {"settings", Variant::object()}}, false},
        {Variant{{"state", record()["state"]}, {"settings", "none"}}, false},
        {Variant::array(), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QNV78Saves::valid(c.value), c.valid) << c.value.dump();
    }
}

TEST_F(SavesTest, AnOldSaveWithoutAnIndexLandsInItsSlot) {
    struct Case {
        Variant extra;
        int slot;
    };
    // Without a slot id the old save goes to slot 1, an id of 3 is used as it is, and 9 is brought
    // down to 3, the highest slot.
    const std::vector<Case> cases = {
        {Variant::object(), 1}, {Variant{{"v78_slot_id", 3}}, 3}, {Variant{{"v78_slot_id", 9}}, 3}};
    for (const Case& c : cases) {
        // Removes the index and slot files of the previous case, which would otherwise be found in
        // place of the old save.
        saves->clear_all();
        Variant old = record(c.extra);
        old["state"]["v78_character_name"] = "Mara";
        put(solo(), old);
        const Variant built = saves->ensure();
        EXPECT_EQ(engine::int_field(built, "active"), c.slot);
        ASSERT_EQ(built["slots"].size(), 1u);
        // Rows are keyed by the slot number as text, as JSON object keys have to be strings.
        const Variant& row = built["slots"][std::to_string(c.slot)];
        EXPECT_EQ(engine::text_field(row, "name"), "Mara");
        EXPECT_EQ(engine::int_field(row, "level"), 4);
        EXPECT_EQ(engine::int_field(row, "era"), 1);
        // The record is copied unchanged, so in the last case the file of slot 3 still carries the
        // id 9.
        EXPECT_EQ(QNV78Saves::read(QNV78Saves::path(c.slot)), old);
        EXPECT_EQ(index(), built) << "the index is written";
    }
}

TEST_F(SavesTest, ARebuildLeavesOutInvalidSlotsAndNeverLetsTheBackupOverwriteANewerSlot) {
    put(QNV78Saves::path(1), record({{"coins", 50}}));
    // Level 0 makes this slot file invalid, so the rebuild may give it no row, and the backup may
    // later replace it.
    put(QNV78Saves::path(2), record({{"level", 0}}));
    write_text(file(QNV78Saves::INDEX), "{broken");
    write_text(solo(), "{broken");
    // With the main save unreadable the backup is the next source. It names no slot and so would
    // go to slot 1, which already holds 50 coins.
    put(solo(".bak"), record({{"coins", 7}}));
    Variant built = saves->ensure();
    EXPECT_EQ(coins_in(QNV78Saves::path(1)), 50) << "the valid slot file is newer than the backup";
    EXPECT_TRUE(built["slots"].contains("1"));
    EXPECT_FALSE(built["slots"].contains("2"));

    // The backup still fills a slot that holds nothing valid.
    std::filesystem::remove(file(QNV78Saves::INDEX));
    // Now the backup names slot 2, whose file is still the invalid one, so it is filed there and
    // slot 2 becomes active.
    put(solo(".bak"), record({{"coins", 8}, {"v78_slot_id", 2}}));
    built = saves->ensure();
    EXPECT_EQ(coins_in(QNV78Saves::path(2)), 8);
    EXPECT_EQ(engine::int_field(built, "active"), 2);
}

TEST_F(SavesTest, AMainSaveTheLoaderReadsIsNeverReplacedByAnOlderFile) {
    struct Case {
        const char* what;
        Variant main;
        bool index; // an index whose active slot 1 holds an older copy
    };
    // The two records have the shapes the loader takes but valid refuses: one lacks the level, the
    // other the settings. The slot code must not read that refusal as a damaged main save.
    Variant no_level = record({{"coins", 9}});
    no_level["state"].erase("level");
    const Variant no_settings{{"state", record({{"coins", 9}})["state"]}};
    const std::vector<Case> cases = {
        {"from before levels, no index", no_level, false},
        {"without settings, no index", no_settings, false},
        {"from before levels, an older slot copy", no_level, true},
        {"without settings, an older slot copy", no_settings, true},
    };
    for (const Case& c : cases) {
        saves->clear_all();
        put(solo(), c.main);
        // Each source has its own amount, 9 in the main save, 5 in the backup and 3 in the slot,
        // so the loaded coins tell which file was used.
        put(solo(".bak"), record({{"coins", 5}}));
        if (c.index) {
            put(QNV78Saves::path(1), record({{"coins", 3}}));
            put(file(QNV78Saves::INDEX),
                Variant{{"schema", 1}, {"active", 1}, {"slots", {{"1", {{"id", 1}, {"saved_at", 10.0}}}}}});
        }
        ASSERT_TRUE(game->load_game()) << c.what;
        EXPECT_EQ(engine::int_field(game->state, "coins"), 9) << c.what;
        // Loading alone must not rewrite the main file in a newer form.
        EXPECT_EQ(QNV78Saves::read(solo()), c.main) << c.what << ": the main file stays as it was";
        // Slot 1 may be empty here, which reads as -1, or still hold its older 3, but never the
        // backup's 5.
        EXPECT_NE(coins_in(QNV78Saves::path(1)), 5) << c.what << ": the backup is not filed as the adventure";
        // Its next save fills the slot.
        ASSERT_TRUE(game->save_game(false)) << c.what;
        // The save writes the loaded adventure in a form the slots accept, so slot 1 moves from
        // empty or 3 to 9.
        EXPECT_EQ(coins_in(QNV78Saves::path(1)), 9) << c.what;
    }
}

// An old main save the loader reads but the slots do not take yet (no level, no settings), and no index.
struct TitleScreenCase {
    const char* what;
    const char* erased_state_key; // nullptr: none
    bool without_settings;
};

// GoogleTest finds this overload by the argument's type and prints the case's name instead of the
// raw bytes of the struct.
void PrintTo(const TitleScreenCase& c, std::ostream* out) {
    *out << c.what;
}

// Takes the services and helpers of SavesTest and adds the parameter, so each old save shape runs
// as a test of its own.
class NewGameFromTheTitleScreen : public SavesTest, public ::testing::WithParamInterface<TitleScreenCase> {};

TEST_P(NewGameFromTheTitleScreen, KeepsTheOldAdventureInItsSlot) {
    Variant old = record({{"coins", 9}});
    if (GetParam().erased_state_key != nullptr) {
        old["state"].erase(GetParam().erased_state_key);
    }
    if (GetParam().without_settings) {
        old.erase("settings");
    }
    put(solo(), old);
    // Nothing has been loaded, so the old adventure exists only in the main file. Starting a new
    // game cannot rely on saving the state in memory to keep it.
    ASSERT_FALSE(game->started);
    ASSERT_TRUE(game->new_game());
    EXPECT_EQ(saves->pending, 2) << "slot 1 holds the old adventure";
    // Two saves of the new game: the old main file is past the backup by then.
    game->state["coins"] = 1;
    ASSERT_TRUE(game->save_game(false));
    ASSERT_TRUE(game->save_game(false));
    // Slot 1 must have received its copy before the new game's saves replaced the main file; slot
    // 2 holds the new game with 1 coin.
    EXPECT_EQ(coins_in(QNV78Saves::path(1)), 9);
    EXPECT_EQ(coins_in(QNV78Saves::path(2)), 1);
    // A copy on disk is not enough: the old record must also load from its slot, although it lacks
    // the level or the settings.
    ASSERT_TRUE(saves->select(1));
    EXPECT_EQ(engine::int_field(game->state, "coins"), 9);
}

// The names become part of the test names, where GoogleTest accepts only letters, digits and
// underscores, so they are written without spaces.
INSTANTIATE_TEST_SUITE_P(OldSaves, NewGameFromTheTitleScreen,
                         ::testing::Values(TitleScreenCase{"FromBeforeLevels", "level", false},
                                           TitleScreenCase{"WithoutSettings", nullptr, true}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(SavesTest, ASaveWhileTheIndexCannotBeReadKeepsItsSlot) {
    put(QNV78Saves::path(1), record({{"coins", 1}, {"v78_slot_id", 1}}));
    put(QNV78Saves::path(2), record({{"coins", 2}, {"v78_slot_id", 2}}));
    // Puts slot 2's adventure, with its slot id, into the running state and makes it the active
    // one.
    ASSERT_TRUE(saves->select(2));
    // The index is damaged and cannot be rebuilt while slot 2's adventure is saved.
    write_text(file(QNV78Saves::INDEX), "{damaged");
    const auto blocked = file(std::string(QNV78Saves::INDEX) + ".tmp");
    // The directory sits where the index's temporary file goes, so the damaged index cannot be
    // replaced until it is removed.
    std::filesystem::create_directory(blocked);
    game->state["coins"] = 22;
    ASSERT_TRUE(game->save_game(false));
    // With no readable index the save has to keep the id the state already carries. Falling back
    // to slot 1 here would file this adventure over another one later.
    EXPECT_EQ(engine::int_field(QNV78Saves::read(solo())["state"], "v78_slot_id"), 2);
    EXPECT_EQ(saves->current(), 0) << "no slot can be told";

    std::filesystem::remove(blocked);
    // Once the index can be written again, the rebuild takes the active slot from the id in the
    // main save, which is 2.
    EXPECT_EQ(engine::int_field(saves->ensure(), "active"), 2);
    EXPECT_EQ(coins_in(QNV78Saves::path(1)), 1) << "slot 1's adventure is not overwritten";
    EXPECT_EQ(coins_in(QNV78Saves::path(2)), 22);
}

TEST_F(SavesTest, ARebuildFromTheBackupMakesTheBackupsSlotActive) {
    put(QNV78Saves::path(1), record({{"coins", 1}, {"v78_slot_id", 1}}));
    put(QNV78Saves::path(2), record({{"coins", 2}, {"v78_slot_id", 2}}));
    write_text(solo(), "{damaged");
    // The backup carries slot id 2 and 20 coins, while the file of slot 2 has 2 coins. The id
    // decides which slot becomes active, but the content comes from the slot file.
    put(solo(".bak"), record({{"coins", 20}, {"v78_slot_id", 2}}));
    ASSERT_TRUE(game->load_game());
    EXPECT_EQ(engine::int_field(index(), "active"), 2);
    EXPECT_EQ(engine::int_field(game->state, "coins"), 2) << "the slot file is newer than the backup";
}

TEST_F(SavesTest, OnlyAnIndexWithSlotsAndAnActiveSlotIsKept) {
    struct Case {
        const char* what;
        std::optional<std::string> text; // nothing: no index file
        bool rebuilt;
    };
    // An index is kept if it is an object with a map of slots and an active number from 1 to 3. An
    // empty map is enough, and 2.0 counts as the whole number 2.
    const std::vector<Case> cases = {
        {"missing", std::nullopt, true},
        {"unparsable", "{\"schema\": 1,", true},
        {"active above 3", R"({"schema": 1, "active": 4, "slots": {}})", true},
        {"active 0", R"({"schema": 1, "active": 0, "slots": {}})", true},
        {"no active", R"({"schema": 1, "slots": {}})", true},
        {"slots not a map", R"({"schema": 1, "active": 1, "slots": []})", true},
        {"a list", "[1]", true},
        {"sound", R"({"schema": 1, "active": 3, "slots": {}})", false},
        {"active as a float", R"({"schema": 1, "active": 2.0, "slots": {}})", false},
    };
    for (const Case& c : cases) {
        saves->clear_all();
        // Only slot 2 has a file. A rebuild therefore shows itself by a row for slot 2, which none
        // of the index texts contains.
        put(QNV78Saves::path(2), record({{"v78_slot_id", 2}}));
        if (c.text) {
            write_text(file(QNV78Saves::INDEX), *c.text);
        }
        const Variant built = saves->ensure();
        if (c.rebuilt) {
            // There is no main save to name a slot, so the active slot falls back to 1 even though
            // only slot 2 has an adventure.
            EXPECT_EQ(engine::int_field(built, "active"), 1) << c.what;
            EXPECT_EQ(engine::int_field(engine::field(engine::field(built, "slots"), "2"), "id"), 2) << c.what;
            EXPECT_EQ(index(), built) << c.what;
        } else {
            // Compared with the parsed text, so a kept index must come back without a row added
            // for the file of slot 2.
            EXPECT_EQ(built, engine::parse_json_or(*c.text, Variant())) << c.what;
        }
    }
}

TEST_F(SavesTest, ANewGameTakesTheLowestFreeSlotAndItsFirstSaveFillsIt) {
    put(QNV78Saves::path(1), record());
    put(QNV78Saves::path(3), record());
    ASSERT_TRUE(game->new_game());
    // The slot is only reserved at this point: slots 1 and 3 are taken, so pending is 2, and the
    // slot file comes with the first save.
    EXPECT_EQ(saves->pending, 2);
    // The reservation counts as the current slot before the index names it as active.
    EXPECT_EQ(saves->current(), 2);
    ASSERT_TRUE(game->save_game(false));
    // The first save uses up the reservation. Left in place, it would keep pointing later saves at
    // slot 2 even after a switch.
    EXPECT_EQ(saves->pending, 0);
    EXPECT_EQ(engine::int_field(index(), "active"), 2);
    // The slot number is also stored in the saved state, which lets a rebuild find the slot when
    // the index is lost.
    EXPECT_EQ(engine::int_field(QNV78Saves::read(QNV78Saves::path(2))["state"], "v78_slot_id"), 2);
    EXPECT_EQ(saves->photos_pending.size(), 1u) << "a new look waits for its portrait";
}

TEST_F(SavesTest, AnIndexThatCannotBeReadAfterTheSaveReservesNoSlot) {
    ASSERT_TRUE(game->new_game());
    ASSERT_TRUE(game->save_game(false));
    // While the running adventure is saved first, the index is damaged and can no longer be rewritten.
    game->save_faults.at_step = [this](engine::WriteVerifiedStep step) {
        if (step == engine::WriteVerifiedStep::AfterTempWrite) {
            write_text(file(QNV78Saves::INDEX), "{damaged");
            // create_directories accepts a directory that already exists, so the hook may run more
            // than once.
            std::filesystem::create_directories(file(std::string(QNV78Saves::INDEX) + ".tmp"));
        }
        return true;
    };
    notices.clear();
    // The notice checked below is the one for the index, not the one for a failed save, so the
    // running adventure itself was written.
    EXPECT_FALSE(saves->reserve_new());
    EXPECT_EQ(notices, std::vector<std::string>{"Save could not be verified."});
    EXPECT_EQ(saves->pending, 0) << "slot 1 holds the running adventure";
}

TEST_F(SavesTest, WithThreeRowsANewGameIsRefusedAndTheSlotScreenOpens) {
    QNUI* ui = add_ui();
    // No index is written here, so the three rows must come from the slot files found on disk.
    for (int id = 1; id <= 3; ++id) {
        put(QNV78Saves::path(id), record());
    }
    EXPECT_FALSE(game->new_game());
    // A refused new game must leave the title screen state as it was, with no slot reserved.
    EXPECT_FALSE(game->started);
    EXPECT_EQ(notices, std::vector<std::string>{"All 3 save slots are occupied."});
    EXPECT_EQ(ui->current_menu, "v78_save_slots");
    EXPECT_EQ(saves->pending, 0);
}

TEST_F(SavesTest, OnlineNoAdventureIsCreatedOrSwitchedAndPlayOnlineOpensTheOnlineMenu) {
    // A free port is chosen for each run, so the host does not collide with another process that
    // uses the usual one.
    testing_env::ScopedEnv port("VMN_SERVER_PORT", std::to_string(testing_env::free_udp_port()));
    auto* network = tree.find<V7Network>();
    if (network->host_game(false) != V7Network::OK) {
        GTEST_SKIP() << "no UDP host";
    }
    QNUI* ui = add_ui();
    // Both refusals are checked by their notices, whose order follows the two calls. The slots are
    // still empty, so select could fail for that reason too; its notice shows that being online
    // came first.
    EXPECT_FALSE(saves->reserve_new());
    EXPECT_FALSE(saves->select(1));
    EXPECT_EQ(notices, (std::vector<std::string>{"Leave ONLINE before creating another adventure.",
                                                 "Leave ONLINE before changing adventures."}));
    // Online no 3D preview is built: the portrait waits for the portrait service.
    put(QNV78Saves::path(1), record({{"v78_slot_id", 1}}));
    saves->menu();
    ASSERT_EQ(ui->current_menu, "v78_save_slots");
    engine::Node* row = ui->modal->find_child("Slot1");
    ASSERT_NE(row, nullptr);
    // Together with the label below: the row shows a waiting text in place of the preview, and the
    // slot is queued for a portrait.
    EXPECT_EQ(row->find_child_of_type<QNItemPreview>(true), nullptr);
    auto* waiting = dynamic_cast<engine::Label*>(row->find_child("PortraitPending"));
    ASSERT_NE(waiting, nullptr);
    EXPECT_EQ(waiting->get_text(), "Saved portrait will update when you are still.");
    EXPECT_TRUE(saves->photos_pending.contains("1"));

    // Opens a known menu first, so the check after play can tell that play itself did not change
    // the current menu.
    ui->open_modal("PAUZĂ", "", "pause");
    QNV78UI::play(*ui);
    EXPECT_EQ(QNV44OnlineUI::opened(*ui), 1);
    EXPECT_EQ(ui->current_menu, "pause") << "the online menu takes over from here";
    // Ends the hosted session before the fixture is torn down.
    network->close();
}

TEST_F(SavesTest, TheLookSignatureReadsTheSameFromMemoryAndFromTheSlotFile) {
    ASSERT_TRUE(game->new_game());
    // The values are picked to differ after a trip through JSON: a nested whole number, a
    // fraction, and keys that are not in alphabetical order. The signature must not depend on
    // number type or key order, or each reload would look like a new appearance.
    game->state["v15_equipped"] = Variant{{"sword", {{"tier", 3}, {"bonus", 1.5}}}};
    game->state["v15_gear"] = Variant{{"b", 2}, {"a", 1}};
    ASSERT_TRUE(game->save_game(false));
    const Variant reloaded = QNV78Saves::read(QNV78Saves::path(1));
    EXPECT_TRUE(reloaded["state"]["v15_equipped"]["sword"]["tier"].is_number());
    EXPECT_EQ(QNV78Saves::photo_signature(game->state), QNV78Saves::photo_signature(reloaded["state"]));
    // Missing look fields count as their defaults, so an empty state has the same signature as one
    // that spells out male, sword and explorer.
    EXPECT_EQ(QNV78Saves::photo_signature(Variant::object()),
              QNV78Saves::photo_signature(Variant{{"gender", "male"}, {"weapon", "sword"}, {"armor", "explorer"}}));
    EXPECT_EQ(QNV78Saves::photo_signature(game->state).size(), 64u);
}

TEST_F(SavesTest, OnlyAChangedLookQueuesANewPortrait) {
    ASSERT_TRUE(game->new_game());
    ASSERT_TRUE(game->save_game(false));
    // The portrait service has drawn the saved look.
    write_text(QNV78Saves::photo_path(1), "png");
    Variant idx = index();
    // The signature stored in the row marks which look the portrait shows. It is compared with
    // that of the state on each save.
    idx["slots"]["1"]["photo_signature"] = QNV78Saves::photo_signature(game->state);
    put(file(QNV78Saves::INDEX), idx);
    // The first save queued the new look, so the queue is emptied to show what the next saves add
    // to it.
    saves->photos_pending = Variant::object();

    // Coins are no part of the look, so this save must keep the portrait and its signature.
    game->state["coins"] = 9;
    ASSERT_TRUE(game->save_game(false));
    EXPECT_TRUE(saves->photos_pending.empty()) << "same look";
    EXPECT_TRUE(index()["slots"]["1"].contains("photo_signature"));

    game->state["weapon"] = "axe";
    ASSERT_TRUE(game->save_game(false));
    EXPECT_TRUE(saves->photos_pending.contains("1"));
    // The stored signature belongs to the old weapon. Its removal marks the existing picture as
    // out of date until a new one is drawn.
    EXPECT_FALSE(index()["slots"]["1"].contains("photo_signature"));
}

TEST_F(SavesTest, ADamagedActiveSlotFallsBackToTheNewestValidOne) {
    put(QNV78Saves::path(1), record({{"coins", 1}, {"v78_slot_id", 1}}));
    put(QNV78Saves::path(2), record({{"coins", 2}, {"v78_slot_id", 2}}));
    put(QNV78Saves::path(3), record({{"coins", 3}, {"v78_slot_id", 3}}));
    Variant idx = saves->ensure();
    // The times are the reverse of the slot numbers and slot 3 is active. With the files of 3 and
    // 1 damaged, the search has to pass over slot 1, the newest row, and end at slot 2.
    idx["slots"]["1"]["saved_at"] = 300.0;
    idx["slots"]["2"]["saved_at"] = 200.0;
    idx["slots"]["3"]["saved_at"] = 100.0;
    idx["active"] = 3;
    put(file(QNV78Saves::INDEX), idx);
    write_text(QNV78Saves::path(3), "{damaged");
    write_text(QNV78Saves::path(1), "{damaged");
    ASSERT_TRUE(game->load_game());
    // The fallback is also written to the index, so later saves go to slot 2 and not to the
    // damaged slot 3.
    EXPECT_EQ(engine::int_field(index(), "active"), 2);
    EXPECT_EQ(engine::int_field(game->state, "coins"), 2);
}

TEST_F(SavesTest, ALoadStartsFromTheAdventureOfTheActiveSlot) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, Variant>> slot_files; // null: a damaged file
        Variant rows;
        int active;
        Variant solo; // null: no solo save
        int64_t coins;
        int64_t active_after;
    };
    // A null stands for a damaged file in the table; the loop below writes unparsable text for it.
    const Variant damaged;
    const auto slot = [](int id, int coins) { return record({{"coins", coins}, {"v78_slot_id", id}}); };
    // The main save is used if it carries the active slot's id, so 500 wins over the slot's 1.
    // With another id, the active slot's file wins. If that file is damaged and there is no main
    // save, the valid slot with the latest saved_at is taken. A row's key, not its id field, says
    // which slot it describes: in the last case row "2" has id 3, yet slot 2 is loaded.
    const std::vector<Case> cases = {
        {"the solo save is ahead of its slot (an award)",
         {{1, slot(1, 1)}},
         Variant{{"1", {{"id", 1}, {"saved_at", 10.0}}}},
         1,
         slot(1, 500),
         500,
         1},
        {"the solo save holds another slot's adventure",
         {{1, slot(1, 1)}, {2, slot(2, 2)}},
         Variant{{"1", {{"id", 1}, {"saved_at", 10.0}}}, {"2", {{"id", 2}, {"saved_at", 20.0}}}},
         1,
         slot(2, 2),
         1,
         1},
        {"a damaged active slot and a row without its id",
         {{1, damaged}, {2, slot(2, 2)}},
         Variant{{"1", {{"id", 1}, {"saved_at", 10.0}}}, {"2", {{"saved_at", 5.0}}}},
         1,
         Variant(),
         2,
         2},
        {"a damaged active slot and two valid others: the newer wins",
         {{1, damaged}, {2, slot(2, 2)}, {3, slot(3, 3)}},
         Variant{{"1", {{"id", 1}, {"saved_at", 30.0}}},
                 {"2", {{"id", 2}, {"saved_at", 5.0}}},
                 {"3", {{"id", 3}, {"saved_at", 20.0}}}},
         1,
         Variant(),
         3,
         3},
        {"a damaged active slot and two valid others: the newer wins, whatever its id",
         {{1, damaged}, {2, slot(2, 2)}, {3, slot(3, 3)}},
         Variant{{"1", {{"id", 1}, {"saved_at", 30.0}}},
                 {"2", {{"id", 2}, {"saved_at", 20.0}}},
                 {"3", {{"id", 3}, {"saved_at", 5.0}}}},
         1,
         Variant(),
         2,
         2},
        {"a damaged active slot and a row naming a slot without a row",
         {{1, damaged}, {2, slot(2, 2)}, {3, slot(3, 3)}},
         Variant{{"1", {{"id", 1}, {"saved_at", 10.0}}}, {"2", {{"id", 3}, {"saved_at", 5.0}}}},
         1,
         Variant(),
         2,
         2},
    };
    for (const Case& c : cases) {
        saves->clear_all();
        for (const auto& [id, value] : c.slot_files) {
            if (value.is_null()) {
                write_text(QNV78Saves::path(id), "{damaged");
            } else {
                put(QNV78Saves::path(id), value);
            }
        }
        // The rows are written as they stand, including those with a missing or contradicting id,
        // because the loader has to cope with them.
        put(file(QNV78Saves::INDEX), Variant{{"schema", 1}, {"active", c.active}, {"slots", c.rows}});
        if (!c.solo.is_null()) {
            put(solo(), c.solo);
        }
        ASSERT_TRUE(game->load_game()) << c.what;
        EXPECT_EQ(engine::int_field(game->state, "coins"), c.coins) << c.what;
        // The index must follow the adventure that was really loaded, or the next save would go to
        // a different slot.
        EXPECT_EQ(engine::int_field(index(), "active"), c.active_after) << c.what;
    }
}

TEST_F(SavesTest, AnAdventureThatCannotBeKeptSafeIsNotLeft) {
    // The index cannot be written: no new game, and the slot screen says why.
    QNUI* ui = add_ui();
    // The index cannot be written, so a new game could not record its slot; it has to be refused
    // before the state changes.
    std::filesystem::create_directory(file(std::string(QNV78Saves::INDEX) + ".tmp"));
    EXPECT_FALSE(game->new_game());
    EXPECT_EQ(notices, std::vector<std::string>{"Save could not be verified."});
    EXPECT_FALSE(game->started);
    saves->menu();
    ASSERT_EQ(ui->current_menu, "v78_save_slots");
    auto* note = dynamic_cast<engine::Label*>(ui->modal->find_child("Unverified"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->get_text(), "Save could not be verified.");
    ui->clear_modal();
    // Lifts the block so the second half can start and save an adventure normally.
    std::filesystem::remove(file(std::string(QNV78Saves::INDEX) + ".tmp"));

    // The running adventure cannot be saved: neither a new game nor a switch leaves it.
    put(QNV78Saves::path(2), record({{"coins", 2}, {"v78_slot_id", 2}}));
    // Slot 2 is taken, so this game gets slot 1 and its save makes that slot active.
    ASSERT_TRUE(game->new_game());
    ASSERT_TRUE(game->save_game(false));
    game->state["coins"] = 9;
    // Now the main save is blocked and the index is not, so the failure comes from saving the
    // running adventure.
    std::filesystem::create_directory(solo(".tmp"));
    notices.clear();
    EXPECT_FALSE(game->new_game());
    EXPECT_EQ(notices, std::vector<std::string>{"Save failed. Existing adventure kept."});
    EXPECT_EQ(saves->pending, 0);
    EXPECT_FALSE(saves->select(2));
    // The unsaved 9 coins exist only in memory, so a switch that went ahead would lose them.
    EXPECT_EQ(engine::int_field(game->state, "coins"), 9);
    EXPECT_EQ(engine::int_field(index(), "active"), 1);
    // The main save on disk must still name slot 1. If it named slot 2 after the refused switch, a
    // later load could take the wrong adventure.
    EXPECT_EQ(engine::int_field(QNV78Saves::read(solo())["state"], "v78_slot_id"), 1);
}

// Online play is open only while slot 1 is current, so each switch changes the answer: allowed on
// 1, refused on 2, allowed again on 1.
TEST_F(SavesTest, SwitchingSlotsDecidesWhetherOnlinePlayIsOpen) {
    put(QNV78Saves::path(1), record({{"coins", 1}, {"v78_slot_id", 1}}));
    put(QNV78Saves::path(2), record({{"coins", 2}, {"v78_slot_id", 2}}));
    EXPECT_TRUE(saves->online_allowed());
    ASSERT_TRUE(saves->select(2));
    EXPECT_EQ(engine::int_field(game->state, "coins"), 2);
    EXPECT_FALSE(saves->online_allowed());
    // Changed in memory only. The 22 found in the slot file below shows that select saved slot 2
    // before it loaded slot 1.
    game->state["coins"] = 22;
    ASSERT_TRUE(saves->select(1)) << "saves the current adventure first";
    EXPECT_EQ(coins_in(QNV78Saves::path(2)), 22);
    EXPECT_EQ(engine::int_field(game->state, "coins"), 1);
    EXPECT_TRUE(saves->online_allowed());
    EXPECT_FALSE(saves->select(3)) << "an empty slot";
}

TEST_F(SavesTest, ClearAllRemovesTheWholeFileFamily) {
    ASSERT_TRUE(game->new_game());
    ASSERT_TRUE(game->save_game(false));
    // A second save, so that there are earlier versions for the backups as well.
    ASSERT_TRUE(game->save_game(false));
    // Names that the saves above do not all produce: older backups and conflict copies of the main
    // save, temporary files, and portraits of slots that were never used.
    std::vector<std::string> extra = {
        "quarnel_v01.json.before_v65", "quarnel_v01.json.v65-conflict", "quarnel_v01.json.v82-before-online-1700000000",
        "v78_slot_2.json.bak",         "v78_save_slots.json.tmp",       "v80_slot_1.png",
        "v80_slot_3.png.tmp",          "v78_slot_3.json.bak.tmp"};
    for (const std::string& name : extra) {
        write_text(file(name), "x");
    }
    // Lies in the same directory but is no save file, so it must survive.
    write_text(file("player_profile.cfg"), "[player]\nname=\"Mara\"\n");
    saves->pending = 2;
    saves->clear_all();
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(user_dir.path())) {
        left.push_back(entry.path().filename().string());
    }
    // Directory iteration has no set order, so the names are sorted before the comparison.
    std::sort(left.begin(), left.end());
    // The device identity (made by the new game's profile) and the running process's marker are no part of the
    // saves.
    EXPECT_EQ(left, (std::vector<std::string>{"player_profile.cfg", "v18_online_identity.txt",
                                              "v18_online_identity.txt.bak", "v45_running.json"}));
    EXPECT_EQ(saves->pending, 0);
    EXPECT_TRUE(saves->photos_pending.empty());
    EXPECT_FALSE(game->has_save());
    // With nothing left to recover, the index starts with slot 1 active and no rows.
    const Variant fresh = saves->ensure();
    EXPECT_EQ(fresh, (Variant{{"schema", 1}, {"active", 1}, {"slots", Variant::object()}}));
}

TEST_F(SavesTest, TheSlotScreenListsTheSlotsAndLoadsTheChosenOne) {
    QNUI* ui = add_ui();
    put(QNV78Saves::path(1), record({{"coins", 1}, {"v78_slot_id", 1}, {"v78_character_name", "Mara"}}));
    put(QNV78Saves::path(3), record({{"coins", 3},
                                     {"v78_slot_id", 3},
                                     {"v78_character_name", "Ion"},
                                     {"level", 12},
                                     {"era", 4},
                                     {"gender", "female"}}));
    // Writes the index before the screen opens. There is no main save, so slot 1 becomes the
    // active one.
    saves->ensure();
    saves->menu();
    ASSERT_EQ(ui->current_menu, "v78_save_slots");
    engine::Control* modal = ui->modal.get();
    ASSERT_NE(modal, nullptr);
    auto* first = dynamic_cast<engine::Label*>(modal->find_child("Slot1")->find_child("Line"));
    ASSERT_NE(first, nullptr);
    // The filled circle marks the active slot; the name, level 4 and the name of era 1 follow.
    // Slot 3 below has the empty circle, level 12 and era 4.
    EXPECT_EQ(first->get_text(), "● • Mara • 4 • Medieval");
    EXPECT_TRUE(engine::to_bool(first->get_meta("v40_user_text")));
    auto* third = dynamic_cast<engine::Label*>(modal->find_child("Slot3")->find_child("Line"));
    EXPECT_EQ(third->get_text(), "○ • Ion • 12 • Present");
    auto* preview = modal->find_child("Slot3")->find_child_of_type<QNItemPreview>();
    ASSERT_NE(preview, nullptr);
    // The preview follows the gender in slot 3's own file. No game is running, so taking it from
    // the state in memory would not give the hero saved in that slot.
    EXPECT_EQ(preview->asset_id, "hero_female");
    EXPECT_EQ(engine::text_field(preview->saved_state, "gender"), "female") << "built from the slot's save";
    EXPECT_TRUE(saves->photos_pending.contains("3"));
    // A slot without a save gets no row at all.
    EXPECT_EQ(modal->find_child("Slot2"), nullptr);

    // The active slot's button is the kit's primary one.
    struct Row {
        const char* slot;
        engine::Color fill;
    };
    // The fill is read from the normal style, which shows the active slot's button in the accent
    // colour and the other in the plain one.
    for (const Row& r : {Row{"Slot1", QNUI::ACCENT}, Row{"Slot3", engine::Color::hex("233947")}}) {
        engine::Button* button = engine::find_button_by_text(modal->find_child(r.slot), "LOAD / CONTINUE");
        ASSERT_NE(button, nullptr) << r.slot;
        const auto* look = dynamic_cast<const engine::StyleBoxFlat*>(button->get_theme_stylebox("normal").get());
        ASSERT_NE(look, nullptr) << r.slot;
        EXPECT_EQ(look->bg_color, r.fill) << r.slot;
    }
    engine::Button* load = engine::find_button_by_text(modal->find_child("Slot3"), "LOAD / CONTINUE");
    ASSERT_NE(load, nullptr);
    // One press does the whole switch: it loads slot 3, starts the game, closes the screen and
    // shows the HUD.
    load->press();
    EXPECT_TRUE(game->started);
    EXPECT_EQ(engine::int_field(game->state, "coins"), 3);
    EXPECT_TRUE(ui->current_menu.empty());
    EXPECT_TRUE(ui->hud->is_visible());
    // The loaded slot is 3, and online play is open only from slot 1.
    EXPECT_FALSE(saves->online_allowed());
}

TEST_F(SavesTest, TheSlotScreenShowsWhenEachSlotWasSavedInUtc) {
    struct Case {
        Variant saved_at;
        const char* shown;
    };
    // The time is in Unix seconds. A fraction is cut off, not rounded, so .75 still shows second
    // 20. Zero is a valid time, while negative, huge or non-numeric values give an empty text.
    const std::vector<Case> cases = {
        {1700000000, "2023-11-14T22:13:20"},
        {1700000000.75, "2023-11-14T22:13:20"},
        {0.0, "1970-01-01T00:00:00"},
        {1e300, ""}, // a damaged index: no time to show, and no overflowing cast
        {-5, ""},
        {"yesterday", ""},
    };
    QNUI* ui = add_ui();
    for (const Case& c : cases) {
        put(QNV78Saves::path(1), record({{"v78_slot_id", 1}}));
        put(file(QNV78Saves::INDEX),
            Variant{
                {"schema", 1},
                {"active", 1},
                {"slots", {{"1", {{"id", 1}, {"name", "Mara"}, {"level", 4}, {"era", 1}, {"saved_at", c.saved_at}}}}}});
        saves->menu();
        engine::Node* row = ui->modal->find_child("Slot1");
        ASSERT_NE(row, nullptr);
        engine::Node* text = row->find_child("Text");
        ASSERT_NE(text, nullptr);
        // The time is the second child of the row's text box, and it is there even when its text
        // is empty.
        auto* when = dynamic_cast<engine::Label*>(text->get_child(1));
        ASSERT_NE(when, nullptr);
        EXPECT_EQ(when->get_text(), c.shown) << c.saved_at.dump();
        // Closes the screen so that the next case builds it again from the index just written.
        ui->clear_modal();
    }
}

TEST_F(SavesTest, OpeningTheSlotScreenRefreshesAnActiveSlotThatFellBehind) {
    QNUI* ui = add_ui();
    ASSERT_TRUE(game->new_game());
    ASSERT_TRUE(game->save_game(false));
    // A copy, so the award changes the main save on disk while the state in memory keeps its old
    // coins.
    Variant award = game->state;
    award["coins"] = 500;
    ASSERT_TRUE(game->write_solo_record(award)); // an arena award writes the solo save alone
    // Confirms the slot file really is behind before the screen opens; without this the check
    // after it could pass for no reason.
    EXPECT_NE(coins_in(QNV78Saves::path(1)), 500);
    saves->menu();
    // Opening the screen copies the newer main save into its slot, so the list does not show, and
    // a later load does not bring back, the adventure from before the award.
    EXPECT_EQ(coins_in(QNV78Saves::path(1)), 500);
    EXPECT_EQ(ui->current_menu, "v78_save_slots");
}

} // namespace
