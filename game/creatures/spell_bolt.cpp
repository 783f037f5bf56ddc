// QNSpellBolt — the bolt's look, its flight and its one contact.
#include "game/creatures/spell_bolt.h"

#include <algorithm>

#include "engine/physics/physics_space.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/creatures/creature.h"
#include "game/creatures/flight.h"
#include "game/creatures/magic.h"
#include "game/geometry/visual.h"
#include "game/player/player.h"
#include "game/world/world.h"

namespace {

constexpr float BALL_SIZE = 0.24f;
constexpr float BALL_GLOW = 1.8f;
constexpr float TRAIL_RADIUS = 0.09f;
constexpr float TRAIL_LENGTH = 0.5f;
constexpr float TRAIL_GLOW = 1.4f;

// A spell with no row or no colour in the table is drawn white.
engine::Color spell_color(const std::string& spell) {
    return engine::Color::hex(engine::text_field(engine::field(QNMagic::SPELLS, spell), "color", "ffffff"));
}

} // namespace

// Every spell but "fire" deals the ice damage, while the freeze in strike() asks for "ice" by
// name. With power 1.5 a bolt deals one and a half times the table's figure.
double QNSpellBolt::damage() const {
    return (spell == "fire" ? QNMagic::FIRE_DAMAGE : QNMagic::ICE_DAMAGE) * power;
}

void QNSpellBolt::_enter_tree() {
    Node3D::_enter_tree();
    set_physics_process(true);
    // The look is built on the first entry only, so a bolt that re-enters the tree gets no second
    // ball and trail. It reads the spell and direction once, so both must be set before the bolt
    // is added.
    if (!look_built_) {
        look_built_ = true;
        build_look();
    }
}

void QNSpellBolt::build_look() {
    const engine::Color color = spell_color(spell);
    QNVisual::ball(this, glm::vec3(0.0f), glm::vec3(BALL_SIZE), color, BALL_GLOW);
    // The trail runs behind along +z, the node facing -z along its flight.
    engine::MeshInstance3D* trail =
        QNVisual::segment(this, {0.0f, 0.0f, TRAIL_LENGTH}, glm::vec3(0.0f), 2.0f * TRAIL_RADIUS, color);
    trail->material_override = QNVisual::mat(color, TRAIL_GLOW);
    trail->cast_shadow = engine::ShadowCasting::Off;
    // This turns only the look: the flight follows direction, not the node's rotation, so a later
    // change of direction would leave the trail pointing the old way.
    look_at(global_position() + direction);
}

void QNSpellBolt::_physics_process(double delta) {
    const Game* game = game_context::game_of(*this);
    if (finished_ || game == nullptr || game->paused || !game->started) {
        return;
    }
    // The last step is cut to the range left: with 0.2 m remaining and a 1/60 s step, 0.53 m
    // shrinks to 0.2 m and the bolt ends exactly at its range. The inner max keeps the upper bound
    // from falling below 0, which std::clamp does not allow.
    const double travel = std::clamp(SPEED * delta, 0.0, std::max(0.0, remaining));
    // The contact is handled before the range is counted down, so a hit on the very last stretch
    // still lands.
    if (const engine::RayHit contact = QNFlight::step(*this, direction, travel, PROBE_MASK, owner_rid.get())) {
        strike(contact);
        return;
    }
    remaining -= travel;
    if (remaining <= 0.0) {
        finish();
    }
}

void QNSpellBolt::strike(const engine::RayHit& contact) {
    QNWorld* world = QNWorld::of(*this);
    // World geometry fails this cast and goes straight to the burst below.
    if (auto* creature = dynamic_cast<QNCreature*>(contact.collider.get())) {
        creature->hit(damage());
        if (spell == "ice") {
            // The time is set, not added, so a second ice bolt never stacks beyond FROZEN_SECONDS.
            creature->frozen_time = FROZEN_SECONDS;
        }
        if (QNPlayer* player = world != nullptr ? world->player.get() : nullptr) {
            player->confirm_hit();
        }
    }
    if (world != nullptr) {
        world->burst(contact.position, spell_color(spell), BURST_PARTICLES);
    }
    finish();
}

void QNSpellBolt::finish() {
    // The flag keeps a node that is still waiting to be freed from flying on or striking a second
    // time.
    finished_ = true;
    queue_free();
}
