// QNV26Streaming — storing, dropping and restoring the scenery's render sectors.
#include "game/geometry/v26_streaming.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/scene_tree.h"
#include "engine/packed/packed_scene.h"
#include "engine/packed/scene_loader.h"
#include "engine/scene3d/geometry_instance_3d.h"
#include "engine/scene3d/multimesh.h"
#include "engine/scene3d/multimesh_instance_3d.h"
#include "game/core/game.h"
#include "game/geometry/v151_performance.h"
#include "game/geometry/v54_stream_budget.h"
#include "game/player/player.h"
#include "game/world/v47_rifts.h"
#include "game/world/world.h"

namespace {

// A missing key counts as false, so untagged nodes need no metadata.
bool marked(const engine::Node& node, const char* key) {
    return node.has_meta(key) && engine::to_bool(node.get_meta(key));
}

engine::Transform3D local_transform(const engine::Node3D& node) {
    return node.transform();
}

} // namespace

QNV26Streaming::Sector QNV26Streaming::sector_of(const glm::vec3& p) {
    return sector_grid::of(p);
}

glm::vec3 QNV26Streaming::centre(const Sector& cell) {
    return sector_grid::centre(cell);
}

void QNV26Streaming::_ready() {
    set_process(true);
}

engine::Node3D* QNV26Streaming::zone() const {
    const QNWorld* root = world.get();
    return root != nullptr ? root->zone.get() : nullptr;
}

// Measured on the ground plane in the zone's own frame, so height plays no part and a moved zone
// still gives right results. Without a world, zone or player it is infinite, which fails every
// radius test: nothing is loaded then.
double QNV26Streaming::distance(const Sector& cell) const {
    const QNWorld* root = world.get();
    const engine::Node3D* z = zone();
    if (root == nullptr || z == nullptr || !root->player) {
        return std::numeric_limits<double>::infinity();
    }
    const glm::vec3 at = z->global_transform().affine_inverse().xform(root->player->global_position());
    const glm::vec3 c = centre(cell);
    return std::hypot(static_cast<double>(at.x - c.x), static_cast<double>(at.z - c.z));
}

// ---- set-up

engine::Task<bool> QNV26Streaming::setup(QNWorld& world_root, int64_t ticket) {
    name = NAME;
    world = &world_root;
    // This comes first because it turns the zone's foliage into tagged parts, which
    // streamable_groups() then collects with the other geometry.
    if (!co_await split_foliage(ticket)) {
        co_return false;
    }
    const auto groups = streamable_groups();
    std::vector<Sector> cells;
    for (const auto& [cell, nodes] : groups) {
        cells.push_back(cell);
    }
    const PerformanceProfileRecord& b = QNV151Performance::budget(*get_tree());
    // Ranked once, from where the player stands now. Storing runs over many slices, and the
    // refresh() at the end corrects the choice if the player has moved meanwhile.
    const std::vector<Sector> near = near_set(cells, b.load + MARGIN);
    for (const auto& [cell, nodes] : groups) {
        const bool alive = co_await V47Rifts::slice(get_tree(), ticket, LABEL);
        if (!alive) {
            co_return false;
        }
        // The zone may have gone while the task was suspended, and store_sector() dereferences it
        // without a check.
        if (zone() == nullptr) {
            co_return false;
        }
        store_sector(cell, nodes, std::find(near.begin(), near.end(), cell) != near.end());
    }
    // Sectors share materials; keep each once.
    std::sort(materials.begin(), materials.end());
    // unique() removes only neighbouring duplicates, hence the sort before it.
    materials.erase(std::unique(materials.begin(), materials.end()), materials.end());
    refresh();
    co_return true;
}

engine::Task<bool> QNV26Streaming::split_foliage(int64_t ticket) {
    // The sources are gathered before any is split, since split_one() adds and removes children of
    // the zone. They are held as NodeRefs because a node can disappear while the task waits.
    std::vector<engine::NodeRef<engine::MultiMeshInstance3D>> sources;
    if (engine::Node3D* z = zone()) {
        for (const auto& child : z->get_children()) {
            auto* multi = dynamic_cast<engine::MultiMeshInstance3D*>(child.get());
            if (multi != nullptr && multi->multimesh && !multi->is_behaviour()) {
                sources.emplace_back(multi);
            }
        }
    }
    for (const auto& ref : sources) {
        std::map<Sector, std::vector<int>> cells;
        engine::MultiMeshInstance3D* source = ref.get();
        const int count = source != nullptr ? source->multimesh->instance_count() : 0;
        for (int i = 0; i < count; ++i) {
            // Also true for i = 0, so the task yields before the first instance. The pointer is
            // fetched again after each wait; the old one may no longer be valid.
            if (i % INSTANCES_PER_SLICE == 0) {
                const bool alive = co_await V47Rifts::slice(get_tree(), ticket, LABEL);
                if (!alive) {
                    co_return false;
                }
                source = ref.get();
                if (source == nullptr) {
                    co_return false;
                }
            }
            // The source is a direct child of the zone, so its own transform is enough to bring
            // the instance into the zone's frame, the one sectors are counted in.
            const engine::Transform3D at = local_transform(*source) * source->multimesh->instance_transform(i);
            cells[sector_of(at.origin)].push_back(i);
        }
        // split_one() runs without a pause, so one slice per sector is waited for ahead of it. A
        // source without instances has no cells, skips this and is simply removed.
        for (size_t done = 0; done < cells.size(); ++done) {
            const bool alive = co_await V47Rifts::slice(get_tree(), ticket, LABEL);
            if (!alive) {
                co_return false;
            }
        }
        engine::Node3D* z = zone();
        if (z == nullptr || !ref) {
            co_return false;
        }
        split_one(*z, *ref.get(), cells);
    }
    co_return true;
}

// Replaces one multimesh by a smaller one per sector. No instance is lost or doubled, since each
// index was filed under exactly one cell.
void QNV26Streaming::split_one(engine::Node3D& z, engine::Node& node, const std::map<Sector, std::vector<int>>& cells) {
    auto& source = static_cast<engine::MultiMeshInstance3D&>(node);
    const engine::MultiMesh& from = *source.multimesh;
    const engine::Transform3D placed = local_transform(source);
    for (const auto& [cell, indices] : cells) {
        auto part = std::make_unique<engine::MultiMeshInstance3D>();
        part->name = FOLIAGE;
        // Standing at the sector's centre, the part is filed under this same cell when
        // streamable_groups() looks at its position.
        part->set_position(centre(cell));
        part->material_override = source.material_override;
        part->cast_shadow = source.cast_shadow;
        // FOLIAGE_RANGE is the lower bound: a longer source range is kept, a shorter one is raised
        // to it.
        part->visibility_range_end = std::max(FOLIAGE_RANGE, source.visibility_range_end);
        auto mm = std::make_shared<engine::MultiMesh>();
        mm->use_colors = from.use_colors;
        mm->use_custom_data = from.use_custom_data;
        mm->mesh = from.mesh;
        // The count comes before the writes below, which fill slots 0 to size - 1.
        mm->set_instance_count(static_cast<int>(indices.size()));
        const engine::Transform3D back = engine::Transform3D::translated(-centre(cell));
        for (size_t k = 0; k < indices.size(); ++k) {
            const int i = indices[k];
            const int at = static_cast<int>(k);
            // First into the zone's frame, then relative to the sector's centre. If a centre lay
            // at x = 96, an instance at x = 100 would be stored at 4, and the part's position adds
            // the 96 back.
            mm->set_instance_transform(at, back * (placed * from.instance_transform(i)));
            if (from.use_colors) {
                mm->set_instance_color(at, from.instance_color(i));
            }
            if (from.use_custom_data) {
                mm->set_instance_custom_data(at, from.instance_custom_data(i));
            }
        }
        part->multimesh = std::move(mm);
        // The tag is what streamable_groups() selects by; an untagged part would stay in the zone
        // and never be streamed.
        part->set_meta(STREAMED, true);
        part->set_meta(DENSITY, marked(source, DENSITY));
        engine::Node* added = z.add(std::move(part));
        QNV151Performance::foliage_budget(*added);
    }
    // Last, because the loop reads the source's transforms to the end. Nobody takes the removed
    // node over, so `node` must not be used after this call.
    z.remove_child(&source);
}

// Only direct, tagged children of the zone count, each filed by its origin and not its extent: a
// wide mesh belongs to one sector even if it reaches into others. Nodes already moved into a
// holder are no longer found.
std::map<QNV26Streaming::Sector, std::vector<engine::Node3D*>> QNV26Streaming::streamable_groups() const {
    std::map<Sector, std::vector<engine::Node3D*>> groups;
    if (const engine::Node3D* z = zone()) {
        for (const auto& child : z->get_children()) {
            auto* geometry = dynamic_cast<engine::GeometryInstance3D*>(child.get());
            if (geometry != nullptr && !geometry->is_behaviour() && marked(*geometry, STREAMED)) {
                groups[sector_of(geometry->position())].push_back(geometry);
            }
        }
    }
    return groups;
}

std::vector<QNV26Streaming::Sector> QNV26Streaming::near_set(const std::vector<Sector>& cells, double radius) const {
    std::vector<std::pair<double, Sector>> ranked;
    for (const Sector& cell : cells) {
        if (const double d = distance(cell); d < radius) {
            ranked.emplace_back(d, cell);
        }
    }
    // Sorted so that the cap below cuts the farthest sectors. Equal distances keep the order of
    // `cells`.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // A negative limit would turn into a huge size_t; max() makes it 0, so nothing is chosen.
    const auto most = static_cast<size_t>(std::max(0, QNV151Performance::budget(*get_tree()).chunks));
    std::vector<Sector> out;
    for (size_t i = 0; i < ranked.size() && i < most; ++i) {
        out.push_back(ranked[i].second);
    }
    return out;
}

// Moves a sector's nodes under one holder, writes that to a file, then keeps the holder if near or
// drops it. Expects a live zone, which setup() checks just before each call.
void QNV26Streaming::store_sector(const Sector& cell, const std::vector<engine::Node3D*>& nodes, bool near) {
    engine::Node3D& z = *zone();
    auto* holder = z.add_new<engine::Node3D>(HOLDER);
    for (engine::Node3D* node : nodes) {
        // The holder stands at the zone's origin, so each node keeps its transform as it moves in.
        holder->add_child(z.remove_child(node));
        node->set_owner(holder);
    }
    // The holder's instance id goes into the path, so sectors do not overwrite each other's files.
    const std::filesystem::path path = QNV54StreamBudget::cache_path(*get_tree(), holder->instance_id());
    // If saving fails, the holder stays in the zone for good: without a file it could not be
    // brought back. It is entered in neither `sectors` nor the node counts, so refresh() leaves it
    // alone.
    if (const std::string error = QNV54StreamBudget::save_scene(*holder, path, materials); !error.empty()) {
        holder->set_meta(CACHE_FAILED, true);
        return;
    }
    const auto count = static_cast<int>(nodes.size());
    initial_nodes += count;
    sectors[cell] = Stored{path, count};
    if (near) {
        resident[cell] = holder;
        loaded_nodes += count;
        // Only after saving, so the file holds the unscaled ranges and restore() can scale them
        // for the profile of that moment.
        apply_ranges(*holder);
    } else {
        // From here on the file is the only copy of these nodes, and the pointers in `nodes` are
        // dead.
        z.remove_child(holder);
    }
}

// ---- ranges

void QNV26Streaming::apply_ranges(engine::Node& holder) {
    const engine::SceneTree* tree = get_tree();
    const double factor =
        tree != nullptr ? QNV151Performance::budget(*tree).distance : QNV151Performance::budget().distance;
    for (const auto& child : holder.get_children()) {
        auto* geometry = dynamic_cast<engine::GeometryInstance3D*>(child.get());
        if (geometry == nullptr) {
            continue;
        }
        // The original range is noted once and each call scales from it. With base 400 and factor
        // 0.5 a second call gives 200 again, not 100.
        if (!geometry->has_meta(BASE_RANGE)) {
            geometry->set_meta(BASE_RANGE, static_cast<double>(geometry->visibility_range_end));
        }
        const double base = engine::to_float(geometry->get_meta(BASE_RANGE));
        // A base of 0 draws at every distance; scaling keeps it so.
        geometry->visibility_range_end = base > 0.0 ? std::max(NEAREST_RANGE, static_cast<float>(base * factor)) : 0.0f;
        QNV151Performance::foliage_budget(*geometry);
    }
}

// ---- refresh and pump

void QNV26Streaming::refresh() {
    const QNWorld* root = world.get();
    engine::SceneTree* tree = get_tree();
    if (root == nullptr || !root->player || tree == nullptr) {
        return;
    }
    const PerformanceProfileRecord& b = QNV151Performance::budget(*tree);
    std::vector<std::pair<double, Sector>> ranked;
    for (const auto& [cell, stored] : sectors) {
        const double d = distance(cell);
        // A resident sector is measured against `keep`, an absent one against `load`. With `keep`
        // the larger, a player walking along the edge does not make a sector drop and reload in
        // turn.
        const double radius = (resident.contains(cell) ? b.keep : b.load) + MARGIN;
        if (d < radius) {
            ranked.emplace_back(d, cell);
        }
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& c) { return a.first < c.first; });
    // Shrinks to the nearest `chunks` sectors, residents included, so a closer newcomer can push
    // out a distant resident.
    ranked.resize(std::min(ranked.size(), static_cast<size_t>(std::max(0, b.chunks))));
    const auto wanted = [&ranked](const Sector& cell) {
        return std::any_of(ranked.begin(), ranked.end(), [&cell](const auto& r) { return r.second == cell; });
    };
    // Dropping comes before queueing, so wanted_now() finds room under the limit for the sectors
    // requested below.
    for (auto it = resident.begin(); it != resident.end();) {
        if (wanted(it->first)) {
            ++it;
            continue;
        }
        if (engine::Node3D* holder = it->second.get()) {
            holder->queue_free();
        }
        // Counted off even if the holder has already gone, since the count was added when the
        // sector became resident.
        loaded_nodes -= sectors[it->first].meshes;
        it = resident.erase(it);
    }
    for (const auto& entry : ranked) {
        const Sector& cell = entry.second;
        if (const auto it = resident.find(cell); it != resident.end()) {
            if (engine::Node3D* holder = it->second.get()) {
                // Residents that stay are scaled again, which is how a changed profile reaches
                // them.
                apply_ranges(*holder);
            }
            continue;
        }
        // refresh() runs again while reads are under way; without this test one sector could be
        // queued twice.
        const bool queued =
            std::any_of(pending.begin(), pending.end(), [&cell](const Request& r) { return r.cell == cell; });
        if (!queued) {
            pending.push_back(Request{cell, sectors[cell].path, false});
        }
    }
    last_profile = QNV151Performance::current(*tree);
}

// Uses `keep`, not `load`, so a request queued near the edge survives small movements. The
// residency and size tests prevent a second copy of a sector and more than `chunks` at once. The
// caller guarantees a tree.
bool QNV26Streaming::wanted_now(const Sector& cell) const {
    const engine::SceneTree* tree = get_tree();
    const PerformanceProfileRecord& b = QNV151Performance::budget(*tree);
    return distance(cell) < b.keep + MARGIN && !resident.contains(cell) &&
           static_cast<int64_t>(resident.size()) < b.chunks;
}

void QNV26Streaming::pump(int /*pump_us*/) {
    engine::SceneTree* tree = get_tree();
    if (tree == nullptr) {
        return;
    }
    // Unfinished requests go to the back of the queue, so without the limit the loop could circle
    // over reads still in progress. When the budget is spent, the rest wait untouched for the next
    // frame.
    for (int examined = 0; examined < REQUESTS_PER_PUMP && !pending.empty(); ++examined) {
        if (!QNV54StreamBudget::available(*tree)) {
            return;
        }
        Request request = pending.front();
        pending.pop_front();
        if (advance(request)) {
            pending.push_back(std::move(request));
        }
    }
}

// Takes a request one step further; true means it must be looked at again. False ends it, whether
// restored, failed or no longer wanted. refresh() queues a sector anew if it is still in range and
// absent.
bool QNV26Streaming::advance(Request& request) {
    engine::SceneTree& tree = *get_tree();
    // Without a display the file is read and restored in this one call, with no loader involved.
    // read_file() returns an error text, so empty means success.
    if (tree.headless()) {
        if (!wanted_now(request.cell)) {
            return false;
        }
        const int64_t start = QNV54StreamBudget::now_us(tree);
        std::shared_ptr<const engine::PackedScene> scene;
        if (engine::PackedScene::read_file(request.path, scene, true).empty()) {
            restore(request.cell, *scene);
        }
        QNV54StreamBudget::charge(tree, start);
        return false;
    }
    engine::SceneLoader& loader = tree.service<engine::SceneLoader>();
    // First step: start the read, unless the player has moved away since the request was queued.
    if (!request.requested) {
        if (!wanted_now(request.cell) || !loader.load_file_request(request.path)) {
            return false;
        }
        request.requested = true;
        return true;
    }
    switch (loader.load_file_status(request.path)) {
    case engine::LoadStatus::InProgress:
        return true;
    case engine::LoadStatus::Loaded: {
        const int64_t start = QNV54StreamBudget::now_us(tree);
        // Taken even if the sector is no longer wanted, so that the loader does not keep the
        // result. The second wanted_now() is needed because frames pass between request and
        // arrival.
        const std::shared_ptr<const engine::PackedScene> scene = loader.load_file_take(request.path);
        if (scene != nullptr && wanted_now(request.cell)) {
            restore(request.cell, *scene);
        }
        QNV54StreamBudget::charge(tree, start);
        return false;
    }
    default:
        // A failed read is collected too, and its result ignored, to clear the entry for a later
        // attempt.
        loader.load_file_take(request.path);
        return false;
    }
}

bool QNV26Streaming::restore(const Sector& cell, const engine::PackedScene& scene) {
    engine::Node3D* z = zone();
    const auto stored = sectors.find(cell);
    if (z == nullptr || stored == sectors.end()) {
        return false;
    }
    std::unique_ptr<engine::Node> root = scene.instantiate();
    // Anything but a Node3D named HOLDER is refused and freed with `root`. The sector then stays
    // absent and the counts unchanged.
    if (root == nullptr || root->name != HOLDER || dynamic_cast<engine::Node3D*>(root.get()) == nullptr) {
        return false;
    }
    auto* holder = static_cast<engine::Node3D*>(z->add_child(std::move(root)));
    apply_ranges(*holder);
    // Overwrites without looking; advance() has made sure through wanted_now() that no holder is
    // registered for this cell.
    resident[cell] = holder;
    loaded_nodes += stored->second.meshes;
    return true;
}

engine::Variant QNV26Streaming::stats() const {
    engine::Variant out = engine::Variant::object();
    out["total_sectors"] = static_cast<int64_t>(sectors.size());
    out["resident_sectors"] = static_cast<int64_t>(resident.size());
    out["total_mesh_nodes"] = initial_nodes;
    out["resident_mesh_nodes"] = loaded_nodes;
    out["pending"] = static_cast<int64_t>(pending.size());
    const engine::SceneTree* tree = get_tree();
    out["profile"] = tree != nullptr ? QNV151Performance::current(*tree) : QNV151Performance::BALANCED;
    return out;
}

void QNV26Streaming::_process(double delta) {
    engine::SceneTree* tree = get_tree();
    const Game* game = engine::find<Game>(tree);
    const QNWorld* root = world.get();
    if (game == nullptr || !game->started || game->paused || root == nullptr || !root->player) {
        return;
    }
    // A NaN delta would make the clock NaN, and since NaN <= 0 is false the periodic refresh would
    // stop for good. Such frames count as 0.
    refresh_clock -= std::isfinite(delta) ? delta : 0.0;
    // A changed profile does not wait for the clock, as it brings new radii, limits and range
    // factors.
    if (refresh_clock <= 0.0 || QNV151Performance::current(*tree) != last_profile) {
        refresh_clock = REFRESH_PERIOD;
        refresh();
    }
    pump();
}

// ---- leaving

void QNV26Streaming::release_reads() {
    // A read was started through the tree's loader, so it is there; a loader already gone has joined its worker.
    engine::SceneTree* tree = get_tree();
    engine::SceneLoader* loader = engine::find<engine::SceneLoader>(tree);
    for (const Request& request : pending) {
        // Requests not yet handed to the loader have nothing to cancel and just leave the queue.
        if (request.requested && loader != nullptr) {
            loader->load_file_cancel(request.path);
        }
    }
    pending.clear();
}

void QNV26Streaming::_exit_tree() {
    // No read may outlive the files it reads, nor the controller it reports to.
    release_reads();
    for (const auto& [cell, stored] : sectors) {
        std::error_code ec;
        // The overload with an error code does not throw, so one file that cannot be removed does
        // not keep the others from being deleted.
        std::filesystem::remove(stored.path, ec);
    }
    sectors.clear();
}
