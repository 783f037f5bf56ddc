// The table of shared materials; read from the loading worker as well as the main thread.
#include "engine/packed/shared_materials.h"

#include <mutex>
#include <unordered_map>

#include "engine/scene3d/material.h"

namespace engine::shared_materials {

namespace {

struct Table {
    std::mutex mutex;
    std::unordered_map<uint64_t, std::weak_ptr<Material>> entries;
    size_t prune_at = 256;
};

Table& table() {
    static Table t;
    return t;
}

} // namespace

uint64_t share(const std::shared_ptr<Material>& material) {
    Table& t = table();
    const std::lock_guard lock(t.mutex);
    // Materials of earlier zones are gone by now; drop their entries as the table grows.
    if (t.entries.size() >= t.prune_at) {
        std::erase_if(t.entries, [](const auto& entry) { return entry.second.expired(); });
        t.prune_at = std::max<size_t>(256, t.entries.size() * 2);
    }
    t.entries[material->id()] = material;
    return material->id();
}

std::shared_ptr<Material> find(uint64_t id) {
    Table& t = table();
    const std::lock_guard lock(t.mutex);
    const auto it = t.entries.find(id);
    return it == t.entries.end() ? nullptr : it->second.lock();
}

} // namespace engine::shared_materials
