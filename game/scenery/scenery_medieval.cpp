// QNScenery — era 1, the village of Rovuvariv: its square and road, the houses with walkable roofs, the castle,
// the well and its keeper Mara.
#include <array>
#include <vector>

#include "engine/core/variant.h"
#include "game/geometry/v11_buildings.h"
#include "game/geometry/v31_lod.h"
#include "game/geometry/visual.h"
#include "game/scenery/architecture.h"
#include "game/scenery/scenery.h"
#include "game/scenery/scenery_content.h"
#include "game/scenery/v101_world.h"
#include "game/world/v17_access.h"
#include "game/world/world.h"

namespace QNScenery {

namespace {

const engine::Color PLASTER = engine::Color::hex("d8c9a6");
const engine::Color TIMBER = engine::Color::hex("6e4c31");
const engine::Color ROOF = engine::Color::hex("8d6a4a");
const engine::Color WINDOW = engine::Color::hex("ffd58a");
const engine::Color PAVING = engine::Color::hex("a49c8c");
const engine::Color FLAGSTONE = engine::Color::hex("8f887b");
const engine::Color CASTLE_STONE = engine::Color::hex("9a9a92");
const engine::Color WELL_STONE = engine::Color::hex("7d7b74");
const engine::Color WATER = engine::Color::hex("4b8fb8");
const engine::Color KEEPER_LABEL = engine::Color::hex("ffe6a8");
const engine::Color SIGN = engine::Color::hex("f3e7bd");

constexpr std::array<glm::vec3, 4> HOUSES = {{
    {-11.0f, 0.0f, -8.0f},
    {10.0f, 0.0f, -10.0f},
    {14.0f, 0.0f, 12.0f},
    {-12.0f, 0.0f, 15.0f},
}};

constexpr std::array<ResourceRow, 3> VILLAGE_RESOURCES = {{
    {"v_food", "food", {-12.0f, 0.0f, 5.0f}, 3, 5},
    {"v_wood", "wood", {17.0f, 0.0f, -1.0f}, 8, 5},
    {"v_stone", "stone", {19.0f, 0.0f, 3.0f}, 5, 5},
}};

// A house's solids relative to it: centre, size and whether it blocks the way.
struct Solid {
    glm::vec3 centre;
    glm::vec3 size;
    bool blocking;
};

// Floor, walls 3.4 m high with a 2.8 m doorway in the +z front, the lintel, the roof slab (walkable top at
// 3.545), the stair's top landing and the roof guards, open at the back of the +x edge where the stair lands.
constexpr std::array<Solid, 11> HOUSE_SOLIDS = {{
    {{0.0f, 0.05f, 0.0f}, {6.4f, 0.10f, 5.4f}, false},
    {{-3.0f, 1.9f, 0.0f}, {0.3f, 3.4f, 5.0f}, true},
    {{3.0f, 1.9f, 0.0f}, {0.3f, 3.4f, 5.0f}, true},
    {{0.0f, 1.9f, -2.4f}, {6.0f, 3.4f, 0.3f}, true},
    {{-2.2f, 1.9f, 2.4f}, {1.6f, 3.4f, 0.3f}, true},
    {{2.2f, 1.9f, 2.4f}, {1.6f, 3.4f, 0.3f}, true},
    {{0.0f, 3.2f, 2.4f}, {2.0f, 0.8f, 0.3f}, false},
    {{0.0f, 3.43f, 0.0f}, {7.0f, 0.23f, 5.8f}, false},
    {{3.50f, 3.43f, -2.77f}, {2.95f, 0.23f, 1.10f}, false},
    {{-3.45f, 3.99f, 0.0f}, {0.12f, 0.9f, 5.7f}, false},
    {{3.45f, 3.99f, 0.90f}, {0.12f, 0.9f, 3.9f}, false},
}};

// The outside stair along the +x side, from the front to the back, and the railing behind its landing.
constexpr glm::vec3 STAIR_FOOT{4.12f, 0.0f, 3.20f};
constexpr glm::vec3 STAIR_TOP{4.12f, 3.49f, -2.12f};
constexpr float STAIR_WIDTH = 1.8f;
constexpr glm::vec3 RAIL_FROM{2.03f, 3.55f, -3.32f};
constexpr glm::vec3 RAIL_TO{4.97f, 3.55f, -3.32f};

// The zone's children now, so that what a builder adds after can be grouped.
std::vector<engine::Node*> snapshot(const QNWorld& w) {
    std::vector<engine::Node*> children;
    if (const engine::Node3D* zone = w.zone.get()) {
        for (const auto& child : zone->get_children()) {
            children.push_back(child.get());
        }
    }
    return children;
}

// Two framed, softly glowing windows, corner posts and an eave over the door, on the +z front.
void house_front(engine::Node3D& zone, const glm::vec3& p) {
    for (const float side : {-1.0f, 1.0f}) {
        QNVisual::box(&zone, p + glm::vec3(side * 2.0f, 2.2f, 2.57f), {0.9f, 0.8f, 0.05f}, WINDOW, 0.45f);
        QNVisual::box(&zone, p + glm::vec3(side * 2.0f, 2.2f, 2.56f), {1.1f, 1.0f, 0.04f}, TIMBER);
        QNVisual::box(&zone, p + glm::vec3(side * 3.0f, 1.9f, 2.5f), {0.36f, 3.5f, 0.36f}, TIMBER);
    }
    QNVisual::box(&zone, p + glm::vec3(0.0f, 3.66f, 2.85f), {3.4f, 0.12f, 0.7f}, ROOF);
}

void keeper(QNWorld& w) {
    engine::Node3D* zone = w.zone.get();
    auto* mara = zone->add_new<engine::Node3D>("VillageKeeper");
    mara->set_position(QNWorld::NPC_HOME);
    QNVisual::explorer(mara, true);
    QNVisual::label(mara, "MARA\nPăstrătoarea satului", {0.0f, 2.6f, 0.0f}, KEEPER_LABEL, 24);
    w.interactables.push_back(
        {engine::NodeRef<engine::Node3D>(mara), engine::Variant{{"type", "npc"}, {"text", "Vorbește cu Mara"}}});
    w.npc = mara;
}

void square_and_road(engine::Node3D& zone) {
    QNVisual::mesh(&zone, "cylinder", {-1.0f, 0.018f, 1.0f}, {20.0f, 0.035f, 20.0f}, PAVING);
    for (int k = 0; k < 16; ++k) {
        QNVisual::box(&zone, {-20.0f + 3.0f * static_cast<float>(k), 0.025f, 5.0f}, {2.8f, 0.05f, 3.0f}, FLAGSTONE);
    }
}

} // namespace

engine::Node3D* house(QNWorld& w, const glm::vec3& p) {
    engine::Node3D* zone = w.zone.get();
    if (zone == nullptr) {
        return nullptr;
    }
    const std::vector<engine::Node*> before = snapshot(w);
    for (size_t i = 0; i < 7; ++i) {
        w.solid(p + HOUSE_SOLIDS[i].centre, HOUSE_SOLIDS[i].size, PLASTER, HOUSE_SOLIDS[i].blocking);
    }
    house_front(*zone, p);
    ramp(w, p + glm::vec3(0.0f, 0.04f, 3.2f), {2.7f, 0.12f, 2.2f}, 3.0f, TIMBER);
    w.solid(p + HOUSE_SOLIDS[7].centre, HOUSE_SOLIDS[7].size, ROOF, false);
    auto* access = zone->add_new<engine::Node3D>("V17HouseAccess");
    access->set_position(p);
    QNV17Access::stairs(access, STAIR_FOOT, STAIR_TOP, STAIR_WIDTH, true);
    for (size_t i = 8; i < HOUSE_SOLIDS.size(); ++i) {
        w.solid(p + HOUSE_SOLIDS[i].centre, HOUSE_SOLIDS[i].size, TIMBER, HOUSE_SOLIDS[i].blocking);
    }
    QNV11Buildings::railing(zone, p + RAIL_FROM, p + RAIL_TO, TIMBER, true);
    return QNV31LOD::group(w, before, "V31MedievalHouse", p);
}

engine::Node3D* castle(QNWorld& w, const glm::vec3& p) {
    engine::Node3D* zone = w.zone.get();
    if (zone == nullptr) {
        return nullptr;
    }
    const std::vector<engine::Node*> before = snapshot(w);
    // The gatehouse leaves a passage 4.8 m wide and 4.5 m high.
    for (const float side : {-1.0f, 1.0f}) {
        w.solid(p + glm::vec3(side * 4.7f, 3.0f, 0.0f), {4.6f, 6.0f, 3.0f}, CASTLE_STONE);
    }
    w.solid(p + glm::vec3(0.0f, 5.25f, 0.0f), {5.0f, 1.5f, 3.0f}, CASTLE_STONE);
    for (int k = 0; k < 7; ++k) {
        QNVisual::box(zone, p + glm::vec3(-6.0f + 2.0f * static_cast<float>(k), 6.4f, 0.0f), {1.1f, 0.8f, 3.1f},
                      CASTLE_STONE);
    }
    for (const float side : {-1.0f, 1.0f}) {
        QNV101World::watch_tower(w, p + glm::vec3(side * 13.0f, 0.0f, 0.0f));
    }
    auto* keep = zone->add_new<engine::Node3D>("RovuvarivAccessibleKeep");
    keep->set_position(p + glm::vec3(0.0f, 0.10f, -14.0f));
    QNArchitecture::make(keep, "castle", true);
    return QNV31LOD::group(w, before, "V31MedievalCastle", p);
}

void medieval(QNWorld& w) {
    engine::Node3D* zone = w.zone.get();
    if (zone == nullptr) {
        return;
    }
    square_and_road(*zone);
    for (const glm::vec3& at : HOUSES) {
        house(w, at);
    }
    castle(w, {-4.0f, 0.0f, -29.0f});
    w.solid({1.0f, 0.5f, 0.0f}, {2.5f, 1.0f, 2.5f}, WELL_STONE);
    QNVisual::mesh(zone, "cylinder", {1.0f, 1.02f, 0.0f}, {2.2f, 0.04f, 2.2f}, WATER, 0.2f);
    keeper(w);
    w.station("shop", "Atelierul Rovuvariv", {-11.0f, 0.0f, -4.0f});
    w.station("academy", "Academia Dragonului", {11.0f, 0.0f, -5.0f});
    place(w, VILLAGE_RESOURCES);
    cave(w, {29.0f, 0.0f, -8.0f});
    w.add_rift({31.0f, 0.0f, -8.0f}, 5, "FALIA STABILĂ\nMedieval → Industrială", RIFT_TURN);
    w.add_rift({-30.0f, 0.0f, 8.0f}, 3, "ÎNAPOI ÎN ANTICHITATE", RIFT_TURN);
    w.spawn_creature("dragon", "v_dragon", {25.0f, 0.0f, 25.0f});
    QNVisual::label(zone, "ROVUVARIV", {-3.0f, 6.0f, -26.0f}, SIGN, 44);
}

} // namespace QNScenery
