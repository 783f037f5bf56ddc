// QNWorld — the short-lived effects every gameplay system asks for (bursts, rising texts, warning rings, beams,
// slashes) and the one way to fire a projectile. Each effect lives in the current zone and frees itself.
#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/core/task.h"
#include "engine/scene3d/label_3d.h"
#include "engine/scene3d/tween.h"
#include "game/creatures/projectile.h"
#include "game/geometry/v151_performance.h"
#include "game/geometry/visual.h"
#include "game/world/world.h"

using engine::Color;

namespace {

// Burst particles: glowing cubes of a random edge that fly up and out and shrink away.
constexpr float BURST_GLOW = 0.5f;
constexpr double BURST_EDGE_MIN = 0.06;
constexpr double BURST_EDGE_MAX = 0.14;
constexpr double BURST_SIDEWAYS = 1.0;
constexpr double BURST_RISE_MIN = 0.5;
constexpr double BURST_RISE_MAX = 1.6;
constexpr double BURST_FLIGHT = 0.5;
constexpr double BURST_SHRINK = 0.6;
// Rising texts.
const Color TEXT_COLOR = Color::hex("fff1af");
constexpr int TEXT_SIZE = 32;
// Seen close up a rising text keeps its font size on screen instead of covering the view.
constexpr float TEXT_MAX_SCREEN_SCALE = 1.0f;
constexpr float TEXT_RISE = 1.2f;
constexpr double TEXT_SECONDS = 0.9;
// Warning rings lie just above the ground and spread out.
const Color RING_COLOR = Color::hex("ffbf74");
constexpr float RING_LIFT = 0.05f;
constexpr float RING_HEIGHT = 0.15f;
constexpr float RING_GROWN = 1.2f;
constexpr float RING_GROWN_HEIGHT = 0.1f;
constexpr float RING_GLOW = 0.5f;
constexpr float RING_ALPHA = 0.6f;
constexpr double RING_SECONDS = 0.42;
// Beams flash for a moment.
const Color BEAM_COLOR = Color::hex("ffad71");
constexpr float BEAM_THICKNESS = 0.12f;
constexpr float BEAM_GLOW = 2.0f;
constexpr double BEAM_SECONDS = 0.16;
// Slashes: a flat, tilted ring that widens.
const Color SLASH_COLOR = Color::hex("dafafa");
constexpr glm::vec3 SLASH_SIZE{1.2f, 0.05f, 1.2f};
constexpr glm::vec3 SLASH_GROWN{2.0f, 0.02f, 2.0f};
constexpr float SLASH_GLOW = 0.7f;
constexpr float SLASH_ALPHA = 0.5f;
constexpr float SLASH_TILT = 0.4f;
constexpr double SLASH_SECONDS = 0.16;

// Frees the node after the seconds; a node gone by then (its zone ended first) leaves nothing to do.
engine::Task<void> free_after(engine::SceneTree& tree, engine::NodeRef<engine::Node> node, double seconds) {
    co_await engine::seconds(tree, seconds);
    if (engine::Node* alive = node.get()) {
        alive->queue_free();
    }
}

// Names a short-lived effect and hands its tween to the tracks; the effect frees itself when they end.
template <typename Tracks> void play_once(engine::Node& effect, const char* name, Tracks tracks) {
    effect.name = name;
    engine::Tween& tween = engine::Tween::on(effect);
    tracks(tween);
    tween.free_when_done(&effect);
}

void free_later(engine::Node& node, double seconds) {
    if (engine::SceneTree* tree = node.get_tree()) {
        engine::spawn(*tree, &node, free_after(*tree, engine::NodeRef<engine::Node>(&node), seconds));
    }
}

} // namespace

int QNWorld::burst_count(int requested, int profile) {
    const int cap = BURST_CAPS.at(static_cast<size_t>(std::clamp(profile, 0, static_cast<int>(BURST_CAPS.size()) - 1)));
    return std::clamp(requested, 0, cap);
}

void QNWorld::burst(const glm::vec3& pos, const Color& color, int count) {
    engine::Node3D* parent = zone.get();
    engine::SceneTree* tree = get_tree();
    if (parent == nullptr || tree == nullptr) {
        return;
    }
    const int shown = burst_count(count, QNV151Performance::current(*tree));
    if (shown == 0) {
        return;
    }
    auto* holder = parent->add_new<engine::Node3D>();
    play_once(*holder, "Burst", [&](engine::Tween& tween) {
        for (int i = 0; i < shown; ++i) {
            const auto edge = static_cast<float>(effect_rng.range_float(BURST_EDGE_MIN, BURST_EDGE_MAX));
            engine::MeshInstance3D* cube = QNVisual::box(holder, pos, glm::vec3(edge), color, BURST_GLOW);
            const auto x = static_cast<float>(effect_rng.range_float(-BURST_SIDEWAYS, BURST_SIDEWAYS));
            const auto y = static_cast<float>(effect_rng.range_float(BURST_RISE_MIN, BURST_RISE_MAX));
            const auto z = static_cast<float>(effect_rng.range_float(-BURST_SIDEWAYS, BURST_SIDEWAYS));
            tween.position(cube, pos, pos + glm::vec3(x, y, z), BURST_FLIGHT)
                .scale(cube, glm::vec3(edge), glm::vec3(0.0f), BURST_SHRINK);
        }
    });
}

void QNWorld::floating_text(const glm::vec3& pos, const std::string& text) {
    engine::Node3D* parent = zone.get();
    if (parent == nullptr) {
        return;
    }
    engine::Label3D* label = QNVisual::label(parent, text, pos, TEXT_COLOR, TEXT_SIZE);
    label->max_screen_scale = TEXT_MAX_SCREEN_SCALE;
    play_once(*label, "FloatingText", [&](engine::Tween& tween) {
        tween.position(label, pos, pos + glm::vec3(0.0f, TEXT_RISE, 0.0f), TEXT_SECONDS)
            .label_alpha(label, 1.0f, 0.0f, TEXT_SECONDS);
    });
}

void QNWorld::warning_ring(const glm::vec3& pos, double radius) {
    engine::Node3D* parent = zone.get();
    if (parent == nullptr) {
        return;
    }
    const auto r = static_cast<float>(radius);
    engine::MeshInstance3D* ring = QNVisual::mesh(parent, "torus", pos + glm::vec3(0.0f, RING_LIFT, 0.0f),
                                                  {r, RING_HEIGHT, r}, RING_COLOR, RING_GLOW, RING_ALPHA);
    play_once(*ring, "WarningRing", [&](engine::Tween& tween) {
        tween.scale(ring, {r, RING_HEIGHT, r}, {RING_GROWN * r, RING_GROWN_HEIGHT, RING_GROWN * r}, RING_SECONDS);
    });
}

void QNWorld::beam(const glm::vec3& start, const glm::vec3& end) {
    engine::Node3D* parent = zone.get();
    if (parent == nullptr) {
        return;
    }
    engine::MeshInstance3D* rod = QNVisual::segment(parent, start, end, BEAM_THICKNESS, BEAM_COLOR);
    rod->name = "Beam";
    rod->material_override = QNVisual::mat(BEAM_COLOR, BEAM_GLOW);
    rod->cast_shadow = engine::ShadowCasting::Off;
    free_later(*rod, BEAM_SECONDS);
}

void QNWorld::slash(const glm::vec3& pos) {
    engine::Node3D* parent = zone.get();
    if (parent == nullptr) {
        return;
    }
    engine::MeshInstance3D* ring =
        QNVisual::mesh(parent, "torus", pos, SLASH_SIZE, SLASH_COLOR, SLASH_GLOW, SLASH_ALPHA);
    ring->set_rotation({SLASH_TILT, 0.0f, 0.0f});
    play_once(*ring, "Slash", [&](engine::Tween& tween) { tween.scale(ring, SLASH_SIZE, SLASH_GROWN, SLASH_SECONDS); });
}

QNProjectile* QNWorld::shoot(const glm::vec3& pos, const glm::vec3& direction, const std::string& weapon, double damage,
                             double speed, double reach, bool hostile, engine::CollisionObject3D* owner) {
    engine::Node3D* parent = zone.get();
    if (parent == nullptr) {
        return nullptr;
    }
    auto shot = std::make_unique<QNProjectile>();
    shot->set_position(pos);
    const float length = glm::length(direction);
    if (length > 0.0f) {
        shot->direction = direction / length;
    }
    shot->weapon = weapon;
    shot->damage = damage;
    shot->speed = speed;
    shot->remaining = reach;
    shot->hostile = hostile;
    shot->owner_rid = owner;
    return parent->add(std::move(shot));
}
