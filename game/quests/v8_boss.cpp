// QNV8Boss — the portal guardian's phases and fire attacks; QNV8Hazard — one fire circle.
#include "game/quests/v8_boss.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/core/scene_tree.h"
#include "engine/physics/physics_space.h"
#include "engine/scene3d/label_3d.h"
#include "game/core/game.h"
#include "game/core/localization.h"
#include "game/geometry/visual.h"
#include "game/player/player.h"
#include "game/world/terrain.h"
#include "game/world/terrain_state.h"
#include "game/world/world.h"

namespace {

// Runs the boss's timed fire attack and the circles it leaves behind. After the creature's own
// physics step, fire_step works out the phase from health, writes the title and counts a timer
// down; when the timer runs out, throw_circles puts hazards into the zone. A hazard gets its
// radius, damage and source at the throw and then counts down by itself, without looking at the
// boss again. Both timers stand still until the game has started and while it is paused.
constexpr const char* WARNING_COLOR = "ffae76";
constexpr float RING_HEIGHT = 0.07f;
constexpr float RING_LIFT = 0.06f;
constexpr float RING_GLOW = 0.8f;
constexpr float RING_OPACITY = 0.28f;
constexpr float PULSE = 0.05f;
constexpr float PULSE_RATE = 16.0f;
constexpr int BURST_PARTICLES = 14;

// The circles of a phase along x from the attack's centre.
std::vector<float> offsets(int phase) {
    // Neighbouring circles lie 3 apart: phase 3 gives x offsets -3, 0 and 3, phase 2 gives -3 and
    // 0. With a radius of 3 or more they overlap, so there is no gap to stand in between them.
    if (phase >= 3) {
        return {-QNV8Boss::CIRCLE_SPACING, 0.0f, QNV8Boss::CIRCLE_SPACING};
    }
    if (phase == 2) {
        return {-QNV8Boss::CIRCLE_SPACING, 0.0f};
    }
    return {0.0f};
}

// Outside a tree there is no terrain state to ask, so the point keeps the height it came with.
glm::vec3 on_ground(const engine::Node& node, glm::vec3 p) {
    if (engine::SceneTree* tree = node.get_tree()) {
        p.y = static_cast<float>(QNTerrain::surface_height(tree->service<QNTerrainState>(), p.x, p.z));
    }
    return p;
}

} // namespace

// The lower bound is tested first because health under 30 % is also under 65 %. Both bounds are
// strict: of 900, exactly 585 is still phase 1 and exactly 270 still phase 2.
int QNV8Boss::phase_for(double health, double maximum) {
    if (health < 0.30 * maximum) {
        return 3;
    }
    return health < 0.65 * maximum ? 2 : 1;
}

void QNV8Boss::_ready() {
    QNCreature::_ready();
    // A creature that is already dead after the base setup must not be given full health again.
    if (dead) {
        return;
    }
    defn["name"] = NAME;
    defn["hp"] = MAX_HEALTH;
    defn["detect"] = DETECT;
    defn["damage"] = online() ? 0.0 : MELEE_DAMAGE;
    defn["range"] = REACH;
    defn["speed"] = SPEED;
    hp = MAX_HEALTH;
}

void QNV8Boss::_physics_process(double delta) {
    QNCreature::_physics_process(delta);
    fire_step(delta);
}

void QNV8Boss::fire_step(double dt) {
    const Game* g = game();
    if (dead || g == nullptr || !g->started || g->paused) {
        return;
    }
    // Worked out anew each step and ahead of the range check, so phase and title follow health
    // even while the player is far off, and healing lowers the phase again.
    phase = phase_for(hp, max_hp());
    if (engine::Label3D* label = title.get()) {
        std::array<char, 128> text{};
        std::snprintf(text.data(), text.size(), TITLE, phase, static_cast<int>(hp), static_cast<int>(max_hp()));
        if (auto* localization = engine::find<Localization>(*this)) {
            localization->set_text(label, text.data());
        } else {
            label->text = text.data();
        }
    }
    const QNPlayer* p = player();
    // Leaving here keeps the timer where it is; it goes on from the same value once the player is
    // back in range.
    if (p == nullptr || p->dead || online() || glm::distance(global_position(), p->global_position()) > ATTACK_RANGE) {
        return;
    }
    const bool slowed = has_meta("v8_slow") && engine::to_float(get_meta("v8_slow")) > 0.0;
    // Slowed, the timer runs at 0.4 of its speed: the 5.1 seconds of phase 1 then take 12.75.
    special -= dt * (slowed ? SLOWED : 1.0);
    if (special > 0.0) {
        return;
    }
    special = period(phase);
    // Counted before the throw, so the first attack is number 1 and attacks 3, 6, 9 fall round the
    // boss, the others round the player.
    ++attack_cycle;
    throw_circles();
}

void QNV8Boss::throw_circles() {
    QNWorld* w = world();
    const QNPlayer* p = player();
    if (w == nullptr || w->zone == nullptr || p == nullptr) {
        return;
    }
    const bool self = attack_cycle % 3 == 0;
    const glm::vec3 centre = self ? global_position() : p->global_position();
    for (const float dx : offsets(phase)) {
        auto circle = std::make_unique<QNV8Hazard>();
        circle->radius = self ? SELF_RADIUS : PLAYER_RADIUS;
        circle->damage = circle_damage(phase);
        circle->source = global_position();
        circle->set_position(on_ground(*this, centre + glm::vec3(dx, 0.0f, 0.0f)));
        w->zone->add(std::move(circle));
    }
    if (Game* g = game()) {
        g->say(WARNING, WARNING_COLOR);
    }
}

void QNV8Hazard::_ready() {
    const auto wide = static_cast<float>(2.0 * radius);
    ring = QNVisual::mesh(this, "cylinder", {0.0f, RING_LIFT, 0.0f}, {wide, RING_HEIGHT, wide},
                          engine::Color::hex(COLOR), RING_GLOW, RING_OPACITY);
    set_process(true);
}

void QNV8Hazard::_process(double delta) {
    const Game* g = engine::find<Game>(*this);
    if (g != nullptr && g->started && !g->paused) {
        advance(delta);
    }
}

bool QNV8Hazard::reaches(const glm::vec3& player) const {
    const glm::vec3 centre = global_position();
    // The distance includes height, and the edge itself is outside: a player exactly one radius
    // away is not hit.
    if (glm::distance(centre, player) >= radius) {
        return false;
    }
    engine::SceneTree* tree = get_tree();
    if (tree == nullptr) {
        return true;
    }
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    // Both ends are raised by 1 so that the ray does not run along the ground, which could
    // otherwise count as a wall.
    return !tree->service<engine::PhysicsSpace>().intersect_ray(centre + up, player + up, WORLD_LAYER).hit;
}

void QNV8Hazard::advance(double dt) {
    // The node can still be stepped between queue_free and its removal; the flag keeps it from
    // hurting the player twice.
    if (gone_) {
        return;
    }
    delay -= dt;
    if (engine::Node3D* shown = ring.get()) {
        // Swings the shown width between 0.95 and 1.05 of its size. Only the picture pulses;
        // reaches uses the plain radius.
        const float pulse = 1.0f + PULSE * std::sin(PULSE_RATE * static_cast<float>(delay));
        const auto wide = static_cast<float>(2.0 * radius);
        shown->set_scale({wide * pulse, RING_HEIGHT, wide * pulse});
    }
    if (delay > 0.0) {
        return;
    }
    gone_ = true;
    QNWorld* w = QNWorld::of(*this);
    QNPlayer* p = w != nullptr ? w->player.get() : nullptr;
    if (p != nullptr && !p->dead && reaches(p->global_position())) {
        p->take_damage(damage, source);
    }
    if (w != nullptr) {
        w->burst(global_position() + glm::vec3(0.0f, 0.4f, 0.0f), engine::Color::hex(BURST_COLOR), BURST_PARTICLES);
    }
    if (Game* g = engine::find<Game>(*this)) {
        g->sound("Impact", -15.0, 0.7);
    }
    queue_free();
}
