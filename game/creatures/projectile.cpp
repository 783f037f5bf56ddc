// QNProjectile — the shot's looks, its flight and what its first contact does.
#include "game/creatures/projectile.h"

#include <algorithm>
#include <memory>

#include "engine/image/color.h"
#include "engine/physics/physics_space.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/records.h"
#include "game/creatures/creature.h"
#include "game/creatures/flight.h"
#include "game/creatures/magic.h"
#include "game/geometry/visual.h"
#include "game/items/economy_visuals.h"
#include "game/player/player.h"
#include "game/player/v16_combat.h"
#include "game/world/world.h"

using engine::Color;

namespace {

// The fireball: a glowing ball with a short tail.
constexpr float BALL_SIZE = 0.24f;
const Color BALL_COLOR = Color::hex("ff6b27");
constexpr float BALL_GLOW = 1.7f;
constexpr float TAIL_RADIUS = 0.09f;
const Color TAIL_COLOR = Color::hex("ffac35");
// Local z distances either side of the ball's centre: the tail is 0.4 long, most of it trailing.
constexpr float TAIL_BEHIND = 0.3f;
constexpr float TAIL_AHEAD = 0.1f;
// Rods: arrows and bolts are thin, gun and laser shots thicker; laser and pistol shots glow.
constexpr float ROD_BEHIND = 0.20f;
// With ROD_BEHIND this makes every rod 0.7 long, reaching further ahead of the node's origin than
// behind it.
constexpr float ROD_AHEAD = 0.50f;
constexpr float ARROW_RADIUS = 0.035f;
constexpr float SHOT_RADIUS = 0.065f;
const Color LASER_COLOR = Color::hex("65dcfa");
const Color ROD_COLOR = Color::hex("e8c996");
constexpr float ROD_GLOW = 1.5f;
const Color BURST_COLOR = Color::hex("a5def5");

// A rod along the node's facing (-z), from behind to ahead of its origin; QNVisual sizes rods by diameter.
engine::MeshInstance3D* rod(engine::Node3D* node, float behind, float ahead, float radius, const Color& color) {
    // An arrow's radius of 0.035 is passed on as 0.07.
    return QNVisual::segment(node, {0.0f, 0.0f, behind}, {0.0f, 0.0f, -ahead}, 2.0f * radius, color);
}

} // namespace

// The look is built on first entry, from weapon and direction, so both must be set before the shot
// joins the tree. The flag keeps a shot that leaves and enters again from getting a second set of
// meshes.
void QNProjectile::_enter_tree() {
    Node3D::_enter_tree();
    set_physics_process(true);
    if (!look_built_) {
        look_built_ = true;
        build_look();
    }
}

void QNProjectile::build_look() {
    // Tested before the weapon name is replaced below, and it returns early, so a fireball keeps
    // its own name.
    if (weapon == FIREBALL) {
        QNVisual::ball(this, glm::vec3(0.0f), glm::vec3(BALL_SIZE), BALL_COLOR, BALL_GLOW);
        rod(this, TAIL_BEHIND, TAIL_AHEAD, TAIL_RADIUS, TAIL_COLOR);
        face_direction();
        return;
    }
    const Game* game = game_context::game_of(*this);
    // Overwrites weapon with the name used for its look. spin() and credit_hit() later read this
    // replaced name, not the one the shot was given.
    weapon = game != nullptr ? QNEconomy::visual_weapon(game->data, weapon) : QNEconomy::visual_weapon(weapon);
    // Only thrown weapons set thrown_model; for the other looks it stays empty and spin() does
    // nothing.
    if (QNV16Combat::thrown(weapon)) {
        auto* model = add_new<engine::Node3D>("ThrownModel");
        QNV16Combat::weapon(model, weapon);
        thrown_model = model;
        face_direction();
        return;
    }
    const bool arrow = weapon == "bow" || weapon == "crossbow";
    const Color& color = weapon == "laser" ? LASER_COLOR : ROD_COLOR;
    engine::MeshInstance3D* shaft = rod(this, ROD_BEHIND, ROD_AHEAD, arrow ? ARROW_RADIUS : SHOT_RADIUS, color);
    if (weapon == "laser" || weapon == "pistol") {
        shaft->material_override = QNVisual::mat(color, ROD_GLOW);
        shaft->cast_shadow = engine::ShadowCasting::Off;
    }
    face_direction();
}

// Needs a direction that is not zero, since the target would otherwise be the shot's own position.
void QNProjectile::face_direction() {
    look_at(global_position() + direction);
}

// Turns the model about its own x axis, end over end. The shot's node keeps its facing, and the
// flight follows direction, so the tumbling does not bend the path.
void QNProjectile::spin(double dt) {
    if (engine::Node3D* model = thrown_model.get()) {
        const float rate = weapon == "throwing_axe" ? AXE_SPIN : KNIFE_SPIN;
        model->rotate_object_local({1.0f, 0.0f, 0.0f}, rate * static_cast<float>(dt));
    }
}

void QNProjectile::_physics_process(double delta) {
    const Game* game = game_context::game_of(*this);
    // A paused shot hangs where it is and flies on later.
    if (finished_ || game == nullptr || game->paused || !game->started) {
        return;
    }
    spin(delta);
    // The last step is cut to the range left: at speed 30 and a delta of 1/60 the step is 0.5, but
    // with 0.3 remaining it is 0.3 and the shot then ends. The inner max keeps the upper bound
    // from falling below zero, which std::clamp requires.
    const double travel = std::clamp(speed * delta, 0.0, std::max(0.0, remaining));
    // An empty mask lets a visual-only shot meet nothing, so it flies out its range without doing
    // damage.
    const uint32_t mask = visual_only ? 0 : hostile ? HOSTILE_MASK : FRIENDLY_MASK;
    if (const engine::RayHit contact = QNFlight::step(*this, direction, travel, mask, owner_rid.get())) {
        strike(contact);
        return;
    }
    remaining -= travel;
    if (remaining <= 0.0) {
        finish();
    }
}

// A hostile shot harms only the player and a friendly one only creatures; contact with anything
// else just bursts and ends it. Reflection is the one path that returns before finish() and keeps
// the shot flying.
void QNProjectile::strike(const engine::RayHit& contact) {
    engine::CollisionObject3D* body = contact.collider.get();
    if (hostile) {
        if (auto* player = dynamic_cast<QNPlayer*>(body)) {
            const QNMagic* magic = player->magic.get();
            if (magic != nullptr && magic->aegis_time > 0.0) {
                reflect_from(*player, contact.position);
                return;
            }
            // The player's guard judges the hit by where the shot is.
            const auto* shooter = dynamic_cast<const QNCreature*>(owner_rid.get());
            // The last argument is true only if the owner still exists, is a creature and is of a
            // boss kind.
            player->take_damage(damage, global_position(), shooter != nullptr && Game::boss_kind(shooter->kind));
        }
    } else if (auto* creature = dynamic_cast<QNCreature*>(body)) {
        creature->hit(damage);
        credit_hit();
    }
    if (QNWorld* world = QNWorld::of(*this)) {
        world->burst(contact.position, BURST_COLOR, BURST_PARTICLES);
    }
    finish();
}

// Clearing hostile switches both the collision mask of the next step and the branch taken in
// strike(), so the returned shot can now hurt creatures, with its damage unchanged.
void QNProjectile::reflect_from(QNPlayer& player, const glm::vec3& contact) {
    hostile = false;
    direction = -direction;
    // The player's body now owns the shot, so it can never strike the player it came back from.
    owner_rid = &player;
    // direction is already reversed here, so the offset moves the shot back the way it came, off
    // the point of contact.
    set_global_position(contact + direction * REFLECT_OFFSET);
    // A nearly spent shot is given at least REFLECT_RANGE to fly back; one with more range left
    // keeps it.
    remaining = std::max(remaining, REFLECT_RANGE);
    face_direction();
}

// Runs for reflected shots too, as they are no longer hostile. The saved counter grows only for
// thrown weapons, while the player's hit confirmation comes for any weapon.
void QNProjectile::credit_hit() {
    Game* game = game_context::game_of(*this);
    if (game != nullptr && QNV16Combat::thrown(weapon)) {
        engine::add_clamped(records::object_at(game->state, "v16_stats"), "thrown_hits", 1, 0, records::MAX_COUNTER);
    }
    if (QNWorld* world = QNWorld::of(*this)) {
        if (QNPlayer* player = world->player.get()) {
            player->confirm_hit();
        }
    }
}

void QNProjectile::finish() {
    // queue_free() removes the node later, so this flag stops a further physics step from moving
    // the shot or striking again in the meantime.
    finished_ = true;
    queue_free();
}
