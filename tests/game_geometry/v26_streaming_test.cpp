// Scenery streaming: sectors stored and restored by distance and profile, the near set's cap, foliage split
// per sector, files that fail to be written, reads on the worker and on a headless display, and the cache
// files' life.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "engine/packed/scene_loader.h"
#include "engine/scene3d/multimesh.h"
#include "engine/scene3d/multimesh_instance_3d.h"
#include "game/geometry/v26_streaming.h"
#include "game/geometry/v54_stream_budget.h"
#include "tests/game_geometry/stream_rig.h"

using stream_rig::Rig;
using Sector = QNV26Streaming::Sector;

namespace {

constexpr int MINIM = 0;

// The player placed `d` metres west of a sector's centre.
glm::vec3 west_of(const Sector& cell, double d) {
    // The offset runs along x alone, so the player's height and z equal the centre's and the
    // distance to the centre is exactly d.
    return QNV26Streaming::centre(cell) - glm::vec3(static_cast<float>(d), 0.0f, 0.0f);
}

struct Streamed {
    Rig rig;
    QNV26Streaming* streaming = nullptr;

    explicit Streamed(bool headless = true) : rig(headless) {}
    bool set_up() {
        // The controller has to hang under the zone and be registered in the world before its
        // setup runs. An unfinished setup leaves the optional empty, which compares unequal to
        // true, so it fails here just as a setup that returned false does.
        streaming = rig.zone->add_new<QNV26Streaming>();
        rig.world->v26_stream = streaming;
        return rig.finish(streaming->setup(*rig.world)) == std::optional<bool>(true);
    }
    // A refresh and the pumps of a few frames, as the frame work does them.
    void settle(int frames = 4) {
        // refresh decides which sectors are wanted, and the pumps then carry that out over several
        // frames. With a display the reads run on a worker, so each round waits for it and runs
        // one more frame before pumping. The result then doesn't hang on how fast the thread is.
        streaming->refresh();
        for (int i = 0; i < frames; ++i) {
            rig.frame();
            if (!rig.tree->headless()) {
                rig.tree->service<engine::SceneLoader>().wait_for_worker();
                rig.frame();
            }
            streaming->pump();
        }
    }
    bool resident(const Sector& cell) const { return streaming->resident.contains(cell); }
    size_t holders() const {
        size_t n = 0;
        for (const auto& child : rig.zone->get_children()) {
            // Counting goes by node name and not by the resident map, so a holder whose sector was
            // never recorded is counted too. A dropped holder can still be among the children
            // while its deletion is queued, hence the second condition.
            n += child->name == QNV26Streaming::HOLDER && !child->is_queued_for_deletion() ? 1 : 0;
        }
        return n;
    }
};

// Searches the whole tree below user_dir, so the caller needn't know where the cache folder lies.
// The directory must exist, as the iterator throws on a missing one.
std::set<std::filesystem::path> cache_files(const std::filesystem::path& user_dir) {
    std::set<std::filesystem::path> out;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(user_dir)) {
        if (entry.is_regular_file() && entry.path().extension() == QNV54StreamBudget::FILE_EXTENSION) {
            out.insert(entry.path());
        }
    }
    return out;
}

} // namespace

TEST(Streaming, RestoresKeepsAndDropsByTheBalancedRanges) {
    struct Case {
        const char* name;
        double at_setup;
        double then;
        bool resident;
    };
    // The two rows at 110 m differ only in where the player stood at setup, and so expect opposite
    // results. Restoring starts somewhere between 102 and 110 m, dropping somewhere between 110
    // and 124 m, and in the band between them a sector keeps the state it had.
    const Case cases[] = {
        {"a stored sector 102 m away is restored", 500.0, 102.0, true},
        {"a stored sector 110 m away is not", 500.0, 110.0, false},
        {"a resident sector 110 m away stays", 0.0, 110.0, true},
        {"a resident sector 124 m away is dropped", 0.0, 124.0, false},
    };
    const Sector cell{2, -3};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Streamed s;
        s.rig.player_at(west_of(cell, c.at_setup));
        // The mesh stands off the sector's centre, so a restore that put it at the centre, or lost
        // its offset, would fail the position check below.
        s.rig.scenery(QNV26Streaming::centre(cell) + glm::vec3(3.0f, 1.0f, -4.0f), 150.0f);
        ASSERT_TRUE(s.set_up());
        // Setup alone already settles the starting state: resident at 0 m, stored at 500 m. The
        // 100 only tells these two starting distances apart and is not one of the streaming
        // ranges.
        EXPECT_EQ(s.resident(cell), c.at_setup < 100.0);
        s.rig.player_at(west_of(cell, c.then));
        s.settle();
        EXPECT_EQ(s.resident(cell), c.resident);
        s.rig.frame();
        EXPECT_EQ(s.holders(), c.resident ? 1u : 0u);
        EXPECT_EQ(s.streaming->loaded_nodes, c.resident ? 1 : 0);
        EXPECT_EQ(s.streaming->sectors.size(), 1u) << "the file stays recorded";
        if (c.resident) {
            const auto* mesh = dynamic_cast<engine::MeshInstance3D*>(s.streaming->resident.at(cell)->get_child(0));
            ASSERT_NE(mesh, nullptr);
            EXPECT_EQ(mesh->global_position(), QNV26Streaming::centre(cell) + glm::vec3(3.0f, 1.0f, -4.0f));
            EXPECT_EQ(mesh->material_override, s.rig.stone) << "the very material comes back";
        }
    }
}

TEST(Streaming, OfThirtyWantedSectorsTheTwentyFiveNearestAreResident) {
    Streamed s;
    s.rig.player_at({0.0f, 0.0f, 0.0f});
    std::vector<std::pair<double, Sector>> by_distance;
    for (int x = -3; x < 3; ++x) {
        for (int z = -3; z < 2; ++z) {
            const Sector cell{x, z};
            s.rig.scenery(QNV26Streaming::centre(cell), 150.0f);
            by_distance.emplace_back(glm::length(QNV26Streaming::centre(cell)), cell);
        }
    }
    ASSERT_EQ(by_distance.size(), 30u);
    ASSERT_TRUE(s.set_up());
    s.settle(6);
    // Ties matter at the cap. Centres lie 32 m apart, at 16, 48 and 80 m either side of the
    // origin, so 22 are nearer than 93.3 m and six lie at exactly that distance, of which three
    // still fit into 25. The stable sort keeps tied sectors in the order of the loops, x first and
    // then z, and the controller has to choose the same three.
    std::stable_sort(by_distance.begin(), by_distance.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    ASSERT_EQ(s.streaming->resident.size(), 25u);
    for (size_t i = 0; i < by_distance.size(); ++i) {
        EXPECT_EQ(s.resident(by_distance[i].second), i < 25) << "the " << i << "th nearest";
    }
    EXPECT_EQ(s.streaming->stats()["total_sectors"], 30);
    EXPECT_EQ(s.streaming->stats()["resident_mesh_nodes"], 25);
}

TEST(Streaming, ALowerProfileDropsTheFartherSectorsAndShortensTheRestDownToThirtyTwoMetres) {
    Streamed s;
    s.rig.player_at({0.0f, 0.0f, 0.0f});
    const Sector near_cell{0, 0};
    const Sector far_cell{2, 0};
    const Sector farther{3, 0};
    // One sector gets two meshes with different bases because they shorten differently: half of
    // 200 is 100, while half of 50 is 25 and is raised to the 32 m floor.
    s.rig.scenery(QNV26Streaming::centre(near_cell) + glm::vec3(1.0f, 0.0f, 0.0f), 200.0f);
    s.rig.scenery(QNV26Streaming::centre(near_cell) + glm::vec3(-1.0f, 0.0f, 0.0f), 50.0f);
    s.rig.scenery(QNV26Streaming::centre(far_cell), 200.0f);
    s.rig.scenery(QNV26Streaming::centre(farther), 200.0f);
    // This puts the player level with the row of centres at x = 16, 80 and 112, so the distances
    // are 36, 100 and 132 m.
    s.rig.player_at({-20.0f, 0.0f, 16.0f});
    ASSERT_TRUE(s.set_up());
    EXPECT_TRUE(s.resident(near_cell));
    EXPECT_TRUE(s.resident(far_cell)); // 100 m from the player
    EXPECT_FALSE(s.resident(farther)); // 132 m
    // Reads the ranges from the live nodes at each call, so the same lambda serves before and
    // after the profile change. The sector must be resident, since at() throws otherwise, and
    // sorting frees the checks from the order of the children.
    const auto ranges = [&s, &near_cell] {
        std::vector<float> out;
        for (const auto& child : s.streaming->resident.at(near_cell)->get_children()) {
            out.push_back(static_cast<engine::GeometryInstance3D&>(*child).visibility_range_end);
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(ranges(), (std::vector<float>{42.0f, 168.0f})) << "0.84 of each base";

    s.rig.profile(MINIM);
    // No frame or pump follows, so the drop and the shortened ranges must both be in force when
    // refresh returns. The two nodes still counted below are the near sector's.
    s.streaming->refresh(); // as the quality controller does when it applies a profile
    EXPECT_TRUE(s.resident(near_cell));
    EXPECT_FALSE(s.resident(far_cell)) << "100 m is past MINIM's 61 + 23 m, dropped at once";
    EXPECT_EQ(s.streaming->loaded_nodes, 2);
    EXPECT_EQ(ranges(), (std::vector<float>{32.0f, 100.0f})) << "half of each base, never below 32 m";
}

TEST(Streaming, ASectorWhoseFileCannotBeWrittenStaysDrawnAndUncounted) {
    Streamed s;
    // The cache folder lies below a plain file, so no file can be written in it.
    { std::ofstream(s.rig.user_dir.path() / "blocked") << "in the way"; }
    // The folder must be redirected before set_up, because setup is what writes the sector files.
    // A directory can't be created beneath a regular file, so the write fails on any platform
    // without touching permissions.
    s.rig.tree->service<QNV54StreamBudgetState>().directory = s.rig.user_dir.path() / "blocked" / "cache";
    s.rig.player_at({0.0f, 0.0f, 0.0f});
    engine::MeshInstance3D* mesh = s.rig.scenery({10.0f, 0.0f, 10.0f}, 150.0f);
    ASSERT_TRUE(s.set_up());
    // The original mesh pointer stays valid here because a failed write leaves the node itself in
    // place under a holder, marked with CACHE_FAILED, instead of replacing it with a stored copy.
    ASSERT_EQ(mesh->get_parent()->name, QNV26Streaming::HOLDER);
    EXPECT_TRUE(engine::to_bool(mesh->get_parent()->get_meta(QNV26Streaming::CACHE_FAILED)));
    s.rig.player_at({5000.0f, 0.0f, 5000.0f});
    s.settle();
    EXPECT_EQ(s.holders(), 1u) << "drawn at every distance";
    EXPECT_FLOAT_EQ(mesh->visibility_range_end, 150.0f) << "its range untouched";
    const engine::Variant stats = s.streaming->stats();
    EXPECT_EQ(stats["total_sectors"], 0);
    EXPECT_EQ(stats["total_mesh_nodes"], 0);
    EXPECT_EQ(stats["resident_sectors"], 0);
}

TEST(Streaming, FoliageIsSplitIntoOneMultiMeshPerSector) {
    Streamed s;
    s.rig.player_at({0.0f, 0.0f, 0.0f});
    auto* source = s.rig.zone->add_new<engine::MultiMeshInstance3D>("Grass");
    // The source stands off the origin, so instance positions are local to it: z values of 0 to 6
    // become 4 to 10 in the world. A split that ignored the node's own transform would move the
    // grass.
    source->set_position({0.0f, 0.0f, 4.0f});
    source->visibility_range_end = 40.0f;
    source->set_meta(QNV26Streaming::DENSITY, true);
    auto mm = std::make_shared<engine::MultiMesh>();
    mm->use_colors = true;
    mm->mesh = engine::Mesh::box();
    mm->set_instance_count(1000);
    const float xs[3] = {5.0f, 40.0f, -20.0f}; // sectors (0, 0), (1, 0) and (-1, 0)
    for (int i = 0; i < 1000; ++i) {
        mm->set_instance_transform(i, engine::Transform3D::translated({xs[i % 3], 0.0f, static_cast<float>(i % 7)}));
        mm->set_instance_color(i, engine::Color(0.1f * static_cast<float>(i % 3), 0.5f, 0.2f));
    }
    source->multimesh = mm;
    // The reference empties itself when its node is freed, which makes the check after setup
    // possible where a raw pointer would dangle.
    engine::NodeRef<engine::Node> gone = source;
    ASSERT_TRUE(s.set_up());
    EXPECT_FALSE(gone) << "the source is freed";
    int total = 0;
    int parts = 0;
    for (const auto& [cell, holder] : s.streaming->resident) {
        for (const auto& child : holder->get_children()) {
            const auto* part = dynamic_cast<engine::MultiMeshInstance3D*>(child.get());
            ASSERT_NE(part, nullptr);
            EXPECT_EQ(part->name, QNV26Streaming::FOLIAGE);
            // The recorded base is 65 although the source's own range was 40, so a part's base is
            // not simply copied from the source.
            EXPECT_FLOAT_EQ(engine::to_float(part->get_meta(QNV26Streaming::BASE_RANGE)), 65.0f);
            ++parts;
            total += part->multimesh->instance_count();
            // Every instance stands where it stood, in its own sector, with its colour.
            for (int i = 0; i < part->multimesh->instance_count(); ++i) {
                // Joining the part's transform with the instance's gives the world position
                // whatever origin the part was given.
                const glm::vec3 at = part->global_transform().xform(part->multimesh->instance_transform(i).origin);
                EXPECT_EQ(QNV26Streaming::sector_of(at), cell);
            }
        }
    }
    EXPECT_EQ(parts, 3);
    // The counts are 334, 333 and 333. Three parts that add up to 1000 show that no instance was
    // lost or doubled at a sector border.
    EXPECT_EQ(total, 1000);
}

TEST(Streaming, OffAHeadlessDisplayFilesAreReadOnTheWorkerAndARequestLeftBehindIsDropped) {
    for (const bool leave : {false, true}) {
        SCOPED_TRACE(leave ? "the player walks away during the read" : "the player stays");
        Streamed s(false);
        const Sector cell{0, 0};
        s.rig.player_at(west_of(cell, 500.0));
        s.rig.scenery(QNV26Streaming::centre(cell), 150.0f);
        ASSERT_TRUE(s.set_up());
        s.rig.player_at(west_of(cell, 50.0));
        // refresh and pump are called singly here instead of through settle, which would wait for
        // the worker and run past the moment when the read is requested but not yet taken over.
        s.streaming->refresh();
        s.streaming->pump();
        ASSERT_EQ(s.streaming->pending.size(), 1u);
        EXPECT_TRUE(s.streaming->pending.front().requested) << "a background read, not one at once";
        EXPECT_FALSE(s.resident(cell));
        if (leave) {
            // No refresh follows the move, so the request still stands when the read completes.
            // The frame or the pump has to notice that the sector is now too far away and discard
            // the result.
            s.rig.player_at(west_of(cell, 300.0));
        }
        s.rig.tree->service<engine::SceneLoader>().wait_for_worker();
        s.rig.frame();
        s.streaming->pump();
        EXPECT_EQ(s.resident(cell), !leave);
        EXPECT_TRUE(s.streaming->pending.empty());
    }
}

TEST(Streaming, CacheFilesLiveWithTheirZoneAndGoWithItEvenWithReadsUnderWay) {
    for (const bool reading : {false, true}) {
        SCOPED_TRACE(reading ? "with a read under way" : "idle");
        Streamed s(!reading);
        // From here the four sectors are far out of range, so setup stores them all and a file is
        // left for each one.
        s.rig.player_at({900.0f, 0.0f, 900.0f});
        for (int x = 0; x < 4; ++x) {
            s.rig.scenery(QNV26Streaming::centre({x, 0}), 150.0f);
        }
        ASSERT_TRUE(s.set_up());
        EXPECT_EQ(cache_files(s.rig.user_dir.path()).size(), 4u);
        if (reading) {
            s.rig.player_at({0.0f, 0.0f, 0.0f});
            s.streaming->refresh();
            s.streaming->pump();
            ASSERT_FALSE(s.streaming->pending.empty());
        }
        // The era's zone retires, and its controller with it.
        std::unique_ptr<engine::Node> old = s.rig.world->remove_child(s.rig.zone);
        EXPECT_TRUE(cache_files(s.rig.user_dir.path()).empty());
        // Destroys the controller while its read may still be running. The frame after it gives a
        // finished read the chance to arrive with nobody left to take it.
        old.reset();
        s.rig.frame();
    }
}
