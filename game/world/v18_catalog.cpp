// QNV18Catalog — era ground, supply nodes, extents and the placement check.
#include "game/world/v18_catalog.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>

#include "engine/core/scene_tree.h"
#include "game/core/eras.h"
#include "game/core/records.h"
#include "game/districts/ancient_standin.h"
#include "game/districts/present_standin.h"
#include "game/districts/v33_roads_standin.h"
#include "game/geometry/v11_buildings.h"
#include "game/quests/v18_content.h"
#include "game/scenery/v11_caves.h"
#include "game/world/furnishing.h"
#include "game/world/terrain.h"
#include "game/world/v16_building.h"
#include "game/world/v21_building.h"
#include "game/world/v25_building.h"

namespace QNV18Catalog {

namespace {

using engine::Variant;

// supply_nodes picks from this list by index, so reordering or extending it changes which item
// lies at existing nodes.
constexpr std::array<std::string_view, 8> ITEMS = {"wood",    "stone", "metal", "fiber",
                                                   "crystal", "food",  "herb",  "gold_ore"};
// Storey pieces: their extent and their placement belong to the storey kit.
constexpr std::array<std::string_view, 3> STOREY = {"stairs_upper", "roof_full", "v31_stairs_turn"};
constexpr std::array<std::string_view, 2> STAIRS = {"stairs_upper", "v31_stairs_turn"};
// The floor pieces of the building-pieces kit, which stairs never block.
constexpr std::array<std::string_view, 4> KIT_FLOORS = {"foundation", "floor_upper", "glass_floor", "v25_balcony"};
// These share one box of 2 × 1 × 2 m in extent, while the pieces of the next list take their size
// from QNFurnishing.
constexpr std::array<std::string_view, 5> FURNITURE_BOXES = {"chest", "bed", "campfire", "garden", "bench"};
constexpr std::array<std::string_view, 3> FURNISHED = {"stairs", "floor_upper", "gate"};
// The centre of a round area kept free of building; place_ok adds the radius of 24 m.
constexpr glm::vec3 MONUMENT_TERRACE{228.0f, 0.0f, -28.0f};

using records::listed;

// Clamped before narrowing, so that a huge value cannot wrap round to a valid era: 4294967297
// would otherwise become 1.
int era_index(int64_t era) {
    return static_cast<int>(std::clamp<int64_t>(era, INT_MIN, INT_MAX));
}

// Gives the bare surface without GROUND_LIFT, which the callers add. Any era other than the loaded
// one goes through era_surface_height.
double ground_height(const QNTerrainState& loaded, int64_t era, double x, double z) {
    if (era != loaded.water_era) {
        return QNTerrain::era_surface_height(loaded, era_index(era), x, z);
    }
    // The loaded era, on a fresh cache, with the structures the loaded state spares.
    QNTerrainState fresh(loaded.water_era, loaded.online());
    const auto preserved = loaded.preserved();
    fresh.preserved_buildings.assign(preserved.begin(), preserved.end());
    return QNTerrain::surface_height(fresh, x, z);
}

// Also right for negative values, given a positive divisor: floor_mod(-3, 8) is 5.
int64_t floor_mod(int64_t value, int64_t divisor) {
    return ((value % divisor) + divisor) % divisor;
}

// The supply nodes belong to the shared online world, so they are computed as a server computes them: online,
// with no preserved structures, and with the era itself asked for every reserved area. That makes them a
// pure function of the era, which is what lets one process-wide cache serve every tree (a server tree and a
// client tree in one process alike): nothing of a loaded era, a save or a session can enter it.
Variant supply_nodes(int era) {
    QNTerrainState terrain(era, true);
    Variant nodes = Variant::object();
    // The grid runs the same distance to both sides of its origin, so i and j are negative for
    // half of it.
    for (int i = -GRID_REACH; i <= GRID_REACH; ++i) {
        for (int j = -GRID_REACH; j <= GRID_REACH; ++j) {
            const double x = GRID_STEP * i + GRID_ORIGIN_X;
            const double z = GRID_STEP * j + GRID_ORIGIN_Z;
            const double y = QNTerrain::surface_height(terrain, x, z) + QNTerrain::GROUND_LIFT;
            const glm::vec3 p{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
            // A skipped cell just leaves a gap. Heights are tested with the lift included, and
            // only -0.2 to 24 is accepted.
            if (QNV18Content::reserved(p, era) || y < -0.2 || y > 24.0 || (era == 3 && QNAncient::reserved(p)) ||
                (era == 4 && QNPresent::reserved(p)) || QNV11Caves::reserve_position(era, p)) {
                continue;
            }
            // A step in i moves 3 places through the list and a step in j moves 5. Neither shares
            // a factor with 8, so eight cells in a row hold eight different items. In era 0 the
            // cell (-1, 0) gives floor_mod(-3, 8) = 5, food.
            const std::string_view item = ITEMS[static_cast<size_t>(floor_mod(3 * i + 5 * j + era, ITEMS.size()))];
            const bool basic = item == "wood" || item == "stone" || item == "fiber";
            // Long enough for the prefix and three integers of any size: 11 + 3 × 11 + 2
            // characters and the terminator make 47. The id is built from the grid cell and not
            // from a running count, so skipped cells do not shift the others.
            char id[48];
            std::snprintf(id, sizeof id, "v18_supply_%d_%d_%d", era, i, j);
            nodes[id] = Variant{{"id", id},
                                {"era", era},
                                {"item", item},
                                {"pos", Variant::array({x, y, z})},
                                {"amount", basic ? 6 : 3}};
        }
    }
    return nodes;
}

bool is_home_or_module(std::string_view id) {
    return listed(QNFurnishing::HOMES, id) || listed(QNV11Buildings::IDS, id);
}

// Homes and walkable modules stand on level ground, neither sunk below its high side nor floating.
bool level_enough(const QNTerrainState& loaded, int64_t era, const glm::vec3& p, const glm::vec3& size) {
    double high = -INFINITY;
    double low = INFINITY;
    // Samples nine points: the centre, the corners and the middles of the sides, slightly inside
    // the footprint. The size must already be turned, as extent returns it.
    for (const double a : {-0.46, 0.0, 0.46}) {
        for (const double b : {-0.46, 0.0, 0.46}) {
            const double g = ground_height(loaded, era, p.x + a * size.x, p.z + b * size.z) + QNTerrain::GROUND_LIFT;
            high = std::max(high, g);
            low = std::min(low, g);
        }
    }
    // With ground between 5.0 and 5.5 the piece may stand from 5.4 to 5.8. A spread above 0.6 is
    // refused at any height.
    return high - low <= 0.6 && p.y >= high - 0.1 && p.y <= low + 0.8;
}

// Refuse keeps the new piece out, Skip lets it pass this neighbour, and BoxTest leaves the
// decision to the size comparison in blocks.
enum class Against { Refuse, Skip, BoxTest };

// The modular rules between two pieces: the same slot taken, floors on other levels, walls beside floors.
Against modular_rule(std::string_view id, std::string_view other_id, const glm::vec3& d) {
    const bool new_wall = QNV16Building::is_wall(id);
    const bool same_family = new_wall == QNV16Building::is_wall(other_id);
    // Pieces other than walls are compared after adding their own offsets, so the rise is measured
    // between matching levels and not between stored positions.
    const double rise = new_wall ? d.y : d.y + QNV16Building::offset(id) - QNV16Building::offset(other_id);
    if (!same_family) {
        return Against::Skip;
    }
    // The same slot is tested before the floor rule. Two floors 0.1 m apart are refused, those
    // more than 0.4 m apart ignore each other, and the rest go to the box test.
    if (std::abs(rise) < 0.35 && std::hypot(d.x, d.z) < 0.3) {
        return Against::Refuse;
    }
    if (QNV16Building::is_floor(id) && std::abs(rise) > 0.4) {
        return Against::Skip;
    }
    return Against::BoxTest;
}

// The comparisons are strict, so boxes that merely touch do not meet.
bool boxes_meet(const engine::AABB& a, const engine::AABB& b) {
    const glm::vec3 a_end = a.end();
    const glm::vec3 b_end = b.end();
    return a.position.x < b_end.x && b.position.x < a_end.x && a.position.y < b_end.y && b.position.y < a_end.y &&
           a.position.z < b_end.z && b.position.z < a_end.z;
}

// Whether the placed row keeps the new one out.
bool blocks(const Variant& row, std::string_view id, const glm::vec3& p, const glm::vec3& size, const Variant& other) {
    const std::string other_id = engine::text_field(other, "id");
    // Tested first, so that a floor passes existing stairs before any box is compared.
    if (listed(STAIRS, other_id) && listed(KIT_FLOORS, id)) {
        return false;
    }
    if (other_id == "roof_full") {
        return boxes_meet(QNV21Building::box_for(row), QNV21Building::box_for(other));
    }
    const glm::vec3 d = p - vector(engine::field(other, "pos"));
    if (QNV16Building::modular(id) && QNV16Building::modular(other_id)) {
        const Against rule = modular_rule(id, other_id, d);
        if (rule != Against::BoxTest) {
            return rule == Against::Refuse;
        }
    }
    const glm::vec3 other_size = extent(other_id, engine::int_field(other, "rotation"));
    // The margins let neighbours touch: two pieces 3 m wide collide only below 2.85 m between
    // centres, so a 3 m grid fits. Vertically the lower of the two heights counts, less 0.1.
    return std::abs(d.y) < std::min(size.y, other_size.y) - 0.1f &&
           std::abs(d.x) < (size.x + other_size.x) / 2.0f - 0.15f &&
           std::abs(d.z) < (size.z + other_size.z) / 2.0f - 0.15f;
}

} // namespace

glm::vec3 ground(const QNTerrainState& loaded, int64_t era, double x, double z) {
    return {static_cast<float>(x), static_cast<float>(ground_height(loaded, era, x, z) + QNTerrain::GROUND_LIFT),
            static_cast<float>(z)};
}

glm::vec3 ground(engine::SceneTree* tree, int64_t era, double x, double z) {
    if (tree != nullptr) {
        return ground(tree->service<QNTerrainState>(), era, x, z);
    }
    // Without a tree an empty state of era -1 stands in, so a real era never equals the loaded one
    // and is computed by era_surface_height.
    return ground(QNTerrainState(-1, false), era, x, z);
}

const Variant& resources(int64_t era) {
    static const Variant none = Variant::object();
    static std::mutex guard;
    static std::map<int64_t, Variant> caches;
    // Checked before the lock and the cast, so an invalid era costs nothing and adds no entry to
    // the cache.
    if (era < 0 || era > eras::LAST) {
        return none;
    }
    // The lock is held while the nodes are computed, so each era is built once and a second caller
    // waits for the result.
    const std::lock_guard lock(guard);
    auto found = caches.find(era);
    if (found == caches.end()) {
        found = caches.emplace(era, supply_nodes(static_cast<int>(era))).first;
    }
    // Entries are never changed or removed, so the reference outlives the lock.
    return found->second;
}

// The first entry with the id wins and is returned as a copy. An unknown id gives an empty object,
// not null.
Variant recipe(const Variant& game_data, std::string_view id) {
    for (const Variant& entry : engine::field(game_data, "recipes")) {
        if (entry.is_object() && engine::text_field(entry, "id") == id) {
            return entry;
        }
    }
    return Variant::object();
}

glm::vec3 vector(const Variant& stored) {
    return engine::to_vec3(stored);
}

glm::vec3 extent(std::string_view id, int64_t rotation) {
    if (listed(STOREY, id)) {
        return QNV21Building::extent(Variant{{"id", id}, {"rotation", rotation}});
    }
    // The measure of a wall, used for any id that no test below recognises.
    glm::vec3 size{3.0f, 2.5f, 0.25f};
    if (id == "v31_halfwall") {
        size = {3.0f, 1.14f, 0.23f};
    } else if (id == "v31_pillar") {
        size = {0.30f, 2.5f, 0.30f};
    }
    if (listed(QNV11Buildings::IDS, id)) {
        size = QNV11Buildings::bounds(id);
    } else if (listed(QNFurnishing::HOMES, id) || listed(QNFurnishing::SMALL, id) || listed(FURNISHED, id)) {
        size = QNFurnishing::size_of(id);
    } else if (QNV16Building::is_floor(id)) {
        size = {3.0f, 0.24f, 3.0f};
    } else if (listed(FURNITURE_BOXES, id)) {
        size = {2.0f, 1.0f, 2.0f};
    } else if (id == "lamp") {
        size = {0.7f, 3.0f, 0.7f};
    }
    // Rotation counts quarter turns, and an odd one swaps width and depth: the wall becomes 0.25 ×
    // 2.5 × 3. Comparing with 0 covers negative odd values too, whose remainder is -1.
    return rotation % 2 != 0 ? glm::vec3(size.z, size.y, size.x) : size;
}

bool place_ok(const QNTerrainState& loaded, const Variant& row, const Variant& rows) {
    const std::string id = engine::text_field(row, "id");
    const int64_t era = engine::int_field(row, "era", -1);
    // The server checks the era first; a row of no era stands nowhere.
    if (era < 0 || era > eras::LAST) {
        return false;
    }
    // Storey pieces are judged wholly by their own kit; none of the checks below applies to them.
    if (listed(STOREY, id)) {
        return QNV21Building::validate(row, rows);
    }
    if (QNV21Building::blocked_by_stair(row, rows)) {
        return false;
    }
    if (id == "v25_balcony" && !QNV25Building::supported_balcony(loaded, row, rows)) {
        return false;
    }
    const glm::vec3 p = vector(engine::field(row, "pos"));
    const glm::vec3 size = extent(id, engine::int_field(row, "rotation"));
    if (era == 4 && QNV33Roads::reserved(p, size)) {
        return false;
    }
    // Written as a negated whole so that a NaN coordinate, for which every comparison is false, is
    // refused as well. Half the turned size is added, so the entire footprint must stay within 320
    // and 300 m.
    if (!(std::abs(p.x) + size.x / 2.0f <= 320.0f && std::abs(p.z) + size.z / 2.0f <= 300.0f && p.y >= -0.2f &&
          p.y <= 70.0f)) {
        return false;
    }
    if (QNV11Caves::reserve_position(static_cast<int>(era), p) ||
        QNTerrain::flat_distance(p, MONUMENT_TERRACE) < size.x / 2.0 + 24.0 || QNV18Content::reserved(p, era)) {
        return false;
    }
    const double g = ground_height(loaded, era, p.x, p.z) + QNTerrain::GROUND_LIFT;
    // Modular pieces may stand up to 45 m above the ground, since they are stacked into storeys;
    // others may stand 10 m above it. Both may sink by 0.5 m.
    if (p.y < g - 0.5 || p.y > g + (QNV16Building::modular(id) ? 45.0 : 10.0)) {
        return false;
    }
    if (is_home_or_module(id) && !level_enough(loaded, era, p, size)) {
        return false;
    }
    // Without a set of placed rows there is nothing to collide with, so the terrain checks alone
    // decide.
    if (!rows.is_object()) {
        return true;
    }
    for (const Variant& other : rows) {
        // Rows of other eras never block. A row without an era reads as -1, which cannot match the
        // era checked above.
        if (other.is_object() && engine::int_field(other, "era", -1) == era && blocks(row, id, p, size, other)) {
            return false;
        }
    }
    return true;
}

} // namespace QNV18Catalog
