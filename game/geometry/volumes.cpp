// QNVolumes — merged sphere volumes.
#include "game/geometry/volumes.h"

#include <cmath>

#include <glm/geometric.hpp>

namespace QNVolumes {

namespace {

// The unit sphere every volume copies: 20 radial segments, 12 rings.
const engine::MeshArrays& unit_sphere() {
    // Built on the first call and copied out of the temporary mesh, so later volumes only read it.
    // Its diameter is 1, which makes a volume's scale its full extents: a scale of 2 on x gives a
    // body 2 m wide.
    static const engine::MeshArrays arrays = engine::Mesh::sphere(0.5f, 1.0f, 20, 12)->surface(0).arrays;
    return arrays;
}

// Rotation about x: a positive pitch turns +y towards +z, so (0, 1, 0) at a quarter turn becomes
// (0, 0, 1).
glm::vec3 pitched(const glm::vec3& v, float pitch) {
    const float c = std::cos(pitch);
    const float s = std::sin(pitch);
    return {v.x, v.y * c - v.z * s, v.y * s + v.z * c};
}

void append(engine::MeshArrays& out, const Volume& part) {
    const engine::MeshArrays& unit = unit_sphere();
    // Must be read before the vertices below are pushed, since it is the index of this volume's
    // first vertex.
    const auto base = static_cast<uint32_t>(out.positions.size());
    // The floor of 1e-6 keeps a volume flattened to zero on one axis from dividing by zero.
    const glm::vec3 inverse = 1.0f / glm::max(glm::abs(part.scale), glm::vec3(1e-6f));
    for (size_t i = 0; i < unit.positions.size(); ++i) {
        out.positions.push_back(pitched(unit.positions[i] * part.scale, part.pitch) + part.centre);
        const glm::vec3 n = pitched(unit.normals[i] * inverse, part.pitch);
        const float length = glm::length(n);
        out.normals.push_back(length > 0.0f ? n / length : glm::vec3(0.0f, 1.0f, 0.0f));
        out.uvs.push_back(unit.uvs[i]);
    }
    for (const uint32_t index : unit.indices) {
        // The unit indices count from 0, so without the base each later volume would draw the
        // first one's vertices.
        out.indices.push_back(base + index);
    }
}

} // namespace

std::shared_ptr<engine::Mesh> merge(const std::vector<Volume>& parts, std::shared_ptr<engine::Material> material) {
    if (parts.empty()) {
        return nullptr;
    }
    engine::MeshArrays arrays;
    for (const Volume& part : parts) {
        append(arrays, part);
    }
    return engine::Mesh::from_arrays(std::move(arrays), std::move(material));
}

engine::MeshInstance3D* build(engine::Node* parent, const std::string& name, const std::vector<Volume>& parts,
                              std::shared_ptr<engine::Material> material) {
    if (parent == nullptr || parts.empty()) {
        return nullptr;
    }
    auto* node = parent->add_new<engine::MeshInstance3D>(name);
    node->mesh = merge(parts, std::move(material));
    return node;
}

} // namespace QNVolumes
