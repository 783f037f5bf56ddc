// The packaged map scenes: every scene a map names, and the industrial world, load and make a 3D root.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/scene_tree.h"
#include "engine/packed/scene_loader.h"
#include "engine/scene3d/node3d.h"
#include "game/core/v26_maps.h"
#include "tests/support/test_env.h"

using namespace engine;

TEST(SceneAssets, EveryMapSceneLoadsThroughTheLoaderToA3DRoot) {
    testing_env::ScopedEnv packaged("QUARNEL_ASSET_DIR", std::nullopt);
    std::vector<std::string> paths;
    for (const auto& row : QNV26Maps::SCENES) {
        paths.emplace_back(row.to);
    }
    paths.emplace_back("scenes/worlds/industrial");

    SceneTree tree;
    SceneLoader& loader = tree.service<SceneLoader>();
    for (const auto& path : paths) {
        EXPECT_TRUE(loader.load_threaded_request(path)) << path << " is missing";
    }
    loader.wait_for_worker();
    tree.step(1.0 / 60.0);
    std::set<std::string> names;
    for (const auto& path : paths) {
        SCOPED_TRACE(path);
        ASSERT_EQ(loader.load_threaded_get_status(path), LoadStatus::Loaded) << loader.load_error(path);
        const auto scene = loader.load_threaded_get(path);
        ASSERT_NE(scene, nullptr);
        const auto root = scene->instantiate();
        ASSERT_NE(dynamic_cast<Node3D*>(root.get()), nullptr);
        EXPECT_FALSE(root->name.empty());
        names.insert(root->name);
    }
    // Each map has a root of its own name.
    EXPECT_EQ(names.size(), paths.size());
}
