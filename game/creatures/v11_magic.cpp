// QNV11Magic — the cast and its approval, the step (timers, regeneration, delayed impacts, the beam), the area
// hit, and the staff, pose and effects every figure casting red spells shares.
#include "game/creatures/v11_magic.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include <glm/geometric.hpp>

#include "engine/core/scene_tree.h"
#include "engine/physics/physics_space.h"
#include "engine/scene3d/camera_3d.h"
#include "engine/scene3d/light_3d.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/tween.h"
#include "game/arena/v10_arena_standin.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/creatures/creature.h"
#include "game/creatures/v62_spell_combat.h"
#include "game/geometry/visual.h"
#include "game/items/economy_visuals.h"
#include "game/items/v19_progress.h"
#include "game/player/player.h"
#include "game/world/v42_surface.h"
#include "game/world/world.h"

using engine::Color;
using engine::Variant;

namespace {

// Collision masks are bit sets: 1 is the world layer, and 1 | 4 = 5 adds the creatures' layer, so
// a ray stops at whichever comes first.
constexpr uint32_t WORLD_MASK = 1;
constexpr uint32_t WORLD_AND_CREATURES = 1 | 4;
// Heights above a figure's global position from which the aim ray, the cast, the beam and an
// impact effect start.
constexpr float CHEST = 1.3f;
constexpr float STAFF_TIP = 1.35f;
constexpr float BEAM_FROM = 1.4f;
constexpr float IMPACT_FROM = 1.0f;
constexpr float RAY_PAST = 0.05f;
// A creature is reached at its middle, seen at its body, from a little above the point.
constexpr float BODY_MIDDLE = 0.7f;
constexpr float BODY_SEEN = 1.0f;
constexpr float POINT_EYE = 0.4f;
// Added to a spell's radius in area_hit, since distance is measured to a creature's middle and not
// its skin: a red_bolt of radius 0.9 reaches middles up to 1.9 away.
constexpr double REACH_SLACK = 1.0;
constexpr double STORM_PUSH = 2.8;
constexpr double IMPACT_PUSH = 1.4;
constexpr double SHOCKWAVE_PUSH = 5.0;
// The storm's strikes fall at 0.15, 0.45, 0.75, 1.05, 1.35 and 1.65 s after the cast.
constexpr int STORM_STRIKES = 6;
constexpr double STORM_FIRST = 0.15;
constexpr double STORM_GAP = 0.3;
// Both speeds time the damage job in approved and the orb's flight in fx, so a change here keeps
// the hit and the picture together.
constexpr double BOLT_SPEED = 40.0;
constexpr double BLAST_SPEED = 24.0;
constexpr float METEOR_ABOVE = 20.0f;
constexpr float METEOR_BELOW = 60.0f;
// The shield bubble.
constexpr glm::vec3 BUBBLE_AT{0.0f, 1.0f, 0.0f};
constexpr glm::vec3 BUBBLE_SIZE{1.8f, 2.3f, 1.8f};
constexpr float BUBBLE_GLOW = 0.7f;
constexpr float BUBBLE_ALPHA = 0.13f;
// The staff's light: full up to the fade's start, gone this much farther.
constexpr float LIGHT_ENERGY = 0.55f;
// With LIGHT_FADE_BEGIN at 7, the span of 3 below puts the light out once the camera is 10 away.
constexpr float LIGHT_RANGE = 3.0f;
constexpr float LIGHT_FADE_SPAN = 3.0f;

glm::vec3 up(float height) {
    return {0.0f, height, 0.0f};
}

// Spells that start from the caster's own position; cast skips the aim ray for them.
bool self_centred(const std::string& id) {
    return id == "shockwave" || id == "red_shield" || id == "temporal_storm";
}

// Reads one number of a spell's row. Callers here check that the id is in SPELLS beforehand, as
// nothing is checked at this point.
double row_number(const std::string& id, const char* key) {
    return engine::float_field(engine::field(QNV11Magic::SPELLS, id), key);
}

// The staff's light dims with the local camera's distance beyond the fade's start.
class StaffLight : public engine::OmniLight3D {
    BEHAVIOUR_CLASS(StaffLight, engine::OmniLight3D)

protected:
    void _enter_tree() override {
        OmniLight3D::_enter_tree();
        set_process(true);
    }
    void _process(double /*delta*/) override {
        const Game* g = engine::find<Game>();
        const auto* w = g != nullptr ? QNWorld::of(*g) : nullptr;
        const QNPlayer* p = w != nullptr ? w->player.get() : nullptr;
        const engine::Camera3D* eye = p != nullptr ? p->camera.get() : nullptr;
        // Without a local camera there is no distance to judge by, so the light stays full.
        if (eye == nullptr) {
            light_energy = LIGHT_ENERGY;
            return;
        }
        // Nearer than the fade's start this is negative, and the clamp below holds the factor at
        // 1. At 8.5 away it is 1.5, the factor is 0.5 and the energy 0.275.
        const float beyond = glm::distance(eye->global_position(), global_position()) - QNV11Magic::LIGHT_FADE_BEGIN;
        light_energy = LIGHT_ENERGY * std::clamp(1.0f - beyond / LIGHT_FADE_SPAN, 0.0f, 1.0f);
    }
};

engine::Node3D* zone_of(QNWorld* w) {
    return w != nullptr ? w->zone.get() : nullptr;
}

// A glowing red sphere flying from a to b, freed on arrival.
void flying_orb(engine::Node3D* zone, const glm::vec3& a, const glm::vec3& b, float size, double seconds) {
    engine::MeshInstance3D* orb = QNVisual::mesh(zone, "sphere", a, glm::vec3(size), QNV11Magic::RED, 1.8f);
    orb->name = "RedOrb";
    // The tween also ends the orb's life, so callers keep no handle to it.
    engine::Tween::on(*orb).position(orb, a, b, seconds).free_when_done(orb);
}

engine::MeshInstance3D* red_segment(engine::Node3D* zone, const glm::vec3& a, const glm::vec3& b, float r, float glow,
                                    double seconds, const char* name) {
    engine::MeshInstance3D* rod = QNVisual::segment(zone, a, b, r, QNV11Magic::RED);
    rod->name = name;
    rod->material_override = QNVisual::mat(QNV11Magic::RED, glow);
    rod->cast_shadow = engine::ShadowCasting::Off;
    // The rod stays unchanged for the given seconds and then frees itself; a caller must not hold
    // the returned pointer beyond that.
    engine::Tween::on(*rod).sequence().wait(seconds).free_when_done(rod);
    return rod;
}

} // namespace

// ------------------------------------------------------------------------------------------------------ helpers

Game* QNV11Magic::game() const {
    return game_context::game_of(*this);
}

QNWorld* QNV11Magic::world() const {
    const Game* g = game();
    return g != nullptr ? QNWorld::of(*g) : nullptr;
}

bool QNV11Magic::online() const {
    return game_context::online(*this);
}

bool QNV11Magic::in_arena_match() const {
    const auto* arena = engine::find<V10Arena>(*this);
    return arena != nullptr && arena->local_active;
}

bool QNV11Magic::combat_map() const {
    const engine::SceneTree* tree = get_tree();
    return tree != nullptr && QNV62SpellCombat::handles(QNV42Surface::current_map(*tree));
}

// What the caster must have to cast. The beam's prepayment is added after the progress adjustment
// and so isn't altered by it: an unadjusted red_beam costs 7, or 7 + 42 = 49 on a combat map.
double QNV11Magic::price(const std::string& id) const {
    const Game* g = game();
    const double base = g != nullptr ? QNV19Progress::mana_cost(*g, row_number(id, "cost")) : row_number(id, "cost");
    return base + (id == "red_beam" && combat_map() ? BEAM_PREPAID : 0.0);
}

std::string QNV11Magic::selected(const Variant& state) {
    const std::string id = engine::text_field(state, "v11_spell");
    return SPELLS.contains(id) ? id : "red_bolt";
}

std::string QNV11Magic::selected() const {
    const Game* g = game();
    return g != nullptr ? selected(g->state) : "red_bolt";
}

bool QNV11Magic::red_staff_held(const Game& game, const std::string& weapon) {
    return QNEconomy::visual_weapon(game.data, weapon) == "red_staff";
}

void QNV11Magic::cycle() {
    Game* g = game();
    if (g == nullptr) {
        return;
    }
    const auto at = std::find(ORDER.begin(), ORDER.end(), selected());
    // The last spell, index 6, wraps through 7 % 7 to 0. SPELLS and ORDER must hold the same ids:
    // a selected spell missing from ORDER would jump back to the first.
    const size_t next = at == ORDER.end() ? 0 : (static_cast<size_t>(at - ORDER.begin()) + 1) % ORDER.size();
    g->state["v11_spell"] = std::string(ORDER[next]);
    g->changed.emit();
    g->save_game(false);
}

glm::vec3 QNV11Magic::target_point() {
    QNPlayer* p = player.get();
    if (p == nullptr) {
        return global_position();
    }
    // The aim point only gives a direction. The line is then drawn again from the chest at full
    // reach, so cover standing between the caster and the aimed spot takes the spell.
    const glm::vec3 from = p->global_position() + up(CHEST);
    const glm::vec3 toward = p->aim_point(AIM_REACH) - from;
    // Normalizing a vector of nearly zero length would give unusable numbers, so an aim point on
    // the chest itself falls back to -z.
    const glm::vec3 direction = glm::length(toward) > 1e-4f ? glm::normalize(toward) : glm::vec3(0.0f, 0.0f, -1.0f);
    const glm::vec3 far = from + direction * AIM_REACH;
    if (engine::PhysicsSpace* space = engine::service<engine::PhysicsSpace>(*this)) {
        // The player is excluded, or the ray could stop at the caster's own body.
        if (const engine::RayHit contact = space->intersect_ray(from, far, WORLD_AND_CREATURES, {p})) {
            return contact.position;
        }
    }
    return far;
}

// Turns an aim point into a landing spot on the ground. It reads the player unchecked, so the
// caller must have made sure there is one.
glm::vec3 QNV11Magic::meteor_ground(glm::vec3 target) const {
    const QNPlayer* p = player.get();
    const glm::vec3 at = p->global_position();
    // An aim that meets nothing ends 38 from the chest, which is at least 36.7 from the feet and
    // so past 35; the meteor then falls 19 ahead of the caster. At yaw 0 that is 19 along -z.
    if (glm::distance(target, at) > METEOR_REACH) {
        target = at + glm::vec3(-std::sin(p->yaw), 0.0f, -std::cos(p->yaw)) * METEOR_AHEAD;
    }
    // Looks straight down from 20 above the target to 60 below it and takes the first world
    // surface met; creatures are ignored. If nothing is met, the target stays as it was.
    if (engine::PhysicsSpace* space = engine::service<engine::PhysicsSpace>(*this)) {
        if (const engine::RayHit ground =
                space->intersect_ray(target + up(METEOR_ABOVE), target - up(METEOR_BELOW), WORLD_MASK, {p})) {
            target = ground.position;
        }
    }
    return target;
}

// ------------------------------------------------------------------------------------------------------ the cast

bool QNV11Magic::cast(const std::string& requested) {
    Game* g = game();
    QNPlayer* p = player.get();
    if (g == nullptr || p == nullptr) {
        return false;
    }
    const std::string id = requested.empty() ? selected() : requested;
    const QNWorld* w = world();
    // These refusals are silent; only a lack of mana further down tells the player why.
    if (!SPELLS.contains(id) || !red_staff_held(*g, engine::text_field(g->state, "weapon")) || p->dead || g->paused ||
        !g->started || (w != nullptr && w->building)) {
        return false;
    }
    // Looked up with find, as operator[] would insert an entry for a spell that hasn't been cast
    // yet.
    const auto cooling = cooldowns.find(id);
    if (p->attack_timer > 0.0f || pending > 0.0 || (cooling != cooldowns.end() && cooling->second > 0.0)) {
        return false;
    }
    // The price is only compared here. Solo it is deducted in approved, which works it out again
    // by the same function.
    if (engine::float_field(g->state, "mana") < price(id)) {
        g->say(MANA_TEXT + engine::text_field(SPELLS[id], "name"));
        return false;
    }
    glm::vec3 target = self_centred(id) ? p->global_position() : target_point();
    if (id == "meteor_strike") {
        target = meteor_ground(target);
    }
    // Online, no cooldown, pose or effect starts here. Pending blocks further casts until approved
    // clears it or 0.6 s run out, so an unanswered request doesn't lock the staff.
    if (online()) {
        pending = PENDING_SECONDS;
        if (auto* arena = engine::find<V10Arena>(*this)) {
            arena->request_red_spell(id, target);
        }
        return true;
    }
    const glm::vec3 origin = p->global_position() + up(STAFF_TIP);
    // approved sets the timers and the damage but draws nothing, so the cast's effect is a
    // separate call. Later impacts draw their own from run_jobs.
    approved(id, origin, target, true);
    fx(world(), id, origin, target, "cast");
    return true;
}

// Starts the cooldown, the cast pose and the spell's own state. With local_damage false it spends
// no mana and queues no damage.
void QNV11Magic::approved(const std::string& id, const glm::vec3& origin, const glm::vec3& target, bool local_damage) {
    Game* g = game();
    QNPlayer* p = player.get();
    if (!SPELLS.contains(id) || g == nullptr || p == nullptr) {
        return;
    }
    pending = 0.0;
    // The full cooldown starts at approval, so online the wait for the answer comes on top of it.
    cooldowns[id] = row_number(id, "cooldown");
    const bool solo = !online();
    const bool combat = combat_map();
    if (local_damage && solo) {
        g->state["mana"] = std::max(0.0, engine::float_field(g->state, "mana") - price(id));
    }
    // A cast runs on the player's attack timers with no weapon strike pending. While attack_timer
    // is above zero, cast refuses the next spell.
    p->attack_duration = CAST_SECONDS;
    p->attack_timer = CAST_SECONDS;
    p->attack_elapsed = 0.0f;
    p->hit_pending = false;
    // Turns the figure to face where the player looks, keeping its tilt about the other two axes.
    if (engine::Node3D* rig = p->model.rig.get()) {
        rig->set_rotation({rig->rotation().x, p->yaw, rig->rotation().z});
    }
    if (id == "red_shield") {
        // count_down shows the bubble for as long as this lasts. Solo, the end is also written to
        // the state as a clock time, 5 s from now.
        shield_time = SHIELD_SECONDS;
        if (solo) {
            g->state["v62_shield_until"] = get_tree()->clock().unix_time() + SHIELD_SECONDS;
        }
    }
    if (id == "red_beam") {
        // On a combat map the beam was prepaid and isn't ticked here, hence 0. Elsewhere a
        // beam_clock of 0 makes the first tick come on the next step; at 60 steps a second, 1.4 s
        // holds 7 ticks, or 42 mana.
        beam_time = combat ? 0.0 : BEAM_SECONDS;
        beam_clock = 0.0;
    }
    const glm::vec3 caster = p->global_position();
    if (local_damage && combat) {
        // On a combat map the spell goes to the combat service instead, and no job is made here,
        // so one cast isn't resolved twice.
        get_tree()->service<QNV62SpellCombat>().queue(0, id, caster, target);
    } else if (local_damage) {
        if (id == "red_bolt" || id == "fire_blast") {
            // The delay is the flight time, so damage lands as the orb arrives: a fire_blast at 12
            // away strikes after 12 / 24 = 0.5 s.
            const double speed = id == "red_bolt" ? BOLT_SPEED : BLAST_SPEED;
            jobs.push_back({id, target, glm::distance(origin, target) / speed});
        } else if (id == "meteor_strike") {
            jobs.push_back({id, target, METEOR_SECONDS});
        } else if (id == "shockwave") {
            // The shockwave strikes within this very call, around the caster, with no job in
            // between.
            area_hit(caster, row_number(id, "radius"), row_number(id, "damage"), SHOCKWAVE_PUSH);
        } else if (id == "temporal_storm") {
            for (int i = 0; i < STORM_STRIKES; ++i) {
                // The stored target isn't used for the storm: run_jobs centres each strike on
                // where the caster stands by then.
                jobs.push_back({id, target, STORM_FIRST + STORM_GAP * i});
            }
        }
    }
    g->sound("RiftCross", -25.0, 1.3);
    g->changed.emit();
}

// Damages and pushes each live creature in reach that no world geometry shelters. It does nothing
// without a world or a physics space.
void QNV11Magic::area_hit(const glm::vec3& point, double radius, double damage, double push) {
    QNWorld* w = world();
    QNPlayer* p = player.get();
    engine::PhysicsSpace* space = engine::service<engine::PhysicsSpace>(*this);
    if (w == nullptr || space == nullptr) {
        return;
    }
    // A hit may end a creature and change the list.
    const std::vector<engine::NodeRef<engine::Node>> enemies = w->enemies;
    for (const auto& ref : enemies) {
        QNCreature* creature = QNCreature::live(ref.get());
        if (creature == nullptr) {
            continue;
        }
        const glm::vec3 at = creature->global_position();
        // The sight ray tests the world layer only, so a wall protects a creature but another
        // creature in front of it doesn't. It starts 0.4 above the point, which keeps the ground
        // under the point from blocking it.
        if (glm::distance(at + up(BODY_MIDDLE), point) > static_cast<float>(radius + REACH_SLACK) ||
            space->intersect_ray(point + up(POINT_EYE), at + up(BODY_SEEN), WORLD_MASK)) {
            continue;
        }
        creature->hit(damage);
        glm::vec3 away = at - point;
        // The push is level, so a creature below or above the point isn't driven up or down.
        away.y = 0.0f;
        // A creature standing right on the point has no direction to be pushed in; it takes the
        // damage and keeps its place.
        if (glm::length(away) > 1e-4f) {
            creature->hit_push = glm::normalize(away) * static_cast<float>(push);
        }
        if (p != nullptr) {
            p->confirm_hit();
        }
    }
}

void QNV11Magic::clear_effects() {
    shield_time = 0.0;
    beam_time = 0.0;
    beam_clock = 0.0;
    pending = 0.0;
    jobs.clear();
    cooldowns.clear();
    // Hidden at once, because count_down, which otherwise does it, doesn't run while the game is
    // paused.
    if (engine::MeshInstance3D* bubble = shield_mesh.get()) {
        bubble->hide();
    }
}

// ------------------------------------------------------------------------------------------------------ the step

void QNV11Magic::_enter_tree() {
    Node3D::_enter_tree();
    set_physics_process(true);
    // Both checks keep what is already set, so entering the tree again neither replaces the player
    // nor builds a second bubble. Under a parent that isn't a QNPlayer the reference stays null
    // and the step does nothing.
    if (player.get() == nullptr) {
        player = dynamic_cast<QNPlayer*>(get_parent());
    }
    if (shield_mesh.get() == nullptr) {
        engine::MeshInstance3D* bubble =
            QNVisual::mesh(this, "sphere", BUBBLE_AT, BUBBLE_SIZE, RED, BUBBLE_GLOW, BUBBLE_ALPHA);
        bubble->name = "RedShieldBubble";
        bubble->hide();
        shield_mesh = bubble;
    }
}

void QNV11Magic::_physics_process(double delta) {
    Game* g = game();
    const QNPlayer* p = player.get();
    // A paused game stops the timers too, so cooldowns, shield and waiting impacts resume where
    // they were.
    if (g == nullptr || p == nullptr || !g->started || g->paused) {
        return;
    }
    // Runs before the death check, so cooldowns go on falling while the player is dead; mana
    // doesn't regenerate then.
    count_down(delta);
    if (p->dead) {
        jobs.clear();
        beam_time = 0.0;
        return;
    }
    if (!online()) {
        // 3.5 mana a second up to 100: from empty, the storm's base cost of 46 takes about 13 s.
        g->state["mana"] = std::min(MAX_MANA, engine::float_field(g->state, "mana") + MANA_REGEN * delta);
    }
    run_jobs(delta);
    run_beam(delta);
}

void QNV11Magic::count_down(double dt) {
    pending = std::max(0.0, pending - dt);
    for (auto& [id, left] : cooldowns) {
        left = std::max(0.0, left - dt);
    }
    shield_time = std::max(0.0, shield_time - dt);
    if (engine::MeshInstance3D* bubble = shield_mesh.get()) {
        // The player is read unchecked; _physics_process has already returned if there is none.
        bubble->set_visible(shield_time > 0.0 && !player->dead);
    }
}

void QNV11Magic::run_jobs(double dt) {
    std::vector<Job> due;
    std::vector<Job> kept;
    // Jobs are sorted into due and kept before any impact resolves, so nothing a hit sets off can
    // disturb this loop over the list.
    for (Job job : jobs) {
        job.time -= dt;
        (job.time <= 0.0 ? due : kept).push_back(job);
    }
    jobs = std::move(kept);
    for (const Job& job : due) {
        const glm::vec3 caster = player->global_position();
        // The storm follows the caster, while other impacts stay at the point chosen when they
        // were cast.
        const glm::vec3 point = job.id == "temporal_storm" ? caster : job.target;
        const double push = job.id == "temporal_storm" ? STORM_PUSH : IMPACT_PUSH;
        area_hit(point, row_number(job.id, "radius"), row_number(job.id, "damage"), push);
        fx(world(), job.id, caster + up(IMPACT_FROM), point, "impact");
    }
}

void QNV11Magic::run_beam(double dt) {
    if (beam_time <= 0.0) {
        return;
    }
    beam_time -= dt;
    beam_clock -= dt;
    const Game* g = game();
    // Changing weapons ends the beam for good; taking the staff up again doesn't resume the time
    // left.
    if (!red_staff_held(*g, engine::text_field(g->state, "weapon"))) {
        beam_time = 0.0;
        return;
    }
    if (beam_clock <= 0.0) {
        // The clock is set anew and not added to, so a long step gives one tick and not several to
        // catch up.
        beam_clock = BEAM_PERIOD;
        beam_tick();
    }
}

void QNV11Magic::beam_tick() {
    Game* g = game();
    QNPlayer* p = player.get();
    // In an arena match the beam only sends its current aim; mana and hits are left alone here.
    if (online() && in_arena_match()) {
        if (auto* arena = engine::find<V10Arena>(*this)) {
            arena->request_red_aim(target_point());
        }
        return;
    }
    const double mana = engine::float_field(g->state, "mana");
    // With 25 mana four ticks are paid and the fifth ends the beam: only about 0.7 is regained
    // between ticks, too little to make up the 6 spent.
    if (!online() && mana < BEAM_TICK_MANA) {
        beam_time = 0.0;
        return;
    }
    if (!online()) {
        g->state["mana"] = mana - BEAM_TICK_MANA;
    }
    // This starts slightly above the chest from which target_point aims, so the path is tested
    // again and may meet something else first.
    const glm::vec3 from = p->global_position() + up(BEAM_FROM);
    const glm::vec3 aim = target_point();
    // The aim point lies on the struck surface; the ray goes a hair past it so that it meets that surface.
    const glm::vec3 toward = aim - from;
    const glm::vec3 past = glm::length(toward) > 1e-4f ? aim + glm::normalize(toward) * RAY_PAST : aim;
    if (engine::PhysicsSpace* space = engine::service<engine::PhysicsSpace>(*this)) {
        const engine::RayHit contact = space->intersect_ray(from, past, WORLD_AND_CREATURES, {p});
        // A tick strikes at most one creature, the first thing met; a wall in front of it takes
        // the beam. Damage comes from BEAM_TICK_DAMAGE, so editing the red_beam row in SPELLS
        // doesn't change it.
        if (QNCreature* struck = contact ? QNCreature::live(contact.collider.get()) : nullptr) {
            struck->hit(BEAM_TICK_DAMAGE);
            p->confirm_hit();
        }
    }
    fx(world(), "red_beam", from, aim, "tick");
}

// ------------------------------------------------------------------------------------------------------ the looks

void QNV11Magic::make_staff(engine::Node* socket) {
    if (socket == nullptr) {
        return;
    }
    // The parts are children of the socket and laid out along its y axis, from the butt at -0.9 to
    // the red cone around 1.14, so they follow the hand.
    QNVisual::segment(socket, {0, -0.9f, 0}, {0, 1.05f, 0}, 0.07f, Color::hex("211f2b"));
    const Color gold = Color::hex("d9ad56");
    for (const float y : {-0.6f, -0.15f, 0.32f, 0.85f}) {
        QNVisual::mesh(socket, "torus", {0, y, 0}, {0.10f, 0.04f, 0.10f}, gold, 0.15f);
    }
    for (const float x : {-0.18f, 0.18f}) {
        QNVisual::segment(socket, {0, 0.74f, 0}, {x, 1.10f, 0}, 0.065f, Color::hex("c7a153"));
    }
    QNVisual::mesh(socket, "cone", {0, 1.14f, 0}, {0.25f, 0.48f, 0.25f}, RED, 1.7f);
    // The energy set below is only the starting value; StaffLight works it out again on each
    // frame.
    auto* light = socket->add_new<StaffLight>();
    light->name = "StaffRedLight";
    light->set_position({0, 1.1f, 0});
    light->light_color = RED;
    light->light_energy = LIGHT_ENERGY;
    light->omni_range = LIGHT_RANGE;
    light->shadow_enabled = false;
}

void QNV11Magic::pose(AvatarModel& model, float phase, float t) {
    const float c = phase >= 0.0f ? std::sin(std::numbers::pi_v<float> * std::clamp(phase, 0.0f, 1.0f)) : 0.0f;
    const auto set = [](std::vector<engine::NodeRef<engine::Node3D>>& joints, size_t side, glm::vec3 angles) {
        // Models may lack some joints; a missing one is skipped and the others are still posed.
        if (joints.size() > side && joints[side].get() != nullptr) {
            joints[side]->set_rotation(angles);
        }
    };
    set(model.arms, 1, {0.15f + 1.1f * c, -0.22f * c, -0.14f});
    set(model.elbows, 1, {0.28f + 0.25f * c, 0.0f, 0.0f});
    set(model.hands, 1, {-0.45f * c, 0.0f, 0.025f * std::sin(1.7f * t)});
    // Set on each call, whatever angle the socket had before.
    if (engine::Node3D* socket = model.socket.get()) {
        socket->set_rotation({-0.30f, 0.0f, 0.08f});
    }
    set(model.arms, 0, {0.15f + 1.35f * c, -0.4f * c, 0.1f});
}

void QNV11Magic::fx(QNWorld* w, const std::string& id, const glm::vec3& origin, const glm::vec3& target,
                    const std::string& stage) {
    engine::Node3D* zone = zone_of(w);
    // Effects are children of the zone, so without one in the tree there is nothing to draw on.
    if (zone == nullptr || !zone->is_inside_tree()) {
        return;
    }
    const float distance = glm::distance(origin, target);
    if (stage == "cast" && (id == "red_bolt" || id == "fire_blast")) {
        const bool bolt = id == "red_bolt";
        // The floor of 0.08 s keeps a point-blank orb visible for a moment. A red_bolt flies at
        // that floor under 3.2 away, so there the orb arrives slightly after the damage.
        const double seconds = std::max(0.08, distance / (bolt ? BOLT_SPEED : BLAST_SPEED));
        flying_orb(zone, origin, target, bolt ? 0.18f : 0.35f, seconds);
        return;
    }
    if (stage == "cast" && id == "meteor_strike") {
        engine::MeshInstance3D* ring =
            QNVisual::mesh(zone, "torus", target + up(0.1f), {6.0f, 0.04f, 6.0f}, RED, 0.9f, 0.7f);
        ring->name = "MeteorRing";
        // The ring and the falling rock last METEOR_SECONDS, the same delay as the damage job, so
        // the rock touches down as the hit lands.
        engine::Tween::on(*ring).sequence().wait(METEOR_SECONDS).free_when_done(ring);
        engine::MeshInstance3D* rock =
            QNVisual::mesh(zone, "rock", target + up(22.0f), glm::vec3(1.7f), Color::hex("ff7653"), 1.2f);
        rock->name = "MeteorRock";
        engine::Tween::on(*rock).position(rock, target + up(22.0f), target, METEOR_SECONDS).free_when_done(rock);
        return;
    }
    if (stage == "tick" && id == "red_beam") {
        // Each rod lives for one beam period, until the next tick draws its successor along the
        // new aim.
        red_segment(zone, origin, target, 0.08f, 2.0f, BEAM_PERIOD, "RedBeam");
        return;
    }
    // Whatever hasn't returned above gets a ring, such as each impact and the casts of shockwave,
    // red_shield and temporal_storm. It widens to the spell's radius, or to 3 for an unknown id.
    const double radius = SPELLS.contains(id) ? row_number(id, "radius") : 3.0;
    const auto r = static_cast<float>(radius);
    engine::MeshInstance3D* ring = QNVisual::mesh(zone, "torus", target + up(0.2f), glm::vec3(0.3f), RED, 1.1f, 0.6f);
    ring->name = "RedRing";
    engine::Tween::on(*ring).scale(ring, glm::vec3(0.3f), {r, 0.3f, r}, 0.35).free_when_done(ring);
    w->burst(target + up(0.5f), RED, 6);
    if (id == "temporal_storm") {
        for (int k = 0; k < 3; ++k) {
            // Angles of 0, 2.1 and 4.2 radians spread the three bolts almost evenly, about 120
            // degrees apart, from one point above the target out to a circle of radius 5.
            const float a = 2.1f * static_cast<float>(k);
            red_segment(zone, target + up(5.0f), target + glm::vec3(5.0f * std::cos(a), 0.4f, 5.0f * std::sin(a)),
                        0.06f, 1.8f, 0.15, "StormBolt");
        }
    }
}
