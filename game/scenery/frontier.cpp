// QNFrontier — the outposts, their forest ring and the shelter trail.
#include "game/scenery/frontier.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/random.h"
#include "engine/core/scene_tree.h"
#include "engine/core/variant.h"
#include "game/geometry/materials.h"
#include "game/geometry/visual.h"
#include "game/quests/adventure.h"
#include "game/quests/v18_content.h"
#include "game/scenery/release_world.h"
#include "game/scenery/scenery.h"
#include "game/scenery/v11_caves.h"
#include "game/world/furnishing.h"
#include "game/world/terrain.h"
#include "game/world/waters.h"
#include "game/world/world.h"

namespace QNFrontier {

namespace {

using engine::Color;
using engine::Variant;

constexpr float TWO_PI = 6.2831853f;

// Fills a printf pattern of two or three integers. A negative c, the default, selects the
// two-number form, so the pattern's placeholders must match: "v5_supply_%d_%d_%d" with 1, 2, 0
// gives "v5_supply_1_2_0". Text beyond 63 characters is cut.
std::string id_of(const char* pattern, int a, int b, int c = -1) {
    char text[64];
    if (c < 0) {
        std::snprintf(text, sizeof text, pattern, a, b);
    } else {
        std::snprintf(text, sizeof text, pattern, a, b, c);
    }
    return text;
}

// Era 1, outpost 2 and "bed" give "v6_home_1_2_bed".
std::string home_id(int era, int i, const char* piece) {
    char text[64];
    std::snprintf(text, sizeof text, "v6_home_%d_%d_%s", era, i, piece);
    return text;
}

// Terrain height at (x, z), or 0 while the world is in no scene tree.
float ground(QNWorld& w, float x, float z) {
    engine::SceneTree* tree = w.get_tree();
    return tree != nullptr ? static_cast<float>(QNTerrain::surface_height(tree->service<QNTerrainState>(), x, z))
                           : 0.0f;
}

bool wet(QNWorld& w, const glm::vec3& p) {
    engine::SceneTree* tree = w.get_tree();
    return tree != nullptr && QNWaters::is_wet(*tree, glm::dvec3(p));
}

// Solo Prehistoric: the terrain grades the shelter lane into a walking lane; elsewhere it is a climbing route.
bool solo_prehistoric(QNWorld& w, int era) {
    // A world without a scene tree counts as solo.
    engine::SceneTree* tree = w.get_tree();
    return era == 0 && (tree == nullptr || !tree->service<QNTerrainState>().online());
}

// Records the space twice, as an obstacle without a body and as a mark on the navigation data. It
// adds no collider; a caller that needs one builds it separately.
void footprint(QNWorld& w, const glm::vec3& at, const glm::vec3& size) {
    w.obstacles.push_back({.pos = at, .size = size, .body = {}});
    w.mark_nav(at, size);
}

bool near_outpost(const glm::vec3& p) {
    for (const glm::vec2& site : SITES) {
        if (QNTerrain::flat_distance(p.x, p.z, site.x, site.y) < 14.0f) {
            return true;
        }
    }
    return false;
}

// Whether a forest tree may stand at p (its y set to the ground it stands on).
bool forest_ground(QNWorld& w, int era, glm::vec3& p) {
    // The outermost cells reach 4 · 56 + 26 = 250 in x and 4 · 52 + 24 = 232 in z, so the outer
    // limits start to matter when the cell constants grow. The river keeps 10 m clear on either
    // side of its line.
    if (std::abs(p.x) > 250.0f || std::abs(p.z) > 235.0f || std::abs(p.x - QNTerrain::river_x(p.z)) < 10.0) {
        return false;
    }
    // Keeps the shelter trail open: its markers run from z = -173 to -173 + 19 · 3.15 = -113.15,
    // and the corridor extends past both ends.
    if (std::abs(p.x - TRAIL_X) < 11.0f && p.z > -186.0f && p.z < -93.0f) {
        return false;
    }
    // The second reserved test looks at the spot 3 m along x and z, where forest_cell puts a rock
    // beside some trees. It applies to every candidate, with or without a rock.
    if (QNV18Content::reserved(p, era) || QNV18Content::reserved(p + glm::vec3(3.0f, 0.0f, 3.0f), era) ||
        near_outpost(p) || QNV11Caves::reserve_position(era, p) || QNReleaseWorld::reserved_route(p, era)) {
        return false;
    }
    // The tree is sunk 0.18 m, and the height limits below apply to the sunk value: ground from
    // 0.68 to 23.18 passes. The height is looked up last, after the tests that need just x and z.
    p.y = ground(w, p.x, p.z) - 0.18f;
    return p.y >= 0.5f && p.y <= 23.0f && !wet(w, p);
}

// A batch in the textured material of the tile, drawn up to `end` metres away.
engine::MultiMeshInstance3D* ranged(engine::MultiMeshInstance3D* batch, int tile, const Color& colour, float end,
                                    bool shadow = true) {
    // A null batch is handed back untouched, so the result of QNScenery::batch can be passed
    // straight in.
    if (batch != nullptr) {
        QNMaterials::apply(batch, tile, colour);
        batch->visibility_range_end = end;
        if (!shadow) {
            batch->cast_shadow = engine::ShadowCasting::Off;
        }
    }
    return batch;
}

// Plants one cell from the generator shared by the whole ring. A rejected candidate uses two draws
// and a planted one many more, so a change to forest_ground, or to any draw here, moves the trees
// that come after it in the era.
void forest_cell(QNWorld& w, engine::Rng& rng, int era, const glm::vec3& centre, engine::Node3D* cell) {
    std::vector<engine::Transform3D> trunks;
    std::vector<engine::Transform3D> crowns;
    std::vector<engine::Transform3D> rocks;
    std::vector<engine::Transform3D> grass;
    for (int i = 0; i < FOREST_CANDIDATES; ++i) {
        // Each draw has its own statement, which fixes that x is drawn before z. As arguments of
        // one call their order would be unspecified and the layout could differ between builds.
        const auto dx = static_cast<float>(rng.range_float(-26.0, 26.0));
        const auto dz = static_cast<float>(rng.range_float(-24.0, 24.0));
        glm::vec3 p = centre + glm::vec3(dx, 0.0f, dz);
        if (!forest_ground(w, era, p)) {
            continue;
        }
        const auto h = static_cast<float>(rng.range_float(4.5, 8.8));
        const auto yaw = static_cast<float>(rng.range_float(0.0, 1.0)) * TWO_PI;
        trunks.push_back(
            engine::Transform3D::from(p + glm::vec3(0.0f, h / 2.0f, 0.0f), glm::quat(1, 0, 0, 0), {0.40f, h, 0.40f}));
        crowns.push_back(engine::Transform3D::from(p + glm::vec3(0.0f, 0.85f * h, 0.0f),
                                                   glm::angleAxis(yaw, glm::vec3(0, 1, 0)),
                                                   {0.72f * h, 0.90f * h, 0.72f * h}));
        // The collider is centred at half the height, so it spans from the sunk base to h above
        // it. The wider 0.7 m footprint keeps navigation a little off the trunk.
        QNVisual::collider(cell, p + glm::vec3(0.0f, h / 2.0f, 0.0f), {0.44f, h, 0.44f});
        footprint(w, p, {0.7f, h, 0.7f});
        // Counts candidates, not planted trees: indices 0, 4, ... 24 allow at most seven rocks in
        // a cell, fewer when those candidates are rejected. A rock gets a footprint but no
        // collider.
        if (i % 4 == 0) {
            const float rx = p.x + 3.0f;
            const float rz = p.z + 3.0f;
            const auto turn = static_cast<float>(rng.range_float(0.0, 1.0)) * TWO_PI;
            const glm::vec3 at{rx, ground(w, rx, rz) + 0.65f, rz};
            rocks.push_back(engine::Transform3D::from(at, glm::quat(glm::vec3(0.2f, turn, 0.1f)), {2.6f, 1.9f, 2.1f}));
            footprint(w, at, {2.0f, 2.0f, 2.0f});
        }
        // Four tufts within 4 m of the trunk along each axis, each set on the ground at its own
        // spot. They get neither collider nor footprint.
        for (int k = 0; k < 4; ++k) {
            const auto gx = static_cast<float>(p.x + rng.range_float(-4.0, 4.0));
            const auto gz = static_cast<float>(p.z + rng.range_float(-4.0, 4.0));
            grass.push_back(engine::Transform3D::from({gx, ground(w, gx, gz) + 0.22f, gz}, glm::quat(1, 0, 0, 0),
                                                      {0.5f, 0.45f, 0.5f}));
        }
    }
    QNReleaseWorld::pine_batch(cell, crowns, era);
    const Color bark = Color::hex("d7c3a6");
    const Color rock = Color::hex("b3b6a0");
    const Color tuft = Color::hex("759361");
    // Draw distance falls with size: trunks 160 m, rocks 150 m, grass 48 m and without shadows.
    // Batching by cell keeps these ranges local to the cell.
    ranged(QNScenery::batch(cell, "cylinder", trunks, bark), 3, bark, 160.0f);
    ranged(QNScenery::batch(cell, "rock", rocks, rock), 2, rock, 150.0f);
    ranged(QNScenery::batch(cell, "cone", grass, tuft), 0, tuft, 48.0f, false);
}

void forest(QNWorld& w, int era) {
    // One generator serves all cells in loop order, so the same era and terrain give the same
    // forest. Era 2 starts from 50517 + 2 · 101 = 50719.
    engine::Rng rng(FOREST_SEED + FOREST_SEED_STEP * static_cast<uint64_t>(era));
    auto* ring = w.zone->add_new<engine::Node3D>("FrontierForest");
    for (int sx = -FOREST_CELLS; sx <= FOREST_CELLS; ++sx) {
        for (int sz = -FOREST_CELLS; sz <= FOREST_CELLS; ++sz) {
            const glm::vec3 centre{CELL_X * static_cast<float>(sx), 0.0f, CELL_Z * static_cast<float>(sz)};
            // Skips a cell when both coordinates are inside INNER. With steps of 56 and 52 the
            // inner 7 × 7 cells go (168 and 156 at most), leaving 81 - 49 = 32 cells. Skipping
            // happens before any draw, so it uses up no random numbers.
            if (std::max(std::abs(centre.x), std::abs(centre.z)) < INNER) {
                continue;
            }
            auto* cell = ring->add_new<engine::Node3D>("ForestCell_" + std::to_string(sx) + "_" + std::to_string(sz));
            forest_cell(w, rng, era, centre, cell);
        }
    }
}

void trail(QNWorld& w, int era) {
    const bool solo = solo_prehistoric(w, era);
    auto* root = w.zone->add_new<engine::Node3D>("ShelterTrail");
    const Color stone = Color::hex("b9ad94");
    for (int k = 0; k < TRAIL_MARKERS; ++k) {
        const float z = TRAIL_Z + TRAIL_STEP * static_cast<float>(k);
        const float g = ground(w, TRAIL_X, z);
        // On the graded solo lane the slab is a thin visual whose top lies 0.042 m above the
        // ground. Elsewhere it is a solid step 0.15 m high.
        if (solo) {
            QNVisual::box(root, {TRAIL_X, g + 0.042f - 0.02f, z}, {3.1f, 0.04f, 1.2f}, stone);
        } else {
            QNFurnishing::box(root, {TRAIL_X, g + 0.075f, z}, {3.1f, 0.15f, 1.2f}, 2, stone, true);
        }
        // Markers 0, 3, ... 18 get a pair of posts 2 m either side of the centre line, standing on
        // the marker's ground height.
        if (k % 3 == 0) {
            for (const float s : {-1.0f, 1.0f}) {
                QNVisual::mesh(root, "cylinder", {TRAIL_X + 2.0f * s, g + 0.575f, z}, {0.12f, 1.15f, 0.12f},
                               Color::hex("6b4f33"));
            }
        }
    }
    QNVisual::label(root, TRAIL_LABEL, {TRAIL_X, ground(w, TRAIL_X, -163.0f) + 3.0f, -163.0f}, Color::hex("ffe7b0"));
    if (solo) {
        QNVisual::label(root, SHELTER_LABEL, {TRAIL_X, ground(w, TRAIL_X, -112.0f) + 2.2f, -112.0f},
                        Color::hex("ffe7b0"));
    }
}

// A piece of furniture from the world's structure builder, moved into the home.
engine::Node3D* furniture(QNWorld& w, engine::Node3D* home, const std::string& id, const glm::vec3& at) {
    // The builder takes a position in the zone, so the home's position is added. Once the piece
    // hangs under the home its position is relative, and without the reset to `at` the home's
    // offset would count twice. A piece that is null or has no parent is returned as it came.
    engine::Node3D* piece = w.structure_mesh(id, home->position() + at, 0, true);
    if (piece != nullptr && piece->get_parent() != nullptr) {
        home->add_child(piece->get_parent()->remove_child(piece));
        piece->set_position(at);
    }
    return piece;
}

void outpost(QNWorld& w, int era, int i) {
    const EraLook l = look(era);
    const glm::vec2 site = SITES[static_cast<size_t>(i)];
    // The home stands 0.15 m above the ground at its centre, and the furniture offsets below are
    // relative to this point.
    const glm::vec3 p{site.x, ground(w, site.x, site.y) + 0.15f, site.y};
    auto* home = w.zone->add_new<engine::Node3D>("FrontierOutpost_" + std::to_string(i));
    home->set_position(p);
    QNFurnishing::register_item(w, QNFurnishing::make(home, l.home, true), l.home, id_of("v5_frontier_%d_%d", era, i));
    // The interactable is added just when the piece exists; its id carries era and outpost, which
    // keeps the beds of different outposts apart.
    if (engine::Node3D* bed = furniture(w, home, "bed", {-3.0f, 0.12f, -2.5f})) {
        w.interactables.push_back({engine::NodeRef<engine::Node3D>(bed),
                                   Variant{{"type", "rest"}, {"id", home_id(era, i, "bed")}, {"text", BED_TEXT}}});
    }
    furniture(w, home, "table", {-2.0f, 0.12f, 2.2f});
    if (engine::Node3D* chest = furniture(w, home, "chest", {2.0f, 0.12f, -2.5f})) {
        w.interactables.push_back({engine::NodeRef<engine::Node3D>(chest),
                                   Variant{{"type", "chest"}, {"id", home_id(era, i, "chest")}, {"text", CHEST_TEXT}}});
    }
    // Era 1's home is the villa, which gets a second bed 3.2 m above the first.
    if (era == 1) {
        if (engine::Node3D* upstairs = furniture(w, home, "bed", {-3.6f, 3.32f, 3.4f})) {
            w.interactables.push_back(
                {engine::NodeRef<engine::Node3D>(upstairs), Variant{{"type", "rest"}, {"text", UPSTAIRS_TEXT}}});
        }
    }
    const float sx = p.x + 3.0f;
    // The scout, supplies and sentry stand outside the home, so each takes the ground height at
    // its own spot rather than the home's.
    const float sz = p.z + 10.0f;
    QNAdventure::role_npc(w, "scout", SCOUT_TITLE, {sx, ground(w, sx, sz), sz}, i % 2 == 0);
    QNVisual::label(w.zone.get(), l.label, {site.x, p.y + 4.0f, site.y + 6.0f}, Color::hex("ffe7b0"), 34);
    static constexpr std::array<const char*, 2> SUPPLIES = {"food", "metal"};
    // Food lies 9 m to the -x side and metal 11 m to the +x side. Outpost 1 of era 2 gets
    // "v5_supply_2_1_0" and "v5_supply_2_1_1".
    for (int j = 0; j < 2; ++j) {
        const float x = p.x + (j == 0 ? -9.0f : 11.0f);
        const float z = p.z + 12.0f;
        w.resource(id_of("v5_supply_%d_%d_%d", era, i, j), SUPPLIES[static_cast<size_t>(j)], {x, ground(w, x, z), z}, 6,
                   8);
    }
    const float ex = p.x + 17.0f;
    const float ez = p.z - 14.0f;
    // The id says scout in every era while the creature's kind comes from the era's look: era 0
    // spawns a raptor as "v5_scout_0_3" at outpost 3.
    w.spawn_creature(l.sentry, id_of("v5_scout_%d_%d", era, i), {ex, ground(w, ex, ez) + 0.1f, ez});
}

} // namespace

// Era 0 shares the default case, so any value other than 1 and 2 gets its look too. The pointers
// refer to string literals and stay valid.
EraLook look(int era) {
    switch (era) {
    case 1:
        return {"villa", "STRAJA HOTARULUI", "scout"};
    case 2:
        return {"techhome", "AVANPOST MERIDIAN", "soldier"};
    default:
        return {"cavehome", "POPASUL EXPLORATORILOR", "raptor"};
    }
}

void build(QNWorld& w, int era) {
    // The helpers use the zone without checking it, so this guard must stay ahead of them.
    if (w.zone.get() == nullptr || era < 0 || era > 2) {
        return;
    }
    // The forest keeps clear of the trail and outposts through their constants, not through built
    // nodes, so it can be planted before they exist.
    forest(w, era);
    trail(w, era);
    for (int i = 0; i < static_cast<int>(SITES.size()); ++i) {
        outpost(w, era, i);
    }
}

} // namespace QNFrontier
