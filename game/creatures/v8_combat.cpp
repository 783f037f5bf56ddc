/*
 * Runs the timed and cast abilities from a node placed directly under the player. Each frame
 * tick() lowers the fury, shield and cooldown timers, gives back the air jump and heals. cast()
 * checks every condition first, then takes the mana, starts the cooldown and hands over to
 * cast_power(), which either sets a timer or strikes creatures picked by valid_targets().
 * Cooldowns and the selected power live in the game state under "v8", while fury, shield,
 * since_hit and air_used are plain members of the node.
 */
#include "game/creatures/v8_combat.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/core/scene_tree.h"
#include "engine/image/color.h"
#include "engine/physics/physics_space.h"
#include "game/core/game.h"
#include "game/creatures/creature.h"
#include "game/items/economy.h"
#include "game/player/player.h"
#include "game/world/world.h"

namespace {

constexpr double CHAIN_GATHER = 26.0;
// Limits each jump between creatures; the first strike is bound only by CHAIN_GATHER, measured
// from the player.
constexpr double CHAIN_HOP = 9.0;
constexpr int CHAIN_MOST = 4;
constexpr double CHAIN_DAMAGE = 65.0;
constexpr float CHAIN_START = 1.3f;
const glm::vec3 CENTRE_UP{0.0f, 1.0f, 0.0f};

// Creates the record on first use and replaces any value that is not an object, so callers can
// index it straight away. cooldowns() does the same one level down.
engine::Variant& v8_record(Game& g) {
    engine::Variant& record = g.state["v8"];
    if (!record.is_object()) {
        record = engine::Variant::object();
    }
    return record;
}

engine::Variant& cooldowns(Game& g) {
    engine::Variant& record = v8_record(g)["cooldowns"];
    if (!record.is_object()) {
        record = engine::Variant::object();
    }
    return record;
}

// Nothing on world geometry between the two points.
bool clear_line(const engine::Node& from_node, glm::vec3 a, glm::vec3 b) {
    const engine::PhysicsSpace* space = engine::service<engine::PhysicsSpace>(from_node);
    // With no physics space the line counts as clear, so targets are then chosen by distance
    // alone.
    return space == nullptr || !const_cast<engine::PhysicsSpace*>(space)->intersect_ray(a, b, 1);
}

// The live creatures of the world within radius of point with a clear line to it.
std::vector<QNCreature*> valid_targets(const engine::Node& node, glm::vec3 point, double radius) {
    // The result is a separate list of borrowed pointers, so callers strike creatures after the
    // walk over the world's list has ended. They use it at once and do not keep it.
    std::vector<QNCreature*> found;
    const QNWorld* w = QNWorld::of(node);
    if (w == nullptr) {
        return found;
    }
    for (const auto& entry : w->enemies) {
        auto* creature = dynamic_cast<QNCreature*>(entry.get());
        if (creature == nullptr || !creature->is_inside_tree() || !creature->alive()) {
            continue;
        }
        const glm::vec3 at = creature->global_position();
        // Distance is measured between the positions themselves, but sight is tested one unit
        // higher at both ends, so that the ray does not run along the ground.
        if (glm::distance(at, point) <= radius && clear_line(node, point + CENTRE_UP, at + CENTRE_UP)) {
            found.push_back(creature);
        }
    }
    return found;
}

} // namespace

QNPlayer* QNV8Combat::player() const {
    return dynamic_cast<QNPlayer*>(get_parent());
}

Game* QNV8Combat::game() const {
    return engine::find<Game>(*this);
}

// Zero doubles as the mark of an id that cannot be cast: cast() refuses it.
double QNV8Combat::cooldown_of(const std::string& id) {
    if (id == "fury") {
        return 28.0;
    }
    if (id == "absolute_shield") {
        return 32.0;
    }
    if (id == "time_slow") {
        return 30.0;
    }
    if (id == "meteor") {
        return 18.0;
    }
    if (id == "chain_lightning") {
        return 12.0;
    }
    return id == "ice_storm" ? 16.0 : 0.0;
}

double QNV8Combat::mana_cost(const std::string& id) {
    if (id == "meteor") {
        return 45.0;
    }
    if (id == "chain_lightning") {
        return 35.0;
    }
    return id == "ice_storm" ? 40.0 : 0.0;
}

bool QNV8Combat::ready_air_jump() const {
    const Game* g = game();
    return g != nullptr && QNEconomy::owns(*g, "double_jump") && !air_used;
}

void QNV8Combat::_process(double delta) {
    tick(delta);
}

void QNV8Combat::tick(double dt) {
    Game* g = game();
    QNPlayer* p = player();
    // While the game is paused or the player is dead everything here stands still, including the
    // cooldowns.
    if (g == nullptr || p == nullptr || !g->started || g->paused || p->dead) {
        return;
    }
    fury = std::max(0.0, fury - dt);
    shield = std::max(0.0, shield - dt);
    since_hit += dt;
    engine::Variant& left = cooldowns(*g);
    for (auto& [id, seconds] : left.items()) {
        // Clamped at zero, so a cooldown of 0.05 with a step of 0.1 ends at 0 rather than -0.05.
        seconds = std::max(0.0, engine::to_float(seconds) - dt);
    }
    if (p->is_on_floor() || p->swimming) {
        air_used = false;
    }
    const double hp = engine::float_field(g->state, "hp");
    // Healing needs more than REGEN_AFTER seconds without damage and stops exactly at the maximum:
    // with a maximum of 100, hp 99.5 and a step of 0.5, the sum 100.5 is cut to 100. The change
    // signal goes out only on frames that heal.
    if (QNEconomy::owns(*g, "regeneration") && since_hit > REGEN_AFTER && hp < g->max_hp()) {
        g->state["hp"] = std::min(g->max_hp(), hp + REGEN_RATE * dt);
        g->changed.emit();
    }
}

bool QNV8Combat::cast() {
    Game* g = game();
    QNPlayer* p = player();
    if (g == nullptr || p == nullptr) {
        return false;
    }
    const std::string id = engine::text_field(v8_record(*g), "selected");
    if (!QNEconomy::solo(*g) || p->dead || g->paused || !QNEconomy::owns(*g, id)) {
        return false;
    }
    engine::Variant& left = cooldowns(*g);
    if (engine::float_field(left, id) > 0.0) {
        return false;
    }
    const double cost = mana_cost(id);
    const double mana = engine::float_field(g->state, "mana");
    if (mana < cost) {
        g->say("Mana insuficientă; caută izvorul mov.");
        return false;
    }
    const double cooldown = cooldown_of(id);
    // An owned passive costs no mana and so gets this far; it leaves here before anything is
    // spent.
    if (cooldown <= 0.0) {
        return false;
    }
    // The price is paid before the effect and whether or not anything is hit: a meteor cast with
    // 60 mana leaves 15 and starts 18 seconds of cooldown.
    g->state["mana"] = mana - cost;
    left[id] = cooldown;
    cast_power(id, *p, *g);
    g->sound("Impact", -13.0, 0.7);
    g->changed.emit();
    return true;
}

void QNV8Combat::cast_power(const std::string& id, QNPlayer& p, Game& /*g*/) {
    QNWorld* w = QNWorld::of(*this);
    const glm::vec3 at = p.global_position();
    const glm::vec3 aim = p.aim_point(static_cast<float>(AIM_REACH));
    if (id == "fury") {
        fury = FURY_TIME;
        if (w != nullptr) {
            w->burst(at + CENTRE_UP, engine::Color::hex("ff936b"), 12);
        }
    } else if (id == "absolute_shield") {
        shield = SHIELD_TIME;
        if (w != nullptr) {
            w->burst(at + CENTRE_UP, engine::Color::hex("89ebff"), 14);
        }
    } else if (id == "time_slow") {
        slow_around(at, 12.0, 6.0);
    } else if (id == "meteor") {
        area_strike(p, aim, 5.0, 135.0, 0.0);
        if (w != nullptr) {
            w->beam(aim + glm::vec3(0.0f, 12.0f, 0.0f), aim);
            w->burst(aim, engine::Color::hex("ff9257"), 20);
        }
    } else if (id == "chain_lightning") {
        chain_lightning(p, aim);
    } else if (id == "ice_storm") {
        area_strike(p, aim, 6.0, 80.0, 5.0);
        if (w != nullptr) {
            w->burst(aim, engine::Color::hex("a7e8ff"), 20);
        }
    }
}

void QNV8Combat::slow_around(glm::vec3 point, double radius, double seconds) {
    for (QNCreature* creature : valid_targets(*this, point, radius)) {
        // Writes the full time anew, whatever value the creature still had.
        creature->set_meta("v8_slow", seconds);
    }
}

void QNV8Combat::area_strike(QNPlayer& p, glm::vec3 point, double radius, double damage, double slow) {
    for (QNCreature* creature : valid_targets(*this, point, radius)) {
        // Keeps the longer of the two times: 8 seconds left stay 8 under the ice storm's 5, and
        // the meteor's 0 changes nothing.
        creature->frozen_time = std::max(creature->frozen_time, slow);
        creature->hit(damage);
        p.confirm_hit();
    }
}

void QNV8Combat::chain_lightning(QNPlayer& p, glm::vec3 aim) {
    std::vector<QNCreature*> targets = valid_targets(*this, p.global_position(), CHAIN_GATHER);
    // Nearest to the aim point comes first, not nearest to the player, so the player chooses where
    // the chain begins. Ties keep the world's order.
    std::stable_sort(targets.begin(), targets.end(), [aim](const QNCreature* a, const QNCreature* b) {
        return glm::distance(a->global_position(), aim) < glm::distance(b->global_position(), aim);
    });
    QNWorld* w = QNWorld::of(*this);
    glm::vec3 current = p.global_position() + glm::vec3(0.0f, CHAIN_START, 0.0f);
    int struck = 0;
    for (QNCreature* creature : targets) {
        if (struck >= CHAIN_MOST) {
            break;
        }
        const glm::vec3 centre = creature->global_position() + CENTRE_UP;
        // A creature out of reach or hidden is skipped, and the walk goes on to the next. There is
        // one pass only, so a skipped creature is not tried again from a later link. With the
        // first strike at x = 0, one at x = 12 is passed over (12 > 9), and one at x = 8 can still
        // be struck.
        if ((struck > 0 && glm::distance(centre, current) > CHAIN_HOP) || !clear_line(*this, current, centre)) {
            continue;
        }
        if (w != nullptr) {
            w->beam(current, centre);
        }
        // Moves only on a strike, so the next hop and line of sight are measured from the last
        // creature struck.
        current = centre;
        creature->hit(CHAIN_DAMAGE);
        p.confirm_hit();
        ++struck;
    }
}
