// The scene loader: requests read on the worker, results picked up by polling over the tree's frames.
#include <gtest/gtest.h>

#include "engine/core/scene_tree.h"
#include "engine/packed/scene_loader.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "tests/support/test_env.h"
#include "tests/support/text_file.h"

using namespace engine;

namespace {

// The step that makes the loader deliver what its worker has finished; its length in seconds has
// no bearing on the results.
constexpr double FRAME = 1.0 / 60.0;

// A private asset root holding scene files, and a tree whose loader reads from it.
class SceneLoaderTest : public ::testing::Test {
protected:
    // path is an asset path as the loader takes it, without an extension, which is added here. The
    // folders above the file are created first, so nested paths work. The bytes are written
    // unchecked, which lets tests store malformed files.
    void write(const std::string& path, const std::string& bytes) {
        const auto file = root_.path() / (path + std::string(SceneLoader::SCENE_EXTENSION));
        std::filesystem::create_directories(file.parent_path());
        testing_env::write_text(file, bytes);
    }
    // Writes a World with one Ground mesh, in packed or in text form. A failed ASSERT_EQ returns
    // from this helper alone; the calling test then goes on without the file.
    void write_scene(const std::string& path, bool compressed) {
        Node3D world("World");
        world.add_new<MeshInstance3D>("Ground")->mesh = Mesh::box();
        std::string bytes;
        ASSERT_EQ(pack_scene(world, compressed, bytes), "");
        write(path, bytes);
    }
    // Deletes the file behind the loader's back, so that a later success can come only from the
    // cache.
    void remove(const std::string& path) {
        std::filesystem::remove(root_.path() / (path + std::string(SceneLoader::SCENE_EXTENSION)));
    }
    // Lets the worker finish, then runs the frame that delivers its results.
    void settle() {
        loader().wait_for_worker();
        tree_.step(FRAME);
    }
    SceneLoader& loader() { return tree_.service<SceneLoader>(); }

    // The order of these three members counts. The environment variable is set from the
    // directory's path, so the directory comes first. The tree comes last and is destroyed first,
    // while the variable and the files are still in place for its loader.
    testing_env::TempDir root_;
    testing_env::ScopedEnv asset_dir_{"QUARNEL_ASSET_DIR", root_.path().string()};
    SceneTree tree_;
};

} // namespace

TEST_F(SceneLoaderTest, ARequestIsInProgressUntilAFrameDeliversTheLoadedScene) {
    for (const bool compressed : {false, true}) {
        SCOPED_TRACE(compressed ? "packed" : "text");
        // Each format gets a path of its own. With a shared path the second round would meet the
        // scene cached by the first and never see InProgress.
        const std::string path = compressed ? "scenes/packed" : "scenes/text";
        write_scene(path, compressed);
        EXPECT_TRUE(loader().exists(path));
        EXPECT_EQ(loader().load_threaded_get_status(path), LoadStatus::InvalidResource);
        ASSERT_TRUE(loader().load_threaded_request(path));
        EXPECT_EQ(loader().load_threaded_get_status(path), LoadStatus::InProgress);
        // Asking early is harmless: it gives null and does not disturb the request, which still
        // arrives below.
        EXPECT_EQ(loader().load_threaded_get(path), nullptr);
        loader().wait_for_worker();
        // Read, but handed over only on the main thread at the start of a frame.
        EXPECT_EQ(loader().load_threaded_get_status(path), LoadStatus::InProgress);
        tree_.step(FRAME);
        ASSERT_EQ(loader().load_threaded_get_status(path), LoadStatus::Loaded);
        const auto scene = loader().load_threaded_get(path);
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(loader().load_error(path), "");

        // One loaded scene can be instantiated again and again. The two trees must share no nodes,
        // neither the root nor the Ground below it.
        const auto first = scene->instantiate();
        const auto second = scene->instantiate();
        ASSERT_TRUE(first && second);
        EXPECT_NE(first.get(), second.get());
        for (const auto* tree : {first.get(), second.get()}) {
            EXPECT_EQ(tree->name, "World");
            EXPECT_NE(dynamic_cast<MeshInstance3D*>(tree->get_node("Ground")), nullptr);
        }
        EXPECT_NE(first->get_node("Ground"), second->get_node("Ground"));
    }
}

TEST_F(SceneLoaderTest, AMissingFileIsRefusedAndNeverRequested) {
    EXPECT_FALSE(loader().exists("scenes/nowhere"));
    // The refusal happens at the request itself, so no entry is made and the status stays
    // InvalidResource instead of becoming Failed.
    EXPECT_FALSE(loader().load_threaded_request("scenes/nowhere"));
    EXPECT_EQ(loader().load_threaded_get_status("scenes/nowhere"), LoadStatus::InvalidResource);
    EXPECT_EQ(loader().load_threaded_get("scenes/nowhere"), nullptr);
}

TEST_F(SceneLoaderTest, OnlyAssetRelativePathsNameFiles) {
    write_scene("scenes/inside", false);
    // This file sits directly in the asset root, where scenes/../outside would lead. The path is
    // thus refused for its form and not because nothing is there.
    write("outside", "{}");
    ASSERT_TRUE(loader().exists("scenes/inside"));
    const char* refused[] = {"",
                             "/scenes/inside",
                             "scenes/../outside",
                             "./scenes/inside",
                             "scenes//inside",
                             "scenes\\inside",
                             "scenes/inside/"};
    for (const char* path : refused) {
        // An empty result from file_of marks a path that names no file; exists and
        // load_threaded_request have to agree with it.
        EXPECT_TRUE(SceneLoader::file_of(path).empty()) << path;
        EXPECT_FALSE(loader().exists(path)) << path;
        EXPECT_FALSE(loader().load_threaded_request(path)) << path;
    }
    EXPECT_EQ(SceneLoader::file_of("scenes/inside"), root_.path() / "scenes/inside.scene");
}

TEST_F(SceneLoaderTest, AMalformedFileEndsFailedWithItsReason) {
    // The text is valid JSON with a format and a version, and only the kind of its root is
    // unknown. That way the error has to come from the node and must mention the kind.
    write("scenes/broken", R"({"format": "quarnel-scene", "version": 1, "root": {"kind": "Teleporter"}})");
    // The request succeeds because the file is there. Faults in its contents show up only after
    // the worker has read it and a frame has delivered the outcome.
    ASSERT_TRUE(loader().load_threaded_request("scenes/broken"));
    settle();
    EXPECT_EQ(loader().load_threaded_get_status("scenes/broken"), LoadStatus::Failed);
    EXPECT_EQ(loader().load_threaded_get("scenes/broken"), nullptr);
    EXPECT_NE(loader().load_error("scenes/broken").find("kind"), std::string::npos);
}

TEST_F(SceneLoaderTest, AFailedSceneIsReadAgainWhenRequestedAgain) {
    // A lone opening brace is JSON cut short, so the first read fails. The file is then replaced
    // under the same path.
    write("scenes/later", "{");
    ASSERT_TRUE(loader().load_threaded_request("scenes/later"));
    settle();
    ASSERT_EQ(loader().load_threaded_get_status("scenes/later"), LoadStatus::Failed);
    write_scene("scenes/later", true);
    ASSERT_TRUE(loader().load_threaded_request("scenes/later"));
    // The new request drops the old failure at once, before the worker's result is in, so a poller
    // does not mistake the earlier outcome for the new one.
    EXPECT_EQ(loader().load_threaded_get_status("scenes/later"), LoadStatus::InProgress);
    settle();
    EXPECT_EQ(loader().load_threaded_get_status("scenes/later"), LoadStatus::Loaded);
}

TEST_F(SceneLoaderTest, ALoadedSceneStaysCachedAndIsReadOnce) {
    write_scene("scenes/once", false);
    ASSERT_TRUE(loader().load_threaded_request("scenes/once"));
    EXPECT_TRUE(loader().load_threaded_request("scenes/once")); // already under way: not queued again
    settle();
    const auto scene = loader().load_threaded_get("scenes/once");
    ASSERT_NE(scene, nullptr);
    remove("scenes/once");
    EXPECT_TRUE(loader().load_threaded_request("scenes/once"));
    // No step has run since this request, so Loaded can only be the cached state; a new read would
    // show InProgress.
    EXPECT_EQ(loader().load_threaded_get_status("scenes/once"), LoadStatus::Loaded);
    // The pointers are equal: users of the same path share one PackedScene.
    EXPECT_EQ(loader().load_threaded_get("scenes/once"), scene);
}

TEST_F(SceneLoaderTest, IsOneServiceOfTheTree) {
    // The service is looked up through the tree on every call. It has to be the same object each
    // time, or requests and results would end up in different loaders, while another tree gets a
    // loader of its own.
    SceneLoader& first = loader();
    EXPECT_EQ(&first, &loader());
    EXPECT_EQ(tree_.find<SceneLoader>(), &first);
    SceneTree other;
    EXPECT_NE(&other.service<SceneLoader>(), &first);
}

// The worker finishes the reads under way as the tree goes; their results are never delivered.
TEST(SceneLoader, ATreeGoneWithReadsUnderWayEndsCleanly) {
    testing_env::TempDir root;
    testing_env::ScopedEnv asset_dir("QUARNEL_ASSET_DIR", root.path().string());
    std::filesystem::create_directories(root.path() / "scenes");
    Node3D world("World");
    std::string bytes;
    ASSERT_EQ(pack_scene(world, true, bytes), "");
    testing_env::write_text(root.path() / "scenes/s.scene", bytes);
    // Declared last and so destroyed first, with the request still open and the file and the
    // variable still there. Nothing is checked after the request: the test passes when the tree's
    // destructor neither crashes nor hangs.
    SceneTree tree;
    ASSERT_TRUE(tree.service<SceneLoader>().load_threaded_request("scenes/s"));
}
