// QNV31Building — the build level: the storey the player builds at, chosen through the controls or automatic.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "engine/ui/box_container.h"
#include "game/core/game_context.h"
#include "game/player/player.h"
#include "game/ui/ui.h"
#include "game/world/v16_building.h"
#include "game/world/v21_building.h"
#include "game/world/v31_building.h"
#include "game/world/world.h"

namespace QNV31Building {

namespace {

constexpr int AUTOMATIC = -1;
constexpr int TOP_LEVEL = 5;
// Bounds the storey count of a player far above a house before it becomes an integer.
constexpr int STOREY_BOUND = 1000;
// Foundations further than this from the point do not count as the house the player builds on.
constexpr double HOUSE_REACH = 18.0;

int level_of(const QNWorld& world) {
    return static_cast<int>(
        engine::clamped_int(world.get_meta(std::string(LEVEL_META)), AUTOMATIC, TOP_LEVEL, AUTOMATIC));
}

void set_level(QNWorld& world, int level) {
    world.set_meta(std::string(LEVEL_META), level);
}

// The lowest walking surface of the foundations near the point, when there is one.
std::optional<double> lowest_foundation(const QNWorld& world, const glm::vec3& point) {
    std::optional<double> lowest;
    for (const StructureEntry& entry : world.structures) {
        const engine::Node3D* node = entry.node.get();
        const std::string id = engine::text_field(entry.data, "id");
        if (node == nullptr || id != "foundation") {
            continue;
        }
        const glm::vec3 base = node->global_position();
        if (std::hypot(base.x - point.x, base.z - point.z) > HOUSE_REACH) {
            continue;
        }
        const double walk = base.y + QNV16Building::top(id);
        lowest = lowest ? std::min(*lowest, walk) : walk;
    }
    return lowest;
}

std::optional<glm::vec3> player_at(const QNWorld& world) {
    const QNPlayer* body = world.player.get();
    return body != nullptr ? std::optional(body->global_position()) : std::nullopt;
}

void say(QNWorld& world, const std::string& text) {
    if (Game* game = game_context::game_of(world)) {
        game->say(text);
    }
}

// The storey the player stands on, counted from the lowest foundation near them; never below the ground storey.
int storey_under_player(const QNWorld& world) {
    const std::optional<glm::vec3> at = player_at(world);
    const std::optional<double> floor = at ? lowest_foundation(world, *at) : std::nullopt;
    if (!floor) {
        return 0;
    }
    const double storeys = std::round((at->y - *floor) / QNV21Building::RISE);
    return static_cast<int>(std::clamp(storeys, 0.0, static_cast<double>(STOREY_BOUND)));
}

} // namespace

double level_reference(QNWorld& world, const glm::vec3& point) {
    const std::optional<glm::vec3> at = player_at(world);
    const double own = at ? at->y : point.y;
    const int level = level_of(world);
    if (level == AUTOMATIC) {
        return own;
    }
    const std::optional<double> floor = lowest_foundation(world, point);
    return floor ? *floor + level * QNV21Building::RISE : own;
}

void shift(QNWorld& world, int delta) {
    int level = level_of(world);
    if (level == AUTOMATIC) {
        level = storey_under_player(world);
    }
    level = std::clamp(level + delta, 0, TOP_LEVEL);
    set_level(world, level);
    world.update_ghost();
    char text[64];
    std::snprintf(text, sizeof text, "Construcție • ETAJ %d", level);
    say(world, text);
}

void automatic(QNWorld& world) {
    set_level(world, AUTOMATIC);
    world.update_ghost();
    say(world, "Etaj automat • după podeaua pe care stai");
}

void controls(QNUI& ui, engine::Node* parent) {
    if (parent == nullptr) {
        return;
    }
    auto* row = parent->add_new<engine::HBoxContainer>();
    row->name = "BuildLevel";
    const auto with_world = [&ui](void (*act)(QNWorld&)) {
        return [&ui, act] {
            if (QNWorld* world = QNWorld::of(ui)) {
                act(*world);
            }
        };
    };
    ui.button(row, "ETAJ −", with_world([](QNWorld& w) { shift(w, -1); }), {110.0f, 42.0f});
    ui.button(row, "AUTO", with_world([](QNWorld& w) { automatic(w); }), {100.0f, 42.0f});
    ui.button(row, "ETAJ +", with_world([](QNWorld& w) { shift(w, 1); }), {110.0f, 42.0f});
}

} // namespace QNV31Building
