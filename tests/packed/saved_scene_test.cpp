// Saved subtrees of live nodes: node identities, packing a root with the nodes registered to it, materials
// kept by reference, reading such files back on the loader's worker past its cache, and refusing damaged ones.
#include <gtest/gtest.h>

#include <set>

#include "engine/core/files.h"
#include "engine/core/scene_tree.h"
#include "engine/packed/packed_scene.h"
#include "engine/packed/scene_loader.h"
#include "engine/scene3d/material.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "tests/support/test_env.h"
#include "tests/support/text_file.h"

using namespace engine;

namespace {

// A frame's length in seconds for SceneTree::step. The tests need a step to run, because that is
// when finished reads are handed over; how much time it covers plays no part in them.
constexpr double FRAME = 1.0 / 60.0;

// A holder with two registered meshes (one with a registered child of its own and one unregistered child),
// and one child that is not registered at all.
struct Saved {
    Node3D root{"Holder"};
    // A saved file names its materials instead of holding their data, so these two must stay alive
    // for as long as the bytes are to be read back. Keeping them here lets a test end their life
    // by letting Saved go out of scope.
    std::shared_ptr<ShaderMaterial> shader = std::make_shared<ShaderMaterial>();
    std::shared_ptr<StandardMaterial> plain = std::make_shared<StandardMaterial>();

    // A node counts as registered when its owner is the root being packed, at whatever depth it
    // sits. Sill therefore names the root as its owner and not its parent Wall.
    Saved() {
        auto* wall = root.add_new<MeshInstance3D>("Wall");
        wall->mesh = Mesh::box({2.0f, 3.0f, 0.5f});
        wall->material_override = shader;
        wall->set_position({4.0f, 0.0f, -2.0f});
        // The same 90 is stored twice, as metadata and as a field of the mesh node, because the
        // two are read back separately: one as a double, the other as a float.
        wall->set_meta("v58_base_range", 90.0);
        wall->visibility_range_end = 90.0f;
        wall->set_owner(&root);
        auto* sill = wall->add_new<MeshInstance3D>("Sill");
        sill->mesh = Mesh::box();
        sill->set_owner(&root);
        // A registered parent does not bring its children along: Loose gets no owner, so it has to
        // be absent from the copy although Wall is there.
        wall->add_new<MeshInstance3D>("Loose")->mesh = Mesh::box();
        auto* roof = root.add_new<MeshInstance3D>("Roof");
        roof->mesh = Mesh::box();
        roof->material_override = plain;
        roof->set_owner(&root);
        root.add_new<MeshInstance3D>("Unregistered")->mesh = Mesh::box();
    }
};

// pack_saved reports trouble as text, so an empty string means success. The check does not end the
// caller: after a failure the test is marked failed and goes on with whatever was written. kept
// receives each material the bytes refer to.
std::string saved_bytes(const Node& root, std::vector<std::shared_ptr<Material>>& kept) {
    std::string bytes;
    EXPECT_EQ(pack_saved(root, bytes, kept), "");
    return bytes;
}

} // namespace

// Each node is freed before the next one is made, so the same address may well come up again. An
// identity derived from the address could then repeat, and the insert would report it.
TEST(NodeIdentity, IsNeverSharedNorReused) {
    std::set<uint64_t> seen;
    for (int i = 0; i < 64; ++i) {
        auto node = std::make_unique<Node>();
        EXPECT_GT(node->instance_id(), 0u);
        EXPECT_TRUE(seen.insert(node->instance_id()).second) << "identity " << node->instance_id() << " came twice";
    }
}

// The child outlives its owner here, and the owner is not its parent, so nothing removes the child
// along with it. The link has to turn null by itself instead of pointing at the dead node.
TEST(NodeIdentity, AnOwnerReadsNullOnceFreed) {
    Node child;
    {
        Node owner;
        child.set_owner(&owner);
        EXPECT_EQ(child.get_owner(), &owner);
    }
    EXPECT_EQ(child.get_owner(), nullptr);
}

TEST(SavedScene, HoldsTheRootAndItsRegisteredNodesWithTheirMaterials) {
    Saved s;
    std::vector<std::shared_ptr<Material>> kept;
    const std::string bytes = saved_bytes(s.root, kept);
    EXPECT_TRUE(std::string_view(bytes).starts_with(PACKED_SCENE_MAGIC)) << "written compressed";
    EXPECT_EQ(kept.size(), 2u) << "each material once";

    std::shared_ptr<const PackedScene> scene;
    // The last argument lets the file refer to materials that are alive in this process. The same
    // bytes are refused at the end of this test when it is left out.
    ASSERT_EQ(PackedScene::read(bytes, scene, true), "");
    const auto copy = scene->instantiate();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name, "Holder");
    EXPECT_EQ(scene->node_count(), 4u) << "holder, wall, sill and roof";
    EXPECT_EQ(copy->get_node("Unregistered"), nullptr);
    EXPECT_EQ(copy->get_node("Wall/Loose"), nullptr);
    auto* wall = dynamic_cast<MeshInstance3D*>(copy->get_node("Wall"));
    ASSERT_NE(wall, nullptr);
    ASSERT_NE(copy->get_node("Wall/Sill"), nullptr);
    // This compares pointers, not contents: an equal but separate material would fail.
    EXPECT_EQ(wall->material_override, s.shader) << "the very material object, shader or not";
    EXPECT_EQ(dynamic_cast<MeshInstance3D*>(copy->get_node("Roof"))->material_override, s.plain);
    EXPECT_EQ(wall->position(), glm::vec3(4.0f, 0.0f, -2.0f));
    EXPECT_FLOAT_EQ(wall->visibility_range_end, 90.0f);
    EXPECT_DOUBLE_EQ(to_float(wall->get_meta("v58_base_range")), 90.0);
    ASSERT_NE(wall->mesh, nullptr);
    // The mesh is compared by its bounds with a freshly made box of the same size, so the check
    // does not depend on whether the mesh object itself is shared.
    EXPECT_EQ(wall->mesh->aabb(), Mesh::box({2.0f, 3.0f, 0.5f})->aabb());

    std::shared_ptr<const PackedScene> refused;
    EXPECT_NE(PackedScene::read(bytes, refused), "") << "a plain read takes no references";
    EXPECT_EQ(refused, nullptr);
}

TEST(SavedScene, AReferenceToAMaterialNoLongerHeldFailsTheRead) {
    std::string bytes;
    {
        // Both s and kept end with this block, and with them the references that kept the
        // materials alive. Moving either one out of the block would make the read succeed.
        Saved s;
        std::vector<std::shared_ptr<Material>> kept;
        bytes = saved_bytes(s.root, kept);
    }
    std::shared_ptr<const PackedScene> scene;
    EXPECT_NE(PackedScene::read(bytes, scene, true).find("names no material"), std::string::npos);
    EXPECT_EQ(scene, nullptr);
}

TEST(SavedScene, DamagedFilesAreFailedReads) {
    Saved s;
    std::vector<std::shared_ptr<Material>> kept;
    const std::string good = saved_bytes(s.root, kept);
    struct Case {
        const char* name;
        std::string bytes;
    };
    std::string flipped = good;
    // A XOR with a value other than zero always changes the byte, so this file keeps its length
    // and differs from the good one in exactly one place.
    flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x5a);
    const std::vector<Case> cases = {
        {"empty", ""},
        {"only the magic", std::string(PACKED_SCENE_MAGIC)},
        {"cut in half", good.substr(0, good.size() / 2)},
        {"one byte short", good.substr(0, good.size() - 1)},
        {"a byte altered", flipped},
        {"bytes after the frame", good + "x"},
    };
    for (const Case& c : cases) {
        // A fresh null pointer for each case shows that a failed read leaves nothing behind in its
        // output.
        std::shared_ptr<const PackedScene> scene;
        EXPECT_NE(PackedScene::read(c.bytes, scene, true), "") << c.name;
        EXPECT_EQ(scene, nullptr) << c.name;
    }
}

class SavedFileLoad : public ::testing::Test {
protected:
    // The order matters: a step taken before the worker is done could find nothing to deliver and
    // leave the request in progress.
    void settle() {
        loader().wait_for_worker();
        tree_.step(FRAME);
    }
    SceneLoader& loader() { return tree_.service<SceneLoader>(); }
    std::filesystem::path write(const std::string& name, const std::string& bytes) {
        const auto file = dir_.path() / name;
        testing_env::write_text(file, bytes);
        return file;
    }

    testing_env::TempDir dir_;
    // Declared after the directory and so destroyed before it: the loader belongs to the tree and
    // is gone by the time the directory goes.
    SceneTree tree_;
};

TEST_F(SavedFileLoad, IsReadOnTheWorkerAndHandedOverAtTheStartOfAFrameOnce) {
    Saved s;
    std::vector<std::shared_ptr<Material>> kept;
    const auto file = write("1.scn", saved_bytes(s.root, kept));
    // InvalidResource stands for a file the loader has no request for, even when the file exists
    // on disk.
    EXPECT_EQ(loader().load_file_status(file), LoadStatus::InvalidResource);
    ASSERT_TRUE(loader().load_file_request(file));
    EXPECT_EQ(loader().load_file_status(file), LoadStatus::InProgress);
    loader().wait_for_worker();
    EXPECT_EQ(loader().load_file_status(file), LoadStatus::InProgress) << "only a frame hands it over";
    EXPECT_EQ(loader().load_file_take(file), nullptr);
    tree_.step(FRAME);
    ASSERT_EQ(loader().load_file_status(file), LoadStatus::Loaded);
    const auto scene = loader().load_file_take(file);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->node_count(), 4u);
    EXPECT_EQ(loader().load_file_status(file), LoadStatus::InvalidResource) << "taking it forgets it";

    // Past any cache: a second request reads the file as it is now.
    testing_env::write_text(file, "garbage");
    ASSERT_TRUE(loader().load_file_request(file));
    settle();
    EXPECT_EQ(loader().load_file_status(file), LoadStatus::Failed);
    // Taking a failed result gives null, yet it clears the entry just as taking a loaded one does.
    EXPECT_EQ(loader().load_file_take(file), nullptr);
    EXPECT_EQ(loader().load_file_status(file), LoadStatus::InvalidResource);
}

TEST_F(SavedFileLoad, AMissingFileIsNotRequestedAndACancelledReadNeverArrives) {
    EXPECT_FALSE(loader().load_file_request(dir_.path() / "missing.scn"));
    EXPECT_EQ(loader().load_file_status(dir_.path() / "missing.scn"), LoadStatus::InvalidResource);

    Saved s;
    std::vector<std::shared_ptr<Material>> kept;
    const auto file = write("2.scn", saved_bytes(s.root, kept));
    ASSERT_TRUE(loader().load_file_request(file));
    loader().load_file_cancel(file);
    // With the file gone as well, the step below must bring neither a scene nor a failure for the
    // cancelled request.
    std::filesystem::remove(file);
    tree_.step(FRAME);
    EXPECT_EQ(loader().load_file_status(file), LoadStatus::InvalidResource);
    // A new request after a cancelled one gets its own result, not the old one's: the old read of a good file
    // is delivered first, and must not count for the new read of a bad one.
    testing_env::write_text(file, saved_bytes(s.root, kept));
    ASSERT_TRUE(loader().load_file_request(file));
    loader().load_file_cancel(file);
    testing_env::write_text(file, "garbage");
    ASSERT_TRUE(loader().load_file_request(file));
    // There is no wait before this step, so the new read may be still under way or already failed.
    // Loaded is the one answer that would mean the cancelled read was taken for the new one.
    tree_.step(FRAME);
    EXPECT_NE(loader().load_file_status(file), LoadStatus::Loaded);
    settle();
    EXPECT_EQ(loader().load_file_status(file), LoadStatus::Failed);
}
