// Packaged scenes: a node subtree as a file (JSON text, or that text packed with zstd) and its fresh copies.
// docs/scene-format.md describes the format field by field.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/variant.h"

namespace engine {

class Material;
class Mesh;
class MultiMesh;
class Shape3D;
class StandardMaterial;

// Caps on what a scene file may hold; anything past them fails the load.
struct SceneLimits {
    static constexpr size_t MAX_FILE_BYTES = size_t{32} << 20;
    // The text a packed file unpacks to.
    static constexpr size_t MAX_TEXT_BYTES = size_t{128} << 20;
    static constexpr size_t MAX_NODES = 200000;
    // Levels of nodes below the root.
    static constexpr int MAX_DEPTH = 64;
    // Numbers in one array (a surface's positions, a multi-mesh's transforms).
    static constexpr size_t MAX_ARRAY_VALUES = size_t{1} << 22;
    // Entries of each resource table (materials, meshes, multi-meshes, shapes).
    static constexpr size_t MAX_RESOURCES = 65536;
    static constexpr size_t MAX_SURFACES = 256;
};

// The first bytes of the packed form; a zstd frame of the text follows.
inline constexpr std::string_view PACKED_SCENE_MAGIC = "QSCZ";
inline constexpr int SCENE_FORMAT_VERSION = 1;

// A scene read from a file: checked once when read, then any number of fresh subtrees. The meshes,
// materials, multi-meshes and shapes are built once and shared by every copy, as resources are.
class PackedScene {
public:
    // Reads a file's bytes, text or packed. Never throws; "" on success, else why it failed (out is null).
    // With shared, materials may be references to this process's own (see shared_materials.h), as
    // pack_saved writes them; a reference to a material no longer held fails the read.
    static std::string read(std::string_view bytes, std::shared_ptr<const PackedScene>& out, bool shared = false);
    // The same over a file's bytes (at most MAX_FILE_BYTES of them).
    static std::string read_file(const std::filesystem::path& file, std::shared_ptr<const PackedScene>& out,
                                 bool shared = false);

    // A fresh subtree each call.
    std::unique_ptr<Node> instantiate() const;
    size_t node_count() const { return node_count_; }

    struct Resources {
        std::vector<std::shared_ptr<Material>> materials;
        std::vector<std::shared_ptr<Mesh>> meshes;
        std::vector<std::shared_ptr<MultiMesh>> multimeshes;
        std::vector<std::shared_ptr<Shape3D>> shapes;
    };

private:
    Variant root_;
    Resources resources_;
    size_t node_count_ = 0;
};

// Writes the subtree under root (root included) in the text or the packed form into out. Fails for what the
// format cannot hold: a node class it does not know (the game's own nodes among them), a shader material,
// a texture, a shape other than a box, sphere, capsule or cylinder, a shape added to a body without a node,
// a number that is not finite, a tree past the caps. Returns "" or the reason (out is then empty).
std::string pack_scene(const Node& root, bool compressed, std::string& out);

// The packed form of root and the nodes registered to it for saving (Node::set_owner(root)), each with those
// of its children that are registered too; other nodes are left out with everything below them. Materials
// go by reference, any kind of them, and are added to shared (once each), which the caller keeps while the
// file may be read back.
std::string pack_saved(const Node& root, std::string& out, std::vector<std::shared_ptr<Material>>& shared);

} // namespace engine
