// The shared restore budget: one frame's account, a unit that uses it up, and the next frame; the cache
// folder's name and the narrow sweep of dead runs' folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "game/geometry/v26_streaming.h"
#include "game/geometry/v53_building_lod.h"
#include "game/geometry/v54_stream_budget.h"
#include "tests/game_geometry/stream_rig.h"

using stream_rig::Rig;

TEST(StreamBudget, OneUnitOfThreeMillisecondsUsesUpItsFrameAndTheNextStartsAfresh) {
    Rig rig(true);
    engine::SceneTree& tree = *rig.tree;
    rig.frame();
    ASSERT_TRUE(QNV54StreamBudget::available(tree));
    // The clock moves on at every read, so the bare now_us() call stands in for the unit's work.
    // From the read kept in start it adds 1500 us, and the read inside charge() adds another 1500,
    // which gives the 3000 checked below.
    rig.clock->per_read = 1500; // start and end read 1.5 ms apart each: one unit takes 3 ms
    const int64_t start = QNV54StreamBudget::now_us(tree);
    QNV54StreamBudget::now_us(tree);
    QNV54StreamBudget::charge(tree, start);
    EXPECT_EQ(tree.service<QNV54StreamBudgetState>().spent, 3000);
    EXPECT_FALSE(QNV54StreamBudget::available(tree)) << "1400 us at the balanced profile";
    // No charge is made after this frame, so a spent of 0 shows that the 1600 us of overrun is not
    // carried over as a debt.
    rig.frame();
    EXPECT_TRUE(QNV54StreamBudget::available(tree));
    EXPECT_EQ(tree.service<QNV54StreamBudgetState>().spent, 0);
}

TEST(StreamBudget, EveryUnitCostsAtLeastOneMicrosecondAndTheProfileSetsTheBar) {
    struct Case {
        int profile;
        int units;
        bool left;
    };
    // Each pair sits on either side of one profile's limit: at profile 0, 699 charges of 1 us
    // leave 1 us of the 700, and the 700th leaves nothing. Profile 3 does the same at 1900.
    const Case cases[] = {{0, 699, true}, {0, 700, false}, {3, 1899, true}, {3, 1900, false}};
    for (const Case& c : cases) {
        Rig rig(true);
        rig.profile(c.profile);
        // With the clock standing still, each charge measures 0 us. Only the minimum of 1 us per
        // unit lets the loop reach the limit at all.
        rig.clock->per_read = 0;
        rig.frame();
        ASSERT_TRUE(QNV54StreamBudget::available(*rig.tree));
        for (int i = 0; i < c.units; ++i) {
            QNV54StreamBudget::charge(*rig.tree, QNV54StreamBudget::now_us(*rig.tree));
        }
        EXPECT_EQ(QNV54StreamBudget::available(*rig.tree), c.left) << c.profile << " " << c.units;
    }
}

TEST(StreamBudget, TheCacheFolderIsMadeOnceInTheUserFolderNamedAfterTheRun) {
    Rig rig(true);
    const std::filesystem::path first = QNV54StreamBudget::cache_path(*rig.tree, 41);
    const std::filesystem::path second = QNV54StreamBudget::cache_path(*rig.tree, 42);
    // The ids 41 and 42 must share one folder, so the id shows up only in the file name.
    EXPECT_EQ(first.parent_path(), second.parent_path());
    EXPECT_EQ(first.parent_path().parent_path(), rig.user_dir.path());
    EXPECT_TRUE(std::filesystem::is_directory(first.parent_path()));
    const std::string folder = first.parent_path().filename().string();
    // The process id is in the folder name because the sweep reads it back to tell a dead run's
    // folder from a live one's.
    EXPECT_TRUE(folder.starts_with("v54_stream_" + std::to_string(::getpid()) + "_")) << folder;
    EXPECT_EQ(first.filename(), "41.scn");
}

TEST(StreamBudget, TheSweepRemovesOnlyDeadRunsFoldersAndFollowsNoLink) {
    testing_env::TempDir dir;
    const auto& root = dir.path();
    const std::string dead = "999999999";
    const std::string alive = std::to_string(::getpid());
    // Each folder gets a file inside, so removing one has to take its contents along.
    const auto folder = [&root](const std::string& name) {
        std::filesystem::create_directories(root / name);
        std::ofstream(root / name / "7.scn") << "x";
        return root / name;
    };
    // Both checks are preconditions: the table below means nothing unless the first id is free and
    // the second is in use.
    ASSERT_FALSE(QNV54StreamBudget::process_running(999999999));
    ASSERT_TRUE(QNV54StreamBudget::process_running(::getpid()));
    struct Case {
        std::string name;
        bool removed;
    };
    // To be removed, a name needs the prefix, the digits of a dead process id, an underscore and
    // closing digits. The near misses each break one part: no suffix, no second underscore, an
    // extra tail, a letter before the id, or a negative id.
    const std::vector<Case> folders = {
        {"v54_stream_" + dead + "_12", true},
        {"v54_stream_" + alive + "_12", false},
        {"v54_stream_" + dead + "_", false},
        {"v54_stream_" + dead, false},
        {"v54_stream_" + dead + "_12_x", false},
        {"v54_stream_x" + dead + "_12", false},
        {"v54_stream_-1_12", false},
        {"saves", false},
    };
    for (const Case& c : folders) {
        folder(c.name);
    }
    // A deeper folder of a dead run's name, a plain file of that name and a link of that name are kept, and
    // the link's target too.
    folder("saves/v54_stream_" + dead + "_13");
    std::ofstream(root / ("v54_stream_" + dead + "_14")) << "a file";
    const auto target = folder("elsewhere");
    std::filesystem::create_directory_symlink(target, root / ("v54_stream_" + dead + "_15"));

    EXPECT_EQ(QNV54StreamBudget::sweep_dead_runs(root), 1);
    for (const Case& c : folders) {
        EXPECT_EQ(std::filesystem::exists(root / c.name), !c.removed) << c.name;
    }
    EXPECT_TRUE(std::filesystem::exists(root / "saves" / ("v54_stream_" + dead + "_13") / "7.scn"));
    EXPECT_TRUE(std::filesystem::exists(root / ("v54_stream_" + dead + "_14")));
    // exists() would follow the link and answer for its target, so the link itself is asked about
    // here.
    EXPECT_TRUE(std::filesystem::is_symlink(root / ("v54_stream_" + dead + "_15")));
    EXPECT_TRUE(std::filesystem::exists(target / "7.scn"));
}

TEST(StreamBudget, ASectorRestoreOfThreeMillisecondsLeavesNothingElseItsFrame) {
    Rig rig(true);
    rig.player_at({900.0f, 0.0f, 900.0f});
    rig.scenery(QNV26Streaming::centre({0, 0}), 150.0f);
    rig.scenery(QNV26Streaming::centre({1, 0}), 150.0f);
    auto* streaming = rig.zone->add_new<QNV26Streaming>();
    // finish() gives an optional, so this comparison fails both for a set-up that never ended and
    // for one that returned false.
    ASSERT_EQ(rig.finish(streaming->setup(*rig.world)), std::optional<bool>(true));
    auto* house = rig.zone->add_new<engine::Node3D>("House");
    house->set_position({20.0f, 0.0f, 20.0f});
    for (int i = 0; i < 3; ++i) {
        auto* wall = house->add_new<engine::MeshInstance3D>("Wall");
        wall->mesh = engine::Mesh::box({4.0f, 3.0f, 0.3f});
        wall->set_position({0.0f, 1.5f, static_cast<float>(i)});
    }
    auto* lod = house->add_new<QNV53BuildingLOD>();
    ASSERT_EQ(rig.finish(lod->setup(*rig.world, *house)), std::optional<bool>(true));
    ASSERT_EQ(lod->detail_count, 3);

    // Both sectors and the house are wanted now; every unit takes 3 ms.
    rig.player_at({20.0f, 0.0f, 20.0f});
    lod->refresh();
    ASSERT_TRUE(lod->near);
    rig.game->started = true;
    // A unit's start and end reads are now at least 3000 us apart, well over the 1400 us of a
    // frame, so one unit of either kind shuts out the rest.
    rig.clock->per_read = 3000;
    const auto restored = [&] { return streaming->resident.size(); };
    rig.frame();
    EXPECT_EQ(restored(), 1u) << "one sector";
    EXPECT_EQ(lod->loaded, nullptr) << "and no building work in the same frame";
    rig.frame();
    EXPECT_EQ(restored(), 2u) << "the next frame starts afresh";
    // The second sector used up this frame as well, so the house has still not begun although it
    // has been wanted since before the first.
    EXPECT_EQ(lod->cursor, 0);
    // Three walls need three units. The cap of six frames makes a stalled cursor fail the check
    // below instead of looping forever.
    for (int i = 0; i < 6 && lod->cursor < lod->detail_count; ++i) {
        rig.frame();
    }
    EXPECT_EQ(lod->cursor, 3) << "one unit a frame once the sectors are in";
}
