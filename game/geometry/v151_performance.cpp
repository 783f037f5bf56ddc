// QNV151Performance — the profiles, the device's first choice, their application and the measuring controller.
#include "game/geometry/v151_performance.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include <glm/geometric.hpp>

#include "engine/core/scene_tree.h"
#include "engine/scene3d/light_3d.h"
#include "engine/scene3d/material.h"
#include "engine/scene3d/multimesh_instance_3d.h"
#include "engine/scene3d/render_scene.h"
#include "engine/scene3d/scene_walk.h"
#include "game/core/game.h"
#include "game/core/v73_platform.h"
#include "game/geometry/v26_streaming.h"
#include "game/world/population.h"
#include "game/world/v17_nature.h"
#include "game/world/world.h"

namespace {

// Keeps one quality profile index per scene tree and turns it into render, shadow, scenery and
// frame-cap settings. The index starts from the saved settings or, failing that, from the device's
// memory and cores; setup then collects the zone's scenery and applies the profile to it. While a
// started game runs with automatic quality, frame times fill a window of at least a second, whose
// 90th percentile may move the index one step, which applies it and writes it back to the
// settings. Because the index belongs to the tree and not to the controller, the static readers
// work without a controller.
constexpr int LIGHTEST = 0;
constexpr int REDUCED = 1;
constexpr int RICHEST = QNV151Performance::COUNT - 1;
constexpr int BALANCED = QNV151Performance::BALANCED;

// A phone below this memory, or with fewer cores than MIN_CORES, gets the lightest profile; one with at least
// RICH_MEMORY and RICH_CORES the balanced one; any other phone the reduced one.
constexpr uint64_t LOW_MEMORY = 3'500'000'000;
constexpr int MIN_CORES = 4;
constexpr uint64_t RICH_MEMORY = 7'500'000'000;
constexpr int RICH_CORES = 8;

int clamp_profile(int64_t profile) {
    return static_cast<int>(std::clamp<int64_t>(profile, LIGHTEST, RICHEST));
}

// The profile the save keeps, when it keeps a number (a text, a flag or a non-finite value is no profile).
std::optional<int> stored_profile(const Game* game) {
    if (game == nullptr) {
        return std::nullopt;
    }
    const engine::Variant& stored = engine::field(game->settings, "v151_profile");
    if (!engine::is_number(stored)) {
        return std::nullopt;
    }
    return clamp_profile(engine::clamped_int(stored, LIGHTEST, RICHEST, BALANCED));
}

// Settings that are neither an object nor null are left untouched, since a key can't be put into
// them; the profile then holds for the tree alone.
void store_profile(Game* game, int profile) {
    if (game != nullptr && (game->settings.is_object() || game->settings.is_null())) {
        game->settings["v151_profile"] = profile;
    }
}

// A missing game counts as automatic. The frame cap in apply relies on this: it reads
// game->settings only when the answer is false, so never through a null game.
bool auto_quality(const Game* game) {
    return game == nullptr || engine::bool_field(game->settings, "auto_quality", true);
}

// Unknown memory sets no limit: only the core count can then lower a phone.
int device_profile(bool mobile, uint64_t memory, int cores) {
    if (!mobile) {
        return BALANCED;
    }
    if ((memory > 0 && memory < LOW_MEMORY) || cores < MIN_CORES) {
        return LIGHTEST;
    }
    if (memory >= RICH_MEMORY && cores >= RICH_CORES) {
        return BALANCED;
    }
    return REDUCED;
}

// A base of 170 at factor 0.50 would give 85 and is held at 90; a base of 40 would give 20 and is
// held at 28. The floor is picked by the unscaled base, so an object keeps the same floor in all
// profiles.
float ranged(float base, double distance) {
    const float floor =
        base >= QNV151Performance::FAR_BASE ? QNV151Performance::FAR_FLOOR : QNV151Performance::NEAR_FLOOR;
    return std::max(floor, static_cast<float>(base * distance));
}

} // namespace

// Without a state node the answer is BALANCED. The index is clamped again on reading because the
// state's field is public and becomes an array index in budget.
int QNV151Performance::current(const engine::SceneTree& tree) {
    const auto* state = tree.find<QNV151PerformanceState>();
    return clamp_profile(state != nullptr ? state->current : BALANCED);
}

void QNV151Performance::set_current(engine::SceneTree& tree, int profile) {
    tree.service<QNV151PerformanceState>().current = clamp_profile(profile);
}

const PerformanceProfileRecord& QNV151Performance::budget(const engine::SceneTree& tree) {
    return PROFILES.at(static_cast<size_t>(current(tree)));
}

const PerformanceProfileRecord& QNV151Performance::budget() {
    const engine::SceneTree* tree = engine::SceneTree::current();
    return tree != nullptr ? budget(*tree) : PROFILES.at(BALANCED);
}

int QNV151Performance::foliage_count(int instances, int profile) {
    const double share = FOLIAGE_SHARES.at(static_cast<size_t>(clamp_profile(profile)));
    // At a share of 0.40, 50 instances give 20, 20 give 12 because 8 is under the floor, and 5
    // give 5 because the floor itself is limited to what exists.
    return std::max(std::min(FOLIAGE_FLOOR, instances), static_cast<int>(std::floor(instances * share)));
}

void QNV151Performance::foliage_budget(engine::Node& node) {
    auto* multi = dynamic_cast<engine::MultiMeshInstance3D*>(&node);
    if (multi == nullptr || !multi->multimesh || !node.has_meta("v56_density")) {
        return;
    }
    const engine::SceneTree* tree = node.get_tree();
    const int profile = tree != nullptr ? current(*tree) : BALANCED;
    // The count is taken from the full instance_count and not from the visible one, so applying
    // profiles repeatedly doesn't thin the foliage further and a richer profile brings instances
    // back.
    multi->multimesh->visible_instance_count = foliage_count(multi->multimesh->instance_count(), profile);
}

void QNV151Performance::select_initial(engine::SceneTree& tree) {
    Game* game = tree.find<Game>();
    // A stored profile ends the choice here, so the device is examined only while the settings
    // hold no number for it.
    if (const std::optional<int> stored = stored_profile(game)) {
        set_current(tree, *stored);
        return;
    }
    const auto* platform = tree.find<V73Platform>();
    const PlatformFacts facts = platform != nullptr ? platform->facts : PlatformFacts::detect();
    bool mobile = false;
    {
        // The mobile answer is the current tree's: make it this one.
        engine::SceneTree::Scope scope(tree);
        mobile = V73Platform::is_mobile();
    }
    set_current(tree, device_profile(mobile, facts.memory, facts.cores));
    // Stored after set_current so that the settings receive the clamped index the tree really
    // uses.
    store_profile(game, current(tree));
}

void QNV151Performance::_ready() {
    set_process(true);
}

// The lists must be gathered before apply walks them. The stored profile overrides the tree's
// index here; with nothing stored, the tree's index stays as it was.
void QNV151Performance::setup(QNWorld& root) {
    world = &root;
    if (engine::SceneTree* tree = get_tree()) {
        if (const std::optional<int> stored = stored_profile(tree->find<Game>())) {
            set_current(*tree, *stored);
        }
    }
    gather(root.zone.get());
    apply();
}

// Only what has a range, or small multi-meshes, is ranged by the profile: terrain, water and large single
// meshes keep being drawn at any distance.
void QNV151Performance::gather(engine::Node* zone) {
    visuals.clear();
    foliage.clear();
    if (zone == nullptr) {
        return;
    }
    engine::walk_scenery(zone, [this](engine::Node* node) {
        if (auto* geometry = dynamic_cast<engine::GeometryInstance3D*>(node)) {
            if (geometry->visibility_range_end > 0.0f) {
                visuals.push_back({geometry, geometry->visibility_range_end});
            } else if (auto* multi = dynamic_cast<engine::MultiMeshInstance3D*>(node);
                       multi != nullptr && multi->multimesh &&
                       glm::length(multi->multimesh->aabb().size) < SMALL_MULTIMESH) {
                visuals.push_back({geometry, MULTIMESH_RANGE});
            }
        }
        // This mark only puts the node on the list; foliage_budget acts on it only if it also
        // carries v56_density.
        if (node->has_meta("v151_foliage")) {
            foliage.emplace_back(node);
        }
        return engine::Walk::Continue;
    });
}

void QNV151Performance::apply() {
    QNWorld* root = world.get();
    engine::SceneTree* tree = get_tree();
    if (root == nullptr || tree == nullptr) {
        return;
    }
    const int profile = current(*tree);
    const auto index = static_cast<size_t>(profile);
    const PerformanceProfileRecord& b = PROFILES.at(index);
    for (const auto& [key, material] : QNV17Nature::landscape_materials()) {
        material->set_shader_parameter("detail_quality", profile);
    }
    engine::RenderSettings& view = tree->service<engine::RenderScene>().renderer().settings;
    view.scale = b.scale;
    view.msaa = MSAA.at(index);
    view.shadows = SHADOWS.at(index);
    if (engine::DirectionalLight3D* sun = root->sun.get()) {
        sun->directional_shadow_max_distance = SHADOW_DISTANCES.at(index);
    }
    for (const Visual& visual : visuals) {
        if (engine::GeometryInstance3D* node = visual.node.get()) {
            // Computed from the recorded base each time, so switching down and up again returns to
            // the same range.
            node->visibility_range_end = ranged(visual.base, b.distance);
        }
    }
    for (const engine::NodeRef<engine::Node>& ref : foliage) {
        if (engine::Node* node = ref.get()) {
            foliage_budget(*node);
        }
    }
    Game* game = tree->find<Game>();
    // Steps made by the controller pass through here too, so setup on a later zone starts from the
    // last profile applied.
    store_profile(game, profile);
    if (!tree->headless()) {
        const int fps =
            auto_quality(game)
                ? AUTO_FPS
                : static_cast<int>(engine::clamped_int(engine::field(game->settings, "fps"), 30, AUTO_FPS, 30));
        tree->set_max_fps(fps);
    }
    if (auto* population = dynamic_cast<QNPopulation*>(root->population.get())) {
        population->refresh();
    }
    if (auto* streaming = dynamic_cast<QNV26Streaming*>(root->v26_stream.get())) {
        streaming->refresh();
    }
}

// The cooldown restarts even when the clamped profile is the one already in use. The window is
// emptied because its frames were measured under the previous profile and would distort the next
// decision.
void QNV151Performance::set_profile(int profile) {
    if (engine::SceneTree* tree = get_tree()) {
        set_current(*tree, profile);
    }
    apply();
    cooldown = COOLDOWN;
    stable_seconds = 0.0;
    restart_window();
}

// With the cooldown at 3 s, a p90 of 0.035 changes nothing while 0.050 steps down at once. Times
// between CALM and SLOW change nothing but reset the calm stretch, and this gap keeps the profile
// from swinging between two neighbours. Stepping up needs 22 s of calm windows in a row, counted
// by their real length.
void QNV151Performance::observe(double p90, double window) {
    frame_p90_ms = p90 * 1000.0;
    const engine::SceneTree* tree = get_tree();
    const int profile = tree != nullptr ? current(*tree) : BALANCED;
    if (p90 > SLOW) {
        stable_seconds = 0.0;
        if (profile > LIGHTEST && (cooldown <= 0.0 || p90 > URGENT)) {
            set_profile(profile - 1);
        }
    } else if (p90 < CALM) {
        stable_seconds += window;
        if (cooldown <= 0.0 && stable_seconds >= CALM_SECONDS && profile < RICHEST) {
            set_profile(profile + 1);
        }
    } else {
        stable_seconds = 0.0;
    }
}

// Requiring automatic quality also keeps out a player's 30 fps cap, whose frames of about 33 ms
// lie above SLOW and would be taken for load.
bool QNV151Performance::measuring() const {
    const engine::SceneTree* tree = get_tree();
    if (tree == nullptr || tree->headless()) {
        return false;
    }
    const Game* game = tree->find<Game>();
    return game != nullptr && game->started && !game->paused && auto_quality(game);
}

void QNV151Performance::_process(double delta) {
    // Returning here freezes the cooldown and the partly filled window, so both go on after a
    // pause where they stopped.
    if (!measuring()) {
        return;
    }
    const double frame = std::isfinite(delta) ? std::max(0.0, delta) : 0.0;
    // The cooldown takes the whole frame but the window the capped one: a 2 s hitch takes 2 s off
    // the cooldown and adds 0.25 s to the window.
    cooldown = std::max(0.0, cooldown - frame);
    const double counted = std::min(frame, LONGEST_FRAME);
    samples.push_back(counted);
    elapsed += counted;
    if (elapsed < WINDOW) {
        return;
    }
    std::sort(samples.begin(), samples.end());
    // At least one sample was just added, so count - 1 can't wrap. With 60 samples the index is
    // 54, which leaves the five slowest frames out of the decision.
    const size_t count = samples.size();
    // The 90th percentile's index, floor(count × 0.9), in whole numbers.
    const size_t at = std::min(count - 1, count * 9 / 10);
    const double window = elapsed;
    observe(samples[at], window);
    restart_window();
}

void QNV151Performance::restart_window() {
    samples.clear();
    elapsed = 0.0;
}
