// The retained draw list of a renderer: every static mesh node of the scene it draws keeps a place in the
// instance buffer of each (mesh surface, material) batch it belongs to, from frame to frame. A frame reads
// only what may have changed: nodes whose transform moved on, whose mesh, material, visibility, layers,
// shadow casting, culling margin or visibility range differ from what it holds, and, when the view moved,
// the nodes of the grid cells the view or the shadow's reach touches (or touched). Within a batch's buffer
// the records are kept in four runs: drawn only by the main pass, by both passes, only into the shadow map,
// and not drawn; so the shadow pass draws from the main batches' buffers. Skinned nodes, multi-meshes,
// labels and transparent surfaces change every frame anyway and are listed anew each time.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/scene3d/geometry_instance_3d.h"
#include "engine/scene3d/render_list.h"
#include "engine/scene3d/render_scene.h"

namespace engine {

class MeshInstance3D;

class DrawCache final : private GeometryObserver {
public:
    DrawCache();
    ~DrawCache();
    DrawCache(const DrawCache&) = delete;
    DrawCache& operator=(const DrawCache&) = delete;

    // This frame's list; its retained batches point into this cache until the next build. A scene other
    // than the last one starts the cache afresh.
    FrameList build(const RenderScene& scene, const Camera3D& camera, glm::vec2 output, const RenderSettings& settings);

private:
    // Runs of a batch's buffer, in order.
    enum Run : uint8_t { MAIN_ONLY, BOTH, SHADOW_ONLY, HIDDEN, RUNS };
    struct RetainedBatch;
    struct Slot {
        RetainedBatch* batch = nullptr;
        uint32_t position = 0;
    };
    struct Surface {
        const Material* material = nullptr;
        bool transparent = false;
        uint32_t main_slot = NO_SLOT;   // in the (mesh, surface, material) batch
        uint32_t shadow_slot = NO_SLOT; // in the double-sided shadow batch when the node's sidedness differs
    };
    struct Entry;
    struct Cell {
        AABB bounds;
        bool has_bounds = false;
        bool relevant = false; // the view or the shadow's reach touched it at the last look
        std::vector<uint32_t> members;
    };
    struct ViewKey {
        glm::mat4 view_projection{0.0f};
        glm::vec3 eye{0.0f};
        uint32_t cull_mask = 0;
        bool sun_shadows = false;
        float reach = 0.0f;
        bool operator==(const ViewKey&) const = default;
    };
    struct MaterialState {
        std::shared_ptr<Material> material;
        bool transparent = false;
        CullMode cull = CullMode::Back;
        int users = 0;
    };
    static constexpr uint32_t NO_SLOT = ~0u;
    static constexpr uint32_t NO_CELL = ~0u;

    void geometry_joined(GeometryInstance3D& node) override;
    void geometry_left(GeometryInstance3D& node) override;
    void scene_gone() override;
    void reset();
    void remove_entry(uint32_t index);

    struct Frame;
    // What the node holds against the entry; true when the entry had to follow.
    bool poll(uint32_t index);
    void restructure(Entry& e);
    void release_surfaces(Entry& e);
    void refresh_bounds(uint32_t index);
    void evaluate(Entry& e, const Frame& frame);
    void write_record(uint32_t slot, const Entry& e);
    void place(uint32_t slot, Run run, const Entry& e, bool rewrite);
    uint32_t add_slot(RetainedBatch& batch);
    void remove_slot(uint32_t slot);
    void swap_records(RetainedBatch& b, uint32_t i, uint32_t j);
    RetainedBatch& batch_for(const Mesh* mesh, size_t surface, const Material* material, bool shadow_only);
    void grid_remove(uint32_t index);
    void look_over_cells(const Frame& frame);
    void poll_materials();
    void use_material(const std::shared_ptr<Material>& m);
    void drop_material(const Material* m);

    const RenderScene* scene_ = nullptr;
    std::vector<Entry> entries_;
    std::unordered_map<const GeometryInstance3D*, uint32_t> index_of_;
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_slots_;
    std::vector<std::unique_ptr<RetainedBatch>> batches_; // in the order they are drawn
    // By mesh, surface, material and whether it holds double-sided shadows only.
    std::map<std::tuple<const Mesh*, size_t, const Material*, bool>, RetainedBatch*> batch_index_;
    std::unordered_map<uint64_t, uint32_t> cell_of_key_;
    std::vector<Cell> cells_;
    std::unordered_map<const Material*, MaterialState> materials_;
    ViewKey last_view_;
    bool view_known_ = false;
    int visible_retained_ = 0; // retained entries counted as visible
    uint64_t builds_ = 0;
};

} // namespace engine
