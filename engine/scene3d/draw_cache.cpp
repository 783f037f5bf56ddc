// The retained draw list: polling the nodes against what the cache holds, the culling grid, the runs of the
// batches' instance buffers, and the frame's list over them with what is listed anew every frame.
#include "engine/scene3d/draw_cache.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>

#include "engine/scene3d/camera_3d.h"
#include "engine/scene3d/label_3d.h"
#include "engine/scene3d/light_3d.h"
#include "engine/scene3d/material.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/multimesh_instance_3d.h"

namespace engine {

namespace {

// Grid cells across x and z; bounds wider than LARGE_EXTENT go into the one cell looked at whenever the view
// moves (a ground, a terrain tile).
constexpr float CELL_SIZE = 32.0f;
constexpr float LARGE_EXTENT = 2.0f * CELL_SIZE;
constexpr uint32_t LARGE_CELL = 0;

struct Frustum {
    std::array<glm::vec4, 6> planes; // inside where dot(plane.xyz, p) + plane.w >= 0

    explicit Frustum(const glm::mat4& m) {
        const glm::mat4 t = glm::transpose(m);
        // Transposing makes t[0] to t[3] the rows of the matrix. A point is inside when x, y and z
        // all lie between -w and w in clip space, and each of those six limits becomes one plane,
        // such as t[3] + t[0] for the left edge.
        planes = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
        for (auto& p : planes) {
            // Unit normals make the plane test a distance in world units, which the radius
            // comparisons below rely on.
            p /= glm::length(glm::vec3(p));
        }
    }
    bool intersects(const AABB& box) const {
        const glm::vec3 c = box.center();
        const glm::vec3 h = box.size * 0.5f;
        for (const auto& p : planes) {
            // r is how far the box reaches along the normal. With half extents (1, 2, 3) and
            // normal (0, 1, 0) it is 2, so a centre 2.5 behind the plane is out and one 1.5 behind
            // is kept. A box near a corner of the frustum can pass without being visible, which
            // costs a draw but loses nothing.
            const float r = glm::dot(h, glm::abs(glm::vec3(p)));
            if (glm::dot(glm::vec3(p), c) + p.w < -r) {
                return false;
            }
        }
        return true;
    }
    bool intersects_sphere(const glm::vec3& c, float r) const {
        for (const auto& p : planes) {
            if (glm::dot(glm::vec3(p), c) + p.w < -r) {
                return false;
            }
        }
        return true;
    }
};

float distance_to_box(const glm::vec3& p, const AABB& box) {
    // On each axis this takes the gap to the nearer face, or zero between the faces. For a box
    // from 0 to 10 on every axis and the point (13, 5, -4) the gaps are (3, 0, 4) and the distance
    // is 5; inside the box it is 0.
    return glm::length(glm::max(glm::max(box.position - p, p - box.end()), glm::vec3(0.0f)));
}

struct BatchKey {
    const Mesh* mesh;
    size_t surface;
    const void* material; // or the cull mode for shadow batches
    bool operator==(const BatchKey&) const = default;
};
struct BatchKeyHash {
    size_t operator()(const BatchKey& k) const {
        size_t h = std::hash<const void*>()(k.mesh);
        h = h * 31 + k.surface;
        return h * 31 + std::hash<const void*>()(k.material);
    }
};

// The batches of the nodes listed anew each frame.
class Batcher {
public:
    explicit Batcher(std::vector<Batch>& out) : out_(out) {}
    // Finds or makes the batch of the key. key_material only separates batches, while material is
    // what the batch is drawn with. The reference points into out_, so it holds only until the
    // next call that adds a batch.
    Batch& at(const Mesh* mesh, size_t surface, const void* key_material, const Material* material) {
        const BatchKey key{mesh, surface, key_material};
        const auto [it, added] = index_.emplace(key, out_.size());
        if (added) {
            out_.push_back({mesh, surface, material, false, {}, 0.0f});
        }
        return out_[it->second];
    }

private:
    std::vector<Batch>& out_;
    std::unordered_map<BatchKey, size_t, BatchKeyHash> index_;
};

bool casts_shadow(const GeometryInstance3D& g) {
    return g.cast_shadow != ShadowCasting::Off;
}

// Ids come from one counter for every cache in the process and start at 1, so a new batch does not
// share an id with an earlier one, even if it lands at the same address.
uint64_t next_buffer_id() {
    static std::atomic<uint64_t> next{1};
    return next++;
}

} // namespace

// One instance buffer for a mesh surface and a material, its records kept in runs in the order
// MAIN_ONLY, BOTH, SHADOW_ONLY, HIDDEN. This lets each pass draw one contiguous range: with ends
// of {3, 5, 9, 12} the main pass draws positions 0 to 4, the shadow pass 3 to 8, and 9 to 11 are
// not drawn.
struct DrawCache::RetainedBatch {
    std::shared_ptr<Mesh> mesh; // kept alive while the batch points at it
    size_t surface = 0;
    const Material* material = nullptr;
    bool shadow_only = false; // the double-sided shadows of nodes whose material culls back faces
    InstanceBuffer buffer;
    std::vector<uint32_t> owners;      // the slot at each position
    std::array<uint32_t, RUNS> ends{}; // where each run ends
    std::vector<uint32_t> written;     // positions written this frame
    // Empty runs are skipped, as their end equals the one before. The position must be below
    // ends[HIDDEN], the record count, or the loop runs off the array.
    Run run_at(uint32_t position) const {
        Run r = MAIN_ONLY;
        while (position >= ends[r]) {
            r = static_cast<Run>(r + 1);
        }
        return r;
    }
};

// What the cache knows of one node. Much of it is a copy of the node's state at the last poll, so
// that a change shows up as a difference between the two.
struct DrawCache::Entry {
    GeometryInstance3D* node = nullptr;
    MeshInstance3D* mesh_node = nullptr;
    bool fresh = true;     // to be read whole at the next build
    bool retained = false; // a plain mesh node whose opaque surfaces keep their slots
    bool has_transparent = false;
    // What the node held at the last look.
    std::shared_ptr<Mesh> mesh;
    uint64_t mesh_revision = 0;
    std::shared_ptr<Material> override_material;
    uint64_t surface_overrides = 0;
    uint64_t transform_revision = 0;
    uint32_t layers = 0;
    ShadowCasting cast = ShadowCasting::On;
    float margin = 0.0f;
    std::array<float, 4> range{};
    VisibilityRangeFade fade_mode = VisibilityRangeFade::Disabled;
    bool visible = false;
    std::vector<Surface> surfaces;
    glm::mat4 model{1.0f};
    AABB box;
    float radius = 0.0f;
    bool model_dirty = false;
    // What the last evaluation made of it.
    bool main = false;
    bool shadow = false;
    bool counted = false; // among the visible objects
    float fade = 1.0f;
    uint32_t cell = NO_CELL;
    uint32_t cell_position = 0;
    uint64_t evaluated = 0; // the build that last evaluated it
};

struct DrawCache::Frame {
    Frustum frustum;
    glm::vec3 eye;
    uint32_t cull_mask;
    bool sun_shadows;
    float reach;
};

DrawCache::DrawCache() = default;

DrawCache::~DrawCache() {
    reset();
}

void DrawCache::reset() {
    // The scene must stop calling this cache before the pointer to it is forgotten; scene_gone
    // itself does not call the scene back.
    if (scene_ != nullptr) {
        scene_->stop_observing(this);
    }
    scene_gone();
}

void DrawCache::scene_gone() {
    scene_ = nullptr;
    entries_.clear();
    index_of_.clear();
    slots_.clear();
    free_slots_.clear();
    batches_.clear();
    batch_index_.clear();
    cell_of_key_.clear();
    cells_.clear();
    materials_.clear();
    view_known_ = false;
    visible_retained_ = 0;
}

// Only notes the node. The entry starts fresh, so the next build's poll reads it whole.
void DrawCache::geometry_joined(GeometryInstance3D& node) {
    index_of_[&node] = static_cast<uint32_t>(entries_.size());
    entries_.emplace_back();
    entries_.back().node = &node;
}

void DrawCache::geometry_left(GeometryInstance3D& node) {
    const auto it = index_of_.find(&node);
    if (it != index_of_.end()) {
        remove_entry(it->second);
    }
}

// Releases what the entry holds in the batches and the grid before its place is reused. The last
// entry then fills the hole, and since entries are named by number, both index_of_ and its grid
// cell must learn the new index.
void DrawCache::remove_entry(uint32_t index) {
    Entry& e = entries_[index];
    release_surfaces(e);
    grid_remove(index);
    index_of_.erase(e.node);
    const uint32_t last = static_cast<uint32_t>(entries_.size() - 1);
    if (index != last) {
        entries_[index] = std::move(entries_[last]);
        Entry& moved = entries_[index];
        index_of_[moved.node] = index;
        if (moved.cell != NO_CELL) {
            cells_[moved.cell].members[moved.cell_position] = index;
        }
    }
    entries_.pop_back();
}

void DrawCache::use_material(const std::shared_ptr<Material>& m) {
    if (!m) {
        return;
    }
    // Counted once per surface that uses the material. The state owns a reference, so the address
    // that serves as key cannot pass to another material while it is in the map.
    MaterialState& s = materials_[m.get()];
    if (s.users++ == 0) {
        s.material = m;
        s.transparent = m->is_transparent();
        s.cull = m->cull();
    }
}

void DrawCache::drop_material(const Material* m) {
    const auto it = materials_.find(m);
    if (it != materials_.end() && --it->second.users <= 0) {
        materials_.erase(it);
    }
}

// A material that turned transparent or changed its culling moves its nodes' surfaces to other batches.
void DrawCache::poll_materials() {
    std::vector<const Material*> changed;
    for (auto& [key, s] : materials_) {
        const bool transparent = s.material->is_transparent();
        const CullMode cull = s.material->cull();
        if (transparent != s.transparent || cull != s.cull) {
            s.transparent = transparent;
            s.cull = cull;
            changed.push_back(key);
        }
    }
    if (changed.empty()) {
        return;
    }
    for (Entry& e : entries_) {
        for (const Surface& s : e.surfaces) {
            if (std::find(changed.begin(), changed.end(), s.material) != changed.end()) {
                e.fresh = true;
                break;
            }
        }
    }
}

DrawCache::RetainedBatch& DrawCache::batch_for(const Mesh* mesh, size_t surface, const Material* material,
                                               bool shadow_only) {
    // The key holds the raw mesh address, so the caller must set the batch's mesh before
    // remove_slot can run: that keeps the address from being reused and lets remove_slot rebuild
    // the key.
    RetainedBatch*& found = batch_index_[{mesh, surface, material, shadow_only}];
    if (found == nullptr) {
        auto b = std::make_unique<RetainedBatch>();
        b->surface = surface;
        b->material = material;
        b->shadow_only = shadow_only;
        b->buffer.id = next_buffer_id();
        found = b.get();
        batches_.push_back(std::move(b));
    }
    return *found;
}

// A slot id stays with its surface while the record behind it moves about. The new record goes to
// the very end, in HIDDEN, so the other runs and the drawn range do not change.
uint32_t DrawCache::add_slot(RetainedBatch& batch) {
    uint32_t id = 0;
    if (!free_slots_.empty()) {
        id = free_slots_.back();
        free_slots_.pop_back();
    } else {
        id = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    const auto position = static_cast<uint32_t>(batch.owners.size());
    slots_[id] = {&batch, position};
    batch.owners.push_back(id);
    batch.buffer.records.emplace_back();
    batch.ends[HIDDEN] = position + 1;
    return id;
}

// Swaps two records and keeps owners and slots_ pointing at each other. Both positions are noted
// as written, because their contents changed even if neither node did.
void DrawCache::swap_records(RetainedBatch& b, uint32_t i, uint32_t j) {
    if (i == j) {
        return;
    }
    std::swap(b.buffer.records[i], b.buffer.records[j]);
    std::swap(b.owners[i], b.owners[j]);
    slots_[b.owners[i]].position = i;
    slots_[b.owners[j]].position = j;
    b.written.push_back(i);
    b.written.push_back(j);
}

// Moves the slot run by run, each step a swap with the record at the run's edge.
void DrawCache::place(uint32_t slot, Run run, const Entry& e, bool rewrite) {
    RetainedBatch& b = *slots_[slot].batch;
    const Run from = b.run_at(slots_[slot].position);
    for (Run r = from; r < run; r = static_cast<Run>(r + 1)) {
        // Swapping with the last record of run r and then lowering its end leaves the slot first
        // in the next run. With ends {2, 3, 5, 6}, moving position 0 to HIDDEN goes to 1, then 2,
        // then 4, and the ends become {1, 2, 4, 6}.
        swap_records(b, slots_[slot].position, b.ends[r] - 1);
        --b.ends[r];
    }
    for (Run r = from; r > run; r = static_cast<Run>(r - 1)) {
        // The other way, the slot swaps with the first record of its run, and raising the end
        // before it makes it the last record of the previous run.
        swap_records(b, slots_[slot].position, b.ends[r - 1]);
        ++b.ends[r - 1];
    }
    // Records in HIDDEN are left stale, so one that leaves it is written whatever rewrite says.
    if (run != HIDDEN && (rewrite || from == HIDDEN)) {
        write_record(slot, e);
    }
}

void DrawCache::write_record(uint32_t slot, const Entry& e) {
    RetainedBatch& b = *slots_[slot].batch;
    const uint32_t at = slots_[slot].position;
    b.buffer.records[at] = {e.model, glm::vec4(1.0f), glm::vec4(0.0f), e.fade};
    b.written.push_back(at);
}

void DrawCache::remove_slot(uint32_t slot) {
    static const Entry none;
    RetainedBatch& b = *slots_[slot].batch;
    place(slot, HIDDEN, none, false);
    // Only the last record can be popped, so the slot first moves to the end of HIDDEN. The place
    // call above got it into that run, so the swap does not disturb the others.
    swap_records(b, slots_[slot].position, static_cast<uint32_t>(b.owners.size() - 1));
    b.owners.pop_back();
    b.buffer.records.pop_back();
    b.ends[HIDDEN] = static_cast<uint32_t>(b.owners.size());
    slots_[slot] = {};
    free_slots_.push_back(slot);
    if (b.owners.empty()) {
        // The key is built from the batch, so the index entry goes first; the batch is destroyed
        // by the erase after it, and b must not be used from there on.
        batch_index_.erase({b.mesh.get(), b.surface, b.material, b.shadow_only});
        const auto it = std::find_if(batches_.begin(), batches_.end(), [&](const auto& p) { return p.get() == &b; });
        batches_.erase(it);
    }
}

// Undoes restructure. The count is taken back here too, so that visible_retained_ stays equal to
// the number of entries with counted set and the next evaluate starts from a clear state.
void DrawCache::release_surfaces(Entry& e) {
    for (const Surface& s : e.surfaces) {
        if (s.main_slot != NO_SLOT) {
            remove_slot(s.main_slot);
        }
        if (s.shadow_slot != NO_SLOT) {
            remove_slot(s.shadow_slot);
        }
        drop_material(s.material);
    }
    e.surfaces.clear();
    if (e.counted) {
        --visible_retained_;
    }
    e.counted = e.main = e.shadow = false;
    e.has_transparent = false;
}

// Reads the node whole: its kind, mesh, materials and everything culling looks at.
void DrawCache::restructure(Entry& e) {
    // Releasing first returns the slots and material users of the previous look, whose ids would
    // otherwise be lost when the surfaces are filled in again.
    release_surfaces(e);
    e.fresh = false;
    GeometryInstance3D* g = e.node;
    e.mesh_node = g->geometry_kind() == GeometryKind::Mesh ? static_cast<MeshInstance3D*>(g) : nullptr;
    e.retained = e.mesh_node != nullptr && !e.mesh_node->is_skinned();
    if (!e.retained) {
        e.mesh.reset();
        e.override_material.reset();
        return;
    }
    MeshInstance3D& m = *e.mesh_node;
    e.mesh = m.mesh;
    e.mesh_revision = e.mesh ? e.mesh->revision() : 0;
    e.override_material = m.material_override;
    e.surface_overrides = m.surface_override_revision();
    e.cast = m.cast_shadow;
    const size_t count = e.mesh ? e.mesh->surface_count() : 0;
    e.surfaces.resize(count);
    for (size_t s = 0; s < count; ++s) {
        const std::shared_ptr<Material>& material = m.active_material(s);
        Surface& surface = e.surfaces[s];
        use_material(material);
        surface.material = material.get();
        surface.transparent = material && material->is_transparent();
        e.has_transparent = e.has_transparent || surface.transparent;
        // Transparent surfaces get no slot: they must be sorted by depth anew each frame, and they
        // cast no shadow.
        if (surface.transparent) {
            continue;
        }
        RetainedBatch& main = batch_for(e.mesh.get(), s, surface.material, false);
        main.mesh = e.mesh;
        surface.main_slot = add_slot(main);
        // A second, shadow-only batch is needed just when the node asks for double-sided shadows
        // and the material culls. With culling already off, the main batch's own shadow draw is
        // double-sided.
        const bool two_sided_material = material && material->cull() == CullMode::Disabled;
        if (e.cast == ShadowCasting::DoubleSided && !two_sided_material) {
            RetainedBatch& shadow = batch_for(e.mesh.get(), s, surface.material, true);
            shadow.mesh = e.mesh;
            surface.shadow_slot = add_slot(shadow);
        }
    }
}

void DrawCache::refresh_bounds(uint32_t index) {
    Entry& e = entries_[index];
    const GeometryInstance3D& g = *e.node;
    e.transform_revision = g.transform_revision();
    e.margin = g.extra_cull_margin;
    e.model = g.global_transform().matrix();
    e.box = g.global_aabb();
    e.radius = glm::length(e.box.size) * 0.5f;
    // The records hold the old matrix; evaluate sees this flag and rewrites those that are drawn.
    e.model_dirty = true;
    const glm::vec3 c = e.box.center();
    uint32_t cell = LARGE_CELL;
    if (e.box.size.x <= LARGE_EXTENT && e.box.size.z <= LARGE_EXTENT) {
        // floor keeps the cells even across zero, where a cast alone would round -0.2 and 0.2 to
        // the same cell.
        const auto x = static_cast<int32_t>(std::floor(c.x / CELL_SIZE));
        const auto z = static_cast<int32_t>(std::floor(c.z / CELL_SIZE));
        // Going through uint32_t stops the sign of a negative z from spreading over x's half. A
        // centre at x = -5, z = 40 is in cell (-1, 1) and gets the key 0xFFFFFFFF00000001.
        const uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(z);
        // Index 0 must be the large cell, so it is made before any other takes a number.
        if (cells_.empty()) {
            cells_.emplace_back(); // the large cell
        }
        const auto [it, added] = cell_of_key_.emplace(key, static_cast<uint32_t>(cells_.size()));
        if (added) {
            cells_.emplace_back();
        }
        cell = it->second;
    } else if (cells_.empty()) {
        cells_.emplace_back();
    }
    if (cell != e.cell) {
        grid_remove(index);
        e.cell = cell;
        e.cell_position = static_cast<uint32_t>(cells_[cell].members.size());
        cells_[cell].members.push_back(index);
    }
    // The cell's bounds hold every member's bounding sphere, so a cell out of the shadow's reach holds no
    // caster either.
    Cell& home = cells_[cell];
    const AABB sphere{c - glm::vec3(e.radius), glm::vec3(2.0f * e.radius)};
    // Bounds only grow while the cell has members, so they may be larger than needed but not too
    // small. grid_remove drops them when the last member leaves.
    home.bounds = home.has_bounds ? home.bounds.merged(sphere) : sphere;
    home.has_bounds = true;
}

void DrawCache::grid_remove(uint32_t index) {
    Entry& e = entries_[index];
    if (e.cell == NO_CELL) {
        return;
    }
    Cell& cell = cells_[e.cell];
    // The last member fills the gap and its entry is told. When the entry is itself the last, this
    // writes its own position back and changes nothing.
    const uint32_t moved = cell.members.back();
    cell.members[e.cell_position] = moved;
    entries_[moved].cell_position = e.cell_position;
    cell.members.pop_back();
    if (cell.members.empty()) {
        cell.has_bounds = false;
    }
    e.cell = NO_CELL;
}

// Compares the node with its entry and returns whether evaluate has to run. Differences in
// visibility, layers or range are just copied; a moved node also has its bounds read again, and a
// change of mesh, material override or shadow casting restructures it.
bool DrawCache::poll(uint32_t index) {
    Entry& e = entries_[index];
    if (!e.fresh) {
        if (!e.retained) {
            // Listed anew each frame; only a skinned mesh that lost its skin becomes retained.
            if (e.mesh_node == nullptr || e.mesh_node->is_skinned()) {
                return false;
            }
            e.fresh = true;
        } else {
            const MeshInstance3D& m = *e.mesh_node;
            // The entry's own references keep the old mesh and override alive, so a new one cannot
            // have the same address and pass as unchanged.
            const Mesh* mesh = m.mesh.get();
            const bool restructured = mesh != e.mesh.get() ||
                                      (mesh != nullptr && mesh->revision() != e.mesh_revision) ||
                                      m.material_override.get() != e.override_material.get() ||
                                      m.surface_override_revision() != e.surface_overrides || m.cast_shadow != e.cast ||
                                      (mesh != nullptr && mesh->joint_count() > 0 && m.is_skinned());
            e.fresh = restructured;
        }
    }
    const bool fresh = e.fresh;
    if (fresh) {
        restructure(e);
        // A node that turned out to be skinned, or not a mesh node, leaves the grid, since
        // look_over_cells serves retained entries only.
        if (!e.retained) {
            grid_remove(index);
            return false;
        }
    }
    const GeometryInstance3D& g = *e.node;
    bool changed = fresh;
    if (fresh || g.transform_revision() != e.transform_revision || g.extra_cull_margin != e.margin) {
        refresh_bounds(index);
        changed = true;
    }
    const bool visible = g.is_visible_in_tree();
    const std::array<float, 4> range{g.visibility_range_begin, g.visibility_range_begin_margin, g.visibility_range_end,
                                     g.visibility_range_end_margin};
    if (visible != e.visible || g.layers != e.layers || range != e.range ||
        g.visibility_range_fade_mode != e.fade_mode) {
        e.visible = visible;
        e.layers = g.layers;
        e.range = range;
        e.fade_mode = g.visibility_range_fade_mode;
        changed = true;
    }
    return changed;
}

void DrawCache::evaluate(Entry& e, const Frame& f) {
    // A node may be both changed and in a cell that is looked over; the stamp lets it through once
    // per build. This relies on build raising builds_ after the poll and before the first call.
    if (e.evaluated == builds_) {
        return;
    }
    e.evaluated = builds_;
    bool main = false;
    bool shadow = false;
    float fade = e.fade;
    if (e.visible && (e.layers & f.cull_mask) != 0 && !e.surfaces.empty()) {
        const float distance = glm::distance(e.box.center(), f.eye);
        fade = GeometryInstance3D::visibility_range_factor(e.range[0], e.range[1], e.range[2], e.range[3], e.fade_mode,
                                                           distance);
        if (fade > 0.0f) {
            const bool in_view = f.frustum.intersects(e.box);
            // Independent of in_view, as a caster outside the view can throw its shadow into it.
            // The nearest point of the bounding sphere counts: at distance 110 with radius 15 and
            // a reach of 100, the node still casts.
            shadow = f.sun_shadows && e.cast != ShadowCasting::Off && distance - e.radius < f.reach;
            main = in_view && e.cast != ShadowCasting::ShadowsOnly;
        }
    }
    if (main != e.counted) {
        visible_retained_ += main ? 1 : -1;
    }
    const bool rewrite = e.model_dirty || fade != e.fade;
    e.main = main;
    e.shadow = shadow;
    e.counted = main;
    e.fade = fade;
    e.model_dirty = false;
    auto run_of = [](bool drawn, bool cast) {
        return drawn ? (cast ? BOTH : MAIN_ONLY) : (cast ? SHADOW_ONLY : HIDDEN);
    };
    for (const Surface& s : e.surfaces) {
        if (s.main_slot != NO_SLOT) {
            // With a shadow slot of its own, the surface must not cast from the main slot too, or
            // it would be drawn into the shadow map twice.
            place(s.main_slot, run_of(main, shadow && s.shadow_slot == NO_SLOT), e, rewrite);
        }
        if (s.shadow_slot != NO_SLOT) {
            place(s.shadow_slot, run_of(false, shadow), e, rewrite);
        }
    }
    if ((main || shadow) && e.cell != NO_CELL) {
        // Without this mark a node that came in while the view stood still could be skipped by
        // look_over_cells once the view turned away, and would stay in its run.
        cells_[e.cell].relevant = true;
    }
}

void DrawCache::look_over_cells(const Frame& f) {
    for (uint32_t c = 0; c < cells_.size(); ++c) {
        Cell& cell = cells_[c];
        const bool relevant =
            c == LARGE_CELL || (cell.has_bounds && (f.frustum.intersects(cell.bounds) ||
                                                    (f.sun_shadows && distance_to_box(f.eye, cell.bounds) < f.reach)));
        if (!relevant && !cell.relevant) {
            continue; // every member was out at the last look and still is
        }
        // A cell that has just gone out is still looked over this once, which moves its members to
        // HIDDEN; while it stays out, later views skip it.
        cell.relevant = relevant;
        for (const uint32_t i : cell.members) {
            evaluate(entries_[i], f);
        }
    }
}

namespace {

// What the frame lists anew: the per-frame nodes' batches and the counts.
struct Listing {
    FrameList& list;
    const Frustum& frustum;
    const Camera3D& camera;
    float shadow_reach;
    Batcher opaque;
    Batcher shadows;
    std::vector<Batch> transparent;
};

// The per-frame counterpart of poll and evaluate, for nodes that hold no slots, such as labels,
// multi-meshes and skinned meshes. It applies the same kind of tests and appends straight to the
// frame's batches.
void list_node(Listing& l, const GeometryInstance3D* g) {
    FrameList& list = l.list;
    RenderStats& stats = list.stats;
    const glm::vec3 eye = list.camera_position;
    if (!g->is_visible_in_tree() || (g->layers & l.camera.cull_mask) == 0) {
        ++stats.objects_culled;
        return;
    }
    const AABB box = g->global_aabb();
    const float distance = glm::distance(box.center(), eye);
    const float fade = g->visibility_range_factor(distance);
    if (fade <= 0.0f) {
        ++stats.objects_culled;
        return;
    }
    const bool in_view = l.frustum.intersects(box);
    // Shadows may come from outside the view; they are kept within the shadow map's reach.
    const bool shadow =
        list.sun_shadows && casts_shadow(*g) && distance - glm::length(box.size) * 0.5f < l.shadow_reach;
    const bool shadows_only = g->cast_shadow == ShadowCasting::ShadowsOnly;
    const GeometryKind kind = g->geometry_kind();
    if (kind == GeometryKind::Label) {
        const auto* label = static_cast<const Label3D*>(g);
        if (in_view && !label->text.empty()) {
            list.labels.push_back(label);
            ++stats.labels;
            ++stats.objects_visible;
        } else {
            ++stats.objects_culled;
        }
        return;
    }

    const Mesh* mesh = nullptr;
    const MultiMesh* multi = nullptr;
    const auto* mi = kind == GeometryKind::Mesh ? static_cast<const MeshInstance3D*>(g) : nullptr;
    const auto* mmi = kind == GeometryKind::MultiMesh ? static_cast<const MultiMeshInstance3D*>(g) : nullptr;
    if (mi != nullptr) {
        mesh = mi->mesh.get();
    } else if (mmi != nullptr && mmi->multimesh) {
        multi = mmi->multimesh.get();
        mesh = multi->mesh.get();
    }
    if (mesh == nullptr || mesh->surface_count() == 0 || (multi != nullptr && multi->drawn_count() == 0)) {
        ++stats.objects_culled;
        return;
    }
    if (!in_view && !shadow) {
        ++stats.objects_culled;
        return;
    }
    // A node drawn only for its shadow counts as culled, the same way evaluate counts retained
    // ones.
    if (in_view && !shadows_only) {
        ++stats.objects_visible;
    } else {
        ++stats.objects_culled;
    }

    // A skinned node's palette goes into the list once, for its main and its shadow draws.
    const bool skinned = mi != nullptr && mi->is_skinned();
    // Taken before the palette is appended: with 40 matrices in the list and a palette of 22, the
    // offset is 40 and the count 22.
    const int skin_offset = static_cast<int>(list.skin_matrices.size());
    if (skinned) {
        mi->append_skin_palette(list.skin_matrices);
        if (in_view && !shadows_only) {
            ++stats.skinned_instances;
        }
    }
    const int skin_count = static_cast<int>(list.skin_matrices.size()) - skin_offset;
    auto skin_of = [&](Batch& b, size_t surface) {
        if (skinned && mesh->surface(surface).arrays.skinned()) {
            b.skin_offset = skin_offset;
            b.skin_count = skin_count;
        }
    };
    // A skinned surface is a draw of its own: its batch is keyed by the node.
    auto key_of = [&](size_t surface, const void* shared) {
        // The node's address differs from every other node's, so two skinned nodes do not share a
        // batch and each batch has one palette. Surfaces without skin data keep the shared key.
        return skinned && mesh->surface(surface).arrays.skinned() ? static_cast<const void*>(g) : shared;
    };

    const glm::mat4 model = g->global_transform().matrix();
    auto emit = [&](std::vector<InstanceData>& into) {
        if (multi == nullptr) {
            into.push_back({model, glm::vec4(1.0f), glm::vec4(0.0f), fade});
            return;
        }
        const int n = multi->drawn_count();
        for (int i = 0; i < n; ++i) {
            into.push_back({model * multi->instance_transform(i).matrix(), multi->instance_color(i).linear(),
                            multi->instance_custom_data(i), fade});
        }
    };
    for (size_t s = 0; s < mesh->surface_count(); ++s) {
        const Material* mat = (mi != nullptr ? mi->active_material(s) : mmi->active_material(s)).get();
        if (in_view && !shadows_only) {
            if (mat != nullptr && mat->is_transparent()) {
                Batch b{mesh, s, mat, false, {}, 0.0f};
                emit(b.instances);
                skin_of(b, s);
                const glm::vec4 v = list.view * glm::vec4(box.center(), 1.0f);
                // View space looks down negative z, so the negated z is the distance ahead. A
                // multi-mesh gets one depth, from the centre of its whole box.
                b.depth = -v.z;
                l.transparent.push_back(std::move(b));
            } else {
                // Multi-meshes keep a draw of their own, even when they share a mesh with plain nodes.
                const void* key = multi != nullptr ? static_cast<const void*>(multi) : mat;
                Batch& b = l.opaque.at(mesh, s, key_of(s, key), mat);
                emit(b.instances);
                skin_of(b, s);
            }
        }
        if (shadow && (mat == nullptr || !mat->is_transparent())) {
            const bool two_sided =
                g->cast_shadow == ShadowCasting::DoubleSided || (mat != nullptr && mat->cull() == CullMode::Disabled);
            // Shadow batches are keyed by the cull mode in place of the material, so plain nodes
            // with different materials share a draw. 1 and 2 are tags that are only compared and
            // hashed, not dereferenced.
            const void* key = reinterpret_cast<const void*>(static_cast<uintptr_t>(two_sided ? 2 : 1));
            Batch& b = l.shadows.at(mesh, s, key_of(s, key), nullptr);
            b.double_sided_shadow = two_sided;
            emit(b.instances);
            skin_of(b, s);
        }
    }
}

} // namespace

FrameList DrawCache::build(const RenderScene& scene, const Camera3D& camera, glm::vec2 output,
                           const RenderSettings& settings) {
    // A cache serves one scene at a time; another one starts it from nothing. Nodes already in the
    // scene are taken in here, later ones through geometry_joined.
    if (&scene != scene_) {
        reset();
        scene_ = &scene;
        scene.observe(this);
        entries_.reserve(scene.geometry().size());
        index_of_.reserve(scene.geometry().size());
        for (GeometryInstance3D* g : scene.geometry()) {
            geometry_joined(*g);
        }
    }
    FrameList list;
    list.view = camera.view();
    list.projection = camera.projection(output.y > 0.0f ? output.x / output.y : 1.0f);
    list.camera_position = camera.global_position();
    list.environment = scene.environment();
    const Frustum frustum(list.projection * list.view);
    const glm::vec3 eye = list.camera_position;

    for (const Light3D* light : scene.lights()) {
        if (!light->is_visible_in_tree() || light->light_energy <= 0.0f) {
            continue;
        }
        if (const auto* sun = dynamic_cast<const DirectionalLight3D*>(light)) {
            // The first visible sun with energy wins, in the scene's order; further ones are left
            // out.
            if (list.sun == nullptr) {
                list.sun = sun;
            }
        } else if (const auto* omni = dynamic_cast<const OmniLight3D*>(light)) {
            if (omni->distance_fade_at(glm::distance(omni->global_position(), eye)) > 0.0f &&
                frustum.intersects_sphere(omni->global_position(), omni->omni_range)) {
                list.omni_lights.push_back(omni);
            }
        }
    }
    std::sort(list.omni_lights.begin(), list.omni_lights.end(), [&](const OmniLight3D* a, const OmniLight3D* b) {
        return glm::distance(a->global_position(), eye) < glm::distance(b->global_position(), eye);
    });
    // The list was sorted by distance just above, so the cut drops the farthest lights.
    if (list.omni_lights.size() > static_cast<size_t>(Renderer::MAX_OMNI_LIGHTS)) {
        list.omni_lights.resize(Renderer::MAX_OMNI_LIGHTS);
    }
    list.sun_shadows = settings.shadows && list.sun != nullptr && list.sun->shadow_enabled;
    const float shadow_reach = list.sun_shadows ? list.sun->directional_shadow_max_distance : 0.0f;

    Frame frame{frustum, eye, camera.cull_mask, list.sun_shadows, shadow_reach};
    // Everything of the view that evaluate depends on. While it is unchanged, only the nodes that
    // poll reports are evaluated.
    const ViewKey view{list.projection * list.view, eye, camera.cull_mask, list.sun_shadows, shadow_reach};
    const bool view_moved = !view_known_ || !(view == last_view_);
    last_view_ = view;
    view_known_ = true;

    // The nodes: what changed is evaluated again, and with the view moved, whatever it may have reached.
    poll_materials();
    std::vector<uint32_t> changed;
    std::vector<uint32_t> listed; // listed anew, whole or for their transparent surfaces
    int retained = 0;
    // The nodes lie scattered over the heap: what the poll reads of a node a few entries on is asked for early,
    // so that their cache misses overlap.
    constexpr uint32_t AHEAD = 8;
    for (uint32_t i = 0; i < entries_.size(); ++i) {
        if (i + AHEAD < entries_.size()) {
            const Entry& next = entries_[i + AHEAD];
            __builtin_prefetch(next.node);
            __builtin_prefetch(&next.node->layers);
            __builtin_prefetch(&next.node->visibility_range_end);
            if (next.mesh_node != nullptr) {
                __builtin_prefetch(&next.mesh_node->mesh);
            }
        }
        if (poll(i)) {
            changed.push_back(i);
        }
        const Entry& e = entries_[i];
        retained += e.retained ? 1 : 0;
        // A retained node with a transparent surface is handled both ways: its opaque surfaces
        // keep their slots, and its transparent ones are listed below.
        if (!e.retained || e.has_transparent) {
            listed.push_back(i);
        }
    }
    ++builds_;
    for (const uint32_t i : changed) {
        evaluate(entries_[i], frame);
    }
    if (view_moved) {
        look_over_cells(frame);
    }

    std::vector<Batch> per_frame_opaque;
    std::vector<Batch> per_frame_shadows;
    Listing listing{list, frustum, camera, shadow_reach, Batcher(per_frame_opaque), Batcher(per_frame_shadows), {}};
    for (const uint32_t i : listed) {
        const Entry& e = entries_[i];
        if (!e.retained) {
            list_node(listing, e.node);
        } else if (e.has_transparent && e.main) {
            const glm::vec4 v = list.view * glm::vec4(e.box.center(), 1.0f);
            for (size_t s = 0; s < e.surfaces.size(); ++s) {
                if (e.surfaces[s].transparent) {
                    Batch b{e.mesh.get(), s, e.surfaces[s].material, false, {}, -v.z};
                    b.instances.push_back({e.model, glm::vec4(1.0f), glm::vec4(0.0f), e.fade});
                    listing.transparent.push_back(std::move(b));
                }
            }
        }
    }
    RenderStats& stats = list.stats;
    stats.objects_visible += visible_retained_;
    stats.objects_culled += retained - visible_retained_;

    // The retained batches first, in the order they were made, then the ones listed anew.
    for (const auto& owned : batches_) {
        RetainedBatch& b = *owned;
        InstanceBuffer& buffer = b.buffer;
        buffer.drawn = b.ends[SHADOW_ONLY];
        std::sort(b.written.begin(), b.written.end());
        // A record can be swapped several times in a build. With 5 drawn, the sorted positions {2,
        // 4, 7, 7} become {2, 4}: duplicates go here, and lower_bound then cuts the hidden tail.
        b.written.erase(std::unique(b.written.begin(), b.written.end()), b.written.end());
        b.written.erase(std::lower_bound(b.written.begin(), b.written.end(), buffer.drawn), b.written.end());
        if (!b.written.empty()) {
            buffer.written.swap(b.written);
            ++buffer.version;
            stats.instances_uploaded += static_cast<int>(buffer.written.size());
        }
        // After the swap above this holds the positions of an earlier frame, which must not be
        // counted again.
        b.written.clear();
        const Mesh* mesh = b.mesh.get();
        if (!b.shadow_only && b.ends[BOTH] > 0) {
            Batch main{mesh, b.surface, b.material, false, {}, 0.0f};
            main.buffer = &buffer;
            main.count = b.ends[BOTH];
            list.opaque.push_back(std::move(main));
        }
        if (b.ends[SHADOW_ONLY] > b.ends[MAIN_ONLY]) {
            Batch cast{mesh, b.surface, nullptr, false, {}, 0.0f};
            cast.double_sided_shadow =
                b.shadow_only || (b.material != nullptr && b.material->cull() == CullMode::Disabled);
            cast.buffer = &buffer;
            // The range starts at BOTH and overlaps the main draw's there, so one record serves
            // both passes.
            cast.first = b.ends[MAIN_ONLY];
            cast.count = b.ends[SHADOW_ONLY] - b.ends[MAIN_ONLY];
            list.shadow_casters.push_back(std::move(cast));
        }
    }
    for (auto* from : {&per_frame_opaque, &per_frame_shadows}) {
        auto& into = from == &per_frame_opaque ? list.opaque : list.shadow_casters;
        for (Batch& b : *from) {
            stats.instances_uploaded += static_cast<int>(b.instances.size());
            into.push_back(std::move(b));
        }
    }

    // Far to near; draws of the same surface and material that end up next to each other share a call.
    std::stable_sort(listing.transparent.begin(), listing.transparent.end(),
                     [](const Batch& a, const Batch& b) { return a.depth > b.depth; });
    for (Batch& b : listing.transparent) {
        stats.instances_uploaded += static_cast<int>(b.instances.size());
        if (!list.transparent.empty()) {
            Batch& last = list.transparent.back();
            // Only the last batch is tried, which keeps the order far to near: depths 9 and 7 of
            // one surface join, but with another surface at 5, the next one at 3 starts its own
            // batch. Skinned draws stay apart, as a batch has one palette.
            if (last.mesh == b.mesh && last.surface == b.surface && last.material == b.material &&
                last.skin_offset < 0 && b.skin_offset < 0) {
                last.instances.insert(last.instances.end(), b.instances.begin(), b.instances.end());
                continue;
            }
        }
        list.transparent.push_back(std::move(b));
    }

    for (const auto* batches : {&list.opaque, &list.transparent}) {
        for (const Batch& b : *batches) {
            ++stats.draw_calls;
            // Widened to 64 bits before the product with the triangle count, which could overflow
            // an int in a crowd of detailed meshes.
            const auto n = static_cast<int64_t>(b.instance_count());
            stats.instances += static_cast<int>(n);
            stats.triangles += n * static_cast<int64_t>(b.mesh->surface(b.surface).arrays.triangle_count());
        }
    }
    stats.shadow_draw_calls = static_cast<int>(list.shadow_casters.size());
    stats.omni_lights = static_cast<int>(list.omni_lights.size());
    stats.skin_matrices = static_cast<int>(list.skin_matrices.size());
    return list;
}

} // namespace engine
