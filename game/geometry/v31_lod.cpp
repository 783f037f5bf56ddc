// QNV31LOD — complete structures chosen, landmark roots gathered, silhouette colours.
#include "game/geometry/v31_lod.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_set>
#include <variant>

#include "engine/core/scene_tree.h"
#include "engine/core/variant.h"
#include "engine/scene3d/material.h"
#include "game/geometry/batching.h"
#include "game/geometry/v53_building_lod.h"
#include "game/world/v47_rifts.h"
#include "game/world/world.h"

namespace QNV31LOD {

namespace {

// Chooses the structures that get whole-building detail and takes each through batching and then a
// QNV53BuildingLOD controller. prepare works through the roots gathered by roots_of, pausing
// between them, and sets the COMPLETE marker that later runs skip. group supplies such roots from
// the building side: it wraps new zone children under a node marked CANDIDATE, which landmark_root
// accepts whatever the name. color_of stands apart from that path and gives the controller's setup
// its silhouette colours.
bool flag(const engine::Node& node, const char* key) {
    return node.has_meta(key) && engine::to_bool(node.get_meta(key));
}

constexpr std::array<std::string_view, 5> LANDMARKS = {"V30Titanic", "V29EiffelTower", "V29Louvre",
                                                       "V29TeslaLaboratory", "V31TrainDepot"};
constexpr std::array<std::string_view, 2> LANDMARK_PREFIXES = {"IndustrialFactory", "ParisHaussmann"};
constexpr std::array<std::string_view, 5> COLOR_PARAMETERS = {"tint", "base_color", "color", "albedo", "albedo_color"};

// Homes come first, then the zone's landmark children; the set keeps a home that is also a
// landmark from being listed twice. References are returned instead of raw pointers because
// prepare suspends between roots and a node may be freed meanwhile.
std::vector<engine::NodeRef<engine::Node3D>> roots_of(const QNWorld& world) {
    std::vector<engine::NodeRef<engine::Node3D>> roots;
    std::unordered_set<const engine::Node*> seen;
    const auto take = [&](engine::Node3D* node) {
        if (node != nullptr && seen.insert(node).second) {
            roots.emplace_back(node);
        }
    };
    for (const NodeEntry& home : world.home_points) {
        take(home.node.get());
    }
    if (const engine::Node3D* zone = world.zone.get()) {
        for (const auto& child : zone->get_children()) {
            if (landmark_root(*child)) {
                take(dynamic_cast<engine::Node3D*>(child.get()));
            }
        }
    }
    return roots;
}

// Numbering starts at 2: with Depot and Depot2 already taken, the title Depot gives Depot3.
std::string unique_name(const engine::Node& parent, const std::string& title) {
    if (parent.find_child(title, false) == nullptr) {
        return title;
    }
    for (int n = 2;; ++n) {
        std::string candidate = title + std::to_string(n);
        if (parent.find_child(candidate, false) == nullptr) {
            return candidate;
        }
    }
}

} // namespace

// STRUCTURE counts by its mere presence, while CANDIDATE must hold a true value. Prefixes also
// match numbered siblings such as ParisHaussmann2, but the LANDMARKS names must match exactly, so
// V29Louvre2 qualifies only through a marker.
bool landmark_root(const engine::Node& node) {
    if (node.has_meta(STRUCTURE) || flag(node, CANDIDATE)) {
        return true;
    }
    const std::string_view name = node.name;
    return std::any_of(LANDMARK_PREFIXES.begin(), LANDMARK_PREFIXES.end(),
                       [name](std::string_view prefix) { return name.starts_with(prefix); }) ||
           std::find(LANDMARKS.begin(), LANDMARKS.end(), name) != LANDMARKS.end();
}

engine::Task<bool> prepare(QNWorld& world, int64_t ticket) {
    engine::SceneTree* tree = world.get_tree();
    for (const auto& ref : roots_of(world)) {
        const bool alive = co_await V47Rifts::slice(tree, ticket, LABEL);
        if (!alive) {
            co_return false;
        }
        // Resolved only after the pause, since the root may have been freed during it; a vanished
        // root is skipped and does not end the run.
        engine::Node3D* root = ref.get();
        if (root == nullptr || flag(*root, PERMANENT) || flag(*root, COMPLETE)) {
            continue;
        }
        root->set_meta(DYNAMIC, true);
        // Also makes a QNV49Building under this root switch itself off, so that two controllers do
        // not both decide its visibility.
        root->set_meta(COMPLETE, true);
        if (!co_await QNBatching::optimize(root, {}, BATCH_RANGE, &world, ticket)) {
            co_return false;
        }
        engine::Node3D* building = ref.get();
        if (building == nullptr) {
            co_return false;
        }
        auto* lod = building->add_new<QNV53BuildingLOD>();
        if (!co_await lod->setup(world, *building, ticket)) {
            co_return false;
        }
    }
    // A ticket of 0 means there is none to check. Otherwise this last look catches one that died
    // after the final pause.
    co_return ticket > 0 ? world.ticket_alive(ticket) : true;
}

engine::Node3D* group(QNWorld& world, const std::vector<engine::Node*>& previous, const std::string& title,
                      const glm::vec3& position) {
    engine::Node3D* zone = world.zone.get();
    if (zone == nullptr) {
        return nullptr;
    }
    // Added before the zone is scanned, so the root is itself a new child and has to be excluded
    // below.
    auto* root = zone->add_new<engine::Node3D>(unique_name(*zone, title));
    root->set_position(position);
    root->set_meta(CANDIDATE, true);
    // Gathered first and moved afterwards, because moving a node changes the child list being
    // walked.
    std::vector<engine::Node3D*> fresh;
    for (const auto& child : zone->get_children()) {
        auto* spatial = dynamic_cast<engine::Node3D*>(child.get());
        if (spatial != nullptr && spatial != root &&
            std::find(previous.begin(), previous.end(), child.get()) == previous.end()) {
            fresh.push_back(spatial);
        }
    }
    for (engine::Node3D* spatial : fresh) {
        // Read before the node leaves the zone and set again under the root, which has its own
        // offset: in an unrotated zone, a child at x = 10 under a root at x = 4 ends with a local
        // x of 6.
        const engine::Transform3D at = spatial->global_transform();
        root->add_child(zone->remove_child(spatial));
        spatial->set_global_transform(at);
    }
    return root;
}

engine::Color color_of(const std::shared_ptr<engine::Material>& material) {
    if (const auto* standard = dynamic_cast<const engine::StandardMaterial*>(material.get())) {
        return standard->albedo_color;
    }
    // Uniforms are tried in the shader's own order, not that of COLOR_PARAMETERS. A matching name
    // whose value is not a Color is passed over and the search goes on; a null material fails both
    // casts and gets PLAIN_COLOR.
    if (const auto* shaded = dynamic_cast<const engine::ShaderMaterial*>(material.get()); shaded && shaded->shader) {
        for (const engine::Shader::Uniform& uniform : shaded->shader->uniforms()) {
            if (std::find(COLOR_PARAMETERS.begin(), COLOR_PARAMETERS.end(), uniform.name) == COLOR_PARAMETERS.end()) {
                continue;
            }
            const engine::ShaderValue& value = shaded->get_shader_parameter(uniform.name);
            if (const auto* c = std::get_if<engine::Color>(&value)) {
                return *c;
            }
        }
    }
    return engine::Color::hex(PLAIN_COLOR);
}

} // namespace QNV31LOD
