// Skinned bodies from .glb files: a small body written here reads back with its joints, surfaces and
// materials and bends like the mesh it was written from; malformed and hostile files are errors, never crashes.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/scene_tree.h"
#include "engine/scene3d/gltf_body.h"
#include "engine/scene3d/material.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/node3d.h"
#include "tests/support/skinned_bar.h"

using namespace engine;
using nlohmann::json;

namespace {

// The test bar of skinned_bar.h as a .glb: joints "root" and "tip" (nodes 0 and 1), the mesh node "bar"
// (node 2), one surface with the material "Tunic".
struct GlbWriter {
    // The glTF JSON stays editable until glb() turns it to text, so a test can change any index,
    // count or offset in it first.
    json doc;
    // Payload of the binary chunk. Byte offsets in the buffer views count from the start of this
    // vector, not from the start of the finished file.
    std::vector<uint8_t> bin;

    // The order of the add() calls below fixes the accessor numbers: 0 positions, 1 normals, 2
    // weights, 3 joints, 4 indices, 5 inverse binds. The malformed cases address accessors by
    // these literals, so a call put in between or moved would make them damage the wrong data.
    GlbWriter() {
        // Taken by value, so the arrays do not depend on the mesh returned by this call staying
        // alive.
        const MeshArrays a = skinned_bar::mesh()->surface(0).arrays;
        // The mesh node is a scene root next to the joints, not a child of them. The tip rests one
        // unit above the root. The buffer list starts empty because the binary length is only
        // known in glb().
        doc = {{"asset", {{"version", "2.0"}}},
               {"scene", 0},
               {"scenes", {{{"nodes", {0, 2}}}}},
               {"nodes",
                {{{"name", "root"}, {"children", {1}}},
                 {{"name", "tip"}, {"translation", {0, 1, 0}}},
                 {{"name", "bar"}, {"mesh", 0}, {"skin", 0}}}},
               {"materials", {{{"name", "Tunic"}, {"pbrMetallicRoughness", {{"baseColorFactor", {1, 0, 0, 1}}}}}}},
               {"buffers", json::array()},
               {"bufferViews", json::array()},
               {"accessors", json::array()}};
        // Each attribute is flattened into its own tightly packed array, which is why no buffer
        // view needs a stride.
        std::vector<float> positions, normals, weights, binds;
        std::vector<uint16_t> joints;
        for (size_t i = 0; i < a.vertex_count(); ++i) {
            positions.insert(positions.end(), {a.positions[i].x, a.positions[i].y, a.positions[i].z});
            normals.insert(normals.end(), {a.normals[i].x, a.normals[i].y, a.normals[i].z});
            weights.insert(weights.end(), {a.weights[i].x, a.weights[i].y, a.weights[i].z, a.weights[i].w});
            for (int k = 0; k < 4; ++k) {
                // Joint numbers are narrowed to 16 bits to match component type 5123 (unsigned
                // short) given to their accessor below.
                joints.push_back(static_cast<uint16_t>(a.joints[i][k]));
            }
        }
        // An inverse bind matrix takes a point from the model's frame to the joint's. The tip
        // rests at (0, 1, 0), so its matrix moves by -1 in y and brings that point to the origin;
        // the root rests at the origin and needs the identity.
        const glm::mat4 tip_bind = glm::translate(glm::mat4(1.0f), glm::vec3(0, -1, 0));
        for (const glm::mat4& m : {glm::mat4(1.0f), tip_bind}) {
            // glm stores matrices column by column, which is also glTF's order, so the 16 floats
            // go out without a transpose.
            binds.insert(binds.end(), glm::value_ptr(m), glm::value_ptr(m) + 16);
        }
        // 5126 is glTF's code for 32-bit floats. The count is in vertices, not floats: three
        // floats make one VEC3 element.
        const int p = add(positions, "VEC3", 5126, a.vertex_count());
        const int n = add(normals, "VEC3", 5126, a.vertex_count());
        const int w = add(weights, "VEC4", 5126, a.vertex_count());
        const int j = add(joints, "VEC4", 5123, a.vertex_count());
        // 5125 declares 32-bit unsigned indices, so one index takes four bytes; the out-of-range
        // index case relies on that width when it overwrites the first one.
        const int idx = add(a.indices, "SCALAR", 5125, a.indices.size());
        // Two elements for 32 floats, one matrix for each joint, in the order in which the skin
        // lists its joints.
        const int ibm = add(binds, "MAT4", 5126, 2);
        doc["meshes"] = {{{"name", "bar_mesh"},
                          {"primitives",
                           {{{"attributes", {{"POSITION", p}, {"NORMAL", n}, {"WEIGHTS_0", w}, {"JOINTS_0", j}}},
                             {"indices", idx},
                             {"material", 0}}}}}};
        // JOINTS_0 holds positions in this list, not node numbers. Here the two agree, as joint 0
        // is node 0 and joint 1 is node 1.
        doc["skins"] = {{{"joints", {0, 1}}, {"inverseBindMatrices", ibm}}};
    }

    // Appends the values as a buffer view and an accessor over it; the accessor's index.
    template <class T> int add(const std::vector<T>& values, const char* type, int component, size_t count) {
        // glTF wants accessor data aligned to its component size, and four bytes cover the floats,
        // shorts and 32-bit indices used here. A bin of 6 bytes would grow to 8 before the new
        // data starts.
        while (bin.size() % 4 != 0) {
            bin.push_back(0);
        }
        // Read after the padding and before the resize, so it marks the first byte of the new
        // data.
        const size_t offset = bin.size();
        bin.resize(offset + values.size() * sizeof(T));
        std::memcpy(bin.data() + offset, values.data(), values.size() * sizeof(T));
        doc["bufferViews"].push_back(
            {{"buffer", 0}, {"byteOffset", offset}, {"byteLength", values.size() * sizeof(T)}});
        // The view was pushed just above, so its index is the size less one. Since each call adds
        // one view and one accessor, both get the same number.
        doc["accessors"].push_back({{"bufferView", doc["bufferViews"].size() - 1},
                                    {"componentType", component},
                                    {"count", count},
                                    {"type", type}});
        return static_cast<int>(doc["accessors"].size() - 1);
    }

    // Float component c of element i of an accessor's data (for poking values in place).
    float& value(int accessor, size_t i, size_t stride_floats, size_t c) {
        // Goes from accessor to view to byte offset, as a reader would, but leaves out the
        // accessor's own byteOffset, which add() does not write.
        const size_t view = doc["accessors"][static_cast<size_t>(accessor)]["bufferView"];
        const size_t offset = doc["bufferViews"][view]["byteOffset"];
        // With three floats an element, component 1 of element 3 is float 3 * 3 + 1 = 10, so byte
        // 40 of the view. The reference points into bin and dies when a later add() makes it grow.
        // The stride must match the accessor's type, as nothing checks it here.
        return *reinterpret_cast<float*>(bin.data() + offset + (i * stride_floats + c) * 4);
    }

    // Lays the file out as a 12-byte header, then the JSON chunk, then the binary chunk, each
    // chunk led by its length and its type. Edits to doc and bin have to come before this call to
    // reach the bytes.
    std::vector<uint8_t> glb() {
        while (bin.size() % 4 != 0) {
            bin.push_back(0);
        }
        // A buffer list set by a test is kept as it is; otherwise the one buffer gets the padded
        // size of bin. The entry stays in doc afterwards, so every add() belongs before the first
        // call.
        if (doc["buffers"].empty()) {
            doc["buffers"] = {{{"byteLength", bin.size()}}};
        }
        std::string text = doc.dump();
        // The GLB format pads JSON with spaces, which a parser skips, where the binary chunk is
        // padded with zeros.
        while (text.size() % 4 != 0) {
            text.push_back(' ');
        }
        std::vector<uint8_t> out;
        // GLB numbers are little-endian. Writing the low byte first by shifts gives the same file
        // on any machine: 2 becomes 02 00 00 00.
        auto u32 = [&](uint32_t v) {
            for (int k = 0; k < 4; ++k) {
                out.push_back(static_cast<uint8_t>(v >> (8 * k)));
            }
        };
        // These bytes read "glTF" in the file, the format's magic; the 2 after it is the container
        // version.
        u32(0x46546C67);
        u32(2);
        // The total counts everything: the header's 12 bytes, 8 bytes of length and type for each
        // chunk, and both padded payloads. Text of 100 bytes and a bin of 40 give 12 + 8 + 100 + 8
        // + 40 = 168.
        u32(static_cast<uint32_t>(12 + 8 + text.size() + 8 + bin.size()));
        u32(static_cast<uint32_t>(text.size()));
        // The chunk type, whose bytes read "JSON". It ends at byte 20, where the text starts.
        u32(0x4E4F534A);
        out.insert(out.end(), text.begin(), text.end());
        u32(static_cast<uint32_t>(bin.size()));
        // The chunk type "BIN" followed by a zero byte.
        u32(0x004E4942);
        out.insert(out.end(), bin.begin(), bin.end());
        return out;
    }
};

// Overwrites four bytes in place, low byte first, without changing the size. In a finished file,
// byte 4 holds the version and byte 12 the JSON chunk's length; it also serves for 32-bit values
// inside the writer's bin. The caller makes sure that at + 4 bytes exist.
void set_u32(std::vector<uint8_t>& glb, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) {
        glb[at + static_cast<size_t>(k)] = static_cast<uint8_t>(v >> (8 * k));
    }
}

} // namespace

// Two checks back each other up: the arrays and joints are compared directly, then an instance and
// the hand-made bar get the same pose and their skin matrices are compared, which also covers the
// inverse binds that no direct check looks at.
TEST(GltfBody, ReadsTheJointsSurfacesAndMaterialsAndBendsLikeTheMeshItWasWrittenFrom) {
    GlbWriter writer;
    const std::vector<uint8_t> glb = writer.glb();
    SkinnedBody body;
    ASSERT_EQ(read_skinned_body(glb, body), "");
    EXPECT_EQ(body.name, "bar");
    ASSERT_EQ(body.joints.size(), 2u);
    EXPECT_EQ(body.joints[0].name, "root");
    EXPECT_EQ(body.joints[0].parent, -1);
    EXPECT_EQ(body.joints[1].parent, 0);
    EXPECT_EQ(body.joints[1].rest.origin, glm::vec3(0, 1, 0));
    EXPECT_EQ(body.find_joint("tip"), 1);
    EXPECT_EQ(body.find_joint("foot"), -1);
    ASSERT_EQ(body.mesh->surface_count(), 1u);
    const MeshArrays& read = body.mesh->surface(0).arrays;
    // Held in a variable because the next line keeps a reference into the mesh.
    const auto made_mesh = skinned_bar::mesh();
    const MeshArrays& made = made_mesh->surface(0).arrays;
    // Exact equality is right here, as the floats travel as raw bytes and undergo no arithmetic on
    // the way into the file.
    EXPECT_EQ(read.positions, made.positions);
    EXPECT_EQ(read.joints, made.joints);
    EXPECT_EQ(read.indices, made.indices);
    ASSERT_TRUE(body.mesh->surface(0).material);
    EXPECT_EQ(body.mesh->surface(0).material->resource_name, "Tunic");
    const auto* tunic = dynamic_cast<const StandardMaterial*>(body.mesh->surface(0).material.get());
    ASSERT_NE(tunic, nullptr);
    EXPECT_NEAR(tunic->albedo_color.r, 1.0f, 1e-5f);
    EXPECT_EQ(tunic->albedo_color.g, 0.0f);

    // An instance bends as the hand-made bar does.
    SceneTree tree;
    Node3D* instance = body.instantiate(*tree.root());
    auto* skeleton = instance->find_child_of_type<Skeleton3D>();
    auto* mesh = instance->find_child_of_type<MeshInstance3D>();
    ASSERT_NE(skeleton, nullptr);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(skeleton->bone_count(), 2);
    EXPECT_TRUE(mesh->is_skinned());
    auto made_bar = skinned_bar::add(tree.root());
    // A quarter turn about z, applied to bone 1, the tip, of both skeletons. At rest, a wrong
    // inverse bind or a wrong joint order could be harder to tell from a right one.
    const glm::quat turn = glm::angleAxis(glm::half_pi<float>(), glm::vec3(0, 0, 1));
    skeleton->set_bone_pose_rotation(1, turn);
    made_bar.skeleton->set_bone_pose_rotation(1, turn);
    std::vector<glm::mat4> got, want;
    mesh->append_skin_palette(got);
    made_bar.body->append_skin_palette(want);
    // The sizes must agree before the loop, which indexes want by got's length.
    ASSERT_EQ(got.size(), want.size());
    for (size_t j = 0; j < got.size(); ++j) {
        for (int c = 0; c < 4; ++c) {
            for (int r = 0; r < 4; ++r) {
                // Compared with a tolerance because the matrices are products of several
                // transforms, whose rounding may differ between the two bars.
                EXPECT_NEAR(got[j][c][r], want[j][c][r], 1e-5f);
            }
        }
    }
}

// One way to spoil a good file. A case sets one of the two hooks and leaves the other null, which
// the test skips.
struct Malformed {
    const char* name = "";
    // Edits made here are still packed with correct chunk lengths, so the container stays sound
    // and the fault lies in the model itself.
    std::function<void(GlbWriter&)> edit_model = nullptr;           // before writing
    // Edits made here hit the finished bytes, so they can break the header, the chunk lengths or
    // the JSON text, which the writer would otherwise get right.
    std::function<void(std::vector<uint8_t>&)> edit_file = nullptr; // after
    const char* error = "";                                         // a part of the expected error
};

class MalformedGlb : public ::testing::TestWithParam<Malformed> {};

// Each case starts from a fresh, valid writer and spoils one thing, so the expected text shows
// that the reader stopped at that fault and not at another.
TEST_P(MalformedGlb, IsAnErrorTextAndLeavesTheBodyAsItWas) {
    const Malformed& m = GetParam();
    GlbWriter writer;
    if (m.edit_model) {
        m.edit_model(writer);
    }
    std::vector<uint8_t> glb = writer.glb();
    if (m.edit_file) {
        m.edit_file(glb);
    }
    SkinnedBody body;
    // A marker: a reader that filled in the caller's body before it had checked the whole file
    // would overwrite this name or leave a mesh behind.
    body.name = "untouched";
    const std::string error = read_skinned_body(glb, body);
    EXPECT_NE(error, "");
    EXPECT_NE(error.find(m.error), std::string::npos) << "error: \"" << error << "\"";
    EXPECT_EQ(body.name, "untouched");
    EXPECT_FALSE(body.mesh);
}

// The last argument names each test after its case. GoogleTest accepts only letters, digits and
// underscores there, and the names must be unique.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedGlb,
    ::testing::Values(
        Malformed{.name = "truncated",
                  .edit_file = [](std::vector<uint8_t>& f) { f.resize(f.size() / 2); },
                  .error = "truncated"},
        Malformed{.name = "empty", .edit_file = [](std::vector<uint8_t>& f) { f.clear(); }, .error = "not a binary"},
        Malformed{.name = "not_glb",
                  .edit_file = [](std::vector<uint8_t>& f) { f[0] = 'x'; },
                  .error = "not a binary glTF file"},
        Malformed{.name = "version_one",
                  .edit_file = [](std::vector<uint8_t>& f) { set_u32(f, 4, 1); },
                  .error = "version 2"},
        Malformed{.name = "json_chunk_past_the_end",
                  .edit_file = [](std::vector<uint8_t>& f) { set_u32(f, 12, 0x7FFFFFF0); },
                  .error = "no JSON chunk"},
        Malformed{.name = "binary_chunk_longer_than_the_file",
                  .edit_file =
                      [](std::vector<uint8_t>& f) {
                          // The binary chunk's length sits right after the JSON chunk.
                          uint32_t json_length = 0;
                          // Copied out with memcpy rather than read through a cast pointer, which
                          // sidesteps alignment and aliasing rules.
                          std::memcpy(&json_length, f.data() + 12, 4);
                          // The position is the 12-byte header, the 8-byte chunk head and the JSON
                          // text. The whole file's size is sure to be too long for a chunk that
                          // starts after all of these.
                          set_u32(f, 20 + json_length, static_cast<uint32_t>(f.size()));
                      },
                  .error = "binary chunk"},
        Malformed{.name = "broken_json",
                  .edit_file =
                      [](std::vector<uint8_t>& f) {
                          // Byte 20 is the first of the JSON text, so the opening brace and quote
                          // become "[,", which no JSON document can start with, while all lengths
                          // stay true.
                          f[20] = '[';
                          f[21] = ',';
                      },
                  .error = ""},
        Malformed{
            .name = "bad_accessor_index",
            .edit_model = [](GlbWriter& w) { w.doc["meshes"][0]["primitives"][0]["attributes"]["POSITION"] = 99; },
            .error = "no accessor 99"},
        Malformed{.name = "bad_buffer_view_index",
                  .edit_model = [](GlbWriter& w) { w.doc["accessors"][2]["bufferView"] = 42; },
                  .error = "no buffer view"},
        Malformed{.name = "accessor_past_its_buffer",
                  .edit_model = [](GlbWriter& w) { w.doc["accessors"][0]["byteOffset"] = 1u << 30; },
                  .error = "reaches past"},
        Malformed{.name = "view_past_the_buffer",
                  .edit_model = [](GlbWriter& w) { w.doc["bufferViews"][1]["byteLength"] = 1u << 30; },
                  .error = "reaches past"},
        Malformed{.name = "view_offset_that_wraps_past_the_top",
                  .edit_model =
                      [](GlbWriter& w) {
                          // The offset plus the element's length wraps to a few bytes: the view seems to
                          // end inside the buffer while it starts before it.
                          w.doc["bufferViews"][0]["byteOffset"] = std::numeric_limits<uint64_t>::max() - 7;
                          // The offset is 2^64 - 8. One position takes 12 bytes, and 2^64 - 8 + 12
                          // wraps to 4; the view's own end wraps to 8. Both look small enough to
                          // fit, so a check that adds first and compares afterwards would let them
                          // through.
                          w.doc["bufferViews"][0]["byteLength"] = 16;
                          // A single element keeps the sum just past the wrap; the bar's full
                          // count would put the end further on.
                          w.doc["accessors"][0]["count"] = 1;
                      },
                  .error = "positions: accessor reaches past"},
        Malformed{.name = "accessor_offset_that_wraps_past_the_top",
                  .edit_model =
                      [](GlbWriter& w) {
                          // The same wrap in the accessor's own offset, with a sound view: 2^64 -
                          // 8 plus 12 bytes comes to 4.
                          w.doc["accessors"][0]["byteOffset"] = std::numeric_limits<uint64_t>::max() - 7;
                          w.doc["accessors"][0]["count"] = 1;
                      },
                  .error = "positions: accessor reaches past"},
        Malformed{.name = "wrong_accessor_type",
                  .edit_model = [](GlbWriter& w) { w.doc["accessors"][0]["type"] = "VEC2"; },
                  .error = "wrong type"},
        Malformed{.name = "out_of_range_joint",
                  .edit_model =
                      [](GlbWriter& w) {
                          // Vertex 0's first joint, which carries its whole weight, names joint 7 of 2.
                          const size_t view = w.doc["accessors"][3]["bufferView"];
                          const size_t offset = w.doc["bufferViews"][view]["byteOffset"];
                          // Joint numbers are little-endian shorts, so writing the low byte turns
                          // joint 0 or 1 into 7 while the high byte stays zero.
                          w.bin[offset] = 7;
                      },
                  .error = "names joint 7 of a skin of 2"},
        Malformed{.name = "too_many_joints",
                  .edit_model =
                      [](GlbWriter& w) {
                          json joints = json::array();
                          for (int i = 0; i < 300; ++i) {
                              w.doc["nodes"].push_back({{"name", "extra"}});
                              // Taken after the push, so it is the new node's own index: 3 for the
                              // first and 302 for the last. All are distinct, which leaves the
                              // number of joints as the fault the case expects.
                              joints.push_back(w.doc["nodes"].size() - 1);
                          }
                          w.doc["skins"][0]["joints"] = joints;
                      },
                  .error = "a skin of 300 joints"},
        Malformed{.name = "joint_listed_before_its_parent",
                  .edit_model =
                      [](GlbWriter& w) {
                          // Node 1 is a child of node 0, so the child now comes first. Parents
                          // before children lets a single forward pass build the joints' global
                          // transforms.
                          w.doc["skins"][0]["joints"] = {1, 0};
                      },
                  .error = "before its parent"},
        Malformed{.name = "joint_listed_twice",
                  .edit_model =
                      [](GlbWriter& w) {
                          w.doc["skins"][0]["joints"] = {0, 0};
                      },
                  .error = "distinct nodes"},
        Malformed{.name = "node_loop",
                  .edit_model = [](GlbWriter& w) { w.doc["nodes"][1]["children"] = {0}; },
                  .error = "not a tree"},
        Malformed{.name = "no_skin",
                  .edit_model =
                      [](GlbWriter& w) {
                          w.doc.erase("skins");
                          // The node's reference goes too; otherwise it would point at a skin that
                          // the file does not have, which is a different fault.
                          w.doc["nodes"][2].erase("skin");
                      },
                  .error = "not one skin"},
        Malformed{.name = "index_out_of_range",
                  .edit_model =
                      [](GlbWriter& w) {
                          const size_t view = w.doc["accessors"][4]["bufferView"];
                          const size_t offset = w.doc["bufferViews"][view]["byteOffset"];
                          // Replaces the first index of the first triangle in the payload, before
                          // packing, so the offset counts from bin's start.
                          set_u32(w.bin, offset, 999);
                      },
                  .error = "index out of range"},
        Malformed{.name = "vertex_without_weight",
                  .edit_model = [](GlbWriter& w) { w.value(2, 0, 4, 0) = 0.0f; },
                  .error = "no joint weight"},
        Malformed{.name = "weights_whose_sum_overflows",
                  .edit_model =
                      [](GlbWriter& w) {
                          for (size_t c = 0; c < 4; ++c) {
                              // Each weight is finite and positive by itself, so only a check of
                              // the sum, which becomes infinite, can catch this.
                              w.value(2, 0, 4, c) = std::numeric_limits<float>::max();
                          }
                      },
                  .error = "add up past a float"},
        Malformed{.name = "surfaces_past_the_vertex_limit_together",
                  .edit_model =
                      [](GlbWriter& w) {
                          // Each surface alone is well inside the limit; 64 surfaces over the same vertices
                          // are not.
                          constexpr size_t n = 16386;
                          // Every vertex puts its full weight on joint 0, so the weights and
                          // joints are valid and only the number of vertices is left to object to.
                          std::vector<float> weights(n * 4, 0.0f);
                          for (size_t i = 0; i < n; ++i) {
                              weights[i * 4] = 1.0f;
                          }
                          const int p = w.add(std::vector<float>(n * 3, 0.0f), "VEC3", 5126, n);
                          const int wt = w.add(weights, "VEC4", 5126, n);
                          const int j = w.add(std::vector<uint16_t>(n * 4, 0), "VEC4", 5123, n);
                          const json surface = {{"attributes", {{"POSITION", p}, {"WEIGHTS_0", wt}, {"JOINTS_0", j}}}};
                          w.doc["meshes"][0]["primitives"] = json::array();
                          for (int s = 0; s < 64; ++s) {
                              // All surfaces name the same three accessors, so the file stays
                              // small while the vertices add up to 64 * 16386 = 1048704. A limit
                              // applied to each surface alone, or to the file's size, would miss
                              // it.
                              w.doc["meshes"][0]["primitives"].push_back(surface);
                          }
                      },
                  .error = "vertices in all its surfaces"},
        Malformed{.name = "negative_weight",
                  .edit_model = [](GlbWriter& w) { w.value(2, 0, 4, 1) = -0.5f; },
                  .error = "negative joint weight"},
        Malformed{.name = "joint_under_a_zero_scale",
                  .edit_model =
                      [](GlbWriter& w) {
                          // A scale of zero flattens the root and the tip below it to a point, so
                          // their transforms have no inverse.
                          w.doc["nodes"][0]["scale"] = {0, 0, 0};
                      },
                  .error = "cannot be undone"},
        Malformed{.name = "non_finite_position",
                  .edit_model = [](GlbWriter& w) { w.value(0, 3, 3, 1) = std::numeric_limits<float>::quiet_NaN(); },
                  .error = "not a finite number"},
        Malformed{.name = "missing_material",
                  .edit_model = [](GlbWriter& w) { w.doc["meshes"][0]["primitives"][0]["material"] = 5; },
                  .error = ""},
        Malformed{.name = "external_buffer",
                  .edit_model =
                      [](GlbWriter& w) {
                          // Because this list is not empty, glb() leaves it alone and the uri
                          // reaches the file in place of the embedded buffer.
                          w.doc["buffers"] = {{{"byteLength", 64}, {"uri", "../x.bin"}}};
                      },
                  .error = ""}),
    [](const ::testing::TestParamInfo<Malformed>& info) { return std::string(info.param.name); });

// The oversized input is all zeros and so has no valid header either; expecting the size message
// means that the size is judged before the contents.
TEST(GltfBody, AFileTooLargeOrMissingIsAnErrorNamingThePath) {
    SkinnedBody body;
    const std::string missing = load_skinned_body("/nonexistent/body.glb", body);
    EXPECT_NE(missing.find("/nonexistent/body.glb"), std::string::npos);
    std::vector<uint8_t> huge(SkinnedBody::MAX_FILE_BYTES + 1, 0);
    EXPECT_NE(read_skinned_body(huge, body).find("larger than"), std::string::npos);
}

namespace {

// The bar without its skin: a static mesh node moved by its parent's and its own translation.
GlbWriter static_bar() {
    // Starts from the skinned bar and removes what makes it skinned. The weight and joint
    // accessors stay in the file unused, so the accessor numbers do not shift.
    GlbWriter w;
    w.doc.erase("skins");
    // The reference stays valid through the edits below, since they change other nodes without
    // adding any to the array.
    json& bar = w.doc["nodes"][2];
    bar.erase("skin");
    bar["translation"] = {1, 2, 3};
    // Hangs the bar under node 0 beside the tip, so that the parent's translation takes part in
    // the bar's place.
    w.doc["nodes"][0]["children"] = {1, 2};
    w.doc["nodes"][0]["translation"] = {0, 0, -1};
    json& attributes = w.doc["meshes"][0]["primitives"][0]["attributes"];
    // Both attributes go together, as weights and joint numbers mean nothing without each other.
    attributes.erase("WEIGHTS_0");
    attributes.erase("JOINTS_0");
    return w;
}

} // namespace

TEST(GltfStatic, ReadsEachMeshNodeWhereTheFilePlacesIt) {
    StaticModel model;
    ASSERT_EQ(read_static_model(static_bar().glb(), model), "");
    ASSERT_EQ(model.parts.size(), 1u);
    const StaticModel::Part& part = model.parts[0];
    EXPECT_EQ(part.name, "bar");
    // The translations add up along the path: (0, 0, -1) + (1, 2, 3) = (1, 2, 2). Reading the
    // node's own value alone would give z = 3.
    EXPECT_EQ(part.transform.origin, glm::vec3(1, 2, 2)) << "its parent's move and its own";
    ASSERT_EQ(part.mesh->surface_count(), 1u);
    const MeshArrays& a = part.mesh->surface(0).arrays;
    EXPECT_EQ(a.vertex_count(), skinned_bar::mesh()->surface(0).arrays.vertex_count());
    EXPECT_FALSE(a.skinned());
    ASSERT_NE(part.mesh->surface(0).material, nullptr);

    Node parent("Parent");
    Node3D* root = model.instantiate(parent, "Body");
    ASSERT_EQ(root->get_child_count(), 1u);
    auto* mesh = dynamic_cast<MeshInstance3D*>(root->get_children()[0].get());
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->name, "bar");
    // Pointer equality: the instance shares the part's mesh rather than holding a copy, so a
    // change to that mesh shows in both.
    EXPECT_EQ(mesh->mesh, part.mesh);
    // The flattened transform lands on the instance itself, as no node stands in for the file's
    // parent.
    EXPECT_EQ(mesh->position(), glm::vec3(1, 2, 2));

    SkinnedBody body;
    EXPECT_NE(read_skinned_body(static_bar().glb(), body), "") << "a static file is no body";
}

TEST(GltfStatic, AFileWithoutAStaticMeshIsAnErrorAndLeavesTheModelAsItWas) {
    struct Case {
        const char* name;
        // A function rather than finished bytes, so each file is built only when the loop reaches
        // its case.
        std::function<std::vector<uint8_t>()> file;
        const char* error;
    };
    for (const Case& c : {
             Case{"a skinned mesh", [] { return GlbWriter().glb(); }, "skinned"},
             Case{"no mesh node",
                  [] {
                      GlbWriter w = static_bar();
                      // The mesh stays in the file's list, but no node places it, so there is
                      // nothing to read as a part.
                      w.doc["nodes"][2].erase("mesh");
                      return w.glb();
                  },
                  "no mesh"},
             Case{"a mesh the file lacks",
                  [] {
                      GlbWriter w = static_bar();
                      // The file has one mesh, number 0, so 4 names none.
                      w.doc["nodes"][2]["mesh"] = 4;
                      return w.glb();
                  },
                  "lacks"},
             Case{"a loop of nodes",
                  [] {
                      GlbWriter w = static_bar();
                      // Node 0 already has node 1 as a child, so this closes the loop 0, 1, 0,
                      // which a plain recursive walk would never leave.
                      w.doc["nodes"][1]["children"] = {0};
                      return w.glb();
                  },
                  "not a tree"},
             Case{"positions out of the buffer",
                  [] {
                      GlbWriter w = static_bar();
                      // 1 << 20 positions of 12 bytes would need 12582912 bytes, far more than the
                      // bar's view holds.
                      w.doc["accessors"][0]["count"] = 1 << 20;
                      return w.glb();
                  },
                  ""},
             Case{"truncated",
                  [] {
                      std::vector<uint8_t> glb = static_bar().glb();
                      glb.resize(glb.size() / 2);
                      return glb;
                  },
                  ""},
         }) {
        SCOPED_TRACE(c.name);
        StaticModel model;
        // A marker part with no mesh. A failed read must neither clear the list nor append the
        // parts it had already read to it, hence the checks on both count and name.
        model.parts.push_back({"untouched", nullptr, {}});
        const std::string error = read_static_model(c.file(), model);
        EXPECT_NE(error, "");
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        ASSERT_EQ(model.parts.size(), 1u);
        EXPECT_EQ(model.parts[0].name, "untouched");
    }
    StaticModel model;
    EXPECT_NE(load_static_model("/nonexistent/camel.glb", model).find("/nonexistent/camel.glb"), std::string::npos);
}
