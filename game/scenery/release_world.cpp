// QNReleaseWorld — the landmarks, the pine ring and its two meshes, the bridges and the frontier's ground rules.
#include "game/scenery/release_world.h"

#include <cmath>
#include <cstdio>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/random.h"
#include "engine/core/scene_tree.h"
#include "engine/core/variant.h"
#include "engine/scene3d/surface_builder.h"
#include "game/geometry/materials.h"
#include "game/geometry/v11_buildings.h"
#include "game/geometry/visual.h"
#include "game/items/v102_loot.h"
#include "game/quests/adventure.h"
#include "game/scenery/detail.h"
#include "game/scenery/release_harbor.h"
#include "game/scenery/scenery.h"
#include "game/scenery/v11_caves.h"
#include "game/world/furnishing.h"
#include "game/world/terrain.h"
#include "game/world/waters.h"
#include "game/world/world.h"

namespace QNReleaseWorld {

namespace {

using engine::Color;
using engine::Variant;
using QNTerrain::L;
using QNTerrain::S;

constexpr float TWO_PI = 6.2831853f;
// Distances in z from the bridge's centre line, used with both signs for the handrails and for the
// supports under the deck.
constexpr double RAIL_Z = 2.12;
constexpr double SUPPORT_Z = 1.85;

// The pattern must hold as many %d as numbers are passed. A negative c selects the two-number
// form, which means a real third index has to be zero or more. Text beyond 63 characters is cut,
// and cut ids could coincide.
std::string id_of(const char* pattern, int a, int b, int c = -1) {
    char text[64];
    if (c < 0) {
        std::snprintf(text, sizeof text, pattern, a, b);
    } else {
        std::snprintf(text, sizeof text, pattern, a, b, c);
    }
    return text;
}

QNTerrainState* terrain_of(QNWorld& w) {
    engine::SceneTree* tree = w.get_tree();
    return tree != nullptr ? &tree->service<QNTerrainState>() : nullptr;
}

// Heights go through the tree's terrain state. With the world outside a tree the result is 0
// instead of a failure.
float ground(QNWorld& w, float x, float z) {
    QNTerrainState* state = terrain_of(w);
    return state != nullptr ? static_cast<float>(QNTerrain::surface_height(*state, x, z)) : 0.0f;
}

bool wet(QNWorld& w, const glm::vec3& p) {
    engine::SceneTree* tree = w.get_tree();
    return tree != nullptr && QNWaters::is_wet(*tree, glm::dvec3(p));
}

// The position is in the parent's space. The parent holds the new node and callers get a plain
// pointer to it.
engine::Node3D* child(engine::Node3D* parent, const std::string& name, const glm::vec3& at) {
    auto* node = parent->add_new<engine::Node3D>(name);
    node->set_position(at);
    return node;
}

// A box marked solid on the grid and kept among the obstacles.
void footprint(QNWorld& w, const glm::vec3& at, const glm::vec3& size) {
    // The entry carries no physics body. Whatever has to block movement physically needs its
    // collider made separately, as pine_cell does for its trunks.
    w.obstacles.push_back({.pos = at, .size = size, .body = {}});
    w.mark_nav(at, size);
}

// Even landmarks: the era's home with its workbench and the checkpoint bed.
void homestead(QNWorld& w, engine::Node3D* outpost, int era, int i) {
    const std::string kind = look(era).home;
    // The ids are built from era and landmark number, which keeps the same piece apart between
    // eras and sites. Changing a pattern changes the id under which the piece is registered.
    QNFurnishing::register_item(w, QNFurnishing::make(outpost, kind, true), kind,
                                id_of("release102_home_%d_%d", era, i));
    QNFurnishing::register_item(w, QNFurnishing::make(child(outpost, "Workbench", {-2.0f, 0.15f, -2.0f}), "workbench"),
                                "workbench", id_of("release102_workbench_%d_%d", era, i));
    auto* bed = child(outpost, "LandmarkBed", {2.0f, 0.15f, -2.0f});
    QNDetail::build_piece(bed, "bed", true);
    w.interactables.push_back(
        {engine::NodeRef<engine::Node3D>(bed),
         Variant{{"type", "rest"}, {"id", id_of("release102_bed_%d_%d", era, i)}, {"text", BED_TEXT}}});
}

// Odd landmarks: a row of standing stones, and in the Future a terminal.
void stones(QNWorld& w, engine::Node3D* outpost, const glm::vec3& p, int era, int i) {
    // The stones stand at x offsets -7, -4, -1 and 2 in zone coordinates, not under the outpost
    // node, which is itself shifted. The 1.3 is half of the 2.6 height and puts each foot at p.y.
    // The farthest stone is about 8.6 m from the centre, inside PAD_FLAT, which is why one height
    // serves all four.
    for (int j = 0; j < 4; ++j) {
        const glm::vec3 at = p + glm::vec3(-7.0f + 3.0f * static_cast<float>(j), 1.3f, -5.0f);
        QNFurnishing::box(w.zone.get(), at, {0.75f, 2.6f, 0.8f}, 2, Color::hex("9a9a8e"), true);
        footprint(w, at, {0.8f, 3.0f, 0.9f});
    }
    // The terminal's id needs no era number because era 2 alone builds it.
    if (era == 2) {
        auto* terminal = child(outpost, "LandmarkTerminal", glm::vec3(0.0f));
        QNFurnishing::register_item(w, QNFurnishing::make(terminal, "terminal_decor", true), "terminal_decor",
                                    "release102_terminal_" + std::to_string(i));
    }
}

void landmark(QNWorld& w, int era, int i) {
    const EraLook l = look(era);
    const glm::vec2 site = SITES[static_cast<size_t>(i)];
    // A site's second component is the world z. The sampled ground at the centre becomes the base
    // height for the outpost, scout, cache and guard.
    const glm::vec3 p{site.x, ground(w, site.x, site.y), site.y};
    auto* outpost = child(w.zone.get(), "ReleaseLandmark_" + std::to_string(i), p + glm::vec3(-5.0f, 0.13f, -3.0f));
    if (i % 2 == 0) {
        homestead(w, outpost, era, i);
    } else {
        stones(w, outpost, p, era, i);
    }
    QNAdventure::role_npc(w, "scout", l.scout, p + glm::vec3(3.0f, 0.10f, 5.0f), i % 2 == 0);
    static constexpr std::array<const char*, 4> ITEMS = {"wood", "stone", "metal", "crystal"};
    // A two by two grid: j % 2 picks the x offset 6 or 9 and the whole division j / 2 picks the z
    // offset -4 or 0, for example j = 3 gives (9, 0). Each resource samples its own ground and
    // sits 0.04 into it.
    for (int j = 0; j < 4; ++j) {
        const float x = p.x + 6.0f + 3.0f * static_cast<float>(j % 2);
        const float z = p.z - 4.0f + 4.0f * static_cast<float>(j / 2);
        w.resource(id_of("release102_res_%d_%d_%d", era, i, j), ITEMS[static_cast<size_t>(j)],
                   {x, ground(w, x, z) - 0.04f, z}, 5, 6);
    }
    QNV102Loot::chest(w, id_of("release102_cache_%d_%d", era, i), p + glm::vec3(1.0f, 0.16f, -2.0f), cache_rarity(i),
                      CACHE_NAME);
    // The guard stands about 12.0 m from the centre (8 and 9 along the axes). That is still within
    // the 13 m level part of the pad, which lets it use the centre's height; moving it further out
    // would need its own ground sample.
    w.spawn_creature(l.guard, id_of("release102_guard_%d_%d", era, i), p + glm::vec3(8.0f, 0.12f, 9.0f));
    // Six path slabs run from 10 to 20 m in +z. From the third one on they are past PAD_FLAT,
    // hence a ground sample for each. Lifting a 0.035 thick slab by 0.015 leaves about 0.03
    // showing above the ground.
    for (int j = 0; j < 6; ++j) {
        const float x = p.x + 2.0f;
        const float z = p.z + 10.0f + 2.0f * static_cast<float>(j);
        QNVisual::box(w.zone.get(), {x, ground(w, x, z) + 0.015f, z}, {2.5f, 0.035f, 1.4f}, Color::hex("a49d8c"));
    }
    QNVisual::label(w.zone.get(), l.label, {site.x, p.y + 4.8f, site.y + 4.0f}, Color::hex("ffe7b0"), 34);
}

// Whether a pine may stand at p (its y set to the ground it stands on).
bool pine_ground(QNWorld& w, int era, glm::vec3& p) {
    // A point is inside the excluded core when both coordinates are small; being far out on one
    // axis is enough to belong to the ring. The other two tests keep a margin to the map's limits.
    if ((std::abs(p.x) < 252.0f && std::abs(p.z) < 237.0f) ||
        std::abs(p.x) > static_cast<float>(QNTerrain::LIMIT_X) - 9.0f ||
        std::abs(p.z) > static_cast<float>(QNTerrain::LIMIT_Z) - 17.0f) {
        return false;
    }
    // These tests run before the ground is sampled, while p.y is still the caller's value.
    if (QNV11Caves::reserve_position(era, p) || reserved_route(p, era)) {
        return false;
    }
    // The pine is sunk 0.17 into the ground, and the water and height tests that follow use this
    // lowered y. A rejected point may therefore come back with its y changed.
    p.y = ground(w, p.x, p.z) - 0.17f;
    if (wet(w, p) || p.y > 25.0f) {
        return false;
    }
    // Slope test over one metre in +x. Because p.y is already 0.17 low, level ground gives 0.17,
    // and the limit of 1.6 allows a rise of 1.43 or a drop of 1.77.
    return std::abs(ground(w, p.x + 1.0f, p.z) - p.y) <= 1.6f;
}

// Sets the distance at which the batch stops being drawn and hands it back; a null batch passes
// through.
engine::MultiMeshInstance3D* ranged(engine::MultiMeshInstance3D* batch, float end) {
    if (batch != nullptr) {
        batch->visibility_range_end = end;
    }
    return batch;
}

// The generator is shared by all cells. Each candidate draws x and z, but height and yaw are drawn
// for accepted ones alone, so a change in the terrain, a reserve or the order of draws shifts
// every later pine of the ring.
void pine_cell(QNWorld& w, engine::Rng& rng, int era, int cx, int cz) {
    std::vector<engine::Transform3D> trunks;
    std::vector<engine::Transform3D> crowns;
    std::vector<engine::Transform3D> rocks;
    // The cell node keeps the zone's origin, which is why the transforms and colliders below use
    // zone coordinates. It stays in the zone even when no candidate is accepted.
    auto* cell = w.zone->add_new<engine::Node3D>("PineCell_" + std::to_string(cx) + "_" + std::to_string(cz));
    for (int j = 0; j < RING_CANDIDATES; ++j) {
        // Offsets of up to 24 m in 50 m cells leave a strip of 2 m between neighbouring cells
        // without trunks.
        const auto x = static_cast<float>(RING_CELL * static_cast<float>(cx) + rng.range_float(-24.0, 24.0));
        const auto z = static_cast<float>(RING_CELL * static_cast<float>(cz) + rng.range_float(-24.0, 24.0));
        glm::vec3 p{x, 0.0f, z};
        if (!pine_ground(w, era, p)) {
            continue;
        }
        const auto h = static_cast<float>(rng.range_float(5.0, 8.0));
        const auto yaw = static_cast<float>(rng.range_float(0.0, 1.0)) * TWO_PI;
        trunks.push_back(
            engine::Transform3D::from(p + glm::vec3(0.0f, h / 2.0f, 0.0f), glm::quat(1, 0, 0, 0), {0.35f, h, 0.35f}));
        // The crown mesh is centred near its middle and scaled by h. Its lowest tier is centred at
        // 0.72h - 0.40h = 0.32h and its apex lies at 0.72h + 0.57h = 1.29h; a trunk of 6 m thus
        // carries a crown from about 1.9 to 7.7 m.
        crowns.push_back(engine::Transform3D::from(p + glm::vec3(0.0f, 0.72f * h, 0.0f),
                                                   glm::angleAxis(yaw, glm::vec3(0, 1, 0)), {0.8f * h, h, 0.8f * h}));
        QNVisual::collider(cell, p + glm::vec3(0.0f, h / 2.0f, 0.0f), {0.4f, h, 0.4f});
        footprint(w, p, {0.65f, h, 0.65f});
        // j counts candidates, not accepted pines. Rocks can come from j = 0, 3, up to 24, at most
        // nine per cell, and each one samples the ground at its own shifted place.
        if (j % 3 == 0) {
            const glm::vec3 at{p.x + 2.0f, ground(w, p.x + 2.0f, p.z + 2.0f) + 0.38f, p.z + 2.0f};
            rocks.push_back(engine::Transform3D::from(at, glm::quat(glm::vec3(0.1f, yaw, 0.1f)), {2.0f, 1.3f, 1.8f}));
        }
    }
    // Rocks are added only beside an accepted pine, so no trunks means that all three lists are
    // empty.
    if (trunks.empty()) {
        return;
    }
    ranged(QNScenery::batch(cell, "cylinder", trunks, Color::hex("8a7050")), 150.0f);
    pine_batch(cell, crowns, era);
    ranged(QNScenery::batch(cell, "rock", rocks, Color::hex("879080")), 130.0f);
}

// The seeds are 120200, 120231 and 120262 for eras 0 to 2. Cell centres run from -300 to 300 on
// both axes, 169 cells in all, and the loop order is part of the result because the cells share
// one generator.
void pine_ring(QNWorld& w, int era) {
    engine::Rng rng(RING_SEED + RING_SEED_STEP * static_cast<uint64_t>(era));
    for (int cx = -RING_CELLS; cx <= RING_CELLS; ++cx) {
        for (int cz = -RING_CELLS; cz <= RING_CELLS; ++cz) {
            pine_cell(w, rng, era, cx, cz);
        }
    }
}

// One bough of a pine tier: a ring across it joined to its base and its tip, each face turned outwards.
void bough(engine::SurfaceBuilder& sb, const glm::vec3& centre, const glm::vec3& along, float length, int sides) {
    // Perpendicular to the bough in the horizontal plane; it has unit length because along does.
    const glm::vec3 across{-along.z, 0.0f, along.x};
    // build_pine places the centre half a length from the axis. The tip then reaches 1.08 lengths
    // out and the base 0.15 lengths past the axis, which makes the boughs of a tier meet in the
    // middle.
    const glm::vec3 tip = centre + along * (0.58f * length) + glm::vec3(0.0f, 0.04f, 0.0f);
    const glm::vec3 base = centre - along * (0.65f * length) + glm::vec3(0.0f, 0.07f, 0.0f);
    std::vector<glm::vec3> ring;
    for (int k = 0; k < sides; ++k) {
        const float a = TWO_PI * static_cast<float>(k) / static_cast<float>(sides);
        ring.push_back(centre + across * (std::cos(a) * 0.38f * length) + glm::vec3(0.0f, std::sin(a) * 0.055f, 0.0f));
    }
    // If the normal points towards the bough's centre, two corners are swapped. Callers may pass
    // the corners in either order.
    const auto face = [&sb, &centre](glm::vec3 a, glm::vec3 b, glm::vec3 c) {
        if (glm::dot(glm::cross(b - a, c - a), (a + b + c) / 3.0f - centre) < 0.0f) {
            std::swap(b, c);
        }
        for (const glm::vec3& v : {a, b, c}) {
            sb.set_uv(glm::vec2(v.x + v.z, v.y) * 3.0f);
            sb.add_vertex(v);
        }
    };
    for (size_t k = 0; k < ring.size(); ++k) {
        const glm::vec3& a = ring[k];
        const glm::vec3& b = ring[(k + 1) % ring.size()];
        face(base, a, b);
        face(tip, b, a);
    }
}

// The near mesh has 7 tiers of 6 boughs with 12 triangles each, plus 6 for the tip: 510. The
// distant one has 4 tiers of 4 boughs with 8 each, plus 6: 134.
std::shared_ptr<engine::Mesh> build_pine(bool distant) {
    const int tiers = distant ? 4 : 7;
    const int boughs = distant ? 4 : 6;
    const int sides = distant ? 4 : 6;
    engine::SurfaceBuilder sb;
    for (int t = 0; t < tiers; ++t) {
        const float ft = static_cast<float>(t);
        // Tier centres run evenly from -0.40 to 0.41, which needs at least two tiers. Dividing by
        // tiers + 1 in the radius keeps the top tier from shrinking to nothing: 0.0975 near, 0.156
        // distant.
        const float y = -0.40f + 0.81f * ft / static_cast<float>(tiers - 1);
        const float radius = 0.39f * (1.0f - ft / static_cast<float>(tiers + 1));
        for (int b = 0; b < boughs; ++b) {
            const float fb = static_cast<float>(b);
            // Each tier is turned by 1.93 radians against the one below, to keep boughs from
            // lining up. The sine varies lengths between 0.72 and 1.0 of the radius without a
            // random generator, giving the same mesh each time.
            const float angle = TWO_PI * fb / static_cast<float>(boughs) + 1.93f * ft;
            const float length = radius * (0.86f + 0.14f * std::sin(7.0f * ft + 3.0f * fb));
            const glm::vec3 along{std::cos(angle), 0.0f, std::sin(angle)};
            bough(sb, glm::vec3(0.0f, y, 0.0f) + along * (length / 2.0f), along, length, sides);
        }
    }
    // A six-sided cone closes the top. Its faces bypass the turning check in bough, so the order
    // p, apex, q matters: it makes the normals point outwards.
    const glm::vec3 apex{0.0f, 0.57f, 0.0f};
    for (int k = 0; k < 6; ++k) {
        const float a = TWO_PI * static_cast<float>(k) / 6.0f;
        const float b = TWO_PI * static_cast<float>(k + 1) / 6.0f;
        const glm::vec3 p{0.06f * std::cos(a), 0.39f, 0.06f * std::sin(a)};
        const glm::vec3 q{0.06f * std::cos(b), 0.39f, 0.06f * std::sin(b)};
        for (const glm::vec3& v : {p, apex, q}) {
            sb.set_uv({v.x, v.y});
            sb.add_vertex(v);
        }
    }
    sb.generate_normals();
    return sb.commit();
}

engine::MultiMeshInstance3D* instanced(engine::Node* parent, const std::string& name,
                                       std::shared_ptr<engine::Mesh> mesh, const std::vector<engine::Transform3D>& ts,
                                       const glm::vec3& origin, int era) {
    auto instances = std::make_shared<engine::MultiMesh>();
    instances->mesh = std::move(mesh);
    instances->set_instance_count(static_cast<int>(ts.size()));
    for (size_t i = 0; i < ts.size(); ++i) {
        // Instances are stored relative to the batch's origin and the node is moved there, leaving
        // every pine in place: with an origin at x 300, a pine at 310 is stored as 10. Both steps
        // must use the same origin.
        instances->set_instance_transform(static_cast<int>(i), engine::Transform3D(ts[i].basis, ts[i].origin - origin));
    }
    auto node = std::make_unique<engine::MultiMeshInstance3D>(name);
    node->multimesh = std::move(instances);
    node->material_override = QNMaterials::get_mat(0, look(era).pine, 0.55f, true);
    node->set_position(origin);
    node->visibility_range_fade_mode = engine::VisibilityRangeFade::Self;
    return parent->add(std::move(node));
}

} // namespace

EraLook look(int era) {
    switch (era) {
    case 1:
        return {"lodge", "Străjerul coastei", "dire_wolf", "RUINELE STRĂJERILOR", Color::hex("65724a")};
    case 2:
        return {"techhome", "Tehnicianul frontierei", "robot", "SECTORUL TEHNOLOGIC", Color::hex("587e76")};
    // Any era other than 1 and 2 gets the look of era 0.
    default:
        return {"cavehome", "Cercetașul junglei", "fast_raptor", "TABĂRA DE LA IZVOR", Color::hex("557450")};
    }
}

std::string cache_rarity(int index) {
    if (index == 7) {
        return "Legendary";
    }
    return index == 0 || index == 3 || index == 6 ? "Epic" : "Rare";
}

// The first site within PAD_BLEND decides. The closest two sites are about 66 m apart, more than
// two blend radii, so pads don't overlap and the order of SITES has no effect.
double landmark_height(double x, double z, double h) {
    for (const glm::vec2& site : SITES) {
        const double d = QNTerrain::flat_distance(x, z, site.x, site.y);
        if (d < PAD_BLEND) {
            return L(PAD_HEIGHT, h, S(PAD_FLAT, PAD_BLEND, d));
        }
    }
    return h;
}

bool reserved_route(const glm::vec3& p, int era) {
    for (const glm::vec2& pad : QNTerrain::BUILD_PADS) {
        if (QNTerrain::flat_distance(p.x, p.z, pad.x, pad.y) < PAD_RESERVE) {
            return true;
        }
    }
    // The era matters to this harbour test alone; the pads, bridge lines and landmarks are barred
    // in every era.
    if (QNReleaseHarbor::reserved(p, era)) {
        return true;
    }
    for (const double line : QNTerrain::BRIDGE_LINES) {
        if (std::abs(p.z - line) < BRIDGE_HALF_Z && std::abs(p.x - QNTerrain::river_x(line)) < BRIDGE_HALF_X) {
            return true;
        }
    }
    for (const glm::vec2& site : SITES) {
        if (QNTerrain::flat_distance(p.x, p.z, site.x, site.y) < SITE_RESERVE) {
            return true;
        }
    }
    return false;
}

// Over ground at 3, the middle of the deck is raised from 3.12 to 5.20, and past 24 m from the
// centre this lift fades out. Over ground at 6 the deck is at 6.12 throughout, since that already
// exceeds DECK_MIN.
double deck_height(double surface, double offset, bool outermost) {
    if (outermost) {
        return surface - DECK_DIP;
    }
    const double g = surface + DECK_LIFT;
    return L(g, std::max(DECK_MIN, g), 1.0 - S(24.0, 34.0, std::abs(offset)));
}

void bridge(QNWorld& w, double z) {
    engine::Node3D* zone = w.zone.get();
    if (zone == nullptr) {
        return;
    }
    const double x = QNTerrain::river_x(z);
    const auto zf = static_cast<float>(z);
    auto* root = child(zone, "RiverBridge_" + std::to_string(static_cast<int>(z)), glm::vec3(0.0f));
    const Color wood = Color::hex("8a6a48");
    const auto end_height = [&](double at, bool outermost) {
        return static_cast<float>(deck_height(ground(w, static_cast<float>(at), zf), at - x, outermost));
    };
    // Sections span x - 32 to x + 32. Neighbours compute their shared end from the same position
    // and flag, which makes the heights meet; just the first start and the last end count as
    // outermost.
    for (int i = 0; i < BRIDGE_SECTIONS; ++i) {
        const double ax = x - 32.0 + 2.0 * i;
        const double bx = ax + 2.0;
        const float ha = end_height(ax, i == 0);
        const float hb = end_height(bx, i == BRIDGE_SECTIONS - 1);
        const auto axf = static_cast<float>(ax);
        const auto bxf = static_cast<float>(bx);
        // Each ramp is lengthened by 0.03 at both ends, so neighbours overlap by 0.06 and show no
        // gap at the joints.
        QNV11Buildings::ramp(root, {axf - 0.03f, ha, zf}, {bxf + 0.03f, hb, zf}, 4.5f, wood, true);
        for (const float s : {-1.0f, 1.0f}) {
            const float rz = zf + s * static_cast<float>(RAIL_Z);
            QNVisual::segment(root, {axf, ha + 1.05f, rz}, {bxf, hb + 1.05f, rz}, 0.08f, wood.darkened(0.2f));
            if (i % 3 == 0) {
                QNFurnishing::box(root, {axf, ha + 0.525f, rz}, {0.13f, 1.05f, 0.13f}, 4, wood, true);
            }
            if (i % 5 == 0) {
                const float sz = zf + s * static_cast<float>(SUPPORT_Z);
                const float foot = ground(w, axf, sz);
                // The support hangs from the deck's height down to the ground sampled at its own
                // z: a deck at 5.2 over ground at -2 gives 7.2. The minimum of 0.2 covers the
                // dipped end, where the deck lies below the ground.
                const float tall = std::max(ha - foot, 0.2f);
                QNVisual::box(root, {axf, ha - tall / 2.0f, sz}, {0.3f, tall, 0.3f}, wood.darkened(0.35f));
            }
        }
    }
}

void populate(QNWorld& w, int era) {
    // Without a zone, or for an era outside 0 to 2, nothing is built.
    if (w.zone.get() == nullptr || era < 0 || era > 2) {
        return;
    }
    for (int i = 0; i < static_cast<int>(SITES.size()); ++i) {
        landmark(w, era, i);
    }
    pine_ring(w, era);
}

std::array<engine::MultiMeshInstance3D*, 2> pine_batch(engine::Node* parent,
                                                       const std::vector<engine::Transform3D>& transforms, int era) {
    // The empty case must leave before the mean position is computed, which divides by the number
    // of transforms.
    if (parent == nullptr || transforms.empty()) {
        return {nullptr, nullptr};
    }
    glm::vec3 origin(0.0f);
    for (const engine::Transform3D& t : transforms) {
        origin += t.origin;
    }
    origin /= static_cast<float>(transforms.size());
    auto* near = instanced(parent, "PinesNear", pine_mesh(false), transforms, origin, era);
    // Both batches hold the same pines. The near one ends at 74 and the far one begins at 72, an
    // overlap that lets one fade in while the other fades out; separating the ranges would leave a
    // gap without crowns.
    near->visibility_range_end = NEAR_END;
    near->visibility_range_end_margin = FADE_MARGIN;
    auto* far = instanced(parent, "PinesFar", pine_mesh(true), transforms, origin, era);
    far->visibility_range_begin = FAR_BEGIN;
    far->visibility_range_begin_margin = FADE_MARGIN;
    far->visibility_range_end = FAR_END;
    far->visibility_range_end_margin = FADE_MARGIN;
    far->cast_shadow = engine::ShadowCasting::Off;
    return {near, far};
}

std::shared_ptr<engine::Mesh> pine_mesh(bool distant) {
    // Both meshes are built on the first call, whichever is asked for, and then shared. Changing a
    // returned mesh would change every pine batch that uses it.
    static const std::shared_ptr<engine::Mesh> near = build_pine(false);
    static const std::shared_ptr<engine::Mesh> far = build_pine(true);
    return distant ? far : near;
}

} // namespace QNReleaseWorld
