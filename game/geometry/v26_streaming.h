// QNV26Streaming — the era's static scenery kept as one cache file per 32 m render sector: only the sectors
// around the player stay in the zone, the others are read back on the loading worker as the player comes
// near and placed within the shared restore budget (QNV54StreamBudget).
#pragma once

#include <compare>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/core/task.h"
#include "engine/core/variant.h"
#include "engine/scene3d/node3d.h"
#include "game/core/sector_grid.h"

namespace engine {
class Material;
class PackedScene;
} // namespace engine
class QNWorld;

class QNV26Streaming : public engine::Node {
    BEHAVIOUR_CLASS(QNV26Streaming, engine::Node)

    static constexpr const char* NAME = "V26Streaming";
    static constexpr const char* HOLDER = "V58RenderSector";
    static constexpr const char* FOLIAGE = "V58FoliageSector";
    static constexpr const char* LABEL = "Preparing nearby scenery…";
    // Markers: a streamable zone child, a holder whose file failed, a streamed node's range before the profile.
    static constexpr const char* STREAMED = "v26_stream_sector";
    static constexpr const char* CACHE_FAILED = "v58_cache_failed";
    static constexpr const char* BASE_RANGE = "v58_base_range";
    static constexpr const char* DENSITY = "v56_density";

    // Added to both the load and the keep radius.
    static constexpr double MARGIN = 23.0;
    static constexpr double REFRESH_PERIOD = 0.4;
    static constexpr float NEAREST_RANGE = 32.0f;
    static constexpr float FOLIAGE_RANGE = 65.0f;
    static constexpr int REQUESTS_PER_PUMP = 4;
    static constexpr int INSTANCES_PER_SLICE = 256;

    using Sector = sector_grid::Sector;
    struct Stored {
        std::filesystem::path path;
        int meshes = 0;
    };
    struct Request {
        Sector cell;
        std::filesystem::path path;
        bool requested = false;
    };

    static Sector sector_of(const glm::vec3& zone_position);
    static glm::vec3 centre(const Sector& cell);

    // Stores the era's scenery sector by sector; false when the ticket died.
    engine::Task<bool> setup(QNWorld& world_root, int64_t ticket = 0);
    // Recomputes the wanted sectors, drops the others, queues restores.
    void refresh();
    // Advances the restore queue; the shared budget decides how far, pump_us is not read.
    void pump(int pump_us = 0);
    // Puts a stored sector back into the zone; false when the scene is not a stored sector.
    bool restore(const Sector& cell, const engine::PackedScene& scene);
    // The ranges of the holder's geometry for the current profile.
    void apply_ranges(engine::Node& holder);
    // {"total_sectors", "resident_sectors", "total_mesh_nodes", "resident_mesh_nodes", "pending", "profile"}.
    engine::Variant stats() const;

    std::map<Sector, Stored> sectors;
    std::map<Sector, engine::NodeRef<engine::Node3D>> resident;
    std::deque<Request> pending;
    double refresh_clock = 0.0;
    int64_t initial_nodes = 0;
    int64_t loaded_nodes = 0;
    int last_profile = -1;
    engine::NodeRef<QNWorld> world;
    // The materials the files refer to, kept while the files live.
    std::vector<std::shared_ptr<engine::Material>> materials;

protected:
    void _ready() override;
    void _process(double delta) override;
    void _exit_tree() override;

private:
    engine::Node3D* zone() const;
    // Horizontal distance from the sector's centre to the player; infinite without a player.
    double distance(const Sector& cell) const;
    engine::Task<bool> split_foliage(int64_t ticket);
    void split_one(engine::Node3D& zone, engine::Node& source, const std::map<Sector, std::vector<int>>& cells);
    std::map<Sector, std::vector<engine::Node3D*>> streamable_groups() const;
    std::vector<Sector> near_set(const std::vector<Sector>& cells, double radius) const;
    void store_sector(const Sector& cell, const std::vector<engine::Node3D*>& nodes, bool near);
    // One queue entry: true when it is to go back to the queue.
    bool advance(Request& request);
    bool wanted_now(const Sector& cell) const;
    void release_reads();
};
