// QNPopulation — the sector plans, the open-position rules, the streaming of sectors and the activity pass.
#include "game/world/population.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <set>
#include <utility>

#include <glm/gtc/constants.hpp>

#include "engine/core/hash.h"
#include "engine/core/random.h"
#include "engine/core/scene_tree.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/creatures/creature.h"
#include "game/creatures/magic_world.h"
#include "game/creatures/v56_population.h"
#include "game/creatures/v59_creature_brain.h"
#include "game/districts/ancient_standin.h"
#include "game/districts/present_standin.h"
#include "game/geometry/batching.h"
#include "game/geometry/v151_performance.h"
#include "game/player/player.h"
#include "game/quests/v18_content.h"
#include "game/scenery/release_harbor.h"
#include "game/scenery/release_world.h"
#include "game/scenery/v11_caves.h"
#include "game/scenery/v57_population.h"
#include "game/world/interactables.h"
#include "game/world/population_save.h"
#include "game/world/terrain.h"
#include "game/world/v17_nature.h"
#include "game/world/waters.h"
#include "game/world/world.h"

namespace {

// The two newest eras by index. Eras 0 to 2 lie below ANCIENT and go through the cave check
// instead of a district check in open_position.
constexpr int ANCIENT = 3;
constexpr int PRESENT = 4;

// The place rules: pads, the monument terrace, the map's margins, water, height and slope, homes, the grid.
constexpr double PAD_GAP = 23.0;
// The second component is a world z, not a height: open_position expands it to {x, 0, z}, as it
// does for the build pads.
constexpr glm::vec2 TERRACE{228.0f, -28.0f};
constexpr double TERRACE_GAP = 25.0;
constexpr double EDGE_MARGIN = 12.0;
constexpr double SOUTH_MARGIN = 24.0;
constexpr double WATER_CLEARANCE = 0.45;
constexpr double HIGHEST = 27.0;
// Slope is sampled 2 m away on each side, and a height difference over 1.65 m rejects the place,
// which is a grade of about 0.83 or some 39 degrees.
constexpr double SLOPE_STEP = 2.0;
constexpr double STEEPEST = 1.65;
constexpr double HOME_GAP = 16.0;
constexpr int GRID_REACH = 2;

// The plan's generator seed and the era's stronger kinds by roll (below `below`, from the previous row's bound).
constexpr int64_t SEED_BASE = 812001;
constexpr int64_t SEED_ERA = 100000;
constexpr int64_t SEED_X = 73856093;
constexpr int64_t SEED_Z = 19349663;
// One row of the upgrade table. Rows of one era must stand in rising order of `below`, because
// creature_kind takes the first row that matches.
struct Stronger {
    int era;
    uint32_t below;
    const char* kind;
};
// With a roll of 0 to 99 in era 0, 0 to 7 gives alpha_raptor (8 %), 8 to 31 gives fast_raptor (24
// %) and the rest keep the ordinary species. In era 2 the shares are 14 % and 28 %. Eras without a
// row are never upgraded.
constexpr std::array<Stronger, 5> STRONGER{{
    {0, 8, "alpha_raptor"},
    {0, 32, "fast_raptor"},
    {1, 24, "dire_wolf"},
    {2, 14, "heavy_sentinel"},
    {2, 42, "robot"},
}};
// Indexed by slot number for slots 0 to 4. Slot 5 takes its item from element_of and slot 6 is the
// creature, so the length of this table decides where the element slot begins.
constexpr std::array<const char*, 5> SLOT_ITEMS{"wood", "stone", "gold_ore", "crystal", "food"};

// The rings a hand-placed resource standing in water moves out along.
constexpr std::array<double, 4> DRY_RINGS{7.0, 12.0, 18.0, 26.0};
// Twelve points stand 30 degrees apart, so the four rings offer at most 48 candidates, nearest
// ring first.
constexpr int RING_POINTS = 12;
constexpr double WOOD_SINK = 0.12;
constexpr double RESOURCE_SINK = 0.015;

// Matched against the start of a creature's id by critical_id, so a longer id such as "arena_3"
// counts too.
constexpr std::array<const char*, 7> CRITICAL_PREFIXES{"v151_mummy",    "v15_q",    "temple_guard", "present_quest",
                                                       "ancient_quest", "v8_guard", "arena"};

// Remainder in 0 to n - 1 for negative values as well, where % keeps the sign of the dividend: -7
// % 5 is -2, and this gives 3. Sectors west or north of the origin have negative indices, so plain
// % could produce a negative index. n must be positive.
int64_t floor_mod(int64_t value, int64_t n) {
    const int64_t r = value % n;
    return r < 0 ? r + n : r;
}

bool full_health(const QNCreature& creature) {
    return creature.hp >= creature.max_hp();
}

} // namespace

using QNTerrain::flat_distance;

// ---------------------------------------------------------------------------------------------------------
// Sectors

std::string QNPopulation::slot_id(int era, const Cell& cell, int slot) {
    // Two ints, two 64-bit numbers, the prefix and the separators need at most 70 bytes with the
    // terminator, so 96 never truncates. Saved deaths and depleted resources are looked up by this
    // text, so a changed format would no longer match existing entries.
    char text[96];
    std::snprintf(text, sizeof text, "v81_%d_%lld_%lld_%d", era, static_cast<long long>(cell.x),
                  static_cast<long long>(cell.z), slot);
    return text;
}

QNPopulation::Cell QNPopulation::cell_for(const glm::vec3& p) {
    return sector_grid::of(p);
}

glm::vec3 QNPopulation::center(const Cell& cell) {
    return sector_grid::centre(cell);
}

bool QNPopulation::critical_id(const std::string& id) {
    return std::any_of(CRITICAL_PREFIXES.begin(), CRITICAL_PREFIXES.end(),
                       [&id](const char* prefix) { return id.starts_with(prefix); });
}

// ---------------------------------------------------------------------------------------------------------
// Set-up and the frame

void QNPopulation::_ready() {
    set_process(true);
}

// Streaming stands still before the game starts and while it is paused. Otherwise the costly
// refresh runs every 0.4 s, while the queue it fills is worked off a little each frame.
void QNPopulation::_process(double delta) {
    const Game* game = game_context::game_of(*this);
    if (game == nullptr || !game->started || game->paused) {
        return;
    }
    tick += delta;
    if (tick >= REFRESH_PERIOD) {
        tick = 0.0;
        refresh();
    }
    pump(PUMP_BUDGET);
}

// The order matters: the reservations must exist before repair_legacy_resources looks for dry
// places and before refresh makes the first plans, since a plan is kept once made and would not
// notice a reservation added later.
void QNPopulation::setup(QNWorld& world, int era_index) {
    w = &world;
    era = era_index;
    for (const NodeEntry& entry : world.interactables) {
        if (const engine::Node3D* node = entry.node.get()) {
            reserve(node->global_position(), ENTRY_RESERVE);
        }
    }
    repair_legacy_resources();
    refresh();
    pump(PUMP_BUDGET);
}

// Filed under the sector of the point only. Because spaced looks just one sector to each side, a
// radius must not exceed the 32 m sector size, or part of the circle would be missed.
void QNPopulation::reserve(const glm::vec3& p, double radius) {
    exclusions[cell_for(p)].push_back({p, radius});
}

// Leaves `at` untouched when it returns false, so callers must test the result before using it.
bool QNPopulation::player_position(glm::vec3& at) const {
    const QNWorld* world = w.get();
    if (world == nullptr || world->player == nullptr) {
        return false;
    }
    at = world->player->global_position();
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// Open positions

bool QNPopulation::spaced(const glm::vec3& p) const {
    const Cell home = cell_for(p);
    for (int64_t dx = -1; dx <= 1; ++dx) {
        for (int64_t dz = -1; dz <= 1; ++dz) {
            const auto found = exclusions.find({home.x + dx, home.z + dz});
            if (found == exclusions.end()) {
                continue;
            }
            for (const Reservation& reservation : found->second) {
                if (flat_distance(reservation.p, p) < reservation.r) {
                    return false;
                }
            }
        }
    }
    return true;
}

// Goes through the rules one by one and stops at the first that fails. The height is taken from
// the terrain at x and z, so p.y need not be on the ground yet. Without a world inside a scene
// tree no place is open.
bool QNPopulation::open_position(const glm::vec3& p, bool spacing) const {
    QNWorld* world = w.get();
    engine::SceneTree* tree = world != nullptr ? world->get_tree() : nullptr;
    if (tree == nullptr) {
        return false;
    }
    if (QNV18Content::reserved(p, era)) {
        return false;
    }
    if ((era == ANCIENT && QNAncient::reserved(p)) || (era == PRESENT && QNPresent::reserved(p))) {
        return false;
    }
    if (era < ANCIENT && QNV11Caves::reserve_position(era, p)) {
        return false;
    }
    if (QNReleaseHarbor::reserved(p, era) || QNReleaseWorld::reserved_route(p, era)) {
        return false;
    }
    for (const glm::vec2& pad : QNTerrain::BUILD_PADS) {
        if (flat_distance(p, {pad.x, 0.0f, pad.y}) < PAD_GAP) {
            return false;
        }
    }
    if (flat_distance(p, {TERRACE.x, 0.0f, TERRACE.y}) < TERRACE_GAP) {
        return false;
    }
    if (std::abs(p.x) > QNTerrain::LIMIT_X - EDGE_MARGIN || p.z > QNTerrain::LIMIT_Z - EDGE_MARGIN ||
        p.z < -QNTerrain::LIMIT_Z + SOUTH_MARGIN) {
        return false;
    }
    // Asked only after the margins, so the height and water lookups are made for points inside the
    // playable map.
    QNTerrainState& terrain = tree->service<QNTerrainState>();
    const double h = QNTerrain::surface_height(terrain, p.x, p.z);
    // The ground must stand 0.45 m clear of the local water level, so with water at 1.0 a height
    // of 1.4 is refused and 1.5 passes this test.
    if (h < QNWaters::water_level(*tree, {p.x, h, p.z}) + WATER_CLEARANCE || h > HIGHEST) {
        return false;
    }
    const std::array<glm::dvec2, 4> around{
        {{SLOPE_STEP, 0.0}, {-SLOPE_STEP, 0.0}, {0.0, SLOPE_STEP}, {0.0, -SLOPE_STEP}}};
    for (const glm::dvec2& step : around) {
        if (std::abs(QNTerrain::surface_height(terrain, p.x + step.x, p.z + step.y) - h) > STEEPEST) {
            return false;
        }
    }
    for (const NodeEntry& home : world->home_points) {
        if (const engine::Node3D* node = home.node.get();
            node != nullptr && flat_distance(node->global_position(), p) < HOME_GAP) {
            return false;
        }
    }
    // World metres serve directly as navigation grid coordinates here, rounded to the nearest
    // whole number.
    const int gx = static_cast<int>(std::round(p.x));
    const int gz = static_cast<int>(std::round(p.z));
    // Steps of 2 from -2 to 2 test nine grid points, the middle, sides and corners of a 4 m
    // square. A point off the grid counts as blocked, and the bounds are tested before the solid
    // lookup.
    for (int i = -GRID_REACH; i <= GRID_REACH; i += GRID_REACH) {
        for (int j = -GRID_REACH; j <= GRID_REACH; j += GRID_REACH) {
            if (!world->nav.is_in_bounds(gx + i, gz + j) || world->nav.is_point_solid(gx + i, gz + j)) {
                return false;
            }
        }
    }
    return !spacing || spaced(p);
}

// ---------------------------------------------------------------------------------------------------------
// Plans

const std::vector<QNPopulation::SectorPlanEntry>& QNPopulation::plan(const Cell& cell) {
    auto found = plans.find(cell);
    if (found == plans.end()) {
        found = plans.emplace(cell, make_plan(cell)).first;
    }
    return found->second;
}

std::string QNPopulation::element_of(const Cell& cell) const {
    const Game* game = game_context::game_of(*this);
    if (game == nullptr) {
        return "";
    }
    const engine::Variant& elements = engine::field(game->data, "v7_elements");
    if (!elements.is_object() || elements.empty()) {
        return "";
    }
    const auto n = static_cast<int64_t>(elements.size());
    // Both products are reduced before adding, and the era shifts the choice. With 5 elements,
    // sector (-1, 2) in era 1 gives 3 + 1 + 1 = 5, which wraps to index 0.
    const int64_t index = floor_mod(floor_mod(cell.x * 7, n) + floor_mod(cell.z * 13, n) + era, n);
    auto it = elements.begin();
    std::advance(it, index);
    return it.key();
}

// Peaceful and hostile sectors alternate like a chessboard, by whether x + z is even. Only hostile
// sectors farther than 85 m from the origin may be upgraded, and the roll comes from a hash of the
// id, so the same slot gets the same result each time.
std::string QNPopulation::creature_kind(const Cell& cell, const std::string& id, const glm::vec3& p) const {
    const bool peaceful = floor_mod(cell.x + cell.z, 2) == 0;
    const std::string chosen = QNV17Nature::species(era, p, cell.x * 7 + cell.z * 13, peaceful);
    if (peaceful || glm::length(p) <= STRONGER_BEYOND) {
        return chosen;
    }
    const uint32_t roll = engine::djb2(id) % 100;
    for (const Stronger& row : STRONGER) {
        if (row.era == era && roll < row.below) {
            return row.kind;
        }
    }
    return chosen;
}

// Tries up to 64 random points per slot and keeps the first that passes every rule; a slot that
// finds none is left out, so a plan may hold fewer than seven entries. All slots draw from one
// generator, so a changed rule or try count shifts the positions of later slots as well.
std::vector<QNPopulation::SectorPlanEntry> QNPopulation::make_plan(const Cell& cell) const {
    std::vector<SectorPlanEntry> entries;
    const QNWorld* world = w.get();
    engine::SceneTree* tree = world != nullptr ? world->get_tree() : nullptr;
    if (tree == nullptr) {
        return entries;
    }
    QNTerrainState& terrain = tree->service<QNTerrainState>();
    // Wrapping 64-bit arithmetic, as unsigned, so that far sectors give their own seed without overflow.
    const uint64_t seed = static_cast<uint64_t>(SEED_BASE) + static_cast<uint64_t>(era) * SEED_ERA +
                          static_cast<uint64_t>(cell.x) * static_cast<uint64_t>(SEED_X) +
                          static_cast<uint64_t>(cell.z) * static_cast<uint64_t>(SEED_Z);
    engine::Rng rng(seed);
    const glm::vec3 middle = center(cell);
    std::vector<glm::vec3> accepted;
    for (int slot = 0; slot < SLOTS; ++slot) {
        for (int attempt = 0; attempt < TRIES; ++attempt) {
            // Points stay within 13 m of the centre on each axis, 3 m inside the border of a 32 m
            // sector. Points of neighbouring sectors are therefore at least 6 m apart, more than
            // SLOT_GAP, and only this sector's own points need comparing.
            const auto u = static_cast<float>(rng.range_float(-SPREAD, SPREAD));
            const auto v = static_cast<float>(rng.range_float(-SPREAD, SPREAD));
            glm::vec3 p = middle + glm::vec3(u, 0.0f, v);
            if (!open_position(p, true)) {
                continue;
            }
            if (std::any_of(accepted.begin(), accepted.end(),
                            [&p](const glm::vec3& other) { return flat_distance(p, other) < SLOT_GAP; })) {
                continue;
            }
            // The extra creature rules are tested inside the attempt loop, so a refused point
            // costs one try and the slot goes on searching.
            if (slot == CREATURE_SLOT &&
                (flat_distance(p, glm::vec3(0.0f)) < CREATURE_ORIGIN_GAP || QNV57Population::urban(era, p))) {
                continue;
            }
            // Set before creature_kind is called, which receives the finished position. The small
            // lift keeps the entry just above the ground.
            p.y = static_cast<float>(QNTerrain::surface_height(terrain, p.x, p.z) + GROUND_LIFT);
            accepted.push_back(p);
            SectorPlanEntry entry;
            entry.id = slot_id(era, cell, slot);
            entry.pos = p;
            entry.actor = slot == CREATURE_SLOT;
            entry.chunk = cell;
            if (slot < static_cast<int>(SLOT_ITEMS.size())) {
                entry.item = SLOT_ITEMS.at(static_cast<size_t>(slot));
            } else if (slot == CREATURE_SLOT) {
                entry.kind = creature_kind(cell, entry.id, p);
            } else {
                entry.item = element_of(cell);
            }
            // An element slot without an element is dropped here, though its point stays in
            // `accepted` and still holds the creature at a distance.
            if (entry.actor || !entry.item.empty()) {
                entries.push_back(std::move(entry));
            }
            break;
        }
    }
    return entries;
}

// ---------------------------------------------------------------------------------------------------------
// Streaming

void QNPopulation::refresh() {
    QNWorld* world = w.get();
    engine::SceneTree* tree = get_tree();
    glm::vec3 at{0.0f};
    if (world == nullptr || tree == nullptr || !player_position(at)) {
        return;
    }
    const PerformanceProfileRecord& b = QNV151Performance::budget(*tree);
    const Cell here = cell_for(at);
    std::vector<std::pair<double, Cell>> desired;
    std::set<Cell> wanted;
    for (int64_t dx = -BLOCK_REACH; dx <= BLOCK_REACH; ++dx) {
        for (int64_t dz = -BLOCK_REACH; dz <= BLOCK_REACH; ++dz) {
            const Cell cell{here.x + dx, here.z + dz};
            const glm::vec3 c = center(cell);
            const double distance = flat_distance(c, at);
            // Distance is measured to the sector's centre. A sector whose centre lies outside the
            // map is skipped even if part of it is inside.
            if (std::abs(c.x) <= QNTerrain::LIMIT_X && std::abs(c.z) <= QNTerrain::LIMIT_Z && distance <= b.load) {
                desired.emplace_back(distance, cell);
                wanted.insert(cell);
            }
        }
    }
    // A loaded sector stays until the `keep` distance, even when it is past `load`. With keep
    // larger than load, a player walking to and fro at the edge does not make the sector load and
    // unload again and again.
    for (const auto& [cell, record] : chunks) {
        const double distance = flat_distance(center(cell), at);
        if (!wanted.contains(cell) && distance < b.keep) {
            desired.emplace_back(distance, cell);
            wanted.insert(cell);
        }
    }
    std::stable_sort(desired.begin(), desired.end(), [](const auto& a, const auto& b2) { return a.first < b2.first; });
    // Sorted nearest first, so the cut drops the farthest sectors. The clamp to 0 matters because
    // a negative count turned into size_t would become huge and cut nothing.
    if (desired.size() > static_cast<size_t>(std::max(0, b.chunks))) {
        desired.resize(static_cast<size_t>(std::max(0, b.chunks)));
    }
    std::vector<Cell> cells;
    // Rebuilt from the shortened list, so that sectors cut by the profile's limit are unloaded
    // below as well.
    wanted.clear();
    for (const auto& [distance, cell] : desired) {
        cells.push_back(cell);
        wanted.insert(cell);
    }
    // Collected first, because unload erases from `chunks` and must not do so while the map is
    // being walked.
    std::vector<Cell> leaving;
    for (const auto& [cell, record] : chunks) {
        if (!wanted.contains(cell)) {
            leaving.push_back(cell);
        }
    }
    for (const Cell& cell : leaving) {
        unload(cell);
    }
    for (const Cell& cell : cells) {
        if (chunks.contains(cell)) {
            continue;
        }
        // The record must exist before its entries reach pump, which discards entries of sectors
        // that are not loaded. It also ensures that a plan is queued once per load;
        // materialise_resource does not look for an existing copy.
        chunks.emplace(cell, Chunk{});
        const std::vector<SectorPlanEntry>& entries = plan(cell);
        pending.insert(pending.end(), entries.begin(), entries.end());
    }

    // Clears out references to creatures that are gone, so the loop below can use each one without
    // a null test.
    live_actors();
    std::vector<std::string> far;
    for (const auto& [id, ref] : actors) {
        // Dropped beyond 77 m but brought back only within 61 m. The band of 16 m between them
        // stops a creature near the limit from flickering in and out.
        if (flat_distance(ref->global_position(), at) > ACTOR_DROP) {
            far.push_back(id);
        }
    }
    for (const std::string& id : far) {
        remove_actor(id);
    }
    queue_returning(cells, at);
    // Runs after returning creatures were added, so they take their place by distance too, since
    // pump takes from the front.
    std::stable_sort(pending.begin(), pending.end(), [&at](const SectorPlanEntry& a, const SectorPlanEntry& b2) {
        return flat_distance(a.pos, at) < flat_distance(b2.pos, at);
    });
    evict_for_profile(at);
    update_activity();
}

// Prunes before counting, so a freed creature does not use up a place in the limits that callers
// compare with.
int QNPopulation::live_actors() {
    std::erase_if(actors, [](const auto& item) { return item.second.get() == nullptr; });
    return static_cast<int>(actors.size());
}

// Puts creatures of loaded sectors back in the queue when they are missing and the player is near
// enough. This is also how a creature skipped by pump, for instance while too far away or over the
// limit, gets another chance at a later refresh.
void QNPopulation::queue_returning(const std::vector<Cell>& desired, const glm::vec3& at) {
    Game* game = game_context::game_of(*this);
    if (game == nullptr) {
        return;
    }
    for (const Cell& cell : desired) {
        for (const SectorPlanEntry& entry : plan(cell)) {
            if (!entry.actor || actors.contains(entry.id) || flat_distance(entry.pos, at) > ACTOR_REACH ||
                QNV59CreatureBrain::cooling_down(*game, entry.id)) {
                continue;
            }
            if (population_save::dead(game->state, entry.id)) {
                // A killed creature needs both its regrowth time and a player at least 30 m from
                // its planned place. As ACTOR_REACH is 61 m, it comes back only while the player
                // is between 30 and 61 m away.
                if (!population_save::regen_due(game->state, entry.id) || flat_distance(entry.pos, at) < REVIVE_GAP) {
                    continue;
                }
                population_save::revive(game->state, entry.id);
                // Forgets the health stored before its death, so the revived creature starts with
                // full health instead of old wounds.
                sleeping_hp.erase(entry.id);
            }
            // Creatures of sectors loaded in this same refresh are already waiting in the queue,
            // so each id is looked up before it is added.
            const bool queued = std::any_of(pending.begin(), pending.end(),
                                            [&entry](const SectorPlanEntry& other) { return other.id == entry.id; });
            if (!queued) {
                pending.push_back(entry);
            }
        }
    }
}

// Removes calm, unhurt creatures, farthest first, until the count fits. Those that are aggressive
// or wounded are never taken, so a fight is not cut short, and the count may stay above the limit
// when nothing else is left.
void QNPopulation::evict_for_profile(const glm::vec3& at) {
    QNWorld* world = w.get();
    if (world == nullptr) {
        return;
    }
    std::vector<std::pair<double, std::string>> removable;
    for (const auto& [id, ref] : actors) {
        const QNCreature* creature = ref.get();
        if (creature != nullptr && !creature->aggro && full_health(*creature)) {
            removable.emplace_back(flat_distance(creature->global_position(), at), id);
        }
    }
    std::stable_sort(removable.begin(), removable.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    const int slots = std::max(0, QNV56Population::remaining(*world));
    for (const auto& [distance, id] : removable) {
        if (live_actors() <= slots) {
            break;
        }
        remove_actor(id);
    }
}

// The cell is taken by value, so it stays valid after the map entry is erased, even if the caller
// passed that entry's own key.
void QNPopulation::unload(Cell cell) {
    QNWorld* world = w.get();
    const auto found = chunks.find(cell);
    if (found == chunks.end()) {
        return;
    }
    // Moved out and erased first, so the sector already counts as unloaded while its resources and
    // creatures are taken down.
    Chunk record = std::move(found->second);
    chunks.erase(found);
    for (const engine::NodeRef<engine::Node3D>& ref : record.resources) {
        --resource_count;
        engine::Node3D* node = ref.get();
        if (node == nullptr || world == nullptr) {
            continue;
        }
        // The world's list and its nearest node let go of the resource before it is queued for
        // freeing, so neither goes on offering it to the player.
        std::erase_if(world->interactables, [node](const NodeEntry& entry) { return entry.node.get() == node; });
        if (world->nearest_node.get() == node) {
            world->clear_nearest();
        }
        node->queue_free();
    }
    resource_count = std::max(0, resource_count);
    // An id can appear more than once, as each return of a creature appends it again, and may
    // belong to one already removed. remove_actor ignores ids it does not know.
    for (const std::string& id : record.actors) {
        remove_actor(id);
    }
    // Entries still waiting must go too. If the sector were loaded again soon, its plan would be
    // queued a second time and its resources could be built twice.
    std::erase_if(pending, [&cell](const SectorPlanEntry& entry) { return entry.chunk == cell; });
}

void QNPopulation::remove_actor(const std::string& id) {
    const auto found = actors.find(id);
    if (found == actors.end()) {
        return;
    }
    // A living creature leaves its health behind, to be picked up when it is built again; a dead
    // one stores nothing. The map entry is erased even if the creature itself is already gone.
    if (QNCreature* creature = found->second.get()) {
        if (!creature->dead) {
            sleeping_hp[id] = creature->hp;
        }
        if (QNWorld* world = w.get()) {
            std::erase_if(world->enemies,
                          [creature](const engine::NodeRef<engine::Node>& ref) { return ref.get() == creature; });
        }
        creature->queue_free();
    }
    actors.erase(found);
}

// ---------------------------------------------------------------------------------------------------------
// Materialisation

void QNPopulation::pump(int budget) {
    engine::SceneTree* tree = get_tree();
    if (tree == nullptr) {
        return;
    }
    const int64_t started = tree->clock().ticks_usec();
    const int64_t allowed = QNV151Performance::budget(*tree).pump_us;
    // Every entry taken counts against the budget, skipped or not, so that a frame never walks the whole queue.
    for (int taken = 0; taken < budget && !pending.empty(); ++taken) {
        // Copied before the erase, which would otherwise leave the reference pointing at the next
        // entry.
        const SectorPlanEntry entry = pending.front();
        pending.erase(pending.begin());
        if (!chunks.contains(entry.chunk) || !materialise(entry)) {
            continue;
        }
        if (tree->clock().ticks_usec() - started > allowed) {
            break;
        }
    }
}

bool QNPopulation::materialise(const SectorPlanEntry& entry) {
    return entry.actor ? materialise_creature(entry) : materialise_resource(entry);
}

bool QNPopulation::materialise_creature(const SectorPlanEntry& entry) {
    QNWorld* world = w.get();
    Game* game = game_context::game_of(*this);
    glm::vec3 at{0.0f};
    if (world == nullptr || game == nullptr || world->zone == nullptr || !player_position(at)) {
        return false;
    }
    if (actors.contains(entry.id) && actors.at(entry.id).get() != nullptr) {
        return false;
    }
    // The entry may have waited in the queue while the player moved or the world changed, so the
    // limits and place rules are tested again. Spacing is left out because the plan already
    // settled it.
    if (live_actors() >= QNV56Population::remaining(*world) || population_save::dead(game->state, entry.id) ||
        QNV59CreatureBrain::cooling_down(*game, entry.id) || flat_distance(entry.pos, at) > ACTOR_REACH ||
        QNV57Population::urban(era, entry.pos) || !open_position(entry.pos, false)) {
        return false;
    }
    // Kind, id and position are set before the creature joins the zone, so it is never in the
    // scene without them. The zone takes ownership, and the world and this class keep only
    // references.
    auto made = std::make_unique<QNCreature>();
    made->name = "Creature_" + entry.id;
    made->kind = entry.kind;
    made->id = entry.id;
    made->set_position(entry.pos + glm::vec3(0.0f, static_cast<float>(ACTOR_LIFT), 0.0f));
    made->set_meta("streamed", true);
    QNCreature* creature = world->zone->add(std::move(made));
    world->enemies.emplace_back(creature);
    actors[entry.id] = creature;
    if (const auto asleep = sleeping_hp.find(entry.id); asleep != sleeping_hp.end()) {
        // The stored health can only lower the new value: a creature that left with 25 of 40
        // returns with 25. The minimum also prevents a stored value above the fresh health from
        // raising it.
        creature->hp = std::min(creature->hp, asleep->second);
    }
    // pump has checked that this sector is loaded; otherwise the [] would quietly create an empty
    // record for it.
    chunks[entry.chunk].actors.push_back(entry.id);
    return true;
}

bool QNPopulation::materialise_resource(const SectorPlanEntry& entry) {
    QNWorld* world = w.get();
    Game* game = game_context::game_of(*this);
    engine::SceneTree* tree = get_tree();
    if (world == nullptr || game == nullptr || tree == nullptr) {
        return false;
    }
    if (resource_count >= QNV151Performance::budget(*tree).resources || !open_position(entry.pos, false)) {
        return false;
    }
    // Regrowth is written to the saved state before world->resource is called with the same id, so
    // the node is made after the stock is renewed.
    if (population_save::depleted(game->state, entry.id, CHARGES) <= 0 &&
        population_save::regen_due(game->state, entry.id)) {
        population_save::grow_back(game->state, entry.id);
    }
    const bool element = engine::has_field(engine::field(game->data, "v7_elements"), entry.item);
    const size_t before = world->interactables.size();
    world->resource(entry.id, entry.item, entry.pos, element ? ELEMENT_AMOUNT : RESOURCE_AMOUNT, CHARGES);
    // The call returns nothing useful here, so success is read from the list: exactly one new
    // entry, carrying this id. Otherwise nothing is recorded or counted for the sector.
    if (world->interactables.size() != before + 1 ||
        engine::text_field(world->interactables.back().data, "id") != entry.id) {
        return false;
    }
    engine::Node3D* node = world->interactables.back().node.get();
    if (node == nullptr) {
        return false;
    }
    if (auto* label = dynamic_cast<engine::Node3D*>(node->find_child(interactables::RESOURCE_LABEL, false))) {
        label->hide();
    }
    node->set_meta("streamed", true);
    if (element) {
        QNMagicWorld::icon(node, entry.item, {0.0f, 1.0f, 0.0f});
    }
    QNBatching::optimize_now(node);
    chunks[entry.chunk].resources.emplace_back(node);
    // Paired with the decrement in unload, which runs once per recorded reference; both sides must
    // change together for the profile's resource limit to hold.
    ++resource_count;
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// Activity

void QNPopulation::update_activity() {
    QNWorld* world = w.get();
    engine::SceneTree* tree = get_tree();
    glm::vec3 at{0.0f};
    if (world == nullptr || tree == nullptr || !player_position(at)) {
        return;
    }
    std::erase_if(world->enemies, [](const engine::NodeRef<engine::Node>& ref) { return ref.get() == nullptr; });
    struct Ranked {
        double priority;
        double distance;
        QNCreature* creature;
    };
    std::vector<Ranked> ranked;
    for (const engine::NodeRef<engine::Node>& ref : world->enemies) {
        auto* creature = dynamic_cast<QNCreature*>(ref.get());
        // Dead creatures are left out, so their processing and visibility stay as they were, and
        // they take no thinking place.
        if (creature == nullptr || creature->dead) {
            continue;
        }
        const double distance = flat_distance(creature->global_position(), at);
        const bool event = creature->has_meta("v102_event") && engine::to_bool(creature->get_meta("v102_event"));
        const bool critical = critical_id(creature->id) || event || creature->event_id >= 0 ||
                              (creature->aggro && distance < CRITICAL_AGGRO);
        // A critical creature at 50 m gets priority -950 and so sorts before an ordinary one at 5
        // m. The true distance is kept beside it, since the range tests must not use the shifted
        // value.
        ranked.push_back({critical ? distance - CRITICAL_LEAD : distance, distance, creature});
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const Ranked& a, const Ranked& b) { return a.priority < b.priority; });
    const int allowed = QNV151Performance::budget(*tree).awake;
    active_ai = 0;
    for (const Ranked& row : ranked) {
        QNCreature& creature = *row.creature;
        // With all places taken, a calm creature still thinks at 15 m but sleeps at 20 m, while an
        // aggressive one at 20 m thinks. Critical rank gives no exemption from the 60 m limit.
        // Creatures woken by nearness are counted as well, so active_ai can exceed the allowance.
        const bool awake = row.distance < THINK_RANGE && (active_ai < allowed || row.distance < NEAR_THINK ||
                                                          (creature.aggro && row.distance < AGGRO_THINK));
        creature.set_physics_process(awake);
        if (awake) {
            ++active_ai;
        }
        creature.set_visible(row.distance < DRAW_RANGE);
        if (engine::Label3D* title = creature.title.get()) {
            title->set_visible(row.distance < LABEL_RANGE);
        }
    }
}

// ---------------------------------------------------------------------------------------------------------
// Hand-placed resources

void QNPopulation::repair_legacy_resources() {
    QNWorld* world = w.get();
    engine::SceneTree* tree = get_tree();
    if (world == nullptr || tree == nullptr) {
        return;
    }
    QNTerrainState& terrain = tree->service<QNTerrainState>();
    for (NodeEntry& entry : world->interactables) {
        engine::Node3D* node = entry.node.get();
        if (node == nullptr || engine::text_field(entry.data, "type") != "resource") {
            continue;
        }
        const std::string id = engine::text_field(entry.data, "id");
        glm::vec3 p = node->global_position();
        if (QNV11Caves::inside(era, p) > 0.0 || id.starts_with("v11_ore_") || id.starts_with("v11_crystal_")) {
            continue;
        }
        if (QNWaters::is_wet(*tree, {p.x, p.y, p.z})) {
            bool moved = false;
            for (const double radius : DRY_RINGS) {
                for (int k = 0; k < RING_POINTS && !moved; ++k) {
                    const double angle = k * glm::two_pi<double>() / RING_POINTS;
                    const glm::vec3 ring = p + glm::vec3(static_cast<float>(std::cos(angle) * radius), 0.0f,
                                                         static_cast<float>(std::sin(angle) * radius));
                    // The resource's own reservation from setup does not get in the way: the
                    // smallest ring is 7 m and the reserved radius 3.8 m. The new place is
                    // reserved at once, so the next resource cannot choose it too. If no point is
                    // open, the resource keeps its x and z.
                    if (open_position(ring, true)) {
                        p = ring;
                        reserve(p, ENTRY_RESERVE);
                        moved = true;
                    }
                }
                if (moved) {
                    break;
                }
            }
        }
        // Resources are sunk a little into the ground, wood deeper than the rest: on ground at 4.0
        // m wood is set at 3.88 m and other items at 3.985 m.
        const double sink = engine::text_field(entry.data, "item") == "wood" ? WOOD_SINK : RESOURCE_SINK;
        p.y = static_cast<float>(QNTerrain::surface_height(terrain, p.x, p.z) - sink);
        node->set_global_position(p);
    }
}
