// QNV25IndustrialLife — the Industrial town's layout and its moving things.
#include "game/districts/v25_industrial_town.h"

#include <cmath>
#include <cstdio>
#include <string>

#include <glm/geometric.hpp>

#include "engine/core/scene_tree.h"
#include "engine/image/color.h"
#include "game/core/game_context.h"
#include "game/courses/v23_obby_standin.h"
#include "game/districts/v25_industrial.h"
#include "game/districts/v28_train.h"
#include "game/geometry/v14_architecture.h"
#include "game/geometry/v31_lod.h"
#include "game/geometry/visual.h"
#include "game/world/v17_access.h"
#include "game/world/world.h"

using engine::Color;
namespace Kit = QNV14Architecture;

namespace {

constexpr float Y = 1.4f;
constexpr float QUARTER_TURN = static_cast<float>(M_PI / 2.0);
constexpr int TRACK_PIECES = 80;
constexpr int LAMPS_PER_SIDE = 9;
constexpr double BALLOON_HEIGHT = 12.0;
const Color BRICK = Color::hex("9c4f3a");
const Color SOOT = Color::hex("2b2a2a");
const Color SETTS = Color::hex("5d5a55");
const Color KERB = Color::hex("8a8479");
const Color RAIL = Color::hex("3d3f44");
const Color TIE = Color::hex("5a4432");
const Color LANTERN = Color::hex("ffd98a");
const Color MARKER = Color::hex("ffc13b");

struct Shop {
    const char* title;
    glm::vec3 at;
};
constexpr Shop SHOPS[] = {
    {"ARMURIER • ATELIER", {-65.0f, Y, -67.0f}},
    {"MAGAZIN GENERAL", {65.0f, Y, -67.0f}},
    {"FARMACIE • APOTECAR", {-65.0f, Y, -27.0f}},
};
constexpr const char* STOP_TEXTS[] = {"Inspectează locomotiva", "Inspectează corabia cu aburi",
                                      "Inspectează balonul legat"};

std::string numbered(const char* pattern, int a, int b = 0) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, a, b);
    return buffer;
}

engine::Node3D* zone_of(QNWorld& w) {
    return w.zone.get();
}

void entry(QNWorld& w, engine::Node3D* node, engine::Variant data) {
    w.interactables.push_back({engine::NodeRef<engine::Node3D>(node), std::move(data)});
}

engine::Node3D* place(engine::Node* parent, const std::string& name, const glm::vec3& at) {
    auto* node = parent->add_new<engine::Node3D>(name);
    node->set_position(at);
    return node;
}

void street(QNWorld& w) {
    engine::Node3D* road = Kit::root(w, "IndustrialMainStreet", {0.0f, Y, 0.0f});
    for (float z : {-104.0f, -82.0f, -59.0f, -36.0f, -13.0f, 10.0f, 33.0f, 56.0f}) {
        Kit::block(road, {0.0f, 0.02f, z}, {18.0f, 0.04f, 22.0f}, "paving", SETTS, false);
    }
    for (int side : {-1, 1}) {
        Kit::block(road, {19.0f * side, 0.06f, -25.0f}, {14.0f, 0.12f, 178.0f}, "paving", KERB, false);
        for (int j = 0; j < LAMPS_PER_SIDE; ++j) {
            engine::Node3D* lamp =
                place(road, numbered("IndustrialGasLamp_%d_%d", side, j), {13.0f * side, 0.0f, -106.0f + 20.0f * j});
            QNVisual::mesh(lamp, "cylinder", {0.0f, 1.575f, 0.0f}, {0.14f, 3.15f, 0.14f}, SOOT);
            QNVisual::box(lamp, {0.0f, 3.3f, 0.0f}, {0.42f, 0.5f, 0.42f}, LANTERN, 2.2f);
        }
    }
}

void shops(QNWorld& w) {
    for (const Shop& shop : SHOPS) {
        engine::Node3D* node = Kit::root(w, shop.title, shop.at);
        Kit::shell(node, 12.0f, 10.0f, 3.9f, "brick", BRICK);
        Kit::block(node, {0.0f, 0.55f, -2.5f}, {6.0f, 1.1f, 1.0f}, "wood", Color::hex("7a5535"));
        Kit::sign_at(node, shop.title, {0.0f, 4.6f, 5.2f});
        entry(w, node, engine::Variant{{"type", "shop"}, {"text", shop.title}});
    }
}

void track(engine::Node3D* zone) {
    engine::Node3D* rails = place(zone, "IndustrialRailway", {0.0f, 0.0f, 0.0f});
    for (int i = 0; i < TRACK_PIECES; ++i) {
        const double a0 = 2.0 * M_PI * i / TRACK_PIECES;
        const double a1 = 2.0 * M_PI * (i + 1) / TRACK_PIECES;
        const glm::vec3 from(170.0 * std::cos(a0), 1.46, 110.0 + 24.0 * std::sin(a0));
        const glm::vec3 to(170.0 * std::cos(a1), 1.46, 110.0 + 24.0 * std::sin(a1));
        const glm::vec3 along = glm::normalize(to - from);
        const glm::vec3 across(-along.z, 0.0f, along.x);
        for (float side : {-0.75f, 0.75f}) {
            QNVisual::segment(rails, from + across * side, to + across * side, 0.09f, RAIL);
        }
        auto* tie = QNVisual::box(rails, from - glm::vec3(0.0f, 0.04f, 0.0f), {2.3f, 0.08f, 0.38f}, TIE);
        tie->set_rotation({0.0f, std::atan2(along.x, along.z) + QUARTER_TURN, 0.0f});
    }
}

void station(QNWorld& w) {
    engine::Node3D* node = Kit::root(w, "IndustrialRailStation", {0.0f, Y, 72.0f});
    Kit::shell(node, 19.0f, 12.0f, 4.2f, "brick", BRICK);
    Kit::sign_at(node, "GARA • EXPRESUL CU ABURI", {0.0f, 5.0f, 6.2f});
    // The platform's top is at 2.25, the train's bed beside it at 2.46.
    Kit::block(node, {0.0f, 0.65f, 10.0f}, {30.0f, 0.4f, 5.5f}, "brick", BRICK, true);
    QNV17Access::stairs(node, {0.0f, 0.02f, 5.0f}, {0.0f, 0.87f, 8.3f}, 3.5f, true);
}

engine::Node3D* balloon(QNWorld& w) {
    engine::Node3D* node = Kit::root(w, "TetheredHotAirBalloon", {88.0f, Y + 12.0f, -28.0f});
    node->set_meta(QNV31LOD::DYNAMIC, true);
    QNVisual::ball(node, {0.0f, 5.3f, 0.0f}, {6.5f, 9.0f, 6.5f}, Color::hex("c8553d"));
    QNVisual::box(node, {0.0f, 0.0f, 0.0f}, {2.0f, 0.95f, 1.7f}, Color::hex("8a6a45"));
    QNVisual::ball(node, {0.0f, 1.1f, 0.0f}, {0.5f, 0.8f, 0.5f}, Color::hex("ffb347"), 2.5f);
    for (int i = 0; i < 8; ++i) {
        const float a = static_cast<float>(M_PI / 4.0) * i;
        QNVisual::segment(node, {0.9f * std::cos(a), 0.45f, 0.8f * std::sin(a)},
                          {2.9f * std::cos(a), 2.6f, 2.9f * std::sin(a)}, 0.03f, SOOT);
    }
    engine::Node3D* ground = Kit::root(w, "IndustrialBalloonTether", {88.0f, Y, -28.0f});
    Kit::sign_at(ground, "BALON LEGAT • AEROSTAT", {0.0f, 4.0f, 0.0f});
    return node;
}

// A solid slab from a to b (their centre line along its top), `width` wide and `thick` deep, under a node turned
// to lie along it.
void ramp(engine::Node3D* parent, const glm::vec3& a, const glm::vec3& b, float width, float thick) {
    const glm::vec3 run = b - a;
    const float length = glm::length(run);
    engine::Node3D* node = place(parent, "Gangway", (a + b) * 0.5f);
    // A turn about x lowers +z, so a rising slab turns by minus its slope.
    node->set_rotation({-std::atan2(run.y, std::hypot(run.x, run.z)), std::atan2(run.x, run.z), 0.0f});
    Kit::block(node, {0.0f, -thick / 2.0f, 0.0f}, {width, thick, length}, "wood", Color::hex("7a5a3c"), true);
}

void paddle_wheel(engine::Node3D* ship, float side) {
    engine::Node3D* wheel = place(ship, side < 0.0f ? "PaddleWheelWest" : "PaddleWheelEast", {side * 6.0f, 0.2f, 0.0f});
    QNVisual::mesh(wheel, "cylinder", {0.0f, 0.0f, 0.0f}, {0.5f, 0.8f, 0.5f}, SOOT)
        ->set_rotation({0.0f, 0.0f, QUARTER_TURN});
    for (int i = 0; i < 8; ++i) {
        const float a = static_cast<float>(M_PI / 4.0) * i;
        auto* board = QNVisual::box(wheel, {0.0f, 1.6f * std::sin(a), 1.6f * std::cos(a)}, {0.7f, 0.12f, 0.9f},
                                    Color::hex("6b4a30"));
        board->set_rotation({a, 0.0f, 0.0f});
    }
}

void steamship(QNWorld& w) {
    engine::Node3D* port = Kit::root(w, "IndustrialSteamPort", {65.0f, Y, 238.0f});
    Kit::block(port, {0.0f, -0.16f, 0.0f}, {63.0f, 0.32f, 10.0f}, "white_stone", Color::hex("a8a397"), true);
    Kit::block(port, {0.0f, -0.16f, 14.0f}, {4.8f, 0.32f, 31.0f}, "wood", Color::hex("6e5238"), true);
    for (float z = 2.0f; z <= 28.0f; z += 4.0f) {
        for (float x : {-2.1f, 2.1f}) {
            QNVisual::mesh(port, "cylinder", {x, -2.5f, z}, {0.3f, 4.6f, 0.3f}, Color::hex("4a3a2a"));
        }
    }
    Kit::sign_at(port, "PORTUL CU ABURI • CORABIA AURORA", {0.0f, 4.2f, 0.0f});
    engine::Node3D* ship = Kit::root(w, "IndustrialSteamship", {65.0f, 1.5f, 284.0f});
    QNVisual::box(ship, {0.0f, -2.4f, 0.0f}, {11.5f, 4.8f, 30.0f}, Color::hex("2d3338"));
    Kit::block(ship, {0.0f, -0.1f, 0.0f}, {9.5f, 0.2f, 28.0f}, "wood", Color::hex("8a6a48"), true);
    for (float side : {-4.5f, 4.5f}) {
        for (float z : {-6.0f, 2.0f, 10.0f}) {
            Kit::block(ship, {side, 0.6f, z}, {0.12f, 1.2f, 6.8f}, "paint", Color::hex("e8e4da"), true);
        }
        paddle_wheel(ship, side);
    }
    engine::Node3D* cabin = place(ship, "SteamshipCabin", {0.0f, 0.0f, 4.0f});
    Kit::shell(cabin, 6.0f, 8.0f, 3.1f, "paint", Color::hex("efe9dc"));
    for (float z : {-3.0f, 0.5f}) {
        QNVisual::mesh(ship, "cylinder", {0.0f, 5.0f, z}, {1.1f, 4.0f, 1.1f}, Color::hex("b23a2a"));
        QNV25Industrial::smoke(ship, {0.0f, 7.2f, z});
    }
    QNVisual::mesh(ship, "cylinder", {0.0f, 6.0f, -10.0f}, {0.22f, 12.0f, 0.22f}, Color::hex("6b4a30"));
    ramp(zone_of(w), {65.0f, 1.45f, 264.0f}, {65.0f, 1.60f, 270.4f}, 3.3f, 0.2f);
}

void engineer(QNWorld& w) {
    engine::Node3D* node = Kit::root(w, "IndustrialEngineer", {-8.0f, Y, 2.0f});
    AvatarModel figure = QNVisual::explorer(node, true);
    if (figure.helmet) {
        figure.helmet->set_visible(false);
    }
    if (figure.pack) {
        figure.pack->set_visible(false);
    }
    Kit::sign_at(node, "INGINERUL • MOTORUL VIITORULUI", {0.0f, 2.7f, 0.0f});
    entry(w, node, engine::Variant{{"type", "v25_industrial_quest"}, {"text", "Inginerul • Motorul viitorului"}});
}

void stops(QNWorld& w) {
    for (size_t i = 0; i < QNV25Industrial::STOPS.size(); ++i) {
        const glm::vec3 at = QNV25Industrial::STOPS[i] + glm::vec3(4.0f, 0.0f, 0.0f);
        engine::Node3D* node = place(w.zone.get(), numbered("IndustrialObjective_%d", static_cast<int>(i)), at);
        QNVisual::mesh(node, "cone", {0.0f, 2.5f, 0.0f}, {0.6f, 0.9f, 0.6f}, MARKER, 1.8f)
            ->set_rotation({static_cast<float>(M_PI), 0.0f, 0.0f});
        entry(w, node,
              engine::Variant{
                  {"type", "v25_industrial_stop"}, {"index", static_cast<int64_t>(i)}, {"text", STOP_TEXTS[i]}});
    }
}

} // namespace

namespace QNV25Industrial {
void smoke(engine::Node* n, const glm::vec3& p, float size) {
    for (int i = 0; i < 6; ++i) {
        const glm::vec3 at =
            p + glm::vec3(0.35f * std::sin(static_cast<float>(i)), 0.64f * i, 0.24f * std::cos(static_cast<float>(i)));
        // Translucent, so it casts no shadow.
        QNVisual::mesh(n, "sphere", at, glm::vec3((0.50f + 0.18f * i) * size), Color::hex("9a9a98"), 0.0f, 0.55f);
    }
}
} // namespace QNV25Industrial

glm::vec3 QNV25IndustrialLife::balloon_at(double t) {
    return glm::vec3(88.0 + 0.25 * std::sin(0.23 * t),
                     QNV25Industrial::GROUND + BALLOON_HEIGHT + 0.22 * std::sin(0.37 * t),
                     -28.0 + 0.25 * std::cos(0.23 * t));
}

double QNV25IndustrialLife::clock() const {
    if (game_context::online(*this)) {
        if (const auto* obby = engine::find<V23Obby>(*this)) {
            return obby->now();
        }
    }
    const engine::SceneTree* tree = get_tree();
    return tree != nullptr ? static_cast<double>(tree->clock().ticks_usec()) / 1e6 : 0.0;
}

void QNV25IndustrialLife::animate(double t) {
    if (engine::Node3D* body = train.get()) {
        QNV28Train::tick(*body, t);
    }
    if (engine::Node3D* basket = balloon.get()) {
        basket->set_position(balloon_at(t));
    }
}

void QNV25IndustrialLife::_physics_process(double /*delta*/) {
    animate(clock());
}

void QNV25IndustrialLife::setup(QNWorld& w) {
    engine::Node3D* zone = w.zone.get();
    if (zone == nullptr) {
        return;
    }
    street(w);
    shops(w);
    track(zone);
    station(w);
    train = engine::NodeRef<engine::Node3D>(QNV28Train::body(zone));
    steamship(w);
    balloon = engine::NodeRef<engine::Node3D>(::balloon(w));
    engineer(w);
    stops(w);
    w.add_rift({13.0f, Y, -12.0f}, 4, "FALIA STABILĂ\nIndustrială → Prezent", QUARTER_TURN);
    w.add_rift({-30.0f, Y, 8.0f}, 1, "ÎNAPOI ÎN MEDIEVAL", QUARTER_TURN);
    w.station("academy", "Atelierul de invenții", {-12.0f, Y, 6.0f});
    w.resource("v25_metal", "metal", {-18.0f, Y, 17.0f}, 6, 8);
    w.resource("v25_wood", "wood", {-18.0f, Y, 22.0f}, 8, 8);
    animate(clock());
}

namespace QNV25Industrial {
QNV25IndustrialLife* build(QNWorld& w) {
    if (!w.zone) {
        return nullptr;
    }
    auto* life = w.zone->add_new<QNV25IndustrialLife>();
    life->name = "V25IndustrialLife";
    life->setup(w);
    return life;
}
} // namespace QNV25Industrial
