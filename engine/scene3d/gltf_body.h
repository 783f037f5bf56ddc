// Skinned bodies and static models read from binary glTF 2.0 files (.glb). A body is one skin, the one mesh it
// moves (its primitives are the surfaces, each with the material named in the file: positions, normals, two
// texture sets, four joints and weights) and the skeleton of the skin's joints. A file is outside data: whatever
// it holds, reading it gives the body or model or a text saying what is wrong, never a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene3d/mesh.h"
#include "engine/scene3d/skin.h"
#include "engine/scene3d/transform.h"

namespace engine {

class Node3D;
class Node;

struct SkinnedBody {
    // Limits of what a file may hold.
    static constexpr size_t MAX_FILE_BYTES = size_t{32} << 20;
    static constexpr size_t MAX_NODES = 4096;
    static constexpr size_t MAX_SURFACES = 64;
    static constexpr size_t MAX_SURFACE_VERTICES = size_t{1} << 20;
    static constexpr size_t MAX_SURFACE_INDICES = size_t{3} << 20;
    // Surfaces may share one accessor, so a small file can name many copies of its vertices: all the
    // surfaces together stay under this.
    static constexpr size_t MAX_BODY_VERTICES = size_t{1} << 20;

    struct Joint {
        std::string name;
        int parent = -1;  // an earlier joint, -1 for a root
        Transform3D rest; // relative to the parent joint (to the model for a root)
        glm::mat4 inverse_bind{1.0f};
    };

    std::string name;          // of the skinned mesh's node
    std::vector<Joint> joints; // in the skin's order: joint j of a vertex is joints[j], bone j of the skeleton
    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Skin> skin; // bind j follows bone j

    // -1 when no joint has that name.
    int find_joint(std::string_view joint_name) const;
    // A new instance under parent: a node named after the body holding a Skeleton3D of the joints at rest,
    // which holds the MeshInstance3D bound to it; the mesh, its materials and the skin are shared. Returns
    // the instance's root.
    Node3D* instantiate(Node& parent) const;
};

// A static model read from a .glb: every mesh node without a skin, each placed as in the file (its global
// transform there), with the surfaces and materials the file names. The same limits as for bodies hold.
struct StaticModel {
    struct Part {
        std::string name;
        std::shared_ptr<Mesh> mesh;
        Transform3D transform;
    };
    std::vector<Part> parts;

    // A new node named root_name under parent holding a MeshInstance3D per part; the meshes are shared.
    Node3D* instantiate(Node& parent, const std::string& root_name) const;
};

// Reads a whole .glb held in memory. "" on success, else what is wrong (and out is left as it was).
std::string read_skinned_body(std::span<const uint8_t> glb, SkinnedBody& out);
// Reads a .glb file of at most MAX_FILE_BYTES; errors start with the path.
std::string load_skinned_body(const std::filesystem::path& path, SkinnedBody& out);
// The same for a static model: at least one mesh node, none skinned.
std::string read_static_model(std::span<const uint8_t> glb, StaticModel& out);
std::string load_static_model(const std::filesystem::path& path, StaticModel& out);

} // namespace engine
