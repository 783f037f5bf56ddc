// QNDetail — the village forest of eras 0 and 1, and the plants, pebbles, creatures, local people and extra
// resources of the three small eras. Every layout draws from a generator with a fixed seed in a fixed order, so
// an era looks the same on every load.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "engine/core/scene_tree.h"
#include "engine/image/color.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "game/geometry/materials.h"
#include "game/geometry/visual.h"
#include "game/scenery/detail.h"
#include "game/scenery/scenery.h"
#include "game/scenery/v11_caves.h"
#include "game/world/terrain.h"
#include "game/world/terrain_state.h"
#include "game/world/v47_rifts.h"
#include "game/world/waters.h"

namespace QNDetail {

namespace {

constexpr float TWO_PI = glm::two_pi<float>();

// The forest: candidate trees over the village square, six branches each with a crown of leaves at its end.
constexpr int FOREST_CANDIDATES = 63;
constexpr int BRANCHES = 6;
// A tree has 6 x 42 = 252 leaf cards and seven logs, so the whole forest stays within 15876 cards
// and 441 logs.
constexpr int LEAVES_PER_BRANCH = 42;
constexpr float TRUNK_THICKNESS = 0.48f;
constexpr float BRANCH_THICKNESS = 0.16f;
// Scales a direction that is not of unit length: (cos, 0.4, sin) is about 1.08 long, so a branch
// measures about 1.94 and rises 0.72.
constexpr float BRANCH_LENGTH = 1.8f;
// Sets the foot below the sampled ground height, as the ground is read at the trunk's centre alone
// and may fall away beside it.
constexpr float TRUNK_SINK = 0.15f;

// The stream bed runs along z = -18; trees keep this far from it, plants and tufts less.
constexpr float STREAM_Z = -18.0f;
constexpr float FOREST_STREAM_GAP = 4.0f;
constexpr float PLANT_STREAM_GAP = 3.0f;
// Era 1's village around the origin keeps its square clear of trees and plants.
constexpr float VILLAGE_TREE_GAP = 23.0f;
constexpr float VILLAGE_PLANT_GAP = 19.0f;

// An upper limit: candidates that plant_skips refuses are not replaced.
constexpr int PLANT_CANDIDATES = 240;
constexpr int PLANT_CARDS = 7;
constexpr float PLANT_SINK = 0.035f;
constexpr int PEBBLES = 20;
constexpr float PEBBLE_LIFT = 0.19f;

// The generator of the era's population; the scenery's own generator has another seed.
constexpr uint64_t POPULATE_SEED = 2006;

// The table gives every position with y 0, and populate hands it on unchanged.
struct Creature {
    const char* kind;
    const char* id;
    glm::vec3 at;
};
struct Person {
    const char* title;
    glm::vec3 at;
    const char* dialogue;
    bool female;
};
struct Resource {
    const char* id;
    const char* item;
    glm::vec3 at;
    int64_t amount;
    int64_t charges;
};
struct EraPopulation {
    std::vector<Creature> creatures;
    std::vector<Person> people;
    std::vector<Resource> resources;
};

// Indexed by era, so the order of the three entries matters. The ids are distinct across all eras.
const std::array<EraPopulation, 3>& populations() {
    static const std::array<EraPopulation, 3> eras = {{
        {
            {{"wolf", "j_wolf1", {-49, 0, 34}},
             {"wolf", "j_wolf2", {56, 0, 68}},
             {"deer", "j_deer1", {-29, 0, -8}},
             {"deer", "j_deer2", {-24, 0, -27}},
             {"boar", "j_boar", {5, 0, -9}},
             {"raider", "j_raider", {-38, 0, -35}},
             {"archer", "j_archer", {16, 0, 17}}},
            {{"DARIUS • Cercetaș",
              {-28, 0, 25},
              "Jefuitorii au ajuns prin falie. Învinge-i și deschide rucsacul cu ACȚIUNE. În ARSENAL echipezi armele "
              "și creezi muniție.",
              false},
             {"ELENA • Botanistă",
              {-28, 0, 11},
              "Plantele și pieile ajută la echipament și grădini. Ține BLOC spre atacator. O paradă la începutul "
              "blocării oprește lovitura.",
              true}},
            {{"herb_j", "herb", {-24, 0, 21}, 3, 8}, {"crystal_j", "crystal", {19, 0, -6}, 2, 8}},
        },
        {
            {{"raider", "v_raider1", {21, 0, 5}},
             {"raider", "v_raider2", {-25, 0, -7}},
             {"archer", "v_archer", {39, 0, 54}},
             {"wolf", "v_wolf", {27, 0, -26}},
             {"deer", "v_deer", {-27, 0, 26}}},
            {{"ALINA • Meșter",
              {-9, 0, 2},
              "Construiește o ladă pentru materiale, un pat pentru odihnă și un foc de tabără care reface treptat "
              "viața.",
              true},
             {"RADU • Negustor",
              {8, 0, 4},
              "Arcașii lasă săgeți și arbalete. Armura de cavaler reduce mai mult daunele decât pielea.",
              false}},
            {{"v_metal", "metal", {-22, 0, 22}, 5, 8}},
        },
        {
            {{"soldier", "f_soldier1", {-5, 0, 24}},
             {"soldier", "f_soldier2", {29, 0, -22}},
             {"drone", "f_drone1", {2, 0, 20}},
             {"drone", "f_drone2", {-24, 0, -16}}},
            {{"NOVA • Cercetătoare",
              {-18, 0, 12},
              "Celulele alimentează laserul. Soldații poartă tehnologie recuperabilă. Înclină telefonul pentru a "
              "schimba orientarea sau blochează vertical din SETĂRI.",
              true}},
            {{"f_crystal", "crystal", {-14, 0, 20}, 4, 8}},
        },
    }};
    return eras;
}

// Gives 0 while the world is outside the scene tree, since the terrain state is a service of that
// tree.
double ground(QNWorld& world, double x, double z) {
    engine::SceneTree* tree = world.get_tree();
    return tree != nullptr ? QNTerrain::surface_height(tree->service<QNTerrainState>(), x, z) : 0.0;
}

// The era held by the terrain state, which is read apart from the era passed to forest() and is
// used for the cave check.
int water_era(QNWorld& world) {
    engine::SceneTree* tree = world.get_tree();
    return tree != nullptr ? tree->service<QNTerrainState>().water_era : 0;
}

// The rift chamber's corner of the village, east of the square and north of the stream.
bool in_rift_corner(double x, double z, double edge) {
    // The callers choose the edge: trees stop at x 17 and plants at 19. A point at (18, -5)
    // therefore refuses a tree but can take a plant.
    return x > edge && z < 0.0;
}

bool in_camp(double x, double z) {
    return x > -30.0 && x < -8.0 && z > 4.0 && z < 24.0;
}

// Plain arithmetic comes first, and the terrain, cave and water lookups run only for points that
// pass it. It draws nothing from the generator.
bool forest_skips(QNWorld& world, int era, double x, double z) {
    if (in_camp(x, z) || in_rift_corner(x, z, 17.0) || std::abs(z - STREAM_Z) < FOREST_STREAM_GAP) {
        return true;
    }
    // At (15, 15) the distance is about 21.2, so era 1 refuses a tree there while era 0 goes on to
    // the next checks.
    if (era == 1 && std::hypot(x, z) < VILLAGE_TREE_GAP) {
        return true;
    }
    const glm::dvec3 point(x, ground(world, x, z), z);
    if (QNV11Caves::reserve_position(water_era(world), glm::vec3(point))) {
        return true;
    }
    engine::SceneTree* tree = world.get_tree();
    return tree != nullptr && QNWaters::is_wet(*tree, point);
}

// Looks only at position and era. Unlike trees, plants are not checked against the camp, the caves
// or the water.
bool plant_skips(int era, double x, double z) {
    return std::abs(z - STREAM_Z) < PLANT_STREAM_GAP || (era == 1 && std::hypot(x, z) < VILLAGE_PLANT_GAP) ||
           in_rift_corner(x, z, 19.0);
}

float draw(engine::Rng& rng, double lo, double hi) {
    return static_cast<float>(rng.range_float(lo, hi));
}

// A log of the thickness from a to b: the unit cylinder's y axis along a -> b.
engine::Transform3D log_between(const glm::vec3& a, const glm::vec3& b, float thickness) {
    // The two ends must differ, because the direction is found by dividing by the length.
    const glm::vec3 delta = b - a;
    const float length = glm::length(delta);
    const glm::vec3 d = delta / length;
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    glm::quat turn(1.0f, 0.0f, 0.0f, 0.0f);
    // Close to vertical the cross product with up shrinks to nothing and cannot be normalised, so
    // the log keeps the upright pose. Every trunk takes this path; branches, with d.y near 0.37,
    // take the turn.
    if (std::abs(d.y) < 0.999f) {
        turn = glm::angleAxis(std::acos(std::clamp(d.y, -1.0f, 1.0f)), glm::normalize(glm::cross(up, d)));
    }
    return engine::Transform3D::from((a + b) * 0.5f, turn, {thickness, length, thickness});
}

void plants(QNWorld& world, engine::Node3D& zone, engine::Rng& rng, int era) {
    std::vector<engine::Transform3D> cards;
    for (int i = 0; i < PLANT_CANDIDATES; ++i) {
        const float x = draw(rng, -35.0, 35.0);
        const float z = draw(rng, -32.0, 32.0);
        // Each candidate has used its two draws by now whether it is kept or not. Changing a skip
        // rule therefore moves neither the other plants nor the pebbles drawn after them.
        if (plant_skips(era, x, z)) {
            continue;
        }
        const glm::vec3 at(x, static_cast<float>(ground(world, x, z) - PLANT_SINK), z);
        // Seven cards 0.9 radians apart, from 0 to 5.4, form a rosette around one point, all with
        // the same tilt.
        for (int j = 0; j < PLANT_CARDS; ++j) {
            cards.push_back(card(at, {-0.5f, 0.90f * static_cast<float>(j), 0.0f}, {0.8f, 0.9f, 1.3f}));
        }
    }
    // The batch is null when no candidate was kept, and then there is nothing to name.
    if (engine::MultiMeshInstance3D* batch = foliage(&zone, cards)) {
        batch->name = "Plants";
    }
}

// Scatters stones over the strip from z 21 to 32 with no skip rule, so there are always 20. Only
// the width varies in size.
void pebbles(QNWorld& world, engine::Node3D& zone, engine::Rng& rng) {
    for (int i = 0; i < PEBBLES; ++i) {
        const float x = draw(rng, -34.0, 34.0);
        const float z = draw(rng, 21.0, 32.0);
        const float width = draw(rng, 0.5, 1.3);
        const glm::vec3 at(x, static_cast<float>(ground(world, x, z) + PEBBLE_LIFT), z);
        engine::MeshInstance3D* pebble =
            QNVisual::mesh(&zone, "sphere", at, {width, 0.5f, 0.8f}, engine::Color::hex("9aa39a"));
        pebble->name = "Pebble";
        pebble->material_override = surface();
    }
}

} // namespace

// Gathers all transforms first and adds nodes only after the last wait, so a run that is broken
// off leaves no half-built forest. False means it was broken off. The world and the generator are
// held by reference and must outlive the task.
engine::Task<bool> forest(QNWorld& world, engine::Rng& rng, int era, int64_t ticket) {
    std::vector<engine::Transform3D> logs;
    std::vector<engine::Transform3D> leaves;
    for (int i = 0; i < FOREST_CANDIDATES; ++i) {
        // Waits before every candidate, which lets the work spread out instead of holding up one
        // frame.
        if (!co_await V47Rifts::slice(world.get_tree(), ticket, QNScenery::STEP)) {
            co_return false;
        }
        const float x = draw(rng, -37.0, 37.0);
        const float z = draw(rng, -33.0, 34.0);
        // A refused candidate uses two draws and a kept one 1767: position, height and seven for
        // each of 252 leaves. Any change to the skip rules, or to the ground or water they read,
        // thus reshapes every later tree.
        if (forest_skips(world, era, x, z)) {
            continue;
        }
        const glm::vec3 foot(x, static_cast<float>(ground(world, x, z) - TRUNK_SINK), z);
        const float h = draw(rng, 4.5, 8.2);
        logs.push_back(log_between(foot, foot + glm::vec3(0.0f, h, 0.0f), TRUNK_THICKNESS));
        for (int j = 0; j < BRANCHES; ++j) {
            // Adding i turns each tree's set of branches by a further radian, so neighbours do not
            // look alike.
            const float a = 2.4f * static_cast<float>(j) + static_cast<float>(i);
            // Branches leave the trunk between 0.54 and 0.865 of its height; for a height of 6
            // that is 3.24 to 5.19.
            const glm::vec3 start = foot + glm::vec3(0.0f, h * (0.54f + 0.065f * static_cast<float>(j)), 0.0f);
            const glm::vec3 end = start + BRANCH_LENGTH * glm::vec3(std::cos(a), 0.4f, std::sin(a));
            logs.push_back(log_between(start, end, BRANCH_THICKNESS));
            for (int k = 0; k < LEAVES_PER_BRANCH; ++k) {
                // Seven separate statements keep the order of the draws fixed; as arguments of one
                // call their order would be up to the compiler.
                const float ox = draw(rng, -1.3, 1.3);
                const float oy = draw(rng, -0.4, 1.0);
                const float oz = draw(rng, -1.3, 1.3);
                const float pitch = draw(rng, -0.7, 0.7);
                const float yaw = draw(rng, 0.0, TWO_PI);
                const float roll = draw(rng, -0.6, 0.6);
                const float scale = draw(rng, 1.2, 2.1);
                leaves.push_back(card(end + glm::vec3(ox, oy, oz), {pitch, yaw, roll}, glm::vec3(scale)));
            }
        }
    }
    // Read after the last wait, so the nodes go to the zone the world holds now and not to one
    // seen before a pause.
    engine::Node3D* zone = world.zone.get();
    // Still true: the result says that the run was not broken off, not that trees were placed.
    if (zone == nullptr || logs.empty()) {
        co_return true;
    }
    QNScenery::batch(zone, "cylinder", logs, engine::Color::hex("5b4330"));
    // The batch is the zone's last child: it takes the bark.
    if (auto* trunks = dynamic_cast<engine::GeometryInstance3D*>(zone->get_children().back().get())) {
        trunks->name = "ForestLogs";
        trunks->material_override = QNMaterials::get_mat(3, engine::Color::white(), 0.6f, true);
    }
    if (engine::MultiMeshInstance3D* crowns = foliage(zone, leaves)) {
        crowns->name = "ForestLeaves";
    }
    co_return true;
}

void populate(QNWorld& world, int era) {
    engine::Node3D* zone = world.zone.get();
    // The era check must come before the lookup below, which indexes an array of three.
    if (zone == nullptr || era < 0 || era > 2) {
        return;
    }
    // Each era gets its own seed, 2006 to 2008, so one era's layout does not depend on another
    // having been loaded.
    engine::Rng rng(POPULATE_SEED + static_cast<uint64_t>(era));
    if (era <= 1) {
        // Plants and pebbles share the generator, so this order is fixed: the pebbles begin after
        // the plants' 480 draws.
        plants(world, *zone, rng, era);
        pebbles(world, *zone, rng);
    }
    const EraPopulation& population = populations()[static_cast<size_t>(era)];
    for (const Creature& c : population.creatures) {
        world.spawn_creature(c.kind, c.id, c.at);
    }
    // The order of the people counts too, as local_npc derives each one's phase from the number of
    // locals already present: 0 for the first in an empty list, 2 for the second.
    for (const Person& p : population.people) {
        local_npc(world, p.title, p.at, p.dialogue, p.female);
    }
    for (const Resource& r : population.resources) {
        world.resource(r.id, r.item, r.at, r.amount, r.charges);
    }
}

} // namespace QNDetail
