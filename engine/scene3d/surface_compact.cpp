// Compacting a surface's vertices.
#include "engine/scene3d/surface_compact.h"

#include <limits>

namespace engine {

namespace {

template <typename T> void keep(std::vector<T>& channel, const std::vector<uint32_t>& order) {
    // An absent channel stays absent; indexing into it would read past its end.
    if (channel.empty()) {
        return;
    }
    std::vector<T> kept;
    kept.reserve(order.size());
    for (const uint32_t old : order) {
        kept.push_back(channel[old]);
    }
    channel = std::move(kept);
}

} // namespace

MeshArrays compact_surface(const MeshArrays& arrays) {
    // The check must pass first, because the indices are used below to subscript the vertex
    // tables. Unindexed surfaces come back unchanged.
    if (!arrays.indexed() || !arrays.check().empty()) {
        return arrays;
    }
    constexpr uint32_t UNSEEN = std::numeric_limits<uint32_t>::max();
    std::vector<uint32_t> renumbered(arrays.vertex_count(), UNSEEN);
    std::vector<uint32_t> order;
    MeshArrays result = arrays;
    for (uint32_t& index : result.indices) {
        // New numbers follow first use: indices 5, 2, 4, 4, 2, 0 become 0, 1, 2, 2, 1, 3, with
        // order 5, 2, 4, 0. Vertices never named are left out.
        if (renumbered[index] == UNSEEN) {
            renumbered[index] = static_cast<uint32_t>(order.size());
            order.push_back(index);
        }
        index = renumbered[index];
    }
    // Every per-vertex channel must pass through the same order, or its entries would no longer
    // match the new indices.
    keep(result.positions, order);
    keep(result.normals, order);
    keep(result.uvs, order);
    keep(result.uv2s, order);
    keep(result.colors, order);
    keep(result.joints, order);
    keep(result.weights, order);
    return result;
}

} // namespace engine
