// QNV53BuildingLOD — complete-structure level of detail: a building's visible meshes kept in a cache file and
// drawn as one coloured silhouette of boxes; near the player the meshes come back from the file a few per
// frame within the shared restore budget, and appear all at once.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/core/task.h"
#include "engine/scene3d/mesh.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/node3d.h"

namespace engine {
class Material;
class PackedScene;
} // namespace engine
class QNWorld;

class QNV53BuildingLOD : public engine::Node {
    BEHAVIOUR_CLASS(QNV53BuildingLOD, engine::Node)

    static constexpr const char* NAME = "V53CompleteLOD";
    static constexpr const char* STORED = "StoredVisuals";
    static constexpr const char* STORED_DETAIL = "Detail";
    static constexpr const char* RESTORED_DETAIL = "V54Detail";
    static constexpr const char* SILHOUETTE = "V53CompleteSilhouette";
    static constexpr const char* LABEL = "Optimizing scenery…";
    // Markers.
    static constexpr const char* ACTIVITY_SHELL = "v56_activity_shell";
    static constexpr const char* MESH_COUNT = "v31_lod_mesh_count";
    static constexpr const char* BOUNDS = "v31_lod_bounds";
    static constexpr const char* NEAR = "v31_lod_near";
    static constexpr const char* RESIDENT = "v53_resident_visuals";

    static constexpr double CHECK_PERIOD = 0.25;
    // Near mode starts below the profile's limit and ends above it plus the margin; the silhouette is drawn
    // below its own limit.
    static constexpr double NEAR_LIMITS[4] = {20.0, 28.0, 38.0, 50.0};
    static constexpr double NEAR_MARGIN = 8.0;
    static constexpr double SILHOUETTE_LIMITS[4] = {135.0, 165.0, 200.0, 240.0};
    // Parts smaller than this across, or thinner than THINNEST on the ground, add nothing to the silhouette.
    static constexpr float SMALLEST_PART = 2.5f;
    static constexpr float THINNEST = 0.04f;
    static constexpr float PART_SIDE = 0.025f;
    static constexpr float WHOLE_SIDE = 0.05f;

    // Builds the silhouette and the stored file; true when done (also with nothing to do or a failed file),
    // false when the ticket died.
    engine::Task<bool> setup(QNWorld& world_root, engine::Node3D& building_root, int64_t ticket = 0);
    // The near/far decision.
    void refresh();
    // The player's distance to the bounds in the building's space (0 inside); infinite without a player.
    double distance() const;

    engine::NodeRef<QNWorld> world;
    engine::NodeRef<engine::Node3D> building;
    std::vector<engine::NodeRef<engine::MeshInstance3D>> restored;
    std::filesystem::path path;
    int detail_count = 0;
    // The stored scene once read, as one copy whose children are taken in order.
    std::unique_ptr<engine::Node> loaded;
    bool pending = false;
    std::vector<engine::NodeRef<engine::Node>> protected_nodes;
    engine::NodeRef<engine::MeshInstance3D> silhouette;
    engine::AABB bounds;
    double check_clock = 0.0;
    bool near = false;
    int cursor = 0;
    // The materials the file refers to, kept while it lives.
    std::vector<std::shared_ptr<engine::Material>> materials;

protected:
    void _process(double delta) override;
    void _exit_tree() override;

private:
    std::vector<engine::MeshInstance3D*> collect_details() const;
    bool left_out(const engine::Node& node) const;
    // Takes a read scene as the loaded one when it holds this building's stored details.
    bool take_scene(const engine::PackedScene& scene);
    void restore_some();
    void drop_restored();
    void mark_building();
};

namespace QNV53Silhouette {
// Appends a closed box (24 corners, face normals) to the arrays, each corner in the colour when given.
void append_box(engine::MeshArrays& arrays, const glm::vec3& centre, const glm::vec3& size, const engine::Color* color);
} // namespace QNV53Silhouette
