// QNV56Population — which ambient ids it owns, the slots it leaves, the creature pass and the NPC figures.
#include "game/creatures/v56_population.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/scene_tree.h"
#include "engine/core/variant.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/creatures/creature.h"
#include "game/creatures/v59_creature_brain.h"
#include "game/geometry/v151_performance.h"
#include "game/player/avatar.h"
#include "game/player/player.h"
#include "game/scenery/detail.h"
#include "game/scenery/v57_population.h"
#include "game/world/population_save.h"
#include "game/world/v47_rifts.h"
#include "game/world/world.h"

namespace {

// Compared as plain beginnings of the id: "j_wolf" also takes "j_wolf_2" or "j_wolves", while
// "outer_" needs its underscore.
constexpr std::array<std::string_view, 13> MANAGED_PREFIXES{
    "outer_",   "hazard_",  "v4_patrol_", "release102_guard_", "j_wolf", "j_deer", "j_boar",
    "j_raider", "j_archer", "v_raider",   "v_archer",          "v_wolf", "v_deer"};
// These must match the whole id, so "j_herb_2" is not managed.
constexpr std::array<std::string_view, 2> MANAGED_IDS{"j_herb", "j_roamer"};

// Height is ignored, so a creature on a cliff above the player counts as near.
double flat_distance(const glm::vec3& a, const glm::vec3& b) {
    return std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.z) - b.z);
}

glm::vec3 spawn_point(const engine::Variant& spawn) {
    return engine::to_vec3(engine::field(spawn, "pos"));
}

// A plain talking NPC (or the adventure scout) is ambient; any other entry serves the player.
bool service_npc(QNWorld& world, const LocalNpcRecord& row) {
    // An NPC without a talk entry counts as ambient.
    const NodeEntry* entry = QNDetail::talk_entry(world, row);
    if (entry == nullptr) {
        return false;
    }
    const std::string type = engine::text_field(entry->data, "type");
    if (type == "adventure" && engine::text_field(entry->data, "id") == "role_scout") {
        return false;
    }
    return type != "local";
}

// Only the figure goes; the node and its row stay, so the NPC can be given a figure again later.
// Calling it on a row without a figure just hides the node.
void free_figure(LocalNpcRecord& row) {
    if (engine::Node3D* rig = row.model.rig.get()) {
        rig->queue_free();
    }
    // Clears the references at once, though the rig itself is only queued. A null rig is how
    // refresh_npcs knows that a figure must be built.
    row.model = AvatarModel{};
    if (engine::Node3D* node = row.node.get()) {
        node->hide();
    }
}

// Needs a row with a node, which refresh_npcs has checked. The model must exist before the outfit,
// weapon and style are put on it; an empty outfit becomes "explorer".
void build_figure(LocalNpcRecord& row) {
    row.model = QNAvatar::create(row.node.get(), true, row.female);
    if (engine::Node3D* pack = row.model.pack.get()) {
        pack->hide();
    }
    QNAvatar::outfit(row.model, row.outfit.empty() ? "explorer" : row.outfit, row.armed);
    QNAvatar::weapon(row.model, row.weapon);
    QNV57Population::npc_style(row);
}

} // namespace

// For example "v_deer_3" is managed with the default event of -1, but not with event 0 or above.
bool QNV56Population::managed(const std::string& id, int event) {
    if (event >= 0) {
        return false;
    }
    return std::any_of(MANAGED_PREFIXES.begin(), MANAGED_PREFIXES.end(),
                       [&id](std::string_view prefix) { return id.starts_with(prefix); }) ||
           std::find(MANAGED_IDS.begin(), MANAGED_IDS.end(), id) != MANAGED_IDS.end();
}

int QNV56Population::remaining(QNWorld& world) {
    const auto* population = dynamic_cast<const QNV56Population*>(world.v56_population.get());
    const int used = population != nullptr ? population->active_count() : 0;
    // With a cap of 12 and 5 active creatures 7 slots are left; with 15 active, as fights may
    // cause, the result is 0 and not -3.
    return std::max(0, QNV57Population::ambient_cap(world) - used);
}

int QNV56Population::active_count() const {
    // Entries whose creature has been freed stay in the map until the next refresh, so they are
    // skipped here.
    return static_cast<int>(
        std::count_if(active.begin(), active.end(), [](const auto& entry) { return entry.second.get() != nullptr; }));
}

// Must run before the first pass: without w both refresh methods return at once.
void QNV56Population::setup(QNWorld& world) {
    w = &world;
    name = NODE_NAME;
}

void QNV56Population::_ready() {
    set_process(true);
}

void QNV56Population::_process(double delta) {
    const Game* game = game_context::game_of(*this);
    engine::SceneTree* tree = get_tree();
    const auto* rifts = engine::find<V47Rifts>(tree);
    if (game == nullptr || !game->started || game->paused || (rifts != nullptr && rifts->transition_in_progress)) {
        return;
    }
    // The timer stands still while the game is paused or a rift transition runs. It starts at 0,
    // so the first running frame makes a pass.
    timer -= delta;
    if (timer <= 0.0) {
        // Set afresh and not added to, so one long frame leads to one pass and not to several in a
        // row.
        timer = PERIOD;
        refresh();
    }
}

// Builds the list of wanted ids, fighters first and then the nearest spawn points up to the cap.
// It then removes active creatures not on the list and spawns at most one missing one.
void QNV56Population::refresh() {
    QNWorld* world = w.get();
    engine::SceneTree* tree = get_tree();
    Game* game = game_context::game_of(*this);
    if (world == nullptr || tree == nullptr || game == nullptr || world->player == nullptr) {
        return;
    }
    const glm::vec3 at = world->player->global_position();
    const engine::Variant& spawns = world->v56_spawns;
    std::vector<std::pair<double, std::string>> by_distance;
    for (auto it = spawns.begin(); it != spawns.end(); ++it) {
        // Candidates are ordered by their spawn point, even those already alive that have walked
        // away from it.
        by_distance.emplace_back(flat_distance(spawn_point(*it), at), it.key());
    }
    std::stable_sort(by_distance.begin(), by_distance.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    // Creatures in a fight, or hurt, stay whatever the cap.
    std::vector<std::string> wanted;
    // Must come first: the loops below use the references in active without testing them for null.
    std::erase_if(active, [](const auto& entry) { return entry.second.get() == nullptr; });
    for (const auto& [id, ref] : active) {
        const QNCreature* creature = ref.get();
        if (creature->alive() && flat_distance(creature->global_position(), at) <= ENGAGED_REACH &&
            (creature->aggro || creature->hp < creature->max_hp())) {
            // Fighters take up slots before anyone else and may exceed the cap: with a cap of 6
            // and 8 fighters, all 8 stay and the loop below stops at once.
            wanted.push_back(id);
        }
    }
    const auto is_wanted = [&wanted](const std::string& id) {
        return std::find(wanted.begin(), wanted.end(), id) != wanted.end();
    };
    const PerformanceProfileRecord& budget = QNV151Performance::budget(*tree);
    const int cap = QNV57Population::ambient_cap(*world);
    for (const auto& [spawn_distance, id] : by_distance) {
        if (static_cast<int>(wanted.size()) >= cap) {
            break;
        }
        if (is_wanted(id) || population_save::dead(game->state, id) || QNV59CreatureBrain::cooling_down(*game, id)) {
            continue;
        }
        const auto found = active.find(id);
        const bool live = found != active.end();
        // A live creature is measured from where it is now, a missing one from where it would
        // appear.
        const double distance = live ? flat_distance(found->second->global_position(), at) : spawn_distance;
        // The two radii keep creatures from flickering at the border: at 45 m a live one stays if
        // the profile's keep radius allows, but a new one doesn't come.
        if (distance > (live ? std::min(ACTIVE_REACH, budget.keep) : std::min(NEW_REACH, budget.load))) {
            continue;
        }
        const glm::vec3 home = spawn_point(engine::field(spawns, id));
        // Compares spawn points, not present positions. As the nearest are handled first, of two
        // points 10 m apart the farther one is dropped, even if its creature is alive but not
        // fighting.
        const bool crowded = std::any_of(wanted.begin(), wanted.end(), [&](const std::string& other) {
            return flat_distance(spawn_point(engine::field(spawns, other)), home) < SPACING;
        });
        if (!crowded) {
            wanted.push_back(id);
        }
    }

    // Gathered first because remove erases from active, which would invalidate the iterator of a
    // loop over it.
    std::vector<std::string> leaving;
    for (const auto& [id, ref] : active) {
        if (!is_wanted(id)) {
            leaving.push_back(id);
        }
    }
    for (const std::string& id : leaving) {
        remove(id);
    }
    // The fighters at the front are already active and are passed over, so the first missing id is
    // the nearest one wanted.
    for (const std::string& id : wanted) {
        if (active.contains(id)) {
            continue;
        }
        const engine::Variant& spawn = engine::field(spawns, id);
        auto* creature = dynamic_cast<QNCreature*>(
            world->spawn_creature(engine::text_field(spawn, "kind"), id, spawn_point(spawn), -1, true));
        if (creature != nullptr) {
            // Streamed in and out like the sector creatures, it fights other species as they do.
            creature->set_meta("streamed", true);
            active[id] = creature;
            if (const auto remembered = health.find(id); remembered != health.end()) {
                // The remembered health can only lower the fresh value: 30 remembered against 50
                // at spawn gives 30.
                creature->hp = std::min(creature->hp, remembered->second);
            }
        }
        // Ends the loop after one attempt to spread the cost of spawning. Three missing creatures
        // come over three passes, the third 0.8 s after the first.
        break;
    }
    refresh_npcs();
}

// The id is still read after the entry is erased, so it must not refer to the map's own key;
// refresh passes copies.
void QNV56Population::remove(const std::string& id) {
    const auto found = active.find(id);
    if (found == active.end()) {
        return;
    }
    QNCreature* creature = found->second.get();
    active.erase(found);
    // A defeated creature finishes its own fall and frees itself.
    if (creature == nullptr || !creature->alive()) {
        return;
    }
    health[id] = creature->hp;
    if (QNWorld* world = w.get()) {
        // Taken off the enemy list now, so that opponent scans don't pick a creature that is about
        // to be freed.
        std::erase_if(world->enemies,
                      [creature](const engine::NodeRef<engine::Node>& ref) { return ref.get() == creature; });
    }
    creature->queue_free();
}

void QNV56Population::refresh_npcs() {
    QNWorld* world = w.get();
    engine::SceneTree* tree = get_tree();
    if (world == nullptr || tree == nullptr || world->player == nullptr) {
        return;
    }
    const glm::vec3 at = world->player->global_position();
    // Indices are sorted instead of the rows, so world->locals keeps its order and chosen can name
    // rows by position.
    std::vector<size_t> order(world->locals.size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return flat_distance(world->locals[a].home, at) < flat_distance(world->locals[b].home, at);
    });
    const PerformanceProfileRecord& budget = QNV151Performance::budget(*tree);
    // The clamp keeps the profile number within the four entries of the table.
    const int ambient_limit = AMBIENT_NPCS[static_cast<size_t>(std::clamp(QNV151Performance::current(*tree), 0, 3))];
    std::vector<size_t> chosen;
    int ambient_chosen = 0;
    for (const size_t index : order) {
        const LocalNpcRecord& row = world->locals[index];
        if (!row.v56_lazy || row.node == nullptr) {
            continue;
        }
        const bool service = service_npc(*world, row);
        const double distance = flat_distance(row.home, at);
        // An ambient NPC that has a figure uses the keep radius and one without it the load
        // radius, so figures aren't rebuilt at the border.
        const double range = service ? SERVICE_REACH : row.model.rig != nullptr ? budget.crowd_keep : budget.crowd_load;
        if (distance > range) {
            continue;
        }
        if (!service) {
            // With a limit of 1 and NPCs at 3, 5 and 9 m, the first two are chosen and the third
            // is not. The loop goes on, since a service NPC farther out may still qualify.
            if (ambient_chosen >= ambient_limit && distance > CLOSE_NPC) {
                continue;
            }
            ++ambient_chosen;
        }
        chosen.push_back(index);
    }
    // Figures are freed before a new one is built. Rows that aren't lazy are left alone.
    for (size_t index = 0; index < world->locals.size(); ++index) {
        LocalNpcRecord& row = world->locals[index];
        if (row.v56_lazy && std::find(chosen.begin(), chosen.end(), index) == chosen.end()) {
            free_figure(row);
        }
    }
    for (const size_t index : chosen) {
        LocalNpcRecord& row = world->locals[index];
        row.node->show();
        if (row.model.rig == nullptr) {
            build_figure(row);
            // One build ends the pass; chosen NPCs farther away that still lack a figure wait for
            // a later one.
            return;
        }
    }
}
