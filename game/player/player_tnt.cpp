// QNPlayer — the TNT throw: one charge from the chest toward the aim point, spawned here in solo play and handed to
// the server online, which shows it to everyone on the map.
#include <glm/geometric.hpp>

#include "addons/network/v7_network.h"
#include "engine/physics/physics_space.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/records.h"
#include "game/creatures/tnt.h"
#include "game/player/player.h"
#include "game/world/world.h"

namespace {

constexpr const char* CHARGE = "tnt_charge";
constexpr double STAMINA_COST = 4.0;
// The charge leaves the chest a little ahead of the body, or at the chest itself against a wall.
constexpr float CHEST = 1.3f;
constexpr float AHEAD = 0.7f;
// It flies toward the aim point this far away, with a lift.
constexpr float REACH = 18.0f;
constexpr float SPEED = 10.0f;
constexpr float LIFT = 3.0f;
// The throw holds the hands for this long.
constexpr float THROW_SECONDS = 1.25f;

} // namespace

bool QNPlayer::throw_tnt() {
    Game* g = game();
    if (g == nullptr || attack_timer > 0.0f || g->paused || dead || dodge_timer > 0.0f) {
        return false;
    }
    if (records::held(g->state, CHARGE) <= 0) {
        g->say("Fără TNT • confecționează încărcături în ARSENAL.");
        return false;
    }
    if (stamina < STAMINA_COST) {
        return false;
    }
    const glm::vec3 flat = heading_forward(yaw);
    const glm::vec3 origin = global_position() + glm::vec3(0.0f, CHEST, 0.0f);
    glm::vec3 start = origin + flat * AHEAD;
    if (engine::PhysicsSpace* space = engine::service<engine::PhysicsSpace>(*this)) {
        if (space->intersect_ray(origin, start, WORLD_MASK, {this})) {
            start = origin;
        }
    }
    const glm::vec3 toward = aim_point(REACH) - start;
    // An aim point on the start itself gives no direction; the throw then goes straight ahead.
    const glm::vec3 direction = glm::length(toward) > 0.0f ? glm::normalize(toward) : flat;
    const glm::vec3 velocity = direction * SPEED + glm::vec3(0.0f, LIFT, 0.0f);

    g->add_item(CHARGE, -1);
    stamina -= STAMINA_COST;
    attack_duration = THROW_SECONDS;
    attack_timer = THROW_SECONDS;
    attack_elapsed = 0.0f;
    hit_pending = false;
    if (online()) {
        // Every client on the map spawns it when the server relays it, this one included.
        if (auto* network = engine::find<V7Network>(*this)) {
            network->throw_tnt(glm::dvec3(start), glm::dvec3(velocity));
        }
    } else if (QNWorld* w = world()) {
        QNTNT::spawn(*w, start, velocity, true, this);
    }
    g->sound("Swing", -17.0);
    g->changed.emit();
    return true;
}
