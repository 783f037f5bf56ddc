// Reading skinned bodies from .glb files: the container checked by hand, the JSON through tinygltf, every
// accessor bounds-checked before a byte of it is read.
#include "engine/scene3d/gltf_body.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>

#include <glm/gtc/type_ptr.hpp>
#include <glm/vector_relational.hpp>

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#endif
#include <tiny_gltf.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include "engine/core/files.h"
#include "engine/scene3d/material.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/skeleton_3d.h"

namespace engine {

namespace {

// Turns the bytes of a .glb file into a SkinnedBody or a StaticModel, and turns those into nodes
// under a parent. Data runs from load, which reads the file, through parse, which checks the
// container and calls tinygltf, to read_body or read_static, which build joints, meshes and
// materials from the parsed model. Vertex, index and matrix data pass through AccessorReader,
// which must be opened successfully before its values are read. Errors travel upwards as strings,
// an empty one meaning success, and the caller's object is assigned only after everything has been
// read.
constexpr uint32_t GLB_MAGIC = 0x46546C67; // "glTF"
constexpr uint32_t CHUNK_JSON = 0x4E4F534A;
constexpr uint32_t CHUNK_BIN = 0x004E4942;

// Puts the little-endian word together byte by byte, so neither the host's byte order nor the
// alignment of the data matters: 02 00 00 00 gives 2. The caller must have checked that at + 4
// bytes exist.
uint32_t read_u32(std::span<const uint8_t> bytes, size_t at) {
    return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
           static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

// The container: a 12-byte header whose length is the file's, a JSON chunk, at most one BIN chunk, each
// inside the file.
std::string check_container(std::span<const uint8_t> glb) {
    // load already limits what it reads from disk; this covers bytes handed straight to the read
    // functions.
    if (glb.size() > SkinnedBody::MAX_FILE_BYTES) {
        return "larger than " + std::to_string(SkinnedBody::MAX_FILE_BYTES) + " bytes";
    }
    // 20 bytes are the 12-byte header plus the length and type of the first chunk. The size is
    // compared first, so the fixed reads up to offset 16 below stay inside the span.
    if (glb.size() < 20 || read_u32(glb, 0) != GLB_MAGIC) {
        return "not a binary glTF file";
    }
    if (read_u32(glb, 4) != 2) {
        return "not glTF version 2";
    }
    if (read_u32(glb, 8) != glb.size()) {
        return "truncated (its header gives another length)";
    }
    // Held in 64 bits so that 20 + json_length cannot wrap when the file gives a length near 2^32.
    const uint64_t json_length = read_u32(glb, 12);
    if (read_u32(glb, 16) != CHUNK_JSON || json_length == 0 || 20 + json_length > glb.size()) {
        return "no JSON chunk inside the file";
    }
    const uint64_t bin_at = 20 + json_length;
    // A file may end right after its JSON. With a JSON chunk of 100 bytes, bin_at is 120, and a
    // file of exactly 120 bytes has no binary chunk.
    if (bin_at == glb.size()) {
        return "";
    }
    // The first test makes room for the 8-byte chunk header before the other two read it. For
    // bin_at 120 and a binary chunk of 40 bytes the file must be exactly 168 bytes long, so a
    // further chunk after it is refused.
    if (bin_at + 8 > glb.size() || read_u32(glb, static_cast<size_t>(bin_at) + 4) != CHUNK_BIN ||
        bin_at + 8 + read_u32(glb, static_cast<size_t>(bin_at)) != glb.size()) {
        return "the binary chunk does not end with the file";
    }
    return "";
}

// Images are neither decoded nor kept.
bool skip_image(tinygltf::Image*, int, std::string*, std::string*, int, int, const unsigned char*, int, void*) {
    // True reports the image as loaded; false would make tinygltf fail the whole file over a
    // picture that is not needed here.
    return true;
}

// Gives the number of components in one element, and 0 for the types no reader here asks for.
// AccessorReader::open compares the accessor's type with the requested one first, so the 0 does
// not reach its size arithmetic.
size_t components_of(int type) {
    switch (type) {
    case TINYGLTF_TYPE_SCALAR:
        return 1;
    case TINYGLTF_TYPE_VEC2:
        return 2;
    case TINYGLTF_TYPE_VEC3:
        return 3;
    case TINYGLTF_TYPE_VEC4:
        return 4;
    case TINYGLTF_TYPE_MAT4:
        return 16;
    default:
        return 0;
    }
}

// Gives the size of one component in bytes. Signed types fall to 0, and none of the lists of
// allowed types in use contains them.
size_t component_bytes(int component_type) {
    switch (component_type) {
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        return 1;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
        return 2;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
    case TINYGLTF_COMPONENT_TYPE_FLOAT:
        return 4;
    default:
        return 0;
    }
}

// An accessor whose every element lies inside its buffer view and the view inside its buffer, with a
// component type from the allowed ones; read element by element as floats or integers.
class AccessorReader {
public:
    // "" when the accessor can be read as type with one of the component types (FLOAT read as is, the
    // integer ones as integers or, when normalised, as fractions), at most max_count elements.
    std::string open(const tinygltf::Model& model, int index, int type, std::initializer_list<int> component_types,
                     size_t max_count, const std::string& what) {
        // A missing required attribute also ends here, because read_surface passes -2 for a name
        // the primitive lacks.
        if (index < 0 || static_cast<size_t>(index) >= model.accessors.size()) {
            return what + ": no accessor " + std::to_string(index);
        }
        const tinygltf::Accessor& a = model.accessors[static_cast<size_t>(index)];
        if (a.sparse.isSparse) {
            return what + ": sparse accessors are not read";
        }
        if (a.type != type ||
            std::find(component_types.begin(), component_types.end(), a.componentType) == component_types.end()) {
            return what + ": accessor of the wrong type";
        }
        // An empty accessor is refused here, which keeps count - 1 in the span below from
        // wrapping.
        if (a.count == 0 || a.count > max_count) {
            return what + ": " + std::to_string(a.count) + " elements (1 to " + std::to_string(max_count) + ")";
        }
        if (a.bufferView < 0 || static_cast<size_t>(a.bufferView) >= model.bufferViews.size()) {
            return what + ": no buffer view " + std::to_string(a.bufferView);
        }
        const tinygltf::BufferView& view = model.bufferViews[static_cast<size_t>(a.bufferView)];
        if (view.buffer < 0 || static_cast<size_t>(view.buffer) >= model.buffers.size()) {
            return what + ": no buffer " + std::to_string(view.buffer);
        }
        const std::vector<unsigned char>& buffer = model.buffers[static_cast<size_t>(view.buffer)].data;
        components_ = components_of(a.type);
        component_ = component_bytes(a.componentType);
        const uint64_t element = components_ * component_;
        // A stride of 0 means tightly packed elements: a float VEC3 then advances by 3 * 4 = 12
        // bytes.
        stride_ = view.byteStride != 0 ? view.byteStride : element;
        // Offsets from the file may lie near 2^64: each is compared with what is left, never added first.
        // The count and the stride are bounded, so the accessor's own span cannot wrap.
        const uint64_t span = stride_ * (a.count - 1) + element;
        // The order matters: each subtraction runs only after the test before it has shown that it
        // cannot go below zero. The last element needs just its own bytes, so three float VEC3
        // elements at stride 16 span 16 * 2 + 12 = 44 bytes, not 48. A stride shorter than an
        // element would make elements overlap and is refused.
        if (stride_ < element || view.byteOffset > buffer.size() || view.byteLength > buffer.size() - view.byteOffset ||
            a.byteOffset > view.byteLength || span > view.byteLength - a.byteOffset) {
            return what + ": accessor reaches past its buffer";
        }
        // Points into the model's own buffer without copying, so the reader must not outlive the
        // model, nor may that buffer be resized while it is in use.
        data_ = buffer.data() + view.byteOffset + a.byteOffset;
        count_ = a.count;
        float_ = a.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT;
        normalized_ = a.normalized;
        return "";
    }
    size_t count() const { return count_; }

    // Component c of element i as read (an integer type gives its value, or its fraction when normalised).
    double value(size_t i, size_t c) const {
        // Nothing is checked here: open must have succeeded, i must be below count() and c below
        // the component count of the opened type.
        const uint8_t* p = data_ + i * stride_ + c * component_;
        if (float_) {
            float f = 0.0f;
            // memcpy because the file's offsets and stride need not align the address for a float.
            std::memcpy(&f, p, 4);
            return f;
        }
        uint32_t v = 0;
        if (component_ == 1) {
            v = p[0];
        } else if (component_ == 2) {
            uint16_t s = 0;
            std::memcpy(&s, p, 2);
            v = s;
        } else {
            std::memcpy(&v, p, 4);
        }
        // Maps the full integer range onto 0 to 1: byte 255 gives 1 and byte 51 gives 0.2. Float
        // data has returned above, so the flag has no effect on it.
        if (normalized_) {
            return static_cast<double>(v) / (component_ == 1 ? 255.0 : 65535.0);
        }
        // A double holds every 32-bit integer exactly, so large vertex indices come through
        // unchanged, which a float could not promise.
        return static_cast<double>(v);
    }
    // Every component of every element finite (integers always are).
    bool finite() const {
        // float_ sits in the loop condition, so an integer accessor leaves at once without
        // visiting its elements.
        for (size_t i = 0; float_ && i < count_; ++i) {
            for (size_t c = 0; c < components_; ++c) {
                if (!std::isfinite(value(i, c))) {
                    return false;
                }
            }
        }
        return true;
    }

private:
    const uint8_t* data_ = nullptr;
    size_t count_ = 0;
    size_t components_ = 0;
    size_t component_ = 0;
    uint64_t stride_ = 0;
    bool float_ = false;
    bool normalized_ = false;
};

// At namespace scope the arrays behind these lists live for the whole run; passing a list by value
// copies only a reference to its array.
constexpr std::initializer_list<int> FLOAT_ONLY = {TINYGLTF_COMPONENT_TYPE_FLOAT};
constexpr std::initializer_list<int> FLOAT_OR_NORMALISED = {
    TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT};

// Reads a float vector attribute of n components into out (one glm vector per element).
template <class Vec>
std::string read_vectors(const tinygltf::Model& model, int index, int type, std::initializer_list<int> components,
                         size_t expected, const std::string& what, std::vector<Vec>& out) {
    // Vec must have as many components as type: the copy loop runs to Vec::length(), while the
    // bounds were checked for type. All checks come before the resize, so out is untouched when an
    // error is returned.
    AccessorReader r;
    std::string error = r.open(model, index, type, components, SkinnedBody::MAX_SURFACE_VERTICES, what);
    if (error.empty() && r.count() != expected) {
        error = what + ": " + std::to_string(r.count()) + " elements for " + std::to_string(expected) + " vertices";
    }
    if (error.empty() && !r.finite()) {
        error = what + ": not a finite number";
    }
    if (!error.empty()) {
        return error;
    }
    out.resize(r.count());
    for (size_t i = 0; i < r.count(); ++i) {
        for (int c = 0; c < Vec::length(); ++c) {
            out[i][c] = static_cast<float>(r.value(i, static_cast<size_t>(c)));
        }
    }
    return "";
}

// The sRGB transfer curve: a straight line near black, a power curve above it. 0.001 becomes about
// 0.013 and 0.5 about 0.735. Values outside 0 to 1 are clamped first, which also keeps the power's
// base from being negative.
float to_display(float linear) {
    const float c = std::clamp(linear, 0.0f, 1.0f);
    return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}

// The file's material: its name and base colour (linear in the file, display space in ours).
std::shared_ptr<Material> material_of(const tinygltf::Model& model, int index) {
    if (index < 0 || static_cast<size_t>(index) >= model.materials.size()) {
        return nullptr;
    }
    const tinygltf::Material& m = model.materials[static_cast<size_t>(index)];
    auto out = std::make_shared<StandardMaterial>();
    out->resource_name = m.name;
    const std::vector<double>& f = m.pbrMetallicRoughness.baseColorFactor;
    // A factor with another number of entries, or with one that is not finite, leaves the new
    // material's own default colour in place.
    if (f.size() == 4 && std::all_of(f.begin(), f.end(), [](double v) { return std::isfinite(v); })) {
        // Only red, green and blue go through the curve. Alpha is coverage, not light, so it is
        // just clamped.
        out->albedo_color =
            Color(to_display(static_cast<float>(f[0])), to_display(static_cast<float>(f[1])),
                  to_display(static_cast<float>(f[2])), std::clamp(static_cast<float>(f[3]), 0.0f, 1.0f));
    }
    return out;
}

// A surface of a static mesh (skinned false) has no joints or weights to read.
std::string read_surface(const tinygltf::Model& model, const tinygltf::Primitive& p, size_t joint_count,
                         std::vector<std::shared_ptr<Material>>& materials, Mesh& mesh, bool skinned = true) {
    // -1 is tinygltf's value for a mode that was not set, and glTF takes an absent mode to be
    // triangles.
    if (p.mode != -1 && p.mode != TINYGLTF_MODE_TRIANGLES) {
        return "a surface is not made of triangles";
    }
    // Gives the accessor index, or -2 for an absent attribute. Optional attributes are read only
    // when this is 0 or more; required ones hand the -2 on to AccessorReader::open, which turns it
    // into an error.
    auto attribute = [&](const char* name) {
        const auto it = p.attributes.find(name);
        return it != p.attributes.end() ? it->second : -2;
    };
    MeshArrays a;
    AccessorReader positions;
    // Opened here only to learn the vertex count. read_vectors then opens the accessor again,
    // checks for finite numbers and copies, and each other attribute has to match this count.
    std::string error = positions.open(model, attribute("POSITION"), TINYGLTF_TYPE_VEC3, FLOAT_ONLY,
                                       SkinnedBody::MAX_SURFACE_VERTICES, "positions");
    if (!error.empty()) {
        return error;
    }
    const size_t n = positions.count();
    error = read_vectors(model, attribute("POSITION"), TINYGLTF_TYPE_VEC3, FLOAT_ONLY, n, "positions", a.positions);
    if (error.empty() && attribute("NORMAL") >= 0) {
        error = read_vectors(model, attribute("NORMAL"), TINYGLTF_TYPE_VEC3, FLOAT_ONLY, n, "normals", a.normals);
    }
    if (error.empty() && attribute("TEXCOORD_0") >= 0) {
        error = read_vectors(model, attribute("TEXCOORD_0"), TINYGLTF_TYPE_VEC2, FLOAT_OR_NORMALISED, n, "uvs", a.uvs);
    }
    if (error.empty() && attribute("TEXCOORD_1") >= 0) {
        error = read_vectors(model, attribute("TEXCOORD_1"), TINYGLTF_TYPE_VEC2, FLOAT_OR_NORMALISED, n, "second uvs",
                             a.uv2s);
    }
    // Weights and joints are required for a skinned surface, so there is no test for their
    // presence as there is for normals and uvs. Once one read has failed, the later ones are
    // skipped and the first error is kept.
    if (error.empty() && skinned) {
        error = read_vectors(model, attribute("WEIGHTS_0"), TINYGLTF_TYPE_VEC4, FLOAT_OR_NORMALISED, n, "weights",
                             a.weights);
    }
    // Joint numbers pass through floats on the way. The two allowed types end at 65535, which a
    // float holds exactly.
    std::vector<glm::vec4> joints;
    if (error.empty() && skinned) {
        error = read_vectors(model, attribute("JOINTS_0"), TINYGLTF_TYPE_VEC4,
                             {TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT}, n,
                             "joints", joints);
    }
    if (!error.empty()) {
        return error;
    }
    // Stays empty for a static mesh, as do the weights, and the loop below does not run.
    a.joints.resize(skinned ? n : 0);
    for (size_t i = 0; skinned && i < n; ++i) {
        glm::vec4& w = a.weights[i];
        const float sum = w.x + w.y + w.z + w.w;
        // Tested apart from the sum, because weights such as (2, -1, 0, 0) add up to 1 and would
        // pass the next test.
        if (glm::any(glm::lessThan(w, glm::vec4(0.0f)))) {
            return "a vertex has a negative joint weight";
        }
        if (!(sum > 0.0f)) {
            return "a vertex has no joint weight";
        }
        if (!std::isfinite(sum)) {
            // Each weight is finite, yet their sum is not: dividing by it would leave the vertex no weight.
            return "a vertex's joint weights add up past a float";
        }
        // Scales the four weights to add up to 1, up to rounding: (2, 1, 1, 0) becomes (0.5, 0.25,
        // 0.25, 0). The tests above ensure a finite divisor above zero.
        w /= sum;
        for (int k = 0; k < 4; ++k) {
            // A joint of no weight may name anything; it is kept in range so the palette never runs out.
            const auto j = static_cast<size_t>(joints[i][k]);
            // With a skin of 20 joints, joint 25 at weight 0.1 is an error, while joint 25 at
            // weight 0 is stored as joint 0, where it adds nothing.
            if (j >= joint_count && w[k] > 0.0f) {
                return "a vertex names joint " + std::to_string(j) + " of a skin of " + std::to_string(joint_count);
            }
            a.joints[i][k] = j < joint_count ? static_cast<uint32_t>(j) : 0;
        }
    }
    // A primitive without indices leaves a.indices empty. The count limit in open is applied
    // before the array is sized from the file's number.
    if (p.indices >= 0) {
        AccessorReader r;
        error = r.open(model, p.indices, TINYGLTF_TYPE_SCALAR,
                       {TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
                        TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT},
                       SkinnedBody::MAX_SURFACE_INDICES, "indices");
        if (!error.empty()) {
            return error;
        }
        a.indices.resize(r.count());
        for (size_t i = 0; i < r.count(); ++i) {
            a.indices[i] = static_cast<uint32_t>(r.value(i, 0));
        }
    }
    // Runs once every array is filled and before the mesh is touched, so arrays that fail it are
    // not added.
    error = a.check();
    if (!error.empty()) {
        return "a surface's " + error;
    }
    std::shared_ptr<Material> material;
    // The caller sizes materials to the file's material list and passes the same vector for each
    // surface. Slots start null and are filled on first use; a surface that names no material
    // keeps a null one.
    if (p.material >= 0 && static_cast<size_t>(p.material) < materials.size()) {
        // One material object per file material, shared by the surfaces that use it.
        auto& shared = materials[static_cast<size_t>(p.material)];
        if (!shared) {
            shared = material_of(model, p.material);
        }
        material = shared;
    } else if (p.material >= 0) {
        return "a surface names material " + std::to_string(p.material) + ", which the file lacks";
    }
    mesh.add_surface(std::move(a), std::move(material));
    return "";
}

// The node's own transform, from its matrix or its translation, rotation and scale.
std::string local_transform(const tinygltf::Node& node, Transform3D& out) {
    auto finite = [](const std::vector<double>& v) {
        return std::all_of(v.begin(), v.end(), [](double x) { return std::isfinite(x); });
    };
    // An absent field is an empty vector, which counts as finite.
    if (!finite(node.matrix) || !finite(node.translation) || !finite(node.rotation) || !finite(node.scale)) {
        return "a node's transform is not finite";
    }
    // A matrix takes the place of translation, rotation and scale. glTF and glm both store it
    // column by column, so the 16 numbers copy straight across; the fourth column is the
    // translation and the bottom row is dropped.
    if (node.matrix.size() == 16) {
        glm::mat4 m;
        for (int i = 0; i < 16; ++i) {
            glm::value_ptr(m)[i] = static_cast<float>(node.matrix[static_cast<size_t>(i)]);
        }
        out = Transform3D(glm::mat3(m), glm::vec3(m[3]));
        return "";
    }
    // What the node leaves out keeps its identity value: no movement, no turn, scale 1.
    glm::vec3 t(0.0f), s(1.0f);
    glm::quat r(1.0f, 0.0f, 0.0f, 0.0f);
    if (node.translation.size() == 3) {
        t = {node.translation[0], node.translation[1], node.translation[2]};
    }
    if (node.rotation.size() == 4) {
        // glTF stores x, y, z, w while this constructor takes w first, so the file's (0, 0, 0, 1)
        // becomes the identity (1, 0, 0, 0).
        r = glm::quat(static_cast<float>(node.rotation[3]), static_cast<float>(node.rotation[0]),
                      static_cast<float>(node.rotation[1]), static_cast<float>(node.rotation[2]));
        const float len = glm::length(r);
        // A rotation that is not of unit length would also scale the node, hence the division. One
        // of length zero cannot be normalised and becomes the identity.
        r = len > 0.0f ? r / len : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    }
    if (node.scale.size() == 3) {
        s = {node.scale[0], node.scale[1], node.scale[2]};
    }
    out = Transform3D::from(t, r, s);
    return "";
}

// Parents from the children lists, and global transforms: a node with two parents, a child index outside
// the file or a loop is an error.
std::string node_globals(const tinygltf::Model& model, std::vector<int>& parents, std::vector<Transform3D>& globals) {
    const size_t n = model.nodes.size();
    // -1 marks a node without a parent.
    parents.assign(n, -1);
    for (size_t i = 0; i < n; ++i) {
        for (int c : model.nodes[i].children) {
            // A child whose parent is already set has two parents or is listed twice. A loop of
            // several nodes can pass, since in A to B to A each node has one parent; the step
            // count in the walk below catches that.
            if (c < 0 || static_cast<size_t>(c) >= n || parents[static_cast<size_t>(c)] != -1 ||
                static_cast<size_t>(c) == i) {
                return "a node's children are not a tree";
            }
            parents[static_cast<size_t>(c)] = static_cast<int>(i);
        }
    }
    // All local transforms are read first, because the file may list a child before its parent.
    std::vector<Transform3D> locals(n);
    for (size_t i = 0; i < n; ++i) {
        const std::string error = local_transform(model.nodes[i], locals[i]);
        if (!error.empty()) {
            return error;
        }
    }
    globals.assign(n, Transform3D());
    for (size_t i = 0; i < n; ++i) {
        // Walks up at most n steps: more means a loop.
        Transform3D g = locals[i];
        size_t steps = 0;
        for (int p = parents[i]; p >= 0; p = parents[static_cast<size_t>(p)]) {
            if (++steps > n) {
                return "a node's children are not a tree";
            }
            // Parents multiply from the left: for C under B under A, g goes from C to B * C to A *
            // B * C. Each node walks its own chain afresh, and the callers' limit on nodes bounds
            // that work.
            g = locals[static_cast<size_t>(p)] * g;
        }
        globals[i] = g;
    }
    return "";
}

// Fills body.joints in the order of the skin's own list, so the joint numbers stored in the
// vertices index it without translation. An error can leave some joints behind, so the caller must
// drop the body then.
std::string read_skeleton(const tinygltf::Model& model, const tinygltf::Skin& skin, SkinnedBody& body) {
    if (skin.joints.empty() || skin.joints.size() > static_cast<size_t>(Skeleton3D::MAX_BONES)) {
        return "a skin of " + std::to_string(skin.joints.size()) + " joints (1 to " +
               std::to_string(Skeleton3D::MAX_BONES) + ")";
    }
    std::vector<int> parents;
    std::vector<Transform3D> globals;
    std::string error = node_globals(model, parents, globals);
    if (!error.empty()) {
        return error;
    }
    // Maps a node to its joint number, or -1 for a node that is no joint. It exposes a node listed
    // twice and later serves the search for parent joints.
    std::vector<int> joint_of_node(model.nodes.size(), -1);
    for (size_t j = 0; j < skin.joints.size(); ++j) {
        const int node = skin.joints[j];
        if (node < 0 || static_cast<size_t>(node) >= model.nodes.size() ||
            joint_of_node[static_cast<size_t>(node)] != -1) {
            return "the skin's joints are not distinct nodes of the file";
        }
        joint_of_node[static_cast<size_t>(node)] = static_cast<int>(j);
    }
    // Without an accessor each joint keeps the identity, which is what glTF prescribes.
    std::vector<glm::mat4> inverse_binds(skin.joints.size(), glm::mat4(1.0f));
    if (skin.inverseBindMatrices >= 0) {
        AccessorReader r;
        error = r.open(model, skin.inverseBindMatrices, TINYGLTF_TYPE_MAT4, FLOAT_ONLY, skin.joints.size(),
                       "inverse bind matrices");
        // open has already refused more matrices than joints; the count test here refuses fewer.
        if (error.empty() && (r.count() != skin.joints.size() || !r.finite())) {
            error = "inverse bind matrices: not one finite matrix per joint";
        }
        if (!error.empty()) {
            return error;
        }
        for (size_t j = 0; j < r.count(); ++j) {
            for (size_t c = 0; c < 16; ++c) {
                glm::value_ptr(inverse_binds[j])[c] = static_cast<float>(r.value(j, c));
            }
        }
    }
    for (size_t j = 0; j < skin.joints.size(); ++j) {
        const auto node = static_cast<size_t>(skin.joints[j]);
        // The parent joint is the nearest joint above; what lies between is folded into the rest.
        int parent = -1;
        // Climbs from the node and stops at the first ancestor that is a joint; parent stays -1
        // when there is none.
        for (int p = parents[node]; p >= 0 && parent < 0; p = parents[static_cast<size_t>(p)]) {
            parent = joint_of_node[static_cast<size_t>(p)];
        }
        // A parent's number must be lower than its child's, so that instantiate can add bones in
        // list order with each parent already there.
        if (parent >= static_cast<int>(j)) {
            return "the skin lists a joint before its parent";
        }
        SkinnedBody::Joint joint;
        joint.name = model.nodes[node].name;
        joint.parent = parent;
        const auto parent_node = parent >= 0 ? static_cast<size_t>(skin.joints[static_cast<size_t>(parent)]) : 0;
        // The rest pose is relative to the parent joint. With a hip joint at height 1, a plain
        // node 0.5 above it and a joint 0.25 above that, the last joint's rest is 0.75 up from the
        // hip. A joint without a parent joint takes its global transform, so plain nodes above it
        // still count.
        joint.rest = parent >= 0 ? globals[parent_node].affine_inverse() * globals[node] : globals[node];
        const glm::mat4 rest = joint.rest.matrix();
        // Undoing a parent with zero scale divides by zero; the infinities or NaNs show up in the
        // matrix and are stopped here, before the joint is stored.
        if (!std::all_of(glm::value_ptr(rest), glm::value_ptr(rest) + 16, [](float v) { return std::isfinite(v); })) {
            return "joint " + joint.name + " hangs from a joint that cannot be undone (a zero scale)";
        }
        joint.inverse_bind = inverse_binds[j];
        body.joints.push_back(std::move(joint));
    }
    return "";
}

// Takes the one skinned mesh of the file. The skeleton has to be read before the surfaces, because
// read_surface checks the vertices' joint numbers against the joint count.
std::string read_body(const tinygltf::Model& model, SkinnedBody& body) {
    if (model.nodes.size() > SkinnedBody::MAX_NODES) {
        return "more than " + std::to_string(SkinnedBody::MAX_NODES) + " nodes";
    }
    if (model.skins.size() != 1) {
        return "not one skin but " + std::to_string(model.skins.size());
    }
    const tinygltf::Node* skinned = nullptr;
    for (const tinygltf::Node& node : model.nodes) {
        // Only a node with both a mesh and a skin counts; plain mesh nodes beside it are ignored.
        if (node.mesh >= 0 && node.skin >= 0) {
            if (skinned != nullptr) {
                return "more than one skinned mesh";
            }
            skinned = &node;
        }
    }
    // The file has exactly one skin, so 0 is the only valid index. The mesh index is known to be 0
    // or more from the loop, which leaves the upper bound to test.
    if (skinned == nullptr || skinned->skin != 0 || static_cast<size_t>(skinned->mesh) >= model.meshes.size()) {
        return "no skinned mesh";
    }
    body.name = skinned->name;
    std::string error = read_skeleton(model, model.skins[0], body);
    if (!error.empty()) {
        return error;
    }
    const tinygltf::Mesh& mesh = model.meshes[static_cast<size_t>(skinned->mesh)];
    if (mesh.primitives.empty() || mesh.primitives.size() > SkinnedBody::MAX_SURFACES) {
        return "a mesh of " + std::to_string(mesh.primitives.size()) + " surfaces (1 to " +
               std::to_string(SkinnedBody::MAX_SURFACES) + ")";
    }
    body.mesh = std::make_shared<Mesh>();
    body.mesh->resource_name = mesh.name;
    std::vector<std::shared_ptr<Material>> materials(model.materials.size());
    size_t vertices = 0;
    for (const tinygltf::Primitive& p : mesh.primitives) {
        error = read_surface(model, p, body.joints.size(), materials, *body.mesh);
        if (!error.empty()) {
            return error;
        }
        // The surface just added is the last one. The total is checked after each surface, so
        // reading stops at the first one that exceeds the limit for the whole body.
        vertices += body.mesh->surface(body.mesh->surface_count() - 1).arrays.vertex_count();
        if (vertices > SkinnedBody::MAX_BODY_VERTICES) {
            return "more than " + std::to_string(SkinnedBody::MAX_BODY_VERTICES) + " vertices in all its surfaces";
        }
    }
    body.skin = std::make_shared<Skin>();
    // One bind per joint in joint order: the number in a vertex, the bind and the bone that
    // instantiate adds all share one index.
    for (size_t j = 0; j < body.joints.size(); ++j) {
        body.skin->binds.push_back({static_cast<int>(j), body.joints[j].inverse_bind});
    }
    return "";
}

// Every node holding a mesh without a skin, each with its own placement in the file.
std::string read_static(const tinygltf::Model& model, StaticModel& out) {
    if (model.nodes.size() > SkinnedBody::MAX_NODES) {
        return "more than " + std::to_string(SkinnedBody::MAX_NODES) + " nodes";
    }
    std::vector<int> parents;
    std::vector<Transform3D> globals;
    std::string error = node_globals(model, parents, globals);
    if (!error.empty()) {
        return error;
    }
    // One list for the whole file, so parts that use the same file material share one material
    // object.
    std::vector<std::shared_ptr<Material>> materials(model.materials.size());
    size_t vertices = 0;
    size_t surfaces = 0;
    for (size_t i = 0; i < model.nodes.size(); ++i) {
        const tinygltf::Node& node = model.nodes[i];
        if (node.mesh < 0) {
            continue;
        }
        if (node.skin >= 0 || static_cast<size_t>(node.mesh) >= model.meshes.size()) {
            return "a mesh node is skinned or names a mesh the file lacks";
        }
        const tinygltf::Mesh& source = model.meshes[static_cast<size_t>(node.mesh)];
        // Surfaces are counted per node, not per mesh: a mesh of 2 surfaces placed by 3 nodes is
        // read three times and counts as 6. The vertex total below grows in the same way.
        surfaces += source.primitives.size();
        if (source.primitives.empty() || surfaces > SkinnedBody::MAX_SURFACES) {
            return "a mesh without surfaces, or more than " + std::to_string(SkinnedBody::MAX_SURFACES) + " in all";
        }
        auto mesh = std::make_shared<Mesh>();
        mesh->resource_name = source.name;
        for (const tinygltf::Primitive& p : source.primitives) {
            // No joints and skinned false: weights and joints in the file are not read.
            error = read_surface(model, p, 0, materials, *mesh, false);
            if (!error.empty()) {
                return error;
            }
            vertices += mesh->surface(mesh->surface_count() - 1).arrays.vertex_count();
            if (vertices > SkinnedBody::MAX_BODY_VERTICES) {
                return "more than " + std::to_string(SkinnedBody::MAX_BODY_VERTICES) + " vertices in all its surfaces";
            }
        }
        // The global transform carries the placement of all ancestors, so the parts form a flat
        // list without the file's hierarchy.
        out.parts.push_back({node.name, std::move(mesh), globals[i]});
    }
    return out.parts.empty() ? "no mesh" : "";
}

// The file parsed by tinygltf after the container check, then read by read(model) -> error.
template <typename Read> std::string parse(std::span<const uint8_t> glb, Read read) {
    // Checked before tinygltf sees the bytes, and left empty on success, so error can take the
    // parser's message below.
    std::string error = check_container(glb);
    if (!error.empty()) {
        return error;
    }
    tinygltf::Model model;
    std::string warning;
    // The block also encloses read(model), so an exception thrown while the body or model is being
    // built, such as a failed allocation, comes back as an error string too.
    try {
        tinygltf::TinyGLTF reader;
        reader.SetImageLoader(skip_image, nullptr);
        if (!reader.LoadBinaryFromMemory(&model, &error, &warning, glb.data(), static_cast<unsigned>(glb.size()))) {
            return error.empty() ? "not readable as glTF" : error;
        }
        // The model lives only in this function, so read must copy out whatever it wants to keep.
        return read(model);
    } catch (const std::exception& e) {
        return std::string("not readable as glTF: ") + e.what();
    }
}

// The file's bytes, read by read(bytes) -> error; errors start with the path.
template <typename Read> std::string load(const std::filesystem::path& path, Read read) {
    std::string bytes;
    if (!read_file(path, bytes, SkinnedBody::MAX_FILE_BYTES)) {
        return path.string() + ": missing, unreadable or larger than " + std::to_string(SkinnedBody::MAX_FILE_BYTES) +
               " bytes";
    }
    // The span borrows from bytes, which stays alive until read has returned.
    const std::string error = read({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    return error.empty() ? "" : path.string() + ": " + error;
}

} // namespace

// Searches in order, so the first of several joints with the same name wins; -1 means that none
// has it.
int SkinnedBody::find_joint(std::string_view joint_name) const {
    for (size_t j = 0; j < joints.size(); ++j) {
        if (joints[j].name == joint_name) {
            return static_cast<int>(j);
        }
    }
    return -1;
}

// Builds a root node, a skeleton under it and the mesh instance under the skeleton. Each call adds
// its own skeleton and bones, while the mesh and skin are shared by all instances, so a change to
// either shows in each of them.
Node3D* SkinnedBody::instantiate(Node& parent) const {
    auto* root = parent.add_new<Node3D>(name);
    auto* skeleton = root->add_new<Skeleton3D>("Skeleton3D");
    for (const Joint& j : joints) {
        // Added in list order, so that bone numbers match the joint numbers held by the skin's
        // binds and by later joints' parents.
        skeleton->add_bone(j.name, j.parent, j.rest);
    }
    auto* body = skeleton->add_new<MeshInstance3D>(name);
    body->mesh = mesh;
    body->skin = skin;
    body->skeleton = skeleton;
    return root;
}

std::string read_skinned_body(std::span<const uint8_t> glb, SkinnedBody& out) {
    return parse(glb, [&out](const tinygltf::Model& model) {
        // Read into a local body, so out keeps its old content when an error is returned and is
        // replaced as a whole on success.
        SkinnedBody body;
        std::string error = read_body(model, body);
        if (error.empty()) {
            out = std::move(body);
        }
        return error;
    });
}

std::string load_skinned_body(const std::filesystem::path& path, SkinnedBody& out) {
    return load(path, [&out](std::span<const uint8_t> glb) { return read_skinned_body(glb, out); });
}

// Adds one mesh instance per part directly under a new root. The meshes are shared with this model
// and with its other instances.
Node3D* StaticModel::instantiate(Node& parent, const std::string& root_name) const {
    auto* root = parent.add_new<Node3D>(root_name);
    for (const Part& part : parts) {
        // A part takes its name from the file's node, which may have none; such a part is called
        // Mesh.
        auto* node = root->add_new<MeshInstance3D>(part.name.empty() ? std::string("Mesh") : part.name);
        node->mesh = part.mesh;
        // The part's transform is its global one in the file, so under the root it keeps the
        // file's layout, and moving the root moves the whole model.
        node->set_transform(part.transform);
    }
    return root;
}

std::string read_static_model(std::span<const uint8_t> glb, StaticModel& out) {
    return parse(glb, [&out](const tinygltf::Model& model) {
        // As with a skinned body, out is replaced only once every part has been read.
        StaticModel read;
        std::string error = read_static(model, read);
        if (error.empty()) {
            out = std::move(read);
        }
        return error;
    });
}

std::string load_static_model(const std::filesystem::path& path, StaticModel& out) {
    return load(path, [&out](std::span<const uint8_t> glb) { return read_static_model(glb, out); });
}

} // namespace engine
