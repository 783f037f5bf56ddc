// Game: the fresh state, the ensure hooks' order, new games and the autosave cadence of the frame tick.
#include <fstream>

#include <gtest/gtest.h>

#include "engine/core/scene_tree.h"
#include "engine/input/input.h"
#include "game/core/game.h"
#include "game/core/v73_platform.h"
#include "game/root/singletons.h"
#include "game/world/v47_rifts.h"
#include "game/world/world.h"
#include "tests/support/game_tree.h"
#include "tests/support/test_env.h"

using engine::Variant;

namespace {

class GameTest : public testing_env::GameTreeTest {
protected:
    // Frames of 1/60 s until the save file appears; returns how many ran (0 when none within the limit). The
    // autosave's file work runs on a worker: a frame that started one waits for it here.
    int frames_until_save(int limit) {
        for (int frame = 1; frame <= limit; ++frame) {
            tree.step(1.0 / 60);
            game->finish_autosave();
            // A save file already present would end the search at frame 1, so callers must start
            // without one.
            if (game->has_save()) {
                return frame;
            }
        }
        return 0;
    }
};

// The frame on which a clock fed 1/60 s per frame first exceeds 25 s, summed the way the tick sums it.
int expected_autosave_frame() {
    // In exact arithmetic 1500 frames make 25 s, which does not yet exceed the limit. Adding 1.0 /
    // 60 over and over carries rounding errors, so the crossing may fall on frame 1500 or 1501;
    // repeating the same additions finds the right one, where a fixed number might be off by one.
    double clock = 0.0;
    for (int frame = 1;; ++frame) {
        clock += 1.0 / 60;
        if (clock > Game::AUTOSAVE_SECONDS) {
            return frame;
        }
    }
}

} // namespace

TEST_F(GameTest, ResetBuildsTheFreshState) {
    // A value unlike the fresh one, so that the later check for 0 coins shows reset() replaced the
    // old state.
    game->state["coins"] = 500;
    game->reset();
    const Variant& s = game->state;
    EXPECT_EQ(engine::int_field(s, "version"), 160);
    EXPECT_EQ(engine::int_field(s, "level"), 1);
    EXPECT_EQ(engine::int_field(s, "points"), 1);
    EXPECT_EQ(engine::int_field(s, "coins"), 0);
    const Variant& inventory = s["inventory"];
    for (const char* basic : {"wood", "stone", "metal", "fiber"}) {
        // The default of -1 tells a missing entry from a stored 0: the basics must be present, not
        // merely read as zero.
        EXPECT_EQ(engine::int_field(inventory, basic, -1), 0) << basic;
    }
    EXPECT_EQ(engine::int_field(inventory, "food"), 3);
    EXPECT_EQ(engine::int_field(inventory, "arrow"), 24);
    EXPECT_EQ(engine::int_field(inventory, "mana_flask"), 3) << "the three starting flasks";
    for (const auto& [id, name] : game->data["items"].items()) {
        // These three are the items with a starting amount, checked above. Every other item in the
        // data needs an entry of 0.
        if (id != "arrow" && id != "food" && id != "mana_flask") {
            EXPECT_EQ(engine::int_field(inventory, id, -1), 0) << id;
        }
    }
    EXPECT_TRUE(engine::bool_field(s["flags"], "v7_tnt_starter"));
    EXPECT_EQ(engine::to_vec3(s["position"]), glm::vec3(-21.0f, 1.0f, 15.0f));
}

TEST_F(GameTest, ResetRunsTheEnsureHooksInOrder) {
    // Every hook adds its keys after the fresh record's, so the state's key order shows the call order.
    const std::vector<std::string> first_key_of_each_hook = {
        "v8",         "bank",      "v15_quests", "v15_gear",           "v151_rifts", "v16_pet_levels",
        "v18_quests", "v22_forms", "player_id",  "v47_progress_schema"};
    std::vector<size_t> positions;
    std::vector<std::string> keys;
    // Relies on items() walking the keys in the order they were added.
    for (const auto& [key, value] : game->state.items()) {
        keys.push_back(key);
    }
    for (const auto& key : first_key_of_each_hook) {
        const auto at = std::find(keys.begin(), keys.end(), key);
        ASSERT_NE(at, keys.end()) << key;
        positions.push_back(static_cast<size_t>(at - keys.begin()));
    }
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    // The positions are sorted, so placing the first hook's key after v11_spell, a key of the
    // fresh record, places all of them after it. If v11_spell were missing, find() would give the
    // end and the check would fail.
    EXPECT_GT(positions.front(), static_cast<size_t>(std::find(keys.begin(), keys.end(), "v11_spell") - keys.begin()));
}

TEST_F(GameTest, RecipeErasBecomeIntegers) {
    for (const auto& recipe : game->data["recipes"]) {
        for (const auto& era : engine::field(recipe, "eras")) {
            // A whole number stored as floating point, such as 2.0, is not an integer to this
            // check, so an era left unconverted fails.
            EXPECT_TRUE(era.is_number_integer()) << recipe.dump();
        }
    }
}

TEST_F(GameTest, NewGameStartsInEraZeroWithoutWriting) {
    int changed = 0;
    game->changed.connect([&] { ++changed; });
    // Not zero, so that the era 0 found below must come from new_game().
    game->state["era"] = 3;
    // With a world in the tree, new_game() begins a transfer that holds play. The autosave test
    // adds no world, and there the clock runs from the first frame.
    tree.root()->add_new<QNWorld>();
    ASSERT_TRUE(game->new_game());
    EXPECT_TRUE(game->started);
    EXPECT_EQ(engine::int_field(game->state, "era"), 0);
    const auto* rifts = tree.find<V47Rifts>();
    ASSERT_TRUE(rifts->transition_in_progress) << "the new game's era is being loaded";
    EXPECT_EQ(engine::int_field(rifts->target, "era", -1), 0);
    EXPECT_TRUE(game->paused) << "play holds while the transfer runs";
    EXPECT_EQ(changed, 1);
    EXPECT_FALSE(game->has_save());
}

TEST_F(GameTest, AutosavesWhenTheClockFirstExceedsTwentyFiveSeconds) {
    ASSERT_TRUE(game->new_game());
    const int expected = expected_autosave_frame();
    // The five spare frames let a late save show up as a wrong frame number; a save still later,
    // or none, gives 0.
    EXPECT_EQ(frames_until_save(expected + 5), expected);
    EXPECT_EQ(game->save_clock, 0.0);
    // The remainder is dropped: the next save needs the whole interval again.
    std::filesystem::remove(user_dir.file(Game::SAVE));
    EXPECT_EQ(frames_until_save(expected + 5), expected);
    // World time runs on across the save while save_clock starts over, so it covers both rounds,
    // about 50 s. The tolerance takes up the rounding of the repeated additions.
    EXPECT_NEAR(engine::float_field(game->state, "world_time"), 2 * expected / 60.0, 1e-6);
}

TEST_F(GameTest, NoWorldTimeOrAutosaveWhilePausedInTransitionOrNotStarted) {
    struct Case {
        const char* what;
        bool started;
        bool paused;
        bool transition;
    };
    // Each row has a single reason to hold the clock, so a check that went missing for one of them
    // cannot be masked by another.
    for (const Case& c : {Case{"not started", false, false, false}, Case{"paused", true, true, false},
                          Case{"transition", true, false, true}}) {
        game->reset();
        game->started = c.started;
        game->paused = c.paused;
        tree.find<V47Rifts>()->transition_in_progress = c.transition;
        EXPECT_EQ(frames_until_save(expected_autosave_frame() + 5), 0) << c.what;
        EXPECT_EQ(engine::float_field(game->state, "world_time"), 0.0) << c.what;
        // Not just below the limit but exactly 0: held frames must not add up and bring the next
        // autosave forward.
        EXPECT_EQ(game->save_clock, 0.0) << c.what;
    }
}

TEST(GameData, MissingOrBrokenFileStopsStartWithItsOwnCode) {
    testing_env::UserDir user_dir;
    testing_env::TempDir assets;
    testing_env::ScopedEnv asset_env("QUARNEL_ASSET_DIR", assets.path().string());
    // The cases are a missing file, text that is not JSON, and valid JSON that is not an object.
    // The missing file has to come first, because the file written by a later round stays in the
    // directory. The cast gives the list one element type; a bare nullptr beside string literals
    // would not compile here.
    for (const char* contents : {static_cast<const char*>(nullptr), "{ not json", "[1, 2]"}) {
        if (contents != nullptr) {
            std::filesystem::create_directories(assets.path() / "data");
            std::ofstream(assets.path() / "data" / "game.json") << contents;
        }
        engine::SceneTree tree;
        singletons::add_all(tree);
        EXPECT_TRUE(tree.quit_requested());
        EXPECT_EQ(tree.exit_code(), Game::EXIT_GAME_DATA);
        // Broken data asks the tree to quit with its own exit code, but Game stays in the tree, so
        // its data_error can still be read.
        ASSERT_NE(tree.find<Game>(), nullptr);
        EXPECT_NE(tree.find<Game>()->data_error.find("game.json"), std::string::npos);
    }
}

TEST_F(GameTest, FreshGameHoldsTheDefaultNameAndSettings) {
    EXPECT_EQ(game->player_name, "Explorator");
    const Variant expected{
        {"server_address", "127.0.0.1:7777"},
        {"central_api_url", "http://127.0.0.1:18800"},
        {"music", true},
        {"sfx", true},
        {"quality", 1},
        {"auto_quality", true},
        {"orientation", 6},
        {"fps", 30},
        {"compact", true},
        {"control_scale", 1.0},
        {"left_handed", false},
        {"look_sensitivity", 1.0},
        {"invite_public_address", ""},
    };
    // Compares the objects as a whole, so a setting added to the defaults but not listed here
    // fails as well.
    EXPECT_EQ(game->settings, expected);
    EXPECT_FALSE(game->started);
    EXPECT_FALSE(game->paused);
    EXPECT_EQ(game->save_clock, 0.0);
}

// Phones and tablets start at medium quality with the frame cap of the settings; desktops keep both.
TEST(GameStart, MobileDevicesTakeTheQualityAndFrameCapAtStart) {
    struct Case {
        const char* os;
        int64_t quality;
        int max_fps;
    };
    // Both devices start from quality 2 and 45 frames per second. Android lowers the quality to 1
    // and takes 45 as the tree's cap; Linux keeps quality 2 and leaves the cap at 0.
    for (const Case& c : {Case{"android", 1, 45}, Case{"linux", 2, 0}}) {
        testing_env::UserDir user_dir;
        engine::SceneTree tree;
        tree.add_autoload(std::make_unique<engine::Input>());
        tree.add_autoload(std::make_unique<V73Platform>(PlatformFacts{.os = c.os}));
        auto game = std::make_unique<Game>(singletons::game_hooks());
        // Set between construction and add_autoload(), because Game applies its settings as it
        // enters the tree; a change after that would come too late. The value 45 differs from the
        // default of 30, so the cap is seen to come from the settings.
        game->settings["quality"] = 2;
        game->settings["fps"] = 45;
        Game* started = tree.add_autoload(std::move(game));
        ASSERT_TRUE(started->data_error.empty()) << started->data_error;
        EXPECT_EQ(engine::int_field(started->settings, "quality"), c.quality) << c.os;
        EXPECT_EQ(tree.max_fps(), c.max_fps) << c.os;
        EXPECT_EQ(started->mobile, std::string(c.os) == "android") << c.os;
    }
}
