// QNBronzeGuardian — the bronze figure and its step: life, target choice, post or target, blow, leash and pose.
#include "game/creatures/bronze_guardian.h"

#include <algorithm>
#include <memory>

#include <glm/geometric.hpp>

#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/physics_space.h"
#include "engine/physics/shapes.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/creatures/creature.h"
#include "game/creatures/creature_ground.h"
#include "game/districts/ancient_standin.h"
#include "game/geometry/v14_materials.h"
#include "game/player/avatar.h"
#include "game/player/player.h"
#include "game/world/world.h"

using creature_ground::flat;
using creature_ground::flat_direction;

namespace {

constexpr float CAPSULE_RADIUS = 0.30f;
constexpr float CAPSULE_HEIGHT = 1.7f;
// Half the capsule's height, which puts its lower end at the body's origin, level with the feet.
constexpr float CAPSULE_CENTRE = 0.85f;
constexpr uint32_t WORLD_ONLY = 1;
constexpr float BODY_HEIGHT = 1.0f;
const engine::Color BLOW_COLOR = engine::Color::hex("d7b171");
constexpr int BLOW_BURST = 4;
constexpr float LEASH_LIFT = 0.3f;
constexpr double GRAVITY = 20.0;
constexpr double FACE_BEYOND = 0.1;
constexpr double ANIMATION_RATE = 5.0;
constexpr float WALK_MOTION = 0.6f;
constexpr double SWING_UNTIL = 0.5;

} // namespace

// Being provoked overrides disposition: a domestic creature with aggro set is a valid target. A
// definition without a disposition counts as hostile.
bool QNBronzeGuardian::peaceful(const QNCreature& c) {
    const std::string disposition = engine::text_field(c.defn, "disposition", "hostile");
    return !c.aggro && (disposition == "domestic" || disposition == "flee" || disposition == "defensive");
}

void QNBronzeGuardian::_ready() {
    CharacterBody3D::_ready();
    // Guards against a second run, which would add another capsule and another figure.
    if (set_up_) {
        return;
    }
    set_up_ = true;
    // On no layer itself, the body can't be found by layer masks, while its own mask still lets
    // the world stop it.
    set_collision_layer(0);
    set_collision_mask(WORLD_ONLY);
    auto* shape = add_new<engine::CollisionShape3D>(
        "Capsule", std::make_shared<engine::CapsuleShape3D>(CAPSULE_RADIUS, CAPSULE_HEIGHT));
    shape->set_position({0.0f, CAPSULE_CENTRE, 0.0f});
    model = QNAvatar::create(this, true);
    QNAncient::costume(model.rig.get(), "rome", true);
    QNV14Materials::apply_tree(model.rig.get(), "paint");
    set_physics_process(true);
}

void QNBronzeGuardian::_physics_process(double delta) {
    // The guardian can't outlive its player. This is checked before the pause test, so it is
    // removed even while the game is paused.
    QNPlayer* caster = player.get();
    if (caster == nullptr) {
        queue_free();
        return;
    }
    const Game* g = game_context::game_of(*this);
    // Returning before step freezes all its timers, so a pause uses up none of its life.
    if (g == nullptr || !g->started || g->paused || !set_up_) {
        return;
    }
    step(*caster, delta);
}

void QNBronzeGuardian::step(QNPlayer& caster, double dt) {
    life -= dt;
    attack_clock -= dt;
    think -= dt;
    clock += dt * ANIMATION_RATE;
    if (life <= 0.0 || caster.dead) {
        queue_free();
        return;
    }
    // Targets are chosen at intervals, which limits the ray casts. Between scans the live check
    // below drops a target that has died, and the guardian heads for its post.
    if (think <= 0.0) {
        think = THINK;
        choose_target(caster);
    }
    QNCreature* foe = QNCreature::live(target.get());
    // The offset is along the world's axes, so the post moves with the caster but doesn't swing
    // round when the caster turns.
    const glm::vec3 post = caster.global_position() + glm::vec3(static_cast<float>(side) * POST_SIDE, 0.0f, POST_BACK);
    const glm::vec3 destination = foe != nullptr ? foe->global_position() : post;
    const glm::vec3 at = global_position();
    const double apart = glm::length(flat(destination - at));
    glm::vec3 v(0.0f);
    // The same reach serves both goals: it stops that far short of its post, and strikes from
    // there only if a foe is present and the cooldown has run out.
    if (apart > REACH) {
        v = flat_direction(at, destination) * static_cast<float>(SPEED);
    } else if (attack_clock <= 0.0 && foe != nullptr) {
        strike(*foe);
    }
    // Measured from the position before this step's move. The jump cancels the walk, and the small
    // lift lets gravity settle the body on the ground.
    if (glm::distance(at, caster.global_position()) > LEASH) {
        set_global_position(post + glm::vec3(0.0f, LEASH_LIFT, 0.0f));
        v = glm::vec3(0.0f);
    }
    // Vertical speed carries over from the previous step and grows by gravity; with a step of 0.05
    // s it drops by 1.
    v.y = velocity.y - static_cast<float>(GRAVITY * dt);
    velocity = v;
    move_and_slide();
    engine::Node3D* rig = model.rig.get();
    const glm::vec3 heading = flat_direction(global_position(), destination);
    if (rig != nullptr && apart > FACE_BEYOND && heading != glm::vec3(0.0f)) {
        glm::vec3 rot = rig->rotation();
        // Only the figure turns, not the body. Both signs are negated because the figure faces -z
        // at zero rotation: a heading of +x gives a quarter turn of -π/2.
        rot.y = std::atan2(-heading.x, -heading.z);
        rig->set_rotation(rot);
    }
    const bool moving = glm::length(flat(v)) > 0.0f;
    // A clock of 0.8 gives a swing of 0.2; from 0.5 down the value is -1, meaning no swing.
    const float swing = attack_clock > SWING_UNTIL ? static_cast<float>(1.0 - attack_clock) : -1.0f;
    QNAvatar::animate(model, static_cast<float>(clock), moving ? WALK_MOTION : 0.0f, swing, 0, false, false, "sword");
}

// Nearness is measured from the caster, so it defends the player's surroundings, but sight is
// tested from the guardian itself. The old target is dropped first, so a scan that finds nobody
// leaves none.
void QNBronzeGuardian::choose_target(const QNPlayer& caster) {
    target.reset();
    const QNWorld* w = QNWorld::of(*this);
    if (w == nullptr) {
        return;
    }
    const glm::vec3 from = global_position() + glm::vec3(0.0f, BODY_HEIGHT, 0.0f);
    double nearest = SEEK;
    for (const auto& ref : w->enemies) {
        QNCreature* c = QNCreature::live(ref.get());
        if (c == nullptr || peaceful(*c)) {
            continue;
        }
        const double d = glm::distance(c->global_position(), caster.global_position());
        // The distance test comes first, so a ray is cast only for a creature nearer than the best
        // so far. Of two at equal distance the earlier one stays.
        if (d < nearest && clear_line(from, c->global_position() + glm::vec3(0.0f, BODY_HEIGHT, 0.0f))) {
            nearest = d;
            target.reset(c);
        }
    }
}

void QNBronzeGuardian::strike(QNCreature& foe) {
    // The position is read before the hit, so the burst appears where the blow landed whatever the
    // hit does to the creature.
    const glm::vec3 body = foe.global_position() + glm::vec3(0.0f, BODY_HEIGHT, 0.0f);
    foe.hit(BLOW);
    foe.stagger = STAGGER;
    attack_clock = BLOW_COOLDOWN;
    if (QNWorld* w = QNWorld::of(*this)) {
        w->burst(body, BLOW_COLOR, BLOW_BURST);
    }
}

// Only world geometry blocks the line; other creatures don't. Without a physics space the line
// counts as clear.
bool QNBronzeGuardian::clear_line(const glm::vec3& from, const glm::vec3& to) const {
    engine::PhysicsSpace* space = get_space();
    return space == nullptr || !space->intersect_ray(from, to, WORLD_ONLY, {this}).hit;
}
