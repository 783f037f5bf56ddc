// QNV151Optimizer — sector batches and compound sector bodies for a whole zone.
#include "game/geometry/v151_optimizer.h"

#include <algorithm>
#include <compare>
#include <map>
#include <unordered_set>
#include <vector>

#include "engine/core/scene_tree.h"
#include "engine/core/variant.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/static_body_3d.h"
#include "game/geometry/batching.h"
#include "game/geometry/v49_building.h"
#include "game/player/player.h"
#include "game/world/v47_rifts.h"
#include "game/world/world.h"

namespace QNV151Optimizer {

namespace {

using Guarded = std::unordered_set<const engine::Node*>;

// Whole-number sector coordinates. The defaulted comparison orders them field by field, which is
// what lets the keys below serve in a std::map.
struct Cell {
    int64_t x = 0;
    int64_t y = 0;
    int64_t z = 0;
    auto operator<=>(const Cell&) const = default;
};

// The indices are multiplied by the cell sizes again in merge_bodies to find a sector's corner, so
// both places must use the same constants.
Cell cell_of(const glm::vec3& p) {
    return {QNBatching::grid_index(p.x, CELL_X), QNBatching::grid_index(p.y, CELL_Y),
            QNBatching::grid_index(p.z, CELL_Z)};
}

// Layers are part of the key so that a batch never shows a part to a camera its node was hidden from.
struct MeshKey {
    // Compared by address: two separate material objects with identical settings end up in
    // different batches.
    const engine::Material* material = nullptr;
    Cell cell;
    engine::ShadowCasting shadow = engine::ShadowCasting::On;
    float range = 0.0f;
    uint32_t layers = 0;
    auto operator<=>(const MeshKey&) const = default;
};

// Layer and mask belong to the whole body, so only bodies that agree in both may share one;
// otherwise the joined shapes would start or stop colliding with things.
struct BodyKey {
    Cell cell;
    uint32_t layer = 0;
    uint32_t mask = 0;
    auto operator<=>(const BodyKey&) const = default;
};

using MeshRef = engine::NodeRef<engine::MeshInstance3D>;
using BodyRef = engine::NodeRef<engine::StaticBody3D>;

// References instead of raw pointers, because the pass waits between steps and a node may be freed
// meanwhile; the reference then reads as null.
struct Collected {
    std::vector<MeshRef> meshes;
    std::vector<BodyRef> bodies;
};

// A key that is present but holds a false value counts as unset.
bool flag(const engine::Node& node, const char* key) {
    return node.has_meta(key) && engine::to_bool(node.get_meta(key));
}

// For structure_range the mere presence is enough, whatever its value; the two shell flags must be
// true.
bool structure_root(const engine::Node& node) {
    return node.has_meta("structure_range") || flag(node, "v49_complete_shell") || flag(node, "v32_permanent_shell");
}

// A node named here is skipped together with its whole subtree, since the walk doesn't push its
// children.
bool left_alone(const engine::Node& node, const Guarded& guarded) {
    return guarded.contains(&node) || node.is_behaviour() || flag(node, "dynamic_geometry") ||
           node.has_meta("v18_supply") || QNBatching::water_or_terrain(node);
}

bool collectable_mesh(const engine::MeshInstance3D& mesh) {
    return QNBatching::mergeable(mesh) && QNBatching::extent(mesh) < LARGEST_MERGED;
}

// A body whose shapes can join a compound one unchanged: shapes from child nodes only, every one enabled and
// convex or primitive, and nothing else the body carries (markers, other children) to lose on the way.
bool plain_body(const engine::StaticBody3D& body) {
    // Metadata on the body would vanish with it, so any entry at all disqualifies it.
    if (body.get_child_count() == 0 || !body.get_meta_map().empty()) {
        return false;
    }
    for (const auto& child : body.get_children()) {
        const auto* shape = dynamic_cast<const engine::CollisionShape3D*>(child.get());
        if (shape == nullptr || shape->is_disabled() || !shape->get_shape() ||
            shape->get_shape()->kind() == engine::Shape3D::Kind::Concave) {
            return false;
        }
    }
    for (int i = 0; i < body.get_shape_count(); ++i) {
        if (body.get_shape_node(i) == nullptr) {
            return false; // a shape added without a node would go with the body
        }
    }
    return true;
}

// Gathers the nodes the world holds by reference. The set is used for address comparison only and
// is filled once, before the walk starts.
Guarded guarded_of(const QNWorld& world) {
    Guarded out{world.player.get(), world.npc.get(), world.companion.get(), world.marker.get(), world.breach.get()};
    for (const LocalEntry& local : world.locals) {
        out.insert(local.node.get());
    }
    for (const NodeEntry& entry : world.interactables) {
        out.insert(entry.node.get());
    }
    for (const StructureEntry& entry : world.structures) {
        out.insert(entry.node.get());
    }
    // Ladders and home points are found through their nodes too: merging one away would lose the entry.
    for (const auto* list : {&world.ladders, &world.home_points}) {
        for (const NodeEntry& entry : *list) {
            out.insert(entry.node.get());
        }
    }
    // Empty references all fall on the one null entry, so a single erase removes them.
    out.erase(nullptr);
    return out;
}

// A node waiting on the walk's stack, and whether a 3D node above it (below the zone) is hidden.
struct Pending {
    engine::NodeRef<engine::Node> node;
    bool hidden = false;
};

// Pushes in reverse so that the stack hands the children back in tree order: A, B, C go in as C,
// B, A and A is taken first. The order decides which mesh leads its group later.
void push_children(const engine::Node& node, bool hidden, std::vector<Pending>& stack) {
    const auto& children = node.get_children();
    for (size_t i = children.size(); i-- > 0;) {
        stack.push_back({children[i].get(), hidden});
    }
}

bool hidden_here(const engine::Node& node) {
    const auto* spatial = dynamic_cast<const engine::Node3D*>(&node);
    return spatial != nullptr && !spatial->is_visible();
}

// Walks the zone depth first with its own stack, so it can pause at every node. A false result
// means the ticket died or a node vanished during a wait, and the whole pass ends there.
engine::Task<bool> collect(const engine::NodeRef<engine::Node3D>& zone, const Guarded& guarded, engine::SceneTree* tree,
                           int64_t ticket, Collected& out) {
    std::vector<Pending> stack;
    if (engine::Node3D* z = zone.get()) {
        push_children(*z, false, stack);
    }
    while (!stack.empty()) {
        const bool alive = co_await V47Rifts::slice(tree, ticket, LABEL);
        if (!alive) {
            co_return false;
        }
        // Looked up only after the wait, as the node may have been freed during it.
        engine::Node* node = stack.back().node.get();
        const bool hidden = stack.back().hidden;
        stack.pop_back();
        if (node == nullptr || !zone) {
            co_return false;
        }
        // Must come before the guard test: the world's structure nodes are in the guarded set too,
        // and left_alone would drop them before they were prepared. The subtree isn't walked.
        if (structure_root(*node)) {
            QNV49Building::prepare(node);
            continue;
        }
        if (left_alone(*node, guarded)) {
            continue;
        }
        // A batch is drawn from the zone, so a mesh under a hidden node would show once merged or moved there.
        if (auto* mesh = dynamic_cast<engine::MeshInstance3D*>(node)) {
            if (!hidden && collectable_mesh(*mesh)) {
                out.meshes.emplace_back(mesh);
            }
        } else if (auto* body = dynamic_cast<engine::StaticBody3D*>(node); body != nullptr && plain_body(*body)) {
            // A plain body has nothing but shapes beneath it, so there is nothing to descend into.
            // Other bodies fall through, and meshes under them are still found.
            out.bodies.emplace_back(body);
            continue;
        }
        push_children(*node, hidden || hidden_here(*node), stack);
    }
    co_return true;
}

// The map finds a group by its key, while the list keeps groups in the order they were first met;
// walking the map instead would follow material addresses, which differ from run to run.
struct MeshGroups {
    std::map<MeshKey, size_t> index;
    std::vector<std::vector<MeshRef>> list;
};

engine::Task<bool> group_meshes(const engine::NodeRef<engine::Node3D>& zone, const Collected& collected,
                                engine::SceneTree* tree, int64_t ticket, MeshGroups& groups) {
    for (const MeshRef& ref : collected.meshes) {
        const bool alive = co_await V47Rifts::slice(tree, ticket, LABEL);
        if (!alive) {
            co_return false;
        }
        engine::MeshInstance3D* mesh = ref.get();
        if (mesh == nullptr || !zone) {
            co_return false;
        }
        const float range = range_for_extent(QNBatching::extent(*mesh));
        // Done before the key is made, so that the group shares the final range. A longer range is
        // kept and a shorter one raised: at an extent of 2, a range of 0 becomes 65 and 100 stays;
        // at an extent of 10, 65 becomes 150.
        mesh->visibility_range_end = std::max(mesh->visibility_range_end, range);
        const MeshKey key{mesh->material_override.get(), cell_of(mesh->global_aabb().center()), mesh->cast_shadow,
                          mesh->visibility_range_end, mesh->layers};
        // The list's size is the index the new group will get. If the key exists, emplace changes
        // nothing and returns the old index.
        const auto [it, added] = groups.index.emplace(key, groups.list.size());
        if (added) {
            groups.list.emplace_back();
        }
        groups.list[it->second].push_back(ref);
    }
    co_return true;
}

// A mesh left on its own goes directly under the zone where it is, so that it streams like a batch.
void stream_alone(engine::Node3D& zone, engine::MeshInstance3D& mesh) {
    if (mesh.get_parent() != &zone) {
        // Taken before the mesh is detached and written back under the new parent, or the mesh
        // would jump by its old parents' transforms.
        const engine::Transform3D place = mesh.global_transform();
        std::unique_ptr<engine::Node> owned = mesh.get_parent()->remove_child(&mesh);
        zone.add_child(std::move(owned));
        mesh.set_global_transform(place);
    }
    mesh.set_meta("v26_stream_sector", true);
}

// Works in two stages: first it waits once per member, then it merges and swaps the nodes with no
// wait in between, so that nothing can be freed half-way.
engine::Task<bool> merge_group(const engine::NodeRef<engine::Node3D>& zone, const std::vector<MeshRef>& group,
                               engine::SceneTree* tree, int64_t ticket, int64_t& removed) {
    for (const MeshRef& ref : group) {
        const bool alive = co_await V47Rifts::slice(tree, ticket, LABEL);
        if (!alive || !ref) {
            co_return false;
        }
    }
    // Pointers are collected after the last wait and checked again below, because a member that
    // passed the loop early may have been freed during a later member's wait.
    std::vector<engine::MeshInstance3D*> members;
    for (const MeshRef& ref : group) {
        members.push_back(ref.get());
    }
    engine::Node3D* z = zone.get();
    if (z == nullptr || std::find(members.begin(), members.end(), nullptr) != members.end()) {
        co_return false;
    }
    const QNBatching::Merged merged = QNBatching::merge(members, z);
    // Any member could serve as the model: the key makes them equal in material, shadow, range and
    // layers.
    std::unique_ptr<engine::MeshInstance3D> batch = QNBatching::batch_node(merged, *members.front());
    batch->name = "StaticSector";
    batch->set_meta("v26_stream_sector", true);
    z->add(std::move(batch));
    // The sources go only after their geometry has been merged. The returned owner is discarded,
    // which destroys each node.
    for (engine::MeshInstance3D* m : members) {
        m->get_parent()->remove_child(m);
    }
    // Counts the net saving: five meshes turned into one batch add 4.
    removed += static_cast<int64_t>(members.size()) - 1;
    co_return true;
}

engine::Task<bool> merge_meshes(QNWorld& world, const engine::NodeRef<engine::Node3D>& zone, const MeshGroups& groups,
                                int64_t ticket, int64_t& counter, int64_t& removed) {
    engine::SceneTree* tree = world.get_tree();
    for (const auto& group : groups.list) {
        // Pauses at every twelfth group. The counter belongs to optimize and runs on through the
        // bodies.
        if (++counter % GROUPS_PER_STEP == 0) {
            const bool alive = co_await world._load_step(ticket, LABEL);
            if (!alive) {
                co_return false;
            }
        }
        if (!zone) {
            co_return false;
        }
        if (group.size() == 1) {
            engine::MeshInstance3D* mesh = group.front().get();
            if (mesh == nullptr) {
                co_return false;
            }
            stream_alone(*zone.get(), *mesh);
            continue;
        }
        const bool done = co_await merge_group(zone, group, tree, ticket, removed);
        if (!done) {
            co_return false;
        }
    }
    co_return true;
}

// Moves the body's shapes into the sector body where they are in the world, then frees the body.
void join(engine::StaticBody3D& body, engine::StaticBody3D& sector) {
    // A copy of the child list, since removing shapes changes the list being walked. The cast
    // relies on plain_body, which merge_bodies checks directly before the call.
    std::vector<engine::CollisionShape3D*> shapes;
    for (const auto& child : body.get_children()) {
        shapes.push_back(static_cast<engine::CollisionShape3D*>(child.get()));
    }
    for (engine::CollisionShape3D* shape : shapes) {
        // The sector body has its own position, so the shape's world transform is saved and
        // restored around the move.
        const engine::Transform3D place = shape->global_transform();
        sector.add_child(body.remove_child(shape));
        shape->set_global_transform(place);
    }
    // Destroys the emptied body, so the caller must not touch it afterwards.
    body.get_parent()->remove_child(&body);
}

struct BodyTally {
    int64_t sectors = 0;
    int64_t freed = 0;
};

engine::Task<bool> merge_bodies(QNWorld& world, const engine::NodeRef<engine::Node3D>& zone, const Collected& collected,
                                int64_t ticket, int64_t& counter, BodyTally& tally) {
    std::map<BodyKey, engine::NodeRef<engine::StaticBody3D>> sectors;
    for (const BodyRef& ref : collected.bodies) {
        // The count continues from the mesh groups: after 30 groups the first pause comes at the
        // 70th body.
        if (++counter % BODIES_PER_STEP == 0) {
            const bool alive = co_await world._load_step(ticket, PHYSICS_LABEL);
            if (!alive) {
                co_return false;
            }
        }
        engine::Node3D* z = zone.get();
        if (z == nullptr) {
            co_return false;
        }
        engine::StaticBody3D* body = ref.get();
        // Tested again because the body may have changed since the walk. Unlike a missing mesh, a
        // missing body is skipped and doesn't end the pass.
        if (body == nullptr || !plain_body(*body)) {
            continue;
        }
        // The body's origin alone picks the sector, so its shapes may reach over the cell's edge.
        const glm::vec3 at = body->global_position();
        const BodyKey key{cell_of(at), body->get_collision_layer(), body->get_collision_mask()};
        engine::NodeRef<engine::StaticBody3D>& sector = sectors[key];
        // True for a new key, whose reference starts empty, and also when the sector body was
        // freed during a wait; either way a new one is made.
        if (!sector) {
            auto made = std::make_unique<engine::StaticBody3D>("SolidSector");
            // Cell (2, 0, -1) gives the corner (48, 0, -24). It only sets the sector's origin;
            // join places the shapes in world space.
            const glm::vec3 corner{static_cast<float>(key.cell.x) * CELL_X, static_cast<float>(key.cell.y) * CELL_Y,
                                   static_cast<float>(key.cell.z) * CELL_Z};
            made->set_position(corner);
            made->set_collision_layer(key.layer);
            made->set_collision_mask(key.mask);
            sector.reset(z->add(std::move(made)));
            tally.sectors += 1;
        }
        join(*body, *sector.get());
        tally.freed += 1;
    }
    co_return true;
}

void record(engine::Node3D& zone, int64_t removed, int64_t before, int64_t after, int64_t bodies_removed) {
    engine::Variant stats = engine::Variant::object();
    stats["mesh_nodes_removed"] = removed;
    stats["static_bodies_before"] = before;
    stats["static_bodies_after"] = after;
    stats["bodies_removed"] = bodies_removed;
    zone.set_meta("v151_static_stats", std::move(stats));
}

} // namespace

// The limits belong to the smaller class: an extent of exactly 15 gives 150, and exactly 3 gives
// 65.
float range_for_extent(float extent) {
    if (extent > 15.0f) {
        return 360.0f;
    }
    return extent > 3.0f ? 150.0f : 65.0f;
}

// Collects and groups first, then merges meshes and finally bodies. No batch is made during the
// first two stages, so a failure there leaves the meshes in place, though some ranges may already
// be raised and structures prepared.
engine::Task<bool> optimize(QNWorld& world, int64_t ticket) {
    const engine::NodeRef<engine::Node3D> zone = world.zone;
    engine::SceneTree* tree = world.get_tree();
    if (!zone || tree == nullptr) {
        co_return false;
    }
    const Guarded guarded = guarded_of(world);
    // Lives in this coroutine's frame, which outlasts the awaited tasks, so they may hold it by
    // reference.
    Collected collected;
    if (!co_await collect(zone, guarded, tree, ticket, collected)) {
        co_return false;
    }
    MeshGroups groups;
    if (!co_await group_meshes(zone, collected, tree, ticket, groups)) {
        co_return false;
    }
    int64_t counter = 0;
    int64_t removed = 0;
    if (!co_await merge_meshes(world, zone, groups, ticket, counter, removed)) {
        co_return false;
    }
    // Counts the plain bodies the walk collected, not every static body in the zone.
    const auto bodies = static_cast<int64_t>(collected.bodies.size());
    if (tree->has_user_arg(SEPARATE_STATICS)) {
        record(*zone.get(), removed, bodies, bodies, 0);
        co_return true;
    }
    BodyTally tally;
    if (!co_await merge_bodies(world, zone, collected, ticket, counter, tally)) {
        co_return false;
    }
    if (!zone) {
        co_return false;
    }
    // The last figure is net: 100 bodies joined into 12 sectors give 88. A body alone in its
    // sector is still replaced and adds 0.
    record(*zone.get(), removed, bodies, tally.sectors, tally.freed - tally.sectors);
    co_return true;
}

} // namespace QNV151Optimizer
