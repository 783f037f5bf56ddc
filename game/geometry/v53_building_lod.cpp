// QNV53BuildingLOD — the silhouette, the stored details and their restore.
#include "game/geometry/v53_building_lod.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/scene_tree.h"
#include "engine/packed/packed_scene.h"
#include "engine/packed/scene_loader.h"
#include "engine/physics/character_body_3d.h"
#include "engine/scene3d/material.h"
#include "game/geometry/v151_performance.h"
#include "game/geometry/v31_lod.h"
#include "game/geometry/v54_stream_budget.h"
#include "game/player/player.h"
#include "game/world/v47_rifts.h"
#include "game/world/world.h"

namespace QNV53Silhouette {

// Swaps a building's detail meshes for a single silhouette mesh and keeps the details in a cache
// file, read back while the player is near. setup copies the details, saves them, and only then
// removes the originals. From then on _process runs refresh periodically to switch between near
// and far, takes in the loaded scene, and lets restore_some rebuild the details within the shared
// budget. cursor carries that progress across frames, and leaving the near range resets it
// together with loaded and restored.
void append_box(engine::MeshArrays& a, const glm::vec3& centre, const glm::vec3& size, const engine::Color* color) {
    const glm::vec3 h = size * 0.5f;
    // Each face by its normal and two axes whose cross product is the normal, so it winds outwards.
    struct Face {
        glm::vec3 n, u, v;
    };
    const glm::vec3 X{1, 0, 0};
    const glm::vec3 Y{0, 1, 0};
    const glm::vec3 Z{0, 0, 1};
    const Face faces[6] = {{X, Y, Z}, {-X, Z, Y}, {Y, Z, X}, {-Y, X, Z}, {Z, X, Y}, {-Z, Y, X}};
    for (const Face& f : faces) {
        // Each face has four vertices of its own, so normals stay flat at the edges: a box adds 24
        // vertices and 36 indices.
        const auto base = static_cast<uint32_t>(a.positions.size());
        // The products are per component. For a size of (4, 2, 6), h is (2, 1, 3): the +X face
        // lies 2 from the centre and reaches 1 along Y and 3 along Z.
        const glm::vec3 c = centre + f.n * h;
        const glm::vec3 u = f.u * h;
        const glm::vec3 v = f.v * h;
        for (const glm::vec3& corner : {c - u - v, c + u - v, c + u + v, c - u + v}) {
            a.positions.push_back(corner);
            a.normals.push_back(f.n);
            if (color != nullptr) {
                a.colors.push_back(color->linear());
            }
        }
        for (const uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) {
            a.indices.push_back(base + i);
        }
    }
}

} // namespace QNV53Silhouette

namespace {

bool flag(const engine::Node& node, const char* key) {
    return node.has_meta(key) && engine::to_bool(node.get_meta(key));
}

// The result indexes the per-profile limit tables; without a tree the balanced profile stands in.
size_t profile_of(const engine::SceneTree* tree) {
    return static_cast<size_t>(tree != nullptr ? QNV151Performance::current(*tree) : QNV151Performance::BALANCED);
}

// Six numbers in a flat array: the position's x, y, z, then the size's.
engine::Variant bounds_record(const engine::AABB& box) {
    engine::Variant out = engine::Variant::array();
    for (const glm::vec3& v : {box.position, box.size}) {
        for (int i = 0; i < 3; ++i) {
            out.push_back(static_cast<double>(v[i]));
        }
    }
    return out;
}

} // namespace

// ---- set-up

bool QNV53BuildingLOD::left_out(const engine::Node& node) const {
    // A node left out here takes its whole subtree with it, as collect_details does not descend
    // into it. References to freed nodes read as null and match nothing.
    return std::any_of(protected_nodes.begin(), protected_nodes.end(),
                       [&node](const auto& ref) { return ref.get() == &node; }) ||
           flag(node, ACTIVITY_SHELL) || node.is_behaviour() || node.is<engine::CharacterBody3D>();
}

std::vector<engine::MeshInstance3D*> QNV53BuildingLOD::collect_details() const {
    std::vector<engine::MeshInstance3D*> out;
    struct Step {
        engine::Node* node;
        bool hidden;
    };
    std::vector<Step> stack;
    engine::Node3D* root = building.get();
    const auto push_children = [&stack](const engine::Node& node, bool hidden) {
        const auto& children = node.get_children();
        // Pushed last to first, so that the stack yields children in tree order; that order
        // becomes the index in the stored names.
        for (size_t i = children.size(); i-- > 0;) {
            stack.push_back({children[i].get(), hidden});
        }
    };
    push_children(*root, !root->is_visible());
    while (!stack.empty()) {
        const Step step = stack.back();
        stack.pop_back();
        if (left_out(*step.node)) {
            continue;
        }
        const auto* spatial = dynamic_cast<const engine::Node3D*>(step.node);
        // Hiding is passed down, so a mesh under a hidden parent is not collected even if its own
        // flag says visible.
        const bool hidden = step.hidden || (spatial != nullptr && !spatial->is_visible());
        auto* mesh = dynamic_cast<engine::MeshInstance3D*>(step.node);
        // Collected meshes are later taken out of the tree, which would carry any children away
        // with them, so a mesh with children stays and only its descendants are considered.
        if (mesh != nullptr && mesh->mesh && !mesh->skin && mesh->get_child_count() == 0 && !hidden) {
            out.push_back(mesh);
        }
        push_children(*step.node, hidden);
    }
    return out;
}

engine::Task<bool> QNV53BuildingLOD::setup(QNWorld& world_root, engine::Node3D& building_root, int64_t ticket) {
    name = NAME;
    world = &world_root;
    building = &building_root;
    // These nodes and what hangs below them must stay live in the scene, so they are barred from
    // being stored.
    protected_nodes = {world_root.player.get(), world_root.companion.get()};
    for (const NodeEntry& entry : world_root.interactables) {
        protected_nodes.emplace_back(entry.node.get());
    }
    for (const LocalEntry& local : world_root.locals) {
        protected_nodes.emplace_back(local.node.get());
    }
    std::vector<engine::NodeRef<engine::MeshInstance3D>> details;
    for (engine::MeshInstance3D* mesh : collect_details()) {
        details.emplace_back(mesh);
    }
    // With nothing to store, no silhouette or file is made, and this counts as success.
    if (details.empty()) {
        set_process(false);
        co_return true;
    }
    engine::SceneTree* tree = get_tree();
    auto holder = std::make_unique<engine::Node3D>(STORED);
    engine::MeshArrays parts;
    bool first = true;
    for (size_t i = 0; i < details.size(); ++i) {
        const bool alive = co_await V47Rifts::slice(tree, ticket, LABEL);
        if (!alive) {
            co_return false;
        }
        engine::MeshInstance3D* detail = details[i].get();
        engine::Node3D* root = building.get();
        // The loop only reads the building, so stopping here leaves its details in place.
        if (detail == nullptr || root == nullptr) {
            co_return false;
        }
        // Relative to the building, whatever parents lie between, so a restored detail can hang
        // directly under the root and still stand where the original did.
        const engine::Transform3D tr = root->global_transform().affine_inverse() * detail->global_transform();
        const engine::AABB box = detail->mesh->aabb().transformed(tr);
        // The first box is taken as it is, so that the initial value of bounds does not enter the
        // union.
        bounds = first ? box : bounds.merged(box);
        first = false;
        auto* copy = holder->add_new<engine::MeshInstance3D>(std::string(STORED_DETAIL) + std::to_string(i));
        copy->mesh = detail->mesh;
        copy->material_override = detail->material_override;
        copy->cast_shadow = detail->cast_shadow;
        copy->set_transform(tr);
        copy->set_owner(holder.get());
        // Small or thin details add no box to the silhouette, yet they are still stored and still
        // count in bounds.
        if (glm::length(box.size) >= SMALLEST_PART && std::min(box.size.x, box.size.z) >= THINNEST) {
            const engine::Color color = QNV31LOD::color_of(detail->material_override);
            QNV53Silhouette::append_box(parts, box.center(), glm::max(box.size, glm::vec3(PART_SIDE)), &color);
        }
    }
    engine::Node3D* root = building.get();
    if (root == nullptr) {
        co_return false;
    }
    // When every detail was too small or thin, one uncoloured box over the whole bounds keeps the
    // silhouette from being empty.
    if (parts.positions.empty()) {
        QNV53Silhouette::append_box(parts, bounds.center(), glm::max(bounds.size, glm::vec3(WHOLE_SIDE)), nullptr);
    }
    auto material = std::make_shared<engine::StandardMaterial>();
    material->vertex_color_use_as_albedo = true;
    material->roughness = 0.95f;
    auto* outline = root->add_new<engine::MeshInstance3D>(SILHOUETTE);
    outline->mesh = engine::Mesh::from_arrays(std::move(parts), nullptr);
    outline->material_override = std::move(material);
    outline->cast_shadow = engine::ShadowCasting::Off;
    silhouette = outline;
    detail_count = static_cast<int>(details.size());
    root->set_meta(MESH_COUNT, static_cast<int64_t>(detail_count));
    root->set_meta(BOUNDS, bounds_record(bounds));
    // Keyed by this controller's instance id, so controllers living side by side do not share a
    // file.
    path = QNV54StreamBudget::cache_path(*tree, instance_id());
    const std::string error = QNV54StreamBudget::save_scene(*holder, path, materials);
    holder.reset();
    if (!error.empty()) {
        // The building keeps every detail for good.
        outline->hide();
        // An empty path tells _exit_tree that there is no file to delete.
        path.clear();
        set_process(false);
        co_return true;
    }
    // The originals go only once the file holds them; a failed save has already returned above
    // with all of them in place.
    for (const auto& ref : details) {
        if (engine::MeshInstance3D* detail = ref.get()) {
            detail->get_parent()->remove_child(detail);
        }
    }
    // Staggers the periodic checks: controllers with consecutive ids start 0.037 s apart, wrapped
    // into one period, so many buildings do not all check in the same frame.
    check_clock = std::fmod(static_cast<double>(instance_id()) * 0.037, CHECK_PERIOD);
    set_process(true);
    // Decides near or far at once, without waiting for the first check, since the details have
    // just been removed.
    refresh();
    co_return true;
}

// ---- distance and the near/far decision

double QNV53BuildingLOD::distance() const {
    const QNWorld* root = world.get();
    const engine::Node3D* b = building.get();
    if (root == nullptr || b == nullptr || !root->player) {
        return std::numeric_limits<double>::infinity();
    }
    // Measured in the building's space to the nearest point of its bounds: a player inside gets 0,
    // and one at x = 25 beside a box spanning 0 to 10 gets 15. Large buildings therefore count as
    // near from their walls, not their origin.
    const glm::vec3 at = b->global_transform().affine_inverse().xform(root->player->global_position());
    const glm::vec3 nearest = glm::clamp(at, bounds.position, bounds.end());
    return static_cast<double>(glm::length(at - nearest));
}

void QNV53BuildingLOD::refresh() {
    const QNWorld* root = world.get();
    engine::MeshInstance3D* outline = silhouette.get();
    engine::SceneTree* tree = get_tree();
    if (root == nullptr || !root->player || outline == nullptr || tree == nullptr) {
        return;
    }
    const double d = distance();
    const size_t p = profile_of(tree);
    const double limit = NEAR_LIMITS[p];
    // Going far needs NEAR_MARGIN more distance than coming near. Between the two thresholds the
    // state stays as it was, so a player pacing at the limit does not cause repeated loads.
    if (near && d > limit + NEAR_MARGIN) {
        near = false;
        // Reset along with the details, so the next approach starts from the first one. A read
        // still under way is not cancelled; _process discards its result if the player is still
        // far.
        cursor = 0;
        drop_restored();
        loaded.reset();
    } else if (!near && d < limit) {
        near = true;
    }
    // pending prevents a second request for the same file. After a failed read both conditions
    // hold again, so the next refresh retries. Headless runs read the file directly in _process.
    if (near && loaded == nullptr && !pending && !tree->headless()) {
        pending = tree->service<engine::SceneLoader>().load_file_request(path);
    }
    // While near, the silhouette stays until the last detail is restored, so there is no gap
    // during loading.
    outline->set_visible(d < SILHOUETTE_LIMITS[p] && (!near || cursor < detail_count));
    mark_building();
}

// RESIDENT counts the details rebuilt so far, including those still hidden.
void QNV53BuildingLOD::mark_building() {
    if (engine::Node3D* b = building.get()) {
        b->set_meta(NEAR, near);
        b->set_meta(RESIDENT, static_cast<int64_t>(restored.size()));
    }
}

void QNV53BuildingLOD::drop_restored() {
    for (const auto& ref : restored) {
        if (engine::MeshInstance3D* detail = ref.get()) {
            detail->get_parent()->remove_child(detail);
        }
    }
    restored.clear();
}

// ---- the frame

bool QNV53BuildingLOD::take_scene(const engine::PackedScene& scene) {
    std::unique_ptr<engine::Node> copy = scene.instantiate();
    // Checks the name, count and child types before adopting the scene. restore_some relies on
    // this when it indexes up to detail_count and casts each child without testing it.
    if (copy == nullptr || copy->name != STORED || copy->get_child_count() != static_cast<size_t>(detail_count)) {
        return false;
    }
    for (const auto& child : copy->get_children()) {
        if (!child->is<engine::MeshInstance3D>()) {
            return false;
        }
    }
    loaded = std::move(copy);
    return true;
}

void QNV53BuildingLOD::_process(double delta) {
    engine::SceneTree* tree = get_tree();
    if (tree == nullptr) {
        return;
    }
    // A NaN added to the clock would stay there and never compare as <= 0, ending the refreshes
    // for good.
    check_clock -= std::isfinite(delta) ? delta : 0.0;
    if (check_clock <= 0.0) {
        check_clock = CHECK_PERIOD;
        refresh();
    }
    // The blocking read is charged to the shared budget like a restore. If it fails, loaded stays
    // null and a later frame with budget left tries again.
    if (tree->headless() && near && loaded == nullptr && QNV54StreamBudget::available(*tree)) {
        const int64_t start = QNV54StreamBudget::now_us(*tree);
        std::shared_ptr<const engine::PackedScene> scene;
        if (engine::PackedScene::read_file(path, scene, true).empty()) {
            take_scene(*scene);
        }
        QNV54StreamBudget::charge(*tree, start);
    }
    if (pending) {
        engine::SceneLoader& loader = tree->service<engine::SceneLoader>();
        const engine::LoadStatus status = loader.load_file_status(path);
        if (status != engine::LoadStatus::InProgress) {
            pending = false;
            // Taken even if the player has left meanwhile, which ends the request; the scene is
            // then simply dropped.
            const std::shared_ptr<const engine::PackedScene> scene = loader.load_file_take(path);
            if (scene != nullptr && near) {
                take_scene(*scene);
            }
        }
    }
    if (!near || loaded == nullptr || cursor >= detail_count) {
        return;
    }
    restore_some();
}

void QNV53BuildingLOD::restore_some() {
    engine::SceneTree& tree = *get_tree();
    engine::Node3D* root = building.get();
    if (root == nullptr) {
        return;
    }
    // The budget is tested before each detail, so the last one may overrun it. With ten details
    // and room for four a frame, cursor ends successive frames at 4, 8 and 10.
    while (cursor < detail_count && QNV54StreamBudget::available(tree)) {
        const int64_t start = QNV54StreamBudget::now_us(tree);
        const auto& stored =
            static_cast<const engine::MeshInstance3D&>(*loaded->get_child(static_cast<size_t>(cursor)));
        // Advanced before the name is built, so stored detail 0 comes back with the suffix 1.
        ++cursor;
        auto* detail = root->add_new<engine::MeshInstance3D>(std::string(RESTORED_DETAIL) + std::to_string(cursor));
        detail->mesh = stored.mesh;
        detail->material_override = stored.material_override;
        detail->set_transform(stored.transform());
        detail->cast_shadow = stored.cast_shadow;
        detail->hide();
        restored.emplace_back(detail);
        QNV54StreamBudget::charge(tree, start);
    }
    if (cursor >= detail_count) {
        // All at once, so that a half-restored building is never drawn.
        for (const auto& ref : restored) {
            if (engine::MeshInstance3D* detail = ref.get()) {
                detail->show();
            }
        }
        // Hidden in the same step that shows the details, because waiting for the next refresh
        // would draw both on top of each other.
        if (engine::MeshInstance3D* outline = silhouette.get()) {
            outline->hide();
        }
        mark_building();
    }
}

void QNV53BuildingLOD::_exit_tree() {
    // The read is cancelled before its file is deleted below.
    if (pending) {
        engine::SceneTree* tree = get_tree();
        if (auto* loader = engine::find<engine::SceneLoader>(tree)) {
            loader->load_file_cancel(path);
        }
        pending = false;
    }
    if (!path.empty()) {
        // The error_code overload keeps a failed deletion from throwing while the node leaves the
        // tree.
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
}
